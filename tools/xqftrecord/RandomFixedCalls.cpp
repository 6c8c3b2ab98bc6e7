// The random scene's ES 1.1 actions beside RandomFixed.cpp's: the masks, stencil, scissor and culling
// of the fixed-function frames, textures uploaded in parts, copied and compressed, read-backs, a
// second texture unit, point sprites, the texture and projection matrices (and their stack) left as
// the frame ends, the fixed-point extension's matrix calls, hints and the capabilities left over.
#include "RandomScene.h"

using namespace scene;

namespace randomscene {

namespace {

constexpr GLenum kFramebuffer = 0x8D40, kColour0 = 0x8CE0, kAttachmentType = 0x8CD0, kEtc1 = 0x8D64;
constexpr GLfixed X(float v) { return GLfixed(v * 65536.0f); }

// A texture the draws may sample: not the one the bound framebuffer draws into, none compressed
// when `plain`; 0 when there is none.
GLuint SampleableTexture(CGenerator& g, bool plain = false)
{
    SFixedState& s = g.m.fixed;
    const auto target = s.framebuffers.find(s.framebuffer);
    const GLuint own = s.framebuffer && target != s.framebuffers.end() ? target->second.first : 0;
    std::vector<GLuint> names;
    for (const auto& [name, side] : s.textures)
        if (name != own && side > 0 && !(plain && s.formats[name] == kEtc1))
            names.push_back(name);
    return names.empty() ? 0 : g.rng.Pick(names);
}

void BindFixedTexture(CGenerator& g, GLuint name)
{
    CRecorder& r = g.r;
    GL1(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", name});
    g.m.fixed.texture = name;
}

void Capability(CGenerator& g, GLenum capability, bool on)
{
    CRecorder& r = g.r;
    if (on && capability == GL_COLOR_MATERIAL) {
        // Mesa applies a glMaterial it still holds back at the switch after the colour, where GL
        // takes the colour: asking for the colour (not logged) flushes both, so that the direct run
        // is GL's, as the player's is.
        GLfloat colour[4];
        XQF_HOST(r.Mesa().gl1, glGetFloatv)(GL_CURRENT_COLOR, colour);
    }
    if (on)
        GL1(glEnable)(capability);
    else
        GL1(glDisable)(capability);
}

// The side of what the frame draws into now.
GLsizei TargetSide(CGenerator& g) { return g.m.fixed.framebuffer ? 16 : g.m.windowSide; }

// Colour, depth and stencil masks, the clear values, the stencil test, the scissor box (with a
// clear inside it at times) and face culling: each left as the frame goes on, into later frames.
bool FixedMasks(CGenerator& g)
{
    CRecorder& r = g.r;
    UsableTarget(g);
    switch (g.rng.Below(5)) {
    case 0: {
        // One colour channel at least stays written.
        const uint32_t bits = 1 + g.rng.Below(15);
        GL1(glColorMask)(GLboolean(bits & 1), GLboolean((bits >> 1) & 1), GLboolean((bits >> 2) & 1),
                         GLboolean(g.rng.Chance(70)));
        break;
    }
    case 1:
        GL1(glDepthMask)(GLboolean(g.rng.Chance(60)));
        GL1(glClearDepthf)(g.rng.Unit());
        Capability(g, GL_DEPTH_TEST, g.rng.Chance(50));
        break;
    case 2: {
        static const GLenum funcs[] = {GL_ALWAYS, GL_EQUAL, GL_NOTEQUAL, GL_LESS, GL_GEQUAL};
        static const GLenum ops[] = {GL_KEEP, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_ZERO};
        GL1(glClearStencil)(GLint(g.rng.Below(256)));
        GL1(glStencilMask)(GLuint(g.rng.Chance(60) ? 0xFF : g.rng.Below(256)));
        GL1(glStencilFunc)(funcs[g.rng.Below(5)], GLint(g.rng.Below(4)), GLuint(g.rng.Chance(70) ? 0xFF : 0x3));
        GL1(glStencilOp)(ops[g.rng.Below(6)], ops[g.rng.Below(6)], ops[g.rng.Below(6)]);
        Capability(g, GL_STENCIL_TEST, g.rng.Chance(50));
        if (g.rng.Chance(40))
            GL1(glClear)(GLbitfield(GL_STENCIL_BUFFER_BIT));
        break;
    }
    case 3: {
        const GLsizei side = TargetSide(g);
        const GLsizei w = 1 + GLsizei(g.rng.Below(uint32_t(side))), h = 1 + GLsizei(g.rng.Below(uint32_t(side)));
        GL1(glScissor)(GLint(g.rng.Below(uint32_t(side - w + 1))), GLint(g.rng.Below(uint32_t(side - h + 1))), w, h);
        const bool on = g.rng.Chance(60);
        Capability(g, GL_SCISSOR_TEST, on);
        if (on && g.rng.Chance(60)) {
            GL1(glClearColor)(g.rng.Unit(), g.rng.Unit(), g.rng.Unit(), 1.0f);
            GL1(glClear)(GLbitfield(GL_COLOR_BUFFER_BIT | (g.rng.Chance(50) ? GL_DEPTH_BUFFER_BIT : 0) |
                                    (g.rng.Chance(50) ? GL_STENCIL_BUFFER_BIT : 0)));
        }
        break;
    }
    default:
        GL1(glCullFace)(GLenum(g.rng.Pick(std::vector<GLenum>{GL_FRONT, GL_BACK, GL_FRONT_AND_BACK})));
        GL1(glFrontFace)(GLenum(g.rng.Chance(50) ? GL_CW : GL_CCW));
        Capability(g, GL_CULL_FACE, g.rng.Chance(40));
    }
    return true;
}

// Textures given in parts: a part uploaded, the target copied into a new texture or into a part of
// one, an ETC1 texture with a block replaced.
bool FixedTextureImages(CGenerator& g)
{
    CRecorder& r = g.r;
    SFixedState& s = g.m.fixed;
    UsableTarget(g);
    switch (g.rng.Below(4)) {
    case 0: {
        const GLuint name = SampleableTexture(g, true);
        if (!name)
            return false;
        BindFixedTexture(g, name);
        const GLenum format = s.formats[name];
        const int bytes = format == GL_RGBA ? 4 : format == GL_RGB ? 3 : format == GL_LUMINANCE_ALPHA ? 2 : 1;
        const GLsizei side = s.textures[name];
        const GLsizei w = 1 + GLsizei(g.rng.Below(uint32_t(side))), h = 1 + GLsizei(g.rng.Below(uint32_t(side)));
        static const int aligns[] = {1, 2, 4, 8};
        r.PixelStorei(GL_UNPACK_ALIGNMENT, aligns[g.rng.Below(4)]);
        const std::vector<uint8_t> pixels = Pattern(size_t(h) * (size_t(w) * size_t(bytes) + 8), int(g.rng.Below(1000)));
        r.TexSubImage2D(GL_TEXTURE_2D, 0, GLint(g.rng.Below(uint32_t(side - w + 1))),
                        GLint(g.rng.Below(uint32_t(side - h + 1))), w, h, format, GL_UNSIGNED_BYTE, pixels.data());
        return true;
    }
    case 1: {
        // A new texture copied from what the frame drew so far.
        GLuint name = 0;
        GL1(glGenTextures)(1, Array<GLuint>{&name, 1, "texture"});
        BindFixedTexture(g, name);
        const GLsizei side = GLsizei(4) << g.rng.Below(3);
        const GLsizei room = TargetSide(g) - side;
        const GLenum format = g.rng.Chance(50) ? GL_RGBA : GL_RGB;
        GL1(glCopyTexImage2D)(GLenum(GL_TEXTURE_2D), 0, format, GLint(g.rng.Below(uint32_t(room + 1))),
                              GLint(g.rng.Below(uint32_t(room + 1))), side, side, 0);
        GL1(glTexParameteri)(GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_MIN_FILTER),
                             GLint(g.rng.Chance(50) ? GL_NEAREST : GL_LINEAR));
        s.textures[name] = side;
        s.formats[name] = format;
        return true;
    }
    case 2: {
        const GLuint name = SampleableTexture(g, true);
        if (!name)
            return false;
        BindFixedTexture(g, name);
        const GLsizei side = s.textures[name];
        const GLsizei w = 1 + GLsizei(g.rng.Below(uint32_t(side))), h = 1 + GLsizei(g.rng.Below(uint32_t(side)));
        const GLsizei target = TargetSide(g);
        GL1(glCopyTexSubImage2D)(GLenum(GL_TEXTURE_2D), 0, GLint(g.rng.Below(uint32_t(side - w + 1))),
                                 GLint(g.rng.Below(uint32_t(side - h + 1))),
                                 GLint(g.rng.Below(uint32_t(target - w + 1))),
                                 GLint(g.rng.Below(uint32_t(target - h + 1))), w, h);
        return true;
    }
    default: {
        // ETC1: 8 bytes a 4 x 4 block.
        GLuint name = 0;
        GL1(glGenTextures)(1, Array<GLuint>{&name, 1, "texture"});
        BindFixedTexture(g, name);
        const GLsizei side = GLsizei(4) << g.rng.Below(3);
        const std::vector<uint8_t> blocks = Pattern(size_t(side / 4) * size_t(side / 4) * 8, int(g.rng.Below(1000)));
        GL1(glCompressedTexImage2D)(GLenum(GL_TEXTURE_2D), 0, kEtc1, side, side, 0, GLsizei(blocks.size()),
                                    Bytes{blocks.data(), blocks.size()});
        GL1(glTexParameteri)(GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_MIN_FILTER),
                             GLint(g.rng.Chance(50) ? GL_NEAREST : GL_LINEAR));
        if (g.rng.Chance(60)) {
            const std::vector<uint8_t> block = Pattern(8, int(g.rng.Below(1000)));
            const GLint x = GLint(4 * g.rng.Below(uint32_t(side / 4))), y = GLint(4 * g.rng.Below(uint32_t(side / 4)));
            GL1(glCompressedTexSubImage2D)(GLenum(GL_TEXTURE_2D), 0, x, y, 4, 4, kEtc1, 8, Bytes{block.data(), 8});
        }
        s.textures[name] = side;
        s.formats[name] = kEtc1;
        return true;
    }
    }
}

// A read-back of the target at an odd size under a pack alignment, after a flush or a finish at
// times; the bound framebuffer's colour attachment asked for.
bool FixedReadBack(CGenerator& g)
{
    CRecorder& r = g.r;
    SFixedState& s = g.m.fixed;
    UsableTarget(g);
    static const int aligns[] = {1, 2, 4, 8};
    if (g.rng.Chance(70))
        r.PixelStorei(GL_PACK_ALIGNMENT, aligns[g.rng.Below(4)]);
    if (g.rng.Chance(40))
        GL1(glFlush)();
    else if (g.rng.Chance(20))
        GL1(glFinish)();
    const GLsizei side = TargetSide(g);
    const GLsizei w = 1 + GLsizei(g.rng.Below(uint32_t(side))), h = 1 + GLsizei(g.rng.Below(uint32_t(side)));
    r.ReadPixels(GLint(g.rng.Below(uint32_t(side - w + 1))), GLint(g.rng.Below(uint32_t(side - h + 1))), w, h, GL_RGBA,
                 GL_UNSIGNED_BYTE);
    if (s.framebuffer && g.rng.Chance(50)) {
        using Query = void (*)(GLenum, GLenum, GLenum, GLint*);
        GLint type[1] = {};
        REC_EXT(r, glGetFramebufferAttachmentParameterivOES, Query)(kFramebuffer, kColour0, kAttachmentType,
                                                                   Array<GLint>{type, 1});
    }
    return true;
}

// A quad drawn with two textures: unit 1's coordinates from an array or its current ones, its
// environment of its own. Unit 1 is switched off after (its texture may be one a framebuffer draws
// into later); the client's active unit is left at 1 at times.
bool MultiTexture(CGenerator& g)
{
    CRecorder& r = g.r;
    SFixedState& s = g.m.fixed;
    UsableTarget(g);
    const GLuint first = SampleableTexture(g), second = SampleableTexture(g);
    if (!first || !second)
        return false;
    GL1(glActiveTexture)(GLenum(GL_TEXTURE1));
    GL1(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", second});
    GL1(glEnable)(GLenum(GL_TEXTURE_2D));
    static const GLenum modes[] = {GL_MODULATE, GL_ADD, GL_REPLACE, GL_BLEND};
    GL1(glTexEnvi)(GLenum(GL_TEXTURE_ENV), GLenum(GL_TEXTURE_ENV_MODE), GLint(modes[g.rng.Below(4)]));
    const float colour[4] = {g.rng.Unit(), g.rng.Unit(), g.rng.Unit(), g.rng.Unit()};
    GL1(glTexEnvfv)(GLenum(GL_TEXTURE_ENV), GLenum(GL_TEXTURE_ENV_COLOR), Array<float>{colour, 4});
    GL1(glActiveTexture)(GLenum(GL_TEXTURE0));
    BindFixedTexture(g, first);
    if (!s.textured) {
        GL1(glEnable)(GLenum(GL_TEXTURE_2D));
        s.textured = true;
    }
    // The client arrays outlive the draw's read of them.
    static std::vector<float> corners, uv, uv1;
    const float x0 = 1.4f * g.rng.Unit() - 1.0f, y0 = 1.4f * g.rng.Unit() - 1.0f;
    corners = scene::Quad(x0, y0, x0 + 0.5f + g.rng.Unit(), y0 + 0.5f + g.rng.Unit());
    uv = scene::Quad(0.0f, 0.0f, 1.0f, 1.0f);
    uv1 = scene::Quad(0.0f, 1.0f, 2.0f * g.rng.Unit(), 0.0f);
    FixedArrayBuffer(g, 0);
    const bool array1 = g.rng.Chance(60);
    if (array1) {
        FixedClientUnit(g, GL_TEXTURE1);
        r.TexCoordPointer(2, GL_FLOAT, 0, uv1.data());
        r.EnableClientState(GL_TEXTURE_COORD_ARRAY);
    } else {
        GL1(glMultiTexCoord4f)(GLenum(GL_TEXTURE1), g.rng.Unit(), g.rng.Unit(), 0.0f, 1.0f);
    }
    FixedClientUnit(g, GL_TEXTURE0);
    r.TexCoordPointer(2, GL_FLOAT, 0, uv.data());
    FixedClientState(g, GL_TEXTURE_COORD_ARRAY, s.texCoordArray, true);
    r.VertexPointer(2, GL_FLOAT, 0, corners.data());
    FixedClientState(g, GL_VERTEX_ARRAY, s.vertexArray, true);
    FixedClientState(g, GL_COLOR_ARRAY, s.colourArray, false);
    r.DrawArrays(GL_TRIANGLES, 0, 6);
    if (array1) {
        FixedClientUnit(g, GL_TEXTURE1);
        r.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    GL1(glActiveTexture)(GLenum(GL_TEXTURE1));
    GL1(glDisable)(GLenum(GL_TEXTURE_2D));
    GL1(glActiveTexture)(GLenum(GL_TEXTURE0));
    FixedClientUnit(g, g.rng.Chance(50) ? GL_TEXTURE1 : GL_TEXTURE0);
    return true;
}

// Points, sized by an array at times, as sprites whose texture coordinates run across them or as
// plain points (smoothed at times); the sprites left on at times (they touch points alone).
bool PointSprites(CGenerator& g)
{
    CRecorder& r = g.r;
    SFixedState& s = g.m.fixed;
    UsableTarget(g);
    const GLuint name = g.rng.Chance(70) ? SampleableTexture(g) : 0;
    if (name)
        BindFixedTexture(g, name);
    if (bool(name) != s.textured) {
        Capability(g, GL_TEXTURE_2D, bool(name));
        s.textured = bool(name);
    }
    const bool sprites = g.rng.Chance(70);
    Capability(g, GLenum(GL_POINT_SPRITE_OES), sprites);
    GL1(glTexEnvi)(GLenum(GL_POINT_SPRITE_OES), GLenum(GL_COORD_REPLACE_OES), GLint(g.rng.Chance(70)));
    if (!sprites)
        Capability(g, GL_POINT_SMOOTH, g.rng.Chance(50));
    if (g.rng.Chance(50))
        GL1(glPointSize)(2.0f + 8.0f * g.rng.Unit());
    else
        GL1(glPointSizex)(X(2.0f + 8.0f * g.rng.Unit()));
    static std::vector<float> points, sizes;
    points.clear();
    sizes.clear();
    for (int i = 0; i < 4; ++i) {
        points.insert(points.end(), {1.8f * g.rng.Unit() - 0.9f, 1.8f * g.rng.Unit() - 0.9f});
        sizes.push_back(1.0f + 12.0f * g.rng.Unit());
    }
    FixedArrayBuffer(g, 0);
    const bool sized = g.rng.Chance(60);
    if (sized) {
        r.PointSizePointer(GL_FLOAT, 0, sizes.data());
        r.EnableClientState(GL_POINT_SIZE_ARRAY_OES);
    }
    r.VertexPointer(2, GL_FLOAT, 0, points.data());
    FixedClientState(g, GL_VERTEX_ARRAY, s.vertexArray, true);
    FixedClientState(g, GL_TEXTURE_COORD_ARRAY, s.texCoordArray, false);
    FixedClientState(g, GL_COLOR_ARRAY, s.colourArray, false);
    r.DrawArrays(GL_POINTS, 0, 4);
    if (sized)
        r.DisableClientState(GL_POINT_SIZE_ARRAY_OES);
    if (g.rng.Chance(50)) {
        Capability(g, GLenum(GL_POINT_SPRITE_OES), false);
        Capability(g, GL_POINT_SMOOTH, false);
    }
    return true;
}

// The texture matrix, the projection pushed or popped, the fixed-point extension's matrix calls; the
// matrix mode left as it ends, into the next frame's start.
bool MatrixModes(CGenerator& g)
{
    CRecorder& r = g.r;
    SFixedState& s = g.m.fixed;
    auto mode = [&](GLenum m) {
        GL1(glMatrixMode)(m);
        s.matrixMode = m;
    };
    using Fixed4 = void (*)(GLfixed, GLfixed, GLfixed, GLfixed);
    using Fixed3 = void (*)(GLfixed, GLfixed, GLfixed);
    using Fixed6 = void (*)(GLfixed, GLfixed, GLfixed, GLfixed, GLfixed, GLfixed);
    using Matrix = void (*)(const GLfixed*);
    switch (g.rng.Below(4)) {
    case 0:
        mode(GL_TEXTURE);
        GL1(glLoadIdentity)();
        if (g.rng.Chance(50))
            GL1(glTranslatef)(g.rng.Unit() - 0.5f, g.rng.Unit() - 0.5f, 0.0f);
        else
            GL1(glScalef)(0.5f + 1.5f * g.rng.Unit(), 0.5f + 1.5f * g.rng.Unit(), 1.0f);
        break;
    case 1: {
        mode(GL_PROJECTION);
        if (s.projectionPushed == 0 && g.rng.Chance(60)) {
            GL1(glPushMatrix)();
            s.projectionPushed = 1;
        } else if (s.projectionPushed) {
            GL1(glPopMatrix)();
            s.projectionPushed = 0;
        }
        GL1(glLoadIdentity)();
        const float w = 0.8f + 0.6f * g.rng.Unit();
        if (g.rng.Chance(50))
            GL1(glOrthox)(X(-w), X(w), X(-w), X(w), X(-1.0f), X(1.0f));
        else
            REC_EXT(r, glOrthoxOES, Fixed6)(X(-w), X(w), X(-w), X(w), X(-1.0f), X(1.0f));
        break;
    }
    case 2:
        mode(GL_PROJECTION);
        GL1(glLoadIdentity)();
        REC_EXT(r, glFrustumxOES, Fixed6)(X(-1.0f), X(1.0f), X(-1.0f), X(1.0f), X(1.0f), X(3.0f));
        REC_EXT(r, glTranslatexOES, Fixed3)(0, 0, X(-2.0f));
        break;
    default: {
        // On the model-view matrix (or the texture one, when the mode is left so).
        if (s.matrixMode == GL_PROJECTION || g.rng.Chance(50))
            mode(GL_MODELVIEW);
        const float u = g.rng.Unit();
        const GLfixed m[16] = {X(1), 0, 0, 0, 0, X(1), 0, 0, 0, 0, X(1), 0, X(0.4f * u - 0.2f), X(0.2f), 0, X(1)};
        switch (g.rng.Below(4)) {
        case 0: REC_EXT(r, glLoadMatrixxOES, Matrix)(Array<GLfixed>{m, 16}); break;
        case 1: REC_EXT(r, glMultMatrixxOES, Matrix)(Array<GLfixed>{m, 16}); break;
        case 2: REC_EXT(r, glRotatexOES, Fixed4)(X(360.0f * u), 0, 0, X(1.0f)); break;
        default: REC_EXT(r, glScalexOES, Fixed3)(X(0.6f + u), X(0.6f + g.rng.Unit()), X(1.0f));
        }
    }
    }
    return true;
}

// Hints, sample coverage and the capabilities no other action switches.
bool FixedHints(CGenerator& g)
{
    CRecorder& r = g.r;
    static const GLenum targets[] = {GL_GENERATE_MIPMAP_HINT, GL_LINE_SMOOTH_HINT, GL_POINT_SMOOTH_HINT};
    static const GLenum modes[] = {GL_NICEST, GL_FASTEST, GL_DONT_CARE};
    GL1(glHint)(targets[g.rng.Below(3)], modes[g.rng.Below(3)]);
    if (g.rng.Chance(40))
        GL1(glSampleCoverage)(g.rng.Unit(), GLboolean(g.rng.Chance(50)));
    static const GLenum capabilities[] = {GL_NORMALIZE,         GL_RESCALE_NORMAL,          GL_COLOR_MATERIAL,
                                          GL_MULTISAMPLE,       GL_LINE_SMOOTH,             GL_DITHER,
                                          GL_SAMPLE_ALPHA_TO_ONE, GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SAMPLE_COVERAGE};
    Capability(g, capabilities[g.rng.Below(9)], g.rng.Chance(50));
    return true;
}

// A part of a buffer's corners given anew: the quad it draws moves.
bool FixedBufferSubData(CGenerator& g)
{
    CRecorder& r = g.r;
    SFixedState& s = g.m.fixed;
    if (s.buffers.empty())
        return false;
    FixedArrayBuffer(g, g.rng.PickKey(s.buffers));
    const float x = -1.0f + 1.2f * g.rng.Unit(), y = -1.0f + 1.2f * g.rng.Unit();
    const std::vector<float> v = scene::Quad(x, y, x + 0.3f + 0.7f * g.rng.Unit(), y + 0.3f + 0.7f * g.rng.Unit());
    // Corners from the first or the fourth on (the buffer holds six corners, then their coordinates).
    const size_t from = g.rng.Chance(50) ? 0 : 3;
    GL1(glBufferSubData)(GLenum(GL_ARRAY_BUFFER), GLintptr(from * 8), GLsizeiptr((6 - from) * 8),
                         Bytes{v.data() + 2 * from, (6 - from) * 8});
    return true;
}

// A positional light of any of the eight, as a lamp in a scene: its colours, a spot cone aimed
// somewhere near the view's axis, its attenuation with distance; the material's emission and
// specular colour; switched on with lighting at times, normals rescaled under a scaled model-view.
bool SpotLight(CGenerator& g)
{
    CRecorder& r = g.r;
    const GLenum light = GL_LIGHT0 + g.rng.Below(8);
    const float diffuse[4] = {g.rng.Unit(), g.rng.Unit(), g.rng.Unit(), 1.0f};
    const float specular[4] = {g.rng.Unit(), g.rng.Unit(), g.rng.Unit(), 1.0f};
    const float position[4] = {g.rng.Unit() - 0.5f, g.rng.Unit() - 0.5f, 0.5f + g.rng.Unit(), 1.0f};
    const float direction[3] = {0.4f * g.rng.Unit() - 0.2f, 0.4f * g.rng.Unit() - 0.2f, -1.0f};
    GL1(glLightfv)(light, GLenum(GL_DIFFUSE), Array<float>{diffuse, 4});
    if (g.rng.Chance(50)) {
        GL1(glLightfv)(light, GLenum(GL_SPECULAR), Array<float>{specular, 4});
    } else {
        const GLfixed fixed[4] = {X(specular[0]), X(specular[1]), X(specular[2]), X(1.0f)};
        GL1(glLightxv)(light, GLenum(GL_SPECULAR), Array<GLfixed>{fixed, 4});
    }
    GL1(glLightfv)(light, GLenum(GL_POSITION), Array<float>{position, 4});
    GL1(glLightfv)(light, GLenum(GL_SPOT_DIRECTION), Array<float>{direction, 3});
    GL1(glLightf)(light, GLenum(GL_SPOT_CUTOFF), g.rng.Chance(20) ? 180.0f : 20.0f + 70.0f * g.rng.Unit());
    GL1(glLightf)(light, GLenum(GL_SPOT_EXPONENT), 64.0f * g.rng.Unit());
    GL1(glLightf)(light, GLenum(GL_CONSTANT_ATTENUATION), 0.5f + g.rng.Unit());
    GL1(glLightf)(light, GLenum(GL_LINEAR_ATTENUATION), 0.5f * g.rng.Unit());
    GL1(glLightx)(light, GLenum(GL_QUADRATIC_ATTENUATION), X(0.3f * g.rng.Unit()));
    const float emission[4] = {0.3f * g.rng.Unit(), 0.3f * g.rng.Unit(), 0.3f * g.rng.Unit(), 1.0f};
    GL1(glMaterialfv)(GLenum(GL_FRONT_AND_BACK), GLenum(GL_EMISSION), Array<float>{emission, 4});
    GL1(glMaterialfv)(GLenum(GL_FRONT_AND_BACK), GLenum(GL_SPECULAR), Array<float>{specular, 4});
    GL1(glMaterialf)(GLenum(GL_FRONT_AND_BACK), GLenum(GL_SHININESS), 1.0f + 100.0f * g.rng.Unit());
    if (g.rng.Chance(60)) {
        Capability(g, GL_LIGHTING, true);
        Capability(g, light, true);
    } else {
        Capability(g, light, false);
    }
    if (g.rng.Chance(40) && g.m.fixed.matrixMode == GL_MODELVIEW) {
        // A uniform scale the rescale takes out of the normals again.
        Capability(g, GL_RESCALE_NORMAL, true);
        const float k = 0.7f + 0.6f * g.rng.Unit();
        GL1(glScalef)(k, k, k);
    } else if (g.rng.Chance(30)) {
        Capability(g, GL_RESCALE_NORMAL, false);
    }
    return true;
}

} // namespace

const std::vector<SAction>& FixedCallActions()
{
    static const std::vector<SAction> actions = {
        {"es1", "es1-masks", 3, &FixedMasks},
        {"es1", "es1-texture-images", 2, &FixedTextureImages},
        {"es1", "es1-read-back", 2, &FixedReadBack},
        {"es1", "es1-multitexture", 2, &MultiTexture},
        {"es1", "es1-point-sprites", 2, &PointSprites},
        {"es1", "es1-matrix-modes", 2, &MatrixModes},
        {"es1", "es1-hints", 2, &FixedHints},
        {"es1", "es1-buffer-sub-data", 1, &FixedBufferSubData},
        {"es1", "es1-spot-light", 2, &SpotLight},
    };
    return actions;
}

} // namespace randomscene
