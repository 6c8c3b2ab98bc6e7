// The random scene's ES 1.1 frames: a few fixed-function actions on a context of their own that
// shares nothing, drawing into the window. Each frame sets at its start what a restore does not send
// (the texture environment, the texture-coordinate array's switch, UnsentState), and each draw its
// arrays and their pointers.
#include "RandomScene.h"

#include <iterator>

using namespace scene;

namespace randomscene {

namespace {

// Named enum values that the REC_EXT calls below pass to the OES framebuffer entry points; kEtc1
// is only compared with the formats recorded in SFixedState.
constexpr GLenum kFramebuffer = 0x8D40, kRenderbuffer = 0x8D41, kColour0 = 0x8CE0, kDepthAttachment = 0x8D00,
                 kDepth16 = 0x81A5, kComplete = 0x8CD5, kEtc1 = 0x8D64;
using GenNames = void (*)(GLsizei, GLuint*);
using ConstNames = void (*)(GLsizei, const GLuint*);
using BindObject = void (*)(GLenum, GLuint);
using Storage = void (*)(GLenum, GLenum, GLsizei, GLsizei);
using Texture2D = void (*)(GLenum, GLenum, GLenum, GLuint, GLint);
using Renderbuffer = void (*)(GLenum, GLenum, GLenum, GLuint);
using Status = GLenum (*)(GLenum);

} // namespace

// Binds `framebuffer` (0 is the window) and sets the viewport to match. The bind is skipped when
// SFixedState already records that binding, except for a redundant re-send one time in ten. The
// viewport is 16 square for a framebuffer, since MakeFixedFramebuffer only makes 16 x 16 colour
// textures, and the window's side otherwise; for example, with windowSide 37 it is 0, 0, 37, 37.
void FixedTarget(CGenerator& g, GLuint framebuffer)
{
    CRecorder& r = g.r;
    SFixedState& s = g.m.fixed;
    // The tracked binding is updated even when the call is skipped, so a later call with the same
    // name sends nothing.
    if (s.framebuffer != framebuffer || g.rng.Chance(10))
        REC_EXT(r, glBindFramebufferOES, BindObject)(kFramebuffer, Name{"framebuffer", framebuffer});
    s.framebuffer = framebuffer;
    // A negative viewportSide means the context's viewport is not yet known, so the early return
    // needs a side that StartFixedFrame or an earlier call has recorded.
    if (framebuffer == 0 && g.keepViewport && s.viewportSide >= 0)
        return;  // the window drawn through the viewport the context holds
    const GLsizei side = framebuffer ? 16 : g.m.windowSide;
    GL1(glViewport)(0, 0, side, side);
    s.viewportSide = side;
}

// Falls back to the window when the bound framebuffer is no longer in the map or is marked not
// usable. That happens when it was incomplete when made, or when DeleteFixedTexture removed its
// colour texture. Each draw or clear calls this first.
void UsableTarget(CGenerator& g)
{
    SFixedState& s = g.m.fixed;
    const auto it = s.framebuffers.find(s.framebuffer);
    if (s.framebuffer && (it == s.framebuffers.end() || !it->second.second))
        FixedTarget(g, 0);
}

// Sends glClientActiveTexture only when the tracked unit differs. StartFixedFrame, EndFixedFrame
// and FixedTextureCalls move it on purpose.
void FixedClientUnit(CGenerator& g, GLenum unit)
{
    if (g.m.fixed.clientUnit != unit) {
        g.r.ClientActiveTexture(unit);
        g.m.fixed.clientUnit = unit;
    }
}

// `known` is a three-way switch: -1 unknown, 0 off, 1 on. Because -1 never equals int8_t(on), the
// first call after StartFixedFrame resets it always sends the enable or disable.
void FixedClientState(CGenerator& g, GLenum array, int8_t& known, bool on)
{
    // The texture-coordinate array's switch belongs to the client's active unit, so unit 0 is made
    // active before it is read or set.
    if (array == GL_TEXTURE_COORD_ARRAY)
        FixedClientUnit(g, GL_TEXTURE0);
    if (known == int8_t(on))
        return;
    if (on)
        g.r.EnableClientState(array);
    else
        g.r.DisableClientState(array);
    known = int8_t(on);
}

// Binds GL_ARRAY_BUFFER only when the tracked binding differs. A name of 0 makes the following
// pointers client addresses rather than offsets.
void FixedArrayBuffer(CGenerator& g, GLuint name)
{
    if (g.m.fixed.arrayBuffer != name) {
        g.r.BindBuffer(GL_ARRAY_BUFFER, name);
        g.m.fixed.arrayBuffer = name;
    }
}

namespace {


// `whole`: the depth and stencil images too, as the first frame on a window clears them (their
// contents are not defined before), every channel written: a colour or depth mask an earlier frame
// left would keep undefined pixels (the host's stale memory) in the image.
bool FixedClearOf(CGenerator& g, bool whole)
{
    // Makes sure the clear lands in the window or a complete framebuffer, not a dropped one.
    CRecorder& r = g.r;
    UsableTarget(g);
    if (whole) {
        GL1(glColorMask)(GLboolean(GL_TRUE), GLboolean(GL_TRUE), GLboolean(GL_TRUE), GLboolean(GL_TRUE));
        GL1(glDepthMask)(GLboolean(GL_TRUE));
    }
    GL1(glClearColor)(g.rng.Unit(), g.rng.Unit(), g.rng.Unit(), 1.0f);
    // Depth is cleared half the time, and always on a whole clear. Stencil is cleared only on a
    // whole clear.
    const bool depth = g.rng.Chance(50) || whole;
    GL1(glClear)(GLbitfield(GL_COLOR_BUFFER_BIT | (depth ? GL_DEPTH_BUFFER_BIT : 0) |
                            (whole ? GL_STENCIL_BUFFER_BIT : 0)));
    return true;
}

// The es1-clear action: a partial clear that keeps whatever masks earlier actions left.
bool FixedClear(CGenerator& g) { return FixedClearOf(g, false); }

bool TexEnv(CGenerator& g)
{
    CRecorder& r = g.r;
    // Not GL_DECAL: its result on luminance and alpha textures is not defined.
    static const GLenum modes[] = {GL_MODULATE, GL_REPLACE, GL_ADD, GL_BLEND};
    const GLenum mode = modes[g.rng.Below(4)];
    GL1(glTexEnvi)(GLenum(GL_TEXTURE_ENV), GLenum(GL_TEXTURE_ENV_MODE), GLint(mode));
    // GL_BLEND mixes in the environment colour, so that mode always sends one. The other modes
    // send one only one time in five, leaving the old colour in place otherwise.
    if (mode == GL_BLEND || g.rng.Chance(20)) {
        const float colour[4] = {g.rng.Unit(), g.rng.Unit(), g.rng.Unit(), g.rng.Unit()};
        GL1(glTexEnvfv)(GLenum(GL_TEXTURE_ENV), GLenum(GL_TEXTURE_ENV_COLOR), Array<float>{colour, 4});
    }
    return true;
}

bool MakeFixedTexture(CGenerator& g)
{
    CRecorder& r = g.r;
    SFixedState& s = g.m.fixed;
    GLuint name = 0;
    GL1(glGenTextures)(1, Array<GLuint>{&name, 1, "texture"});
    GL1(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", name});
    s.texture = name;
    static const GLenum formats[] = {GL_RGBA, GL_RGB, GL_LUMINANCE_ALPHA, GL_ALPHA};
    static const int bytes[] = {4, 3, 2, 1};
    const uint32_t f = g.rng.Below(4);
    // Side is 4, 8 or 16 (4 shifted by 0 to 2).
    const GLsizei side = GLsizei(4) << g.rng.Below(3);
    // Rows of 3 and 1 bytes need byte alignment; the others take GL's 4.
    r.PixelStorei(GL_UNPACK_ALIGNMENT, bytes[f] % 2 ? 1 : 4);
    // One byte per channel, side squared times texel size; for example, an 8 x 8
    // GL_LUMINANCE_ALPHA image is 8 * 8 * 2 = 128 bytes.
    const std::vector<uint8_t> pixels = Pattern(size_t(side) * size_t(side) * size_t(bytes[f]), int(g.rng.Below(1000)));
    r.TexImage2D(GL_TEXTURE_2D, 0, formats[f], side, side, GL_UNSIGNED_BYTE, pixels.data());
    // No levels below 0: the filters read level 0 alone.
    GL1(glTexParameteri)(GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_MIN_FILTER),
                         GLint(g.rng.Chance(50) ? GL_NEAREST : GL_LINEAR));
    if (g.rng.Chance(50))
        GL1(glTexParameteri)(GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_MAG_FILTER),
                             GLint(g.rng.Chance(50) ? GL_NEAREST : GL_LINEAR));
    // The side and format are recorded by name. FixedTextureCalls reads the format of s.texture to
    // decide whether to build levels.
    s.textures[name] = side;
    s.formats[name] = formats[f];
    return true;
}

bool DeleteFixedTexture(CGenerator& g)
{
    CRecorder& r = g.r;
    SFixedState& s = g.m.fixed;
    if (s.textures.empty())
        return false;
    GLuint name = g.rng.PickKey(s.textures);
    GL1(glDeleteTextures)(1, Array<GLuint>{&name, 1, "texture"});
    s.textures.erase(name);
    // Clearing s.texture keeps FixedPoint's wrap case and FixedTextureCalls from binding the
    // deleted name.
    if (s.texture == name)
        s.texture = 0;
    // Detached from the bound framebuffer, left dangling in the others: none is drawn into again.
    for (auto& [fb, f] : s.framebuffers)
        f.second = f.second && f.first != name;
    // A cleared flag makes UsableTarget leave that framebuffer and FixedChangeTarget skip it from
    // now on.
    return true;
}

// An OES framebuffer of a new 16-square texture, with a depth renderbuffer at times, bound, cleared
// and drawn into; its texture is one the frames may sample later.
bool MakeFixedFramebuffer(CGenerator& g)
{
    // The new texture is bound and becomes s.texture, so later texture actions may act on it.
    CRecorder& r = g.r;
    SFixedState& s = g.m.fixed;
    GLuint texture = 0, framebuffer = 0;
    GL1(glGenTextures)(1, Array<GLuint>{&texture, 1, "texture"});
    GL1(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", texture});
    s.texture = texture;
    // No pixel data, so the contents stay undefined until the clear or a draw below writes them.
    r.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, GL_UNSIGNED_BYTE, nullptr);
    // GL's default minifying filter reads mipmaps, and this texture has only level 0. NEAREST
    // keeps it complete for sampling when FixedQuad later draws with it.
    GL1(glTexParameteri)(GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_MIN_FILTER), GLint(GL_NEAREST));
    s.textures[texture] = 16;
    s.formats[texture] = GL_RGBA;
    REC_EXT(r, glGenFramebuffersOES, GenNames)(1, Array<GLuint>{&framebuffer, 1, "framebuffer"});
    REC_EXT(r, glBindFramebufferOES, BindObject)(kFramebuffer, Name{"framebuffer", framebuffer});
    s.framebuffer = framebuffer;
    REC_EXT(r, glFramebufferTexture2DOES, Texture2D)(kFramebuffer, kColour0, GLenum(GL_TEXTURE_2D),
                                                    Name{"texture", texture}, 0);
    // A renderbuffer made before and attached to another framebuffer too, or a new one.
    GLuint depth = 0;
    // With renderbuffers already made: 40% reuse one, 36% make a new one (60% of the rest), 24%
    // attach no depth. With none made: 60% new, 40% none.
    if (!s.renderbuffers.empty() && g.rng.Chance(40)) {
        // The set is ordered, so the same random index picks the same name on every run of the
        // same seed.
        depth = *std::next(s.renderbuffers.begin(), g.rng.Below(uint32_t(s.renderbuffers.size())));
    } else if (g.rng.Chance(60)) {
        REC_EXT(r, glGenRenderbuffersOES, GenNames)(1, Array<GLuint>{&depth, 1, "renderbuffer"});
        REC_EXT(r, glBindRenderbufferOES, BindObject)(kRenderbuffer, Name{"renderbuffer", depth});
        REC_EXT(r, glRenderbufferStorageOES, Storage)(kRenderbuffer, kDepth16, 16, 16);
        s.renderbuffers.insert(depth);
    }
    if (depth)
        REC_EXT(r, glFramebufferRenderbufferOES, Renderbuffer)(kFramebuffer, kDepthAttachment, kRenderbuffer,
                                                              Name{"renderbuffer", depth});
    // The status is read back through the recorder. Only a complete framebuffer is ever bound as a
    // target.
    const bool usable = REC_EXT(r, glCheckFramebufferStatusOES, Status)(kFramebuffer) == kComplete;
    // Stored as {colour texture, usable}. FixedQuad reads `first` so it never samples the texture
    // it draws into.
    s.framebuffers[framebuffer] = {texture, usable};
    // An incomplete framebuffer stays in the map for deletion but leaves the window bound.
    FixedTarget(g, usable ? framebuffer : 0);
    // 70% of complete framebuffers are cleared at once, so their undefined initial contents are
    // usually overwritten before any draw.
    if (usable && g.rng.Chance(70))
        FixedClear(g);
    return true;
}

bool FixedChangeTarget(CGenerator& g)
{
    SFixedState& s = g.m.fixed;
    std::vector<GLuint> usable;
    for (const auto& [fb, f] : s.framebuffers)
        if (f.second)
            usable.push_back(fb);
    // The window is chosen when no framebuffer is usable, and otherwise 30% of the time.
    FixedTarget(g, usable.empty() || g.rng.Chance(30) ? 0 : g.rng.Pick(usable));
    return true;
}

bool DeleteFixedFramebuffer(CGenerator& g)
{
    CRecorder& r = g.r;
    SFixedState& s = g.m.fixed;
    if (s.framebuffers.empty())
        return false;
    // The deleted name leaves the map whether or not it was usable.
    GLuint name = g.rng.PickKey(s.framebuffers);
    REC_EXT(r, glDeleteFramebuffersOES, ConstNames)(1, Array<GLuint>{&name, 1, "framebuffer"});
    s.framebuffers.erase(name);
    if (s.framebuffer == name)
        FixedTarget(g, 0);  // GL binds the window
    return true;
}

bool DeleteFixedRenderbuffer(CGenerator& g)
{
    CRecorder& r = g.r;
    SFixedState& s = g.m.fixed;
    if (s.renderbuffers.empty())
        return false;
    // Picked by random position in the ordered set, as in MakeFixedFramebuffer.
    GLuint name = *std::next(s.renderbuffers.begin(), g.rng.Below(uint32_t(s.renderbuffers.size())));
    REC_EXT(r, glDeleteRenderbuffersOES, ConstNames)(1, Array<GLuint>{&name, 1, "renderbuffer"});
    s.renderbuffers.erase(name);
    // The bound framebuffer loses it and stays complete (colour alone); the others hold it on.
    return true;
}

// The fixed-function state the draws read, beside what the other actions set: depth and polygon
// offset, the shade model, alpha test, fog, lights' model, line width, hints, the logic op.
bool FixedState(CGenerator& g)
{
    CRecorder& r = g.r;
    // Eight cases, 0 to 7; `default` is case 7, the logic op.
    switch (g.rng.Below(8)) {
    case 0:
        // The near value falls in [0, 0.2) and the far in [0.8, 1), so near always stays below
        // far.
        GL1(glDepthRangef)(0.2f * g.rng.Unit(), 0.8f + 0.2f * g.rng.Unit());
        if (g.rng.Chance(50)) {
            GL1(glEnable)(GLenum(GL_DEPTH_TEST));
            GL1(glDepthFunc)(GLenum(g.rng.Chance(50) ? GL_LEQUAL : GL_ALWAYS));
        } else {
            GL1(glDisable)(GLenum(GL_DEPTH_TEST));
        }
        break;
    case 1:
        // Factor and units each fall in [-2, 2).
        GL1(glPolygonOffset)(4.0f * g.rng.Unit() - 2.0f, 4.0f * g.rng.Unit() - 2.0f);
        if (g.rng.Chance(60))
            GL1(glEnable)(GLenum(GL_POLYGON_OFFSET_FILL));
        else
            GL1(glDisable)(GLenum(GL_POLYGON_OFFSET_FILL));
        break;
    case 2: GL1(glShadeModel)(GLenum(g.rng.Chance(50) ? GL_FLAT : GL_SMOOTH)); break;
    case 3:
        // The reference is in [0, 1), which is the range GL clamps it to.
        GL1(glAlphaFunc)(GLenum(g.rng.Chance(50) ? GL_GREATER : GL_ALWAYS), g.rng.Unit());
        if (g.rng.Chance(50))
            GL1(glEnable)(GLenum(GL_ALPHA_TEST));
        else
            GL1(glDisable)(GLenum(GL_ALPHA_TEST));
        break;
    case 4: {
        const float colour[4] = {g.rng.Unit(), g.rng.Unit(), g.rng.Unit(), 1.0f};
        GL1(glFogfv)(GLenum(GL_FOG_COLOR), Array<float>{colour, 4});
        GL1(glFogf)(GLenum(GL_FOG_MODE), float(g.rng.Chance(50) ? GL_LINEAR : GL_EXP));
        GL1(glFogf)(GLenum(GL_FOG_DENSITY), g.rng.Unit());
        // Start is in [-1, 0) and end in [1, 2), so linear fog always has start below end.
        GL1(glFogf)(GLenum(GL_FOG_START), g.rng.Unit() - 1.0f);
        GL1(glFogf)(GLenum(GL_FOG_END), 1.0f + g.rng.Unit());
        if (g.rng.Chance(50))
            GL1(glEnable)(GLenum(GL_FOG));
        else
            GL1(glDisable)(GLenum(GL_FOG));
        break;
    }
    case 5: {
        const float ambient[4] = {g.rng.Unit(), g.rng.Unit(), g.rng.Unit(), 1.0f};
        GL1(glLightModelfv)(GLenum(GL_LIGHT_MODEL_AMBIENT), Array<float>{ambient, 4});
        // Two-sided lighting is switched by passing 0 or 1 as a float.
        GL1(glLightModelf)(GLenum(GL_LIGHT_MODEL_TWO_SIDE), float(g.rng.Below(2)));
        GL1(glNormal3f)(g.rng.Unit(), g.rng.Unit(), 1.0f);
        break;
    }
    case 6:
        GL1(glLineWidth)(1.0f + float(g.rng.Below(4)));
        GL1(glPointSize)(1.0f + float(g.rng.Below(8)));
        GL1(glHint)(GLenum(GL_PERSPECTIVE_CORRECTION_HINT), GLenum(g.rng.Chance(50) ? GL_NICEST : GL_FASTEST));
        GL1(glHint)(GLenum(GL_FOG_HINT), GLenum(g.rng.Chance(50) ? GL_NICEST : GL_FASTEST));
        break;
    default:
        GL1(glLogicOp)(GLenum(g.rng.Chance(50) ? GL_XOR : GL_COPY));
        if (g.rng.Chance(40))
            GL1(glEnable)(GLenum(GL_COLOR_LOGIC_OP));
        else
            GL1(glDisable)(GLenum(GL_COLOR_LOGIC_OP));
    }
    return true;
}

bool MakeFixedBuffer(CGenerator& g)
{
    CRecorder& r = g.r;
    SFixedState& s = g.m.fixed;
    GLuint name = 0;
    GL1(glGenBuffers)(1, Array<GLuint>{&name, 1, "buffer"});
    // Bound directly and tracked, so FixedArrayBuffer knows the binding.
    r.BindBuffer(GL_ARRAY_BUFFER, name);
    s.arrayBuffer = name;
    // A quad's corners (x, y), then its texture coordinates.
    const float x = -1.0f + 1.2f * g.rng.Unit(), y = -1.0f + 1.2f * g.rng.Unit();
    std::vector<float> v = scene::Quad(x, y, x + 0.3f + 0.7f * g.rng.Unit(), y + 0.3f + 0.7f * g.rng.Unit());
    const std::vector<float> uv = scene::Quad(0.0f, 0.0f, 1.0f, 1.0f);
    // Corners first, then texture coordinates. FixedQuad reads the texture coordinates at byte
    // offset 48, which is where they start when the corners take 12 floats (six vertices of two).
    v.insert(v.end(), uv.begin(), uv.end());
    // The size is in bytes at 4 bytes per float.
    GL1(glBufferData)(GLenum(GL_ARRAY_BUFFER), GLsizeiptr(v.size() * 4), Bytes{v.data(), v.size() * 4},
                      GLenum(GL_STATIC_DRAW));
    s.buffers[name] = true;
    return true;
}

bool DeleteFixedBuffer(CGenerator& g)
{
    SFixedState& s = g.m.fixed;
    if (s.buffers.empty())
        return false;
    const GLuint name = g.rng.PickKey(s.buffers);
    // The recorder's DeleteBuffer does the deletion; the tracked binding below is cleared to 0
    // when it named this buffer.
    g.r.DeleteBuffer(name);
    s.buffers.erase(name);
    if (s.arrayBuffer == name)
        s.arrayBuffer = 0;
    return true;
}

// A model-view step (or the projection now and then), pushed or popped at times; the matrix mode is
// the model-view one after it.
bool Matrix(CGenerator& g)
{
    CRecorder& r = g.r;
    SFixedState& s = g.m.fixed;
    // 15% of the time the projection is reset (70% of those with an orthographic box, half-width
    // in [0.8, 1.4)), and the step ends in model-view mode.
    if (g.rng.Chance(15)) {
        GL1(glMatrixMode)(GLenum(GL_PROJECTION));
        GL1(glLoadIdentity)();
        if (g.rng.Chance(70)) {
            const float w = 0.8f + 0.6f * g.rng.Unit();
            GL1(glOrthof)(-w, w, -w, w, -1.0f, 1.0f);
        }
        GL1(glMatrixMode)(GLenum(GL_MODELVIEW));
        s.matrixMode = GL_MODELVIEW;
        return true;
    }
    if (s.matrixMode != GL_MODELVIEW) {  // left in another mode by es1-matrix-modes
        GL1(glMatrixMode)(GLenum(GL_MODELVIEW));
        s.matrixMode = GL_MODELVIEW;
    }
    switch (g.rng.Below(6)) {
    case 0:
        // The push depth is held to 4 by the count in SFixedState. The action reports failure
        // rather than pushing further.
        if (s.pushed >= 4)
            return false;
        GL1(glPushMatrix)();
        ++s.pushed;
        break;
    case 1:
        // With nothing pushed, a pop is refused, so the stack never drops below its base.
        if (s.pushed == 0)
            return false;
        GL1(glPopMatrix)();
        --s.pushed;
        break;
    case 2: GL1(glLoadIdentity)(); break;
    case 3: GL1(glRotatef)(360.0f * g.rng.Unit(), 0.0f, 0.0f, 1.0f); break;
    case 4: GL1(glScalef)(0.5f + g.rng.Unit(), 0.5f + g.rng.Unit(), 1.0f); break;
    default: GL1(glTranslatef)(g.rng.Unit() - 0.5f, g.rng.Unit() - 0.5f, 0.0f);
    }
    return true;
}

bool FixedColour(CGenerator& g)
{
    CRecorder& r = g.r;
    // Alpha in [0.3, 1), so a blended quad never vanishes completely.
    GL1(glColor4f)(g.rng.Unit(), g.rng.Unit(), g.rng.Unit(), 0.3f + 0.7f * g.rng.Unit());
    return true;
}

bool FixedBlend(CGenerator& g)
{
    CRecorder& r = g.r;
    if (g.rng.Chance(30)) {
        GL1(glDisable)(GLenum(GL_BLEND));
        return true;
    }
    static const GLenum factors[] = {GL_ONE, GL_ZERO, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_COLOR};
    GL1(glEnable)(GLenum(GL_BLEND));
    // Source and destination factors are drawn independently from the five.
    GL1(glBlendFunc)(factors[g.rng.Below(5)], factors[g.rng.Below(5)]);
    return true;
}

// A quad from a buffer or from client arrays, its colour constant or per corner, textured at times.
bool FixedQuad(CGenerator& g)
{
    CRecorder& r = g.r;
    SFixedState& s = g.m.fixed;
    // Draws go to the window if the bound framebuffer became unusable.
    UsableTarget(g);
    // Never the texture drawn into.
    const auto target = s.framebuffers.find(s.framebuffer);
    // The colour texture of the bound framebuffer, or 0 for the window.
    const GLuint own = target == s.framebuffers.end() ? 0 : target->second.first;
    GLuint name = s.textures.empty() ? 0 : g.rng.PickKey(s.textures);
    // Textured 60% of the time, and only when some texture exists that is not the current target's
    // own.
    const bool textured = name && name != own && g.rng.Chance(60);
    if (textured) {
        // Rebound when it differs from the tracked binding, plus a redundant rebind one time in
        // five.
        if (name != s.texture || g.rng.Chance(20)) {
            GL1(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", name});
            s.texture = name;
        }
    }
    // GL_TEXTURE_2D is switched only when the tracked flag changes.
    if (textured != s.textured) {
        if (textured)
            GL1(glEnable)(GLenum(GL_TEXTURE_2D));
        else
            GL1(glDisable)(GLenum(GL_TEXTURE_2D));
        s.textured = textured;
    }
    // The client arrays outlive the draw's read of them.
    static std::vector<float> corners, uv;
    static std::vector<uint8_t> colours;
    // A buffer holds positions and texture coordinates only, so per-corner colours come only with
    // client arrays.
    const bool fromBuffer = !s.buffers.empty() && g.rng.Chance(50);
    const bool perCorner = !fromBuffer && g.rng.Chance(40);
    if (textured)
        FixedClientUnit(g, GL_TEXTURE0);
    if (fromBuffer) {
        FixedArrayBuffer(g, g.rng.PickKey(s.buffers));
        // With a buffer bound, a null pointer means offset 0, where the corners start.
        r.VertexPointer(2, GL_FLOAT, 0, nullptr);
        if (textured)
            r.TexCoordPointer(2, GL_FLOAT, 0, reinterpret_cast<const void*>(uintptr_t(48)));
    } else {
        // Unbinding makes the pointers below client addresses.
        FixedArrayBuffer(g, 0);
        const float x0 = 2.0f * g.rng.Unit() - 1.0f, y0 = 2.0f * g.rng.Unit() - 1.0f;
        corners = scene::Quad(x0, y0, x0 + 0.4f + g.rng.Unit(), y0 + 0.4f + g.rng.Unit());
        uv = scene::Quad(0.0f, 0.0f, 1.0f, 1.0f);
        r.VertexPointer(2, GL_FLOAT, 0, corners.data());
        if (textured)
            r.TexCoordPointer(2, GL_FLOAT, 0, uv.data());
        if (perCorner) {
            // 24 bytes: six vertices of four unsigned-byte channels.
            colours = Pattern(6 * 4, int(g.rng.Below(1000)));
            r.ColorPointer(4, GL_UNSIGNED_BYTE, 0, colours.data());
        }
    }
    // Without per-corner colours, half the draws set a new current colour; the rest reuse the one
    // left by earlier actions.
    if (!perCorner && g.rng.Chance(50))
        GL1(glColor4f)(g.rng.Unit(), g.rng.Unit(), g.rng.Unit(), 0.3f + 0.7f * g.rng.Unit());
    // The arrays are switched after their pointers are set. Each call sends only a change from the
    // tracked switch.
    FixedClientState(g, GL_VERTEX_ARRAY, s.vertexArray, true);
    FixedClientState(g, GL_TEXTURE_COORD_ARRAY, s.texCoordArray, textured);
    FixedClientState(g, GL_COLOR_ARRAY, s.colourArray, perCorner);
    // Six vertices, drawn as two triangles forming one quad.
    r.DrawArrays(GL_TRIANGLES, 0, 6);
    return true;
}

constexpr GLfixed X(float v) { return GLfixed(v * 65536.0f); }

// The fixed-point forms of the calls the other actions make in floating point.
bool FixedPoint(CGenerator& g)
{
    CRecorder& r = g.r;
    // One value shared as the first argument of whichever case runs.
    const float u = g.rng.Unit();
    // Twelve cases, 0 to 11; `default` is case 11, the texture wrap.
    switch (g.rng.Below(12)) {
    case 0: GL1(glClearColorx)(X(u), X(g.rng.Unit()), X(g.rng.Unit()), X(1.0f)); break;
    case 1: GL1(glColor4x)(X(u), X(g.rng.Unit()), X(g.rng.Unit()), X(0.5f + 0.5f * g.rng.Unit())); break;
    case 2:
        GL1(glTranslatex)(X(u - 0.5f), X(g.rng.Unit() - 0.5f), 0);
        GL1(glRotatex)(X(360.0f * g.rng.Unit()), 0, 0, X(1.0f));
        GL1(glScalex)(X(0.5f + u), X(0.5f + g.rng.Unit()), X(1.0f));
        break;
    case 3:
        GL1(glLineWidthx)(X(1.0f + float(g.rng.Below(3))));
        GL1(glPointSizex)(X(1.0f + float(g.rng.Below(6))));
        GL1(glPolygonOffsetx)(X(u - 0.5f), X(g.rng.Unit()));
        break;
    case 4:
        GL1(glDepthRangex)(X(0.2f * u), X(0.8f + 0.2f * g.rng.Unit()));
        GL1(glClearDepthx)(X(g.rng.Unit()));
        break;
    case 5: GL1(glAlphaFuncx)(GLenum(GL_GEQUAL), X(u)); break;
    case 6: {
        const GLfixed colour[4] = {X(u), X(g.rng.Unit()), X(g.rng.Unit()), X(1.0f)};
        GL1(glFogxv)(GLenum(GL_FOG_COLOR), Array<GLfixed>{colour, 4});
        GL1(glFogx)(GLenum(GL_FOG_DENSITY), X(g.rng.Unit()));
        GL1(glLightModelxv)(GLenum(GL_LIGHT_MODEL_AMBIENT), Array<GLfixed>{colour, 4});
        GL1(glLightModelx)(GLenum(GL_LIGHT_MODEL_TWO_SIDE), GLfixed(g.rng.Below(2)));
        break;
    }
    case 7: {
        const GLfixed colour[4] = {X(u), X(g.rng.Unit()), X(g.rng.Unit()), X(g.rng.Unit())};
        GL1(glTexEnvxv)(GLenum(GL_TEXTURE_ENV), GLenum(GL_TEXTURE_ENV_COLOR), Array<GLfixed>{colour, 4});
        GL1(glTexEnvx)(GLenum(GL_TEXTURE_ENV), GLenum(GL_TEXTURE_ENV_MODE), GLfixed(GL_MODULATE));
        break;
    }
    case 8:
        GL1(glSampleCoveragex)(X(u), GLboolean(g.rng.Below(2)));
        GL1(glNormal3x)(X(u), X(g.rng.Unit()), X(1.0f));
        GL1(glMultiTexCoord4x)(GLenum(GL_TEXTURE1), X(u), X(g.rng.Unit()), 0, X(1.0f));
        break;
    case 9: {
        // Column-major identity with a translation in elements 12 and 13, each in [-0.5, 0.5).
        const GLfixed m[16] = {X(1), 0, 0, 0, 0, X(1), 0, 0, 0, 0, X(1), 0, X(u - 0.5f), X(g.rng.Unit() - 0.5f), 0, X(1)};
        if (g.rng.Chance(50))
            GL1(glLoadMatrixx)(Array<GLfixed>{m, 16});
        else
            GL1(glMultMatrixx)(Array<GLfixed>{m, 16});
        break;
    }
    case 10: {
        const GLfixed plane[4] = {X(u - 0.5f), X(g.rng.Unit() - 0.5f), 0, X(1.0f)};
        GL1(glClipPlanex)(GLenum(GL_CLIP_PLANE0), Array<GLfixed>{plane, 4});
        const GLfixed attenuation[3] = {X(1.0f), 0, 0};
        GL1(glPointParameterxv)(GLenum(GL_POINT_DISTANCE_ATTENUATION), Array<GLfixed>{attenuation, 3});
        GL1(glPointParameterx)(GLenum(GL_POINT_SIZE_MIN), X(1.0f));
        break;
    }
    default: {
        SFixedState& s = g.m.fixed;
        // The wrap case needs a live texture. s.texture is 0 after a deletion or before any
        // texture is made.
        if (!s.texture)
            return false;
        GL1(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", s.texture});
        // The wrap is passed as the enum's integer value in fixed form, not scaled by X.
        const GLfixed wrap = GLfixed(g.rng.Chance(50) ? GL_REPEAT : GL_CLAMP_TO_EDGE);
        GL1(glTexParameterx)(GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_WRAP_S), wrap);
        GL1(glTexParameterxv)(GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_WRAP_T), Array<GLfixed>{&wrap, 1});
    }
    }
    return true;
}

// Lighting: a light and the material, switched on or off (the draws then take their normal).
bool Lights(CGenerator& g)
{
    CRecorder& r = g.r;
    const float diffuse[4] = {g.rng.Unit(), g.rng.Unit(), g.rng.Unit(), 1.0f};
    // A w of 0 makes this a directional light shining from roughly +z.
    const float position[4] = {g.rng.Unit() - 0.5f, g.rng.Unit() - 0.5f, 1.0f, 0.0f};
    // One of GL_LIGHT0 to GL_LIGHT7.
    const GLenum light = GL_LIGHT0 + g.rng.Below(8);
    GL1(glLightfv)(light, GLenum(GL_DIFFUSE), Array<float>{diffuse, 4});
    GL1(glLightfv)(light, GLenum(GL_POSITION), Array<float>{position, 4});
    GL1(glLightf)(light, GLenum(GL_CONSTANT_ATTENUATION), 1.0f + g.rng.Unit());
    const GLfixed ambient[4] = {X(0.2f), X(0.2f), X(0.2f), X(1.0f)};
    GL1(glLightxv)(light, GLenum(GL_AMBIENT), Array<GLfixed>{ambient, 4});
    GL1(glLightx)(light, GLenum(GL_LINEAR_ATTENUATION), X(0.1f * g.rng.Unit()));
    GL1(glMaterialfv)(GLenum(GL_FRONT_AND_BACK), GLenum(GL_AMBIENT_AND_DIFFUSE), Array<float>{diffuse, 4});
    GL1(glMaterialf)(GLenum(GL_FRONT_AND_BACK), GLenum(GL_SHININESS), 64.0f * g.rng.Unit());
    GL1(glMaterialxv)(GLenum(GL_FRONT_AND_BACK), GLenum(GL_SPECULAR), Array<GLfixed>{ambient, 4});
    GL1(glMaterialx)(GLenum(GL_FRONT_AND_BACK), GLenum(GL_SHININESS), X(8.0f));
    // Lighting and the chosen light are switched on or off independently.
    for (GLenum capability : {GLenum(GL_LIGHTING), light}) {
        if (g.rng.Chance(50))
            GL1(glEnable)(capability);
        else
            GL1(glDisable)(capability);
    }
    if (g.rng.Chance(40)) {
        // Normals from the client for every draw after: the array outlives them.
        static const float normals[18] = {0, 0, 1, 0, 0, 1, 0, 0.6f, 0.8f, 0, 0, 1, 0.6f, 0, 0.8f, 0, 0, 1};
        FixedArrayBuffer(g, 0);  // a client array, not an offset into the bound buffer
        r.NormalPointer(GL_FLOAT, 0, normals);
        r.EnableClientState(GL_NORMAL_ARRAY);
    }
    return true;
}

// A clip plane, point parameters and the matrices loaded, multiplied and given a frustum.
bool ClipAndMatrices(CGenerator& g)
{
    CRecorder& r = g.r;
    const float plane[4] = {g.rng.Unit() - 0.5f, g.rng.Unit() - 0.5f, 0.0f, 1.0f};
    // One of six clip planes, 0 to 5.
    const GLenum clip = GL_CLIP_PLANE0 + g.rng.Below(6);
    GL1(glClipPlanef)(clip, Array<float>{plane, 4});
    if (g.rng.Chance(50))
        GL1(glEnable)(clip);
    else
        GL1(glDisable)(clip);
    const float attenuation[3] = {1.0f, 0.1f * g.rng.Unit(), 0.0f};
    GL1(glPointParameterfv)(GLenum(GL_POINT_DISTANCE_ATTENUATION), Array<float>{attenuation, 3});
    GL1(glPointParameterf)(GLenum(GL_POINT_SIZE_MAX), 4.0f + 8.0f * g.rng.Unit());
    GL1(glPointParameterf)(GLenum(GL_POINT_FADE_THRESHOLD_SIZE), g.rng.Unit());
    // A translation of [0, 0.2) in x and y. It applies to whichever matrix is current, which the
    // model-view tracking keeps as the model view.
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.2f * g.rng.Unit(), 0.2f * g.rng.Unit(), 0, 1};
    if (g.rng.Chance(50))
        GL1(glLoadMatrixf)(Array<float>{m, 16});
    else
        GL1(glMultMatrixf)(Array<float>{m, 16});
    // A frustum with near 1 and far 3, then a shift of -2 in z, places the z = 0 quads midway in
    // depth.
    if (g.rng.Chance(30)) {
        GL1(glMatrixMode)(GLenum(GL_PROJECTION));
        GL1(glLoadIdentity)();
        if (g.rng.Chance(50))
            GL1(glFrustumf)(-1.0f, 1.0f, -1.0f, 1.0f, 1.0f, 3.0f);
        else
            GL1(glFrustumx)(X(-1.0f), X(1.0f), X(-1.0f), X(1.0f), X(1.0f), X(3.0f));
        GL1(glTranslatef)(0.0f, 0.0f, -2.0f);
        GL1(glMatrixMode)(GLenum(GL_MODELVIEW));
        // The mode is restored and recorded so Matrix does not resend it.
        g.m.fixed.matrixMode = GL_MODELVIEW;
    }
    return true;
}

// The texture calls the others leave out: parameters through every float form, the environment as
// a float and integers, a second unit's current coordinates and the client's active unit, levels
// made on the GPU.
bool FixedTextureCalls(CGenerator& g)
{
    CRecorder& r = g.r;
    SFixedState& s = g.m.fixed;
    // The mode enum is passed as a float value.
    GL1(glTexEnvf)(GLenum(GL_TEXTURE_ENV), GLenum(GL_TEXTURE_ENV_MODE), float(GL_MODULATE));
    const GLint mode = GL_REPLACE;
    if (g.rng.Chance(40))
        GL1(glTexEnviv)(GLenum(GL_TEXTURE_ENV), GLenum(GL_TEXTURE_ENV_MODE), Array<GLint>{&mode, 1});
    GL1(glMultiTexCoord4f)(GLenum(GL_TEXTURE1), g.rng.Unit(), g.rng.Unit(), 0.0f, 1.0f);
    GL1(glColor4ub)(GLubyte(g.rng.Below(256)), GLubyte(g.rng.Below(256)), GLubyte(g.rng.Below(256)), GLubyte(255));
    // Briefly unit 1, then back to 0. Each call sends a change when the tracked unit differs, so
    // the pair usually records two calls.
    FixedClientUnit(g, GL_TEXTURE1);
    FixedClientUnit(g, GL_TEXTURE0);
    if (!s.texture || s.framebuffers.size() > 0 || s.formats[s.texture] == kEtc1)
        return true;  // levels of a texture a framebuffer may hold (or of a compressed one) are not made
    GL1(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", s.texture});
    // The wrap is passed as the enum's integer value converted to float, and the same value goes
    // through both the single and the vector form.
    const float wrap = float(g.rng.Chance(50) ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    GL1(glTexParameterf)(GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_WRAP_S), wrap);
    GL1(glTexParameterfv)(GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_WRAP_T), Array<float>{&wrap, 1});
    const GLint filter = GL_LINEAR;
    GL1(glTexParameteriv)(GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_MAG_FILTER), Array<GLint>{&filter, 1});
    if (g.rng.Chance(50)) {
        using Mipmap = void (*)(GLenum);
        // Builds levels below 0 from the image half the time. The filters left on the texture may
        // still read level 0 alone.
        REC_EXT(r, glGenerateMipmapOES, Mipmap)(GLenum(GL_TEXTURE_2D));
    }
    // Waits for the GPU before the action ends.
    GL1(glFinish)();
    return true;
}

// A quad drawn from client indices, of bytes or shorts.
bool FixedElements(CGenerator& g)
{
    CRecorder& r = g.r;
    SFixedState& s = g.m.fixed;
    // The quad goes to the window if the bound framebuffer is unusable.
    UsableTarget(g);
    static std::vector<float> corners;
    const float x0 = 2.0f * g.rng.Unit() - 1.0f, y0 = 2.0f * g.rng.Unit() - 1.0f;
    corners = scene::Quad(x0, y0, x0 + 0.4f + g.rng.Unit(), y0 + 0.4f + g.rng.Unit());
    // Unbinds the array buffer so the vertex pointer below is a client address.
    if (s.arrayBuffer) {
        g.r.BindBuffer(GL_ARRAY_BUFFER, 0);
        s.arrayBuffer = 0;
    }
    r.VertexPointer(2, GL_FLOAT, 0, corners.data());
    // Enabled when the tracked switch is off or unknown (-1).
    if (s.vertexArray != 1) {
        r.EnableClientState(GL_VERTEX_ARRAY);
        s.vertexArray = 1;
    }
    FixedClientState(g, GL_TEXTURE_COORD_ARRAY, s.texCoordArray, false);
    // The colour array is forced off, whether its switch was on or unknown, so stale per-corner
    // colours are not read.
    if (s.colourArray != 0) {
        r.DisableClientState(GL_COLOR_ARRAY);
        s.colourArray = 0;
    }
    // Indices 0 to 5 name the same six vertices DrawArrays would, given as unsigned bytes or
    // unsigned shorts half the time each.
    static const GLubyte bytes[6] = {0, 1, 2, 3, 4, 5};
    static const GLushort shorts[6] = {0, 1, 2, 3, 4, 5};
    if (g.rng.Chance(50))
        r.DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_BYTE, bytes);
    else
        r.DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, shorts);
    return true;
}

} // namespace

// The fixed-function state the frames' actions change (materials, shade model, logic op, the stencil
// function, operations and write mask, the scissor box, point size and parameters, line width,
// polygon offset, sample coverage, the current normal, the client's active unit), set to GL's
// initial values at each frame's start: the frame's actions change them again, and the next frame's
// start holds what they left, which its restore sends and the state check compares.
namespace {
void UnsentState(CGenerator& g)
{
    CRecorder& r = g.r;
    const float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f}, diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f},
                black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    GL1(glMaterialfv)(GLenum(GL_FRONT_AND_BACK), GLenum(GL_AMBIENT), Array<float>{ambient, 4});
    GL1(glMaterialfv)(GLenum(GL_FRONT_AND_BACK), GLenum(GL_DIFFUSE), Array<float>{diffuse, 4});
    GL1(glMaterialfv)(GLenum(GL_FRONT_AND_BACK), GLenum(GL_SPECULAR), Array<float>{black, 4});
    GL1(glMaterialfv)(GLenum(GL_FRONT_AND_BACK), GLenum(GL_EMISSION), Array<float>{black, 4});
    GL1(glMaterialf)(GLenum(GL_FRONT_AND_BACK), GLenum(GL_SHININESS), 0.0f);
    GL1(glShadeModel)(GLenum(GL_SMOOTH));
    GL1(glLogicOp)(GLenum(GL_COPY));
    // A mask of all ones, which is GL's initial value.
    GL1(glStencilFunc)(GLenum(GL_ALWAYS), 0, ~0u);
    GL1(glStencilOp)(GLenum(GL_KEEP), GLenum(GL_KEEP), GLenum(GL_KEEP));
    GL1(glStencilMask)(~0u);
    // GL's initial scissor box is the window's size at the first make-current, so the current
    // window side is used here.
    GL1(glScissor)(0, 0, g.m.windowSide, g.m.windowSide);
    GL1(glPointSize)(1.0f);
    const float attenuation[3] = {1.0f, 0.0f, 0.0f};
    GL1(glPointParameterfv)(GLenum(GL_POINT_DISTANCE_ATTENUATION), Array<float>{attenuation, 3});
    GL1(glPointParameterf)(GLenum(GL_POINT_SIZE_MIN), 0.0f);
    GL1(glPointParameterf)(GLenum(GL_POINT_SIZE_MAX), 64.0f);
    GL1(glPointParameterf)(GLenum(GL_POINT_FADE_THRESHOLD_SIZE), 1.0f);
    GL1(glLineWidth)(1.0f);
    GL1(glPolygonOffset)(0.0f, 0.0f);
    GL1(glSampleCoverage)(1.0f, GLboolean(GL_FALSE));
    GL1(glNormal3f)(0.0f, 0.0f, 1.0f);
    // Also resets the client's active unit that EndFixedFrame may leave at 1.
    FixedClientUnit(g, GL_TEXTURE0);
}
} // namespace

void StartFixedFrame(CGenerator& g, bool clear)
{
    CRecorder& r = g.r;
    SFixedState& s = g.m.fixed;
    // Made once, for ES 1, with EGL_NO_CONTEXT as its share context, and kept across frames.
    if (s.context == EGL_NO_CONTEXT)
        s.context = r.CreateContext(true, EGL_NO_CONTEXT, kEsVersion1);
    r.MakeCurrent(g.m.window, s.context);
    // The first make-current sets GL's viewport to the window, so that side becomes the known one.
    if (s.viewportSide < 0)
        s.viewportSide = g.m.windowSide;  // GL's, from the first make-current
    // With keepViewport set, the viewport the context already holds is kept; FixedTarget also
    // honours it for the window.
    if (!g.keepViewport) {
        GL1(glViewport)(0, 0, g.m.windowSide, g.m.windowSide);
        s.viewportSide = g.m.windowSide;
    }
    GL1(glMatrixMode)(GLenum(GL_MODELVIEW));
    s.matrixMode = GL_MODELVIEW;
    // Initial values first, then a random environment, since a restore sends neither.
    UnsentState(g);
    TexEnv(g);
    s.texCoordArray = -1;  // the restore leaves its switch as the host has it
    // A whole clear is used while the window is not yet drawn; RemakeWindow resets windowDrawn to
    // false for each new window.
    if (clear)
        FixedClearOf(g, !g.m.windowDrawn);
}

void FixedDraw(CGenerator& g)
{
    // Drawn into the window; FixedQuad's UsableTarget then has nothing to change.
    FixedTarget(g, 0);
    FixedQuad(g);
}

void EndFixedFrame(CGenerator& g)
{
    // A frame that ends on a framebuffer hands the window back bound, with its viewport, to
    // whatever runs next.
    if (g.m.fixed.framebuffer)
        FixedTarget(g, 0);
    // The client's active unit left at 1 at times: the next frame's start holds it.
    if (g.rng.Chance(25))
        FixedClientUnit(g, GL_TEXTURE1);
}

const std::vector<SAction>& FixedActions()
{
    // Each entry gives a group, an action name, a number and the function to call. A function
    // returns false when its state leaves nothing to do.
    static const std::vector<SAction> actions = {
        {"es1", "es1-clear", 2, &FixedClear},
        {"es1", "es1-texenv", 3, &TexEnv},
        {"es1", "es1-make-texture", 3, &MakeFixedTexture},
        {"es1", "es1-delete-texture", 1, &DeleteFixedTexture},
        {"es1", "es1-make-buffer", 2, &MakeFixedBuffer},
        {"es1", "es1-delete-buffer", 1, &DeleteFixedBuffer},
        {"es1", "es1-matrix", 5, &Matrix},
        {"es1", "es1-colour", 2, &FixedColour},
        {"es1", "es1-blend", 2, &FixedBlend},
        {"es1", "es1-draw", 8, &FixedQuad},
        {"es1", "es1-make-framebuffer", 2, &MakeFixedFramebuffer},
        {"es1", "es1-target", 3, &FixedChangeTarget},
        {"es1", "es1-delete-framebuffer", 1, &DeleteFixedFramebuffer},
        {"es1", "es1-delete-renderbuffer", 1, &DeleteFixedRenderbuffer},
        {"es1", "es1-state", 3, &FixedState},
        {"es1", "es1-fixed-point", 3, &FixedPoint},
        {"es1", "es1-lights", 2, &Lights},
        {"es1", "es1-clip-matrices", 2, &ClipAndMatrices},
        {"es1", "es1-texture-calls", 2, &FixedTextureCalls},
        {"es1", "es1-elements", 2, &FixedElements},
    };
    // Built once, on first use, by appending FixedCallActions. Both calls to it must return the
    // same vector, because begin and end are taken from separate calls.
    static const std::vector<SAction> all = [] {
        std::vector<SAction> v = actions;
        v.insert(v.end(), FixedCallActions().begin(), FixedCallActions().end());
        return v;
    }();
    return all;
}

} // namespace randomscene
