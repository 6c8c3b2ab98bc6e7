/*
 * Builds the pieces every scene shares: opening a window with its context current, compiling and
 * linking GLSL programs, making textures and framebuffers, and producing quad vertex data. Every
 * GL call goes through the GL or GL1 wrappers or a CRecorder method, and object names travel
 * wrapped in Name with a kind label. Order matters: Open must come before any other helper.
 * NewTexture and FramebufferOf leave their object bound, so the next upload, filter setting or
 * draw acts on it. Program binds attribute locations in list order, which is what lets ColorQuad
 * use fixed attributes 0 and 1.
 */
#include "Scenes.h"

#include <algorithm>
#include <cmath>

namespace scene {

// Passes position and per-vertex colour straight through; ColorProgram and the tri-client scene
// pair it with kColorFragment.
const char* const kColorVertex =
    "attribute vec4 a_position;\nattribute vec4 a_color;\nvarying vec4 v_color;\n"
    "void main() { gl_Position = a_position; v_color = a_color; }\n";
const char* const kColorFragment =
    "precision mediump float;\nvarying vec4 v_color;\nvoid main() { gl_FragColor = v_color; }\n";

// Initializes the display, makes one context and one window surface, and makes them current before
// any GL call. The viewport goes through GL1 or GL to match the recorder's API, so ES 1 and ES 2
// traces both start with the whole surface as the viewport.
SWindow Open(CRecorder& r, uint32_t width, uint32_t height, uint32_t windowHandle, bool logDisplay)
{
    r.Initialize(logDisplay);
    SWindow w;
    w.context = r.CreateContext();
    w.surface = r.CreateWindowSurface(windowHandle, width, height);
    r.MakeCurrent(w.surface, w.context);
    if (r.Api() == kEsVersion1)
        GL1(glViewport)(0, 0, GLsizei(width), GLsizei(height));
    else
        GL(glViewport)(0, 0, GLsizei(width), GLsizei(height));
    return w;
}

// Attribute locations are bound in list order (first name 0, next 1, and so on) before the link,
// because bindings only take effect at link time. No compile or link status is read back.
GLuint Program(CRecorder& r, const char* vertex, const char* fragment, std::initializer_list<const char*> attributes)
{
    const GLuint vs = REC_GL_NAMED(r, glCreateShader, "shader")(GLenum(GL_VERTEX_SHADER));
    r.ShaderSource(vs, {vertex});
    GL(glCompileShader)(Name{"shader", vs});
    const GLuint fs = REC_GL_NAMED(r, glCreateShader, "shader")(GLenum(GL_FRAGMENT_SHADER));
    r.ShaderSource(fs, {fragment});
    GL(glCompileShader)(Name{"shader", fs});
    const GLuint program = REC_GL_NAMED(r, glCreateProgram, "program")();
    GL(glAttachShader)(Name{"program", program}, Name{"shader", vs});
    GL(glAttachShader)(Name{"program", program}, Name{"shader", fs});
    GLuint index = 0;
    for (const char* a : attributes)
        GL(glBindAttribLocation)(Name{"program", program}, index++, Text{a});
    GL(glLinkProgram)(Name{"program", program});
    return program;
}

// v_uv = xy * 0.5 + 0.5 maps clip space -1..1 onto texture space 0..1; for example, x = -0.9 gives
// u = 0.05.
GLuint TextureProgram(CRecorder& r)
{
    const char* vs = "attribute vec4 a_position;\nvarying vec2 v_uv;\n"
                     "void main() { gl_Position = a_position; v_uv = a_position.xy * 0.5 + 0.5; }\n";
    const char* fs = "precision mediump float;\nuniform sampler2D u_texture;\nvarying vec2 v_uv;\n"
                     "void main() { gl_FragColor = texture2D(u_texture, v_uv); }\n";
    return Program(r, vs, fs, {"a_position"});
}

GLuint ColorProgram(CRecorder& r)
{
    return Program(r, kColorVertex, kColorFragment, {"a_position", "a_color"});
}

// Leaves the program in use and returns only u_color's location. u_texture is never set, so it
// keeps its default of unit 0.
Loc SpriteProgram(CRecorder& r)
{
    const char* vs = "attribute vec2 a_position;\nattribute vec2 a_texcoord;\nvarying vec2 v_uv;\n"
                     "void main() { gl_Position = vec4(a_position, 0.0, 1.0); v_uv = a_texcoord; }\n";
    const char* fs = "precision mediump float;\nuniform vec4 u_color;\nuniform sampler2D u_texture;\n"
                     "varying vec2 v_uv;\nvoid main() { gl_FragColor = u_color * texture2D(u_texture, v_uv); }\n";
    const GLuint program = Program(r, vs, fs, {"a_position", "a_texcoord"});
    GL(glUseProgram)(Name{"program", program});
    return Loc{REC_GL_NAMED(r, glGetUniformLocation, "location")(Name{"program", program}, Text{"u_color"})};
}

// Fills byte i with ((i*37 + seed*91) XOR (i >> 3)) truncated to 8 bits. For example, i = 8 with
// seed 1 gives 387 XOR 1 = 386, stored as 130. A given size and seed always produce the same
// bytes.
std::vector<uint8_t> Pattern(size_t bytes, int seed)
{
    std::vector<uint8_t> v(bytes);
    for (size_t i = 0; i < bytes; ++i)
        v[i] = uint8_t((i * 37 + size_t(seed) * 91) ^ (i >> 3));
    return v;
}

// Twelve floats make two triangles, (x0,y0)(x1,y0)(x1,y1) and (x0,y0)(x1,y1)(x0,y1). Both wind
// counter-clockwise, and the six two-component vertices match DrawQuad's count.
std::vector<float> Quad(float x0, float y0, float x1, float y1)
{
    return {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1};
}

// Writes 16 floats, four strip vertices of x, y, u, v, laid out 12 sprites to a row. Sprite 13
// sits at column 1, row 1: x = -0.79 and y = -0.76, each plus a small wobble. Sprite 119, the last
// one drawn, ends near x 0.95 and y 0.93.
void SpriteQuad(int f, int d, float* v)
{
    const float angle = 0.05f * float(f) + 0.3f * float(d);
    const float x = -0.95f + 0.16f * float(d % 12) + 0.02f * std::cos(angle);
    const float y = -0.95f + 0.19f * float(d / 12) + 0.02f * std::sin(angle);
    const float quad[16] = {x, y, 0, 0, x + 0.14f, y, 1, 0, x, y + 0.17f, 0, 1, x + 0.14f, y + 0.17f, 1, 1};
    std::copy(quad, quad + 16, v);
}

// Client array on attribute 0 with 6 vertices; quad must stay alive through the draw.
void DrawQuad(CRecorder& r, const std::vector<float>& quad)
{
    r.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad.data());
    r.EnableVertexAttribArray(0);
    r.DrawArrays(GL_TRIANGLES, 0, 6);
}

// Generates and binds on whichever texture unit is active, and leaves the texture bound for the
// caller's upload.
GLuint NewTexture(CRecorder& r)
{
    GLuint texture = 0;
    if (r.Api() == kEsVersion1) {
        GL1(glGenTextures)(1, Array<GLuint>{&texture, 1, "texture"});
        GL1(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", texture});
    } else {
        GL(glGenTextures)(1, Array<GLuint>{&texture, 1, "texture"});
        GL(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", texture});
    }
    return texture;
}

// Leaves the framebuffer bound, so the next clear or draw goes into the texture until the caller
// binds framebuffer 0.
GLuint FramebufferOf(CRecorder& r, GLuint texture)
{
    GLuint framebuffer = 0;
    GL(glGenFramebuffers)(1, Array<GLuint>{&framebuffer, 1, "framebuffer"});
    GL(glBindFramebuffer)(GLenum(GL_FRAMEBUFFER), Name{"framebuffer", framebuffer});
    GL(glFramebufferTexture2D)(GLenum(GL_FRAMEBUFFER), GLenum(GL_COLOR_ATTACHMENT0), GLenum(GL_TEXTURE_2D),
                               Name{"texture", texture}, 0);
    return framebuffer;
}

// The default min filter wants mipmaps; NEAREST lets a single-level texture be sampled.
void Nearest(CRecorder& r)
{
    if (r.Api() == kEsVersion1) {
        GL1(glTexParameteri)(GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_MIN_FILTER), GLint(GL_NEAREST));
        GL1(glTexParameteri)(GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_MAG_FILTER), GLint(GL_NEAREST));
    } else {
        GL(glTexParameteri)(GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_MIN_FILTER), GLint(GL_NEAREST));
        GL(glTexParameteri)(GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_MAG_FILTER), GLint(GL_NEAREST));
    }
}

// Only for ES 1; it ends in MODELVIEW mode.
void IdentityMatrices(CRecorder& r)
{
    GL1(glMatrixMode)(GLenum(GL_PROJECTION));
    GL1(glLoadIdentity)();
    GL1(glMatrixMode)(GLenum(GL_MODELVIEW));
    GL1(glLoadIdentity)();
}

// Disabling array 1 makes the glVertexAttrib4f value the colour of all six vertices. This needs a
// program whose colour input is at location 1, as ColorProgram binds it.
void ColorQuad(CRecorder& r, const std::vector<float>& quad, float red, float green, float blue, float alpha)
{
    r.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad.data());
    r.EnableVertexAttribArray(0);
    r.DisableVertexAttribArray(1);
    GL(glVertexAttrib4f)(GLuint(1), red, green, blue, alpha);
    r.DrawArrays(GL_TRIANGLES, 0, 6);
}

} // namespace scene
