// Textures an analysis finds on the host from an earlier pass: a deleted one that reorders the
// tracked table, and one whose parameters change while its image stays. Each frame, analysed after
// a later or an earlier one, must show what it shows alone.
#include "Scenes.h"

using namespace scene;

namespace {

constexpr uint32_t kW = 48, kH = 32;
constexpr GLsizei kSide = 16;

void DrawTexture(CRecorder& r, GLuint program, GLuint texture, const std::vector<float>& quad)
{
    GL(glUseProgram)(Name{"program", program});
    GL(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", texture});
    DrawQuad(r, quad);
}

// Frame 1 makes t1 (with pixels), t2 and t3 (storage without pixels) and shows t1; frame 2 shows t1,
// deletes it and gives a new t4 storage without pixels; frame 3 clears t4 through a framebuffer
// and shows it. The delete moves t3 into t1's place in the tracked table: frame 3 after frame 1
// finds t3 where t4 now is, both without pixels.
void DeletedReorders(CRecorder& r)
{
    const SWindow w = Open(r, kW, kH);
    const GLuint program = TextureProgram(r);
    GLuint t[3] = {}, t4 = 0, framebuffer = 0;
    GL(glGenTextures)(3, Array<GLuint>{t, 3, "texture"});
    for (int i = 0; i < 3; ++i) {
        GL(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", t[i]});
        const std::vector<uint8_t> pixels = Pattern(size_t(kSide) * kSide * 4, 5);
        r.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSide, kSide, GL_UNSIGNED_BYTE, i == 0 ? pixels.data() : nullptr);
        Nearest(r);
    }
    GL(glGenFramebuffers)(1, Array<GLuint>{&framebuffer, 1, "framebuffer"});
    for (int f = 1; f <= 3; ++f) {
        GL(glClearColor)(0.1f, 0.2f, 0.1f * float(f), 1.0f);
        GL(glClear)(GLbitfield(GL_COLOR_BUFFER_BIT));
        if (f < 3) {
            DrawTexture(r, program, t[0], Quad(-0.8f, -0.8f, 0.1f * float(f), 0.8f));
        } else {
            GL(glBindFramebuffer)(GLenum(GL_FRAMEBUFFER), Name{"framebuffer", framebuffer});
            GL(glFramebufferTexture2D)(GLenum(GL_FRAMEBUFFER), GLenum(GL_COLOR_ATTACHMENT0), GLenum(GL_TEXTURE_2D),
                                       Name{"texture", t4}, 0);
            GL(glViewport)(0, 0, kSide, kSide);
            GL(glClearColor)(0.9f, 0.6f, 0.1f, 1.0f);
            GL(glClear)(GLbitfield(GL_COLOR_BUFFER_BIT));
            GL(glBindFramebuffer)(GLenum(GL_FRAMEBUFFER), Name{"framebuffer", 0u});
            GL(glViewport)(0, 0, GLsizei(kW), GLsizei(kH));
            DrawTexture(r, program, t4, Quad(-0.5f, -0.7f, 0.6f, 0.7f));
        }
        if (f == 2) {
            GL(glDeleteTextures)(1, Array<GLuint>{&t[0], 1, "texture"});
            t4 = NewTexture(r);
            r.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSide, kSide, GL_UNSIGNED_BYTE, nullptr);
            Nearest(r);
        }
        r.SwapBuffers(w.surface);
    }
}

// A 2 x 2 texture drawn magnified in every frame, nearest until frame 3 switches it to linear
// before its draw: frame 2 after frame 3 holds the same image with other parameters.
void ParametersChange(CRecorder& r)
{
    const SWindow w = Open(r, kW, kH);
    const GLuint program = TextureProgram(r);
    GLuint texture = NewTexture(r);
    const uint8_t pixels[16] = {250, 20, 20, 255, 20, 250, 20, 255, 20, 20, 250, 255, 240, 240, 240, 255};
    r.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, GL_UNSIGNED_BYTE, pixels);
    Nearest(r);
    GL(glTexParameteri)(GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_WRAP_S), GLint(GL_CLAMP_TO_EDGE));
    GL(glTexParameteri)(GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_WRAP_T), GLint(GL_CLAMP_TO_EDGE));
    for (int f = 1; f <= 4; ++f) {
        GL(glClearColor)(0.1f, 0.1f, 0.1f * float(f), 1.0f);
        GL(glClear)(GLbitfield(GL_COLOR_BUFFER_BIT));
        if (f == 3) {
            GL(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", texture});
            GL(glTexParameteri)(GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_MIN_FILTER), GLint(GL_LINEAR));
            GL(glTexParameteri)(GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_MAG_FILTER), GLint(GL_LINEAR));
        }
        DrawTexture(r, program, texture, Quad(-0.9f, -0.9f, 0.9f, 0.9f));
        r.SwapBuffers(w.surface);
    }
}

// A new kSide x kSide RGBA texture of a pattern, sampled nearest, left bound.
GLuint PatternTexture(CRecorder& r)
{
    GLuint texture = NewTexture(r);
    const std::vector<uint8_t> pixels = Pattern(size_t(kSide) * kSide * 4, 7);
    r.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSide, kSide, GL_UNSIGNED_BYTE, pixels.data());
    Nearest(r);
    return texture;
}

// Context c shares b, which shares the window's context a; b is destroyed before c is first made
// current, and the three contexts' group lives on in a and c. Frame 2 draws a's texture from c and
// changes it there; frames 1 and 3 draw it from a.
void ShareChainMiddleGone(CRecorder& r)
{
    const SWindow w = Open(r, kW, kH);
    const GLuint program = TextureProgram(r);
    const GLuint texture = PatternTexture(r);
    const EGLContext b = r.CreateContext(true, w.context);
    const EGLContext c = r.CreateContext(true, b);
    r.DestroyContext(b);
    for (int f = 1; f <= 3; ++f) {
        if (f > 1)
            r.MakeCurrent(w.surface, f == 2 ? c : w.context);
        GL(glClearColor)(0.1f * float(f), 0.2f, 0.3f, 1.0f);
        GL(glClear)(GLbitfield(GL_COLOR_BUFFER_BIT));
        if (f == 2) {
            GL(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", texture});
            const std::vector<uint8_t> patch = Pattern(8 * 8 * 4, 11);
            r.TexSubImage2D(GL_TEXTURE_2D, 0, 4, 4, 8, 8, GL_RGBA, GL_UNSIGNED_BYTE, patch.data());
        }
        DrawTexture(r, program, texture, Quad(-0.8f, -0.8f, 0.2f * float(f), 0.8f));
        r.SwapBuffers(w.surface);
    }
}

// The window's context a draws texture t in frame 1. In frame 2 context b, sharing a's objects,
// deletes t, makes a new texture under its name and draws that. a still holds the first texture
// bound without a name: frame 3 draws from a without binding anything and shows it again.
void OrphanSampled(CRecorder& r)
{
    const SWindow w = Open(r, kW, kH);
    const GLuint program = TextureProgram(r);
    const GLuint texture = PatternTexture(r);
    const EGLContext b = r.CreateContext(true, w.context);
    const std::vector<float> quad = Quad(-0.8f, -0.8f, 0.8f, 0.8f);
    for (int f = 1; f <= 3; ++f) {
        if (f > 1)
            r.MakeCurrent(w.surface, f == 2 ? b : w.context);
        GL(glClearColor)(0.1f * float(f), 0.2f, 0.3f, 1.0f);
        GL(glClear)(GLbitfield(GL_COLOR_BUFFER_BIT));
        if (f == 2) {
            GL(glDeleteTextures)(1, Array<GLuint>{&texture, 1, "texture"});
            GL(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", texture});  // a new texture
            const std::vector<uint8_t> other = Pattern(size_t(kSide) * kSide * 4, 11);
            r.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSide, kSide, GL_UNSIGNED_BYTE, other.data());
            Nearest(r);
        }
        if (f == 3) {
            r.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad.data());
            r.DrawArrays(GL_TRIANGLES, 0, 6);
        } else {
            DrawTexture(r, program, texture, quad);
        }
        r.SwapBuffers(w.surface);
    }
}

} // namespace

const std::vector<SScene>& HeldScenes()
{
    static const std::vector<SScene> scenes = {
        {"held-deleted",
         "three textures, the first deleted in frame 2 and a new one made, cleared through a framebuffer in "
         "frame 3",
         &DeletedReorders},
        {"held-parameters", "a 2 x 2 texture drawn magnified, nearest, switched to linear in frame 3",
         &ParametersChange},
        {"share-chain-middle-gone",
         "a context sharing one that shares the window's context, the middle one destroyed: the three share "
         "one texture",
         &ShareChainMiddleGone},
        {"orphan-sampled",
         "a texture deleted from a sharing context while the window's context holds it bound, drawn from there "
         "after",
         &OrphanSampled},
    };
    return scenes;
}
