/*
 * Paints an RGBA image over the whole current draw surface on the host by uploading it as a
 * texture and drawing a quad across the viewport with a small shader program. PaintEs2 does the
 * draw on an ES 2 or later context whose surface matches the image's size, and SSaved reads the
 * state the draw changes before it and puts that state back after. PaintThroughEs2 serves an ES
 * 1.1 context by making a throwaway ES 2.0 context current on the same surfaces around PaintEs2.
 */
#include "SurfacePaint.h"

#include "host/HostCurrent.h"
#include "host/HostFreeUnit.h"
#include "host/HostInt.h"
#include "host/HostTables.h"
#include "host/HostUnpack.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <iterator>
#include <string_view>

namespace {

// Each is turned off for the draw so every pixel gets the texel unchanged, and each is put back to
// its saved state afterwards.
constexpr GLenum kCapabilities[] = {GL_SCISSOR_TEST,   GL_BLEND, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_CULL_FACE, GL_DITHER,
                                    GL_POLYGON_OFFSET_FILL, GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SAMPLE_COVERAGE};
constexpr GLenum kVertexArrayBinding = 0x85B5;  // an ES 3.0 context's vertex-array object

// The vertex shader maps corners from -1..1 to texture coordinates 0..1, e.g. (-1,-1) gives (0,0)
// and (1,1) gives (1,1), so each texel lands on the matching surface pixel.
const char* const kSources[2] = {
    "attribute vec2 a_position;\nvarying vec2 v_uv;\n"
    "void main() { gl_Position = vec4(a_position, 0.0, 1.0); v_uv = a_position * 0.5 + 0.5; }\n",
    "precision mediump float;\nuniform sampler2D u_image;\nvarying vec2 v_uv;\n"
    "void main() { gl_FragColor = texture2D(u_image, v_uv); }\n"};

// What the draw changes, read before it and put back after.
struct SSaved
{
    GLint framebuffer = 0, viewport[4] = {}, program = 0, activeTexture = 0, arrayBuffer = 0, vertexArray = 0;
    GLboolean mask[4] = {};
    // One flag per kCapabilities entry, in the same order.
    bool capabilities[std::size(kCapabilities)] = {};
    // Attribute 0 as the application left it.
    GLint enabled = 0, size = 4, type = GL_FLOAT, normalized = 0, stride = 0, buffer = 0;
    void* pointer = nullptr;
    SUnpackRows unpack;

    // Must run before anything is changed. vertexArray stays 0 unless the context is ES 3.
    void Read(SEs2Host& gl, bool es3)
    {
        framebuffer = HostInt(gl, GL_FRAMEBUFFER_BINDING);
        XQF_HOST(gl, glGetIntegerv)(GL_VIEWPORT, viewport);
        program = HostInt(gl, GL_CURRENT_PROGRAM);
        activeTexture = HostInt(gl, GL_ACTIVE_TEXTURE);
        arrayBuffer = HostInt(gl, GL_ARRAY_BUFFER_BINDING);
        vertexArray = es3 ? HostInt(gl, kVertexArrayBinding) : 0;
        XQF_HOST(gl, glGetBooleanv)(GL_COLOR_WRITEMASK, mask);
        for (size_t i = 0; i < std::size(kCapabilities); ++i)
            capabilities[i] = XQF_HOST(gl, glIsEnabled)(kCapabilities[i]) == GL_TRUE;
        unpack = Es2HostUnpackRows(gl);
    }
    // Attribute 0 of the vertex-array object the draw uses (the default one).
    void ReadAttribute(SEs2Host& gl)
    {
        XQF_HOST(gl, glGetVertexAttribiv)(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        XQF_HOST(gl, glGetVertexAttribiv)(0, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
        XQF_HOST(gl, glGetVertexAttribiv)(0, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
        XQF_HOST(gl, glGetVertexAttribiv)(0, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalized);
        XQF_HOST(gl, glGetVertexAttribiv)(0, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
        XQF_HOST(gl, glGetVertexAttribiv)(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
        XQF_HOST(gl, glGetVertexAttribPointerv)(0, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    }
    // The buffer is bound first because glVertexAttribPointer takes the current GL_ARRAY_BUFFER
    // binding, with `pointer` as an offset into it when it is nonzero. PutBack restores the
    // application's array-buffer binding afterwards.
    void PutBackAttribute(SEs2Host& gl)
    {
        XQF_HOST(gl, glBindBuffer)(GL_ARRAY_BUFFER, GLuint(buffer));
        XQF_HOST(gl, glVertexAttribPointer)(0, size, GLenum(type), GLboolean(normalized), stride, pointer);
        if (enabled)
            XQF_HOST(gl, glEnableVertexAttribArray)(0);
        else
            XQF_HOST(gl, glDisableVertexAttribArray)(0);
    }
    // The vertex-array object is rebound only on ES 3, and only when the entry point was found.
    void PutBack(SEs2Host& gl, bool es3, void (*bindVertexArray)(GLuint))
    {
        for (size_t i = 0; i < std::size(kCapabilities); ++i)
            if (capabilities[i])
                XQF_HOST(gl, glEnable)(kCapabilities[i]);
            else
                XQF_HOST(gl, glDisable)(kCapabilities[i]);
        XQF_HOST(gl, glColorMask)(mask[0], mask[1], mask[2], mask[3]);
        XQF_HOST(gl, glViewport)(viewport[0], viewport[1], viewport[2], viewport[3]);
        XQF_HOST(gl, glBindFramebuffer)(GL_FRAMEBUFFER, GLuint(framebuffer));
        XQF_HOST(gl, glUseProgram)(GLuint(program));
        if (es3 && bindVertexArray)
            bindVertexArray(GLuint(vertexArray));
        XQF_HOST(gl, glBindBuffer)(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
        XQF_HOST(gl, glActiveTexture)(GLenum(activeTexture));
        SetEs2HostUnpackRows(gl, unpack);
    }
};

// Attribute 0 is bound to a_position before linking, to match the glVertexAttribPointer(0, ...) of
// the draw.
GLuint PaintProgram(SEs2Host& gl)
{
    const GLuint program = XQF_HOST(gl, glCreateProgram)();
    const GLenum types[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
    for (int i = 0; i < 2; ++i) {
        const GLuint shader = XQF_HOST(gl, glCreateShader)(types[i]);
        XQF_HOST(gl, glShaderSource)(shader, 1, &kSources[i], nullptr);
        XQF_HOST(gl, glCompileShader)(shader);
        XQF_HOST(gl, glAttachShader)(program, shader);
        XQF_HOST(gl, glDeleteShader)(shader);  // goes with the program
    }
    XQF_HOST(gl, glBindAttribLocation)(program, 0, "a_position");
    XQF_HOST(gl, glLinkProgram)(program);
    return program;
}

} // namespace

namespace {

bool PaintEs2(const uint8_t* rgba, uint32_t width, uint32_t height);

// An ES 1.1 context has no shaders: the image is drawn by an ES 2.0 context of the surface's config
// made for the draw alone, and the ES 1.1 context made current again (no first make-current: its
// viewport and scissor box stay as they are).
bool PaintThroughEs2(const uint8_t* rgba, uint32_t width, uint32_t height)
{
    SEglHost& egl = *SEglHost::Instance();
    EGLDisplay display = XQF_HOST(egl, eglGetCurrentDisplay)();
    EGLSurface draw = XQF_HOST(egl, eglGetCurrentSurface)(EGL_DRAW);
    EGLSurface read = XQF_HOST(egl, eglGetCurrentSurface)(EGL_READ);
    EGLContext context = XQF_HOST(egl, eglGetCurrentContext)();
    EGLint id = 0, found = 0, renderable = 0;
    EGLConfig config = nullptr;
    // The draw surface's config ID is asked for so the new context fits the surface. Any failure
    // clears the EGL error and returns false before anything is made.
    if (draw == EGL_NO_SURFACE || !XQF_HOST(egl, eglQuerySurface)(display, draw, EGL_CONFIG_ID, &id)) {
        XQF_HOST(egl, eglGetError)();
        return false;
    }
    const EGLint byId[] = {EGL_CONFIG_ID, id, EGL_NONE};
    // Exactly one config must match the ID, and it must be renderable by ES 2.
    if (!XQF_HOST(egl, eglChooseConfig)(display, byId, &config, 1, &found) || found != 1 ||
        !XQF_HOST(egl, eglGetConfigAttrib)(display, config, EGL_RENDERABLE_TYPE, &renderable) ||
        !(renderable & EGL_OPENGL_ES2_BIT)) {
        XQF_HOST(egl, eglGetError)();
        return false;
    }
    const EGLint version[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    // No share context: the painter uploads its own texture and needs none of the ES 1.1 context's
    // objects.
    EGLContext painter = XQF_HOST(egl, eglCreateContext)(display, config, EGL_NO_CONTEXT, version);
    if (painter == EGL_NO_CONTEXT) {
        XQF_HOST(egl, eglGetError)();
        return false;
    }
    bool painted = false;
    if (HostMakeCurrent(display, draw, read, painter) == EGL_SUCCESS)
        painted = PaintEs2(rgba, width, height);
    // The original context is made current again even when the paint failed. The result is true
    // only if both steps succeed.
    const bool back = HostMakeCurrent(display, draw, read, context) == EGL_SUCCESS;
    XQF_HOST(egl, eglDestroyContext)(display, painter);
    XQF_HOST(egl, eglGetError)();
    return painted && back;
}

} // namespace

// Works only when an ES 2 or later context is current; an ES 1.1 context makes it return false.
bool PaintSurfaceImage(const uint8_t* rgba, uint32_t width, uint32_t height)
{
    return PaintEs2(rgba, width, height);
}

// A null image skips the ES 1.1 path and reaches PaintEs2, which returns false.
bool PaintSurfaceImageOfEitherApi(const uint8_t* rgba, uint32_t width, uint32_t height)
{
    if (rgba && HostCurrentClientVersion() == 1)
        return PaintThroughEs2(rgba, width, height);
    return PaintEs2(rgba, width, height);
}

namespace {

bool PaintEs2(const uint8_t* rgba, uint32_t width, uint32_t height)
{
    int32_t surfaceWidth = 0, surfaceHeight = 0;
    // The image must match the surface exactly: e.g. a 640x480 image on a 1280x720 surface returns
    // false with nothing changed.
    if (!rgba || HostCurrentClientVersion() != 2 || !HostDrawSurfaceSize(surfaceWidth, surfaceHeight) ||
        uint32_t(surfaceWidth) != width || uint32_t(surfaceHeight) != height)
        return false;
    SEs2Host& gl = *SEs2Host::Instance();
    const char* version = reinterpret_cast<const char*>(XQF_HOST(gl, glGetString)(GL_VERSION));
    // "OpenGL ES " is 10 characters, so version[10] is the major number, e.g. "OpenGL ES 3.0"
    // gives '3'.
    const bool es3 = version && std::string_view(version).starts_with("OpenGL ES ") && version[10] >= '3';
    auto bindVertexArray = reinterpret_cast<void (*)(GLuint)>(
        XQF_HOST(*SEglHost::Instance(), eglGetProcAddress)("glBindVertexArray"));
    // A program the application deleted while in use would go once the draw's takes its place.
    GLint deleted = GL_FALSE;
    // This check comes before any state is read or changed, so refusing leaves the host untouched.
    if (const GLint program = HostInt(gl, GL_CURRENT_PROGRAM))
        XQF_HOST(gl, glGetProgramiv)(GLuint(program), GL_DELETE_STATUS, &deleted);
    if (deleted == GL_TRUE)
        return false;
    SSaved saved;
    saved.Read(gl, es3);
    // Client-side vertex arrays such as kCorners are allowed only with the default vertex-array
    // object on ES 3.
    if (es3 && bindVertexArray)
        bindVertexArray(0);
    saved.ReadAttribute(gl);
    // When no unit can be taken, the saved state is put back before returning false.
    if (!ActivateFreeTextureUnit(gl)) {
        saved.PutBack(gl, es3, bindVertexArray);
        return false;
    }
    // The unit's index is what the u_image sampler uniform takes.
    const GLint unit = HostInt(gl, GL_ACTIVE_TEXTURE) - GL_TEXTURE0;
    GLuint texture = 0;
    XQF_HOST(gl, glGenTextures)(1, &texture);
    XQF_HOST(gl, glBindTexture)(GL_TEXTURE_2D, texture);
    // The unpack state is set for the upload, whatever the application left, and PutBack restores
    // the application's values.
    SetEs2HostUnpackRows(gl, SUnpackRows{4});
    XQF_HOST(gl, glTexImage2D)(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(width), GLsizei(height), 0, GL_RGBA,
                               GL_UNSIGNED_BYTE, rgba);
    // Nearest filtering with clamp-to-edge keeps the texture complete without mipmaps at any width
    // or height, and maps one texel to one pixel.
    for (GLenum pname : {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER})
        XQF_HOST(gl, glTexParameteri)(GL_TEXTURE_2D, pname, GL_NEAREST);
    for (GLenum pname : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T})
        XQF_HOST(gl, glTexParameteri)(GL_TEXTURE_2D, pname, GL_CLAMP_TO_EDGE);
    const GLuint program = PaintProgram(gl);
    XQF_HOST(gl, glUseProgram)(program);
    XQF_HOST(gl, glUniform1i)(XQF_HOST(gl, glGetUniformLocation)(program, "u_image"), unit);
    // Framebuffer 0 is the surface itself.
    XQF_HOST(gl, glBindFramebuffer)(GL_FRAMEBUFFER, 0);
    XQF_HOST(gl, glViewport)(0, 0, GLsizei(width), GLsizei(height));
    for (GLenum cap : kCapabilities)
        XQF_HOST(gl, glDisable)(cap);
    XQF_HOST(gl, glColorMask)(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Four corners as a strip make two triangles covering the whole viewport.
    static const GLfloat kCorners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    XQF_HOST(gl, glBindBuffer)(GL_ARRAY_BUFFER, 0);
    XQF_HOST(gl, glVertexAttribPointer)(0, 2, GL_FLOAT, GL_FALSE, 0, kCorners);
    XQF_HOST(gl, glEnableVertexAttribArray)(0);
    XQF_HOST(gl, glDrawArrays)(GL_TRIANGLE_STRIP, 0, 4);
    // Attribute 0 is restored while object 0 is still bound, before PutBack rebinds the
    // application's vertex-array object.
    saved.PutBackAttribute(gl);
    XQF_HOST(gl, glBindTexture)(GL_TEXTURE_2D, 0);
    XQF_HOST(gl, glDeleteTextures)(1, &texture);
    // The program is unbound first so glDeleteProgram frees it now rather than leaving it in use.
    XQF_HOST(gl, glUseProgram)(0);
    XQF_HOST(gl, glDeleteProgram)(program);
    saved.PutBack(gl, es3, bindVertexArray);
    return true;
}

} // namespace
