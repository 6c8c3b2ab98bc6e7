#pragma once
// The scenes xqft-record plays: a table of name, purpose, the function that plays it and its API.
// Every scene has at least three frames (replay starts from a restore from frame 2 on) and makes no
// pixel-changing call after a frame's last draw. The ES 1.1 scenes (named es1-...) set inside every
// frame what a restore at a frame's start does not send: materials, texture environments, the
// client arrays and the other state they use of that kind (but for es1-leftover, on purpose).
#include "Recorder.h"

#include <string>
#include <vector>

struct SScene
{
    const char* name;
    const char* what;
    void (*play)(CRecorder& r);
    int api = kEsVersion2;  // kEsVersion1: an ES 1.1 context
};

const std::vector<SScene>& Scenes();
// The ES 1.1 scenes (Es1Scenes.cpp), listed after the ES 2.0 ones.
const std::vector<SScene>& Es1Scenes();
// The extension scenes of both APIs (ExtScenes.cpp).
const std::vector<SScene>& ExtScenes();
// The uploads from wider rows and the objects made in every frame (UnpackScenes.cpp).
const std::vector<SScene>& UnpackScenes();
// Calls a device took that the replay follows as the tracked state does (LenientScenes.cpp).
const std::vector<SScene>& LenientScenes();
// The video-pipeline scenes (PipelineScenes.cpp).
const std::vector<SScene>& PipelineScenes();
// Depth textures the GPU writes, sampled in later frames (DepthScenes.cpp).
const std::vector<SScene>& DepthScenes();
// Shaders shared by programs, deleted while attached (ShaderScenes.cpp).
const std::vector<SScene>& ShaderScenes();
// Textures an earlier pass left on the host, deleted or given other parameters (HeldScenes.cpp).
const std::vector<SScene>& HeldScenes();
// A game's canvas clipped through its stencil, and a video mixer, stepped through (StepScenes.cpp).
const std::vector<SScene>& StepScenes();
// A toolkit's GL area and scrolling icon view, three contexts of one share group (ToolkitScenes.cpp).
const std::vector<SScene>& ToolkitScenes();
// Images a frame's start holds besides texture colours: the window, renderbuffers (StartScenes.cpp).
const std::vector<SScene>& StartScenes();
// The random scene (RandomScene.cpp).
const std::vector<SScene>& RandomScenes();
// State the analysis draws must leave as found: separate blend factors, a program deleted in use
// (AnalysisScenes.cpp).
const std::vector<SScene>& AnalysisScenes();
// Reads of pixels under a pack alignment that pads the rows (ReadBackScenes.cpp).
const std::vector<SScene>& ReadBackScenes();
// The rebuild rules' scene (RuleScenes.cpp), listed last.
const std::vector<SScene>& RuleScenes();

// Shared by the scenes.
namespace scene {
#define GL(fn) REC_GL(r, fn)
#define GL1(fn) REC_GL1(r, fn)

struct SWindow
{
    EGLContext context;
    EGLSurface surface;
};
// eglGetDisplay ... eglMakeCurrent of one window surface of the given size (a context of the
// recorder's API), and its viewport. With logDisplay false the log lacks the eglGetDisplay.
SWindow Open(CRecorder& r, uint32_t width, uint32_t height, uint32_t windowHandle = 0x55, bool logDisplay = true);

// A linked program of the two sources, with attribute names bound to locations 0, 1, ...
GLuint Program(CRecorder& r, const char* vertex, const char* fragment, std::initializer_list<const char*> attributes);

// The program that draws a texture over a quad: a_position (vec2 or vec4), u_texture on unit 0, the
// quad's clip-space corners mapped to texture coordinates 0..1.
GLuint TextureProgram(CRecorder& r);

// The vertex and fragment sources most scenes draw with: a_position (vec4) and a_color (vec4).
extern const char* const kColorVertex;
extern const char* const kColorFragment;

// The colour program: kColorVertex and kColorFragment with a_position on 0 and a_color on 1, the
// locations ColorQuad feeds. Most scenes draw with it; this keeps its attribute bindings in one place.
GLuint ColorProgram(CRecorder& r);

// The sprite program, made and put in use: a_position and a_texcoord (vec2 each), u_texture on unit 0
// tinted by u_color; the location of u_color. The sprite and toolkit workloads draw with the same one.
Loc SpriteProgram(CRecorder& r);

// Bytes of a repeatable pattern (texture and buffer contents).
std::vector<uint8_t> Pattern(size_t bytes, int seed);

// Two triangles covering the rectangle (x0, y0)-(x1, y1) in clip space, as 6 x (x, y).
std::vector<float> Quad(float x0, float y0, float x1, float y1);

// The sprite scenes' quad d of frame f, written to v as 4 x (x, y, u, v) for a triangle strip: a 12 x 10
// grid whose cells sway a little from frame to frame.
void SpriteQuad(int f, int d, float* v);

// Draws the quad (Quad's six corners) with the program in use, attribute 0 from a client array: the
// scenes' one way to draw a textured quad, so their calls for it stay alike.
void DrawQuad(CRecorder& r, const std::vector<float>& quad);

// A texture name generated and bound to GL_TEXTURE_2D, through the current context's API: how nearly
// every scene's texture starts.
GLuint NewTexture(CRecorder& r);

// Nearest filtering, both ways, for the texture bound to GL_TEXTURE_2D, through the current context's
// API: shared by the ES 1.1 and ES 2.0 scenes, which filter most of their textures so.
void Nearest(CRecorder& r);

// ES 2.0: a framebuffer made and bound, the texture (level 0 of a 2D one) its colour attachment 0;
// its name. The scenes that draw into a texture make their framebuffer so.
GLuint FramebufferOf(CRecorder& r, GLuint texture);

// ES 1.1: the projection and model-view matrices loaded with identity, the model-view one current:
// the ES 1.1 scenes draw their quads in clip space under it.
void IdentityMatrices(CRecorder& r);

// Draws a quad of one colour with the colour program (attribute 0 from a client array, attribute 1
// constant).
void ColorQuad(CRecorder& r, const std::vector<float>& quad, float red, float green, float blue, float alpha = 1.0f);
} // namespace scene
