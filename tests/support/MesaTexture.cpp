/*
 * Loads EGL at run time with dlopen, resolves the EGL and GL entry points through it, and makes a
 * surfaceless context: desktop GL 3.3 first, then OpenGL ES 3.0. Texture data can then be read
 * back in two ways. FetchTexels uploads the data, draws a full-screen triangle that texelFetches
 * it into an RGBA32F renderbuffer, and reads floats back. GetTexImage, on desktop GL only, uploads
 * and calls glGetTexImage. One process-wide instance holds the function table, display, context,
 * one cached program per sampler kind, and the latest failure text in m_reason. Init runs once
 * from the constructor, and m_available records its outcome.
 */
#include "MesaTexture.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace xqft::test {

namespace {

// EGL and GL names used here, spelled out so the helper needs no GL headers.
using EGLDisplay = void*;
using EGLConfig = void*;
using EGLContext = void*;
using EGLint = int32_t;
// Values as the EGL headers define them, used in the attribute lists and to pick the platform and
// the client API.
constexpr EGLint kEglNone = 0x3038, kEglRenderableType = 0x3040, kEglOpenGLBit = 0x0008,
                 kEglOpenGLES3Bit = 0x0040, kEglSurfaceType = 0x3033, kEglPbufferBit = 0x0001,
                 kEglContextMajor = 0x3098, kEglContextMinor = 0x30FB, kEglOpenGLAPI = 0x30A2,
                 kEglOpenGLESAPI = 0x30A0, kEglPlatformSurfaceless = 0x31DD, kEglPlatformDevice = 0x313F;

constexpr uint32_t kGlTexture2D = 0x0DE1, kGlTextureMinFilter = 0x2801, kGlTextureMagFilter = 0x2800,
                   kGlNearest = 0x2600, kGlUnpackAlignment = 0x0CF5, kGlPackAlignment = 0x0D05,
                   kGlFramebuffer = 0x8D40, kGlRenderbuffer = 0x8D41, kGlColorAttachment0 = 0x8CE0,
                   kGlFramebufferComplete = 0x8CD5, kGlRgba32f = 0x8814, kGlRgba = 0x1908, kGlFloat = 0x1406,
                   kGlTriangles = 0x0004, kGlVertexShader = 0x8B31, kGlFragmentShader = 0x8B30,
                   kGlCompileStatus = 0x8B81, kGlLinkStatus = 0x8B82, kGlRenderer = 0x1F01, kGlVersion = 0x1F02,
                   kGlTextureBaseLevel = 0x813C, kGlTextureMaxLevel = 0x813D;

template <class F> F Proc(void* (*getProc)(const char*), const char* name)
{
    return reinterpret_cast<F>(getProc(name));
}

} // namespace

// Table of function pointers, all null until filled. The EGL entries are filled in Init, and the
// GL entries in InitContext once a context is current, because eglGetProcAddress serves GL names
// only then.
struct CMesaTexture::SGl {
    void* (*eglGetProcAddress)(const char*) = nullptr;
    EGLDisplay (*eglGetPlatformDisplayEXT)(EGLint, void*, const EGLint*) = nullptr;
    EGLDisplay (*eglGetDisplay)(void*) = nullptr;
    unsigned (*eglInitialize)(EGLDisplay, EGLint*, EGLint*) = nullptr;
    unsigned (*eglBindAPI)(EGLint) = nullptr;
    unsigned (*eglChooseConfig)(EGLDisplay, const EGLint*, EGLConfig*, EGLint, EGLint*) = nullptr;
    EGLContext (*eglCreateContext)(EGLDisplay, EGLConfig, EGLContext, const EGLint*) = nullptr;
    unsigned (*eglMakeCurrent)(EGLDisplay, void*, void*, EGLContext) = nullptr;
    unsigned (*eglDestroyContext)(EGLDisplay, EGLContext) = nullptr;
    EGLint (*eglGetError)() = nullptr;

    uint32_t (*glGetError)() = nullptr;
    const uint8_t* (*glGetString)(uint32_t) = nullptr;
    void (*glGenTextures)(int, uint32_t*) = nullptr;
    void (*glDeleteTextures)(int, const uint32_t*) = nullptr;
    void (*glBindTexture)(uint32_t, uint32_t) = nullptr;
    void (*glTexParameteri)(uint32_t, uint32_t, int) = nullptr;
    void (*glTexImage2D)(uint32_t, int, int, int, int, int, uint32_t, uint32_t, const void*) = nullptr;
    void (*glCompressedTexImage2D)(uint32_t, int, uint32_t, int, int, int, int, const void*) = nullptr;
    void (*glPixelStorei)(uint32_t, int) = nullptr;
    // Resolved only for desktop GL and left null under OpenGL ES; GetTexImage checks for that
    // null.
    void (*glGetTexImage)(uint32_t, int, uint32_t, uint32_t, void*) = nullptr;
    uint32_t (*glCreateShader)(uint32_t) = nullptr;
    void (*glShaderSource)(uint32_t, int, const char* const*, const int*) = nullptr;
    void (*glCompileShader)(uint32_t) = nullptr;
    void (*glGetShaderiv)(uint32_t, uint32_t, int*) = nullptr;
    void (*glGetShaderInfoLog)(uint32_t, int, int*, char*) = nullptr;
    uint32_t (*glCreateProgram)() = nullptr;
    void (*glAttachShader)(uint32_t, uint32_t) = nullptr;
    void (*glLinkProgram)(uint32_t) = nullptr;
    void (*glGetProgramiv)(uint32_t, uint32_t, int*) = nullptr;
    void (*glUseProgram)(uint32_t) = nullptr;
    int (*glGetUniformLocation)(uint32_t, const char*) = nullptr;
    void (*glUniform1i)(int, int) = nullptr;
    void (*glGenFramebuffers)(int, uint32_t*) = nullptr;
    void (*glDeleteFramebuffers)(int, const uint32_t*) = nullptr;
    void (*glBindFramebuffer)(uint32_t, uint32_t) = nullptr;
    void (*glGenRenderbuffers)(int, uint32_t*) = nullptr;
    void (*glDeleteRenderbuffers)(int, const uint32_t*) = nullptr;
    void (*glBindRenderbuffer)(uint32_t, uint32_t) = nullptr;
    void (*glRenderbufferStorage)(uint32_t, uint32_t, int, int) = nullptr;
    void (*glFramebufferRenderbuffer)(uint32_t, uint32_t, uint32_t, uint32_t) = nullptr;
    uint32_t (*glCheckFramebufferStatus)(uint32_t) = nullptr;
    void (*glViewport)(int, int, int, int) = nullptr;
    void (*glDrawArrays)(uint32_t, int, int) = nullptr;
    void (*glReadPixels)(int, int, int, int, uint32_t, uint32_t, void*) = nullptr;
    // May stay null; InitContext makes a vertex array object only when this was found.
    void (*glGenVertexArrays)(int, uint32_t*) = nullptr;
    void (*glBindVertexArray)(uint32_t) = nullptr;
};

// The function-local static is built on the first call only, so the environment setup, loading and
// context creation happen once per process.
CMesaTexture& CMesaTexture::Instance()
{
    static CMesaTexture instance;
    return instance;
}

// setenv with overwrite 0 keeps any value the caller's environment already set and only fills in
// missing ones.
CMesaTexture::CMesaTexture() : m_gl(new SGl)
{
    // Software rendering unless the caller chose otherwise: results must not depend on a GPU.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("GALLIUM_DRIVER", "softpipe", 0);
    setenv("EGL_PLATFORM", "surfaceless", 0);
    // On false, m_reason holds the reason, and the read-back methods return false without touching
    // GL.
    m_available = Init();
}

// Gives "renderer / version", with "?" for either string the driver returns as null, or an empty
// string when no context was made.
std::string CMesaTexture::Renderer() const
{
    if (!m_available)
        return {};
    const uint8_t* r = m_gl->glGetString(kGlRenderer);
    const uint8_t* v = m_gl->glGetString(kGlVersion);
    return std::string(r ? reinterpret_cast<const char*>(r) : "?") + " / " +
           (v ? reinterpret_cast<const char*>(v) : "?");
}

bool CMesaTexture::Init()
{
    // RTLD_NOW binds every symbol at load so failures show here; RTLD_LOCAL keeps EGL's symbols
    // out of the global lookup scope.
    m_egl = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
    if (m_egl == nullptr) {
        m_reason = std::string("cannot load libEGL.so.1: ") + dlerror();
        return false;
    }
    SGl& g = *m_gl;
    // Needed twice over: as the fallback for EGL names that dlsym cannot find, and as the only
    // source of GL functions.
    g.eglGetProcAddress = reinterpret_cast<void* (*)(const char*)>(dlsym(m_egl, "eglGetProcAddress"));
    if (g.eglGetProcAddress == nullptr) {
        m_reason = "libEGL.so.1 has no eglGetProcAddress";
        return false;
    }
    // Tries the library's exports first, then eglGetProcAddress, which is how extension functions
    // such as eglGetPlatformDisplayEXT are usually reached.
    auto egl = [&](const char* name) {
        void* p = dlsym(m_egl, name);
        return p ? p : g.eglGetProcAddress(name);
    };
    g.eglGetPlatformDisplayEXT =
        reinterpret_cast<decltype(g.eglGetPlatformDisplayEXT)>(egl("eglGetPlatformDisplayEXT"));
    g.eglGetDisplay = reinterpret_cast<decltype(g.eglGetDisplay)>(egl("eglGetDisplay"));
    g.eglInitialize = reinterpret_cast<decltype(g.eglInitialize)>(egl("eglInitialize"));
    g.eglBindAPI = reinterpret_cast<decltype(g.eglBindAPI)>(egl("eglBindAPI"));
    g.eglChooseConfig = reinterpret_cast<decltype(g.eglChooseConfig)>(egl("eglChooseConfig"));
    g.eglCreateContext = reinterpret_cast<decltype(g.eglCreateContext)>(egl("eglCreateContext"));
    g.eglMakeCurrent = reinterpret_cast<decltype(g.eglMakeCurrent)>(egl("eglMakeCurrent"));
    g.eglDestroyContext = reinterpret_cast<decltype(g.eglDestroyContext)>(egl("eglDestroyContext"));
    g.eglGetError = reinterpret_cast<decltype(g.eglGetError)>(egl("eglGetError"));
    // Only these five must exist; eglGetPlatformDisplayEXT, eglGetDisplay, eglDestroyContext and
    // eglGetError are each checked before use or not called at all.
    if (!g.eglInitialize || !g.eglBindAPI || !g.eglChooseConfig || !g.eglCreateContext || !g.eglMakeCurrent) {
        m_reason = "libEGL.so.1 lacks core entry points";
        return false;
    }
    EGLint major = 0, minor = 0;
    // Tries the surfaceless platform, then the device platform. A display that fails to initialise
    // is reset to null, so the next attempt and the fallback below start clean.
    for (EGLint platform : {kEglPlatformSurfaceless, kEglPlatformDevice}) {
        if (g.eglGetPlatformDisplayEXT)
            m_display = g.eglGetPlatformDisplayEXT(platform, nullptr, nullptr);
        if (m_display && g.eglInitialize(m_display, &major, &minor))
            break;
        m_display = nullptr;
    }
    // Last resort: the default display, asked for with a null native display.
    if (m_display == nullptr && g.eglGetDisplay) {
        m_display = g.eglGetDisplay(nullptr);
        if (m_display && !g.eglInitialize(m_display, &major, &minor))
            m_display = nullptr;
    }
    if (m_display == nullptr) {
        m_reason = "no EGL display could be initialised (surfaceless, device or default)";
        return false;
    }
    // XQFT_MESA_GLES=1 skips desktop GL, to exercise the OpenGL ES 3 road.
    const char* gles = std::getenv("XQFT_MESA_GLES");
    // Only the exact string "1" skips desktop GL; unset, "0" or "yes" all try desktop first.
    const bool tryDesktop = gles == nullptr || std::strcmp(gles, "1") != 0;
    // Short-circuit order: when desktop GL succeeds, OpenGL ES is never tried; when desktop GL
    // fails or is skipped, OpenGL ES 3 gets its chance.
    if ((tryDesktop && InitContext(true)) || InitContext(false))
        return true;
    // Keeps a more specific reason that InitContext already set, such as missing GL entry points
    // or a shader error.
    if (m_reason.empty())
        m_reason = "no desktop GL or OpenGL ES 3 context could be made";
    return false;
}

// Binds the API, creates a 3.3 desktop or 3.0 ES context, and makes it current without surfaces.
// It then resolves the GL functions and sets up state that every later upload and read-back relies
// on.
bool CMesaTexture::InitContext(bool desktop)
{
    SGl& g = *m_gl;
    // An API the library does not support fails here without setting m_reason, leaving the generic
    // message from Init.
    if (!g.eglBindAPI(desktop ? kEglOpenGLAPI : kEglOpenGLESAPI))
        return false;
    const EGLint configAttribs[] = {kEglRenderableType, desktop ? kEglOpenGLBit : kEglOpenGLES3Bit, kEglNone};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // A null config is kept rather than failing, and eglCreateContext is still tried with it.
    if (!g.eglChooseConfig(m_display, configAttribs, &config, 1, &count) || count == 0)
        config = nullptr; // surfaceless contexts may do without a config
    const EGLint esAttribs[] = {kEglContextMajor, 3, kEglContextMinor, 0, kEglNone};
    const EGLint glAttribs[] = {kEglContextMajor, 3, kEglContextMinor, 3, kEglNone};
    m_context = g.eglCreateContext(m_display, config, nullptr, desktop ? glAttribs : esAttribs);
    // No draw or read surface is bound; all rendering goes to the framebuffers that FetchTexels
    // creates.
    if (m_context == nullptr || !g.eglMakeCurrent(m_display, nullptr, nullptr, m_context)) {
        if (m_context && g.eglDestroyContext)
            g.eglDestroyContext(m_display, m_context);
        // Cleared so a failed desktop attempt leaves no stale handle behind for the OpenGL ES
        // attempt.
        m_context = nullptr;
        return false;
    }
    // Picks the GLSL version header in EnsureProgram, and whether glGetTexImage is looked up.
    m_desktop = desktop;
    auto gl = [&](const char* name) { return g.eglGetProcAddress(name); };
// The field name is stringised, so each SGl member must be spelled exactly as the GL function it
// holds.
#define XQF_GL(name) g.name = reinterpret_cast<decltype(g.name)>(gl(#name))
    XQF_GL(glGetError); XQF_GL(glGetString); XQF_GL(glGenTextures); XQF_GL(glDeleteTextures);
    XQF_GL(glBindTexture); XQF_GL(glTexParameteri); XQF_GL(glTexImage2D); XQF_GL(glCompressedTexImage2D);
    XQF_GL(glPixelStorei); XQF_GL(glCreateShader); XQF_GL(glShaderSource); XQF_GL(glCompileShader);
    XQF_GL(glGetShaderiv); XQF_GL(glGetShaderInfoLog); XQF_GL(glCreateProgram); XQF_GL(glAttachShader);
    XQF_GL(glLinkProgram); XQF_GL(glGetProgramiv); XQF_GL(glUseProgram); XQF_GL(glGetUniformLocation);
    XQF_GL(glUniform1i); XQF_GL(glGenFramebuffers); XQF_GL(glDeleteFramebuffers); XQF_GL(glBindFramebuffer);
    XQF_GL(glGenRenderbuffers); XQF_GL(glDeleteRenderbuffers); XQF_GL(glBindRenderbuffer);
    XQF_GL(glRenderbufferStorage); XQF_GL(glFramebufferRenderbuffer); XQF_GL(glCheckFramebufferStatus);
    XQF_GL(glViewport); XQF_GL(glDrawArrays); XQF_GL(glReadPixels); XQF_GL(glGenVertexArrays);
    XQF_GL(glBindVertexArray);
#undef XQF_GL
    g.glGetTexImage = desktop ? reinterpret_cast<decltype(g.glGetTexImage)>(gl("glGetTexImage")) : nullptr;
    // Only these five are checked; the other GL pointers are called later without a null check.
    if (!g.glGetError || !g.glTexImage2D || !g.glCompressedTexImage2D || !g.glReadPixels || !g.glDrawArrays) {
        m_reason = "GL entry points missing";
        return false;
    }
    // A core profile draws only with a vertex array object bound, even when no attributes are
    // used, as here.
    if (g.glGenVertexArrays) {
        g.glGenVertexArrays(1, &m_vao);
        g.glBindVertexArray(m_vao);
    }
    // Alignment 1 keeps rows tightly packed. For example, 37 texels of 3 bytes make 111-byte rows,
    // not rows padded to 112.
    g.glPixelStorei(kGlUnpackAlignment, 1);
    g.glPixelStorei(kGlPackAlignment, 1);
    // Drains the error queue so each later glGetError check sees only the errors of its own calls.
    while (g.glGetError() != 0) {
    }
    return true;
}

// Base and max level 0 with nearest filters leave a single-level texture complete without mipmaps,
// so texelFetch reads level 0. Compressed data passes u.size bytes as given; uncompressed data
// passes u.format and u.type.
bool CMesaTexture::Upload(const SMesaUpload& u, uint32_t& texture)
{
    SGl& g = *m_gl;
    // Empties any pending errors so the check after the upload blames only this upload.
    while (g.glGetError() != 0) {
    }
    g.glGenTextures(1, &texture);
    g.glBindTexture(kGlTexture2D, texture);
    g.glTexParameteri(kGlTexture2D, kGlTextureMinFilter, int(kGlNearest));
    g.glTexParameteri(kGlTexture2D, kGlTextureMagFilter, int(kGlNearest));
    g.glTexParameteri(kGlTexture2D, kGlTextureBaseLevel, 0);
    g.glTexParameteri(kGlTexture2D, kGlTextureMaxLevel, 0);
    if (u.compressed)
        g.glCompressedTexImage2D(kGlTexture2D, 0, u.internalFormat, int(u.width), int(u.height), 0, int(u.size),
                                 u.data);
    else
        g.glTexImage2D(kGlTexture2D, 0, int(u.internalFormat), int(u.width), int(u.height), 0, u.format, u.type,
                       u.data);
    // The format is printed in upper-case hex with no padding; for example, kGlRgba32f gives
    // "upload of internal format 0x8814 failed with GL error …".
    if (const uint32_t error = g.glGetError(); error != 0) {
        m_reason = "upload of internal format 0x" + [&] {
            char b[16];
            std::snprintf(b, sizeof b, "%X", u.internalFormat);
            return std::string(b);
        }() + " failed with GL error " + std::to_string(error);
        // On failure the texture is deleted and zeroed, so the caller has nothing to free.
        g.glDeleteTextures(1, &texture);
        texture = 0;
        return false;
    }
    return true;
}

// Builds, or returns from the cache, the program for one sampler kind, indexed in m_programs by
// the enum's value. A slot of 0 means not built yet.
bool CMesaTexture::EnsureProgram(SMesaUpload::ESampler sampler, uint32_t& program)
{
    uint32_t& slot = m_programs[int(sampler)];
    if (slot != 0) {
        program = slot;
        return true;
    }
    SGl& g = *m_gl;
    const std::string header =
        m_desktop ? "#version 330 core\n" : "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    // Draws one triangle with no attributes. gl_VertexID 0, 1 and 2 give (-1,-1), (3,-1) and
    // (-1,3), which cover the whole viewport.
    const std::string vs = header +
                           "void main() {\n"
                           "  vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));\n"
                           "  gl_Position = vec4(p, 0.0, 1.0);\n}\n";
    // The GLSL sampler kind must match the texture's kind (float, unsigned integer or signed
    // integer) for texelFetch to return defined values.
    const char* samplerType = sampler == SMesaUpload::ESampler::Float    ? "sampler2D"
                              : sampler == SMesaUpload::ESampler::Unsigned ? "usampler2D"
                                                                           : "isampler2D";
    // Fragment (x, y) fetches texel (x, y) of level 0 unfiltered and widens it to float, so the
    // output image is the texture itself.
    const std::string fs = header + "uniform highp " + samplerType + " t;\nout vec4 o;\n"
                           "void main() { o = vec4(texelFetch(t, ivec2(gl_FragCoord.xy), 0)); }\n";
    auto compile = [&](uint32_t kind, const std::string& text) -> uint32_t {
        const uint32_t s = g.glCreateShader(kind);
        const char* src = text.c_str();
        g.glShaderSource(s, 1, &src, nullptr);
        g.glCompileShader(s);
        int ok = 0;
        g.glGetShaderiv(s, kGlCompileStatus, &ok);
        if (!ok) {
            char log[1024] = {};
            g.glGetShaderInfoLog(s, sizeof log, nullptr, log);
            m_reason = std::string("shader compile failed: ") + log;
            return 0;
        }
        return s;
    };
    // Both shaders are compiled before either is checked. If both fail, m_reason holds the
    // fragment shader's log.
    const uint32_t v = compile(kGlVertexShader, vs), f = compile(kGlFragmentShader, fs);
    if (v == 0 || f == 0)
        return false;
    slot = g.glCreateProgram();
    g.glAttachShader(slot, v);
    g.glAttachShader(slot, f);
    g.glLinkProgram(slot);
    int ok = 0;
    g.glGetProgramiv(slot, kGlLinkStatus, &ok);
    if (!ok) {
        m_reason = "program link failed";
        // A failed link leaves the slot at 0, so the next call builds the program again.
        slot = 0;
        return false;
    }
    program = slot;
    return true;
}

bool CMesaTexture::FetchTexels(const SMesaUpload& u, std::vector<float>& rgba)
{
    rgba.clear();
    // Zero width or height returns false without setting m_reason.
    if (!m_available || u.width == 0 || u.height == 0)
        return false;
    SGl& g = *m_gl;
    uint32_t program = 0, texture = 0;
    if (!EnsureProgram(u.sampler, program) || !Upload(u, texture))
        return false;
    uint32_t fbo = 0, rbo = 0;
    // An RGBA32F target holds the widened values. Integer texels stay exact up to 2^24, and unused
    // channels come back as the texelFetch defaults.
    g.glGenRenderbuffers(1, &rbo);
    g.glBindRenderbuffer(kGlRenderbuffer, rbo);
    g.glRenderbufferStorage(kGlRenderbuffer, kGlRgba32f, int(u.width), int(u.height));
    g.glGenFramebuffers(1, &fbo);
    g.glBindFramebuffer(kGlFramebuffer, fbo);
    g.glFramebufferRenderbuffer(kGlFramebuffer, kGlColorAttachment0, kGlRenderbuffer, rbo);
    // RGBA32F need not be renderable, above all under OpenGL ES, so completeness is checked before
    // drawing.
    bool ok = g.glCheckFramebufferStatus(kGlFramebuffer) == kGlFramebufferComplete;
    if (ok) {
        g.glUseProgram(program);
        // Unit 0 is the default active unit, which is where Upload bound the texture.
        g.glUniform1i(g.glGetUniformLocation(program, "t"), 0);
        g.glViewport(0, 0, int(u.width), int(u.height));
        g.glDrawArrays(kGlTriangles, 0, 3);
        // Four floats per texel. GL reads from the lower-left corner, so rgba's row 0 is texel row
        // 0, the first row of the uploaded data.
        rgba.resize(size_t(u.width) * u.height * 4);
        g.glReadPixels(0, 0, int(u.width), int(u.height), kGlRgba, kGlFloat, rgba.data());
        // One error check covers the draw and the read-back together.
        ok = g.glGetError() == 0;
        if (!ok)
            m_reason = "draw or read-back failed";
    } else {
        m_reason = "RGBA32F render target is not supported";
    }
    // Cleanup runs on both paths; the program stays cached for the next call.
    g.glBindFramebuffer(kGlFramebuffer, 0);
    g.glDeleteFramebuffers(1, &fbo);
    g.glDeleteRenderbuffers(1, &rbo);
    g.glDeleteTextures(1, &texture);
    if (!ok)
        rgba.clear();
    return ok;
}

// Desktop GL only, because glGetTexImage is null under OpenGL ES.
bool CMesaTexture::GetTexImage(const SMesaUpload& u, uint32_t format, uint32_t type, std::vector<uint8_t>& out)
{
    out.clear();
    if (!m_available || m_gl->glGetTexImage == nullptr)
        return false;
    SGl& g = *m_gl;
    uint32_t texture = 0;
    if (!Upload(u, texture))
        return false;
    // Large enough for any format of up to 16 bytes per texel.
    std::vector<uint8_t> buffer(size_t(u.width) * u.height * 16 + 64);
    // Writes in the format and type the caller picks, packed with the alignment of 1 set in
    // InitContext.
    g.glGetTexImage(kGlTexture2D, 0, format, type, buffer.data());
    const bool ok = g.glGetError() == 0;
    g.glDeleteTextures(1, &texture);
    // The whole buffer is handed over, not trimmed to the bytes written, so callers must know how
    // many bytes their format takes.
    if (ok)
        out = std::move(buffer);
    else
        m_reason = "glGetTexImage failed";
    return ok;
}

} // namespace xqft::test
