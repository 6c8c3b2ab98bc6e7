// Applications whose state the analysis draws (highlight, overdraw) must leave as they found it: blend
// factors set apart for colour and alpha, and a program deleted while in use; and an ES 1.1 frame
// that clears part of the window, whose highlight must start from what the frame started from.
#include "Scenes.h"

using namespace scene;

namespace {

constexpr uint32_t kW = 32, kH = 32;

// Draw 1 writes green with alpha 0 under separate factors (ONE, ZERO for colour; ZERO, ZERO for
// alpha), draw 2 blue on the right half under the same factors, then draw 3 adds red where the alpha
// left is 0 (ONE_MINUS_DST_ALPHA): the right half is magenta only while the alpha factors are kept.
void BlendSeparate(CRecorder& r)
{
    const SWindow w = Open(r, kW, kH);
    const GLuint color = ColorProgram(r);
    for (int f = 1; f <= 3; ++f) {
        GL(glViewport)(0, 0, GLsizei(kW), GLsizei(kH));
        GL(glDisable)(GLenum(GL_BLEND));
        GL(glClearColor)(0.0f, 0.0f, 0.1f * f, 1.0f);
        GL(glClear)(GLbitfield(GL_COLOR_BUFFER_BIT));
        GL(glUseProgram)(Name{"program", color});
        GL(glEnable)(GLenum(GL_BLEND));
        GL(glBlendFuncSeparate)(GLenum(GL_ONE), GLenum(GL_ZERO), GLenum(GL_ZERO), GLenum(GL_ZERO));
        ColorQuad(r, Quad(-1.0f, -1.0f, 0.0f, 1.0f), 0.0f, 1.0f, 0.0f);
        ColorQuad(r, Quad(0.0f, -1.0f, 1.0f, 1.0f), 0.0f, 0.0f, 1.0f);
        GL(glBlendFunc)(GLenum(GL_ONE_MINUS_DST_ALPHA), GLenum(GL_ONE));
        ColorQuad(r, Quad(0.25f, -0.5f, 1.0f, 0.5f), 1.0f, 0.0f, 0.0f);
        GL(glDisable)(GLenum(GL_BLEND));
        r.SwapBuffers(w.surface);
    }
}

// Frame 1 deletes the program it draws with and draws on with it; frames 2 and 3 start with it in
// use, deleted, and draw with it twice.
void DeletedInUse(CRecorder& r)
{
    const SWindow w = Open(r, kW, kH);
    const GLuint color = ColorProgram(r);
    GL(glUseProgram)(Name{"program", color});
    for (int f = 1; f <= 3; ++f) {
        GL(glViewport)(0, 0, GLsizei(kW), GLsizei(kH));
        GL(glClearColor)(0.1f * f, 0.1f, 0.2f, 1.0f);
        GL(glClear)(GLbitfield(GL_COLOR_BUFFER_BIT));
        ColorQuad(r, Quad(-0.9f, -0.9f, 0.0f, 0.0f), 0.9f, 0.6f, 0.1f);
        if (f == 1)
            GL(glDeleteProgram)(Name{"program", color});
        ColorQuad(r, Quad(0.0f, 0.0f, 0.9f, 0.1f * f), 0.2f, 0.4f, 0.9f);
        r.SwapBuffers(w.surface);
    }
}

// ES 1.1: frame 1 copies the window into a texture (an image the GPU made, so frames 2 and 3 start
// from kept images or are rebuilt by replay) and every frame draws it on the right. Frame 2 clears
// the window grey and draws a red quad on the left; frame 3 clears the right half alone, so its
// left half shows frame 2's, and its draw 1 is a white quad over the red one there.
void Es1Uncleared(CRecorder& r)
{
    const SWindow w = Open(r, kW, kH);
    IdentityMatrices(r);
    GLuint texture = 0;
    GL1(glGenTextures)(1, Array<GLuint>{&texture, 1, "texture"});
    const std::vector<float> uv = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
    auto quad = [&](const std::vector<float>& corners, float red, float green, float blue) {
        GL1(glColor4f)(red, green, blue, 1.0f);
        r.VertexPointer(2, GL_FLOAT, 0, corners.data());
        r.EnableClientState(GL_VERTEX_ARRAY);
        r.DrawArrays(GL_TRIANGLES, 0, 6);
    };
    auto textured = [&] {
        GL1(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", texture});
        GL1(glEnable)(GLenum(GL_TEXTURE_2D));
        GL1(glTexEnvi)(GLenum(GL_TEXTURE_ENV), GLenum(GL_TEXTURE_ENV_MODE), GLint(GL_REPLACE));
        r.TexCoordPointer(2, GL_FLOAT, 0, uv.data());
        r.EnableClientState(GL_TEXTURE_COORD_ARRAY);
        quad(Quad(0.2f, -0.6f, 0.8f, 0.6f), 1.0f, 1.0f, 1.0f);
        r.DisableClientState(GL_TEXTURE_COORD_ARRAY);
        GL1(glDisable)(GLenum(GL_TEXTURE_2D));
    };
    for (int f = 1; f <= 3; ++f) {
        GL1(glViewport)(0, 0, GLsizei(kW), GLsizei(kH));
        if (f == 3) {
            GL1(glEnable)(GLenum(GL_SCISSOR_TEST));
            GL1(glScissor)(GLint(kW / 2), 0, GLsizei(kW / 2), GLsizei(kH));
        }
        GL1(glClearColor)(f == 1 ? 0.1f : 0.3f, 0.3f, f == 3 ? 0.1f : 0.4f, 1.0f);
        GL1(glClear)(GLbitfield(GL_COLOR_BUFFER_BIT));
        GL1(glDisable)(GLenum(GL_SCISSOR_TEST));
        if (f == 1) {
            quad(Quad(-0.5f, -0.5f, 0.5f, 0.5f), 0.9f, 0.8f, 0.1f);
            GL1(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", texture});
            Nearest(r);
            GL1(glCopyTexImage2D)(GLenum(GL_TEXTURE_2D), 0, GLenum(GL_RGB), 0, 0, GLsizei(kW), GLsizei(kH), 0);
        } else if (f == 2) {
            quad(Quad(-0.9f, -0.8f, -0.1f, 0.8f), 0.9f, 0.1f, 0.1f);
        } else {
            quad(Quad(-0.7f, -0.5f, -0.3f, 0.5f), 1.0f, 1.0f, 1.0f);
        }
        textured();
        r.SwapBuffers(w.surface);
    }
}

} // namespace

const std::vector<SScene>& AnalysisScenes()
{
    static const std::vector<SScene> scenes = {
        {"blend-separate", "colour and alpha blended apart, then blending that reads the alpha left", &BlendSeparate},
        {"deleted-in-use", "the program drawn with deleted in frame 1 and drawn with on to frame 3", &DeletedInUse},
        {"es1-uncleared", "ES 1.1: a texture copied from the window in frame 1; frame 3 clears half the window",
         &Es1Uncleared, kEsVersion1},
    };
    return scenes;
}
