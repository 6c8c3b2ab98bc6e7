// Scenes a user steps back and forth through, shaped like two kinds of application:
//  - a 2D game painting onto a canvas (a framebuffer texture it never clears after frame 1) through
//    clip shapes it draws into the stencil half of the canvas's packed depth-stencil renderbuffer,
//    clearing the stencil before each clip. Frame kReuse instead clips by the stencil the frame
//    before left, before its first clear. Its texture variant keeps the depth and stencil values in
//    a packed depth-stencil texture, clears both before each clip, draws each clip shape with the
//    depth test on, and shows the depths beside the canvas; frame kSampleFirst also stamps the
//    depths the frame before left onto the canvas before its first clear;
//  - a video mixer drawing, every frame, a background quad without blending over its whole
//    framebuffer texture, then two uploaded inputs blended over it, and showing the mix. Frame
//    kSmallBackground draws a background that leaves a border, and frame kNoBackground leaves the
//    background out, blending its inputs over the mix: both need the mix the frame before left.
//    Its pairs variant filters each input into one of three rotating pairs of textures, and mixes
//    the pair drawn two frames before.
#include "Scenes.h"

#include <GLES2/gl2ext.h>

using namespace scene;

namespace {

constexpr uint32_t kW = 64, kH = 48;
constexpr GLsizei kCanvasW = 48, kCanvasH = 40, kInput = 8;
constexpr int kReuse = 5, kSampleFirst = 7, kSmallBackground = 5, kNoBackground = 6;

// Every 20th frame from the first special one is special again, so that long runs hold some too.
bool Is(int f, int special) { return f >= special && (f - special) % 20 == 0; }

void Bind(CRecorder& r, GLuint framebuffer, GLsizei width, GLsizei height)
{
    GL(glBindFramebuffer)(GLenum(GL_FRAMEBUFFER), Name{"framebuffer", framebuffer});
    GL(glViewport)(0, 0, width, height);
}

// A texture of the size, nearest filtering; its pixels uploaded when given.
GLuint Texture(CRecorder& r, GLsizei width, GLsizei height, const uint8_t* pixels)
{
    GLuint texture = NewTexture(r);
    r.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, GL_UNSIGNED_BYTE, pixels);
    Nearest(r);
    return texture;
}

// Depths in red, their fine steps in green, half see-through.
GLuint DepthViewProgram(CRecorder& r)
{
    const char* vs = "attribute vec4 a_position;\nvarying vec2 v_uv;\n"
                     "void main() { gl_Position = a_position; v_uv = a_position.xy * 0.5 + 0.5; }\n";
    const char* fs = "precision mediump float;\nuniform sampler2D u_depth;\nvarying vec2 v_uv;\n"
                     "void main() { float d = texture2D(u_depth, v_uv).r;\n"
                     "  gl_FragColor = vec4(d, fract(d * 8.0), 1.0 - d, 0.5); }\n";
    return Program(r, vs, fs, {"a_position"});
}

// The depths of `depth` sampled over a part of the bound framebuffer.
void DepthView(CRecorder& r, GLuint program, GLuint depth, const std::vector<float>& quad)
{
    GL(glUseProgram)(Name{"program", program});
    GL(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", depth});
    r.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad.data());
    r.EnableVertexAttribArray(0);
    r.DrawArrays(GL_TRIANGLES, 0, 6);
}

// The texture over most of the window, on a cleared background; the depths of `depth` (when given)
// in a corner over it.
void Show(CRecorder& r, const SWindow& w, GLuint program, GLuint texture, int f, GLuint view = 0, GLuint depth = 0)
{
    Bind(r, 0, GLsizei(kW), GLsizei(kH));
    GL(glClearColor)(0.1f, 0.1f, 0.05f * float(f % 7), 1.0f);
    GL(glClear)(GLbitfield(GL_COLOR_BUFFER_BIT));
    GL(glUseProgram)(Name{"program", program});
    GL(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", texture});
    const std::vector<float> quad = Quad(-0.9f, -0.9f, 0.9f, 0.9f);
    r.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad.data());
    r.EnableVertexAttribArray(0);
    r.DrawArrays(GL_TRIANGLES, 0, 6);
    if (depth)
        DepthView(r, view, depth, Quad(0.4f, 0.4f, 0.9f, 0.9f));
    r.SwapBuffers(w.surface);
}

// A clip shape into the stencil (colours untouched), then a translucent sprite where it lies.
// `depths`: the depths are cleared with the stencil, and the clip shape writes them.
void ClippedSprite(CRecorder& r, GLuint color, int f, int use, bool clearFirst, bool depths = false)
{
    GL(glUseProgram)(Name{"program", color});
    GL(glEnable)(GLenum(GL_STENCIL_TEST));
    if (clearFirst) {
        GL(glStencilMask)(GLuint(0xFF));
        GL(glClearStencil)(0);
        if (depths) {
            GL(glDepthMask)(GLboolean(GL_TRUE));
            GL(glClearDepthf)(0.6f + 0.04f * float((f + use) % 10));
        }
        GL(glClear)(GLbitfield(GL_STENCIL_BUFFER_BIT | (depths ? GL_DEPTH_BUFFER_BIT : 0)));
        GL(glColorMask)(GLboolean(GL_FALSE), GLboolean(GL_FALSE), GLboolean(GL_FALSE), GLboolean(GL_FALSE));
        GL(glStencilFunc)(GLenum(GL_ALWAYS), 1 + use, GLuint(0xFF));
        GL(glStencilOp)(GLenum(GL_KEEP), GLenum(GL_KEEP), GLenum(GL_REPLACE));
        if (depths) {
            GL(glEnable)(GLenum(GL_DEPTH_TEST));
            GL(glDepthFunc)(GLenum(GL_ALWAYS));
        }
        const float d = 0.07f * float((f * 3 + use * 5) % 11);
        ColorQuad(r, Quad(-0.8f + d, -0.7f + 0.5f * d, 0.1f + d, 0.4f + 0.3f * d), 1.0f, 1.0f, 1.0f);
        if (depths)
            GL(glDisable)(GLenum(GL_DEPTH_TEST));
        GL(glColorMask)(GLboolean(GL_TRUE), GLboolean(GL_TRUE), GLboolean(GL_TRUE), GLboolean(GL_TRUE));
    }
    GL(glStencilFunc)(GLenum(GL_EQUAL), 1 + use, GLuint(0xFF));
    GL(glStencilOp)(GLenum(GL_KEEP), GLenum(GL_KEEP), GLenum(GL_KEEP));
    GL(glEnable)(GLenum(GL_BLEND));
    GL(glBlendFunc)(GLenum(GL_SRC_ALPHA), GLenum(GL_ONE_MINUS_SRC_ALPHA));
    const float e = 0.05f * float((f * 7 + use) % 13);
    ColorQuad(r, Quad(-0.9f + e, -0.9f + e, 0.5f + e, 0.6f), 0.1f * float(f % 10), 0.9f - 0.2f * float(use),
              0.08f * float((f + use) % 12), 0.45f);
    GL(glDisable)(GLenum(GL_BLEND));
    GL(glDisable)(GLenum(GL_STENCIL_TEST));
}

// `texture`: the depth and stencil values live in a packed depth-stencil texture, not a renderbuffer.
void StencilCanvas(CRecorder& r, int frames, bool texture = false)
{
    const SWindow w = Open(r, kW, kH);
    const GLuint color = ColorProgram(r);
    const GLuint show = TextureProgram(r);
    const GLuint view = texture ? DepthViewProgram(r) : 0;
    const GLuint canvas = Texture(r, kCanvasW, kCanvasH, nullptr);
    const GLuint framebuffer = FramebufferOf(r, canvas);
    GLuint depthStencil = 0, stamp = 0;
    if (texture) {
        depthStencil = NewTexture(r);
        r.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_STENCIL_OES, kCanvasW, kCanvasH, GL_UNSIGNED_INT_24_8_OES, nullptr);
        Nearest(r);
        for (GLenum attachment : {GLenum(GL_DEPTH_ATTACHMENT), GLenum(GL_STENCIL_ATTACHMENT)})
            GL(glFramebufferTexture2D)(GLenum(GL_FRAMEBUFFER), attachment, GLenum(GL_TEXTURE_2D),
                                       Name{"texture", depthStencil}, 0);
        stamp = FramebufferOf(r, canvas);  // the canvas alone, drawn into while its depths are sampled
    } else {
        GL(glGenRenderbuffers)(1, Array<GLuint>{&depthStencil, 1, "renderbuffer"});
        GL(glBindRenderbuffer)(GLenum(GL_RENDERBUFFER), Name{"renderbuffer", depthStencil});
        GL(glRenderbufferStorage)(GLenum(GL_RENDERBUFFER), GLenum(GL_DEPTH24_STENCIL8_OES), kCanvasW, kCanvasH);
        for (GLenum attachment : {GLenum(GL_DEPTH_ATTACHMENT), GLenum(GL_STENCIL_ATTACHMENT)})
            GL(glFramebufferRenderbuffer)(GLenum(GL_FRAMEBUFFER), attachment, GLenum(GL_RENDERBUFFER),
                                          Name{"renderbuffer", depthStencil});
    }
    GL(glClearColor)(0.2f, 0.3f, 0.4f, 1.0f);
    GL(glClear)(GLbitfield(GL_COLOR_BUFFER_BIT));
    for (int f = 1; f <= frames; ++f) {
        if (texture && Is(f, kSampleFirst)) {
            Bind(r, stamp, kCanvasW, kCanvasH);
            GL(glEnable)(GLenum(GL_BLEND));
            GL(glBlendFunc)(GLenum(GL_SRC_ALPHA), GLenum(GL_ONE_MINUS_SRC_ALPHA));
            DepthView(r, view, depthStencil, Quad(-0.6f, -0.6f, 0.6f, 0.2f));
            GL(glDisable)(GLenum(GL_BLEND));
        }
        Bind(r, framebuffer, kCanvasW, kCanvasH);
        if (Is(f, kReuse))
            ClippedSprite(r, color, f, 1, false, texture);  // the second clip of the frame before
        for (int use = 0; use < 2; ++use)
            ClippedSprite(r, color, f, use, true, texture);
        Show(r, w, show, canvas, f, view, texture ? depthStencil : 0);
    }
}

// `side`: the mix's width and height.
void Mixer(CRecorder& r, int frames, GLsizei side)
{
    const SWindow w = Open(r, kW, kH);
    // The inputs, opaque as video frames are, tinted and faded by u_tint.
    const char* vs = "attribute vec4 a_position;\nvarying vec2 v_uv;\n"
                     "void main() { gl_Position = a_position; v_uv = a_position.xy * 0.5 + 0.5; }\n";
    const char* fs = "precision mediump float;\nuniform sampler2D u_texture;\nuniform vec4 u_tint;\n"
                     "varying vec2 v_uv;\n"
                     "void main() { gl_FragColor = u_tint * vec4(texture2D(u_texture, v_uv).rgb, 1.0); }\n";
    const GLuint program = Program(r, vs, fs, {"a_position"});
    const Loc tint{REC_GL_NAMED(r, glGetUniformLocation, "location")(Name{"program", program}, Text{"u_tint"})};
    const GLuint show = TextureProgram(r);
    GLuint inputs[2] = {};
    for (int i = 0; i < 2; ++i)
        inputs[i] = Texture(r, kInput, kInput, Pattern(size_t(kInput) * kInput * 4, 50 + i).data());
    const GLuint background = Texture(r, kInput, kInput, Pattern(size_t(kInput) * kInput * 4, 60).data());
    const GLuint mix = Texture(r, side, side, nullptr);
    const GLuint framebuffer = FramebufferOf(r, mix);
    for (int f = 1; f <= frames; ++f) {
        for (int i = 0; i < 2; ++i) {
            GL(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", inputs[i]});
            const std::vector<uint8_t> picture = Pattern(size_t(kInput) * kInput * 4, f * 2 + i);
            r.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kInput, kInput, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
        }
        Bind(r, framebuffer, side, side);
        GL(glUseProgram)(Name{"program", program});
        if (!Is(f, kNoBackground)) {
            GL(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", background});
            GL(glUniform4f)(tint, 0.5f + 0.05f * float(f % 9), 0.6f, 0.7f, 1.0f);
            const float edge = Is(f, kSmallBackground) ? 0.8f : 1.0f;
            const std::vector<float> quad = Quad(-edge, -edge, edge, edge);
            r.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad.data());
            r.EnableVertexAttribArray(0);
            r.DrawArrays(GL_TRIANGLES, 0, 6);
        }
        // The first input over the whole mix, the second over a part of it.
        GL(glEnable)(GLenum(GL_BLEND));
        GL(glBlendFunc)(GLenum(GL_SRC_ALPHA), GLenum(GL_ONE_MINUS_SRC_ALPHA));
        for (int i = 0; i < 2; ++i) {
            GL(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", inputs[i]});
            GL(glUniform4f)(tint, 1.0f, 0.8f + 0.2f * float(i), 0.9f, 0.6f);
            const float d = 0.04f * float((f + 3 * i) % 9);
            const std::vector<float> quad =
                i == 0 ? Quad(-1.0f, -1.0f, 1.0f, 1.0f) : Quad(-0.6f + d, -0.5f, 0.8f, 0.7f - d);
            r.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad.data());
            r.EnableVertexAttribArray(0);
            r.DrawArrays(GL_TRIANGLES, 0, 6);
        }
        GL(glDisable)(GLenum(GL_BLEND));
        Show(r, w, show, mix, f);
    }
}

// A video mixer whose filters draw each frame's input, through two passes, into one of three
// rotating pairs of framebuffer textures, and whose mix blends the pair drawn two frames before over
// its background: every frame start from the second on holds textures the GPU drew that the frame
// reads, yet what a frame shows comes from the inputs uploaded in the two frames before. Frame
// kBorderedFilter's first filter leaves a border of what its pair held from three frames before.
void MixerPairs(CRecorder& r, int frames)
{
    constexpr GLsizei kSide = 32;
    constexpr int kBorderedFilter = 7;
    const SWindow w = Open(r, kW, kH);
    const GLuint show = TextureProgram(r);
    const GLuint input = Texture(r, kInput, kInput, Pattern(size_t(kInput) * kInput * 4, 70).data());
    const GLuint background = Texture(r, kInput, kInput, Pattern(size_t(kInput) * kInput * 4, 71).data());
    GLuint pairs[3][2] = {}, pairFramebuffers[3][2] = {};
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < 2; ++i) {
            pairs[p][i] = Texture(r, kInput, kInput, nullptr);
            pairFramebuffers[p][i] = FramebufferOf(r, pairs[p][i]);
        }
    const GLuint mix = Texture(r, kSide, kSide, nullptr);
    const GLuint framebuffer = FramebufferOf(r, mix);
    auto draw = [&](GLuint texture, const std::vector<float>& quad) {
        GL(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", texture});
        r.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad.data());
        r.EnableVertexAttribArray(0);
        r.DrawArrays(GL_TRIANGLES, 0, 6);
    };
    const std::vector<float> whole = Quad(-1.0f, -1.0f, 1.0f, 1.0f);
    for (int f = 1; f <= frames; ++f) {
        GL(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", input});
        const std::vector<uint8_t> picture = Pattern(size_t(kInput) * kInput * 4, 80 + f);
        r.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kInput, kInput, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
        GL(glUseProgram)(Name{"program", show});
        const int p = f % 3;
        for (int i = 0; i < 2; ++i) {
            Bind(r, pairFramebuffers[p][i], kInput, kInput);
            const bool bordered = i == 0 && f == kBorderedFilter;
            draw(i == 0 ? input : pairs[p][0], bordered ? Quad(-0.75f, -0.75f, 0.75f, 0.75f) : whole);
        }
        Bind(r, framebuffer, kSide, kSide);
        draw(background, whole);
        GL(glEnable)(GLenum(GL_BLEND));
        GL(glBlendFunc)(GLenum(GL_SRC_ALPHA), GLenum(GL_ONE));
        draw(pairs[(f + 1) % 3][1], Quad(-0.7f, -0.6f, 0.8f, 0.7f));
        GL(glDisable)(GLenum(GL_BLEND));
        Show(r, w, show, mix, f);
    }
}

} // namespace

const std::vector<SScene>& StepScenes()
{
    static const std::vector<SScene> scenes = {
        {"stencil-canvas-8",
         "a canvas painted through stencil clips in its packed depth-stencil renderbuffer, each cleared first; "
         "frame 5 clips by the frame before's stencil, 8 frames",
         [](CRecorder& r) { StencilCanvas(r, 8); }},
        {"mixer-8",
         "a background drawn over a framebuffer texture, two inputs blended over it; frame 5's background leaves "
         "a border, frame 6 has none, 8 frames",
         [](CRecorder& r) { Mixer(r, 8, 32); }},
        {"mixer-pairs-10",
         "a mixer blending the filter output drawn two frames before, in three rotating pairs of framebuffer "
         "textures, over its background; frame 7's first filter leaves a border, 10 frames",
         [](CRecorder& r) { MixerPairs(r, 10); }},
        {"stencil-canvas-texture-10",
         "the stencil canvas with its depth and stencil values in a packed depth-stencil texture, both cleared "
         "before each clip, its depths shown; frame 5 clips by the frame before's stencil, frame 7 stamps the "
         "frame before's depths onto the canvas first, 10 frames",
         [](CRecorder& r) { StencilCanvas(r, 10, true); }},
        {"stencil-canvas", "the stencil canvas workload: 150 frames", [](CRecorder& r) { StencilCanvas(r, 150); }},
        {"stencil-canvas-texture", "the stencil canvas workload in a packed depth-stencil texture: 150 frames",
         [](CRecorder& r) { StencilCanvas(r, 150, true); }},
        {"mixer", "the mixer workload: 100 frames of a 512 x 512 mix", [](CRecorder& r) { Mixer(r, 100, 512); }},
    };
    return scenes;
}
