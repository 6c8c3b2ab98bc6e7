#include "DeadWork.h"
#include "ImageRules.h"

#include "PlayArgs.h"
#include "TraitItems.h"

#include "CallQueries.h"
#include "apicall/ApiCall.h"
#include "data/TraceData.h"
#include "state/EglState.h"
#include "state/PixelsUntracked.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace {

using namespace imagerules;

// The calls that make one image show under two names (or a native one): the walk, keyed by names,
// cannot follow them.
constexpr uint16_t kAliasing[] = {
    CallIdOf(ECallFamily::Egl, "eglBindTexImage"),
    CallIdOf(ECallFamily::Egl, "eglReleaseTexImage"),
    CallIdOf(ECallFamily::Egl, "eglCreateImageKHR"),
    CallIdOf(ECallFamily::Egl, "eglCreatePbufferFromClientBuffer"),
    CallIdOf(ECallFamily::Egl, "eglCreatePixmapSurface"),
    CallIdOf(ECallFamily::Egl, "eglLockSurfaceKHR"),
    CallIdOf(ECallFamily::Egl, "eglUnlockSurfaceKHR"),
    CallIdOf(ECallFamily::Egl, "eglGetRenderBufferANDROID"),
    CallIdOf(ECallFamily::Ext, "glEGLImageTargetTexture2DOES"),
    CallIdOf(ECallFamily::Ext, "glEGLImageTargetRenderbufferStorageOES"),
    CallIdOf(ECallFamily::Ext, "glTexBindStreamWZQ"),
};
// The EGL calls that read no image (beside the queries, which are not replayed).
constexpr uint16_t kEglReadsNothing[] = {
    CallIdOf(ECallFamily::Egl, "eglChooseConfig"),
    CallIdOf(ECallFamily::Egl, "eglCreateContext"),
    CallIdOf(ECallFamily::Egl, "eglCreatePbufferSurface"),
    CallIdOf(ECallFamily::Egl, "eglCreateWindowSurface"),
    CallIdOf(ECallFamily::Egl, "eglDestroyContext"),
    CallIdOf(ECallFamily::Egl, "eglDestroySurface"),
    CallIdOf(ECallFamily::Egl, "eglGetDisplay"),
    CallIdOf(ECallFamily::Egl, "eglInitialize"),
    CallIdOf(ECallFamily::Egl, "eglMakeCurrent"),
    CallIdOf(ECallFamily::Egl, "eglSwapBuffers"),
    CallIdOf(ECallFamily::Egl, "eglTerminate"),
    CallIdOf(ECallFamily::Egl, "eglWaitGL"),
    CallIdOf(ECallFamily::Egl, "eglWaitNative"),
    CallIdOf(ECallFamily::Egl, "eglSurfaceAttrib"),
    CallIdOf(ECallFamily::Egl, "eglSwapInterval"),
    CallIdOf(ECallFamily::Egl, "eglBindAPI"),
    CallIdOf(ECallFamily::Egl, "eglReleaseThread"),
    CallIdOf(ECallFamily::Egl, "eglWaitClient"),
    CallIdOf(ECallFamily::Egl, "eglSetSwapRectangleANDROID"),
    CallIdOf(ECallFamily::Egl, "eglDestroyImageKHR"),
};
// The extension calls that draw: what they read is not followed.
constexpr uint16_t kUnfollowedDraws[] = {
    CallIdOf(ECallFamily::Ext, "glMultiDrawArraysEXT"),
    CallIdOf(ECallFamily::Ext, "glMultiDrawElementsEXT"),
};
constexpr uint16_t kEs1ReadPixels = CallIdOf(ECallFamily::Es1, "glReadPixels"),
                   kEs2ReadPixels = CallIdOf(ECallFamily::Es2, "glReadPixels");

template <size_t N>
constexpr bool Among(const uint16_t (&ids)[N], uint16_t id)
{
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

// How the walk takes each call id, looked up once a call.
enum class EClass : uint8_t
{
    Unknown,     // no row: a read of every image
    Aliasing,    // the walk gives up
    ReadsAll,    // a read of every image
    Egl,         // an EGL call that reads no image
    Gl,          // a GL call the rules below take
    LeavesDraws, // a GL call that changes nothing a draw writes or reads
};
constexpr bool LeavesDraws(std::string_view category)
{
    return category == "Vertex Attributes" || category == "Uniforms" || category == "Matrix" ||
           category == "Lighting" || category == "Material" || category == "Getters";
}
constexpr auto kClasses = [] {
    std::array<EClass, kCallIdLimit> classes{};
    for (const callrows::SFamilyRows& f : callrows::kFamilies)
        for (const SCallRow& r : f.rows) {
            const uint16_t id = r.id;
            if (Among(kAliasing, id))
                classes[id] = EClass::Aliasing;
            else if (f.family == ECallFamily::Egl)
                classes[id] =
                    Among(kEglReadsNothing, id) || (r.traits & trait::NotReplayed) ? EClass::Egl : EClass::ReadsAll;
            else if (Among(kUnfollowedDraws, id))
                classes[id] = EClass::ReadsAll;
            else
                classes[id] = LeavesDraws(r.category) && !(r.traits & trait::Draw) ? EClass::LeavesDraws : EClass::Gl;
        }
    return classes;
}();
constexpr EClass ClassOf(uint16_t id) { return id < kCallIdLimit ? kClasses[id] : EClass::Unknown; }

// How an ES 2.0 call touches a program, for the programs contexts of one share group both use.
enum class EProgramUse : uint8_t
{
    None,
    Current, // the program in use (uniforms)
    Named,   // the program it names (its one argument: link, delete)
};
constexpr uint16_t kNamesProgram[] = {
    CallIdOf(ECallFamily::Es2, "glLinkProgram"),
    CallIdOf(ECallFamily::Es2, "glDeleteProgram"),
};
constexpr auto kProgramUses = [] {
    std::array<EProgramUse, kCallIdLimit> uses{};
    for (const callrows::SFamilyRows& f : callrows::kFamilies)
        for (const SCallRow& r : f.rows)
            if (f.family == ECallFamily::Es2)
                uses[r.id] = Among(kNamesProgram, r.id)                       ? EProgramUse::Named
                             : std::string_view(r.category) == "Uniforms" ? EProgramUse::Current
                                                                          : EProgramUse::None;
    return uses;
}();

// The ES 2.0 calls that build or use a program: a replay up to a frame leaves them out for programs
// no sent draw uses. The host links the programs it is sent, the costliest calls of a toolkit's
// start-up, most of whose programs draw nothing the frame reads.
enum class EProgramWork : uint8_t
{
    None,
    Named,        // needs its program linked (the one argument it names: link, use, a location asked)
    Current,      // sets a uniform of the program in use
    Shader,       // gives a shader its source or compiles it (its first argument)
    Attach,       // attaches a shader (the second argument) to a program (the first)
    CreateShader, // makes a shader (its return value)
};
constexpr uint16_t kNeedsLinked[] = {
    CallIdOf(ECallFamily::Es2, "glLinkProgram"),
    CallIdOf(ECallFamily::Es2, "glUseProgram"),
    CallIdOf(ECallFamily::Es2, "glGetUniformLocation"),
};
constexpr uint16_t kEs2CompileShader = CallIdOf(ECallFamily::Es2, "glCompileShader");
constexpr auto kProgramWork = [] {
    std::array<EProgramWork, kCallIdLimit> work{};
    for (const callrows::SFamilyRows& f : callrows::kFamilies)
        for (const SCallRow& r : f.rows) {
            if (f.family != ECallFamily::Es2)
                continue;
            if (Among(kNeedsLinked, r.id))
                work[r.id] = EProgramWork::Named;
            else if (std::string_view(r.category) == "Uniforms")
                work[r.id] = EProgramWork::Current;
            else if ((r.traits & trait::ShaderSource) || r.id == kEs2CompileShader)
                work[r.id] = EProgramWork::Shader;
            else if (r.traits & trait::AttachesShader)
                work[r.id] = EProgramWork::Attach;
            else if (r.traits & trait::CreatesShader)
                work[r.id] = EProgramWork::CreateShader;
        }
    return work;
}();

// The calls that write one level of the bound texture, and those that name the bound texture.
constexpr uint16_t kWritesLevel = trait::TextureUpload | trait::CopiesImage | trait::CopiesSubImage;
constexpr uint16_t kNamesTexture = kWritesLevel | trait::MakesMipmaps;

enum class EKind : uint8_t
{
    Surface,
    Texture,
    Renderbuffer,
    Program, // (not an image: keys of the programs and shaders the walk follows)
    Shader
};
enum EHalf : uint8_t
{
    kColour,
    kDepth,
    kStencil
};

// One image: a surface's (owner: its handle), or a texture's or renderbuffer's of a share group
// (owner: the group's context). The API is no part of it: contexts of both APIs in one share group
// would see the same objects under a name.
struct SImage
{
    uint64_t owner = 0;
    uint32_t name = 0;
    int32_t level = 0;
    uint32_t face = 0;
    EKind kind = EKind::Surface;
    uint8_t half = kColour;
    bool operator==(const SImage&) const = default;
};
struct SImageHash
{
    size_t operator()(const SImage& i) const
    {
        uint64_t h = i.owner * 0x9E3779B97F4A7C15ull;
        h ^= (uint64_t(i.name) << 32 | uint32_t(i.level)) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
        h ^= (uint64_t(i.face) << 16 | uint64_t(i.kind) << 8 | i.half) + (h << 6) + (h >> 2);
        return size_t(h);
    }
};

enum class EStep : uint8_t
{
    Draw,
    Clear,
    Other,
    ReadAll,
    ReadTextures  // a frame start: every texture image is read
};

constexpr uint32_t kNoProgram = ~0u;

// What one call does to the images, noted on the walk forward. Reads are entries of the walk's read
// list [readsFrom, readsTo): an image, or (kTextureRead set) every image of a texture.
struct SStep
{
    uint32_t call = 0; // 1-based
    EStep type = EStep::Other;
    bool skippable = false; // a draw or clear that may be left out
    uint8_t writes = 0;     // written[0..writes)
    uint8_t kills = 0;      // bit i: written[i] is rewritten whole
    uint32_t written[3] = {};
    uint32_t readsFrom = 0, readsTo = 0;
    uint8_t context = 0; // the context it runs in (CWalk::ContextBit)
    uint32_t program = kNoProgram; // a draw's program in use (its object), when the walk follows programs
};
constexpr uint32_t kTextureRead = 0x80000000u;

// A call that builds or uses a program or shader (object: its number in the walk), noted on the walk
// forward; the draws note their program in their steps.
enum class EWork : uint8_t
{
    Program,  // needs the program linked
    Uniforms, // sets uniforms of the program in use: each such call from `call` to `last`
    Shader,   // gives the shader its source or compiles it
    Attach    // attached the shader (`shader`) to the program
};
struct SWork
{
    uint32_t call = 0; // 1-based
    uint32_t object = 0;
    uint32_t shader = 0; // (Attach)
    uint32_t last = 0;   // (Uniforms)
    EWork what = EWork::Program;
};

class CWalk
{
public:
    // `frameStarts`: each frame start the walk passes reads every texture image. `programs`: the
    // programs no sent draw uses are left unbuilt (the host need not hold what the trace made).
    CWalk(CTraceData& trace, bool frameStarts, bool programs)
        : m_trace(trace), m_frameStarts(frameStarts), m_programs(programs)
    {
    }

    // False when the walk cannot judge the calls from frame `from`'s first up to `end`.
    bool Forward(uint32_t from, uint32_t end);
    // The calls before `end` (0-based: the frame's first) not to send.
    SDeadWork Back(uint32_t end) const;
    // Adds to `out` the calls before `end` that build or use programs no sent draw uses.
    void LeaveOutUnusedPrograms(uint32_t end, SDeadWork& out) const;

private:
    uint32_t Image(const SImage& image)
    {
        const auto [at, made] = m_images.try_emplace(image, uint32_t(m_imageList.size()));
        if (made) {
            m_imageList.push_back(image);
            m_textureOf.push_back(image.kind == EKind::Texture ? Texture(image.owner, image.name) : ~0u);
        }
        return at->second;
    }
    uint32_t Texture(uint64_t owner, uint32_t name)
    {
        const SImage key{owner, name, 0, 0, EKind::Texture, kColour};
        return m_textures.try_emplace(key, uint32_t(m_textures.size())).first->second;
    }
    void Read(uint32_t image) { m_reads.push_back(image); }
    void ReadTexture(uint64_t owner, uint32_t name) { m_reads.push_back(Texture(owner, name) | kTextureRead); }

    template <class State>
    void Visit(CApiCall& call, uint32_t number, const State& s, EClass c);
    template <class State>
    bool Target(const State& s, EHalf half, uint32_t& image);
    template <class State>
    void VisitDraw(const State& s, SStep& step);
    template <class State>
    void VisitClear(const State& s, SStep& step, uint32_t mask);
    template <class State>
    bool ReadFramebufferColour(const State& s);
    void NoteEgl();
    uint64_t ContextBit() const { return uint64_t(1) << m_context; }
    template <class State>
    void NoteProgramUse(CApiCall& call, uint16_t id, const State& s);
    void NoteObjectWrites(size_t firstStep);
    uint32_t Object(EKind kind, uint32_t name)
    {
        const auto [at, made] =
            m_objects.try_emplace({m_group, name, 0, 0, kind, kColour}, uint32_t(m_objectUsed.size()));
        if (made) {
            m_objectUsed.push_back(0);
            m_shaderMade.push_back(0);
        }
        return at->second;
    }
    void NoteProgramWork(CApiCall& call, uint16_t id, uint8_t kind, uint32_t number);
    // The object of the program in use in the current ES 2.0 context; kNoProgram for none, or when
    // the walk does not follow programs.
    uint32_t CurrentProgram()
    {
        const uint32_t current = m_states.es2.currentProgram.name;
        if (!m_programs || current == 0)
            return kNoProgram;
        // (Runs of calls with one program: looked up once.)
        if (current != m_currentName || m_group != m_currentGroup) {
            m_currentName = current;
            m_currentGroup = m_group;
            m_currentObject = Object(EKind::Program, current);
        }
        return m_currentObject;
    }

    CTraceData& m_trace;
    bool m_frameStarts = false;
    // The programs and shaders the calls build or use, and the draws with each: a program no sent
    // draw uses need not be linked, nor its shaders compiled, nor its uniforms set.
    bool m_programs = false;
    std::unordered_map<SImage, uint32_t, SImageHash> m_objects;
    std::vector<uint8_t> m_objectUsed; // by object: used whatever the draws (failed, or made before the walk)
    std::vector<uint8_t> m_shaderMade; // by object: a shader the walk saw made before any work on it
    std::vector<SWork> m_work;
    uint32_t m_currentName = 0, m_currentObject = 0; // the program in use noted last, and its object
    uint64_t m_currentGroup = 0;
    bool m_uniformsRun = false; // m_work's last entry takes the next uniform calls of its program
    STrackedStates m_states;
    uint64_t m_group = 0;   // the share group of the current context
    // Where contexts share objects, the host keeps per context what it drew with last: the uniform
    // values of the program it drew with last (another context's changes to them unseen until it
    // draws with another program first), its compiled copies of programs another context relinks or
    // deletes, the storage of a framebuffer's texture another context specifies anew. A draw left
    // out there changes what the context's later draws see. So every draw and clear of a context is
    // sent once another context of its group changes a program it drew with (sets its uniforms,
    // links or deletes it), or writes a texture or renderbuffer it drew into: the contexts `m_pinned`
    // holds. Contexts are told apart by bits (m_contexts; past 63 every one is pinned).
    std::vector<uint64_t> m_contexts;
    uint8_t m_context = 0;
    std::unordered_map<SImage, uint64_t, SImageHash> m_programDrawers, m_objectDrawers;
    uint64_t m_pinned = 0;
    uint32_t m_lastProgram = 0;
    uint8_t m_lastProgramContext = 0;
    std::unordered_map<SImage, uint32_t, SImageHash> m_images, m_textures;
    std::vector<SImage> m_imageList;
    std::vector<uint32_t> m_textureOf; // by image: its texture's number, or ~0u
    std::vector<uint32_t> m_reads;
    std::vector<SStep> m_steps;
    // The draw noted last and whether a call since may have changed what a draw writes or reads: a
    // draw after nothing but vertex, uniform, matrix and lighting calls does what the last did.
    SStep m_lastDraw;
    bool m_drawChanged = true;
};

void CWalk::NoteEgl()
{
    const SEglState& egl = m_states.egl;
    m_group = egl.currentContext && egl.contexts.Get(egl.currentContext) ? EglShareGroup(egl, egl.currentContext)
                                                                         : egl.currentContext;
    const auto at = std::find(m_contexts.begin(), m_contexts.end(), egl.currentContext);
    if (at == m_contexts.end())
        m_contexts.push_back(egl.currentContext);
    m_context = uint8_t(std::min<size_t>(std::find(m_contexts.begin(), m_contexts.end(), egl.currentContext) -
                                             m_contexts.begin(),
                                         63));
}

// A context's draw with a program, and a change of one (uniforms set, linked, deleted): the change
// pins the other contexts that drew with it before.
template <class State>
void CWalk::NoteProgramUse(CApiCall& call, uint16_t id, const State& s)
{
    if constexpr (std::is_same_v<State, SEs2State>) {
        const EProgramUse use = id < kCallIdLimit ? kProgramUses[id] : EProgramUse::None;
        if (IsDrawCall(id)) {
            // (A run of draws with one program in one context is noted once.)
            const uint32_t program = s.currentProgram.name;
            if (program != 0 && (program != m_lastProgram || m_context != m_lastProgramContext)) {
                m_programDrawers[{m_group, program, 0, 0, EKind::Surface, kColour}] |= ContextBit();
                m_lastProgram = program;
                m_lastProgramContext = m_context;
            }
            return;
        }
        uint32_t program = 0;
        if (use == EProgramUse::Current) {
            program = s.currentProgram.name;
        } else if (use == EProgramUse::Named) {
            const CPlayArgs args(call);
            if (args.Count() != 1) {
                m_pinned = ~uint64_t(0); // a record not of the shape known: every draw is sent
                return;
            }
            program = args.U32(0);
        }
        if (program == 0)
            return;
        const auto drawers = m_programDrawers.find({m_group, program, 0, 0, EKind::Surface, kColour});
        if (drawers != m_programDrawers.end())
            m_pinned |= drawers->second & ~ContextBit();
    }
}

// A call's part in building or using a program. A call recorded with an error still plays, so its
// program or shader counts as used; so does a shader worked on that the walk did not see made (a
// program made before the walk may hold it). A call the walk cannot place leaves every program built.
void CWalk::NoteProgramWork(CApiCall& call, uint16_t id, uint8_t kind, uint32_t number)
{
    const EProgramWork work = id < kCallIdLimit ? kProgramWork[id] : EProgramWork::None;
    const bool draw = IsDrawCall(id);
    if (work == EProgramWork::None && !draw)
        return;
    if (draw) {
        // A draw the walk notes as a step carries its program there; another (of the multi-draw
        // extension) is always sent.
        const uint32_t program = IsEs2StateKind(kind) ? CurrentProgram() : kNoProgram;
        if (program != kNoProgram && ClassOf(id) != EClass::Gl)
            m_objectUsed[program] = 1;
        return;
    }
    // A run of uniform calls goes on from one uniform call of its program to the next, over draws.
    const bool run = m_uniformsRun;
    m_uniformsRun = false;
    if (!IsEs2StateKind(kind)) {
        m_programs = false; // played outside an ES 2.0 context: not followed
        return;
    }
    if (work == EProgramWork::Current) {
        const uint32_t program = CurrentProgram();
        if (program == kNoProgram)
            return;
        if (!call.RecordedSuccess()) {
            m_objectUsed[program] = 1;
            return;
        }
        if (run && m_work.back().object == program)
            m_work.back().last = number; // (uniform calls between are of this program)
        else
            m_work.push_back({number, program, 0, number, EWork::Uniforms});
        m_uniformsRun = true;
        return;
    }
    const CPlayArgs args(call);
    const size_t needed = work == EProgramWork::Attach ? 2 : work == EProgramWork::CreateShader ? 0 : 1;
    if (args.Count() < needed) {
        m_programs = false; // a record not of the shape known
        return;
    }
    if (work == EProgramWork::CreateShader) {
        if (const uint32_t made = args.ReturnU32())
            m_shaderMade[Object(EKind::Shader, made)] = 1;
        return;
    }
    SWork step{number, 0, 0, number, EWork::Program};
    if (work == EProgramWork::Named) {
        if (args.U32(0) == 0)
            return; // no program: sent
        step.object = Object(EKind::Program, args.U32(0));
    } else if (work == EProgramWork::Shader) {
        step.object = Object(EKind::Shader, args.U32(0));
        step.what = EWork::Shader;
        if (!m_shaderMade[step.object])
            m_objectUsed[step.object] = 1;
    } else {
        step.object = Object(EKind::Program, args.U32(0));
        step.shader = Object(EKind::Shader, args.U32(1));
        step.what = EWork::Attach;
    }
    if (!call.RecordedSuccess())
        m_objectUsed[step.object] = 1;
    m_work.push_back(step);
}

// The textures and renderbuffers the steps from `firstStep` on write: a write pins the other
// contexts that drew into the object before.
void CWalk::NoteObjectWrites(size_t firstStep)
{
    for (size_t i = firstStep; i < m_steps.size(); ++i) {
        SStep& step = m_steps[i];
        step.context = m_context;
        for (uint8_t w = 0; w < step.writes; ++w) {
            SImage object = m_imageList[step.written[w]];
            if (object.kind == EKind::Surface)
                continue;
            object.level = 0;
            object.face = 0;
            object.half = kColour;
            uint64_t& drawers = m_objectDrawers[object];
            m_pinned |= drawers & ~ContextBit();
            if (step.type == EStep::Draw || step.type == EStep::Clear)
                drawers |= ContextBit();
        }
    }
}

// The image of the bound framebuffer's attachment point `half` (a surface's when none is bound);
// false when there is none.
template <class State>
bool CWalk::Target(const State& s, EHalf half, uint32_t& image)
{
    if (s.framebufferBinding == 0) {
        const uint64_t surface = m_states.egl.currentDrawSurface;
        if (surface == 0)
            return false;
        image = Image({surface, 0, 0, 0, EKind::Surface, half});
        return true;
    }
    const SEs2Framebuffer* f = BoundFramebuffer(s);
    if (!f)
        return false;
    const SEs2Attachment& a = half == kColour ? f->color : half == kDepth ? f->depth : f->stencil;
    if (a.name == 0)
        return false;
    if (a.type == objects::kTexture)
        image = Image({m_group, a.name, int32_t(a.level), AttachedFace(a), EKind::Texture, half});
    else
        image = Image({m_group, a.name, 0, 0, EKind::Renderbuffer, half});
    return true;
}

// The colour image a copy or a read of pixels takes: the bound framebuffer's, or the read surface's.
template <class State>
bool CWalk::ReadFramebufferColour(const State& s)
{
    if (s.framebufferBinding == 0) {
        const uint64_t surface = m_states.egl.currentReadSurface;
        if (surface == 0)
            return false;
        Read(Image({surface, 0, 0, 0, EKind::Surface, kColour}));
        return true;
    }
    const SEs2Framebuffer* f = BoundFramebuffer(s);
    if (!f || f->color.name == 0)
        return false;
    const SEs2Attachment& a = f->color;
    if (a.type == objects::kTexture)
        Read(Image({m_group, a.name, int32_t(a.level), AttachedFace(a), EKind::Texture, kColour}));
    else
        Read(Image({m_group, a.name, 0, 0, EKind::Renderbuffer, kColour}));
    return true;
}

// Every texture bound on a unit, sampled or not (on ES 1.1 whether or not its unit has texturing on).
void BoundTextures(const SEs2State& s, std::vector<uint32_t>& out)
{
    ForEachBoundTexture(s, [&](uint32_t texture) { out.push_back(texture); });
}
void BoundTextures(const SEs1State& s, std::vector<uint32_t>& out)
{
    for (uint32_t u = 0; u < kEs1Units; ++u)
        if (s.texture2DBinding[u])
            out.push_back(s.texture2DBinding[u]);
}

// A draw writes its target's colours unless every channel is masked, its depths under the depth
// test with the depth mask on, its stencil values under the stencil test; it reads every bound
// texture, the depths and stencil values its tests take, and the colours it blends with.
template <class State>
void CWalk::VisitDraw(const State& s, SStep& step)
{
    bool known = true;
    uint32_t image = 0;
    auto write = [&](EHalf half) {
        if (Target(s, half, image))
            step.written[step.writes++] = image;
        else if (half == kColour)
            known = false; // a colour target the walk does not know: the draw stays
    };
    if (SomeColourWritten(s))
        write(kColour);
    const bool depthTest = On(s, gltoken::DEPTH_TEST), stencilTest = On(s, gltoken::STENCIL_TEST);
    if (depthTest && s.depthMask)
        write(kDepth);
    if (stencilTest)
        write(kStencil);
    step.skippable = known && step.writes > 0;
    step.readsFrom = uint32_t(m_reads.size());
    std::vector<uint32_t> textures;
    BoundTextures(s, textures);
    for (uint32_t texture : textures)
        ReadTexture(m_group, texture);
    if (depthTest && Target(s, kDepth, image))
        Read(image);
    if (stencilTest && Target(s, kStencil, image))
        Read(image);
    if (MixesColours(s) && Target(s, kColour, image))
        Read(image);
    step.readsTo = uint32_t(m_reads.size());
}

// A clear writes the images its mask and write masks let it; with the scissor test off it rewrites
// whole a colour image it writes every channel of, a depth image, a stencil image it writes every
// bit of.
template <class State>
void CWalk::VisitClear(const State& s, SStep& step, uint32_t mask)
{
    const bool whole = !ScissorOn(s);
    uint32_t image = 0;
    auto write = [&](EHalf half, bool all) {
        if (!Target(s, half, image))
            return;
        if (whole && all)
            step.kills |= uint8_t(1u << step.writes);
        step.written[step.writes++] = image;
    };
    if ((mask & kColorBufferBit) && SomeColourWritten(s))
        write(kColour, EveryColourWritten(s));
    if ((mask & kDepthBufferBit) && s.depthMask)
        write(kDepth, true);
    if ((mask & kStencilBufferBit) && SomeStencilBitWritten(s))
        write(kStencil, EveryStencilBitWritten(s));
    step.skippable = step.writes > 0;
}

// One GL call with the state just before it.
template <class State>
void CWalk::Visit(CApiCall& call, uint32_t number, const State& s, EClass c)
{
    const uint16_t id = uint16_t(call.GetId());
    const bool done = call.RecordedSuccess();
    SStep step;
    step.call = number;
    step.readsFrom = step.readsTo = uint32_t(m_reads.size());
    if (IsDrawCall(id)) {
        if (m_drawChanged) {
            m_lastDraw = step;
            m_lastDraw.type = EStep::Draw;
            VisitDraw(s, m_lastDraw);
            if constexpr (std::is_same_v<State, SEs2State>)
                m_lastDraw.program = CurrentProgram();
            m_drawChanged = false;
        }
        step = m_lastDraw;
        step.call = number;
        step.skippable = step.skippable && done;
        m_steps.push_back(step);
        return;
    }
    // What a draw does follows the render state, the bindings and the framebuffers.
    if (c == EClass::LeavesDraws)
        return;
    m_drawChanged = true;
    if (id == kEs1ReadPixels || id == kEs2ReadPixels) {
        step.type = ReadFramebufferColour(s) ? EStep::Other : EStep::ReadAll;
        step.readsTo = uint32_t(m_reads.size());
        m_steps.push_back(step);
        return;
    }
    const bool copies = CopiesImage(id) || CopiesSubImage(id);
    if (IsClear(id)) {
        const CPlayArgs args(call);
        const playrows::TTraitArgs<trait::Clear> clear{args};
        step.type = EStep::Clear;
        if (clear.Listed<"mask">())
            VisitClear(s, step, clear.Item<"mask">());
        step.skippable = step.skippable && done;
        if (!done)
            step.kills = 0;
        m_steps.push_back(step);
        return;
    }
    if (!copies && !IsTextureUpload(id) && !MakesMipmaps(id))
        return;
    const CPlayArgs args(call);
    const playrows::TTraitArgs<kNamesTexture> named{args};
    if (!named.Listed<"target">()) {
        step.type = EStep::ReadAll;
        m_steps.push_back(step);
        return;
    }
    uint32_t face = 0;
    const uint32_t texture = TargetTexture(s, named.Item<"target">(), face);
    if (copies && !ReadFramebufferColour(s))
        step.type = EStep::ReadAll;
    if (MakesMipmaps(id)) {
        // Level 0 is read; the levels made from it are left as they were: reads of the texture keep them.
        if (texture)
            ReadTexture(m_group, texture);
        else
            step.type = EStep::ReadAll;
    } else if ((IsImageUpload(id) || CopiesImage(id)) && done && texture) {
        // An upload or a copy of a whole level rewrites that level.
        const playrows::TTraitArgs<kWritesLevel> written{args};
        if (written.Listed<"level">()) {
            step.kills = 1;
            step.writes = 1;
            step.written[0] = Image({m_group, texture, written.Item<"level">(), face, EKind::Texture, kColour});
        }
    }
    step.readsTo = uint32_t(m_reads.size());
    m_steps.push_back(step);
}

bool CWalk::Forward(uint32_t from, uint32_t end)
{
    const CPixelsUntracked pixels;  // the visits read no pixels
    const STraceFrame* first = m_trace.GetFrame(from);
    if (!first || !m_trace.GetFrameStates(from, &m_states))
        return false;
    NoteEgl();
    uint32_t frame = 0;
    for (uint32_t index = first->firstCall; index < end; ++index) {
        STraceCall* entry = m_trace.GetCall(index + 1);
        if (!entry || !entry->call)
            return false;
        if (m_frameStarts && entry->frame != frame) {
            if (frame != 0) {
                SStep start;
                start.call = index + 1;
                start.type = EStep::ReadTextures;
                start.readsFrom = start.readsTo = uint32_t(m_reads.size());
                m_steps.push_back(start);
            }
            frame = entry->frame;
        }
        CApiCall& call = *entry->call;
        const uint16_t id = uint16_t(call.GetId());
        const uint8_t kind = call.GetStateKind();
        const EClass c = ClassOf(id);
        if (c == EClass::Aliasing)
            return false;
        if (m_programs)
            NoteProgramWork(call, id, kind, index + 1);
        if (c == EClass::Unknown || c == EClass::ReadsAll ||
            (c != EClass::Egl && !IsEs1StateKind(kind) && !IsEs2StateKind(kind))) {
            SStep step;
            step.call = index + 1;
            step.type = EStep::ReadAll;
            step.readsFrom = step.readsTo = uint32_t(m_reads.size());
            m_steps.push_back(step);
            m_drawChanged = true;
        } else if (c == EClass::Egl) {
            m_drawChanged = true;
        } else {
            // Noted from the first call: a context made later may share what the first used.
            const size_t steps = m_steps.size();
            if (IsEs1StateKind(kind)) {
                Visit(call, index + 1, m_states.es1, c);
            } else {
                NoteProgramUse(call, id, m_states.es2);
                Visit(call, index + 1, m_states.es2, c);
            }
            NoteObjectWrites(steps);
        }
        ApplyTrackedCall(call, entry->frame, m_states.egl, m_states.es1, m_states.es2, m_states.contexts);
        if (kind == kApiEgl)
            NoteEgl();
    }
    if (m_contexts.size() > 63)
        m_pinned = ~uint64_t(0); // contexts share a bit: each is taken as another's sharer
    return true;
}

SDeadWork CWalk::Back(uint32_t end) const
{
    SDeadWork out;
    // The images of each texture, for the reads of a whole texture.
    std::vector<std::vector<uint32_t>> textureImages(m_textures.size());
    for (uint32_t i = 0; i < m_textureOf.size(); ++i)
        if (m_textureOf[i] != ~0u)
            textureImages[m_textureOf[i]].push_back(i);
    // Everything is read at the frame's start: nothing is dead there.
    std::vector<uint8_t> dead(m_imageList.size(), 0);
    uint32_t deadCount = 0;
    // The images marked dead since the last read of everything: that read clears these alone, not
    // the whole list (a trace of many images and many such reads would pay their product).
    std::vector<uint32_t> marked;
    for (auto step = m_steps.rbegin(); step != m_steps.rend(); ++step) {
        if (step->type == EStep::ReadAll) {
            for (uint32_t image : marked)
                dead[image] = 0;
            marked.clear();
            deadCount = 0;
            continue;
        }
        if (step->type == EStep::ReadTextures) {
            const auto texture = [&](uint32_t image) { return m_textureOf[image] != ~0u; };
            for (uint32_t image : marked)
                if (texture(image) && dead[image]) {
                    dead[image] = 0;
                    --deadCount;
                }
            marked.erase(std::remove_if(marked.begin(), marked.end(), texture), marked.end());
            continue;
        }
        bool skip = step->skippable && deadCount > 0 && step->call <= end && !((m_pinned >> step->context) & 1);
        for (uint8_t i = 0; skip && i < step->writes; ++i)
            skip = dead[step->written[i]] != 0;
        if (skip) {
            if (out.unsent.empty())
                out.unsent.resize(size_t(end) + 1, false);
            out.unsent[step->call] = true;
            (step->type == EStep::Draw ? out.draws : out.clears) += 1;
        }
        for (uint8_t i = 0; i < step->writes; ++i)
            if (((step->kills >> i) & 1) && !dead[step->written[i]]) {
                ++deadCount;
                dead[step->written[i]] = 1;
                marked.push_back(step->written[i]);
            }
        if (skip || deadCount == 0)
            continue;
        auto live = [&](uint32_t image) {
            deadCount -= dead[image];
            dead[image] = 0;
        };
        for (uint32_t r = step->readsFrom; r < step->readsTo; ++r) {
            if (m_reads[r] & kTextureRead) {
                for (uint32_t image : textureImages[m_reads[r] & ~kTextureRead])
                    live(image);
            } else {
                live(m_reads[r]);
            }
        }
    }
    return out;
}

void CWalk::LeaveOutUnusedPrograms(uint32_t end, SDeadWork& out) const
{
    if (!m_programs)
        return;
    // Used: a program a sent draw uses, one the frame's own calls use (they all play), the shaders
    // attached to a used program at any time.
    std::vector<uint8_t> used = m_objectUsed;
    for (const SStep& step : m_steps)
        if (step.program != kNoProgram &&
            (step.call > end || step.call >= out.unsent.size() || !out.unsent[step.call]))
            used[step.program] = 1;
    for (const SWork& w : m_work)
        if (w.last > end && w.what != EWork::Attach)
            used[w.object] = 1;
    for (const SWork& w : m_work)
        if (w.what == EWork::Attach && used[w.object])
            used[w.shader] = 1;
    // While a program the host did not link is in use the host keeps the one before: left out with
    // its link are its uses and its uniforms, and with them every draw while it is in use (no sent
    // draw uses it).
    for (const SWork& w : m_work) {
        if (w.what == EWork::Attach || used[w.object] || w.call > end)
            continue;
        if (out.unsent.empty())
            out.unsent.resize(size_t(end) + 1, false);
        for (uint32_t n = w.call; n <= std::min(w.last, end); ++n) {
            const STraceCall* call = n == w.call ? nullptr : m_trace.GetCall(n);
            const int id = call && call->call ? call->call->GetId() : -1;
            if (n == w.call || (id >= 0 && id < int(kCallIdLimit) && kProgramWork[id] == EProgramWork::Current)) {
                out.unsent[n] = true;
                ++out.programCalls;
            }
        }
    }
}

} // namespace

SDeadWork FindDeadWork(CTraceData& trace, uint32_t frame, uint32_t from)
{
    const STraceFrame* f = trace.GetFrame(frame);
    if (from < 1 || from >= frame || !f)
        return {};
    // The frame's own calls are walked too, all of them sent: a clear there rewrites what the frame
    // before drew. Everything is read at the frame's end.
    const uint32_t end = f->endCall == STraceFrame::kOpenEnd ? trace.GetCallCount() : f->endCall;
    CWalk walk(trace, false, true);
    if (!walk.Forward(from, std::min(end, trace.GetCallCount())))
        return {};
    SDeadWork out = walk.Back(f->firstCall);
    walk.LeaveOutUnusedPrograms(f->firstCall, out);
    return out;
}

SDeadWork FindRebuildDeadWork(CTraceData& trace, uint32_t from, uint32_t frame)
{
    const STraceFrame* f = trace.GetFrame(frame);
    if (from < 1 || from >= frame || !f)
        return {};
    // What a call before `from` wrote is not the walk's: the rebuild does not play it.
    CWalk walk(trace, true, false);
    if (!walk.Forward(from, std::min(f->firstCall, trace.GetCallCount())))
        return {};
    return walk.Back(f->firstCall);
}

uint32_t FirstAliasingCall(CTraceData& trace, uint32_t from, uint32_t last)
{
    for (uint32_t n = std::max(from, 1u); n <= std::min(last, trace.GetCallCount()); ++n) {
        const STraceCall* call = trace.GetCall(n);
        if (call && call->call && Among(kAliasing, uint16_t(call->call->GetId())))
            return n;
    }
    return 0;
}
