/*
 * Each GL and EGL call a scene makes goes through CRecorder: it runs the call on the host's Mesa
 * through resolved entry points and writes one JSON line per call into the scene's .log, shaped as
 * a device's capture would record it. Windows and pixmaps are drawn in host pbuffers of their
 * size, the config id is offset, and host pointers get device addresses. Begin and End bracket
 * each call: Begin numbers it, writes a pending state probe and says whether to play it; End
 * undoes the counting clear colour, reads the error and logs. Client array, buffer and unpack
 * state is kept per context and swapped at make-current, so draws can record the client bytes they
 * read. SwapBuffers writes the frame's image and arms the next state probe.
 */
#include "Recorder.h"

#include "CallQueries.h"
#include "analysis/ComplexityRamp.h"
#include "analysis/FixedAnalysisDraw.h"
#include "analysis/WireframeLines.h"
#include "host/HostReadBack.h"
#include "probe/StateProbe.h"
#include "state/PixelSize.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>
#include <tuple>

// The entry point fn of the scene's API (ES 1.1 and ES 2.0 share the prototypes of the functions
// both have).
#define HOST_GL(fn) (m_api == kEsVersion1 ? XQF_HOST(m_mesa.gl1, fn) : XQF_HOST(m_mesa.gl, fn))
// The call id of function fn of the scene's API.
#define API_ID(fn) (m_api == kEsVersion1 ? CallIdOf(ECallFamily::Es1, #fn) : CallIdOf(ECallFamily::Es2, #fn))
#define EGL_ID(fn) CallIdOf(ECallFamily::Egl, #fn)

namespace {


std::string Escaped(const char* s, size_t n)
{
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char u[8];
            std::snprintf(u, sizeof u, "\\u%04x", c);
            out += u;
        } else {
            out += char(c);
        }
    }
    return out;
}

// Two lowercase digits per byte, high nibble first: byte 0xA5 gives "a5". With n of 0 the result
// is empty.
std::string Hex(const void* p, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string out(2 * n, '0');
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) {
        out[2 * i] = digits[b[i] >> 4];
        out[2 * i + 1] = digits[b[i] & 15];
    }
    return out;
}

// The bytes of one component; any type not listed, GL_FLOAT, GL_FIXED and GL_UNSIGNED_INT among
// them, counts as 4.
size_t TypeSize(GLenum type)
{
    switch (type) {
    case GL_BYTE: case GL_UNSIGNED_BYTE: return 1;
    case GL_SHORT: case GL_UNSIGNED_SHORT: case GL_HALF_FLOAT: return 2;
    default: return 4;
    }
}

// Integers as a JSON array: {12375, 8, 12344} gives "[12375,8,12344]", an empty vector "[]".
std::string List(const std::vector<EGLint>& values)
{
    std::string out = "[";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            out += ',';
        out += std::to_string(values[i]);
    }
    return out + "]";
}

} // namespace

CRecorder::CRecorder(CDirectMesa& mesa, std::string dir, std::string scene, SVariants variants, int api)
    : m_mesa(mesa), m_dir(std::move(dir)), m_scene(std::move(scene)), m_variants(std::move(variants)), m_api(api), m_sceneApi(api)
{
    // The normal and point-size arrays have fixed sizes.
    m_es1Arrays[1].size = 3;
    m_es1Arrays[3].size = 1;
    // A run with any variant asked opens no log: m_log stays null, so Log writes nothing and
    // Initialize writes no .egl file, while m_ok keeps its initial value.
    if (!m_variants.Any()) {
        m_log = std::fopen((m_dir + "/" + m_scene + ".log").c_str(), "w");
        m_ok = m_log != nullptr;
    }
}

CRecorder::~CRecorder()
{
    if (m_log)
        std::fclose(m_log);
}

// Host pointers get device addresses in the order they are first seen, 64 KiB apart: the first
// 0x10000000, the second 0x10010000. A pointer seen again gets the address it got first (linear
// search of m_pointers); null is always "0".
std::string CRecorder::Pointer(const void* p)
{
    if (!p)
        return "0";
    for (const auto& [host, device] : m_pointers)
        if (host == p)
            return std::to_string(device);
    const uint32_t device = 0x10000000u + 0x10000u * uint32_t(m_pointers.size());
    m_pointers.emplace_back(p, device);
    return std::to_string(device);
}

std::string CRecorder::Json(const Name& a) const
{
    return std::string("{\"o\":\"") + a.kind + "\",\"v\":" + std::to_string(a.v) + "}";
}

std::string CRecorder::Json(const Loc& a) const { return "{\"o\":\"location\",\"v\":" + std::to_string(a.v) + "}"; }

// A null pointer gives "p":0 and an empty hex string, and n is then not read.
std::string CRecorder::Json(const Bytes& a)
{
    return "{\"p\":" + Pointer(a.p) + ",\"hex\":\"" + (a.p ? Hex(a.p, a.n) : "") + "\"}";
}

std::string CRecorder::Json(const Text& a)
{
    return "{\"p\":" + Pointer(a.s) + ",\"s\":\"" + (a.s ? Escaped(a.s, std::strlen(a.s)) : "") + "\"}";
}

// The handle's bits as an integer, so the record carries the host's handle value and a handle
// given out again shows the same number.
std::string CRecorder::Handle(const char* kind, const void* handle) const
{
    return std::string("{\"o\":\"") + kind + "\",\"v\":" + std::to_string(reinterpret_cast<uintptr_t>(handle)) + "}";
}

void CRecorder::Log(const std::string& line)
{
    if (m_log) {
        std::fputs(line.c_str(), m_log);
        std::fputc('\n', m_log);
    }
}

// Every call passes here before it plays, so m_callNumber counts calls from 1 in run order,
// skipped ones included, and skipCalls names them by that count. A false return only keeps the
// call off the host: the caller still records it.
bool CRecorder::Begin(const char* name, bool isDraw)
{
    // The probe armed by the last swap is written before the next call runs, so it holds the state
    // the swap left.
    if (m_probeDue) {
        m_probeDue = false;
        WriteProbe();
    }
    ++m_callNumber;
    if (m_variants.skipCalls.count(m_callNumber))
        return false;
    // While counting, a glClear clears to zero whatever colour the scene set; the scene's colour
    // is saved here and End puts it back, so later queries and clears see it unchanged.
    if (Counting() && std::strcmp(name, "glClear") == 0) {
        HOST_GL(glGetFloatv)(GL_COLOR_CLEAR_VALUE, m_savedClearColor);
        HOST_GL(glClearColor)(0, 0, 0, 0);
        m_clearColorSaved = true;
    }
    return !(VariantFrame() && m_variants.skipFunctions.count(name));
}

// glGetError returns and clears one error flag, so reading it here also keeps that error off a
// later call's record.
GLenum CRecorder::GlError() { return HOST_GL(glGetError)(); }

void CRecorder::End(uint16_t id, const char* name, const std::string& values)
{
    // Restored even in a quiet run, before End returns early.
    if (m_clearColorSaved) {
        const float* c = m_savedClearColor;
        HOST_GL(glClearColor)(c[0], c[1], c[2], c[3]);
        m_clearColorSaved = false;
    }
    if (Quiet())
        return;
    // Read after the call played (or was skipped), so it is the error of this call alone provided
    // the error was read after the last one.
    const GLenum error = GlError();
    // Extension calls carry "sel", the API current when they ran, since the same extension
    // function id serves both ES 1.1 and ES 2.0.
    const std::string selector =
        CallFamilyOfId(id) == ECallFamily::Ext ? ",\"sel\":" + std::to_string(m_api) : std::string();
    Log("{\"id\":" + std::to_string(id) + ",\"f\":\"" + name + "\",\"err\":" + std::to_string(error) + selector +
        ",\"v\":[" + values + "]}");
}

void CRecorder::UnmapBuffer(GLenum target, const std::vector<uint8_t>& written)
{
    using Unmap = GLboolean (*)(GLenum);
    // Resolved once, on first use, and kept for the whole run.
    static const Unmap unmap = reinterpret_cast<Unmap>(CDirectMesa::Resolve("glUnmapBufferOES"));
    const bool play = Begin("glUnmapBufferOES");
    // The bytes are logged before the mapping goes; the result is not recorded.
    const std::string values = Json(target) + "," + Json(Bytes{written.data(), written.size()});
    if (play)
        unmap(target);
    End(CallIdOf(ECallFamily::Ext, "glUnmapBufferOES"), "glUnmapBufferOES", values);
}

// The EGL error is read right after the call it belongs to; `values` is the body of the "v" object
// and `extra` is appended after it, as with the swap's image name.
void CRecorder::LogEgl(uint16_t id, const char* name, const std::string& values, const std::string& extra)
{
    const EGLint error = XQF_HOST(m_mesa.egl, eglGetError)();
    Log("{\"id\":" + std::to_string(id) + ",\"f\":\"" + name + "\",\"err\":" + std::to_string(error) + ",\"v\":{" +
        values + "}" + extra + "}");
}

// The chosen config's attributes as a device's capture records them: its surfaces are windows, and
// its config id is the device's, not the host's.
std::string CRecorder::ConfigList()
{
    // Logged as attribute-value pairs in this order, then EGL_NONE; each value is queried from the
    // host's chosen config.
    static const EGLint attributes[] = {
        EGL_BUFFER_SIZE, EGL_RED_SIZE, EGL_GREEN_SIZE, EGL_BLUE_SIZE, EGL_ALPHA_SIZE, EGL_DEPTH_SIZE,
        EGL_STENCIL_SIZE, EGL_CONFIG_CAVEAT, EGL_CONFIG_ID, EGL_LEVEL, EGL_SAMPLES, EGL_SAMPLE_BUFFERS,
        EGL_SURFACE_TYPE, EGL_TRANSPARENT_TYPE, EGL_LUMINANCE_SIZE, EGL_ALPHA_MASK_SIZE, EGL_COLOR_BUFFER_TYPE,
        EGL_RENDERABLE_TYPE, EGL_CONFORMANT};
    std::vector<EGLint> list;
    for (EGLint a : attributes) {
        EGLint v = 0;
        XQF_HOST(m_mesa.egl, eglGetConfigAttrib)(m_mesa.display, m_mesa.config, a, &v);
        // Host config id 7, say, is recorded as 1007.
        if (a == EGL_CONFIG_ID)
            v += 1000;
        if (a == EGL_SURFACE_TYPE)
            v |= EGL_WINDOW_BIT;
        list.insert(list.end(), {a, v});
    }
    list.push_back(EGL_NONE);
    return List(list);
}

// eglGetDisplay and eglInitialize are only logged, with the display m_mesa holds and version 1.5;
// eglBindAPI is played. Begin still runs for each, so call numbers and pending probes count them.
void CRecorder::Initialize(bool logDisplay)
{
    SDirectEgl& egl = m_mesa.egl;
    if (logDisplay) {
        Begin("eglGetDisplay");
        LogEgl(EGL_ID(eglGetDisplay), "eglGetDisplay",
               "\"return\":" + Handle("display", m_mesa.display) + ",\"NativeDisplayType\":0");
    }
    Begin("eglInitialize");
    LogEgl(EGL_ID(eglInitialize), "eglInitialize", "\"return\":1,\"dpy\":" + Handle("display", m_mesa.display) +
                                      ",\"major_v\":[1],\"minor_v\":[5]");
    Begin("eglBindAPI");
    XQF_HOST(egl, eglBindAPI)(EGL_OPENGL_ES_API);
    LogEgl(EGL_ID(eglBindAPI), "eglBindAPI", "\"return\":1,\"api\":" + std::to_string(EGL_OPENGL_ES_API));
    Begin("eglChooseConfig");
    // Only logged as the request: the host is not asked, and the record names m_mesa.config as the
    // single config returned.
    const std::vector<EGLint> asked = {EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_DEPTH_SIZE,
                                       24,
                                       EGL_STENCIL_SIZE,
                                       8,
                                       EGL_SURFACE_TYPE,
                                       EGL_WINDOW_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       m_api == kEsVersion1 ? EGL_OPENGL_ES_BIT : EGL_OPENGL_ES2_BIT,
                                       EGL_NONE};
    LogEgl(EGL_ID(eglChooseConfig), "eglChooseConfig", "\"return\":1,\"dpy\":" + Handle("display", m_mesa.display) +
                                        ",\"attrib_list\":" + List(asked) + ",\"configs\":[" +
                                        Handle("config", m_mesa.config) + "],\"config_size\":1,\"num_config\":[1]");
    // What the direct run chose, for the replay's config match to be checked against.
    if (FILE* f = m_log ? std::fopen((m_dir + "/" + m_scene + ".egl").c_str(), "w") : nullptr) {
        std::fprintf(f, "config");
        for (auto [name, a] : {std::pair{"red", EGL_RED_SIZE}, std::pair{"green", EGL_GREEN_SIZE},
                               std::pair{"blue", EGL_BLUE_SIZE}, std::pair{"alpha", EGL_ALPHA_SIZE},
                               std::pair{"depth", EGL_DEPTH_SIZE}, std::pair{"stencil", EGL_STENCIL_SIZE},
                               std::pair{"samples", EGL_SAMPLES}, std::pair{"id", EGL_CONFIG_ID}}) {
            EGLint v = 0;
            XQF_HOST(egl, eglGetConfigAttrib)(m_mesa.display, m_mesa.config, a, &v);
            std::fprintf(f, " %s=%d", name, v);
        }
        std::fprintf(f, "\n");
        std::fclose(f);
    }
}

EGLContext CRecorder::CreateContext(bool withConfig, EGLContext share, int version)
{
    Begin("eglCreateContext");
    // A version of 0 takes the API of the context current now.
    const int api = version ? version : m_api;
    const EGLint attribs[] = {EGL_CONTEXT_CLIENT_VERSION, api, EGL_NONE};
    // Without a config the host gets a null config and the record's "attrib_list_config" is null.
    const EGLConfig config = withConfig ? m_mesa.config : EGLConfig(nullptr);
    EGLContext context = XQF_HOST(m_mesa.egl, eglCreateContext)(m_mesa.display, config, share, attribs);
    // The host may give a destroyed context's handle out again: what was kept for that one goes.
    m_contextApis[context] = api;
    m_contextClients.erase(context);
    LogEgl(EGL_ID(eglCreateContext), "eglCreateContext", "\"return\":" + Handle("context", context) + ",\"dpy\":" +
                                         Handle("display", m_mesa.display) + ",\"config\":" +
                                         Handle("config", config) + ",\"share_context\":" +
                                         Handle("context", share) + ",\"attrib_list\":" +
                                         List({EGL_CONTEXT_CLIENT_VERSION, api, EGL_NONE}) +
                                         ",\"attrib_list_config\":" + (withConfig ? ConfigList() : "null"));
    return context;
}

bool CRecorder::OffersEs1() const
{
    EGLint renderable = 0;
    XQF_HOST(m_mesa.egl, eglGetConfigAttrib)(m_mesa.display, m_mesa.config, EGL_RENDERABLE_TYPE, &renderable);
    // Needs every ES 1.1 entry point resolved as well as a config that renders ES 1.1.
    return m_mesa.gl1.ResolvedCount() == SDirectGl1::kCount && (renderable & EGL_OPENGL_ES_BIT);
}

bool CRecorder::OffersSurfaceless() const
{
    const char* extensions = XQF_HOST(m_mesa.egl, eglQueryString)(m_mesa.display, EGL_EXTENSIONS);
    // A substring search of the display's extension string; a null string counts as not offered.
    return extensions && std::strstr(extensions, "EGL_KHR_surfaceless_context");
}

void CRecorder::DestroyContext(EGLContext context)
{
    Begin("eglDestroyContext");
    const EGLBoolean result = XQF_HOST(m_mesa.egl, eglDestroyContext)(m_mesa.display, context);
    LogEgl(EGL_ID(eglDestroyContext), "eglDestroyContext", "\"return\":" + std::to_string(result) + ",\"dpy\":" +
                                          Handle("display", m_mesa.display) + ",\"ctx\":" + Handle("context", context));
}

// The host pbuffer a recorded window or pixmap of width x height is drawn in.
EGLSurface CRecorder::StandInPbuffer(uint32_t width, uint32_t height)
{
    // Not logged and no Begin: the record shows the window or pixmap call, and the size kept here
    // is what SwapBuffers and a mid-frame read use.
    const EGLint attribs[] = {EGL_WIDTH, EGLint(width), EGL_HEIGHT, EGLint(height), EGL_NONE};
    EGLSurface surface = XQF_HOST(m_mesa.egl, eglCreatePbufferSurface)(m_mesa.display, m_mesa.config, attribs);
    KeepSurfaceSize(surface, width, height);
    return surface;
}

EGLSurface CRecorder::CreateWindowSurface(uint32_t handle, uint32_t width, uint32_t height)
{
    Begin("eglCreateWindowSurface");
    EGLSurface surface = StandInPbuffer(width, height);
    // The native handle appears only in the record, with width and height, as "win".
    LogEgl(EGL_ID(eglCreateWindowSurface), "eglCreateWindowSurface",
           "\"return\":" + Handle("surface", surface) + ",\"dpy\":" + Handle("display", m_mesa.display) +
               ",\"config\":" + Handle("config", m_mesa.config) + ",\"win\":[{\"o\":\"window\",\"v\":" +
               std::to_string(handle) + "}," + std::to_string(width) + "," + std::to_string(height) +
               "],\"attrib_list\":null,\"surface_attribs\":" + ConfigList());
    return surface;
}

EGLSurface CRecorder::CreatePbufferSurface(uint32_t width, uint32_t height)
{
    return CreatePbuffer(width, height, {EGL_WIDTH, EGLint(width), EGL_HEIGHT, EGLint(height), EGL_NONE});
}

// `attribs` go to the host as given and must end in EGL_NONE; width and height are kept separately
// for the reads.
EGLSurface CRecorder::CreatePbuffer(uint32_t width, uint32_t height, const std::vector<EGLint>& attribs)
{
    Begin("eglCreatePbufferSurface");
    EGLSurface surface = XQF_HOST(m_mesa.egl, eglCreatePbufferSurface)(m_mesa.display, m_mesa.config, attribs.data());
    KeepSurfaceSize(surface, width, height);
    LogEgl(EGL_ID(eglCreatePbufferSurface), "eglCreatePbufferSurface",
           "\"return\":" + Handle("surface", surface) + ",\"dpy\":" + Handle("display", m_mesa.display) +
               ",\"config\":" + Handle("config", m_mesa.config) + ",\"attrib_list\":" + List(attribs) +
               ",\"SurfaceDesc\":" + ConfigList());
    return surface;
}

std::string CRecorder::PixmapDesc(uint32_t handle, uint32_t width, uint32_t height)
{
    return "[{\"o\":\"pixmap\",\"v\":" + std::to_string(handle) + "},\"" + std::to_string(width) + "x" +
           std::to_string(height) + "\"]";
}

EGLSurface CRecorder::CreatePixmapSurface(uint32_t handle, uint32_t width, uint32_t height)
{
    Begin("eglCreatePixmapSurface");
    EGLSurface surface = StandInPbuffer(width, height);
    LogEgl(EGL_ID(eglCreatePixmapSurface), "eglCreatePixmapSurface",
           "\"return\":" + Handle("surface", surface) + ",\"dpy\":" + Handle("display", m_mesa.display) +
               ",\"config\":" + Handle("config", m_mesa.config) + ",\"pixmap\":" +
               PixmapDesc(handle, width, height) + ",\"attrib_list\":null");
    return surface;
}

void CRecorder::CopyBuffers(EGLSurface surface, uint32_t pixmap, uint32_t width, uint32_t height)
{
    // Nothing is copied on the host: the call waits for the drawing when a context is current,
    // then is logged with return 1.
    Begin("eglCopyBuffers");
    // What a copy to a native pixmap waits for: the surface's drawing done.
    if (m_context != EGL_NO_CONTEXT)
        HOST_GL(glFinish)();
    LogEgl(EGL_ID(eglCopyBuffers), "eglCopyBuffers",
           "\"return\":1,\"dpy\":" + Handle("display", m_mesa.display) + ",\"surface\":" +
               Handle("surface", surface) + ",\"target\":" + PixmapDesc(pixmap, width, height));
}

// A new surface may come at a destroyed one's handle: its size replaces the one kept for that.
void CRecorder::KeepSurfaceSize(EGLSurface surface, uint32_t width, uint32_t height)
{
    // Erase then push, so one entry per handle: a surface made at handle H after H's old one was
    // destroyed reads back at its own size.
    std::erase_if(m_surfaceSizes, [surface](const auto& kept) { return kept.first == surface; });
    m_surfaceSizes.push_back({surface, {width, height}});
}

void CRecorder::DestroySurface(EGLSurface surface)
{
    Begin("eglDestroySurface");
    const EGLBoolean result = XQF_HOST(m_mesa.egl, eglDestroySurface)(m_mesa.display, surface);
    LogEgl(EGL_ID(eglDestroySurface), "eglDestroySurface", "\"return\":" + std::to_string(result) + ",\"dpy\":" +
                                          Handle("display", m_mesa.display) + ",\"surface\":" + Handle("surface", surface));
}

void CRecorder::SwapInterval(EGLint interval)
{
    Begin("eglSwapInterval");
    const EGLBoolean result = XQF_HOST(m_mesa.egl, eglSwapInterval)(m_mesa.display, interval);
    LogEgl(EGL_ID(eglSwapInterval), "eglSwapInterval", "\"return\":" + std::to_string(result) + ",\"dpy\":" +
                                        Handle("display", m_mesa.display) + ",\"interval\":" + std::to_string(interval));
}

// 0 is eglWaitGL, 1 eglWaitClient, any other value eglWaitNative on the core engine.
void CRecorder::Wait(int which)
{
    if (which == 0) {
        Begin("eglWaitGL");
        const EGLBoolean result = XQF_HOST(m_mesa.egl, eglWaitGL)();
        LogEgl(EGL_ID(eglWaitGL), "eglWaitGL", "\"return\":" + std::to_string(result));
    } else if (which == 1) {
        Begin("eglWaitClient");
        const EGLBoolean result = XQF_HOST(m_mesa.egl, eglWaitClient)();
        LogEgl(EGL_ID(eglWaitClient), "eglWaitClient", "\"return\":" + std::to_string(result));
    } else {
        Begin("eglWaitNative");
        const EGLBoolean result = XQF_HOST(m_mesa.egl, eglWaitNative)(EGL_CORE_NATIVE_ENGINE);
        LogEgl(EGL_ID(eglWaitNative), "eglWaitNative",
               "\"return\":" + std::to_string(result) + ",\"engine\":" + std::to_string(EGL_CORE_NATIVE_ENGINE));
    }
}

void CRecorder::MakeCurrent(EGLSurface surface, EGLContext context)
{
    Begin("eglMakeCurrent");
    // The same surface is both draw and read; the host's result is not looked at and the record
    // always says 1.
    XQF_HOST(m_mesa.egl, eglMakeCurrent)(m_mesa.display, surface, surface, context);
    // m_current is set before SwapContext; a release (EGL_NO_CONTEXT) leaves the client state of
    // the context last current in place.
    m_current = surface;
    SwapContext(context);
    LogEgl(EGL_ID(eglMakeCurrent), "eglMakeCurrent",
           "\"return\":1,\"dpy\":" + Handle("display", m_mesa.display) + ",\"draw\":" + Handle("surface", surface) +
               ",\"read\":" + Handle("surface", surface) + ",\"ctx\":" + Handle("context", context) +
               ",\"config\":" + Handle("config", m_mesa.config) + ",\"attribs\":" + ConfigList());
}

void CRecorder::SwapBuffers(EGLSurface surface)
{
    Begin("eglSwapBuffers");
    // Stays 0 x 0 for a surface whose size was never kept.
    uint32_t width = 0, height = 0;
    for (const auto& [s, size] : m_surfaceSizes)
        if (s == surface)
            std::tie(width, height) = size;
    // The frame's image is the surface's, whatever framebuffer object the scene left bound.
    GLint bound = 0;
    // Only an ES 2.0 context with a surface has a framebuffer object to unbind; the binding is put
    // back after the read, before the host swap.
    if (m_api == kEsVersion2 && m_current != EGL_NO_SURFACE) {
        XQF_HOST(m_mesa.gl, glGetIntegerv)(GL_FRAMEBUFFER_BINDING, &bound);
        if (bound)
            XQF_HOST(m_mesa.gl, glBindFramebuffer)(GL_FRAMEBUFFER, 0);
    }
    // A frame already read by stopAfterDraw keeps that image; a quiet run writes none.
    if (!m_frameRead && !Quiet())
        ReadBack(width, height);
    if (Quiet() && m_variants.quietReadBack) {
        // A quiet run with quietReadBack still reads the frame from the host, then drops the
        // pixels.
        std::vector<uint8_t> rgba;
        ReadFrame(width, height, rgba);
    }
    if (bound)
        XQF_HOST(m_mesa.gl, glBindFramebuffer)(GL_FRAMEBUFFER, GLuint(bound));
    XQF_HOST(m_mesa.egl, eglSwapBuffers)(m_mesa.display, surface);
    // Named after the frame being ended, the same name ReadBack wrote, before m_frame advances.
    const std::string image = m_scene + ".f" + std::to_string(m_frame) + ".ppm";
    LogEgl(EGL_ID(eglSwapBuffers), "eglSwapBuffers",
           "\"return\":1,\"dpy\":" + Handle("display", m_mesa.display) + ",\"surface\":" + Handle("surface", surface) +
               ",\"frame\":" + std::to_string(m_frame) + ",\"width\":" + std::to_string(width) +
               ",\"height\":" + std::to_string(height),
           ",\"image\":\"" + image + "\"");
    ++m_frame;
    m_draws = 0;
    m_frameRead = false;
    // The probe is written by the next Begin, and only when no variant is asked.
    m_probeDue = !m_variants.Any();
}

EGLSurface CRecorder::CreateTexturePbuffer(uint32_t width, uint32_t height)
{
    // An RGBA 2D texture format, so that eglBindTexImage can take the pbuffer's colour.
    return CreatePbuffer(width, height,
                         {EGL_WIDTH, EGLint(width), EGL_HEIGHT, EGLint(height), EGL_TEXTURE_FORMAT, EGL_TEXTURE_RGBA,
                          EGL_TEXTURE_TARGET, EGL_TEXTURE_2D, EGL_NONE});
}

void CRecorder::TexImage(EGLSurface surface, bool bind)
{
    const char* name = bind ? "eglBindTexImage" : "eglReleaseTexImage";
    Begin(name);
    // Always the back buffer, for both the bind and the release.
    const EGLBoolean result = bind ? XQF_HOST(m_mesa.egl, eglBindTexImage)(m_mesa.display, surface, EGL_BACK_BUFFER)
                                   : XQF_HOST(m_mesa.egl, eglReleaseTexImage)(m_mesa.display, surface, EGL_BACK_BUFFER);
    LogEgl(bind ? EGL_ID(eglBindTexImage) : EGL_ID(eglReleaseTexImage), name,
           "\"return\":" + std::to_string(result) + ",\"dpy\":" + Handle("display", m_mesa.display) +
               ",\"surface\":" + Handle("surface", surface) + ",\"buffer\":" + std::to_string(EGL_BACK_BUFFER));
}

void CRecorder::SurfaceAttrib(EGLSurface surface, EGLint attribute, EGLint value)
{
    Begin("eglSurfaceAttrib");
    const EGLBoolean result = XQF_HOST(m_mesa.egl, eglSurfaceAttrib)(m_mesa.display, surface, attribute, value);
    LogEgl(EGL_ID(eglSurfaceAttrib), "eglSurfaceAttrib",
           "\"return\":" + std::to_string(result) + ",\"dpy\":" + Handle("display", m_mesa.display) +
               ",\"surface\":" + Handle("surface", surface) + ",\"attribute\":" + std::to_string(attribute) +
               ",\"value\":" + std::to_string(value));
}

void CRecorder::ReleaseThread()
{
    Begin("eglReleaseThread");
    const EGLBoolean result = XQF_HOST(m_mesa.egl, eglReleaseThread)();
    // Only the surface is forgotten: m_context and the client state kept for it stay until another
    // context is made current.
    m_current = EGL_NO_SURFACE;
    LogEgl(EGL_ID(eglReleaseThread), "eglReleaseThread", "\"return\":" + std::to_string(result));
}

void CRecorder::Terminate()
{
    SDirectEgl& egl = m_mesa.egl;
    // Released first, recorded as an eglMakeCurrent; SwapContext ignores EGL_NO_CONTEXT, so the
    // old context's state goes only at the clears below.
    MakeCurrent(EGL_NO_SURFACE, EGL_NO_CONTEXT);
    Begin("eglTerminate");
    const EGLBoolean result = XQF_HOST(egl, eglTerminate)(m_mesa.display);
    LogEgl(EGL_ID(eglTerminate), "eglTerminate",
           "\"return\":" + std::to_string(result) + ",\"dpy\":" + Handle("display", m_mesa.display));
    // What was kept per context and surface goes with them: the host may give their handles out again.
    m_contextClients.clear();
    m_contextApis.clear();
    m_surfaceSizes.clear();
    // Cleared so the next make-current does not store the old context's state under a handle the
    // host may give out again.
    m_context = EGL_NO_CONTEXT;
    std::string error;
    // The host's re-initialise and config choice are not logged; a failure of either marks the
    // recording failed. Initialize(false) then logs eglInitialize, eglBindAPI and eglChooseConfig
    // again, but no eglGetDisplay.
    if (!XQF_HOST(egl, eglInitialize)(m_mesa.display, nullptr, nullptr) || !m_mesa.ChooseConfig(m_sceneApi, error))
        m_ok = false;
    m_api = m_sceneApi;
    Initialize(false);
}

// Tight rows whatever pack state the scene set, which stays the scene's.
void CRecorder::ReadFrame(uint32_t width, uint32_t height, std::vector<uint8_t>& rgba)
{
    // The buffer is sized by ReadBackBytes and zero-filled, so a read that writes nothing leaves
    // black.
    rgba.assign(ReadBackBytes(int32_t(width), int32_t(height)), 0);
    if (m_api == kEsVersion1)
        ReadHostRgba(m_mesa.gl1, 0, 0, int32_t(width), int32_t(height), rgba.data(), rgba.size());
    else
        ReadHostRgba(m_mesa.gl, 0, 0, int32_t(width), int32_t(height), rgba.data(), rgba.size());
}

void CRecorder::ReadBack(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> rgba;
    ReadFrame(width, height, rgba);
    // Drops any error the read raised so it is not logged on the next call.
    GlError();
    // While counting, the read colours are mapped to complexity counts before the image is
    // written.
    if (Counting())
        MapComplexityCounts(rgba.data(), size_t(width) * height, 4, uint8_t(m_variants.complexity));
    const std::string path = m_dir + "/" + m_scene + ".f" + std::to_string(m_frame) + ".ppm";
    FILE* f = std::fopen(path.c_str(), "wb");
    // A file that cannot be opened marks the recording failed.
    if (!f) {
        m_ok = false;
        return;
    }
    std::fprintf(f, "P6\n%u %u\n255\n", width, height);
    std::vector<uint8_t> row(size_t(width) * 3);
    // GL rows run bottom-up and PPM rows top-down: height 17 writes rows 16 down to 0. Of each 4
    // RGBA bytes the first 3 are kept.
    for (uint32_t y = height; y-- > 0;) {  // read bottom-up, written top row first
        for (uint32_t x = 0; x < width; ++x)
            std::memcpy(&row[3 * x], &rgba[(size_t(y) * width + x) * 4], 3);
        std::fwrite(row.data(), 1, row.size(), f);
    }
    std::fclose(f);
}

void CRecorder::WriteProbe()
{
    // ES 1.1 and ES 2.0 have separate probes of their own state; m_frame was already advanced by
    // the swap, so the file is named after the frame about to start.
    const std::string text = m_api == kEsVersion1 ? ProbeEs1State(m_mesa.gl1.entries, &CDirectMesa::Resolve)
                                        : ProbeEs2State(SProbeGl{m_mesa.gl.entries, &CDirectMesa::Resolve});
    const std::string path = m_dir + "/" + m_scene + ".f" + std::to_string(m_frame) + ".state";
    if (FILE* f = std::fopen(path.c_str(), "w")) {
        std::fputs(text.c_str(), f);
        std::fclose(f);
    } else {
        m_ok = false;
    }
}

void CRecorder::SwapVertexArray(GLuint array)
{
    // Binding the bound object again changes nothing.
    if (array == m_vertexArray)
        return;
    // operator[] makes the entry when missing; entry 0 holds the default object's arrays and
    // element buffer.
    SVertexArrayState& left = m_vertexArrays[m_vertexArray];
    std::copy(std::begin(m_attributes), std::end(m_attributes), left.attributes);
    left.elementBuffer = m_elementBuffer;
    // A copy: an object never seen before gets a fresh entry holding the defaults.
    const SVertexArrayState bound = m_vertexArrays[array];  // a new object holds the defaults
    std::copy(std::begin(bound.attributes), std::end(bound.attributes), m_attributes);
    m_elementBuffer = bound.elementBuffer;
    m_vertexArray = array;
}

void CRecorder::SwapContext(EGLContext context)
{
    // Making the same context current again, or releasing, keeps the client state as it is.
    if (context == m_context || context == EGL_NO_CONTEXT)
        return;
    auto keep = [&](SContextClient& c) {
        c.api = m_api;
        c.unpackAlignment = m_unpackAlignment;
        c.unpackRows = m_unpackRows;
        c.arrayBuffer = m_arrayBuffer;
        c.elementBuffer = m_elementBuffer;
        std::copy(std::begin(m_attributes), std::end(m_attributes), c.attributes);
        c.vertexArrays = m_vertexArrays;
        c.vertexArray = m_vertexArray;
        std::copy(std::begin(m_es1Arrays), std::end(m_es1Arrays), c.es1Arrays);
        c.clientActiveTexture = m_clientActiveTexture;
    };
    // The context left keeps its state under its handle; none is kept when no context was current.
    if (m_context != EGL_NO_CONTEXT)
        keep(m_contextClients[m_context]);
    m_context = context;
    auto it = m_contextClients.find(context);
    if (it == m_contextClients.end()) {
        // A context made current the first time holds GL's initial state.
        SContextClient fresh;
        // The normal and point-size arrays of a new context get their fixed sizes, as the
        // constructor gives the first.
        fresh.es1Arrays[1].size = 3;
        fresh.es1Arrays[3].size = 1;
        const auto api = m_contextApis.find(context);
        // Its API is the one given at creation; a handle not made by CreateContext takes the API
        // current now.
        fresh.api = api == m_contextApis.end() ? m_api : api->second;
        it = m_contextClients.emplace(context, fresh).first;
    }
    const SContextClient& c = it->second;
    m_api = c.api;
    m_unpackAlignment = c.unpackAlignment;
    m_unpackRows = c.unpackRows;
    m_arrayBuffer = c.arrayBuffer;
    m_elementBuffer = c.elementBuffer;
    std::copy(std::begin(c.attributes), std::end(c.attributes), m_attributes);
    m_vertexArrays = c.vertexArrays;
    m_vertexArray = c.vertexArray;
    std::copy(std::begin(c.es1Arrays), std::end(c.es1Arrays), m_es1Arrays);
    m_clientActiveTexture = c.clientActiveTexture;
}

// Mesa's ES 1.1 contexts refuse the functions: there nothing is bound or deleted.
void CRecorder::BindVertexArray(GLuint array)
{
    using BindName = void (*)(GLuint);
    // Recorded either way; on ES 1.1 the tracked vertex-array state does not change.
    REC_EXT(*this, glBindVertexArrayOES, BindName)(Name{"vertexarray", array});
    if (m_api == kEsVersion2)
        SwapVertexArray(array);
}

void CRecorder::DeleteVertexArray(GLuint array)
{
    using ConstNames = void (*)(GLsizei, const GLuint*);
    REC_EXT(*this, glDeleteVertexArraysOES, ConstNames)(1, Array<GLuint>{&array, 1, "vertexarray"});
    // Name 0 is ignored by GL, and ES 1.1 keeps no vertex-array state here.
    if (m_api != kEsVersion2 || array == 0)
        return;
    if (array == m_vertexArray)
        SwapVertexArray(0);        // deleting the bound object binds the default one
    // Erased so a name given out again starts from the defaults.
    m_vertexArrays.erase(array);  // GL may give the name out again
}

std::string CRecorder::GetString(GLenum name)
{
    const bool play = Begin("glGetString");
    // Stays null when the call is skipped, giving an empty string back to the caller.
    const GLubyte* answer = nullptr;
    if (play)
        answer =
            m_api == kEsVersion1 ? XQF_HOST(m_mesa.gl1, glGetString)(name) : XQF_HOST(m_mesa.gl, glGetString)(name);
    const char* text = reinterpret_cast<const char*>(answer);
    // The id comes from the host-only name table of the current API, not from CallIdOf.
    const uint16_t id = m_api == kEsVersion1 ? uint16_t(kEs1HostFirstId + HostSlot(kEs1HostNames, "glGetString"))
                                             : uint16_t(kEs2HostFirstId + HostSlot(kEs2HostNames, "glGetString"));
    End(id, "glGetString", Json(Text{text}) + "," + Json(name));
    return text ? text : "";
}

void CRecorder::BindBuffer(GLenum target, GLuint buffer)
{
    if (m_api == kEsVersion1)
        REC_GL1(*this, glBindBuffer)(target, Name{"buffer", buffer});
    else
        REC_GL(*this, glBindBuffer)(target, Name{"buffer", buffer});
    // Tracked so pointer calls record offsets and draws know which arrays live in buffers.
    if (target == GL_ARRAY_BUFFER)
        m_arrayBuffer = buffer;
    else if (target == GL_ELEMENT_ARRAY_BUFFER)
        m_elementBuffer = buffer;
}

void CRecorder::DeleteBuffer(GLuint buffer)
{
    if (m_api == kEsVersion1)
        REC_GL1(*this, glDeleteBuffers)(1, Array<GLuint>{&buffer, 1, "buffer"});
    else
        REC_GL(*this, glDeleteBuffers)(1, Array<GLuint>{&buffer, 1, "buffer"});
    // A bound buffer deleted is unbound, as GL does; other bindings stay.
    m_arrayBuffer = m_arrayBuffer == buffer ? 0 : m_arrayBuffer;
    m_elementBuffer = m_elementBuffer == buffer ? 0 : m_elementBuffer;
}

void CRecorder::PixelStorei(GLenum pname, GLint value)
{
    if (m_api == kEsVersion1)
        REC_GL1(*this, glPixelStorei)(pname, value);
    else
        REC_GL(*this, glPixelStorei)(pname, value);
    // Only unpack state is tracked: pack state is the scene's and ReadFrame reads whatever it is.
    if (pname == GL_UNPACK_ALIGNMENT)
        m_unpackAlignment = value;
    else if (m_api != kEsVersion1)  // the host's ES 1.1 takes no row length or skips
        StoreUnpackRows(m_unpackRows, pname, value);
}

int64_t CRecorder::CapturedImageSize(GLenum format, GLenum type, GLsizei width, GLsizei height) const
{
    // A capture keeps the bytes from the pointer through the last one the upload reads.
    const SUnpackRows rows{m_unpackAlignment, m_unpackRows.rowLength, m_unpackRows.skipRows, m_unpackRows.skipPixels};
    // Rows that are packed need the plain image size under the alignment; else the reach from the
    // pointer through the last byte read, row length and skips included.
    if (rows.Packed(width))
        return GetImageSize(format, type, width, height, m_unpackAlignment, 0);
    return UnpackReach(format, type, width, height, rows);
}

void CRecorder::VertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                    const void* pointer)
{
    const bool play = Begin("glVertexAttribPointer");
    if (play)
        XQF_HOST(m_mesa.gl, glVertexAttribPointer)(index, size, type, normalized, stride, pointer);
    // Indices of 16 and above are played and logged but not tracked, so their client bytes are
    // never recorded; the enabled flag keeps its earlier value.
    if (index < 16)
        m_attributes[index] = {m_attributes[index].enabled, size, type, normalized, stride, pointer, m_arrayBuffer};
    // With a buffer bound the pointer is an offset into it; else the array's device address.
    const std::string ptr = m_arrayBuffer ? std::to_string(reinterpret_cast<uintptr_t>(pointer)) : Pointer(pointer);
    End(CallIdOf(ECallFamily::Es2, "glVertexAttribPointer"), "glVertexAttribPointer",
        Json(index) + "," + Json(size) + "," + Json(type) + "," + Json(normalized) + "," + Json(stride) + "," + ptr);
}

void CRecorder::EnableVertexAttribArray(GLuint index)
{
    REC_GL(*this, glEnableVertexAttribArray)(index);
    if (index < 16)
        m_attributes[index].enabled = true;
}

void CRecorder::DisableVertexAttribArray(GLuint index)
{
    REC_GL(*this, glDisableVertexAttribArray)(index);
    if (index < 16)
        m_attributes[index].enabled = false;
}

void CRecorder::TexImage2D(GLenum target, GLint level, GLenum format, GLsizei width, GLsizei height, GLenum type,
                           const void* pixels)
{
    const bool play = Begin("glTexImage2D");
    if (play)
        HOST_GL(glTexImage2D)(target, level, GLint(format), width, height, 0, format, type, pixels);
    // A null upload records "p":0 and no bytes; a negative size is clamped to 0.
    const int64_t size = pixels ? CapturedImageSize(format, type, width, height) : 0;
    End(API_ID(glTexImage2D), "glTexImage2D",
        Json(target) + "," + Json(level) + "," + Json(format) + "," + Json(width) + "," + Json(height) + ",0," +
            Json(format) + "," + Json(type) + "," + Json(Bytes{pixels, size_t(std::max<int64_t>(size, 0))}) + "," +
            Json(m_unpackAlignment));
}

void CRecorder::TexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                              GLenum format, GLenum type, const void* pixels)
{
    const bool play = Begin("glTexSubImage2D");
    if (play)
        HOST_GL(glTexSubImage2D)(target, level, x, y, width, height, format, type, pixels);
    const int64_t size = pixels ? CapturedImageSize(format, type, width, height) : 0;
    End(API_ID(glTexSubImage2D), "glTexSubImage2D",
        Json(target) + "," + Json(level) + "," + Json(x) + "," + Json(y) + "," + Json(width) + "," + Json(height) +
            "," + Json(format) + "," + Json(type) + "," + Json(Bytes{pixels, size_t(std::max<int64_t>(size, 0))}) +
            "," + Json(m_unpackAlignment));
}

void CRecorder::ShaderSource(GLuint shader, const std::vector<std::string>& parts, const std::vector<GLint>& given)
{
    const bool play = Begin("glShaderSource");
    std::vector<const char*> strings;
    std::vector<GLint> lengths;
    for (size_t i = 0; i < parts.size(); ++i) {
        strings.push_back(parts[i].c_str());
        // A length given for a part replaces its own; parts without one use their full size.
        lengths.push_back(i < given.size() ? given[i] : GLint(parts[i].size()));
    }
    if (play)
        XQF_HOST(m_mesa.gl, glShaderSource)(shader, GLsizei(parts.size()), strings.data(), lengths.data());
    std::vector<std::string> logged = parts;
    for (std::string& p : logged) {
        // The rejectedShader variant alters the first gl_FragColor of the run, in the log only:
        // the host compiles the true text. 12 is the length of "gl_FragColor".
        const size_t at = p.find("gl_FragColor");
        if (m_variants.rejectedShader && !m_shaderRejected && at != std::string::npos) {
            p = p.substr(0, at) + "gl_FragColour" + p.substr(at + 12);
            m_shaderRejected = true;
        }
    }
    std::vector<GLint> loggedLengths;
    std::string texts = "{\"p\":" + Pointer(strings.data()) + ",\"a\":[";
    for (size_t i = 0; i < logged.size(); ++i) {
        if (i)
            texts += ',';
        texts += "{\"p\":" + Pointer(strings[i]) + ",\"s\":\"" + Escaped(logged[i].data(), logged[i].size()) + "\"}";
        // Lengths come from the logged text, so an altered part records one byte more.
        loggedLengths.push_back(i < given.size() ? given[i] : GLint(logged[i].size()));
    }
    texts += "]}";
    End(CallIdOf(ECallFamily::Es2, "glShaderSource"), "glShaderSource",
        Json(Name{"shader", shader}) + "," + Json(GLsizei(parts.size())) + "," + texts + "," +
            Json(Array<GLint>{loggedLengths.data(), loggedLengths.size()}));
}

std::string CRecorder::PackedBlock(const void* pointer, size_t element, GLsizei stride, uint32_t vertices)
{
    // A stride of 0 means tightly packed. Element 8 bytes, stride 16, 3 vertices: bytes from
    // offsets 0, 16 and 32 make a block of 24. A null pointer gives zero bytes of that length.
    const size_t step = stride ? size_t(stride) : element;
    std::vector<uint8_t> packed(element * vertices);
    for (uint32_t v = 0; v < vertices && pointer; ++v)
        std::memcpy(&packed[v * element], static_cast<const uint8_t*>(pointer) + v * step, element);
    return "{\"p\":" + Pointer(pointer) + ",\"hex\":\"" + Hex(packed.data(), packed.size()) + "\"}";
}

// The client-side arrays a draw reads, as a capture keeps them: per enabled array without a buffer,
// in attribute order (ES 1.1: in the order of its arrays), vertices 0 to `vertices` - 1 packed
// without stride.
std::string CRecorder::ClientBlocks(uint32_t vertices)
{
    if (m_api == kEsVersion1)
        return Es1ClientBlocks(vertices);
    std::string out;
    for (const SAttribute& a : m_attributes) {
        // Arrays in buffers are skipped: only client memory is recorded.
        if (!a.enabled || a.buffer != 0)
            continue;
        if (!out.empty())
            out += ',';
        out += PackedBlock(a.pointer, size_t(a.size) * TypeSize(a.type), a.stride, vertices);
    }
    return "[" + out + "]";
}

std::string CRecorder::Es1ClientBlocks(uint32_t vertices)
{
    std::string out;
    for (const SClientArray& a : m_es1Arrays) {
        // Unlike ES 2.0, an enabled array without a pointer is skipped too.
        if (!a.enabled || a.buffer != 0 || !a.pointer)
            continue;
        if (!out.empty())
            out += ',';
        out += PackedBlock(a.pointer, size_t(a.size) * TypeSize(a.type), a.stride, vertices);
    }
    return "[" + out + "]";
}

// The array a client state names (GL_TEXTURE_COORD_ARRAY: of the client active unit); null for
// others.
CRecorder::SClientArray* CRecorder::Es1Array(GLenum array)
{
    // Slots: 0 colour, 1 normal, 2 vertex, 3 point size, 4 to 11 texture coordinates of units 0 to
    // 7.
    switch (array) {
    case GL_COLOR_ARRAY: return &m_es1Arrays[0];
    case GL_NORMAL_ARRAY: return &m_es1Arrays[1];
    case GL_VERTEX_ARRAY: return &m_es1Arrays[2];
    case GL_POINT_SIZE_ARRAY_OES: return &m_es1Arrays[3];
    case GL_TEXTURE_COORD_ARRAY: {
        // Unsigned, so a unit below GL_TEXTURE0 wraps large and, like one above 7, gives null: the
        // call is still recorded but not tracked.
        const GLenum unit = m_clientActiveTexture - GL_TEXTURE0;
        return unit < 8 ? &m_es1Arrays[4 + unit] : nullptr;
    }
    default: return nullptr;
    }
}

void CRecorder::ClientActiveTexture(GLenum texture)
{
    REC_GL1(*this, glClientActiveTexture)(texture);
    m_clientActiveTexture = texture;
}

void CRecorder::EnableClientState(GLenum array)
{
    REC_GL1(*this, glEnableClientState)(array);
    if (SClientArray* a = Es1Array(array))
        a->enabled = true;
}

void CRecorder::DisableClientState(GLenum array)
{
    REC_GL1(*this, glDisableClientState)(array);
    if (SClientArray* a = Es1Array(array))
        a->enabled = false;
}

// A pointer call: with a buffer bound the pointer is an offset into it, else the array's device
// address; recorded once, whatever the data flag.
void CRecorder::Es1Pointer(uint16_t id, const char* name, int slot, GLint size, GLenum type, GLsizei stride,
                           const void* pointer, bool sized)
{
    const bool play = Begin(name);
    auto& gl = m_mesa.gl1;
    if (play) {
        switch (slot) {
        case 0: XQF_HOST(gl, glColorPointer)(size, type, stride, pointer); break;
        case 1: XQF_HOST(gl, glNormalPointer)(type, stride, pointer); break;
        case 2: XQF_HOST(gl, glVertexPointer)(size, type, stride, pointer); break;
        case 3: XQF_HOST(gl, glPointSizePointerOES)(type, stride, pointer); break;
        default: XQF_HOST(gl, glTexCoordPointer)(size, type, stride, pointer); break;
        }
    }
    SClientArray& a = m_es1Arrays[slot];
    // The normal and point-size calls pass sized false, keeping their fixed sizes of 3 and 1.
    a.size = sized ? size : a.size;
    a.type = type;
    a.stride = stride;
    a.pointer = pointer;
    // The buffer bound at the call decides whether the array is client memory at draw time.
    a.buffer = m_arrayBuffer;
    // A quiet run plays and tracks the call but logs nothing.
    if (Quiet())
        return;
    const std::string ptr = m_arrayBuffer ? std::to_string(reinterpret_cast<uintptr_t>(pointer)) : Pointer(pointer);
    End(id, name, (sized ? Json(size) + "," : std::string()) + Json(type) + "," + Json(stride) + "," + ptr);
}

// The pointer call fn of an ES 1.1 client array.
#define ES1_POINTER(fn, ...) Es1Pointer(CallIdOf(ECallFamily::Es1, #fn), #fn, __VA_ARGS__)

void CRecorder::ColorPointer(GLint size, GLenum type, GLsizei stride, const void* pointer)
{
    ES1_POINTER(glColorPointer, 0, size, type, stride, pointer, true);
}

void CRecorder::NormalPointer(GLenum type, GLsizei stride, const void* pointer)
{
    ES1_POINTER(glNormalPointer, 1, 3, type, stride, pointer, false);
}

void CRecorder::VertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer)
{
    ES1_POINTER(glVertexPointer, 2, size, type, stride, pointer, true);
}

void CRecorder::PointSizePointer(GLenum type, GLsizei stride, const void* pointer)
{
    ES1_POINTER(glPointSizePointerOES, 3, 1, type, stride, pointer, false);
}

void CRecorder::TexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer)
{
    const GLenum unit = m_clientActiveTexture - GL_TEXTURE0;
    // A unit out of range falls back to unit 0's slot.
    const int slot = unit < 8 ? 4 + int(unit) : 4;
    ES1_POINTER(glTexCoordPointer, slot, size, type, stride, pointer, true);
}

// The pixels read are what the capture keeps (the host writes them under the pack alignment).
void CRecorder::ReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type)
{
    const bool play = Begin("glReadPixels");
    GLint alignment = 4;
    // Queried from the host, so the size is the padded one the host writes: at alignment 8 a
    // 33-pixel RGBA row of 132 bytes takes 136.
    HOST_GL(glGetIntegerv)(GL_PACK_ALIGNMENT, &alignment);
    const int64_t size = std::max<int64_t>(GetImageSize(format, type, width, height, alignment, 0), 0);
    std::vector<uint8_t> pixels(static_cast<size_t>(size));
    if (play)
        HOST_GL(glReadPixels)(x, y, width, height, format, type, pixels.data());
    End(API_ID(glReadPixels), "glReadPixels",
        Json(x) + "," + Json(y) + "," + Json(width) + "," + Json(height) + "," + Json(format) + "," + Json(type) +
            "," + Json(Bytes{pixels.data(), pixels.size()}) + "," + Json(alignment));
}

void CRecorder::DrawArrays(GLenum mode, GLint first, GLsizei count) { Draw(mode, count, 0, nullptr, first); }

void CRecorder::DrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    Draw(mode, count, type, indices, -1);
}

void CRecorder::Draw(GLenum mode, GLsizei count, GLenum type, const void* indices, GLint first)
{
    // DrawElements passes first -1; a DrawArrays first is never negative.
    const bool elements = first < 0;
    bool play = Begin(elements ? "glDrawElements" : "glDrawArrays", true);
    ++m_draws;
    // The draws counted from 1 in the frame inside the skip range are logged but not played.
    if (VariantFrame() && m_variants.skipFirst && m_draws >= m_variants.skipFirst && m_draws <= m_variants.skipLast)
        play = false;
    if (Quiet()) {
        if (play && elements)
            HOST_GL(glDrawElements)(mode, count, type, indices);
        else if (play)
            HOST_GL(glDrawArrays)(mode, first, count);
        return;
    }
    // The vertex numbers the draw reads.
    std::vector<uint32_t> vertices;
    std::vector<uint8_t> indexBytes;
    if (elements) {
        const size_t size = TypeSize(type) * size_t(std::max(count, 0));
        if (m_elementBuffer) {
            // An ES 1.1 context reads its buffers through GL_EXT_map_buffer_range and GL_OES_mapbuffer.
            auto map = reinterpret_cast<decltype(&::glMapBufferRange)>(
                CDirectMesa::Resolve(m_api == kEsVersion1 ? "glMapBufferRangeEXT" : "glMapBufferRange"));
            auto unmap = reinterpret_cast<decltype(&::glUnmapBuffer)>(
                CDirectMesa::Resolve(m_api == kEsVersion1 ? "glUnmapBufferOES" : "glUnmapBuffer"));
            // The indices are read back from the bound element buffer at `indices` as an offset; a
            // failed map leaves none, so the draw records no client vertices.
            if (const void* mapped = map(GL_ELEMENT_ARRAY_BUFFER, reinterpret_cast<GLintptr>(indices), GLsizeiptr(size),
                                         GL_MAP_READ_BIT)) {
                indexBytes.assign(static_cast<const uint8_t*>(mapped), static_cast<const uint8_t*>(mapped) + size);
                unmap(GL_ELEMENT_ARRAY_BUFFER);
            }
        } else if (indices) {
            indexBytes.assign(static_cast<const uint8_t*>(indices), static_cast<const uint8_t*>(indices) + size);
        }
        // Only whole indices within the bytes read become vertices.
        for (GLsizei i = 0; i < count && size_t(i + 1) * TypeSize(type) <= indexBytes.size(); ++i) {
            uint32_t v = 0;
            std::memcpy(&v, &indexBytes[size_t(i) * TypeSize(type)], TypeSize(type));
            vertices.push_back(v);
        }
    } else {
        for (GLsizei i = 0; i < count; ++i)
            vertices.push_back(uint32_t(first + i));
    }
    uint32_t used = 0;
    // The client blocks cover vertices 0 to the highest read. Indices 0, 2, 5 give 6 vertices;
    // DrawArrays with first 2 and count 3 reads 2, 3, 4 and gives 5.
    for (uint32_t v : vertices)
        used = std::max(used, v + 1);
    const std::string blocks = ClientBlocks(used);
    int analysisMode = 0;
    // Mode 1 while counting; mode 2 for the highlighted draws of an ES 1.1 frame. The
    // fixed-function state is set up before the draw and put back after it.
    if (Counting())
        analysisMode = 1;
    else if (m_api == kEsVersion1 && VariantFrame() && m_variants.highlightFirst &&
             m_draws >= m_variants.highlightFirst && m_draws <= m_variants.highlightLast)
        analysisMode = 2;
    SFixedDrawSaved saved;
    if (play && analysisMode)
        SetUpFixedAnalysisDraw(m_mesa.gl1, analysisMode, saved);
    // Wireframe draws the triangles' edges as lines from a temporary element buffer instead of the
    // draw itself, then binds the tracked element buffer again.
    if (play && m_variants.wireframe && VariantFrame() && IsTriangleMode(mode)) {
        std::vector<uint32_t> lines;
        TriangleLines(mode, vertices.data(), vertices.size(), lines);
        GLuint buffer = 0;
        HOST_GL(glGenBuffers)(1, &buffer);
        HOST_GL(glBindBuffer)(GL_ELEMENT_ARRAY_BUFFER, buffer);
        // GL_DYNAMIC_DRAW: an ES 1.1 context refuses GL_STREAM_DRAW and would draw from an empty buffer.
        HOST_GL(glBufferData)(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(lines.size() * 4), lines.data(), GL_DYNAMIC_DRAW);
        HOST_GL(glDrawElements)(GL_LINES, GLsizei(lines.size()), GL_UNSIGNED_INT, nullptr);
        HOST_GL(glBindBuffer)(GL_ELEMENT_ARRAY_BUFFER, m_elementBuffer);
        HOST_GL(glDeleteBuffers)(1, &buffer);
    } else if (play && elements) {
        HOST_GL(glDrawElements)(mode, count, type, indices);
    } else if (play) {
        HOST_GL(glDrawArrays)(mode, first, count);
    }
    if (play && analysisMode)
        RestoreFixedAnalysisDraw(m_mesa.gl1, saved);
    const GLenum error = GlError();
    const uint16_t id = elements ? API_ID(glDrawElements) : API_ID(glDrawArrays);
    std::string line = "{\"id\":" + std::to_string(id) + ",\"f\":\"" +
                       (elements ? "glDrawElements" : "glDrawArrays") + "\",\"err\":" + std::to_string(error) +
                       ",\"mode\":" + std::to_string(mode) + ",\"count\":" + std::to_string(count);
    if (elements) {
        // With an element buffer the pointer is an offset into it, and no index bytes are kept.
        const std::string offset =
            m_elementBuffer ? std::to_string(reinterpret_cast<uintptr_t>(indices)) : Pointer(indices);
        line += ",\"type\":" + std::to_string(type) + ",\"indices\":{\"p\":" + offset + ",\"hex\":\"" +
                (m_elementBuffer ? "" : Hex(indexBytes.data(), indexBytes.size())) + "\"},\"offset\":" + offset;
    } else {
        line += ",\"first\":" + std::to_string(first);
    }
    Log(line + ",\"blocks\":" + blocks + "}");
    // After the draw named by stopAfterDraw the current surface is read into the frame's image,
    // and the swap then writes no other.
    if (VariantFrame() && m_variants.stopAfterDraw == m_draws) {
        uint32_t width = 0, height = 0;
        for (const auto& [s, size] : m_surfaceSizes)
            if (s == m_current)
                std::tie(width, height) = size;
        ReadBack(width, height);
        m_frameRead = true;
    }
}
