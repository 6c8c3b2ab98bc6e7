// The random scene's ES 1.1 frames: a few fixed-function actions on a context of their own that
// shares nothing, drawing into the window. Each frame sets at its start what a restore does not send
// (the texture environment, the texture-coordinate array's switch), and each draw its arrays and
// their pointers.
#include "RandomScene.h"

#include <iterator>

using namespace scene;

namespace randomscene {

namespace {

constexpr GLsizei kWindowSide = 32;

bool FixedClear(CGenerator& g)
{
    CRecorder& r = g.r;
    GL1(glClearColor)(g.rng.Unit(), g.rng.Unit(), g.rng.Unit(), 1.0f);
    GL1(glClear)(GLbitfield(GL_COLOR_BUFFER_BIT | (g.rng.Chance(50) ? GL_DEPTH_BUFFER_BIT : 0)));
    return true;
}

bool TexEnv(CGenerator& g)
{
    CRecorder& r = g.r;
    // Not GL_DECAL: its result on luminance and alpha textures is not defined.
    static const GLenum modes[] = {GL_MODULATE, GL_REPLACE, GL_ADD, GL_BLEND};
    const GLenum mode = modes[g.rng.Below(4)];
    GL1(glTexEnvi)(GLenum(GL_TEXTURE_ENV), GLenum(GL_TEXTURE_ENV_MODE), GLint(mode));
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
    const GLsizei side = GLsizei(4) << g.rng.Below(3);
    // Rows of 3 and 1 bytes need byte alignment; the others take GL's 4.
    r.PixelStorei(GL_UNPACK_ALIGNMENT, bytes[f] % 2 ? 1 : 4);
    const std::vector<uint8_t> pixels = Pattern(size_t(side) * size_t(side) * size_t(bytes[f]), int(g.rng.Below(1000)));
    r.TexImage2D(GL_TEXTURE_2D, 0, formats[f], side, side, GL_UNSIGNED_BYTE, pixels.data());
    // No levels below 0: the filters read level 0 alone.
    GL1(glTexParameteri)(GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_MIN_FILTER),
                         GLint(g.rng.Chance(50) ? GL_NEAREST : GL_LINEAR));
    if (g.rng.Chance(50))
        GL1(glTexParameteri)(GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_MAG_FILTER),
                             GLint(g.rng.Chance(50) ? GL_NEAREST : GL_LINEAR));
    s.textures[name] = side;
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
    if (s.texture == name)
        s.texture = 0;
    return true;
}

bool MakeFixedBuffer(CGenerator& g)
{
    CRecorder& r = g.r;
    SFixedState& s = g.m.fixed;
    GLuint name = 0;
    GL1(glGenBuffers)(1, Array<GLuint>{&name, 1, "buffer"});
    r.BindBuffer(GL_ARRAY_BUFFER, name);
    s.arrayBuffer = name;
    // A quad's corners (x, y), then its texture coordinates.
    const float x = -1.0f + 1.2f * g.rng.Unit(), y = -1.0f + 1.2f * g.rng.Unit();
    std::vector<float> v = scene::Quad(x, y, x + 0.3f + 0.7f * g.rng.Unit(), y + 0.3f + 0.7f * g.rng.Unit());
    const std::vector<float> uv = scene::Quad(0.0f, 0.0f, 1.0f, 1.0f);
    v.insert(v.end(), uv.begin(), uv.end());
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
    if (g.rng.Chance(15)) {
        GL1(glMatrixMode)(GLenum(GL_PROJECTION));
        GL1(glLoadIdentity)();
        if (g.rng.Chance(70)) {
            const float w = 0.8f + 0.6f * g.rng.Unit();
            GL1(glOrthof)(-w, w, -w, w, -1.0f, 1.0f);
        }
        GL1(glMatrixMode)(GLenum(GL_MODELVIEW));
        return true;
    }
    switch (g.rng.Below(6)) {
    case 0:
        if (s.pushed >= 4)
            return false;
        GL1(glPushMatrix)();
        ++s.pushed;
        break;
    case 1:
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
    GL1(glBlendFunc)(factors[g.rng.Below(5)], factors[g.rng.Below(5)]);
    return true;
}

void ClientState(CGenerator& g, GLenum array, int8_t& known, bool on)
{
    if (known == int8_t(on))
        return;
    if (on)
        g.r.EnableClientState(array);
    else
        g.r.DisableClientState(array);
    known = int8_t(on);
}

void ArrayBuffer(CGenerator& g, GLuint name)
{
    if (g.m.fixed.arrayBuffer != name) {
        g.r.BindBuffer(GL_ARRAY_BUFFER, name);
        g.m.fixed.arrayBuffer = name;
    }
}

// A quad from a buffer or from client arrays, its colour constant or per corner, textured at times.
bool FixedQuad(CGenerator& g)
{
    CRecorder& r = g.r;
    SFixedState& s = g.m.fixed;
    const bool textured = !s.textures.empty() && g.rng.Chance(60);
    if (textured) {
        const GLuint name = g.rng.PickKey(s.textures);
        if (name != s.texture || g.rng.Chance(20)) {
            GL1(glBindTexture)(GLenum(GL_TEXTURE_2D), Name{"texture", name});
            s.texture = name;
        }
    }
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
    const bool fromBuffer = !s.buffers.empty() && g.rng.Chance(50);
    const bool perCorner = !fromBuffer && g.rng.Chance(40);
    if (fromBuffer) {
        ArrayBuffer(g, g.rng.PickKey(s.buffers));
        r.VertexPointer(2, GL_FLOAT, 0, nullptr);
        if (textured)
            r.TexCoordPointer(2, GL_FLOAT, 0, reinterpret_cast<const void*>(uintptr_t(48)));
    } else {
        ArrayBuffer(g, 0);
        const float x0 = 2.0f * g.rng.Unit() - 1.0f, y0 = 2.0f * g.rng.Unit() - 1.0f;
        corners = scene::Quad(x0, y0, x0 + 0.4f + g.rng.Unit(), y0 + 0.4f + g.rng.Unit());
        uv = scene::Quad(0.0f, 0.0f, 1.0f, 1.0f);
        r.VertexPointer(2, GL_FLOAT, 0, corners.data());
        if (textured)
            r.TexCoordPointer(2, GL_FLOAT, 0, uv.data());
        if (perCorner) {
            colours = Pattern(6 * 4, int(g.rng.Below(1000)));
            r.ColorPointer(4, GL_UNSIGNED_BYTE, 0, colours.data());
        }
    }
    if (!perCorner && g.rng.Chance(50))
        GL1(glColor4f)(g.rng.Unit(), g.rng.Unit(), g.rng.Unit(), 0.3f + 0.7f * g.rng.Unit());
    ClientState(g, GL_VERTEX_ARRAY, s.vertexArray, true);
    ClientState(g, GL_TEXTURE_COORD_ARRAY, s.texCoordArray, textured);
    ClientState(g, GL_COLOR_ARRAY, s.colourArray, perCorner);
    r.DrawArrays(GL_TRIANGLES, 0, 6);
    return true;
}

} // namespace

void StartFixedFrame(CGenerator& g)
{
    CRecorder& r = g.r;
    SFixedState& s = g.m.fixed;
    if (s.context == EGL_NO_CONTEXT)
        s.context = r.CreateContext(true, EGL_NO_CONTEXT, kEsVersion1);
    r.MakeCurrent(g.m.window, s.context);
    GL1(glViewport)(0, 0, kWindowSide, kWindowSide);
    GL1(glMatrixMode)(GLenum(GL_MODELVIEW));
    TexEnv(g);
    s.texCoordArray = -1;  // the restore leaves its switch as the host has it
    FixedClear(g);
}

void FixedDraw(CGenerator& g) { FixedQuad(g); }

const std::vector<SAction>& FixedActions()
{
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
    };
    return actions;
}

} // namespace randomscene
