// Depth textures the GPU writes and a later frame samples: a depth texture drawn into with the
// depth test on (OES_depth_texture), a packed depth-stencil texture drawn into with both tests on
// (OES_packed_depth_stencil) and a depth texture that is only ever cleared. Frame 1 makes them
// without pixels; frames 2, 4 and 6 each write one of them and show it; frames 3, 5 and 7 show it
// again, sampling depths only the GPU made, in the frame before, and nothing else the GPU made:
// each texture's marking alone decides whether its frame is rebuilt.
#include "Scenes.h"

#include <GLES2/gl2ext.h>

using namespace scene;

namespace {

constexpr uint32_t kW = 64, kH = 48;
constexpr GLsizei kSide = 16;

// Two triangles over clip space whose depth runs from `left` to `right` across them, as 6 x (x, y, z).
std::vector<float> SlopedQuad(float left, float right)
{
    return {-1, -1, left, 1, -1, right, 1, 1, right, -1, -1, left, 1, 1, right, -1, 1, left};
}

void DepthTextures(CRecorder& r)
{
    const SWindow w = Open(r, kW, kH);
    const GLuint depthOnly = Program(r, "attribute vec4 a_position;\nvoid main() { gl_Position = a_position; }\n",
                                     "precision mediump float;\nvoid main() { gl_FragColor = vec4(1.0); }\n",
                                     {"a_position"});
    // Depths in red, their fine steps in green, so that near values still differ on screen.
    const GLuint show = Program(r,
                                "attribute vec4 a_position;\nattribute vec2 a_uv;\nvarying vec2 v_uv;\n"
                                "void main() { gl_Position = a_position; v_uv = a_uv; }\n",
                                "precision mediump float;\nuniform sampler2D u_depth;\nvarying vec2 v_uv;\n"
                                "void main() { float d = texture2D(u_depth, v_uv).r;\n"
                                "  gl_FragColor = vec4(d, fract(d * 8.0), 1.0 - d, 1.0); }\n",
                                {"a_position", "a_uv"});
    const std::vector<float> uv = Quad(0.0f, 0.0f, 1.0f, 1.0f);
    // The depth texture, the packed depth-stencil one, the cleared one.
    GLuint textures[3] = {}, framebuffers[3] = {};
    GL(glGenTextures)(3, Array<GLuint>{textures, 3, "texture"});
    GL(glGenFramebuffers)(3, Array<GLuint>{framebuffers, 3, "framebuffer"});
    for (int i = 0; i < 3; ++i) {
        GL(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", textures[i]});
        if (i == 1)
            r.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_STENCIL_OES, kSide, kSide, GL_UNSIGNED_INT_24_8_OES, nullptr);
        else
            r.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, kSide, kSide,
                         i == 0 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
        Nearest(r);
        GL(glBindFramebuffer)(GLenum(GL_FRAMEBUFFER), Name{"framebuffer", framebuffers[i]});
        GL(glFramebufferTexture2D)(GLenum(GL_FRAMEBUFFER), GLenum(GL_DEPTH_ATTACHMENT), GLenum(GL_TEXTURE_2D),
                                   Name{"texture", textures[i]}, 0);
        if (i == 1)
            GL(glFramebufferTexture2D)(GLenum(GL_FRAMEBUFFER), GLenum(GL_STENCIL_ATTACHMENT), GLenum(GL_TEXTURE_2D),
                                       Name{"texture", textures[i]}, 0);
    }
    GL(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", 0u});
    GL(glBindFramebuffer)(GLenum(GL_FRAMEBUFFER), Name{"framebuffer", 0u});
    r.EnableVertexAttribArray(0);
    for (int f = 1; f <= 7; ++f) {
        GL(glClearColor)(0.1f, 0.05f * float(f), 0.2f, 1.0f);
        GL(glClear)(GLbitfield(GL_COLOR_BUFFER_BIT));
        if (f == 1) {
            r.SwapBuffers(w.surface);
            continue;
        }
        const int k = (f - 2) / 2;
        if (f % 2 == 0) {
            GL(glBindFramebuffer)(GLenum(GL_FRAMEBUFFER), Name{"framebuffer", framebuffers[k]});
            GL(glViewport)(0, 0, kSide, kSide);
            if (k == 2) {
                GL(glClearDepthf)(0.1f * float(f));
                GL(glClear)(GLbitfield(GL_DEPTH_BUFFER_BIT));
            } else {
                // No clear before the draw: with GL_ALWAYS it writes every depth without reading
                // one, so the draw alone makes the image.
                GL(glUseProgram)(Name{"program", depthOnly});
                GL(glEnable)(GLenum(GL_DEPTH_TEST));
                GL(glDepthFunc)(GLenum(GL_ALWAYS));
                if (k == 1) {
                    GL(glEnable)(GLenum(GL_STENCIL_TEST));
                    GL(glStencilFunc)(GLenum(GL_ALWAYS), GLint(f), GLuint(0xFF));
                    GL(glStencilOp)(GLenum(GL_KEEP), GLenum(GL_KEEP), GLenum(GL_REPLACE));
                }
                const std::vector<float> quad = k == 0 ? SlopedQuad(-0.6f, 0.5f) : SlopedQuad(0.7f, -0.3f);
                r.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, quad.data());
                r.DrawArrays(GL_TRIANGLES, 0, 6);
                GL(glDisable)(GLenum(GL_STENCIL_TEST));
                GL(glDisable)(GLenum(GL_DEPTH_TEST));
            }
            GL(glBindFramebuffer)(GLenum(GL_FRAMEBUFFER), Name{"framebuffer", 0u});
            GL(glViewport)(0, 0, GLsizei(kW), GLsizei(kH));
        }
        GL(glUseProgram)(Name{"program", show});
        r.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, uv.data());
        r.EnableVertexAttribArray(1);
        GL(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", textures[k]});
        const float x = -0.9f + 0.1f * float(f);
        const std::vector<float> quad = Quad(x, -0.9f, x + 1.0f, 0.9f);
        r.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad.data());
        r.DrawArrays(GL_TRIANGLES, 0, 6);
        GL(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", 0u});
        r.DisableVertexAttribArray(1);
        r.SwapBuffers(w.surface);
    }
}

} // namespace

const std::vector<SScene>& DepthScenes()
{
    static const std::vector<SScene> scenes = {
        {"depth-textures",
         "a depth, a packed depth-stencil and a cleared-only depth texture, each written in one frame and sampled "
         "in the next",
         &DepthTextures},
    };
    return scenes;
}
