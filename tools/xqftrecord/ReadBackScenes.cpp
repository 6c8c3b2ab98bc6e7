// Applications that read pixels under a pack alignment of 8: a window 33 pixels wide and a 3 x 3
// texture, whose RGBA rows (132 and 12 bytes) the alignment pads. Every host read of playback (the
// frame images, the kept images, the cover check, the state probes) must read them whole and leave
// the application's alignment as it was.
#include "Scenes.h"

using namespace scene;

namespace {

constexpr uint32_t kW = 33, kH = 17;
constexpr GLsizei kDrawnW = 33, kDrawnH = 5;

// ES 2.0: the 3 x 3 texture uploaded, and a 33 x 5 one drawn into through a framebuffer in frame 1
// only (its pixels are the GPU's: a frame alone keeps or rebuilds them); every frame shows both.
void PackEight(CRecorder& r)
{
    const SWindow w = Open(r, kW, kH);
    const GLuint show = TextureProgram(r);
    const GLuint color = ColorProgram(r);
    r.PixelStorei(GL_PACK_ALIGNMENT, 8);
    GLuint t[2] = {};
    GL(glGenTextures)(2, Array<GLuint>{t, 2, "texture"});
    GL(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", t[0]});
    const std::vector<uint8_t> pixels = Pattern(3 * 3 * 4, 3);
    r.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 3, 3, GL_UNSIGNED_BYTE, pixels.data());
    Nearest(r);
    GL(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", t[1]});
    r.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kDrawnW, kDrawnH, GL_UNSIGNED_BYTE, nullptr);
    Nearest(r);
    FramebufferOf(r, t[1]);
    GL(glViewport)(0, 0, kDrawnW, kDrawnH);
    GL(glClearColor)(0.7f, 0.2f, 0.1f, 1.0f);
    GL(glClear)(GLbitfield(GL_COLOR_BUFFER_BIT));
    GL(glUseProgram)(Name{"program", color});
    ColorQuad(r, Quad(-0.6f, -0.5f, 0.3f, 0.7f), 0.1f, 0.8f, 0.9f);
    GL(glBindFramebuffer)(GLenum(GL_FRAMEBUFFER), Name{"framebuffer", 0});
    for (int f = 1; f <= 3; ++f) {
        GL(glViewport)(0, 0, GLsizei(kW), GLsizei(kH));
        GL(glClearColor)(0.1f, 0.1f * f, 0.3f, 1.0f);
        GL(glClear)(GLbitfield(GL_COLOR_BUFFER_BIT));
        GL(glUseProgram)(Name{"program", show});
        for (int i = 0; i < 2; ++i) {
            GL(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", t[i]});
            const std::vector<float> quad =
                i == 0 ? Quad(-1.0f, -1.0f, -0.1f + 0.1f * f, 1.0f) : Quad(0.0f, -0.8f, 1.0f, 0.6f);
            DrawQuad(r, quad);
        }
        r.SwapBuffers(w.surface);
    }
}

// ES 1.1: the 3 x 3 texture drawn, and the application's own read of the window in every frame.
void Es1PackEight(CRecorder& r)
{
    const SWindow w = Open(r, kW, kH);
    r.PixelStorei(GL_PACK_ALIGNMENT, 8);
    NewTexture(r);
    const std::vector<uint8_t> pixels = Pattern(3 * 3 * 4, 5);
    r.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 3, 3, GL_UNSIGNED_BYTE, pixels.data());
    Nearest(r);
    const std::vector<float> uv = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
    for (int f = 1; f <= 3; ++f) {
        GL1(glViewport)(0, 0, GLsizei(kW), GLsizei(kH));
        IdentityMatrices(r);
        GL1(glClearColor)(0.2f, 0.1f * f, 0.3f, 1.0f);
        GL1(glClear)(GLbitfield(GL_COLOR_BUFFER_BIT));
        GL1(glEnable)(GLenum(GL_TEXTURE_2D));
        GL1(glTexEnvi)(GLenum(GL_TEXTURE_ENV), GLenum(GL_TEXTURE_ENV_MODE), GLint(GL_REPLACE));
        r.ClientActiveTexture(GL_TEXTURE0);
        const std::vector<float> quad = Quad(-0.9f, -0.9f, 0.1f * f, 0.8f);
        r.TexCoordPointer(2, GL_FLOAT, 0, uv.data());
        r.EnableClientState(GL_TEXTURE_COORD_ARRAY);
        r.VertexPointer(2, GL_FLOAT, 0, quad.data());
        r.EnableClientState(GL_VERTEX_ARRAY);
        r.DrawArrays(GL_TRIANGLES, 0, 6);
        r.DisableClientState(GL_TEXTURE_COORD_ARRAY);
        GL1(glDisable)(GLenum(GL_TEXTURE_2D));
        r.ReadPixels(0, 0, GLsizei(kW), GLsizei(kH), GL_RGBA, GL_UNSIGNED_BYTE);
        r.SwapBuffers(w.surface);
    }
}

} // namespace

const std::vector<SScene>& ReadBackScenes()
{
    static const std::vector<SScene> scenes = {
        {"pack-eight",
         "pack alignment 8: a 33 x 17 window, a 3 x 3 texture and a 33 x 5 one drawn in frame 1, shown in every "
         "frame",
         &PackEight},
        {"es1-pack-eight", "ES 1.1: pack alignment 8, a 33 x 17 window read back in every frame, a 3 x 3 texture",
         &Es1PackEight, 1},
    };
    return scenes;
}
