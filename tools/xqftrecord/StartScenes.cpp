// Images a frame's start holds besides the colours of textures: the window's colours drawn over
// without a clear from frame to frame, a colour renderbuffer cleared in one frame and copied from in
// the next, and (ES 1.1) a framebuffer a later frame attaches a depth renderbuffer to, which a
// restore of the frame before must not keep.
#include "Scenes.h"

using namespace scene;

namespace {

constexpr uint32_t kW = 64, kH = 48;

// Frame 1 clears the window red and draws a quad; frames 2 and 3 each draw another quad without a
// clear: each frame shows what the frames before it left.
void WindowKept(CRecorder& r)
{
    const SWindow w = Open(r, kW, kH);
    const GLuint program = ColorProgram(r);
    GL(glUseProgram)(Name{"program", program});
    for (int f = 1; f <= 3; ++f) {
        if (f == 1) {
            GL(glClearColor)(1.0f, 0.0f, 0.0f, 1.0f);
            GL(glClear)(GLbitfield(GL_COLOR_BUFFER_BIT));
        }
        const float x = -0.9f + 0.6f * float(f - 1);
        ColorQuad(r, Quad(x, -0.5f, x + 0.5f, 0.5f), 0.0f, 0.3f * float(f), 1.0f);
        r.SwapBuffers(w.surface);
    }
}

// A framebuffer of one colour renderbuffer, cleared red in frame 1. Frame 2 copies it into a
// texture and draws that; frame 3 draws a quad into it (blending off), then copies and draws it
// again: around the quad the copy holds frame 1's red.
void RenderbufferCopied(CRecorder& r)
{
    constexpr GLsizei kSide = 16;
    const SWindow w = Open(r, kW, kH);
    const GLuint colorProgram = ColorProgram(r);
    const GLuint textureProgram = TextureProgram(r);
    GLuint texture = 0, renderbuffer = 0, framebuffer = 0;
    texture = NewTexture(r);
    Nearest(r);
    GL(glGenRenderbuffers)(1, Array<GLuint>{&renderbuffer, 1, "renderbuffer"});
    GL(glBindRenderbuffer)(GLenum(GL_RENDERBUFFER), Name{"renderbuffer", renderbuffer});
    GL(glRenderbufferStorage)(GLenum(GL_RENDERBUFFER), GLenum(GL_RGBA4), kSide, kSide);
    GL(glGenFramebuffers)(1, Array<GLuint>{&framebuffer, 1, "framebuffer"});
    GL(glBindFramebuffer)(GLenum(GL_FRAMEBUFFER), Name{"framebuffer", framebuffer});
    GL(glFramebufferRenderbuffer)(GLenum(GL_FRAMEBUFFER), GLenum(GL_COLOR_ATTACHMENT0), GLenum(GL_RENDERBUFFER),
                                  Name{"renderbuffer", renderbuffer});
    for (int f = 1; f <= 3; ++f) {
        GL(glBindFramebuffer)(GLenum(GL_FRAMEBUFFER), Name{"framebuffer", framebuffer});
        GL(glViewport)(0, 0, kSide, kSide);
        if (f == 1) {
            GL(glClearColor)(1.0f, 0.0f, 0.0f, 1.0f);
            GL(glClear)(GLbitfield(GL_COLOR_BUFFER_BIT));
        }
        if (f == 3) {
            GL(glUseProgram)(Name{"program", colorProgram});
            ColorQuad(r, Quad(-0.5f, -0.5f, 0.5f, 0.5f), 0.0f, 1.0f, 0.0f);
        }
        if (f >= 2) {
            GL(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", texture});
            GL(glCopyTexImage2D)(GLenum(GL_TEXTURE_2D), 0, GLenum(GL_RGBA), 0, 0, kSide, kSide, 0);
        }
        GL(glBindFramebuffer)(GLenum(GL_FRAMEBUFFER), Name{"framebuffer", 0});
        GL(glViewport)(0, 0, GLsizei(kW), GLsizei(kH));
        GL(glClearColor)(0.2f, 0.2f, 0.3f, 1.0f);
        GL(glClear)(GLbitfield(GL_COLOR_BUFFER_BIT));
        if (f >= 2) {
            GL(glUseProgram)(Name{"program", textureProgram});
            const std::vector<float> quad = Quad(-0.8f, -0.8f, 0.8f, 0.8f);
            DrawQuad(r, quad);
        } else {
            GL(glUseProgram)(Name{"program", colorProgram});
            ColorQuad(r, Quad(-0.3f, -0.3f, 0.3f, 0.3f), 1.0f, 1.0f, 0.0f);
        }
        r.SwapBuffers(w.surface);
    }
}

// ES 1.1: framebuffer 1 holds a texture's colours. Frame 2 clears it and draws green into it with
// the depth test on (it has no depth buffer: every fragment passes), and shows it; frame 3 attaches
// a depth renderbuffer cleared to 0 and shows the texture. A restore of frame 2 after frame 3's
// pass must not keep that renderbuffer attached, which would hide the green quad.
void Es1LaterAttachment(CRecorder& r)
{
    using GenNames = void (*)(GLsizei, GLuint*);
    using BindObject = void (*)(GLenum, GLuint);
    using Texture2D = void (*)(GLenum, GLenum, GLenum, GLuint, GLint);
    using Storage = void (*)(GLenum, GLenum, GLsizei, GLsizei);
    using Renderbuffer = void (*)(GLenum, GLenum, GLenum, GLuint);
    constexpr GLenum kFramebuffer = 0x8D40, kRenderbuffer = 0x8D41, kColorAttachment0 = 0x8CE0,
                     kDepthAttachment = 0x8D00, kDepth16 = 0x81A5;
    constexpr GLsizei kSide = 16;
    const SWindow w = Open(r, kW, kH);
    GLuint texture = 0, framebuffer = 0, renderbuffer = 0;
    for (int f = 1; f <= 3; ++f) {
        IdentityMatrices(r);
        GL1(glTexEnvi)(GLenum(GL_TEXTURE_ENV), GLenum(GL_TEXTURE_ENV_MODE), GLint(GL_REPLACE));
        if (f == 1) {
            texture = NewTexture(r);
            r.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSide, kSide, GL_UNSIGNED_BYTE, nullptr);
            Nearest(r);
            GL1(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", 0});
            REC_EXT(r, glGenFramebuffersOES, GenNames)(1, Array<GLuint>{&framebuffer, 1, "framebuffer"});
            REC_EXT(r, glBindFramebufferOES, BindObject)(kFramebuffer, Name{"framebuffer", framebuffer});
            REC_EXT(r, glFramebufferTexture2DOES, Texture2D)(kFramebuffer, kColorAttachment0, GLenum(GL_TEXTURE_2D),
                                                            Name{"texture", texture}, 0);
        }
        if (f == 2) {
            REC_EXT(r, glBindFramebufferOES, BindObject)(kFramebuffer, Name{"framebuffer", framebuffer});
            GL1(glViewport)(0, 0, kSide, kSide);
            GL1(glClearColor)(0.0f, 0.0f, 0.4f, 1.0f);
            GL1(glClear)(GLbitfield(GL_COLOR_BUFFER_BIT));
            GL1(glEnable)(GLenum(GL_DEPTH_TEST));
            const std::vector<float> quad = Quad(-0.6f, -0.6f, 0.6f, 0.6f);
            r.VertexPointer(2, GL_FLOAT, 0, quad.data());
            r.EnableClientState(GL_VERTEX_ARRAY);
            GL1(glColor4f)(0.0f, 1.0f, 0.0f, 1.0f);
            r.DrawArrays(GL_TRIANGLES, 0, 6);
            GL1(glDisable)(GLenum(GL_DEPTH_TEST));
        }
        if (f == 3) {
            REC_EXT(r, glGenRenderbuffersOES, GenNames)(1, Array<GLuint>{&renderbuffer, 1, "renderbuffer"});
            REC_EXT(r, glBindRenderbufferOES, BindObject)(kRenderbuffer, Name{"renderbuffer", renderbuffer});
            REC_EXT(r, glRenderbufferStorageOES, Storage)(kRenderbuffer, kDepth16, kSide, kSide);
            REC_EXT(r, glBindFramebufferOES, BindObject)(kFramebuffer, Name{"framebuffer", framebuffer});
            REC_EXT(r, glFramebufferRenderbufferOES, Renderbuffer)(kFramebuffer, kDepthAttachment, kRenderbuffer,
                                                                  Name{"renderbuffer", renderbuffer});
            GL1(glClearDepthf)(0.0f);
            GL1(glClear)(GLbitfield(GL_DEPTH_BUFFER_BIT));
            GL1(glClearDepthf)(1.0f);
        }
        REC_EXT(r, glBindFramebufferOES, BindObject)(kFramebuffer, Name{"framebuffer", 0});
        GL1(glViewport)(0, 0, GLsizei(kW), GLsizei(kH));
        GL1(glClearColor)(0.3f, 0.3f, 0.3f, 1.0f);
        GL1(glClear)(GLbitfield(GL_COLOR_BUFFER_BIT));
        GL1(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", texture});
        GL1(glEnable)(GLenum(GL_TEXTURE_2D));
        const std::vector<float> uv = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
        r.TexCoordPointer(2, GL_FLOAT, 0, uv.data());
        r.EnableClientState(GL_TEXTURE_COORD_ARRAY);
        const std::vector<float> shown = Quad(-0.8f, -0.8f, 0.8f, 0.8f);
        r.VertexPointer(2, GL_FLOAT, 0, shown.data());
        r.EnableClientState(GL_VERTEX_ARRAY);
        GL1(glColor4f)(1.0f, 1.0f, 1.0f, 1.0f);
        r.DrawArrays(GL_TRIANGLES, 0, 6);
        r.DisableClientState(GL_TEXTURE_COORD_ARRAY);
        GL1(glDisable)(GLenum(GL_TEXTURE_2D));
        r.SwapBuffers(w.surface);
    }
}

} // namespace

const std::vector<SScene>& StartScenes()
{
    static const std::vector<SScene> scenes = {
        {"window-kept", "frame 1 clears the window red and draws a quad, frames 2 and 3 draw one more each, no clear",
         &WindowKept},
        {"renderbuffer-copied",
         "a colour renderbuffer cleared red in frame 1, copied into a texture and drawn in frames 2 and 3 (frame 3 "
         "draws a quad into it first)",
         &RenderbufferCopied},
        {"es1-later-attachment",
         "ES 1.1: green drawn into a framebuffer with the depth test on in frame 2; frame 3 attaches a depth "
         "renderbuffer cleared to 0",
         &Es1LaterAttachment, 1},
    };
    return scenes;
}
