// Scenes of uploads from wider rows, of objects made and deleted in every frame, and of textures
// filled piece by piece and deleted at the end, and a toolkit's atlases filled a glyph at a time.
#include "Scenes.h"

#include <algorithm>

using namespace scene;

namespace {

constexpr uint32_t kW = 64, kH = 48;

const char* const kTextureVertex = "attribute vec4 a_position;\nvarying vec2 v_uv;\n"
                                   "void main() { gl_Position = a_position; v_uv = a_position.xy * 0.5 + 0.5; }\n";
const char* const kTextureFragment = "precision mediump float;\nuniform sampler2D u_texture;\nvarying vec2 v_uv;\n"
                                     "void main() { gl_FragColor = texture2D(u_texture, v_uv); }\n";

void DrawTexture(CRecorder& r, GLuint texture, float x0, float y0, float x1, float y1)
{
    GL(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", texture});
    const std::vector<float> quad = Quad(x0, y0, x1, y1);
    DrawQuad(r, quad);
}

// The window, the texture program in use, and two textures made, the first bound, rows unpacked
// at alignment 1.
SWindow OpenWithTwoTextures(CRecorder& r, GLuint (&t)[2])
{
    const SWindow w = Open(r, kW, kH);
    const GLuint program = Program(r, kTextureVertex, kTextureFragment, {"a_position"});
    GL(glUseProgram)(Name{"program", program});
    GL(glGenTextures)(2, Array<GLuint>{t, 2, "texture"});
    GL(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", t[0]});
    r.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    return w;
}

// A luminance plane updated from rows 50 wide under alignment 1, and an RGBA piece specified from
// rows 21 wide under alignment 8 (rows of 84 bytes padded to 88), both after skipped rows and
// pixels; frames 2 and 4 end with a row length and skips still set.
void UnpackRows(CRecorder& r)
{
    GLuint t[2] = {};
    const SWindow w = OpenWithTwoTextures(r, t);
    const std::vector<uint8_t> plane = Pattern(30 * 20, 3);
    r.TexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, 30, 20, GL_UNSIGNED_BYTE, plane.data());
    Nearest(r);
    GL(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", t[1]});
    r.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 13, 9, GL_UNSIGNED_BYTE, nullptr);
    Nearest(r);
    for (int f = 1; f <= 4; ++f) {
        GL(glClearColor)(0.1f, 0.1f, 0.1f * f, 1.0f);
        GL(glClear)(GLbitfield(GL_COLOR_BUFFER_BIT));
        // A 17 x 11 part of a 50-wide plane, 2 + f rows and 3 pixels in.
        GL(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", t[0]});
        r.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        r.PixelStorei(0x0CF2, 50);
        r.PixelStorei(0x0CF3, 2 + f);
        r.PixelStorei(0x0CF4, 3);
        const std::vector<uint8_t> wide = Pattern(50 * 20, 10 + f);
        r.TexSubImage2D(GL_TEXTURE_2D, 0, 2 * f, 4, 17, 11, GL_LUMINANCE, GL_UNSIGNED_BYTE, wide.data());
        // The RGBA piece: 13 x 9 of rows 21 wide, 1 row and f pixels in; specified whole in frames 1
        // and 3, a part of it in the others.
        GL(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", t[1]});
        r.PixelStorei(GL_UNPACK_ALIGNMENT, 8);
        r.PixelStorei(0x0CF2, 21);
        r.PixelStorei(0x0CF3, 1);
        r.PixelStorei(0x0CF4, f);
        const std::vector<uint8_t> piece = Pattern(88 * 12, 20 + f);
        if (f % 2)
            r.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 13, 9, GL_UNSIGNED_BYTE, piece.data());
        else
            r.TexSubImage2D(GL_TEXTURE_2D, 0, 3, 2, 7, 5, GL_RGBA, GL_UNSIGNED_BYTE, piece.data());
        if (f % 2) {
            r.PixelStorei(0x0CF2, 0);
            r.PixelStorei(0x0CF3, 0);
            r.PixelStorei(0x0CF4, 0);
            r.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
        }
        DrawTexture(r, t[0], -1.0f, -1.0f, 0.0f, 1.0f);
        DrawTexture(r, t[1], 0.0f, -1.0f, 1.0f, 1.0f);
        r.SwapBuffers(w.surface);
    }
}

// A buffer and a texture made in every frame while the last frame's are still live, drawn, and the
// last frame's deleted after: each frame's start holds names its own calls are about to hand out
// again only in a pass that played the frame before.
void Churn(CRecorder& r)
{
    const SWindow w = Open(r, kW, kH);
    const GLuint colors = ColorProgram(r);
    const GLuint textured = Program(r, kTextureVertex, kTextureFragment, {"a_position"});
    GLuint buffer = 0, texture = 0;
    for (int f = 1; f <= 5; ++f) {
        GL(glClearColor)(0.0f, 0.1f * f, 0.2f, 1.0f);
        GL(glClear)(GLbitfield(GL_COLOR_BUFFER_BIT));
        GLuint newBuffer = 0, newTexture = 0;
        GL(glGenBuffers)(1, Array<GLuint>{&newBuffer, 1, "buffer"});
        const std::vector<float> quad = Quad(-0.9f + 0.1f * f, -0.9f, 0.1f * f, 0.2f);
        r.BindBuffer(GL_ARRAY_BUFFER, newBuffer);
        GL(glBufferData)(GLenum(GL_ARRAY_BUFFER), GLsizeiptr(quad.size() * sizeof(float)),
                         Bytes{quad.data(), quad.size() * sizeof(float)}, GLenum(GL_STATIC_DRAW));
        GL(glUseProgram)(Name{"program", colors});
        r.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        r.EnableVertexAttribArray(0);
        GL(glVertexAttrib4f)(GLuint(1), 0.2f * f, 0.9f, 0.3f, 1.0f);
        r.DrawArrays(GL_TRIANGLES, 0, 6);
        r.BindBuffer(GL_ARRAY_BUFFER, 0);
        newTexture = NewTexture(r);
        const std::vector<uint8_t> pixels = Pattern(4 * 4 * 4, f);
        r.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, GL_UNSIGNED_BYTE, pixels.data());
        Nearest(r);
        GL(glUseProgram)(Name{"program", textured});
        DrawTexture(r, newTexture, 0.2f, 0.2f, 0.9f, 0.9f);
        if (buffer)
            GL(glDeleteBuffers)(1, Array<GLuint>{&buffer, 1, "buffer"});
        if (texture)
            GL(glDeleteTextures)(1, Array<GLuint>{&texture, 1, "texture"});
        buffer = newBuffer;
        texture = newTexture;
        r.SwapBuffers(w.surface);
    }
}

// A 16 x 16 RGBA sprite and a 64 x 64 luminance noise plane specified without pixels and filled by
// sub-images in frame 1 (the sprite in four quadrants, the plane in strips of 16 rows), sampled in
// every frame and deleted at the end of frame 4, a frame that uploads nothing.
void SubImageTeardown(CRecorder& r)
{
    GLuint t[2] = {};
    const SWindow w = OpenWithTwoTextures(r, t);
    r.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, GL_UNSIGNED_BYTE, nullptr);
    Nearest(r);
    for (int q = 0; q < 4; ++q) {
        const std::vector<uint8_t> quadrant = Pattern(8 * 8 * 4, 40 + q);
        r.TexSubImage2D(GL_TEXTURE_2D, 0, 8 * (q % 2), 8 * (q / 2), 8, 8, GL_RGBA, GL_UNSIGNED_BYTE, quadrant.data());
    }
    GL(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", t[1]});
    r.TexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, 64, 64, GL_UNSIGNED_BYTE, nullptr);
    Nearest(r);
    for (int s = 0; s < 4; ++s) {
        const std::vector<uint8_t> strip = Pattern(64 * 16, 50 + s);
        r.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 16 * s, 64, 16, GL_LUMINANCE, GL_UNSIGNED_BYTE, strip.data());
    }
    for (int f = 1; f <= 4; ++f) {
        GL(glClearColor)(0.1f, 0.1f, 0.1f * f, 1.0f);
        GL(glClear)(GLbitfield(GL_COLOR_BUFFER_BIT));
        DrawTexture(r, t[0], -1.0f, -1.0f, 0.0f, 1.0f);
        DrawTexture(r, t[1], 0.0f, -1.0f, 1.0f, 1.0f);
        if (f == 4)
            GL(glDeleteTextures)(2, Array<GLuint>{t, 2, "texture"});
        r.SwapBuffers(w.surface);
    }
}

// A toolkit's renderer: 800 x 600, two 1024 x 1024 RGBA atlases specified without pixels, glyphs and
// icons rasterised into wider sheets and copied into their atlas slots by sub-images under a row
// length every frame (48 glyphs of `glyph` x `glyph`, 8 icons twice that, the slots walking through
// the atlas and round again), 300 quads a frame drawn from a buffer the frame refills, and a
// texture and framebuffer made, drawn into, shown and deleted in every frame. With `glyph` 1 the
// sub-images are single pixels at the same places: the calls are the same, the bytes few.
void Toolkit(CRecorder& r, int frames, int glyph)
{
    constexpr GLsizei kAtlas = 1024, kSlot = 32, kGlyphSheet = 256, kIconSheet = 128;
    constexpr int kGlyphs = 48, kIcons = 8, kQuads = 300, kOffscreenQuads = 20;
    const SWindow w = Open(r, 800, 600);
    const Loc color = SpriteProgram(r);
    GLuint atlases[2] = {};
    GL(glGenTextures)(2, Array<GLuint>{atlases, 2, "texture"});
    for (const GLuint atlas : atlases) {
        GL(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", atlas});
        r.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kAtlas, kAtlas, GL_UNSIGNED_BYTE, nullptr);
        Nearest(r);
    }
    GLuint buffer = 0;
    GL(glGenBuffers)(1, Array<GLuint>{&buffer, 1, "buffer"});
    GL(glEnable)(GLenum(GL_BLEND));
    GL(glBlendFunc)(GLenum(GL_ONE), GLenum(GL_ONE_MINUS_SRC_ALPHA));
    const int slotsPerRow = kAtlas / kSlot, slots = slotsPerRow * slotsPerRow;
    int glyphSlot = 0, iconSlot = 0;
    std::vector<float> vertices(size_t(kQuads + kOffscreenQuads + 1) * 16);
    for (int f = 1; f <= frames; ++f) {
        // The frame's glyphs and icons, rasterised side by side into sheets of their own.
        const std::vector<uint8_t> glyphSheet = Pattern(size_t(kGlyphSheet) * 2 * kSlot * 4, 60 + f);
        const std::vector<uint8_t> iconSheet = Pattern(size_t(kIconSheet) * 4 * kSlot * 4, 90 + f);
        r.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
        GL(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", atlases[0]});
        r.PixelStorei(0x0CF2, kGlyphSheet);
        for (int g = 0; g < kGlyphs; ++g, glyphSlot = (glyphSlot + 1) % slots) {
            const size_t at = (size_t(g / 16) * glyph * kGlyphSheet + size_t(g % 16) * glyph) * 4;
            r.TexSubImage2D(GL_TEXTURE_2D, 0, (glyphSlot % slotsPerRow) * kSlot, (glyphSlot / slotsPerRow) * kSlot,
                            glyph, glyph, GL_RGBA, GL_UNSIGNED_BYTE, glyphSheet.data() + at);
        }
        GL(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", atlases[1]});
        r.PixelStorei(0x0CF2, kIconSheet);
        for (int i = 0; i < kIcons; ++i, iconSlot = (iconSlot + 1) % slots) {
            const size_t at = (size_t(i / 4) * 2 * glyph * kIconSheet + size_t(i % 4) * 2 * glyph) * 4;
            r.TexSubImage2D(GL_TEXTURE_2D, 0, (iconSlot % slotsPerRow) * kSlot, (iconSlot / slotsPerRow) * kSlot,
                            2 * glyph, 2 * glyph, GL_RGBA, GL_UNSIGNED_BYTE, iconSheet.data() + at);
        }
        r.PixelStorei(0x0CF2, 0);

        // The frame's quads: the window's, then the offscreen node's, then the node shown.
        for (int d = 0; d < kQuads + kOffscreenQuads; ++d)
            SpriteQuad(f, d % 120, &vertices[size_t(d) * 16]);
        const float node[16] = {0.3f, 0.3f, 0, 0, 0.9f, 0.3f, 1, 0, 0.3f, 0.9f, 0, 1, 0.9f, 0.9f, 1, 1};
        std::copy(node, node + 16, vertices.end() - 16);
        r.BindBuffer(GL_ARRAY_BUFFER, buffer);
        GL(glBufferData)(GLenum(GL_ARRAY_BUFFER), GLsizeiptr(vertices.size() * sizeof(float)),
                         Bytes{vertices.data(), vertices.size() * sizeof(float)}, GLenum(GL_STREAM_DRAW));
        r.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
        r.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(8));
        r.EnableVertexAttribArray(0);
        r.EnableVertexAttribArray(1);

        // An offscreen node: a texture and framebuffer of its own, drawn into from the atlases.
        GLuint target = 0, framebuffer = 0;
        target = NewTexture(r);
        r.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, GL_UNSIGNED_BYTE, nullptr);
        Nearest(r);
        framebuffer = FramebufferOf(r, target);
        GL(glViewport)(0, 0, 256, 256);
        GL(glClearColor)(0.0f, 0.0f, 0.0f, 0.0f);
        GL(glClear)(GLbitfield(GL_COLOR_BUFFER_BIT));
        GL(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", atlases[1]});
        for (int d = kQuads; d < kQuads + kOffscreenQuads; ++d)
            r.DrawArrays(GL_TRIANGLE_STRIP, 4 * d, 4);
        GL(glBindFramebuffer)(GLenum(GL_FRAMEBUFFER), Name{"framebuffer", 0u});

        GL(glViewport)(0, 0, 800, 600);
        GL(glClearColor)(0.9f, 0.9f, 0.92f, 1.0f);
        GL(glClear)(GLbitfield(GL_COLOR_BUFFER_BIT));
        for (int d = 0; d < kQuads; ++d) {
            if (d % 25 == 0)
                GL(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", atlases[(d / 25) % 2]});
            if (d % 10 == 0)
                GL(glUniform4f)(color, 0.2f + 0.002f * d, 0.3f, 0.8f - 0.002f * d, 1.0f);
            r.DrawArrays(GL_TRIANGLE_STRIP, 4 * d, 4);
        }
        GL(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", target});
        r.DrawArrays(GL_TRIANGLE_STRIP, 4 * (kQuads + kOffscreenQuads), 4);
        GL(glDeleteFramebuffers)(1, Array<GLuint>{&framebuffer, 1, "framebuffer"});
        GL(glDeleteTextures)(1, Array<GLuint>{&target, 1, "texture"});
        r.BindBuffer(GL_ARRAY_BUFFER, 0);
        r.SwapBuffers(w.surface);
    }
}

} // namespace

const std::vector<SScene>& UnpackScenes()
{
    static const std::vector<SScene> scenes = {
        {"unpack-rows", "a luminance plane and an RGBA piece uploaded from wider rows after skipped rows and pixels",
         &UnpackRows},
        {"churn", "a buffer and a texture made in every frame, the last frame's deleted", &Churn},
        {"subimage-teardown", "two textures filled by sub-images after uploads without pixels, deleted in frame 4",
         &SubImageTeardown},
        {"toolkit-5", "a toolkit's atlases filled by sub-images from wider rows, 300 quads, 5 frames",
         [](CRecorder& r) { Toolkit(r, 5, 16); }},
        {"toolkit", "the toolkit workload: two 1024 x 1024 atlases filled by 16 x 16 and 32 x 32 sub-images from "
                    "wider rows, 300 quads and an offscreen node a frame, 120 frames",
         [](CRecorder& r) { Toolkit(r, 120, 16); }},
        {"toolkit-1x1", "the toolkit workload with single-pixel sub-images at the same places",
         [](CRecorder& r) { Toolkit(r, 120, 1); }},
    };
    return scenes;
}
