// Scenes shaped like a GTK-style toolkit's renderer: three contexts of one share group made without a
// config (one kept surfaceless, as the toolkit's own; one for the window; one for a GL area), vertex
// array objects made and deleted in every frame, a shadow texture drawn once in frame 1 and sampled
// by every frame, glyphs uploaded into an atlas.
//  - gl-area: the GL area's context draws spinning gears (a strip a tooth) with the depth test into
//    a framebuffer texture with a depth renderbuffer, surfaceless; the window's context then clears
//    the window and draws that texture, the shadow and a label's glyphs.
//  - icon-view: a grid of icons scrolling a little each frame, the icons uploaded into an atlas as
//    they come into view, each under its shadow and above its label.
// The -bench variants are the benchmarks' workloads: larger and longer.
#include "Scenes.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <array>
#include <cmath>

using namespace scene;

namespace {

using GenNames = void (*)(GLsizei, GLuint*);

struct SToolkit
{
    EGLContext shared = EGL_NO_CONTEXT, window = EGL_NO_CONTEXT, area = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
    GLuint sprite = 0;  // the textured program, built on the toolkit's own context (u_color: `tint`)
    Loc tint{};
    GLuint shadow = 0;  // drawn in frame 1, sampled by every frame
    GLuint glyphs = 0;  // the glyph atlas
};

// The toolkit's contexts made as the toolkit makes them (without a config, all sharing the first),
// its programs built on the surfaceless one, the shadow drawn there, then the window's made current.
SToolkit OpenToolkit(CRecorder& r, uint32_t width, uint32_t height)
{
    r.Initialize();
    SToolkit t;
    t.shared = r.CreateContext(false);
    t.surface = r.CreateWindowSurface(0x55, width, height);
    t.window = r.CreateContext(false, t.shared);
    t.area = r.CreateContext(false, t.shared);
    r.MakeCurrent(EGL_NO_SURFACE, t.shared);
    const char* vs = "attribute vec2 a_position;\nattribute vec2 a_texcoord;\nvarying vec2 v_uv;\n"
                     "void main() { gl_Position = vec4(a_position, 0.0, 1.0); v_uv = a_texcoord; }\n";
    const char* fs = "precision mediump float;\nuniform vec4 u_color;\nuniform sampler2D u_texture;\n"
                     "varying vec2 v_uv;\nvoid main() { gl_FragColor = u_color * texture2D(u_texture, v_uv); }\n";
    t.sprite = Program(r, vs, fs, {"a_position", "a_texcoord"});
    t.tint = Loc{REC_GL_NAMED(r, glGetUniformLocation, "location")(Name{"program", t.sprite}, Text{"u_color"})};
    // The shadow: a small texture drawn into once, blurred from a solid quad.
    t.shadow = NewTexture(r);
    r.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 24, 24, GL_UNSIGNED_BYTE, nullptr);
    Nearest(r);
    const GLuint color = ColorProgram(r);
    const GLuint framebuffer = FramebufferOf(r, t.shadow);
    GL(glViewport)(0, 0, 24, 24);
    GL(glClearColor)(0.0f, 0.0f, 0.0f, 0.0f);
    GL(glClear)(GLbitfield(GL_COLOR_BUFFER_BIT));
    GL(glUseProgram)(Name{"program", color});
    ColorQuad(r, Quad(-0.7f, -0.7f, 0.7f, 0.7f), 0.0f, 0.0f, 0.0f, 0.4f);
    GL(glBindFramebuffer)(GLenum(GL_FRAMEBUFFER), Name{"framebuffer", 0u});
    GL(glDeleteFramebuffers)(1, Array<GLuint>{&framebuffer, 1, "framebuffer"});
    // The glyph atlas, filled as text is laid out.
    t.glyphs = NewTexture(r);
    r.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, GL_UNSIGNED_BYTE, nullptr);
    Nearest(r);
    for (int g = 0; g < 8; ++g) {
        const std::vector<uint8_t> glyph = Pattern(8 * 8 * 4, 40 + g);
        r.TexSubImage2D(GL_TEXTURE_2D, 0, (g % 8) * 8, (g / 8) * 8, 8, 8, GL_RGBA, GL_UNSIGNED_BYTE, glyph.data());
    }
    r.MakeCurrent(t.surface, t.window);
    GL(glViewport)(0, 0, GLsizei(width), GLsizei(height));
    return t;
}

// Textured quads from one buffer the frame fills, drawn through a vertex-array object made for the
// frame and deleted after it: quads[i] is 4 x (x, y, u, v) for a triangle strip, drawn with the
// texture of textures[i] tinted by the colour of tints[i].
struct SQuads
{
    std::vector<float> vertices;
    std::vector<GLuint> textures;
    std::vector<std::array<float, 4>> tints;

    void Add(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, GLuint texture,
             std::array<float, 4> tint)
    {
        const float v[16] = {x0, y0, u0, v0, x1, y0, u1, v0, x0, y1, u0, v1, x1, y1, u1, v1};
        vertices.insert(vertices.end(), v, v + 16);
        textures.push_back(texture);
        tints.push_back(tint);
    }
};

void DrawQuads(CRecorder& r, const SToolkit& t, const SQuads& q)
{
    GLuint array = 0, buffer = 0;
    REC_EXT(r, glGenVertexArraysOES, GenNames)(1, Array<GLuint>{&array, 1, "vertexarray"});
    r.BindVertexArray(array);
    GL(glGenBuffers)(1, Array<GLuint>{&buffer, 1, "buffer"});
    r.BindBuffer(GL_ARRAY_BUFFER, buffer);
    GL(glBufferData)(GLenum(GL_ARRAY_BUFFER), GLsizeiptr(q.vertices.size() * sizeof(float)),
                     Bytes{q.vertices.data(), q.vertices.size() * sizeof(float)}, GLenum(GL_STATIC_DRAW));
    r.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    r.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(8));
    r.EnableVertexAttribArray(0);
    r.EnableVertexAttribArray(1);
    GL(glUseProgram)(Name{"program", t.sprite});
    GLuint bound = ~0u;
    for (size_t i = 0; i < q.textures.size(); ++i) {
        if (q.textures[i] != bound)
            GL(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", bound = q.textures[i]});
        GL(glUniform4f)(t.tint, q.tints[i][0], q.tints[i][1], q.tints[i][2], q.tints[i][3]);
        r.DrawArrays(GL_TRIANGLE_STRIP, GLint(4 * i), 4);
    }
    r.BindBuffer(GL_ARRAY_BUFFER, 0);
    GL(glDeleteBuffers)(1, Array<GLuint>{&buffer, 1, "buffer"});
    r.BindVertexArray(0);
    r.DeleteVertexArray(array);
}

// A label of `count` glyphs from the atlas along a line from (x, y).
void Label(SQuads& q, const SToolkit& t, float x, float y, float size, int count, int seed)
{
    for (int i = 0; i < count; ++i) {
        const int g = (seed + i * 3) % 8;
        const float u = float(g) / 8.0f;
        q.Add(x + size * float(i), y, x + size * float(i + 1), y + size, u, 0.0f, u + 0.125f, 0.125f, t.glyphs,
              {0.1f, 0.1f, 0.1f, 1.0f});
    }
}

// The window's clear, then the toolkit's blending for its widgets.
void BeginWindow(CRecorder& r, const SToolkit& t, uint32_t width, uint32_t height)
{
    r.MakeCurrent(t.surface, t.window);
    GL(glBindFramebuffer)(GLenum(GL_FRAMEBUFFER), Name{"framebuffer", 0u});
    GL(glDisable)(GLenum(GL_SCISSOR_TEST));
    GL(glViewport)(0, 0, GLsizei(width), GLsizei(height));
    GL(glClearColor)(0.96f, 0.96f, 0.95f, 1.0f);
    GL(glClear)(GLbitfield(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
    GL(glEnable)(GLenum(GL_BLEND));
    GL(glBlendFunc)(GLenum(GL_ONE), GLenum(GL_ONE_MINUS_SRC_ALPHA));
}

void GlArea(CRecorder& r, uint32_t size, int frames, int teeth)
{
    const SToolkit t = OpenToolkit(r, size, size);
    // The GL area's context: its program, a framebuffer of a texture and a depth renderbuffer.
    r.MakeCurrent(EGL_NO_SURFACE, t.area);
    const GLuint gears = ColorProgram(r);
    const GLsizei area = GLsizei(size * 3 / 4);
    const GLuint target = NewTexture(r);
    r.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, area, area, GL_UNSIGNED_BYTE, nullptr);
    Nearest(r);
    GLuint depth = 0;
    GL(glGenRenderbuffers)(1, Array<GLuint>{&depth, 1, "renderbuffer"});
    GL(glBindRenderbuffer)(GLenum(GL_RENDERBUFFER), Name{"renderbuffer", depth});
    GL(glRenderbufferStorage)(GLenum(GL_RENDERBUFFER), GLenum(GL_DEPTH_COMPONENT16), area, area);
    const GLuint framebuffer = FramebufferOf(r, target);
    GL(glBindFramebuffer)(GLenum(GL_FRAMEBUFFER), Name{"framebuffer", 0u});
    for (int f = 1; f <= frames; ++f) {
        r.MakeCurrent(EGL_NO_SURFACE, t.area);
        GL(glBindFramebuffer)(GLenum(GL_FRAMEBUFFER), Name{"framebuffer", framebuffer});
        GL(glFramebufferTexture2D)(GLenum(GL_FRAMEBUFFER), GLenum(GL_COLOR_ATTACHMENT0), GLenum(GL_TEXTURE_2D),
                                   Name{"texture", target}, 0);
        GL(glFramebufferRenderbuffer)(GLenum(GL_FRAMEBUFFER), GLenum(GL_DEPTH_ATTACHMENT), GLenum(GL_RENDERBUFFER),
                                      Name{"renderbuffer", depth});
        GL(glViewport)(0, 0, area, area);
        GL(glEnable)(GLenum(GL_DEPTH_TEST));
        GL(glClearColor)(0.0f, 0.0f, 0.0f, 0.0f);
        GL(glClear)(GLbitfield(GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT));
        GL(glUseProgram)(Name{"program", gears});
        // Three gears at three depths turning with the frame: a body, then each tooth a strip of its own.
        for (int g = 0; g < 3; ++g) {
            const float a = 0.2f * float(f) * float(g + 1) + float(g);
            const float x = -0.4f + 0.4f * float(g), y = 0.3f * float(g % 2) - 0.15f, z = 0.2f * float(g) - 0.2f;
            GL(glVertexAttrib4f)(GLuint(1), g == 0 ? 0.8f : 0.1f, g == 1 ? 0.8f : 0.1f, g == 2 ? 0.8f : 0.1f, 1.0f);
            r.EnableVertexAttribArray(0);
            for (int tooth = -1; tooth < teeth; ++tooth) {
                // The body: a square of the gear's size; a tooth: a thin one out at its rim.
                const float turn = a + 6.2832f * float(std::max(tooth, 0)) / float(teeth);
                const float size = tooth < 0 ? 0.3f : 0.06f, out = tooth < 0 ? 0.0f : 0.38f;
                const float cx = x + out * std::cos(turn), cy = y + out * std::sin(turn);
                const float c = size * std::cos(turn), s = size * std::sin(turn);
                const float v[] = {cx - c + s, cy - s - c, z, 1, cx + c + s, cy + s - c, z, 1,
                                   cx - c - s, cy - s + c, z, 1, cx + c - s, cy + s + c, z, 1};
                r.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, v);
                r.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            }
        }
        r.DisableVertexAttribArray(0);
        GL(glDisable)(GLenum(GL_DEPTH_TEST));

        BeginWindow(r, t, size, size);
        SQuads q;
        q.Add(-0.85f, -0.85f, 0.65f, 0.65f, 0, 0, 1, 1, t.shadow, {1, 1, 1, 1});
        q.Add(-0.8f, -0.8f, 0.6f, 0.6f, 0, 0, 1, 1, target, {1, 1, 1, 1});
        Label(q, t, -0.8f, 0.7f, 0.08f, 10, f);
        DrawQuads(r, t, q);
        r.SwapBuffers(t.surface);
    }
}

void IconView(CRecorder& r, uint32_t size, int frames, int columns)
{
    const SToolkit t = OpenToolkit(r, size, size);
    // The icons' atlas: 16 x 16 slots of 16 x 16 pixels, an icon uploaded as it first shows.
    r.MakeCurrent(EGL_NO_SURFACE, t.shared);
    const GLuint icons = NewTexture(r);
    r.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, GL_UNSIGNED_BYTE, nullptr);
    Nearest(r);
    int uploaded = 0;
    const float cell = 2.0f / float(columns);
    for (int f = 1; f <= frames; ++f) {
        // The view scrolls by a fifth of a row a frame: the rows in view, and the icons they show.
        const float scroll = 0.2f * cell * float(f - 1);
        const int firstRow = int(scroll / cell), rows = columns + 1;
        const int lastIcon = (firstRow + rows) * columns;
        BeginWindow(r, t, size, size);
        if (uploaded < lastIcon) {
            GL(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", icons});
            for (; uploaded < lastIcon; ++uploaded) {
                const int slot = uploaded % 256;
                const std::vector<uint8_t> icon = Pattern(16 * 16 * 4, 100 + uploaded);
                r.TexSubImage2D(GL_TEXTURE_2D, 0, (slot % 16) * 16, (slot / 16) * 16, 16, 16, GL_RGBA,
                                GL_UNSIGNED_BYTE, icon.data());
            }
        }
        SQuads q;
        for (int row = firstRow; row < firstRow + rows; ++row)
            for (int c = 0; c < columns; ++c) {
                const int slot = (row * columns + c) % 256;
                const float x = -1.0f + cell * float(c), y = 1.0f - cell * float(row + 1) + scroll;
                const float u = float(slot % 16) / 16.0f, v = float(slot / 16) / 16.0f;
                q.Add(x + 0.1f * cell, y + 0.15f * cell, x + 0.9f * cell, y + 0.95f * cell, 0, 0, 1, 1, t.shadow,
                      {1, 1, 1, 1});
                q.Add(x + 0.15f * cell, y + 0.25f * cell, x + 0.85f * cell, y + 0.9f * cell, u, v, u + 0.0625f,
                      v + 0.0625f, icons, {1, 1, 1, 1});
                Label(q, t, x + 0.1f * cell, y + 0.05f * cell, 0.1f * cell, 6, row + c);
            }
        DrawQuads(r, t, q);
        r.SwapBuffers(t.surface);
    }
}

} // namespace

const std::vector<SScene>& ToolkitScenes()
{
    static const std::vector<SScene> scenes = {
        {"gl-area", "a toolkit's GL area: three contexts of one group, a framebuffer texture drawn by another, 24 "
                    "frames",
         [](CRecorder& r) { GlArea(r, 64, 24, 6); }},
        {"gl-area-bench", "the GL area workload: 640 x 640, gears of 80 teeth, 120 frames",
         [](CRecorder& r) { GlArea(r, 640, 120, 80); }},
        {"icon-view", "a toolkit's scrolling icon view: three contexts of one group, 24 frames",
         [](CRecorder& r) { IconView(r, 64, 24, 4); }},
        {"icon-view-bench", "the icon view workload: 640 x 640, 12 columns, 120 frames",
         [](CRecorder& r) { IconView(r, 640, 120, 12); }},
    };
    return scenes;
}
