// The random scene's actions and the helpers they share. An action returns false, having made no
// call, when what it needs does not exist; otherwise its calls are valid for what the model holds.
#include "RandomScene.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstring>
#include <iterator>

using namespace scene;

namespace randomscene {

namespace {

const char* const kSources[] = {
    // ColourVertex
    "attribute vec4 a_position;\nattribute vec4 a_color;\nvarying vec4 v_color;\n"
    "void main() { gl_Position = a_position; v_color = a_color; }\n",
    // TextureVertex
    "attribute vec4 a_position;\nvarying vec2 v_uv;\n"
    "void main() { gl_Position = a_position; v_uv = a_position.xy * 0.5 + 0.5; }\n",
    // FlippedVertex
    "attribute vec4 a_position;\nvarying vec2 v_uv;\n"
    "void main() { gl_Position = a_position; v_uv = vec2(0.5 + 0.5 * a_position.x, 0.5 - 0.5 * a_position.y); }\n",
    // ColourFragment
    "precision mediump float;\nvarying vec4 v_color;\nvoid main() { gl_FragColor = v_color; }\n",
    // SwappedFragment
    "precision mediump float;\nvarying vec4 v_color;\nvoid main() { gl_FragColor = v_color.bgra; }\n",
    // TextureFragment: the texture with a quarter of the tint
    "precision mediump float;\nuniform sampler2D u_texture;\nuniform vec4 u_tint;\nvarying vec2 v_uv;\n"
    "void main() { gl_FragColor = mix(texture2D(u_texture, v_uv), u_tint, 0.25); }\n",
    // CubeFragment: one face's square, chosen by three directions
    "precision mediump float;\nuniform samplerCube u_cube;\nuniform vec3 u_axis;\nuniform vec3 u_right;\n"
    "uniform vec3 u_up;\nvarying vec2 v_uv;\n"
    "void main() { vec2 p = v_uv * 1.8 - 0.9;\n"
    "  gl_FragColor = textureCube(u_cube, u_axis + u_right * p.x + u_up * p.y); }\n",
    // UniformFragment: the colour moved a little by a uniform of every type
    "precision mediump float;\nvarying vec4 v_color;\n"
    "uniform float u_f; uniform float u_fa[3]; uniform vec2 u_v2; uniform vec3 u_v3; uniform vec4 u_v4[2];\n"
    "uniform int u_i; uniform ivec2 u_i2; uniform ivec3 u_i3; uniform ivec4 u_i4[2];\n"
    "uniform bool u_b; uniform bvec2 u_b2; uniform bvec3 u_b3; uniform bvec4 u_b4;\n"
    "uniform mat2 u_m2; uniform mat3 u_m3[2]; uniform mat4 u_m4;\n"
    "void main() { vec4 c = v_color * 0.5;\n"
    "  c.rg += u_m2 * u_v2 * 0.1; c.rgb += (u_m3[0] * u_v3 + u_m3[1] * u_v3) * 0.05;\n"
    "  c += u_m4 * u_v4[0] * 0.05 + u_v4[1] * 0.1;\n"
    "  c.r += float(u_i + u_i2.y + u_i3.z + u_i4[0].x + u_i4[1].w) * 0.02;\n"
    "  c.g += (u_b ? 0.1 : 0.0) + (u_b2.y ? 0.1 : 0.0) + (any(u_b3) ? 0.05 : 0.0) + (all(u_b4) ? 0.05 : 0.0);\n"
    "  c.b += (u_f + u_fa[0] + u_fa[2]) * 0.1;\n"
    "  gl_FragColor = clamp(c, 0.0, 1.0); }\n",
};
static_assert(std::size(kSources) == size_t(ESource::Count), "one source per ESource");

constexpr GLenum kDepthStencil = GL_DEPTH_STENCIL_OES;

struct SFormat
{
    GLenum format, type;
    int bytes;
};
const std::vector<SFormat> kFormats = {
    {GL_RGBA, GL_UNSIGNED_BYTE, 4},          {GL_RGB, GL_UNSIGNED_BYTE, 3},
    {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 2}, {GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2},
    {GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 2}, {GL_LUMINANCE, GL_UNSIGNED_BYTE, 1},
    {GL_ALPHA, GL_UNSIGNED_BYTE, 1},         {GL_RGBA, GL_UNSIGNED_BYTE, 4},
};
int BytesOf(GLenum format, GLenum type)
{
    for (const SFormat& f : kFormats)
        if (f.format == format && f.type == type)
            return f.bytes;
    return 4;
}

GLenum Face(GLenum target, int face) { return target == GL_TEXTURE_2D ? target : GL_TEXTURE_CUBE_MAP_POSITIVE_X + face; }
int FaceIndex(GLenum face) { return face == GL_TEXTURE_2D ? 0 : int(face - GL_TEXTURE_CUBE_MAP_POSITIVE_X); }
int Slot(GLenum target) { return target == GL_TEXTURE_2D ? 0 : 1; }

// A random pick of the keys of `objects` whose values pass `wanted`; 0 when none does.
template <class Map, class Wanted>
GLuint PickWhere(CRng& rng, const Map& objects, Wanted wanted)
{
    std::vector<GLuint> names;
    for (const auto& [name, object] : objects)
        if (wanted(object))
            names.push_back(name);
    return names.empty() ? 0 : rng.Pick(names);
}

// Sets a pixel store now and then (else the last one stays) and returns the bytes an upload of
// w x h reads under it, with some to spare.
size_t UnpackBytes(CGenerator& g, GLsizei w, GLsizei h, int bytes)
{
    CRecorder& r = g.r;
    if (g.rng.Chance(40)) {
        static const int aligns[] = {1, 2, 4, 8};
        g.C().unpackAlignment = aligns[g.rng.Below(4)];
        r.PixelStorei(GL_UNPACK_ALIGNMENT, g.C().unpackAlignment);
    }
    if (g.rng.Chance(30)) {
        g.C().rowLength = g.rng.Chance(50) ? 0 : int(w) + int(g.rng.Below(5));
        g.C().skipRows = int(g.rng.Below(3));
        g.C().skipPixels = int(g.rng.Below(3));
        r.PixelStorei(GL_UNPACK_ROW_LENGTH_EXT, g.C().rowLength);
        r.PixelStorei(GL_UNPACK_SKIP_ROWS_EXT, g.C().skipRows);
        r.PixelStorei(GL_UNPACK_SKIP_PIXELS_EXT, g.C().skipPixels);
    }
    const size_t row = size_t(std::max<int>(g.C().rowLength, w) + g.C().skipPixels) * size_t(bytes) + 8;
    return row * size_t(h + g.C().skipRows + 1);
}

GLuint MakeShader(CGenerator& g, ESource source)
{
    CRecorder& r = g.r;
    const GLuint shader = REC_GL_NAMED(r, glCreateShader, "shader")(
        GLenum(IsVertex(source) ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER));
    r.ShaderSource(shader, {kSources[int(source)]});
    GL(glCompileShader)(Name{"shader", shader});
    g.S().shaders[shader] = {source};
    return shader;
}

// The shader's source now, or a shader made of `source` where none alive has it.
GLuint ShaderOf(CGenerator& g, bool vertex, ESource fragment)
{
    const GLuint found = PickWhere(g.rng, g.S().shaders, [&](const SShader& s) {
        return !s.deleted && IsVertex(s.source) == vertex && (vertex ? Pairs(s.source, fragment) : s.source == fragment);
    });
    if (found)
        return found;
    if (!vertex)
        return MakeShader(g, fragment);
    return MakeShader(g, Pairs(ESource::ColourVertex, fragment)
                             ? ESource::ColourVertex
                             : (g.rng.Chance(50) ? ESource::TextureVertex : ESource::FlippedVertex));
}

void AskUniforms(CGenerator& g, GLuint program)
{
    CRecorder& r = g.r;
    SProgram& p = g.S().programs[program];
    p.uniforms.clear();
    p.samplerUnit = 0;
    p.cubeSet = false;
    p.tintSet = false;
    if (!p.linked || !(p.Textured() || p.kind == ESource::UniformFragment))
        return;
    const std::vector<const char*> names =
        p.kind == ESource::CubeFragment      ? std::vector<const char*>{"u_cube", "u_axis", "u_right", "u_up"}
        : p.kind == ESource::TextureFragment ? std::vector<const char*>{"u_texture", "u_tint"}
                                             : std::vector<const char*>{"u_f",  "u_fa", "u_v2", "u_v3", "u_v4",
                                                                        "u_i",  "u_i2", "u_i3", "u_i4", "u_b",
                                                                        "u_b2", "u_b3", "u_b4", "u_m2", "u_m3",
                                                                        "u_m4", "u_v4[1]", "u_i4[1]"};
    for (const char* n : names)
        p.uniforms[n] = REC_GL_NAMED(r, glGetUniformLocation, "location")(Name{"program", program}, Text{n});
}

void Link(CGenerator& g, GLuint program)
{
    CRecorder& r = g.r;
    SProgram& p = g.S().programs[program];
    GL(glBindAttribLocation)(Name{"program", program}, GLuint(0), Text{"a_position"});
    if (g.S().shaders[p.vertex].source == ESource::ColourVertex)
        GL(glBindAttribLocation)(Name{"program", program}, GLuint(1), Text{"a_color"});
    g.ProgramReleased(program, false);
    GL(glLinkProgram)(Name{"program", program});
    g.C().shaderCopies.insert(program);
    p.kind = g.S().shaders[p.fragment].source;
    p.linked = Pairs(g.S().shaders[p.vertex].source, p.kind);
    AskUniforms(g, program);
}

// A new program of these two shaders, linked.
GLuint MakeProgram(CGenerator& g, GLuint vertex, GLuint frag)
{
    CRecorder& r = g.r;
    const GLuint program = REC_GL_NAMED(r, glCreateProgram, "program")();
    SProgram made;
    made.vertex = vertex;
    made.fragment = frag;
    g.S().programs[program] = made;
    GL(glAttachShader)(Name{"program", program}, Name{"shader", vertex});
    GL(glAttachShader)(Name{"program", program}, Name{"shader", frag});
    Link(g, program);
    return program;
}

GLuint MakeProgram(CGenerator& g, ESource fragment)
{
    const GLuint vertex = ShaderOf(g, true, fragment);
    return MakeProgram(g, vertex, ShaderOf(g, false, fragment));
}

// Forgets a deleted shader once no program holds it.
void ReleaseShaders(SShareGroup& group)
{
    for (auto it = group.shaders.begin(); it != group.shaders.end();) {
        const bool held = std::any_of(group.programs.begin(), group.programs.end(), [&](const auto& p) {
            return p.second.vertex == it->first || p.second.fragment == it->first;
        });
        it = it->second.deleted && !held ? group.shaders.erase(it) : std::next(it);
    }
}

void MarkWritten(CGenerator& g, bool depth)
{
    auto it = g.C().framebuffers.find(g.C().framebuffer);
    if (it == g.C().framebuffers.end())
        return;
    if (it->second.colour) {
        STexture& t = g.S().textures[it->second.colour];
        t.written = true;
        t.drawnFaces |= uint8_t(1u << FaceIndex(it->second.face));
        t.levelsMade = false;  // level 0 changed under its levels
    }
    if (depth && it->second.depthIsTexture)
        g.S().textures[it->second.depth].written = true;
    g.TextureChanged(it->second.colour);
    if (depth && it->second.depthIsTexture)
        g.TextureChanged(it->second.depth);
}

// A texture given another size or format: the framebuffers it is the colour of follow it, or become
// incomplete.
void Respecified(CGenerator& g, GLuint name)
{
    const STexture& t = g.S().textures[name];
    if (t.target != GL_TEXTURE_2D)
        return;  // a cube map's faces keep their size and format
    for (SContextState* c : g.Sharing())
        for (auto& [fb, f] : c->framebuffers) {
            if (f.colour != name)
                continue;
            if (!t.ColourRenderable() || (t.side != f.side && (f.depth || f.stencil)))
                f.usable = false;
            f.side = t.side;
        }
}

// ---- textures ----

bool MakeTexture(CGenerator& g)
{
    CRecorder& r = g.r;
    GLuint name = 0;
    // A deleted name bound again makes a new texture under it: GL gives out no name twice, the
    // application may.
    if (!g.S().deletedTextures.empty() && g.rng.Chance(40)) {
        const auto it = g.S().deletedTextures.begin() + g.rng.Below(uint32_t(g.S().deletedTextures.size()));
        name = *it;
        g.S().deletedTextures.erase(it);
    } else {
        GL(glGenTextures)(1, Array<GLuint>{&name, 1, "texture"});
    }
    STexture t;
    t.target = g.rng.Chance(75) ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP;
    const int unit = int(g.rng.Below(2));
    g.BindTexture(unit, t.target, name);
    const bool data = g.rng.Chance(75);
    // Storage for a render target is mostly of one shape: two such textures whose records differ
    // only by name must still be told apart when the restore finds one on the host.
    const bool target = !data && g.rng.Chance(70);
    const SFormat& f = target ? kFormats[0] : g.rng.Pick(kFormats);
    t.side = target ? 16 : GLsizei(4) << g.rng.Below(3);
    t.format = f.format;
    t.type = f.type;
    for (int face = 0; face < (t.target == GL_TEXTURE_2D ? 1 : 6); ++face) {
        std::vector<uint8_t> pixels;
        if (data)
            pixels = Pattern(UnpackBytes(g, t.side, t.side, f.bytes), int(g.rng.Below(1000)));
        r.TexImage2D(Face(t.target, face), 0, f.format, t.side, t.side, f.type, data ? pixels.data() : nullptr);
    }
    t.facesDefined = t.target == GL_TEXTURE_2D ? 1 : 6;
    t.written = data;
    if (g.rng.Chance(80)) {
        t.minFilter = g.rng.Chance(50) ? GL_NEAREST : GL_LINEAR;
        GL(glTexParameteri)(t.target, GLenum(GL_TEXTURE_MIN_FILTER), GLint(t.minFilter));
    }
    t.magFilter = g.rng.Chance(50) ? GL_NEAREST : GL_LINEAR;
    GL(glTexParameteri)(t.target, GLenum(GL_TEXTURE_MAG_FILTER), GLint(t.magFilter));
    g.S().textures[name] = t;
    return true;
}

bool DeleteTexture(CGenerator& g)
{
    CRecorder& r = g.r;
    GLuint name = PickWhere(g.rng, g.S().textures, [](const STexture&) { return true; });
    if (!name)
        return false;
    GL(glDeleteTextures)(1, Array<GLuint>{&name, 1, "texture"});
    g.S().textures.erase(name);
    // The other contexts of the group keep it bound until they bind another: 0 makes the draws bind.
    bool orphaned = false;
    for (SContextState* c : g.Sharing()) {
        for (auto& unit : c->bound)
            for (GLuint& b : unit)
                b = b == name ? 0 : b;
        for (auto& [fb, f] : c->framebuffers)
            if (f.colour == name || (f.depthIsTexture && f.depth == name)) {
                f.usable = false;  // detached from the bound one, dangling in the others
                orphaned = orphaned || c != &g.C() || fb != c->framebuffer;
            }
    }
    // A framebuffer that keeps it keeps reporting it by its name: the state probe would take a
    // texture made again under the name for it, so such a name is not bound again.
    if (!orphaned)
        g.S().deletedTextures.push_back(name);
    return true;
}

bool Upload(CGenerator& g)
{
    CRecorder& r = g.r;
    const GLuint name = PickWhere(g.rng, g.S().textures, [](const STexture& t) { return !t.Depth(); });
    if (!name)
        return false;
    STexture& t = g.S().textures[name];
    const int face = t.target == GL_TEXTURE_2D ? 0 : int(g.rng.Below(6));
    g.BindTexture(int(g.rng.Below(2)), t.target, name);
    // A cube map keeps its size and format (its faces must agree); a 2D texture may change both.
    const SFormat f = t.target == GL_TEXTURE_2D && g.rng.Chance(40) ? g.rng.Pick(kFormats)
                                                                    : SFormat{t.format, t.type, BytesOf(t.format, t.type)};
    const GLsizei side = t.target == GL_TEXTURE_2D && g.rng.Chance(30) ? GLsizei(4) << g.rng.Below(3) : t.side;
    const std::vector<uint8_t> pixels = Pattern(UnpackBytes(g, side, side, f.bytes), int(g.rng.Below(1000)));
    r.TexImage2D(Face(t.target, face), 0, f.format, side, side, f.type, pixels.data());
    t.drawnFaces &= uint8_t(~(1u << face));
    if (side != t.side || f.format != t.format)
        t.levelsMade = false;
    t.side = side;
    t.format = f.format;
    t.type = f.type;
    t.written = true;
    Respecified(g, name);
    g.TextureChanged(name);
    return true;
}

bool SubUpload(CGenerator& g)
{
    CRecorder& r = g.r;
    const GLuint name = PickWhere(g.rng, g.S().textures, [](const STexture& t) { return t.side && !t.Depth(); });
    if (!name)
        return false;
    STexture& t = g.S().textures[name];
    g.BindTexture(int(g.rng.Below(2)), t.target, name);
    const int face = t.target == GL_TEXTURE_2D ? 0 : int(g.rng.Below(6));
    const GLsizei w = 1 + GLsizei(g.rng.Below(uint32_t(t.side))), h = 1 + GLsizei(g.rng.Below(uint32_t(t.side)));
    const GLint x = GLint(g.rng.Below(uint32_t(t.side - w + 1))), y = GLint(g.rng.Below(uint32_t(t.side - h + 1)));
    const std::vector<uint8_t> pixels =
        Pattern(UnpackBytes(g, w, h, BytesOf(t.format, t.type)), int(g.rng.Below(1000)));
    r.TexSubImage2D(Face(t.target, face), 0, x, y, w, h, t.format, t.type, pixels.data());
    t.levelsMade = false;
    g.TextureChanged(name);
    return true;
}

bool Parameters(CGenerator& g)
{
    CRecorder& r = g.r;
    const GLuint name = PickWhere(g.rng, g.S().textures, [](const STexture& t) { return !t.Depth(); });
    if (!name)
        return false;
    STexture& t = g.S().textures[name];
    g.BindTexture(int(g.rng.Below(2)), t.target, name);
    switch (g.rng.Below(3)) {
    case 0: {
        static const GLenum filters[] = {GL_NEAREST, GL_LINEAR, GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};
        t.minFilter = filters[g.rng.Below(t.levelsMade ? 4 : 2)];
        GL(glTexParameteri)(t.target, GLenum(GL_TEXTURE_MIN_FILTER), GLint(t.minFilter));
        break;
    }
    case 1:
        t.magFilter = g.rng.Chance(50) ? GL_NEAREST : GL_LINEAR;
        GL(glTexParameteri)(t.target, GLenum(GL_TEXTURE_MAG_FILTER), GLint(t.magFilter));
        break;
    default: {
        static const GLenum wraps[] = {GL_REPEAT, GL_CLAMP_TO_EDGE, GL_MIRRORED_REPEAT};
        const GLenum pname = g.rng.Chance(50) ? GL_TEXTURE_WRAP_S : GL_TEXTURE_WRAP_T;
        const GLint wrap = GLint(wraps[g.rng.Below(3)]);
        const float asFloat = float(wrap);
        switch (g.rng.Below(4)) {  // each form of the call
        case 0: GL(glTexParameteri)(t.target, pname, wrap); break;
        case 1: GL(glTexParameterf)(t.target, pname, asFloat); break;
        case 2: GL(glTexParameteriv)(t.target, pname, Array<GLint>{&wrap, 1}); break;
        default: GL(glTexParameterfv)(t.target, pname, Array<float>{&asFloat, 1});
        }
    }
    }
    g.TextureChanged(name);
    return true;
}

bool Mipmap(CGenerator& g)
{
    CRecorder& r = g.r;
    const GLuint name = PickWhere(g.rng, g.S().textures, [](const STexture& t) {
        return t.side && !t.Depth() && t.facesDefined == (t.target == GL_TEXTURE_2D ? 1 : 6);
    });
    if (!name)
        return false;
    STexture& t = g.S().textures[name];
    g.BindTexture(int(g.rng.Below(2)), t.target, name);
    GL(glGenerateMipmap)(t.target);
    t.levelsMade = true;
    if (g.rng.Chance(60)) {
        t.minFilter = g.rng.Chance(50) ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
        GL(glTexParameteri)(t.target, GLenum(GL_TEXTURE_MIN_FILTER), GLint(t.minFilter));
    }
    g.TextureChanged(name);
    return true;
}

// ---- copies from the framebuffer ----

GLuint TargetColour(const CGenerator& g)
{
    auto it = g.C().framebuffers.find(g.C().framebuffer);
    return it == g.C().framebuffers.end() ? 0 : it->second.colour;
}

// Whether the bound target's colour has alpha (the window's has).
bool TargetAlpha(CGenerator& g)
{
    auto it = g.C().framebuffers.find(g.C().framebuffer);
    if (it == g.C().framebuffers.end())
        return true;
    if (it->second.colourRb)
        return it->second.colourFormat != GL_RGB565;
    return g.S().textures[it->second.colour].format == GL_RGBA;
}

bool CopyTexture(CGenerator& g)
{
    CRecorder& r = g.r;
    if (!g.TargetUsable())
        return false;
    const GLuint own = TargetColour(g);
    const GLuint name = PickWhere(g.rng, g.S().textures, [&](const STexture& t) {
        return t.target == GL_TEXTURE_2D && !t.Depth();
    });
    if (!name || name == own)
        return false;
    STexture& t = g.S().textures[name];
    g.BindTexture(int(g.rng.Below(2)), t.target, name);
    const GLsizei side = std::min(g.TargetSide(), GLsizei(4) << g.rng.Below(3));
    // The window has alpha; a framebuffer's texture or renderbuffer may not.
    const bool alpha = TargetAlpha(g);
    const GLenum format = alpha && g.rng.Chance(50) ? GL_RGBA : GL_RGB;
    const GLint x = GLint(g.rng.Below(uint32_t(g.TargetSide() - side + 1)));
    const GLint y = GLint(g.rng.Below(uint32_t(g.TargetSide() - side + 1)));
    GL(glCopyTexImage2D)(GLenum(GL_TEXTURE_2D), 0, format, x, y, side, side, 0);
    if (side != t.side || format != t.format)
        t.levelsMade = false;
    t.side = side;
    t.format = format;
    t.type = GL_UNSIGNED_BYTE;
    t.written = true;
    t.drawnFaces = 1;
    Respecified(g, name);
    g.TextureChanged(name);
    return true;
}

bool CopySubTexture(CGenerator& g)
{
    CRecorder& r = g.r;
    if (!g.TargetUsable())
        return false;
    const GLuint own = TargetColour(g);
    // Copying needs the framebuffer to have every channel the texture has.
    const bool alpha = TargetAlpha(g);
    const GLuint name = PickWhere(g.rng, g.S().textures, [&](const STexture& t) {
        const bool wantsAlpha = t.format == GL_RGBA || t.format == GL_ALPHA || t.format == GL_LUMINANCE_ALPHA;
        return t.side && !t.Depth() && (alpha || !wantsAlpha);
    });
    if (!name || name == own)
        return false;
    STexture& t = g.S().textures[name];
    g.BindTexture(int(g.rng.Below(2)), t.target, name);
    const int face = t.target == GL_TEXTURE_2D ? 0 : int(g.rng.Below(6));
    const GLsizei w = 1 + GLsizei(g.rng.Below(uint32_t(std::min(t.side, g.TargetSide()))));
    const GLsizei h = 1 + GLsizei(g.rng.Below(uint32_t(std::min(t.side, g.TargetSide()))));
    GL(glCopyTexSubImage2D)(Face(t.target, face), 0, GLint(g.rng.Below(uint32_t(t.side - w + 1))),
                            GLint(g.rng.Below(uint32_t(t.side - h + 1))),
                            GLint(g.rng.Below(uint32_t(g.TargetSide() - w + 1))),
                            GLint(g.rng.Below(uint32_t(g.TargetSide() - h + 1))), w, h);
    t.drawnFaces |= uint8_t(1u << face);
    t.levelsMade = false;
    g.TextureChanged(name);
    return true;
}

// ---- buffers ----

// A buffer's contents: `quads` quads of random corners and depth, as 6 x (x, y, z) each; a buffer made
// and one rewritten through a mapping are filled alike.
std::vector<float> BufferQuads(CRng& rng, GLsizei quads)
{
    std::vector<float> v;
    for (GLsizei q = 0; q < quads; ++q) {
        const float x = -1.0f + 1.2f * rng.Unit(), y = -1.0f + 1.2f * rng.Unit(), z = 1.6f * rng.Unit() - 0.8f;
        const std::vector<float> quad = scene::Quad(x, y, x + 0.3f + 0.7f * rng.Unit(), y + 0.3f + 0.7f * rng.Unit());
        for (size_t i = 0; i < quad.size(); i += 2)
            v.insert(v.end(), {quad[i], quad[i + 1], z});
    }
    return v;
}

// A buffer holding quads, picked and bound as the array buffer (0: none): the actions that rewrite
// a buffer's quads start so.
GLuint BindQuadBuffer(CGenerator& g)
{
    const GLuint name = PickWhere(g.rng, g.S().buffers, [](GLsizei quads) { return quads > 0; });
    if (name) {
        g.r.BindBuffer(GL_ARRAY_BUFFER, name);
        g.C().arrayBuffer = name;
    }
    return name;
}

bool MakeBuffer(CGenerator& g)
{
    CRecorder& r = g.r;
    GLuint name = 0;
    GL(glGenBuffers)(1, Array<GLuint>{&name, 1, "buffer"});
    r.BindBuffer(GL_ARRAY_BUFFER, name);
    g.C().arrayBuffer = name;
    const GLsizei quads = 1 + GLsizei(g.rng.Below(3));
    const std::vector<float> v = BufferQuads(g.rng, quads);
    const bool data = g.rng.Chance(70);
    GL(glBufferData)(GLenum(GL_ARRAY_BUFFER), GLsizeiptr(v.size() * 4), Bytes{data ? v.data() : nullptr, v.size() * 4},
                     GLenum(g.rng.Chance(50) ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW));
    if (!data)
        GL(glBufferSubData)(GLenum(GL_ARRAY_BUFFER), GLintptr(0), GLsizeiptr(v.size() * 4), Bytes{v.data(), v.size() * 4});
    g.S().buffers[name] = quads;
    return true;
}

bool BufferSub(CGenerator& g)
{
    CRecorder& r = g.r;
    const GLuint name = BindQuadBuffer(g);
    if (!name)
        return false;
    // One corner of one quad moved: 3 floats.
    const uint32_t quad = g.rng.Below(uint32_t(g.S().buffers[name])), vertex = g.rng.Below(6);
    const float v[3] = {2.0f * g.rng.Unit() - 1.0f, 2.0f * g.rng.Unit() - 1.0f, 1.6f * g.rng.Unit() - 0.8f};
    GL(glBufferSubData)(GLenum(GL_ARRAY_BUFFER), GLintptr((quad * 6 + vertex) * 12), GLsizeiptr(12), Bytes{v, 12});
    return true;
}

bool DeleteBuffer(CGenerator& g)
{
    CRecorder& r = g.r;
    GLuint name = PickWhere(g.rng, g.S().buffers, [](GLsizei) { return true; });
    if (!name)
        return false;
    if (g.rng.Chance(50)) {  // deleted while bound
        r.BindBuffer(GL_ARRAY_BUFFER, name);
        g.C().arrayBuffer = name;
    }
    r.DeleteBuffer(name);
    g.S().buffers.erase(name);
    if (g.C().arrayBuffer == name)
        g.C().arrayBuffer = 0;
    return true;
}

// ---- shaders and programs ----

ESource AnyFragment(CRng& rng)
{
    static const ESource fragments[] = {ESource::ColourFragment, ESource::SwappedFragment, ESource::TextureFragment,
                                        ESource::TextureFragment, ESource::CubeFragment};
    return fragments[rng.Below(5)];
}

bool NewProgram(CGenerator& g)
{
    CRecorder& r = g.r;
    MakeProgram(g, AnyFragment(g.rng));
    if (g.rng.Chance(25))
        GL(glReleaseShaderCompiler)();
    return true;
}

// A program's fragment shader swapped for another of its family, or given another source, then
// mostly relinked (its uniforms go back to 0); left unlinked, it runs what it was last linked with.
void RelinkProgram(CGenerator& g, GLuint program)
{
    CRecorder& r = g.r;
    SProgram& p = g.S().programs[program];
    const ESource vertex = g.S().shaders[p.vertex].source;
    ESource want = AnyFragment(g.rng);
    while (!Pairs(vertex, want))
        want = AnyFragment(g.rng);
    if (g.rng.Chance(40) && !g.S().shaders[p.fragment].deleted) {
        // The shader itself re-sourced and compiled: every program holding it links the new source.
        r.ShaderSource(p.fragment, {kSources[int(want)]});
        GL(glCompileShader)(Name{"shader", p.fragment});
        g.S().shaders[p.fragment].source = want;
    } else {
        const GLuint other = ShaderOf(g, false, want);
        GL(glDetachShader)(Name{"program", program}, Name{"shader", p.fragment});
        GL(glAttachShader)(Name{"program", program}, Name{"shader", other});
        g.S().programs[program].fragment = other;
        ReleaseShaders(g.S());
    }
    if (g.rng.Chance(25))
        return;  // decided last, so that the choices above stay those of the scenes made before
    Link(g, program);
}

bool Relink(CGenerator& g)
{
    const GLuint program = PickWhere(g.rng, g.S().programs, [](const SProgram& p) { return p.linked; });
    if (!program)
        return false;
    RelinkProgram(g, program);
    return true;
}

bool DeleteShader(CGenerator& g)
{
    CRecorder& r = g.r;
    const GLuint shader = PickWhere(g.rng, g.S().shaders, [](const SShader& s) { return !s.deleted; });
    if (!shader)
        return false;
    GL(glDeleteShader)(Name{"shader", shader});
    g.S().shaders[shader].deleted = true;
    ReleaseShaders(g.S());
    return true;
}

bool DeleteProgram(CGenerator& g)
{
    CRecorder& r = g.r;
    const GLuint program = PickWhere(g.rng, g.S().programs, [](const SProgram&) { return true; });
    if (!program)
        return false;
    if (program == g.C().program && g.rng.Chance(50))
        g.UseProgram(0);
    g.ProgramReleased(program, true);
    GL(glDeleteProgram)(Name{"program", program});
    g.S().programs.erase(program);
    // One in use lives on until another is used; the draws use one before they draw.
    ReleaseShaders(g.S());
    return true;
}

// A fragment shader two new programs share, deleted while they hold it; one program then lets it go
// (deleted, or relinked with another), and later the other: the shader lives until the last.
bool SharedShader(CGenerator& g)
{
    CRecorder& r = g.r;
    const GLuint shader =
        PickWhere(g.rng, g.S().shaders, [](const SShader& s) { return !s.deleted && !IsVertex(s.source); });
    if (!shader)
        return false;
    const ESource source = g.S().shaders[shader].source;
    GLuint programs[2] = {};
    for (GLuint& program : programs)
        program = MakeProgram(g, ShaderOf(g, true, source), shader);
    GL(glDeleteShader)(Name{"shader", shader});
    g.S().shaders[shader].deleted = true;
    for (GLuint program : programs) {
        if (g.rng.Chance(50)) {
            RelinkProgram(g, program);  // the deleted shader is swapped out, not re-sourced
        } else {
            g.ProgramReleased(program, true);
            GL(glDeleteProgram)(Name{"program", program});
            g.S().programs.erase(program);
            ReleaseShaders(g.S());
        }
    }
    return true;
}

// ---- framebuffers ----

GLuint MakeRenderbuffer(CGenerator& g, GLenum format, GLsizei side)
{
    CRecorder& r = g.r;
    GLuint name = 0;
    GL(glGenRenderbuffers)(1, Array<GLuint>{&name, 1, "renderbuffer"});
    GL(glBindRenderbuffer)(GLenum(GL_RENDERBUFFER), Name{"renderbuffer", name});
    GL(glRenderbufferStorage)(GLenum(GL_RENDERBUFFER), format, side, side);
    g.S().renderbuffers[name] = {format, side};
    return name;
}

// A framebuffer of the colour texture's face (GL_TEXTURE_2D, or a cube map face) and the depth and
// stencil images of `kind`: 0 none, 1 a depth renderbuffer, 2 a stencil one, 3 a packed one, 6 a packed
// depth-stencil texture, else a depth texture (packed or not), bound, its viewport set.
GLuint Framebuffer(CGenerator& g, GLuint colour, GLenum face, uint32_t kind)
{
    CRecorder& r = g.r;
    SFramebuffer f;
    f.colour = colour;
    f.side = g.S().textures[colour].side;
    f.face = face;
    GLuint name = 0;
    GL(glGenFramebuffers)(1, Array<GLuint>{&name, 1, "framebuffer"});
    GL(glBindFramebuffer)(GLenum(GL_FRAMEBUFFER), Name{"framebuffer", name});
    g.C().framebuffer = name;
    GL(glFramebufferTexture2D)(GLenum(GL_FRAMEBUFFER), GLenum(GL_COLOR_ATTACHMENT0), f.face, Name{"texture", colour},
                               0);
    switch (kind) {
    case 0: break;  // colour only
    case 1:
        f.depth = MakeRenderbuffer(g, GL_DEPTH_COMPONENT16, f.side);
        GL(glFramebufferRenderbuffer)(GLenum(GL_FRAMEBUFFER), GLenum(GL_DEPTH_ATTACHMENT), GLenum(GL_RENDERBUFFER),
                                      Name{"renderbuffer", f.depth});
        break;
    case 2:
        f.stencil = MakeRenderbuffer(g, GL_STENCIL_INDEX8, f.side);
        GL(glFramebufferRenderbuffer)(GLenum(GL_FRAMEBUFFER), GLenum(GL_STENCIL_ATTACHMENT), GLenum(GL_RENDERBUFFER),
                                      Name{"renderbuffer", f.stencil});
        break;
    case 3:
        f.depth = MakeRenderbuffer(g, GL_DEPTH24_STENCIL8_OES, f.side);
        f.packed = true;
        for (GLenum a : {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT})
            GL(glFramebufferRenderbuffer)(GLenum(GL_FRAMEBUFFER), a, GLenum(GL_RENDERBUFFER),
                                          Name{"renderbuffer", f.depth});
        break;
    default: {
        // A depth texture, or a packed depth-stencil one, which later draws may sample.
        const bool packed = kind == 6 || g.rng.Chance(50);
        GLuint depth = 0;
        GL(glGenTextures)(1, Array<GLuint>{&depth, 1, "texture"});
        g.BindTexture(int(g.rng.Below(2)), GL_TEXTURE_2D, depth);
        r.TexImage2D(GL_TEXTURE_2D, 0, packed ? kDepthStencil : GL_DEPTH_COMPONENT, f.side, f.side,
                     packed ? GL_UNSIGNED_INT_24_8_OES : GL_UNSIGNED_INT, nullptr);
        GL(glTexParameteri)(GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_MIN_FILTER), GLint(GL_NEAREST));
        GL(glTexParameteri)(GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_MAG_FILTER), GLint(GL_NEAREST));
        STexture d;
        d.side = f.side;
        d.format = packed ? kDepthStencil : GL_DEPTH_COMPONENT;
        d.type = packed ? GL_UNSIGNED_INT_24_8_OES : GL_UNSIGNED_INT;
        d.facesDefined = 1;
        d.minFilter = d.magFilter = GL_NEAREST;
        g.S().textures[depth] = d;
        f.depth = depth;
        f.depthIsTexture = true;
        f.packed = packed;
        GL(glFramebufferTexture2D)(GLenum(GL_FRAMEBUFFER), GLenum(GL_DEPTH_ATTACHMENT), GLenum(GL_TEXTURE_2D),
                                   Name{"texture", depth}, 0);
        if (packed)
            GL(glFramebufferTexture2D)(GLenum(GL_FRAMEBUFFER), GLenum(GL_STENCIL_ATTACHMENT), GLenum(GL_TEXTURE_2D),
                                       Name{"texture", depth}, 0);
    }
    }
    f.usable = GL(glCheckFramebufferStatus)(GLenum(GL_FRAMEBUFFER)) == GL_FRAMEBUFFER_COMPLETE;
    g.C().framebuffers[name] = f;
    g.C().viewport[0] = -1;  // the next target sets its viewport
    g.Target(name);
    return name;
}

bool MakeFramebuffer(CGenerator& g)
{
    const GLuint colour = PickWhere(g.rng, g.S().textures, [](const STexture& t) {
        return (t.ColourRenderable() || (t.target == GL_TEXTURE_CUBE_MAP && t.side && t.facesDefined == 6 &&
                                         (t.format == GL_RGBA || t.format == GL_RGB) && t.type == GL_UNSIGNED_BYTE));
    });
    if (!colour)
        return false;
    const GLenum target = g.S().textures[colour].target;
    const GLenum face = target == GL_TEXTURE_2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP_POSITIVE_X + g.rng.Below(6);
    Framebuffer(g, colour, face, g.rng.Below(6));
    return true;
}

bool ChangeTarget(CGenerator& g)
{
    const GLuint name = PickWhere(g.rng, g.C().framebuffers, [](const SFramebuffer& f) { return f.usable; });
    g.Target(g.rng.Chance(30) ? 0 : name);
    return true;
}

bool DeleteFramebuffer(CGenerator& g)
{
    CRecorder& r = g.r;
    GLuint name = PickWhere(g.rng, g.C().framebuffers, [](const SFramebuffer&) { return true; });
    if (!name)
        return false;
    GL(glDeleteFramebuffers)(1, Array<GLuint>{&name, 1, "framebuffer"});
    g.C().framebuffers.erase(name);
    if (g.C().framebuffer == name)
        g.C().framebuffer = 0;  // GL binds the default one
    return true;
}

bool DeleteRenderbuffer(CGenerator& g)
{
    CRecorder& r = g.r;
    GLuint name = PickWhere(g.rng, g.S().renderbuffers, [](const auto&) { return true; });
    if (!name)
        return false;
    GL(glDeleteRenderbuffers)(1, Array<GLuint>{&name, 1, "renderbuffer"});
    g.S().renderbuffers.erase(name);
    for (SContextState* c : g.Sharing())
        for (auto& [fb, f] : c->framebuffers)
            if ((!f.depthIsTexture && f.depth == name) || f.stencil == name || f.colourRb == name)
                f.usable = false;
    return true;
}

// ---- state ----

bool Blend(CGenerator& g)
{
    CRecorder& r = g.r;
    if (g.rng.Chance(30)) {
        GL(glDisable)(GLenum(GL_BLEND));
        return true;
    }
    static const GLenum factors[] = {GL_ONE, GL_ZERO, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_COLOR,
                                     GL_ONE_MINUS_DST_ALPHA, GL_CONSTANT_COLOR};
    GL(glEnable)(GLenum(GL_BLEND));
    if (g.rng.Chance(50))
        GL(glBlendFunc)(factors[g.rng.Below(7)], factors[g.rng.Below(7)]);
    else
        GL(glBlendFuncSeparate)(factors[g.rng.Below(7)], factors[g.rng.Below(7)], factors[g.rng.Below(7)],
                                factors[g.rng.Below(7)]);
    if (g.rng.Chance(30)) {
        static const GLenum equations[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT};
        GL(glBlendEquation)(equations[g.rng.Below(3)]);
    }
    if (g.rng.Chance(30))
        GL(glBlendColor)(g.rng.Unit(), g.rng.Unit(), g.rng.Unit(), g.rng.Unit());
    return true;
}

void Switch(CGenerator& g, GLenum capability, bool on)
{
    CRecorder& r = g.r;
    if (on)
        GL(glEnable)(capability);
    else
        GL(glDisable)(capability);
}

const GLenum kFuncs[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};

bool DepthState(CGenerator& g)
{
    CRecorder& r = g.r;
    if (g.rng.Chance(70))
        Switch(g, GL_DEPTH_TEST, g.rng.Chance(70));
    if (g.rng.Chance(50))
        GL(glDepthFunc)(kFuncs[1 + g.rng.Below(7)]);
    if (g.rng.Chance(40)) {
        g.C().depthMask = g.rng.Chance(60);
        GL(glDepthMask)(GLboolean(g.C().depthMask));
    }
    return true;
}

bool StencilState(CGenerator& g)
{
    CRecorder& r = g.r;
    static const GLenum ops[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP};
    static const GLenum faces[] = {GL_FRONT, GL_BACK, GL_FRONT_AND_BACK};
    if (g.rng.Chance(60))
        Switch(g, GL_STENCIL_TEST, g.rng.Chance(70));
    const GLenum face = faces[g.rng.Below(3)];
    switch (g.rng.Below(3)) {
    case 0:
        GL(glStencilFuncSeparate)(face, kFuncs[g.rng.Below(8)], GLint(g.rng.Below(4)), GLuint(0xFF >> g.rng.Below(7)));
        break;
    case 1: GL(glStencilOpSeparate)(face, ops[g.rng.Below(7)], ops[g.rng.Below(7)], ops[g.rng.Below(7)]); break;
    default: {
        const GLuint mask = g.rng.Chance(50) ? 0xFF : g.rng.Below(256);
        GL(glStencilMaskSeparate)(face, mask);
        if (face != GL_BACK)
            g.C().stencilMask[0] = mask;
        if (face != GL_FRONT)
            g.C().stencilMask[1] = mask;
    }
    }
    return true;
}

bool Masks(CGenerator& g)
{
    CRecorder& r = g.r;
    const bool all = g.rng.Chance(40);
    bool* m = g.C().colourMask;
    for (int c = 0; c < 4; ++c)
        m[c] = all || g.rng.Chance(70);
    GL(glColorMask)(GLboolean(m[0]), GLboolean(m[1]), GLboolean(m[2]), GLboolean(m[3]));
    return true;
}

bool Scissor(CGenerator& g)
{
    CRecorder& r = g.r;
    g.C().scissorTest = !g.rng.Chance(40);
    Switch(g, GL_SCISSOR_TEST, g.C().scissorTest);
    if (!g.C().scissorTest)
        return true;
    // Now and then (kind "boxes") an empty box (a clip rectangle with nothing in it), a pixel, or
    // one past the target on every side.
    const GLsizei side = g.TargetSide();
    switch (g.rng.Below(100 * 100) < 40 * KindWeight("boxes") ? 1 + g.rng.Below(3) : 0) {
    case 1:
        if (g.rng.Chance(50))
            GL(glScissor)(0, 0, 0, 0);
        else
            GL(glScissor)(GLint(g.rng.Below(24)), GLint(g.rng.Below(24)), GLsizei(g.rng.Below(2) * 8), 0);
        break;
    case 2: GL(glScissor)(GLint(g.rng.Below(uint32_t(side))), GLint(g.rng.Below(uint32_t(side))), 1, 1); break;
    case 3: {
        const GLint x = -GLint(g.rng.Below(8)), y = -GLint(g.rng.Below(8));
        GL(glScissor)(x, y, GLsizei(side - x + GLint(g.rng.Below(16))), GLsizei(side - y + GLint(g.rng.Below(16))));
        break;
    }
    default: {
        const GLint x = GLint(g.rng.Below(24)), y = GLint(g.rng.Below(24));
        GL(glScissor)(x, y, GLsizei(4 + g.rng.Below(28)), GLsizei(4 + g.rng.Below(28)));
    }
    }
    return true;
}

bool Cull(CGenerator& g)
{
    CRecorder& r = g.r;
    Switch(g, GL_CULL_FACE, g.rng.Chance(50));
    if (g.rng.Chance(50))
        GL(glCullFace)(GLenum(g.rng.Chance(50) ? GL_BACK : GL_FRONT));
    return true;
}

// ---- clears and draws ----

bool Clear(CGenerator& g)
{
    CRecorder& r = g.r;
    if (!g.TargetUsable())
        return false;
    GLbitfield bits = 0;
    if (g.rng.Chance(80)) {
        bits |= GL_COLOR_BUFFER_BIT;
        if (g.rng.Chance(70))
            GL(glClearColor)(g.rng.Unit(), g.rng.Unit(), g.rng.Unit(), g.rng.Unit());
    }
    if (g.rng.Chance(50)) {
        bits |= GL_DEPTH_BUFFER_BIT;
        if (g.rng.Chance(60))
            GL(glClearDepthf)(g.rng.Unit());
    }
    if (g.rng.Chance(40)) {
        bits |= GL_STENCIL_BUFFER_BIT;
        if (g.rng.Chance(60))
            GL(glClearStencil)(GLint(g.rng.Below(4)));
    }
    if (!bits)
        bits = GL_COLOR_BUFFER_BIT;
    GL(glClear)(bits);
    MarkWritten(g, (bits & GL_DEPTH_BUFFER_BIT) && g.C().depthMask);
    return true;
}

bool DrawAny(CGenerator& g) { return g.Draw(g.rng.Chance(50)); }

// The cube program set to show one face, seen straight.
void AimCube(CGenerator& g, SProgram& p, int face)
{
    CRecorder& r = g.r;
    static const float faces[6][9] = {
        {1, 0, 0, 0, 0, -1, 0, -1, 0}, {-1, 0, 0, 0, 0, 1, 0, -1, 0}, {0, 1, 0, 1, 0, 0, 0, 0, 1},
        {0, -1, 0, 1, 0, 0, 0, 0, -1}, {0, 0, 1, 1, 0, 0, 0, -1, 0},  {0, 0, -1, -1, 0, 0, 0, -1, 0}};
    const float* f = faces[face];
    GL(glUniform3f)(Loc{p.uniforms["u_axis"]}, f[0], f[1], f[2]);
    GL(glUniform3f)(Loc{p.uniforms["u_right"]}, f[3], f[4], f[5]);
    GL(glUniform3f)(Loc{p.uniforms["u_up"]}, f[6], f[7], f[8]);
    p.cubeSet = true;
    p.cubeFace = face;
}

bool HasStencil(const SFramebuffer& f) { return f.usable && (f.stencil || f.packed); }

// A draw into a framebuffer with a stencil image that writes its reference where it covers, whichever
// way the quad faces (culling off; a back face under the back write mask), for later draws to test.
bool MarkStencil(CGenerator& g, GLuint name)
{
    CRecorder& r = g.r;
    g.Target(name);
    GL(glDisable)(GLenum(GL_CULL_FACE));
    GL(glEnable)(GLenum(GL_STENCIL_TEST));
    GL(glStencilFunc)(GLenum(GL_ALWAYS), GLint(1 + g.rng.Below(3)), GLuint(0xFF));
    GL(glStencilOp)(GLenum(GL_REPLACE), GLenum(GL_REPLACE), GLenum(GL_REPLACE));
    if (g.rng.Chance(40)) {
        g.C().stencilMask[1] = g.rng.Below(4);
        GL(glStencilMaskSeparate)(GLenum(GL_BACK), g.C().stencilMask[1]);
    }
    return g.Draw(false);
}

bool StencilMark(CGenerator& g)
{
    const GLuint name = PickWhere(g.rng, g.C().framebuffers, &HasStencil);
    return name && MarkStencil(g, name);
}

// ---- colour renderbuffers, read-backs and the rest of the state ----

// A framebuffer whose colour is a renderbuffer of 16 bits a pixel (RGBA4, RGB5_A1 or RGB565), of a
// side that is odd now and then, with a depth or packed renderbuffer at times; bound, cleared at times.
bool ColourRenderbuffer(CGenerator& g)
{
    CRecorder& r = g.r;
    static const GLenum formats[] = {GL_RGBA4, GL_RGB5_A1, GL_RGB565};
    SFramebuffer f;
    f.colourFormat = formats[g.rng.Below(3)];
    f.side = g.rng.Chance(50) ? 16 : GLsizei(9 + 2 * g.rng.Below(6));
    f.colourRb = MakeRenderbuffer(g, f.colourFormat, f.side);
    GLuint name = 0;
    GL(glGenFramebuffers)(1, Array<GLuint>{&name, 1, "framebuffer"});
    GL(glBindFramebuffer)(GLenum(GL_FRAMEBUFFER), Name{"framebuffer", name});
    g.C().framebuffer = name;
    GL(glFramebufferRenderbuffer)(GLenum(GL_FRAMEBUFFER), GLenum(GL_COLOR_ATTACHMENT0), GLenum(GL_RENDERBUFFER),
                                  Name{"renderbuffer", f.colourRb});
    switch (g.rng.Below(3)) {
    case 0: break;
    case 1:
        f.depth = MakeRenderbuffer(g, GL_DEPTH_COMPONENT16, f.side);
        GL(glFramebufferRenderbuffer)(GLenum(GL_FRAMEBUFFER), GLenum(GL_DEPTH_ATTACHMENT), GLenum(GL_RENDERBUFFER),
                                      Name{"renderbuffer", f.depth});
        break;
    default:
        f.depth = MakeRenderbuffer(g, GL_DEPTH24_STENCIL8_OES, f.side);
        f.packed = true;
        for (GLenum a : {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT})
            GL(glFramebufferRenderbuffer)(GLenum(GL_FRAMEBUFFER), a, GLenum(GL_RENDERBUFFER),
                                          Name{"renderbuffer", f.depth});
    }
    f.usable = GL(glCheckFramebufferStatus)(GLenum(GL_FRAMEBUFFER)) == GL_FRAMEBUFFER_COMPLETE;
    g.C().framebuffers[name] = f;
    g.C().viewport[0] = -1;
    g.Target(name);
    if (f.usable && g.rng.Chance(60)) {
        GL(glClearColor)(g.rng.Unit(), g.rng.Unit(), g.rng.Unit(), g.rng.Unit());
        g.ClearTarget();
    }
    return true;
}

// Pixels of the bound target read back under a pack alignment of 1, 2, 4 or 8, at an odd size now
// and then.
bool ReadBack(CGenerator& g)
{
    CRecorder& r = g.r;
    if (!g.TargetUsable())
        return false;
    static const int aligns[] = {1, 2, 4, 8};
    if (g.rng.Chance(70))
        r.PixelStorei(GL_PACK_ALIGNMENT, aligns[g.rng.Below(4)]);
    if (g.rng.Chance(30))
        GL(glFinish)();
    const GLsizei side = g.TargetSide();
    const GLsizei w = 1 + GLsizei(g.rng.Below(uint32_t(side))), h = 1 + GLsizei(g.rng.Below(uint32_t(side)));
    r.ReadPixels(GLint(g.rng.Below(uint32_t(side - w + 1))), GLint(g.rng.Below(uint32_t(side - h + 1))), w, h, GL_RGBA,
                 GL_UNSIGNED_BYTE);
    return true;
}

bool PartialClearAction(CGenerator& g)
{
    if (!g.TargetUsable())
        return false;
    g.PartialClear();
    MarkWritten(g, false);
    return true;
}

// Separate blend equations and factors, with the blend colour at times.
bool BlendSeparate(CGenerator& g)
{
    CRecorder& r = g.r;
    static const GLenum equations[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT};
    static const GLenum factors[] = {GL_ONE,       GL_ZERO,           GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                                     GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_COLOR, GL_CONSTANT_ALPHA};
    GL(glEnable)(GLenum(GL_BLEND));
    GL(glBlendEquationSeparate)(equations[g.rng.Below(3)], equations[g.rng.Below(3)]);
    GL(glBlendFuncSeparate)(factors[g.rng.Below(8)], factors[g.rng.Below(8)], factors[g.rng.Below(8)],
                            factors[g.rng.Below(8)]);
    if (g.rng.Chance(40))
        GL(glBlendColor)(g.rng.Unit(), g.rng.Unit(), g.rng.Unit(), g.rng.Unit());
    return true;
}

// The rasteriser's other state: polygon offset, depth range, line width, the front face, the
// mipmap hint, dithering and sample coverage.
bool Raster(CGenerator& g)
{
    CRecorder& r = g.r;
    switch (g.rng.Below(5)) {
    case 0:
        GL(glPolygonOffset)(4.0f * g.rng.Unit() - 2.0f, 4.0f * g.rng.Unit() - 2.0f);
        Switch(g, GL_POLYGON_OFFSET_FILL, g.rng.Chance(60));
        break;
    case 1: GL(glDepthRangef)(0.3f * g.rng.Unit(), 0.7f + 0.3f * g.rng.Unit()); break;
    case 2: GL(glLineWidth)(1.0f + float(g.rng.Below(4))); break;
    case 3:
        GL(glFrontFace)(GLenum(g.rng.Chance(50) ? GL_CW : GL_CCW));
        GL(glHint)(GLenum(GL_GENERATE_MIPMAP_HINT), GLenum(g.rng.Chance(50) ? GL_NICEST : GL_FASTEST));
        break;
    default:
        Switch(g, GL_DITHER, g.rng.Chance(50));
        GL(glSampleCoverage)(g.rng.Unit(), GLboolean(g.rng.Below(2)));
        Switch(g, GL_SAMPLE_COVERAGE, g.rng.Chance(30));
        Switch(g, GL_SAMPLE_ALPHA_TO_COVERAGE, g.rng.Chance(30));
    }
    return true;
}

// A viewport for the draws up to the next change of target: part of the target, or one programs
// give at times (kind "boxes"): empty (a window made small), a pixel or two, or past the target on
// every side (a view zoomed in).
bool PartViewport(CGenerator& g)
{
    CRecorder& r = g.r;
    const GLsizei side = g.TargetSide();
    int* v = g.C().viewport;
    const uint32_t odd = g.rng.Below(100 * 100) < 40 * KindWeight("boxes") ? 1 + g.rng.Below(3) : 0;
    if (odd == 1) {
        v[0] = int(g.rng.Below(uint32_t(side)));
        v[1] = int(g.rng.Below(uint32_t(side)));
        v[2] = g.rng.Chance(50) ? 0 : int(g.rng.Below(uint32_t(side)));
        v[3] = v[2] ? 0 : int(g.rng.Below(uint32_t(side)));
    } else if (odd == 2) {
        v[0] = int(g.rng.Below(uint32_t(side)));
        v[1] = int(g.rng.Below(uint32_t(side)));
        v[2] = 1 + int(g.rng.Below(2));
        v[3] = 1 + int(g.rng.Below(2));
    } else if (odd == 3) {
        v[0] = -int(g.rng.Below(uint32_t(side)));
        v[1] = -int(g.rng.Below(uint32_t(side)));
        v[2] = side - v[0] + int(g.rng.Below(uint32_t(side)));
        v[3] = side - v[1] + int(g.rng.Below(uint32_t(side)));
    } else {
        v[0] = int(g.rng.Below(uint32_t(side / 2)));
        v[1] = int(g.rng.Below(uint32_t(side / 2)));
        v[2] = 1 + int(g.rng.Below(uint32_t(side)));
        v[3] = 1 + int(g.rng.Below(uint32_t(side)));
    }
    GL(glViewport)(v[0], v[1], v[2], v[3]);
    return true;
}

// Current values of generic attributes, through each form of glVertexAttrib: attribute 1 is the
// colour programs' colour, the others no program reads.
bool GenericValues(CGenerator& g)
{
    CRecorder& r = g.r;
    for (int n = 1 + int(g.rng.Below(3)); n > 0; --n) {
        const GLuint index = g.rng.Chance(50) ? 1 : 2 + g.rng.Below(6);
        float v[4] = {g.rng.Unit(), g.rng.Unit(), g.rng.Unit(), 0.3f + 0.7f * g.rng.Unit()};
        switch (g.rng.Below(8)) {
        case 0: GL(glVertexAttrib1f)(index, v[0]); break;
        case 1: GL(glVertexAttrib2f)(index, v[0], v[1]); break;
        case 2: GL(glVertexAttrib3f)(index, v[0], v[1], v[2]); break;
        case 3: GL(glVertexAttrib4f)(index, v[0], v[1], v[2], v[3]); break;
        case 4: GL(glVertexAttrib1fv)(index, Fixed<float>{v, 1}); break;
        case 5: GL(glVertexAttrib2fv)(index, Fixed<float>{v, 2}); break;
        case 6: GL(glVertexAttrib3fv)(index, Fixed<float>{v, 3}); break;
        default: GL(glVertexAttrib4fv)(index, Fixed<float>{v, 4});
        }
    }
    if (g.rng.Chance(30))
        r.DisableVertexAttribArray(GLuint(1 + g.rng.Below(3)));  // arrays no draw switches on
    return true;
}

// The uniform program's every uniform set, each through one of the forms that fit it, then a draw.
bool Uniforms(CGenerator& g)
{
    CRecorder& r = g.r;
    if (!g.TargetUsable())
        return false;
    GLuint program = g.ProgramOf(ESource::UniformFragment);
    if (!program)
        program = MakeProgram(g, ESource::UniformFragment);
    g.UseProgram(program);
    SProgram& p = g.S().programs[program];
    auto loc = [&](const char* name) { return Loc{p.uniforms[name]}; };
    float f[32];
    GLint i[8];
    for (float& x : f)
        x = 2.0f * g.rng.Unit() - 1.0f;
    for (GLint& x : i)
        x = GLint(g.rng.Below(5)) - 2;
    const bool v = g.rng.Chance(50);  // the vector forms, or the scalar ones
    if (v)
        GL(glUniform1fv)(loc("u_f"), 1, Array<float>{f, 1});
    else
        GL(glUniform1f)(loc("u_f"), f[0]);
    GL(glUniform1fv)(loc("u_fa"), 3, Array<float>{f + 1, 3});
    if (v) {
        GL(glUniform2fv)(loc("u_v2"), 1, Array<float>{f + 4, 2});
        GL(glUniform3fv)(loc("u_v3"), 1, Array<float>{f + 6, 3});
        GL(glUniform4fv)(loc("u_v4"), 2, Array<float>{f + 9, 8});
        GL(glUniform1iv)(loc("u_i"), 1, Array<GLint>{i, 1});
        GL(glUniform2iv)(loc("u_i2"), 1, Array<GLint>{i + 1, 2});
        GL(glUniform3iv)(loc("u_i3"), 1, Array<GLint>{i + 3, 3});
        GL(glUniform4iv)(loc("u_i4"), 1, Array<GLint>{i + 4, 4});
        GL(glUniform2iv)(loc("u_b2"), 1, Array<GLint>{i + 2, 2});
        GL(glUniform4iv)(loc("u_b4"), 1, Array<GLint>{i + 4, 4});
    } else {
        GL(glUniform2f)(loc("u_v2"), f[4], f[5]);
        GL(glUniform3f)(loc("u_v3"), f[6], f[7], f[8]);
        GL(glUniform4f)(loc("u_v4"), f[9], f[10], f[11], f[12]);
        GL(glUniform4f)(loc("u_v4[1]"), f[13], f[14], f[15], f[16]);
        GL(glUniform1i)(loc("u_i"), i[0]);
        GL(glUniform2i)(loc("u_i2"), i[1], i[2]);
        GL(glUniform3i)(loc("u_i3"), i[3], i[4], i[5]);
        GL(glUniform4i)(loc("u_i4"), i[4], i[5], i[6], i[7]);
        GL(glUniform2i)(loc("u_b2"), i[2], i[3]);
        GL(glUniform4i)(loc("u_b4"), i[4], i[5], i[6], i[7]);
    }
    GL(glUniform4i)(loc("u_i4[1]"), i[7], i[6], i[5], i[4]);
    GL(glUniform1i)(loc("u_b"), i[0]);
    GL(glUniform3i)(loc("u_b3"), i[1], i[2], i[3]);
    GL(glUniformMatrix2fv)(loc("u_m2"), 1, GLboolean(GL_FALSE), Array<float>{f, 4});
    GL(glUniformMatrix3fv)(loc("u_m3"), 2, GLboolean(GL_FALSE), Array<float>{f + 4, 18});
    GL(glUniformMatrix4fv)(loc("u_m4"), 1, GLboolean(GL_FALSE), Array<float>{f + 16, 16});
    g.UniformsSet(program);
    if (g.rng.Chance(60))
        GL(glVertexAttrib4f)(GLuint(1), g.rng.Unit(), g.rng.Unit(), g.rng.Unit(), 1.0f);
    const float x0 = 2.0f * g.rng.Unit() - 1.0f, y0 = 2.0f * g.rng.Unit() - 1.0f;
    g.Quad(x0, y0, x0 + 0.4f + g.rng.Unit(), y0 + 0.4f + g.rng.Unit(), 1.6f * g.rng.Unit() - 0.8f);
    MarkWritten(g, true);
    return true;
}

// A vertex-array object made, bound and drawn with (a later draw may use it again, or another), or
// one deleted (while bound, at times).
bool VertexArray(CGenerator& g)
{
    CRecorder& r = g.r;
    using GenNames = void (*)(GLsizei, GLuint*);
    SContextState& c = g.C();
    if (!c.vertexArrays.empty() && g.rng.Chance(35)) {
        const GLuint name = *std::next(c.vertexArrays.begin(), g.rng.Below(uint32_t(c.vertexArrays.size())));
        if (g.rng.Chance(50) && c.vertexArray != name) {
            r.BindVertexArray(name);
            c.vertexArray = name;
        }
        r.DeleteVertexArray(name);
        c.vertexArrays.erase(name);
        if (c.vertexArray == name)
            c.vertexArray = 0;  // GL binds the default one when the bound one goes; another stays bound
        return true;
    }
    GLuint name = 0;
    if (c.vertexArrays.empty() || g.rng.Chance(50)) {
        REC_EXT(r, glGenVertexArraysOES, GenNames)(1, Array<GLuint>{&name, 1, "vertexarray"});
        c.vertexArrays.insert(name);
    } else {
        name = *std::next(c.vertexArrays.begin(), g.rng.Below(uint32_t(c.vertexArrays.size())));
    }
    r.BindVertexArray(name);
    c.vertexArray = name;
    // The draws set attribute 0's array in whichever is bound; a buffer bound before stays bound.
    g.Draw(false);
    if (g.rng.Chance(50)) {
        r.BindVertexArray(0);
        c.vertexArray = 0;
    }
    return true;
}

// A buffer's quads written through a mapping.
bool MapQuads(CGenerator& g)
{
    CRecorder& r = g.r;
    const GLuint name = BindQuadBuffer(g);
    if (!name)
        return false;
    const std::vector<float> v = BufferQuads(g.rng, g.S().buffers[name]);
    std::vector<uint8_t> bytes(v.size() * sizeof(float));
    std::memcpy(bytes.data(), v.data(), bytes.size());
    using Map = void* (*)(GLenum, GLenum);
    static const Map map = reinterpret_cast<Map>(CDirectMesa::Resolve("glMapBufferOES"));
    static void* mapped = nullptr;
    mapped = nullptr;
    r.Gl(CallIdOf(ECallFamily::Ext, "glMapBufferOES"), "glMapBufferOES",
         +[](GLenum t, GLenum access) { mapped = map(t, access); })(GLenum(GL_ARRAY_BUFFER), GLenum(GL_WRITE_ONLY_OES));
    if (mapped)
        std::memcpy(mapped, bytes.data(), bytes.size());
    r.UnmapBuffer(GL_ARRAY_BUFFER, bytes);
    return true;
}

// The depth and stencil images of a framebuffer object discarded, then cleared (what a discard
// leaves is not defined).
bool Discard(CGenerator& g)
{
    CRecorder& r = g.r;
    auto it = g.C().framebuffers.find(g.C().framebuffer);
    if (it == g.C().framebuffers.end() || !it->second.usable || !(it->second.depth || it->second.stencil))
        return false;
    using DiscardFn = void (*)(GLenum, GLsizei, const GLenum*);
    const GLenum attachments[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    REC_EXT(r, glDiscardFramebufferEXT, DiscardFn)(GLenum(GL_FRAMEBUFFER), GLsizei(2), Array<GLenum>{attachments, 2});
    if (!g.C().depthMask)
        GL(glDepthMask)(GLboolean(GL_TRUE));
    const bool stencilMasked = g.C().stencilMask[0] != 0xFF || g.C().stencilMask[1] != 0xFF;
    if (stencilMasked)
        GL(glStencilMask)(GLuint(0xFF));
    if (g.C().scissorTest)
        GL(glDisable)(GLenum(GL_SCISSOR_TEST));
    GL(glClear)(GLbitfield(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
    if (g.C().scissorTest)
        GL(glEnable)(GLenum(GL_SCISSOR_TEST));
    if (stencilMasked) {
        GL(glStencilMaskSeparate)(GLenum(GL_FRONT), g.C().stencilMask[0]);
        GL(glStencilMaskSeparate)(GLenum(GL_BACK), g.C().stencilMask[1]);
    }
    if (!g.C().depthMask)
        GL(glDepthMask)(GLboolean(GL_FALSE));
    MarkWritten(g, true);
    return true;
}

// A quad drawn from client indices.
bool DrawElementsAction(CGenerator& g)
{
    g.elements = true;
    const bool drawn = g.Draw(g.rng.Chance(50));
    g.elements = false;
    return drawn;
}

// ---- meshes ----

int TypeBytes(GLenum type)
{
    return type == GL_FLOAT || type == GL_FIXED ? 4 : type == GL_SHORT || type == GL_UNSIGNED_SHORT ? 2 : 1;
}

// One component of `type` holding v (in -1..1; 0..1 for a colour) as the draw reads it back:
// integers normalised, fixed point in 16.16.
void PutComponent(std::vector<uint8_t>& bytes, size_t at, GLenum type, float v)
{
    int32_t i = 0;
    switch (type) {
    case GL_FLOAT: std::memcpy(&bytes[at], &v, 4); return;
    case GL_FIXED: i = int32_t(v * 65536.0f); std::memcpy(&bytes[at], &i, 4); return;
    case GL_SHORT: {
        const int16_t h = int16_t(v * 32767.0f);
        std::memcpy(&bytes[at], &h, 2);
        return;
    }
    case GL_UNSIGNED_SHORT: {
        const uint16_t h = uint16_t(v * 65535.0f);
        std::memcpy(&bytes[at], &h, 2);
        return;
    }
    case GL_BYTE: bytes[at] = uint8_t(int8_t(v * 127.0f)); return;
    default: bytes[at] = uint8_t(v * 255.0f);
    }
}

// A mesh made: its vertices interleaved in a new buffer after a few bytes of something else, its
// indices (at times) in an element array buffer of its own after a few others.
GLuint MakeMesh(CGenerator& g)
{
    CRecorder& r = g.r;
    SShareGroup::SMesh m;
    static const GLenum positionTypes[] = {GL_FLOAT, GL_FIXED, GL_SHORT, GL_BYTE};
    static const GLenum colourTypes[] = {GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT, GL_FLOAT};
    m.type = positionTypes[g.rng.Below(4)];
    m.size = 2 + GLint(g.rng.Below(3));
    m.normalized = GLboolean(m.type == GL_SHORT || m.type == GL_BYTE);
    m.colourType = colourTypes[g.rng.Below(3)];
    m.colourSize = 3 + GLint(g.rng.Below(2));
    const auto aligned = [](GLsizei n) { return (n + 3) / 4 * 4; };
    m.colourOffset = aligned(m.size * TypeBytes(m.type));
    m.stride = aligned(m.colourOffset + m.colourSize * TypeBytes(m.colourType)) + 4 * GLsizei(g.rng.Below(2));
    m.offset = 4 * GLsizei(g.rng.Below(3));
    m.vertices = 4 + GLsizei(g.rng.Below(9));
    std::vector<uint8_t> bytes(size_t(m.offset + m.stride * m.vertices), 0xA5);
    for (GLsizei v = 0; v < m.vertices; ++v) {
        const size_t at = size_t(m.offset + v * m.stride);
        for (GLint c = 0; c < m.size; ++c)
            PutComponent(bytes, at + size_t(c * TypeBytes(m.type)), m.type,
                         c < 2 ? 1.8f * g.rng.Unit() - 0.9f : c == 2 ? 1.6f * g.rng.Unit() - 0.8f : 1.0f);
        for (GLint c = 0; c < m.colourSize; ++c)
            PutComponent(bytes, at + size_t(m.colourOffset + c * TypeBytes(m.colourType)), m.colourType,
                         c < 3 ? g.rng.Unit() : 0.4f + 0.6f * g.rng.Unit());
    }
    GLuint name = 0;
    GL(glGenBuffers)(1, Array<GLuint>{&name, 1, "buffer"});
    r.BindBuffer(GL_ARRAY_BUFFER, name);
    g.C().arrayBuffer = name;
    GL(glBufferData)(GLenum(GL_ARRAY_BUFFER), GLsizeiptr(bytes.size()), Bytes{bytes.data(), bytes.size()},
                     GLenum(GL_STATIC_DRAW));
    m.count = m.vertices;
    if (g.rng.Chance(50)) {
        m.indexType = g.rng.Chance(50) ? GL_UNSIGNED_BYTE : GL_UNSIGNED_SHORT;
        m.count = 3 + GLsizei(g.rng.Below(uint32_t(2 * m.vertices)));
        const int size = m.indexType == GL_UNSIGNED_BYTE ? 1 : 2;
        m.indexOffset = size * GLsizei(g.rng.Below(4));
        std::vector<uint8_t> indices(size_t(m.indexOffset + size * m.count), 0);
        for (GLsizei i = 0; i < m.count; ++i) {
            const uint16_t index = uint16_t(g.rng.Below(uint32_t(m.vertices)));
            std::memcpy(&indices[size_t(m.indexOffset + i * size)], &index, size_t(size));
        }
        GL(glGenBuffers)(1, Array<GLuint>{&m.indices, 1, "buffer"});
        r.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
        GL(glBufferData)(GLenum(GL_ELEMENT_ARRAY_BUFFER), GLsizeiptr(indices.size()),
                         Bytes{indices.data(), indices.size()}, GLenum(GL_STATIC_DRAW));
        r.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    g.S().meshes[name] = m;
    return name;
}

// A mesh drawn (made first at times) as a strip, a fan, lines, a line strip or loop, points or
// triangles, from arrays or from its indices, through a colour program that reads its position as
// attribute 0 and its colour as attribute 1; a generic array no program reads left on at times (or
// one left so switched off). Attribute 1 is switched off after: the other draws give its value.
bool MeshDraw(CGenerator& g)
{
    CRecorder& r = g.r;
    if (!g.TargetUsable())
        return false;
    SContextState& c = g.C();
    if (c.vertexArray) {
        r.BindVertexArray(0);  // the element array binding and the arrays left on are the default object's
        c.vertexArray = 0;
    }
    auto& meshes = g.S().meshes;
    const GLuint name = meshes.empty() || g.rng.Chance(35) ? MakeMesh(g) : g.rng.PickKey(meshes);
    const SShareGroup::SMesh m = meshes[name];
    const ESource kind = g.rng.Chance(50) ? ESource::ColourFragment : ESource::SwappedFragment;
    GLuint program = g.ProgramOf(kind);
    if (!program)
        program = MakeProgram(g, kind);
    g.UseProgram(program);
    c.shaderCopies.insert(program);
    c.lastDrawn = program;
    if (c.uniformsElsewhere != program)
        c.uniformsElsewhere = 0;
    r.BindBuffer(GL_ARRAY_BUFFER, name);
    c.arrayBuffer = name;
    r.VertexAttribPointer(0, m.size, m.type, m.normalized, m.stride, reinterpret_cast<const void*>(uintptr_t(m.offset)));
    r.EnableVertexAttribArray(0);
    r.VertexAttribPointer(1, m.colourSize, m.colourType, GL_TRUE, m.stride,
                          reinterpret_cast<const void*>(uintptr_t(m.offset + m.colourOffset)));
    r.EnableVertexAttribArray(1);
    if (!c.looseArrays.empty() && g.rng.Chance(30)) {
        const GLuint index = g.rng.PickKey(c.looseArrays);
        r.DisableVertexAttribArray(index);
        c.looseArrays.erase(index);
    } else if (g.rng.Chance(25)) {
        const GLuint index = 2 + g.rng.Below(6);
        r.VertexAttribPointer(index, 4, GL_UNSIGNED_BYTE, GL_TRUE, m.stride,
                              reinterpret_cast<const void*>(uintptr_t(m.offset + m.colourOffset)));
        r.EnableVertexAttribArray(index);
        c.looseArrays[index] = name;
    }
    static const GLenum modes[] = {GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_LINES,    GL_LINE_STRIP,
                                   GL_LINE_LOOP,      GL_POINTS,       GL_TRIANGLES};
    const GLenum mode = modes[g.rng.Below(7)];
    if (m.indices) {
        r.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
        r.DrawElements(mode, m.count, m.indexType, reinterpret_cast<const void*>(uintptr_t(m.indexOffset)));
        r.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    } else {
        const GLint first = GLint(g.rng.Below(2));
        r.DrawArrays(mode, first, m.vertices - first);
    }
    r.DisableVertexAttribArray(1);
    MarkWritten(g, true);
    return true;
}

// EGL's other calls: the swap interval, the waits, and the pbuffer destroyed while another surface
// is current (made again when a frame next wants it).
bool EglCalls(CGenerator& g)
{
    switch (g.rng.Below(3)) {
    case 0: g.r.SwapInterval(EGLint(g.rng.Below(2))); break;
    case 1: g.r.Wait(int(g.rng.Below(3))); break;
    default:
        if (g.m.pbuffer == EGL_NO_SURFACE || g.m.current == g.m.pbuffer)
            return false;
        g.r.DestroySurface(g.m.pbuffer);
        g.m.pbuffer = EGL_NO_SURFACE;
        g.m.pbufferDrawn = false;
    }
    return true;
}

// A context destroyed while another is current, made again when next wanted: the ES 2.0 one that
// shares nothing (its objects go with it) or the ES 1.1 one.
bool DestroyContext(CGenerator& g)
{
    const bool fixed = g.m.fixed.context != EGL_NO_CONTEXT && g.rng.Chance(40);
    if (fixed) {
        g.r.DestroyContext(g.m.fixed.context);
        g.m.fixed = SFixedState{};
        return true;
    }
    SContextState& c = g.m.contexts[2];
    if (g.m.now == 2 || c.context == EGL_NO_CONTEXT)
        return false;
    g.r.DestroyContext(c.context);
    c = SContextState{};
    c.group = 2 - 1;
    g.m.groups[c.group] = SShareGroup{};
    if (g.move.group == c.group)
        g.move.step = 0;
    return true;
}

// ---- contexts ----

// Another ES 2.0 context made current on the surface (or none): the first, one sharing its
// objects, or one sharing nothing; each made when first wanted.
bool SwitchContext(CGenerator& g)
{
    size_t next = g.rng.Below(3);
    if (next == g.m.now)
        next = (next + 1 + g.rng.Below(2)) % 3;
    g.UseContext(next);
    return true;
}

// The bound framebuffer's textures attached again when another context changed one of them since.
void Reattach(CGenerator& g)
{
    CRecorder& r = g.r;
    const auto it = g.C().framebuffers.find(g.C().framebuffer);
    if (it == g.C().framebuffers.end() || !it->second.stale)
        return;
    SFramebuffer& f = it->second;
    f.stale = false;
    if (!f.usable)
        return;  // an attachment gone or no longer renderable: it is not drawn into
    if (f.colour)
        GL(glFramebufferTexture2D)(GLenum(GL_FRAMEBUFFER), GLenum(GL_COLOR_ATTACHMENT0), f.face,
                                   Name{"texture", f.colour}, 0);
    if (f.depthIsTexture)
        for (GLenum a : {GLenum(GL_DEPTH_ATTACHMENT), GLenum(GL_STENCIL_ATTACHMENT)})
            if (a == GL_DEPTH_ATTACHMENT || f.packed)
                GL(glFramebufferTexture2D)(GLenum(GL_FRAMEBUFFER), a, GLenum(GL_TEXTURE_2D), Name{"texture", f.depth}, 0);
}

} // namespace

// ---- the helpers ----

std::vector<SContextState*> CGenerator::Sharing()
{
    std::vector<SContextState*> out;
    for (SContextState& c : m.contexts)
        if (c.group == C().group)
            out.push_back(&c);
    return out;
}

void CGenerator::UseContext(size_t index)
{
    SContextState& c = m.contexts[index];
    if (c.context == EGL_NO_CONTEXT) {
        // Context 1 shares the first one's objects; the others share nothing.
        const bool shares = c.group == m.contexts[0].group && index != 0;
        c.context = r.CreateContext(true, shares ? m.contexts[0].context : EGL_NO_CONTEXT);
    }
    const bool returning = index != m.now;
    r.MakeCurrent(m.current, c.context);
    m.now = index;
    // The driver also lets go of a context's compiled copies when other contexts ran in between with
    // no relink or delete of its programs (seeds 4217, 5433 and 6470 crashed it so in a draw with
    // the program drawn last): a context returned to settles as well.
    c.settle = c.settle || returning;
    // What another context of the group changed is seen here once it is bound again: the draws
    // bind their textures and program anew, and a buffer bound here may have been deleted there.
    for (auto& unit : c.bound)
        for (GLuint& b : unit)
            b = 0;
    c.program = 0;
    if (c.arrayBuffer)
        c.arrayBuffer = kStaleBuffer;
    MadeCurrent();
}

void CGenerator::ActiveUnit(int unit)
{
    if (C().activeUnit != GLenum(GL_TEXTURE0 + unit)) {
        C().activeUnit = GL_TEXTURE0 + GLenum(unit);
        GL(glActiveTexture)(C().activeUnit);
    }
}

void CGenerator::BindTexture(int unit, GLenum target, GLuint name)
{
    ActiveUnit(unit);
    GL(glBindTexture)(target, Name{"texture", name});
    C().bound[unit][Slot(target)] = name;
}

GLsizei CGenerator::TargetSide() const
{
    auto it = C().framebuffers.find(C().framebuffer);
    return it == C().framebuffers.end() ? SurfaceSide() : it->second.side;
}

bool CGenerator::TargetUsable() const
{
    if (C().framebuffer == 0)
        return !Surfaceless();
    auto it = C().framebuffers.find(C().framebuffer);
    return it != C().framebuffers.end() && it->second.usable;
}

void CGenerator::Target(GLuint framebuffer)
{
    if (framebuffer != C().framebuffer) {
        GL(glBindFramebuffer)(GLenum(GL_FRAMEBUFFER), Name{"framebuffer", framebuffer});
        C().framebuffer = framebuffer;
        Reattach(*this);
    }
    const GLsizei side = TargetSide();
    const int* v = C().viewport;
    if (framebuffer == 0 && keepViewport && v[0] != -1)
        return;
    if (v[0] != 0 || v[1] != 0 || v[2] != side || v[3] != side) {
        GL(glViewport)(0, 0, side, side);
        C().viewport[0] = C().viewport[1] = 0;
        C().viewport[2] = C().viewport[3] = side;
    }
}

void CGenerator::UseProgram(GLuint program)
{
    const bool bind = program != C().program || rng.Chance(20);
    const bool again = program && C().uniformsElsewhere == program && TargetUsable();
    if (again)
        DrawNothing(program);  // the driver takes the program's uniforms up anew when it changes back
    if (bind || again)
        BindProgram(program);
}

void CGenerator::BindProgram(GLuint program)
{
    GL(glUseProgram)(Name{"program", program});
    C().program = C().inUse = program;
    if (C().dropsShared) {
        C().dropsShared = false;
        for (SContextState* c : Sharing())
            c->settle = c->settle || (c != &C() && c->lastDrawn);
    }
}

void CGenerator::TextureChanged(GLuint name)
{
    for (SContextState* c : Sharing())
        for (auto& [fb, f] : c->framebuffers)
            f.stale = f.stale || (c != &C() && (f.colour == name || (f.depthIsTexture && f.depth == name)));
}

void CGenerator::UniformsSet(GLuint program)
{
    for (SContextState* c : Sharing())
        if (c != &C() && c->lastDrawn == program)
            c->uniformsElsewhere = program;
}

void CGenerator::ProgramReleased(GLuint program, bool deleted)
{
    for (SContextState* c : Sharing()) {
        const bool other = c != &C();
        if (other && c->shaderCopies.erase(program))
            c->settle = true;
        // Still in use there (or here, deleted): it goes when that context lets go of it.
        if (c->inUse == program && (other || deleted))
            c->dropsShared = true;
    }
}

void CGenerator::MadeCurrent()
{
    SContextState& c = C();
    if (!c.boxesSet && !Surfaceless()) {
        // GL gives a context's viewport and scissor box its draw surface's size at its first
        // make-current with one.
        c.boxesSet = true;
        c.viewport[0] = c.viewport[1] = 0;
        c.viewport[2] = c.viewport[3] = SurfaceSide();
    }
    Reattach(*this);
    if (!c.settle || Surfaceless())
        return;
    c.settle = false;
    if (!c.lastDrawn)
        return;  // no shaders of its own bound
    GL(glFlush)();  // the copies let go now, before any draw
    const GLuint was = c.program, target = c.framebuffer;
    if (!TargetUsable())
        Target(0);
    DrawNothing(c.lastDrawn);
    Target(target);  // an incomplete one bound again: what the actions may do stays as it was
    // The program the draws took as in use stays so; none taken as in use stays none.
    const auto it = S().programs.find(was);
    if (it != S().programs.end() && it->second.linked)
        BindProgram(was);
    else
        c.program = 0;
}

void CGenerator::DrawNothing(GLuint avoid)
{
    SContextState& c = C();
    c.uniformsElsewhere = 0;
    // Another linked program, or one made for the purpose and deleted after.
    GLuint other = 0;
    for (const auto& [name, p] : S().programs)
        other = !other && p.linked && name != avoid ? name : other;
    GLuint made[2] = {};
    if (!other) {
        const ESource sources[2] = {ESource::ColourVertex, ESource::ColourFragment};
        other = REC_GL_NAMED(r, glCreateProgram, "program")();
        for (int i = 0; i < 2; ++i) {
            made[i] = REC_GL_NAMED(r, glCreateShader, "shader")(GLenum(i ? GL_FRAGMENT_SHADER : GL_VERTEX_SHADER));
            r.ShaderSource(made[i], {kSources[int(sources[i])]});
            GL(glCompileShader)(Name{"shader", made[i]});
            GL(glAttachShader)(Name{"program", other}, Name{"shader", made[i]});
        }
        GL(glBindAttribLocation)(Name{"program", other}, GLuint(0), Text{"a_position"});
        GL(glLinkProgram)(Name{"program", other});
    }
    BindProgram(other);
    if (c.vertexArray) {
        r.BindVertexArray(0);
        c.vertexArray = 0;
    }
    if (c.arrayBuffer) {
        r.BindBuffer(GL_ARRAY_BUFFER, 0);
        c.arrayBuffer = 0;
    }
    // One triangle of no area: no fragment is drawn, whatever the state.
    static const float point[9] = {};
    r.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, point);
    r.EnableVertexAttribArray(0);
    r.DrawArrays(GL_TRIANGLES, 0, 3);
    c.lastDrawn = other;
    if (made[0]) {
        BindProgram(0);
        GL(glDeleteProgram)(Name{"program", other});
        for (GLuint shader : made)
            GL(glDeleteShader)(Name{"shader", shader});
        c.lastDrawn = 0;
    } else {
        c.shaderCopies.insert(other);
    }
}

void CGenerator::Quad(float x0, float y0, float x1, float y1, float z, bool client)
{
    C().shaderCopies.insert(C().program);
    C().lastDrawn = C().program;
    if (C().uniformsElsewhere != C().program)
        C().uniformsElsewhere = 0;  // drawn with another since: the next draw with it takes it up anew
    // From a buffer that holds quads, or from the client.
    const GLuint buffer = PickWhere(rng, S().buffers, [](GLsizei quads) { return quads > 0; });
    // A vertex-array object takes no client array: a bound one is drawn from a buffer, or let go.
    const bool inArray = C().vertexArray != 0;
    if (buffer && !client && !elements && (inArray || rng.Chance(50))) {
        r.BindBuffer(GL_ARRAY_BUFFER, buffer);
        C().arrayBuffer = buffer;
        const uint32_t quad = rng.Below(uint32_t(S().buffers[buffer]));
        r.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const void*>(uintptr_t(quad * 72)));
        r.EnableVertexAttribArray(0);
        r.DrawArrays(GL_TRIANGLES, 0, 6);
        return;
    }
    if (inArray) {
        r.BindVertexArray(0);
        C().vertexArray = 0;
    }
    if (C().arrayBuffer) {
        r.BindBuffer(GL_ARRAY_BUFFER, 0);
        C().arrayBuffer = 0;
    }
    const std::vector<float> flat = scene::Quad(x0, y0, x1, y1);
    static std::vector<float> v;  // the client array stays alive until the draw has read it
    v.clear();
    for (size_t i = 0; i < flat.size(); i += 2)
        v.insert(v.end(), {flat[i], flat[i + 1], z});
    r.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, v.data());
    r.EnableVertexAttribArray(0);
    static const GLubyte bytes[6] = {0, 1, 2, 3, 4, 5};
    static const GLushort shorts[6] = {0, 1, 2, 3, 4, 5};
    if (!elements)
        r.DrawArrays(GL_TRIANGLES, 0, 6);
    else if (rng.Chance(50))
        r.DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_BYTE, bytes);
    else
        r.DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, shorts);
}

bool CGenerator::Draw(bool sampleGpuMade)
{
    if (!TargetUsable())
        return false;
    const auto it = C().framebuffers.find(C().framebuffer);
    const GLuint own = it == C().framebuffers.end() ? 0 : it->second.colour;
    const GLuint ownDepth = it == C().framebuffers.end() || !it->second.depthIsTexture ? 0 : it->second.depth;
    // A texture to sample: one the GPU wrote into, or any; never the target's own.
    auto sampleable = [&](GLenum target) {
        return [&, target](const STexture& t) { return t.target == target && t.Sampleable(); };
    };
    GLuint texture = 0;
    GLenum target = rng.Chance(70) ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP;
    for (int tries = 0; tries < 4 && (!texture || texture == own || texture == ownDepth); ++tries) {
        texture = PickWhere(rng, S().textures, sampleable(target));
        if (sampleGpuMade) {
            std::vector<GLuint> drawn;
            for (const auto& [fb, f] : C().framebuffers)
                for (GLuint t : {f.colour, f.depthIsTexture ? f.depth : 0u})
                    if (t && S().textures.count(t) && S().textures[t].target == target && S().textures[t].Sampleable() &&
                        t != own && t != ownDepth)
                        drawn.push_back(t);
            if (!drawn.empty())
                texture = rng.Pick(drawn);
        }
    }
    if (texture == own || texture == ownDepth)
        texture = 0;
    const ESource kind = !texture ? (rng.Chance(50) ? ESource::ColourFragment : ESource::SwappedFragment)
                                  : (target == GL_TEXTURE_2D ? ESource::TextureFragment : ESource::CubeFragment);
    GLuint program = ProgramOf(kind);
    if (!program)
        program = MakeProgram(*this, kind);
    UseProgram(program);
    SProgram& p = S().programs[program];
    if (p.Textured()) {
        int unit = p.samplerUnit;
        if (rng.Chance(30)) {
            unit = int(rng.Below(2));
            GL(glUniform1i)(Loc{p.uniforms[p.kind == ESource::CubeFragment ? "u_cube" : "u_texture"]}, unit);
            p.samplerUnit = unit;
            UniformsSet(program);
        }
        if (C().bound[unit][Slot(target)] != texture || rng.Chance(20))
            BindTexture(unit, target, texture);
        if (p.kind == ESource::CubeFragment && (!p.cubeSet || rng.Chance(60))) {
            AimCube(*this, p, int(rng.Below(6)));
            UniformsSet(program);
        } else if (p.kind == ESource::TextureFragment && rng.Chance(50)) {
            // Each value kept where it is passed, in whatever order the arguments are drawn.
            auto next = [&](int i) { return p.tint[i] = rng.Unit(); };
            GL(glUniform4f)(Loc{p.uniforms["u_tint"]}, next(0), next(1), next(2), next(3));
            p.tintSet = true;
            UniformsSet(program);
        }
    } else if (rng.Chance(60)) {
        GL(glVertexAttrib4f)(GLuint(1), rng.Unit(), rng.Unit(), rng.Unit(), 0.3f + 0.7f * rng.Unit());
    }
    // Corners in any order: a quad given right to left faces the other way.
    float x0 = 2.0f * rng.Unit() - 1.0f, y0 = 2.0f * rng.Unit() - 1.0f;
    float x1 = x0 + (rng.Chance(50) ? 1.0f : -1.0f) * (0.4f + rng.Unit()), y1 = y0 + 0.4f + rng.Unit();
    if (rng.Chance(30)) {
        x0 = -1.0f, y0 = -1.0f, x1 = 1.0f, y1 = 1.0f;
    }
    Quad(x0, y0, x1, y1, 1.6f * rng.Unit() - 0.8f);
    MarkWritten(*this, true);
    return true;
}

void CGenerator::DrawTexture(GLuint texture)
{
    GLuint program = ProgramOf(ESource::TextureFragment);
    if (!program)
        program = MakeProgram(*this, ESource::TextureFragment);
    UseProgram(program);
    const int unit = S().programs[program].samplerUnit;
    if (C().bound[unit][0] != texture || rng.Chance(20))
        BindTexture(unit, GL_TEXTURE_2D, texture);
    const float x0 = 1.4f * rng.Unit() - 1.0f, y0 = 1.4f * rng.Unit() - 1.0f;
    Quad(x0, y0, x0 + 0.3f + 0.7f * rng.Unit(), y0 + 0.3f + 0.7f * rng.Unit(), 1.6f * rng.Unit() - 0.8f);
    MarkWritten(*this, true);
}

void CGenerator::ClearSurface()
{
    Target(0);
    ClearTarget();
}

void CGenerator::ClearTarget()
{
    const bool* c = C().colourMask;
    const bool masked = !(c[0] && c[1] && c[2] && c[3]);
    if (C().scissorTest)
        GL(glDisable)(GLenum(GL_SCISSOR_TEST));
    if (masked)
        GL(glColorMask)(GLboolean(GL_TRUE), GLboolean(GL_TRUE), GLboolean(GL_TRUE), GLboolean(GL_TRUE));
    if (!C().depthMask)
        GL(glDepthMask)(GLboolean(GL_TRUE));
    const bool stencilMasked = C().stencilMask[0] != 0xFF || C().stencilMask[1] != 0xFF;
    if (stencilMasked)
        GL(glStencilMask)(GLuint(0xFF));
    GL(glClear)(GLbitfield(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
    if (stencilMasked) {
        GL(glStencilMaskSeparate)(GLenum(GL_FRONT), C().stencilMask[0]);
        GL(glStencilMaskSeparate)(GLenum(GL_BACK), C().stencilMask[1]);
    }
    if (!C().depthMask)
        GL(glDepthMask)(GLboolean(GL_FALSE));
    if (masked)
        GL(glColorMask)(GLboolean(c[0]), GLboolean(c[1]), GLboolean(c[2]), GLboolean(c[3]));
    if (C().scissorTest)
        GL(glEnable)(GLenum(GL_SCISSOR_TEST));
}

void CGenerator::PartialClear()
{
    const GLsizei side = TargetSide();
    const bool* c = C().colourMask;
    const bool scissored = rng.Chance(60);
    if (scissored) {
        const GLint x = GLint(rng.Below(uint32_t(side))), y = GLint(rng.Below(uint32_t(side)));
        GL(glScissor)(x, y, GLsizei(1 + rng.Below(uint32_t(side))), GLsizei(1 + rng.Below(uint32_t(side))));
        if (!C().scissorTest)
            GL(glEnable)(GLenum(GL_SCISSOR_TEST));
    } else if (C().scissorTest) {
        GL(glDisable)(GLenum(GL_SCISSOR_TEST));
    }
    // Some channels left as they are, or all written within the box.
    bool m[4] = {true, true, true, true};
    if (!scissored || rng.Chance(50))
        for (bool& channel : m)
            channel = rng.Chance(50);
    GL(glColorMask)(GLboolean(m[0]), GLboolean(m[1]), GLboolean(m[2]), GLboolean(m[3]));
    GL(glClearColor)(rng.Unit(), rng.Unit(), rng.Unit(), rng.Unit());
    GLbitfield bits = GL_COLOR_BUFFER_BIT;
    if (C().depthMask && rng.Chance(30))
        bits |= GL_DEPTH_BUFFER_BIT;
    GL(glClear)(bits);
    GL(glColorMask)(GLboolean(c[0]), GLboolean(c[1]), GLboolean(c[2]), GLboolean(c[3]));
    if (scissored && !C().scissorTest)
        GL(glDisable)(GLenum(GL_SCISSOR_TEST));
    else if (!scissored && C().scissorTest)
        GL(glEnable)(GLenum(GL_SCISSOR_TEST));
    // A scissor box set here stays set (the test is as the model has it).
}

namespace {

// No texture bound to either target of either unit (a name deleted while bound on another unit may
// still be bound there), blending, culling, the scissor, depth and stencil tests off, every colour
// written: the draws that follow read nothing but what they are set to.
void Plain(CGenerator& g)
{
    CRecorder& r = g.r;
    for (int unit = 0; unit < 2; ++unit)
        for (GLenum target : {GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_CUBE_MAP)})
            g.BindTexture(unit, target, 0);
    for (GLenum capability : {GL_BLEND, GL_CULL_FACE, GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST})
        GL(glDisable)(capability);
    g.C().scissorTest = false;
    bool* m = g.C().colourMask;
    m[0] = m[1] = m[2] = m[3] = true;
    GL(glColorMask)(GLboolean(GL_TRUE), GLboolean(GL_TRUE), GLboolean(GL_TRUE), GLboolean(GL_TRUE));
}

// A quad of one colour over the whole target through a colour program, from the client.
void FullQuad(CGenerator& g)
{
    CRecorder& r = g.r;
    GLuint program = g.ProgramOf(ESource::ColourFragment);
    if (!program)
        program = MakeProgram(g, ESource::ColourFragment);
    g.UseProgram(program);
    GL(glVertexAttrib4f)(GLuint(1), g.rng.Unit(), g.rng.Unit(), g.rng.Unit(), 1.0f);
    g.Quad(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, true);
}

// The stencil values earlier frames drew, tested with the depth test off; a packed depth-stencil
// image has its depth values cleared first, its stencil values kept. One texture holding both is
// taken first more often than not: its halves are one image.
bool StencilRead(CGenerator& g)
{
    CRecorder& r = g.r;
    auto fits = [&](const SFramebuffer& f) {
        return HasStencil(f) && f.face == GL_TEXTURE_2D && g.S().textures.count(f.colour);
    };
    const GLuint packedTexture =
        PickWhere(g.rng, g.C().framebuffers, [&](const SFramebuffer& f) { return fits(f) && f.depthIsTexture; });
    const GLuint name = packedTexture && g.rng.Chance(60) ? packedTexture : PickWhere(g.rng, g.C().framebuffers, fits);
    if (!name)
        return false;
    const SFramebuffer& f = g.C().framebuffers[name];
    Plain(g);
    g.Target(name);
    GLbitfield bits = GL_COLOR_BUFFER_BIT;
    if (f.packed && g.rng.Chance(70)) {
        bits |= GL_DEPTH_BUFFER_BIT;
        if (!g.C().depthMask)
            GL(glDepthMask)(GLboolean(GL_TRUE));
        g.C().depthMask = true;
    }
    GL(glClearColor)(g.rng.Unit(), g.rng.Unit(), g.rng.Unit(), 1.0f);
    GL(glClear)(bits);
    MarkWritten(g, bits & GL_DEPTH_BUFFER_BIT);
    GL(glEnable)(GLenum(GL_STENCIL_TEST));
    static const GLenum tests[] = {GL_EQUAL, GL_NOTEQUAL, GL_LESS, GL_GEQUAL};
    GL(glStencilFunc)(tests[g.rng.Below(4)], GLint(g.rng.Below(4)), GLuint(0xFF));
    GL(glStencilOp)(GLenum(GL_KEEP), GLenum(GL_KEEP), GLenum(GL_KEEP));
    FullQuad(g);
    MarkWritten(g, false);
    g.shown = f.colour;
    g.shownFace = 0;
    return true;
}

// A framebuffer's colour image earlier frames drew, drawn over whole.
bool Cover(CGenerator& g)
{
    const GLuint name = PickWhere(g.rng, g.C().framebuffers, [&](const SFramebuffer& f) {
        const auto t = g.S().textures.find(f.colour);
        return f.usable && f.face == GL_TEXTURE_2D && t != g.S().textures.end() && (t->second.drawnFaces & 1);
    });
    if (!name)
        return false;
    Plain(g);
    g.Target(name);
    FullQuad(g);
    MarkWritten(g, false);
    g.shown = g.C().framebuffers[name].colour;
    g.shownFace = 0;
    return true;
}

// A cube map whose first face earlier frames drew: another face cleared through a framebuffer made
// for it, then the first face shown.
bool CubeFace(CGenerator& g)
{
    CRecorder& r = g.r;
    const GLuint cube = PickWhere(g.rng, g.S().textures, [](const STexture& t) {
        return t.target == GL_TEXTURE_CUBE_MAP && t.facesDefined == 6 && t.written && (t.drawnFaces & 1) &&
               (t.format == GL_RGBA || t.format == GL_RGB) && t.type == GL_UNSIGNED_BYTE;
    });
    if (!cube)
        return false;
    Plain(g);
    const GLuint name = Framebuffer(g, cube, GL_TEXTURE_CUBE_MAP_POSITIVE_X + 1 + g.rng.Below(5), 0);
    if (g.C().framebuffers[name].usable) {
        GL(glClearColor)(g.rng.Unit(), g.rng.Unit(), g.rng.Unit(), 1.0f);
        GL(glClear)(GLbitfield(GL_COLOR_BUFFER_BIT));
        MarkWritten(g, false);
    }
    g.shown = cube;
    g.shownFace = 0;
    return true;
}

// A texture the application uploaded, which no GPU wrote into: shown, then magnified otherwise
// (CGenerator::refilter), so that a frame that shows it again starts with another filter than the
// last pass left.
bool Uploaded(CGenerator& g)
{
    const GLuint name = PickWhere(g.rng, g.S().textures, [](const STexture& t) {
        return t.target == GL_TEXTURE_2D && t.Sampleable() && !t.drawnFaces && !t.Depth();
    });
    if (!name)
        return false;
    Plain(g);
    g.shown = name;
    g.shownFace = 0;
    g.refilter = true;
    return true;
}

// What a later lone frame uses, made where nothing fits: a texture of one colour drawn into through a
// framebuffer with stencil values marked, or a cube map's first face drawn into.
void Prepare(CGenerator& g)
{
    CRecorder& r = g.r;
    const bool cube = g.rng.Chance(30);
    GLuint texture = 0;
    GL(glGenTextures)(1, Array<GLuint>{&texture, 1, "texture"});
    STexture t;
    t.target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    t.side = 16;
    t.facesDefined = cube ? 6 : 1;
    t.minFilter = GL_NEAREST;
    g.BindTexture(int(g.rng.Below(2)), t.target, texture);
    for (int face = 0; face < t.facesDefined; ++face) {
        const std::vector<uint8_t> pixels = Pattern(UnpackBytes(g, t.side, t.side, 4), int(g.rng.Below(1000)));
        r.TexImage2D(Face(t.target, face), 0, GL_RGBA, t.side, t.side, GL_UNSIGNED_BYTE,
                     cube ? pixels.data() : nullptr);
    }
    t.written = cube;
    GL(glTexParameteri)(t.target, GLenum(GL_TEXTURE_MIN_FILTER), GLint(t.minFilter));
    g.S().textures[texture] = t;
    static const uint32_t stencilKinds[] = {2, 3, 6};
    const GLuint name = Framebuffer(g, texture, cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : GL_TEXTURE_2D,
                                    cube ? 0 : stencilKinds[g.rng.Below(3)]);
    if (!g.C().framebuffers[name].usable)
        return;
    g.ClearTarget();
    MarkWritten(g, true);
    if (!cube)
        MarkStencil(g, name);
    g.Draw(false);
}

} // namespace

bool CGenerator::LoneWork()
{
    bool (*const works[])(CGenerator&) = {&StencilRead, &Cover, &CubeFace};
    static const char* const names[] = {"lone-stencil-read", "lone-cover", "lone-cube-face"};
    const uint32_t first = rng.Below(3);
    for (uint32_t i = 0; i < 3; ++i)
        if (works[(first + i) % 3](*this)) {
            Ran(names[(first + i) % 3]);
            return true;
        }
    if (rng.Chance(50) && Uploaded(*this)) {
        Ran("lone-uploaded");
        return true;
    }
    Prepare(*this);
    Ran("lone-prepare");
    return false;
}

void CGenerator::Show(GLuint texture, int face)
{
    STexture& t = S().textures[texture];
    const bool cube = t.target == GL_TEXTURE_CUBE_MAP;
    const ESource kind = cube ? ESource::CubeFragment : ESource::TextureFragment;
    GLuint program = ProgramOf(kind);
    if (!program)
        program = MakeProgram(*this, kind);
    UseProgram(program);
    SProgram& p = S().programs[program];
    if (p.samplerUnit != 0) {
        GL(glUniform1i)(Loc{p.uniforms[cube ? "u_cube" : "u_texture"]}, 0);
        p.samplerUnit = 0;
        UniformsSet(program);
    }
    BindTexture(0, t.target, texture);
    if (t.minFilter != GL_NEAREST && t.minFilter != GL_LINEAR && !t.levelsMade) {
        t.minFilter = GL_NEAREST;
        GL(glTexParameteri)(t.target, GLenum(GL_TEXTURE_MIN_FILTER), GLint(t.minFilter));
        TextureChanged(texture);
    }
    if (cube) {
        AimCube(*this, p, face);
        UniformsSet(program);
    }
    for (GLenum capability : {GL_DEPTH_TEST, GL_STENCIL_TEST})
        GL(glDisable)(capability);
    // Most of the surface: the colour it was cleared to shows around it.
    Quad(-1.0f + 0.5f * rng.Unit(), -1.0f + 0.5f * rng.Unit(), 0.5f + 0.5f * rng.Unit(), 0.5f + 0.5f * rng.Unit(), 0.0f,
         true);
    if (refilter) {
        t.magFilter = t.magFilter == GL_NEAREST ? GL_LINEAR : GL_NEAREST;
        GL(glTexParameteri)(t.target, GLenum(GL_TEXTURE_MAG_FILTER), GLint(t.magFilter));
        TextureChanged(texture);
        refilter = false;
    }
}

void CGenerator::MoveStart()
{
    GLuint names[2] = {};
    GL(glGenTextures)(2, Array<GLuint>{names, 2, "texture"});
    STexture t;
    t.minFilter = GL_NEAREST;
    const int unit = int(rng.Below(2));
    t.side = 16;
    t.facesDefined = 1;
    // The second of a format no framebuffer takes: a restore that kept it would leave the clear of a
    // later frame nowhere to go.
    for (GLuint name : names) {
        t.format = name == names[0] ? GL_RGBA : GL_LUMINANCE;
        BindTexture(unit, GL_TEXTURE_2D, name);
        GL(glTexParameteri)(GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_MIN_FILTER), GLint(t.minFilter));
        r.TexImage2D(GL_TEXTURE_2D, 0, t.format, t.side, t.side, GL_UNSIGNED_BYTE, nullptr);
        S().textures[name] = t;
    }
    BindTexture(unit, GL_TEXTURE_2D, 0);  // nothing draws from storage without data
    move = {names[0], names[1], C().group, 1};
}

void CGenerator::MoveSwap()
{
    auto& textures = S().textures;
    const auto gone = textures.find(move.gone), moved = textures.find(move.moved);
    // The frames between may have changed either (they run on other contexts' groups meanwhile).
    if (gone == textures.end() || moved == textures.end() || gone->second.format != GL_RGBA ||
        gone->second.side != 16 || gone->second.written || gone->second.drawnFaces ||
        moved->second.format != GL_LUMINANCE || moved->second.side != 16 || moved->second.written) {
        move.step = 0;
        return;
    }
    GL(glDeleteTextures)(1, Array<GLuint>{&move.gone, 1, "texture"});
    textures.erase(gone);
    S().deletedTextures.push_back(move.gone);
    for (SContextState* c : Sharing())
        for (auto& unit : c->bound)
            for (GLuint& b : unit)
                b = b == move.gone ? 0 : b;
    BindTexture(int(rng.Below(2)), GL_TEXTURE_2D, move.moved);
    r.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, GL_UNSIGNED_BYTE, nullptr);
    moved->second.format = GL_RGBA;
    TextureChanged(move.moved);
    move.step = 2;
}

bool CGenerator::MoveShow()
{
    const auto it = S().textures.find(move.moved);
    move.step = 0;
    if (it == S().textures.end() || !it->second.ColourRenderable())
        return false;
    Plain(*this);
    const GLuint name = Framebuffer(*this, move.moved, GL_TEXTURE_2D, 0);
    if (!C().framebuffers[name].usable) {
        Target(0);
        return false;
    }
    GL(glClearColor)(rng.Unit(), rng.Unit(), rng.Unit(), 1.0f);
    ClearTarget();
    MarkWritten(*this, false);
    shown = move.moved;
    shownFace = 0;
    return true;
}

GLuint CGenerator::ProgramOf(ESource fragment)
{
    return PickWhere(rng, S().programs, [&](const SProgram& p) { return p.linked && p.kind == fragment; });
}

const std::vector<SAction>& Actions()
{
    static const std::vector<SAction> actions = {
        {"textures", "make-texture", 8, &MakeTexture},
        {"textures", "delete-texture", 3, &DeleteTexture},
        {"uploads", "upload", 5, &Upload},
        {"uploads", "sub-upload", 6, &SubUpload},
        {"params", "parameters", 5, &Parameters},
        {"params", "mipmap", 3, &Mipmap},
        {"copies", "copy-texture", 3, &CopyTexture},
        {"copies", "copy-sub-texture", 4, &CopySubTexture},
        {"buffers", "make-buffer", 3, &MakeBuffer},
        {"buffers", "buffer-sub-data", 3, &BufferSub},
        {"buffers", "delete-buffer", 2, &DeleteBuffer},
        {"shaders", "make-program", 3, &NewProgram},
        {"shaders", "relink", 3, &Relink},
        {"shaders", "delete-shader", 3, &DeleteShader},
        {"shaders", "delete-program", 2, &DeleteProgram},
        {"shaders", "shared-shader", 1, &SharedShader},
        {"fbo", "make-framebuffer", 5, &MakeFramebuffer},
        {"fbo", "target", 8, &ChangeTarget},
        {"fbo", "delete-framebuffer", 2, &DeleteFramebuffer},
        {"fbo", "delete-renderbuffer", 1, &DeleteRenderbuffer},
        {"state", "blend", 3, &Blend},
        {"state", "depth", 3, &DepthState},
        {"state", "stencil", 4, &StencilState},
        {"state", "masks", 2, &Masks},
        {"state", "scissor", 2, &Scissor},
        {"state", "cull", 1, &Cull},
        {"clears", "clear", 7, &Clear},
        {"draws", "draw", 14, &DrawAny},
        {"draws", "stencil-mark", 3, &StencilMark},
        {"contexts", "switch-context", 5, &SwitchContext},
        {"renderbuffers", "colour-renderbuffer", 4, &ColourRenderbuffer},
        {"reads", "read-pixels", 4, &ReadBack},
        {"clears", "partial-clear", 3, &PartialClearAction},
        {"state", "blend-separate", 2, &BlendSeparate},
        {"state", "raster", 3, &Raster},
        {"state", "viewport", 2, &PartViewport},
        {"attributes", "generic-values", 2, &GenericValues},
        {"uniforms", "uniforms", 3, &Uniforms},
        {"extensions", "vertex-array", 2, &VertexArray},
        {"extensions", "map-buffer", 2, &MapQuads},
        {"extensions", "discard", 1, &Discard},
        {"contexts", "destroy-context", 1, &DestroyContext},
        {"draws", "draw-elements", 3, &DrawElementsAction},
        {"egl", "egl-calls", 2, &EglCalls},
        {"meshes", "mesh-draw", 5, &MeshDraw},
    };
    static const std::vector<SAction> all = [] {
        std::vector<SAction> both = actions;
        both.insert(both.end(), EglActions().begin(), EglActions().end());
        return both;
    }();
    return all;
}

} // namespace randomscene
