// The random scene's EGL surface and display actions, its compressed textures and the extension
// records the other tables leave out.
#include "RandomScene.h"

#include <GLES2/gl2ext.h>

#include <algorithm>

namespace randomscene {

using namespace scene;

namespace {

// ETC1 as GL_OES_compressed_ETC1_RGB8_texture names it; its sub-images come with
// GL_EXT_compressed_ETC1_RGB8_sub_texture (blocks of 4 x 4 texels, 8 bytes each).
constexpr GLenum kEtc1 = 0x8D64;
GLsizei Etc1Bytes(GLsizei w, GLsizei h) { return ((w + 3) / 4) * ((h + 3) / 4) * 8; }

// Every byte pattern is a valid ETC1 block: the data is any.
std::vector<uint8_t> Etc1Data(CRng& rng, GLsizei w, GLsizei h)
{
    std::vector<uint8_t> data(size_t(Etc1Bytes(w, h)));
    for (uint8_t& b : data)
        b = uint8_t(rng.Next());
    return data;
}

void SetFilters(CGenerator& g)
{
    CRecorder& r = g.r;
    GL(glTexParameteri)(GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_MIN_FILTER),
                        GLint(g.rng.Chance(50) ? GL_NEAREST : GL_LINEAR));
    if (g.rng.Chance(50))
        GL(glTexParameteri)(GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_MAG_FILTER),
                            GLint(g.rng.Chance(50) ? GL_NEAREST : GL_LINEAR));
}

// An ETC1 texture made (or one made again under a name it had), part of one replaced, one drawn, or
// one deleted. Sides that are no power of two and no multiple of the block's side come too.
bool CompressedTexture(CGenerator& g)
{
    CRecorder& r = g.r;
    auto& compressed = g.S().compressed;
    const uint32_t what = compressed.empty() ? 0 : g.rng.Below(5);
    if (what == 0 || what == 4) {
        GLuint name = 0;
        if (compressed.empty() || g.rng.Chance(70))
            GL(glGenTextures)(1, Array<GLuint>{&name, 1, "texture"});
        else
            name = g.rng.PickKey(compressed);
        static const GLsizei sides[] = {4, 8, 16, 6, 12};
        const GLsizei side = sides[g.rng.Below(5)];
        g.BindTexture(int(g.rng.Below(2)), GL_TEXTURE_2D, name);
        const std::vector<uint8_t> data = Etc1Data(g.rng, side, side);
        GL(glCompressedTexImage2D)(GLenum(GL_TEXTURE_2D), 0, kEtc1, side, side, 0, GLsizei(data.size()),
                                   Bytes{data.data(), data.size()});
        if (!compressed.count(name) || g.rng.Chance(30))
            SetFilters(g);
        compressed[name] = side;
        return true;
    }
    const GLuint name = g.rng.PickKey(compressed);
    const GLsizei side = compressed[name];
    if (what == 1) {
        // Whole blocks; a block at the right or top edge may be cut by the texture's side.
        const GLsizei blocks = (side + 3) / 4;
        const GLint bx = GLint(g.rng.Below(uint32_t(blocks))), by = GLint(g.rng.Below(uint32_t(blocks)));
        const GLsizei w = std::min<GLsizei>(side - bx * 4, 4 * GLsizei(1 + g.rng.Below(uint32_t(blocks - bx))));
        const GLsizei h = std::min<GLsizei>(side - by * 4, 4 * GLsizei(1 + g.rng.Below(uint32_t(blocks - by))));
        g.BindTexture(int(g.rng.Below(2)), GL_TEXTURE_2D, name);
        const std::vector<uint8_t> data = Etc1Data(g.rng, w, h);
        GL(glCompressedTexSubImage2D)(GLenum(GL_TEXTURE_2D), 0, bx * 4, by * 4, w, h, kEtc1, GLsizei(data.size()),
                                      Bytes{data.data(), data.size()});
        return true;
    }
    if (what == 2) {
        if (!g.TargetUsable())
            return false;
        g.DrawTexture(name);
        return true;
    }
    GLuint gone = name;
    GL(glDeleteTextures)(1, Array<GLuint>{&gone, 1, "texture"});
    compressed.erase(name);
    for (SContextState* c : g.Sharing())
        for (auto& unit : c->bound)
            for (GLuint& b : unit)
                b = b == name ? 0 : b;
    return true;
}

// The texture pbuffer: drawn into (its texture let go first), bound to a new texture of the first
// share group and drawn with, drawn with again, or let go (its texture deleted after, or kept
// without an image and deleted then).
bool PbufferTexture(CGenerator& g)
{
    CRecorder& r = g.r;
    SModel& m = g.m;
    if (g.Surfaceless() || g.C().group != 0)
        return false;
    const auto letGo = [&] {
        r.TexImage(m.texturePbuffer, false);
        GLuint name = m.pbufferTexture;
        GL(glDeleteTextures)(1, Array<GLuint>{&name, 1, "texture"});
        for (SContextState* c : g.Sharing())
            for (auto& unit : c->bound)
                for (GLuint& b : unit)
                    b = b == name ? 0 : b;
        m.pbufferTexture = 0;
    };
    if (m.pbufferTexture) {
        if (g.rng.Chance(40) && g.TargetUsable()) {
            g.DrawTexture(m.pbufferTexture);
            return true;
        }
        letGo();
        if (g.rng.Chance(50))
            return true;
    }
    if (m.texturePbuffer == EGL_NO_SURFACE) {
        static const GLsizei sides[] = {16, 8, 32};
        m.texturePbufferSide = sides[g.rng.Below(3)];
        m.texturePbuffer = r.CreateTexturePbuffer(uint32_t(m.texturePbufferSide), uint32_t(m.texturePbufferSide));
        if (g.rng.Chance(50))
            r.SurfaceAttrib(m.texturePbuffer, EGL_MIPMAP_LEVEL, 0);
    }
    // Drawn into with the current context, then the surface and target the frame had made again.
    const EGLSurface was = m.current;
    const GLuint framebuffer = g.C().framebuffer;
    r.MakeCurrent(m.texturePbuffer, g.C().context);
    m.current = m.texturePbuffer;
    g.MadeCurrent();
    g.ClearSurface();
    for (uint32_t i = 0, n = 1 + g.rng.Below(2); i < n; ++i)
        g.Draw(g.rng.Chance(50));
    r.MakeCurrent(was, g.C().context);
    m.current = was;
    g.MadeCurrent();
    g.Target(framebuffer);
    GLuint name = 0;
    GL(glGenTextures)(1, Array<GLuint>{&name, 1, "texture"});
    g.BindTexture(int(g.rng.Below(2)), GL_TEXTURE_2D, name);
    SetFilters(g);
    r.TexImage(m.texturePbuffer, true);
    m.pbufferTexture = name;
    if (g.TargetUsable())
        g.DrawTexture(name);
    return true;
}

// The thread's context released and made current again.
bool ReleaseThread(CGenerator& g)
{
    g.r.ReleaseThread();
    g.r.MakeCurrent(g.m.current, g.C().context);
    g.MadeCurrent();
    return true;
}

// A program's link status asked.
bool ProgramQuery(CGenerator& g)
{
    CRecorder& r = g.r;
    const auto& programs = g.S().programs;
    if (programs.empty())
        return false;
    static const GLenum pnames[] = {GL_LINK_STATUS, GL_ATTACHED_SHADERS, GL_ACTIVE_UNIFORMS, GL_DELETE_STATUS};
    GLint value = 0;
    GL(glGetProgramiv)(Name{"program", g.rng.PickKey(programs)}, pnames[g.rng.Below(4)], Array<GLint>{&value, 1});
    return true;
}

// A multi-draw of nothing (every count 0). The record keeps nothing of a multi-draw but its name, so
// the player draws none: one that draws nothing is all a scene can check.
bool EmptyMultiDraw(CGenerator& g)
{
    CRecorder& r = g.r;
    if (!g.TargetUsable())
        return false;
    using MultiArrays = void(GL_APIENTRY*)(GLenum, const GLint*, const GLsizei*, GLsizei);
    using MultiElements = void(GL_APIENTRY*)(GLenum, const GLsizei*, GLenum, const void* const*, GLsizei);
    static const GLint firsts[2] = {0, 3};
    static const GLsizei counts[2] = {0, 0};
    static const GLushort indices[3] = {0, 1, 2};
    static const void* const lists[2] = {indices, indices};
    const bool arrays = g.rng.Chance(50);
    const char* name = arrays ? "glMultiDrawArraysEXT" : "glMultiDrawElementsEXT";
    if (r.Begin(name)) {
        if (arrays)
            reinterpret_cast<MultiArrays>(CDirectMesa::Resolve(name))(GL_TRIANGLES, firsts, counts, 2);
        else
            reinterpret_cast<MultiElements>(CDirectMesa::Resolve(name))(GL_TRIANGLES, counts, GL_UNSIGNED_SHORT, lists, 2);
    }
    r.End(arrays ? CallIdOf(ECallFamily::Ext, "glMultiDrawArraysEXT") : CallIdOf(ECallFamily::Ext, "glMultiDrawElementsEXT"),
          name, "");
    return true;
}

// The window destroyed while another surface is current and made again at the same native window
// with another side, as a program does when its window is resized: the contexts made current on it
// before keep the boxes GL gave them then.
bool RemakeWindow(CGenerator& g)
{
    SModel& m = g.m;
    if (m.current == m.window)
        return false;
    g.r.DestroySurface(m.window);
    static const GLsizei sides[] = {32, 33, 31, 37, 45, 40, 26};
    GLsizei side = sides[g.rng.Below(7)];
    if (side == m.windowSide)
        side += 3;
    m.windowSide = side;
    m.window = g.r.CreateWindowSurface(0x55, uint32_t(side), uint32_t(side));
    m.windowDrawn = false;
    return true;
}

// A pixmap surface drawn into by the current context (one a surface was current with before: its
// boxes are the ones GL gave it then), its colour now and then copied out to its native pixmap, and
// the surface and target the frame had made current again. The pixmap is destroyed after, or kept
// for a later frame to draw over (a swap of the window between its draws).
bool PixmapDraw(CGenerator& g)
{
    CRecorder& r = g.r;
    SModel& m = g.m;
    if (g.Surfaceless() || !g.C().boxesSet)
        return false;
    const bool made = m.pixmap == EGL_NO_SURFACE;
    if (made) {
        static const GLsizei sides[] = {16, 24, 13, 40};
        m.pixmapSide = sides[g.rng.Below(4)];
        m.pixmap = r.CreatePixmapSurface(kPixmapHandle, uint32_t(m.pixmapSide), uint32_t(m.pixmapSide));
    }
    const EGLSurface was = m.current;
    const GLuint framebuffer = g.C().framebuffer;
    r.MakeCurrent(m.pixmap, g.C().context);
    m.current = m.pixmap;
    g.MadeCurrent();
    if (made || g.rng.Chance(50))
        g.ClearSurface();
    else
        g.Target(0);
    for (uint32_t i = 0, n = 1 + g.rng.Below(3); i < n; ++i)
        g.Draw(g.rng.Chance(50));
    if (g.rng.Chance(70))
        r.CopyBuffers(m.pixmap, kPixmapHandle, uint32_t(m.pixmapSide), uint32_t(m.pixmapSide));
    r.MakeCurrent(was, g.C().context);
    m.current = was;
    g.MadeCurrent();
    g.Target(framebuffer);
    if (g.rng.Chance(35)) {
        r.DestroySurface(m.pixmap);
        m.pixmap = EGL_NO_SURFACE;
    }
    return true;
}

} // namespace

void TerminateDisplay(CGenerator& g)
{
    g.r.Terminate();
    g.move = CGenerator::SMove{};
    g.shown = 0;
    OpenDisplay(g);
}

const std::vector<SAction>& EglActions()
{
    static const std::vector<SAction> actions = {
        {"uploads", "compressed-texture", 3, &CompressedTexture},
        {"egl", "pbuffer-texture", 3, &PbufferTexture},
        {"egl", "release-thread", 1, &ReleaseThread},
        {"shaders", "program-query", 1, &ProgramQuery},
        {"draws", "empty-multi-draw", 1, &EmptyMultiDraw},
        {"egl", "remake-window", 2, &RemakeWindow},
        {"egl", "pixmap-draw", 2, &PixmapDraw},
    };
    return actions;
}

} // namespace randomscene
