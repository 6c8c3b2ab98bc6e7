// Applications whose state the analysis draws (highlight, overdraw) must leave as they found it: blend
// factors set apart for colour and alpha, and a program deleted while in use.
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
    const GLuint color = Program(r, kColorVertex, kColorFragment, {"a_position", "a_color"});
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
    const GLuint color = Program(r, kColorVertex, kColorFragment, {"a_position", "a_color"});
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

} // namespace

const std::vector<SScene>& AnalysisScenes()
{
    static const std::vector<SScene> scenes = {
        {"blend-separate", "colour and alpha blended apart, then blending that reads the alpha left", &BlendSeparate},
        {"deleted-in-use", "the program drawn with deleted in frame 1 and drawn with on to frame 3", &DeletedInUse},
    };
    return scenes;
}
