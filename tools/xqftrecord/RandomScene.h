#pragma once
// The random scene: a program of N frames made from a seed out of small weighted actions. Each action
// looks at a model of what exists (objects, their contents, the state the draws read) and either
// declines or emits valid calls and updates the model. Every action slot draws its choices from a
// generator of its own, seeded by the scene's seed and the slot's number, so that leaving slots out
// (when a failing seed is made smaller) keeps the choices of the others.
#include "Scenes.h"

#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace randomscene {

// splitmix64: the same numbers on every host and standard library.
class CRng
{
public:
    explicit CRng(uint64_t seed) : m_state(seed) {}
    uint64_t Next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint32_t Below(uint32_t n) { return n ? uint32_t(Next() % n) : 0; }
    bool Chance(uint32_t percent) { return Below(100) < percent; }
    float Unit() { return float(Next() >> 40) / float(1ull << 24); }
    template <class T>
    const T& Pick(const std::vector<T>& v) { return v[Below(uint32_t(v.size()))]; }
    // A key of a map that is not empty.
    template <class Map>
    typename Map::key_type PickKey(const Map& m)
    {
        auto it = m.begin();
        std::advance(it, Below(uint32_t(m.size())));
        return it->first;
    }

private:
    uint64_t m_state;
};

// What a texture holds, as far as the draws need to know.
struct STexture
{
    GLenum target = GL_TEXTURE_2D;
    GLsizei side = 0;  // square, a power of two; 0: no storage yet
    GLenum format = GL_RGBA, type = GL_UNSIGNED_BYTE;
    int facesDefined = 0;    // faces with level 0 given (cube maps need all six)
    bool written = false;    // level 0 holds pixels (uploaded, copied or drawn), not storage alone
    bool levelsMade = false; // the levels below 0 match level 0 (generated since it last changed size)
    GLenum minFilter = GL_NEAREST_MIPMAP_LINEAR;  // GL's initial value: levels needed
    GLenum magFilter = GL_LINEAR;
    uint8_t drawnFaces = 0;  // the faces of level 0 the GPU wrote into (bit f: face f; a 2D texture's is bit 0)
    bool Depth() const { return format == GL_DEPTH_COMPONENT || format == 0x84F9 /* GL_DEPTH_STENCIL_OES */; }
    bool Sampleable() const
    {
        const bool mip = minFilter != GL_NEAREST && minFilter != GL_LINEAR;
        return side && written && facesDefined == (target == GL_TEXTURE_CUBE_MAP ? 6 : 1) && (!mip || levelsMade);
    }
    bool ColourRenderable() const
    {
        return target == GL_TEXTURE_2D && side && !Depth() &&
               (format == GL_RGBA || format == GL_RGB) && type != GL_UNSIGNED_SHORT_5_5_5_1;
    }
};

struct SFramebuffer
{
    GLuint colour = 0;      // texture
    GLenum face = GL_TEXTURE_2D;  // or a cube map face
    GLsizei side = 0;
    GLuint depth = 0;       // renderbuffer or texture name (depthIsTexture)
    bool depthIsTexture = false;
    bool packed = false;    // the depth image also holds the stencil
    GLuint stencil = 0;     // a stencil renderbuffer of its own
    GLuint colourRb = 0;    // a colour renderbuffer in place of the texture (colour then 0)
    GLenum colourFormat = GL_RGBA;  // the colour image's format: GL_RGB565 has no alpha
    bool usable = false;    // complete when last checked, its attachments alive
    bool stale = false;     // a texture attached changed in another context since it was attached
};

// Shader sources the programs are built from; a program pairs a vertex source with a fragment
// source of the same family.
enum class ESource : uint8_t
{
    ColourVertex,
    TextureVertex,
    FlippedVertex,    // the texture vertex source, upside down
    ColourFragment,
    SwappedFragment,  // the colour fragment source, channels swapped
    TextureFragment,
    CubeFragment,
    UniformFragment,  // every uniform type, arrays among them, mixed into the colour
    Count
};
inline bool IsVertex(ESource s) { return s <= ESource::FlippedVertex; }
// Whether a program of these sources links (their varyings agree).
inline bool Pairs(ESource vertex, ESource fragment)
{
    const bool colourVertex = vertex == ESource::ColourVertex;
    const bool colourFragment = fragment == ESource::ColourFragment || fragment == ESource::SwappedFragment ||
                                fragment == ESource::UniformFragment;
    return IsVertex(vertex) && !IsVertex(fragment) && colourVertex == colourFragment;
}

struct SShader
{
    ESource source;
    bool deleted = false;  // deleted while attached: alive until no program holds it
};

struct SProgram
{
    GLuint vertex = 0, fragment = 0;
    ESource kind = ESource::ColourFragment;  // the fragment source at the last link
    bool linked = false;
    std::map<std::string, GLint> uniforms;   // locations asked since the last link
    int samplerUnit = 0;                     // what the sampler uniform holds
    bool cubeSet = false;                    // the cube program's direction uniforms were set
    int cubeFace = 0;                        // the face they aim at
    bool tintSet = false;                    // the tint was set since the last link
    float tint[4] = {};
    bool Textured() const { return kind == ESource::TextureFragment || kind == ESource::CubeFragment; }
};

// The objects a share group holds; names as GL gave them.
struct SShareGroup
{
    std::map<GLuint, STexture> textures;
    std::vector<GLuint> deletedTextures;           // names free to be made again
    std::map<GLuint, GLsizei> buffers;             // name -> quads it holds (0: no data)
    std::map<GLuint, SShader> shaders;
    std::map<GLuint, SProgram> programs;
    std::map<GLuint, std::pair<GLenum, GLsizei>> renderbuffers;  // format, side
    // ETC1 textures -> side, kept out of `textures`: only their own action uploads into them and
    // draws with them (no other upload, copy, mipmap or framebuffer takes a compressed format).
    std::map<GLuint, GLsizei> compressed;
    // Buffers of vertices laid out otherwise than the quads (kind "meshes"), kept out of `buffers`:
    // only the mesh action draws from them and none changes them.
    struct SMesh
    {
        GLuint indices = 0;       // an element array buffer of its own (0: drawn as arrays)
        GLenum indexType = GL_UNSIGNED_SHORT;
        GLsizei indexOffset = 0;  // bytes before the first index
        GLsizei vertices = 0, count = 0;  // vertices held; indices (or vertices) drawn
        GLint size = 3;            // position components
        GLenum type = GL_FLOAT;    // of the position
        GLboolean normalized = GL_FALSE;
        GLsizei stride = 0, offset = 0, colourOffset = 0;  // bytes; the colour's place in a vertex
        GLenum colourType = GL_UNSIGNED_BYTE;
        GLint colourSize = 4;
    };
    std::map<GLuint, SMesh> meshes;
};

// A buffer binding that may name a buffer another context deleted: never a buffer's name.
constexpr GLuint kStaleBuffer = ~0u;

// The state one ES 2.0 context holds for itself (framebuffers are not shared).
struct SContextState
{
    EGLContext context = EGL_NO_CONTEXT;
    size_t group = 0;                              // its share group
    GLuint bound[2][2] = {};                       // [unit][0: 2D, 1: cube map]
    GLenum activeUnit = GL_TEXTURE0;
    GLuint arrayBuffer = 0;                        // or kStaleBuffer
    GLuint program = 0;                            // in use, as far as the draws may take it
    // What the share group's other contexts changed, seen here only once this context takes it up
    // anew. GL guarantees another context's change to a shared object only after it is bound again
    // here; a driver may go on with what it took up last, and with copies of its own:
    // - inUse: the program GL has current here (kept while another context is current; `program`
    //   is cleared at a switch, so that the draws use one anew).
    // - uniformsElsewhere: a program whose uniforms another context set while it was the one drawn
    //   with last here. The driver takes a program's uniforms up anew when the program changes,
    //   not when the same one is used again: this context draws nothing with another program, then
    //   uses it, before it draws with it.
    // - shaderCopies, lastDrawn, settle: the programs this context linked or drew with hold
    //   compiled copies of this context, which another context's relink or delete leaves to be let
    //   go at this context's next flush; the driver then unbinds the shaders it has bound behind
    //   its own cache, and a draw with the program drawn last would find none. Such a context, once
    //   current with a surface, flushes and draws nothing with another program before its draws;
    //   so does any context returned to after another ran (the driver was seen to do the same then).
    // - dropsShared: the program in use here was relinked or deleted elsewhere (or deleted here):
    //   when this context lets go of it (uses any program), the others' copies of it go too.
    GLuint inUse = 0;
    GLuint uniformsElsewhere = 0;
    std::set<GLuint> shaderCopies;
    GLuint lastDrawn = 0;
    bool settle = false;
    bool dropsShared = false;
    std::map<GLuint, SFramebuffer> framebuffers;
    GLuint framebuffer = 0;                        // bound
    // What GL holds: the surface's size from the context's first make-current with one (-1: not
    // known, the context not yet current with a surface), then what the actions set.
    int viewport[4] = {-1, -1, -1, -1};
    bool boxesSet = false;  // made current with a surface once
    bool depthMask = true, scissorTest = false;
    bool colourMask[4] = {true, true, true, true};
    GLuint stencilMask[2] = {0xFF, 0xFF};  // front, back
    std::set<GLuint> vertexArrays;                 // vertex-array objects (not shared)
    // Generic attribute arrays other than 0 and 1 left on between draws (no program reads them):
    // index -> the mesh buffer they read, with the vertices it holds.
    std::map<GLuint, GLuint> looseArrays;
    GLuint vertexArray = 0;                        // bound
    int unpackAlignment = 4, rowLength = 0, skipRows = 0, skipPixels = 0;
};

// The ES 1.1 context the fixed-function frames draw with: its objects and what its draws need.
struct SFixedState
{
    EGLContext context = EGL_NO_CONTEXT;
    std::map<GLuint, GLsizei> textures;            // name -> side (0: no storage yet)
    std::map<GLuint, bool> buffers;                // name -> holds a quad
    GLuint arrayBuffer = 0;
    GLuint texture = 0;                            // bound to unit 0
    bool textured = false;                         // GL_TEXTURE_2D enabled
    int8_t vertexArray = 0, colourArray = 0, texCoordArray = 0;  // switched on; -1: not known
    GLsizei viewportSide = -1;                     // the square viewport GL holds at 0, 0 (-1: not known)
    int pushed = 0;                                // model-view matrices pushed
    int projectionPushed = 0;                      // projection matrices pushed (at most 1)
    GLenum matrixMode = GL_MODELVIEW;
    GLenum clientUnit = GL_TEXTURE0;               // the client's active texture unit
    std::map<GLuint, GLenum> formats;              // texture name -> its format (0x8D64: ETC1)
    // OES framebuffers: name -> colour texture (one of `textures`, 16 square), usable; the bound one.
    std::map<GLuint, std::pair<GLuint, bool>> framebuffers;
    std::set<GLuint> renderbuffers;                // depth renderbuffers
    GLuint framebuffer = 0;
};

// What the frames have made and the state GL holds. Context 0 is the first ES 2.0 context, 1 one
// sharing its objects, 2 one sharing nothing; `now` is the one current, or the one last current
// while an ES 1.1 frame draws.
struct SModel
{
    EGLSurface window = EGL_NO_SURFACE, pbuffer = EGL_NO_SURFACE, current = EGL_NO_SURFACE;
    std::vector<SShareGroup> groups;
    std::vector<SContextState> contexts;
    size_t now = 0;
    SFixedState fixed;
    bool surfaceless = true;  // the host makes contexts current without surfaces
    bool es1 = true;          // the host makes ES 1.1 contexts with the config
    // Square surfaces of sides that are odd or no power of two, picked by the seed.
    GLsizei windowSide = 32, pbufferSide = 24;
    // A surface drawn by an earlier frame: a frame may draw over what it left.
    bool windowDrawn = false, pbufferDrawn = false;
    // A second window (another handle) and a second pbuffer, of other sides, made when a frame first
    // moves to them: the contexts go from surface to surface.
    EGLSurface window2 = EGL_NO_SURFACE, pbuffer2 = EGL_NO_SURFACE;
    GLsizei window2Side = 40, pbuffer2Side = 20;
    bool window2Drawn = false, pbuffer2Drawn = false;
    // A pbuffer whose colour a texture of the first share group takes (eglBindTexImage), and that
    // texture while it holds it: kept out of the group's textures, only its own action draws with it.
    EGLSurface texturePbuffer = EGL_NO_SURFACE;
    GLsizei texturePbufferSide = 16;
    GLuint pbufferTexture = 0;
    // A pixmap surface (native pixmap kPixmapHandle) a context draws into now and then, its colour
    // copied out; kept from frame to frame until an action destroys it. No frame's image shows it.
    EGLSurface pixmap = EGL_NO_SURFACE;
    GLsizei pixmapSide = 16;
};
constexpr uint32_t kPixmapHandle = 0x77;

// A kind's weight in percent of its base (100 when --weights leaves it out).
uint32_t KindWeight(const char* kind);

class CGenerator;
// One action: a kind (the weight option's key), its base weight, and the function that tries it.
struct SAction
{
    const char* kind;
    const char* name;
    uint32_t weight;
    bool (*run)(CGenerator& g);
};
const std::vector<SAction>& Actions();
// The EGL surface and display actions, compressed textures and the other extension records
// (RandomEgl.cpp); Actions() holds them too.
const std::vector<SAction>& EglActions();
// The display terminated and initialised again at a frame's end: the model starts afresh, as the
// scene's start left it (RandomEgl.cpp).
void TerminateDisplay(CGenerator& g);
// The scene's start, and the start again after TerminateDisplay: the first context current on a new
// window (RandomScene.cpp).
void OpenDisplay(CGenerator& g);
// The ES 1.1 frames' actions (RandomFixed.cpp), of kind "es1".
const std::vector<SAction>& FixedActions();
// An ES 1.1 frame's start: its context current on the window (made the first time), what a frame
// sets for itself (matrices, texture environment, arrays to switch), the window cleared unless
// `clear` is false (the frame then draws over what the last one left).
void StartFixedFrame(CGenerator& g, bool clear);
// An ES 1.1 frame's closing draw.
void FixedDraw(CGenerator& g);
// An ES 1.1 frame's end: the window bound again (the frame's image is the window's), the client's
// active unit left at 1 at times.
void EndFixedFrame(CGenerator& g);
// The ES 1.1 actions of RandomFixedCalls.cpp, part of FixedActions().
const std::vector<SAction>& FixedCallActions();

class CGenerator
{
public:
    CGenerator(CRecorder& r, uint64_t seed) : r(r), rng(seed), m_seed(seed) {}
    CRecorder& r;
    SModel m;
    CRng rng;

    // The current context's state and its share group's objects.
    SContextState& C() { return m.contexts[m.now]; }
    const SContextState& C() const { return m.contexts[m.now]; }
    SShareGroup& S() { return m.groups[C().group]; }
    // The contexts of the current one's share group (itself included).
    std::vector<SContextState*> Sharing();
    // Makes ES 2.0 context `index` current on the model's surface, made first when it does not exist.
    void UseContext(size_t index);

    // The slot's own numbers.
    void StartSlot(uint64_t slot)
    {
        rng = CRng(CRng(m_seed ^ (slot << 40)).Next());
        m_slot = slot;
    }
    // What ran, for random.actions: one line a piece of work, "slot name" (the seed runner's
    // coverage and the CI's seed set read it).
    void Ran(const char* name) { ran.push_back(std::to_string(m_slot) + " " + name); }
    std::vector<std::string> ran;
    GLsizei SurfaceSide() const { return SideOf(m.current); }
    GLsizei SideOf(EGLSurface s) const
    {
        return s == m.pbuffer          ? m.pbufferSide
               : s == m.texturePbuffer ? m.texturePbufferSide
               : s == m.window2        ? m.window2Side
               : s == m.pbuffer2       ? m.pbuffer2Side
               : s == m.pixmap         ? m.pixmapSide
                                       : m.windowSide;
    }
    // Whether an earlier frame drew the surface (the texture pbuffer's: none).
    bool& Drawn(EGLSurface s)
    {
        static bool none;
        none = false;
        if (s == EGL_NO_SURFACE)
            return none;
        return s == m.window ? m.windowDrawn : s == m.pbuffer ? m.pbufferDrawn : s == m.window2 ? m.window2Drawn
                                                                : s == m.pbuffer2 ? m.pbuffer2Drawn : none;
    }
    // The frame leaves the viewport of the surface as GL holds it (kind "boxes"): the surface bound
    // sets none, so that a context moved to a surface of another size, or never given one, draws
    // through the box it has.
    bool keepViewport = false;
    bool Surfaceless() const { return m.current == EGL_NO_SURFACE; }

    // Helpers the actions share (RandomActions.cpp).
    void ActiveUnit(int unit);
    void BindTexture(int unit, GLenum target, GLuint name);
    void Target(GLuint framebuffer);  // binds it and sets the viewport to its size
    GLsizei TargetSide() const;
    bool TargetUsable() const;
    GLuint TextureWhere(bool (*wanted)(const STexture&));
    GLuint ProgramOf(ESource fragment);
    void UseProgram(GLuint program);
    // glUseProgram without a draw's chance of using the one in use again.
    void BindProgram(GLuint program);
    // The share rule's bookkeeping (see SContextState): a program's uniforms set in the current
    // context; a program relinked or deleted in it (before the call); the current context made
    // current (after the call), which settles its shaders when it must.
    void UniformsSet(GLuint program);
    void ProgramReleased(GLuint program, bool deleted);
    void MadeCurrent();
    // A texture's image or parameters changed in the current context: the other contexts' framebuffers
    // attaching it attach it again before they are drawn into or read (the bound one when its
    // context is made current, any other when it is bound).
    void TextureChanged(GLuint name);
    // A draw of nothing (a triangle of no area) with a linked program other than `avoid`, so that the
    // driver binds that program's shaders and takes up the next one's anew.
    void DrawNothing(GLuint avoid);
    // Attribute 0 from a buffer's quad or (always when `client`) the client's rectangle.
    void Quad(float x0, float y0, float x1, float y1, float z, bool client = false);
    bool Draw(bool sampleGpuMade);  // a quad through a program that exists, into the bound target
    // A quad of a 2D texture the model keeps out of the group's textures (bound to a pbuffer,
    // compressed) through the texture program, into the bound target.
    void DrawTexture(GLuint texture);
    // The surface cleared whole (a frame's start: a surface keeps nothing between frames), the
    // masks and scissor test put back after.
    void ClearSurface();
    void ClearTarget();  // the same for the bound target
    // A clear of the bound target's colour (and depth now and then) through a scissor box or a colour
    // mask, what the model holds of both put back after.
    void PartialClear();
    // A lone frame's work (slot 1): one short use of what earlier frames drew, in a frame that reads
    // nothing else they drew, so that whether its start needs their images rests on that use alone.
    // True with `shown` set to what the frame's closing draw shows; false when nothing fits, having
    // made what a later lone frame can use (the frame then goes on as any other).
    bool LoneWork();
    // A lone frame's closing draw: face `face` of texture `texture` over most of the surface.
    void Show(GLuint texture, int face);
    GLuint shown = 0;
    int shownFace = 0;
    bool refilter = false;  // the shown texture magnified otherwise after it is shown
    bool elements = false;  // the next quad from the client is drawn from indices

    // A texture moved into a deleted one's place (kind "moves"): a tracked table moves its last entry
    // into the place of one erased, so a frame's start that compares the objects a restore left with
    // its own by place, not by name, takes one for the other. Before a frame's closing draw (slot
    // 98) two new textures get storage without data, the second of a format no framebuffer takes;
    // at the next frame's start the first goes and the second gets the first's storage; a lone frame
    // after it clears the second through a framebuffer and shows it.
    void MoveStart();
    void MoveSwap();
    bool MoveShow();  // a lone frame's work: true with `shown` set to the moved texture
    struct SMove
    {
        GLuint gone = 0, moved = 0;
        size_t group = 0;
        int step = 0;  // 0 none, 1 made, 2 swapped
    } move;

private:
    uint64_t m_seed;
    uint64_t m_slot = 0;
};

// What the ES 1.1 actions share (RandomFixed.cpp): binding an OES framebuffer (0: the window) with
// the viewport of its size; the window bound when the bound framebuffer cannot be drawn into; the
// client's active unit; a client array switched (`known` as the model has it, -1 not known; the
// texture-coordinate array of unit 0); the array buffer bound.
void FixedTarget(CGenerator& g, GLuint framebuffer);
void UsableTarget(CGenerator& g);
void FixedClientUnit(CGenerator& g, GLenum unit);
void FixedClientState(CGenerator& g, GLenum array, int8_t& known, bool on);
void FixedArrayBuffer(CGenerator& g, GLuint name);

} // namespace randomscene

// The random scene's options (xqft-record --seed, --frames, --weights, --drop).
struct SRandomOptions
{
    uint64_t seed = 1;
    uint32_t frames = 8;
    std::map<std::string, uint32_t> weights;  // kind -> weight in percent of the base (100 when absent)
    // Slots left out, as frame * 100 + slot (slot 0 starts the frame, 99 ends it), in ranges; a range
    // covering a whole frame's 0..99 leaves the frame out, its swap included.
    std::vector<std::pair<uint32_t, uint32_t>> dropped;
};
SRandomOptions& RandomOptions();
// Every piece of work the random scene names in random.actions: the actions of both tables, then the
// frames' own (surface changes, ES 1.1 and lone frames and what a lone frame does).
std::vector<std::string> RandomActionNames();
// Parses "kind=W,kind=W"; false with the unknown kind.
bool ParseRandomWeights(const std::string& text, std::string& bad);
