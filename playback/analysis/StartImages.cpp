#include "StartImages.h"
#include "ImageRules.h"
#include "StartImageTable.h"

#include "PlayArgs.h"
#include "TraitItems.h"

#include "CallQueries.h"
#include "apicall/ApiCall.h"
#include "data/TraceData.h"
#include "state/FramebufferObjects.h"
#include "state/PixelsUntracked.h"
#include "values/ApiTypes.h"
#include "values/GlTokens.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace {

using namespace imagerules;
// The calls that write one level of the bound texture, and those that name the bound texture.
constexpr uint16_t kWritesLevel = trait::TextureUpload | trait::CopiesImage | trait::CopiesSubImage;
constexpr uint16_t kNamesTexture = kWritesLevel | trait::MakesMipmaps;

// One image the GPU made that the frame has not rewritten whole yet: the same image whatever kind
// the key was made with (an attachment does not say whether its texture holds depths).
struct SImageKey
{
    uint8_t api;  // kEsVersion1 or kEsVersion2
    EImageOwner owner;
    uint32_t name;
    int32_t level;
    uint32_t face;
    EImageKind kind = EImageKind::TextureLevel;
    bool operator==(const SImageKey& o) const
    {
        return api == o.api && owner == o.owner && name == o.name && level == o.level && face == o.face;
    }
};

SImageKey KeyOf(const SStartImage& i)
{
    return {i.api, RuleOf(i.kind).owner, i.name, i.level, i.face, i.kind};
}
SImageKey TextureKey(uint8_t api, uint32_t texture, int32_t level, uint32_t face)
{
    return {api, EImageOwner::Texture, texture, level, face};
}
// An EGL surface's images are the same whatever the API of the context drawing into them.
SImageKey SurfaceKey(uint32_t surface, uint32_t half)
{
    return {0, EImageOwner::Surface, surface, 0, half};
}

// The surfaces current for drawing and reading as a walk goes: framebuffer 0 draws into the one and
// is read (copies, the frame's image) from the other.
struct SCurrentSurfaces
{
    uint32_t draw = 0;
    uint32_t read = 0;
};

SCurrentSurfaces CurrentSurfaces(const SEglState& egl)
{
    return {uint32_t(egl.currentDrawSurface), uint32_t(egl.currentReadSurface)};
}

// What a make-current call that succeeded leaves current.
void FollowMakeCurrent(const playrows::TTraitArgs<trait::MakesCurrent>& current, SCurrentSurfaces& surfaces)
{
    if (current.Listed<"draw">())
        surfaces.draw = current.Item<"draw">();
    if (current.Listed<"read">())
        surfaces.read = current.Item<"read">();
}

// The surface an EGL call makes (new storage, whatever an earlier surface of its handle held); 0
// for one that makes none.
uint32_t MadeSurface(CApiCall& call)
{
    if (call.GetStateKind() != kApiEgl)
        return 0;
    const CPlayArgs args(call);
    return dynamic_cast<TEGLSurface*>(args.Return()) ? args.ReturnU32() : 0;
}

// The surfaces at a frame start whose images it holds (SStartSurfaces): `made` says what draws wrote.
SStartSurfaces StartSurfaces(const SEglState& egl, uint8_t made)
{
    SStartSurfaces out;
    out.made = made;
    auto add = [&](uint64_t handle) {
        const uint32_t surface = uint32_t(handle);
        if (surface != 0 && std::find(out.handles.begin(), out.handles.end(), surface) == out.handles.end())
            out.handles.push_back(surface);
    };
    for (const auto& window : egl.surfaces)
        add(window.key);
    add(egl.currentDrawSurface);
    add(egl.currentReadSurface);
    return out;
}

// What is left to rewrite, and whether the frame read one of them.
struct SPending
{
    std::vector<SImageKey> images;
    bool read = false;
    // Images a kept start cannot send read before the frame rewrote them whole: the frame's start
    // needs them.
    bool unsendableRead = false;
    // Images a kept start reads back only where the frame needs them, read before it rewrote them.
    bool optionalRead = false;
    // The packed depth-stencil textures' images among `images` (they stay listed once rewritten).
    std::vector<SImageKey> packedImages;
    std::vector<SCoverDraw> covers;  // the draws the host is to check
    // Images a clear wrote some channels of: a marker would survive in the others unseen.
    std::vector<SImageKey> masked;
    uint32_t number = 0;             // the call being visited
    // The analysis shows the frame's image at its last draw, not at its end: the image that draw went
    // into, while the frame has not rewritten it (`shownAt`, the draw's number), is read there.
    uint32_t lastDraw = 0, shownAt = 0;
    SImageKey shown{};
    // Draws the host found not covering what they write (a walk over what a replay left unfilled).
    const std::vector<uint32_t>* uncovering = nullptr;
    // Where given, the images read are listed (each once).
    std::vector<SImageKey>* readKeys = nullptr;
    void Note(const SImageKey& key)
    {
        if (readKeys && !Listed(*readKeys, key))
            readKeys->push_back(key);
    }

    static bool Listed(const std::vector<SImageKey>& keys, const SImageKey& key)
    {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    }
    bool Holds(const SImageKey& key) const { return Listed(images, key); }
    // Whether an image of a texture or renderbuffer is left (another context sees other objects
    // under the same names; surfaces are the same to every context).
    bool HoldsObjectImages() const
    {
        return std::any_of(images.begin(), images.end(), [](const SImageKey& k) { return k.owner != EImageOwner::Surface; });
    }
    void ReadIf(bool held) { read = read || held; }
    // The surface a kept start reads the colours of: the one the frame draws into and reads from at
    // its start (0: none). Another surface's colours are not kept.
    uint32_t keptSurface = 0;
    bool OtherSurface(const SImageKey& k) const { return k.owner == EImageOwner::Surface && k.name != keptSurface; }
    // Images a kept start cannot send: depth or stencil values, colour renderbuffers, surfaces but
    // the frame's own colours. A key of `images` holds the kind it was collected with.
    bool IsUnsendable(const SImageKey& collected) const
    {
        return !RuleOf(collected.kind).keepable || OtherSurface(collected);
    }
    // The kind the image was collected with.
    EImageKind Kind(const SImageKey& k) const
    {
        const auto at = std::find(images.begin(), images.end(), k);
        return at != images.end() ? at->kind : k.kind;
    }
    bool IsPacked(const SImageKey& k) const { return Listed(packedImages, k); }
    bool HoldsUnsendable() const
    {
        return std::any_of(images.begin(), images.end(), [&](const SImageKey& k) { return IsUnsendable(k); });
    }
    // Images a kept start sends, but reads back only where the frame needs them (the surface's colours).
    bool IsOptional(const SImageKey& collected) const
    {
        return RuleOf(collected.kind).keepable && RuleOf(collected.kind).leftOutUnneeded && !OtherSurface(collected);
    }
    bool HoldsOptional() const
    {
        return std::any_of(images.begin(), images.end(), [&](const SImageKey& k) { return IsOptional(k); });
    }
    // Whether the frame's start needs images a kept start cannot send: some were read first, or are
    // left for a later frame, which may read them.
    bool UnsendableNeeded() const { return unsendableRead || HoldsUnsendable(); }
    // The same of the images a kept start reads back only where needed.
    bool OptionalNeeded() const { return optionalRead || HoldsOptional(); }
    // Every image read, or known to be needed or not: nothing left for the walk to learn of the frame.
    void ReadEvery(const SPending& held)
    {
        for (const SImageKey& k : held.images)
            Note(k);
        read = true;
        unsendableRead = unsendableRead || held.HoldsUnsendable();
        optionalRead = optionalRead || held.HoldsOptional();
    }
    bool Settled() const
    {
        return images.empty() ||
               (read && (unsendableRead || !HoldsUnsendable()) && (optionalRead || !HoldsOptional()));
    }
    void ReadImage(const SImageKey& key)
    {
        if (const auto at = std::find(images.begin(), images.end(), key); at != images.end())
            ReadCollected(*at);
    }
    void ReadCollected(const SImageKey& collected)
    {
        Note(collected);
        read = true;
        unsendableRead = unsendableRead || IsUnsendable(collected);
        optionalRead = optionalRead || IsOptional(collected);
    }
    // A read of each image of the texture the frame has not rewritten.
    void ReadTexture(uint8_t api, uint32_t texture)
    {
        for (const SImageKey& k : images)
            if (k.api == api && k.owner == EImageOwner::Texture && k.name == texture)
                ReadCollected(k);
    }
    template <class Pred>
    void Drop(Pred&& pred)
    {
        images.erase(std::remove_if(images.begin(), images.end(), pred), images.end());
    }
    void Rewritten(const SImageKey& key)
    {
        Drop([&](const SImageKey& k) { return k == key; });
    }
    // A surface made anew holds none of what its handle's earlier surface held.
    void SurfaceMade(uint32_t surface)
    {
        Drop([&](const SImageKey& k) { return k.owner == EImageOwner::Surface && k.name == surface; });
    }
};

void Add(SPending& p, const SStartImage& image)
{
    if (!image.gpuMade)
        return;
    p.images.push_back(KeyOf(image));
    if (image.packed)
        p.packedImages.push_back(KeyOf(image));
}

// The images of the objects of a state (the surfaces' are the walk's: CollectSurfaces).
template <class State>
void Collect(SPending& p, const State& s)
{
    ForEachStartImage(s, SStartSurfaces(), [&](const SStartImage& image) { Add(p, image); });
}
void CollectSurfaces(SPending& p, const SStartSurfaces& surfaces)
{
    ForEachStartSurfaceImage(0, surfaces, [&](const SStartImage& image) { Add(p, image); });
}

// Whether two contexts known to the EGL state see the same objects under the same names: one
// context, or two of one share group made for one API (the walks key images by the API). A context
// the state does not know (made since) counts as seeing other objects.
bool SeeSameObjects(const SEglState& egl, uint64_t a, uint64_t b)
{
    if (a == b)
        return true;
    const SEglContext* x = egl.contexts.Get(a);
    const SEglContext* y = egl.contexts.Get(b);
    return x && y && EglContextApi(*x) == EglContextApi(*y) && EglShareGroup(egl, a) == EglShareGroup(egl, b);
}

// What the draws of every live context wrote into surfaces. Contexts drawing into one window mark
// their own state alone: the surface a frame draws into is taken as written when any context wrote
// one (erring towards a rebuild).
uint8_t SurfacesMade(const STrackedStates& s)
{
    uint8_t made = uint8_t(s.es1.surfaceMade | s.es2.surfaceMade);
    for (const SStoredContext& c : s.contexts.stored)
        made |= uint8_t((c.es1 ? c.es1->surfaceMade : 0) | (c.es2 ? c.es2->surfaceMade : 0));
    return made;
}

// What the live contexts found at the frame's start: whether one whose state the walk does not
// follow (it follows each API's running one) holds an image the GPU made (the restore leaves it
// unfilled, and the frame leaves it so for the frames after it), and what the draws of every context
// wrote into surfaces (SurfacesMade).
struct SOthers
{
    bool hold = false;
    uint8_t surfaceMade = 0;
};

// SOthers of the tracked states at a frame's start.
SOthers OthersIn(const STrackedStates& s)
{
    SOthers out;
    out.surfaceMade = SurfacesMade(s);
    // A context of the running one's share group holds the images the walk follows.
    const auto followed = [&](uint64_t context, uint64_t running) {
        return running != 0 && s.egl.contexts.Get(running) &&
               EglShareGroup(s.egl, context) == EglShareGroup(s.egl, running);
    };
    for (const SStoredContext& c : s.contexts.stored) {
        SPending other;
        SEs1State es1;
        SEs2State es2;
        if (c.es1 && !followed(c.context, s.contexts.es1Context) && s.ContextEs1State(c.context, &es1))
            Collect(other, es1);
        if (c.es2 && !followed(c.context, s.contexts.es2Context) && s.ContextEs2State(c.context, &es2))
            Collect(other, es2);
        if (!other.images.empty()) {
            out.hold = true;
            break;
        }
    }
    return out;
}

SOthers OthersAt(CTraceData& trace, uint32_t frame)
{
    STrackedStates s;
    if (!trace.HasContextSwitches() || !trace.GetFrameStates(frame, &s))
        return SOthers();
    return OthersIn(s);
}

// WalkStates, the visit also handed every tracked state where the walk follows them all (a trace
// with context switches; else null): at a frame's first call they are the frame's start states,
// which OthersIn then reads without rebuilding them from the frame's set. `start`: the tracked
// states before call `first` where the caller holds them (taken on such a trace alone).
using TOthersVisit =
    std::function<void(uint32_t index, const SEs1State& es1, const SEs2State& es2, const STrackedStates* tracked)>;
void WalkFollowingOthers(CTraceData& trace, uint32_t first, uint32_t end, const TOthersVisit& visit,
                         const STrackedStates* start = nullptr)
{
    const CPixelsUntracked pixels;  // the visits read no pixels
    const STraceCall* entry = first < trace.GetCallCount() ? trace.GetCall(first + 1) : nullptr;
    const STraceFrame* f = entry ? trace.GetFrame(entry->frame) : nullptr;
    if (trace.HasContextSwitches() && f) {
        // What WalkStates walks on such a trace.
        trace.WalkTrackedStates(
            first, end, [&](uint32_t index, const STrackedStates& s) { visit(index, s.es1, s.es2, &s); }, start);
        return;
    }
    trace.WalkStates(first, end,
                     [&](uint32_t index, const SEs1State& es1, const SEs2State& es2) { visit(index, es1, es2, nullptr); });
}

// Whether the running context of the API other than the frame's holds images the GPU made: the
// walk follows them, but a kept start holds the images of the frame's context alone.
bool OtherApiHolds(const SEglState& egl, const SEs1State& es1, const SEs2State& es2)
{
    const SEglContext* context = egl.contexts.Get(egl.currentContext);
    const int api = context ? EglContextApi(*context) : 0;
    SPending other;
    if (api != kEsVersion1)
        Collect(other, es1);
    if (api != kEsVersion2)
        Collect(other, es2);
    return !other.images.empty();
}

// A draw may sample each texture bound on a unit.
void SampleBound(const SEs2State& s, SPending& p)
{
    ForEachBoundTexture(s, [&](uint32_t texture) { p.ReadTexture(kEsVersion2, texture); });
}
void SampleBound(const SEs1State& s, SPending& p)
{
    for (uint32_t u = 0; u < kEs1Units; ++u)
        if (s.texture2DEnabled[u] && s.texture2DBinding[u])
            p.ReadTexture(kEsVersion1, s.texture2DBinding[u]);
}

uint8_t ApiOf(const SEs2State&) { return kEsVersion2; }
uint8_t ApiOf(const SEs1State&) { return kEsVersion1; }

// The image an attachment point names: `half` says which values of a renderbuffer it takes.
SImageKey AttachedImage(uint8_t api, const SEs2Attachment& a, uint32_t half)
{
    if (a.type == objects::kRenderbuffer)
        return {api, EImageOwner::Renderbuffer, a.name, 0, half};
    return TextureKey(api, a.name, int32_t(a.level), AttachedFace(a));
}

// The images a draw or clear into the bound framebuffer writes: its attachments', or framebuffer
// 0's: those of `surface` (the one current for drawing, or for reading where the framebuffer is read
// from). A point without attachment names no image (`named` false).
struct SDrawTarget
{
    SImageKey color, depth, stencil;
    bool colorNamed = false, depthNamed = false, stencilNamed = false;
    bool colorTexture = false;  // the colour is a texture's image
};

template <class State>
SDrawTarget DrawTarget(const State& s, uint32_t surface)
{
    const uint8_t api = ApiOf(s);
    SDrawTarget t;
    if (s.framebufferBinding == 0) {
        t.color = SurfaceKey(surface, kColorHalf);
        t.depth = SurfaceKey(surface, kDepthHalf);
        t.stencil = SurfaceKey(surface, kStencilHalf);
        t.colorNamed = t.depthNamed = t.stencilNamed = true;
        return t;
    }
    const SEs2Framebuffer* f = BoundFramebuffer(s);
    if (!f)
        return t;
    t.color = AttachedImage(api, f->color, kColorHalf);
    t.depth = AttachedImage(api, f->depth, kDepthHalf);
    t.stencil = AttachedImage(api, f->stencil, kStencilHalf);
    t.colorNamed = f->color.name != 0;
    t.depthNamed = f->depth.name != 0;
    t.stencilNamed = f->stencil.name != 0;
    t.colorTexture = f->color.type == objects::kTexture;
    return t;
}

// A draw into the bound framebuffer: the depth and stencil tests read those images; the colour image
// is read unless the draw writes each pixel it covers without looking at the old one, and then the
// host decides whether a texture's is covered whole (another image stays as it was around the draw).
template <class State>
void VisitDraw(const State& s, uint32_t surface, SPending& p)
{
    const SDrawTarget t = DrawTarget(s, surface);
    if (On(s, gltoken::DEPTH_TEST) && t.depthNamed)
        p.ReadImage(t.depth);
    if (On(s, gltoken::STENCIL_TEST) && t.stencilNamed)
        p.ReadImage(t.stencil);
    if (!t.colorNamed || p.read || !p.Holds(t.color))
        return;
    const bool masked = std::find(p.masked.begin(), p.masked.end(), t.color) != p.masked.end();
    const bool uncovering =
        p.uncovering && std::find(p.uncovering->begin(), p.uncovering->end(), p.number) != p.uncovering->end();
    if (MixesColours(s) || !EveryColourWritten(s) || masked || uncovering) {
        p.ReadImage(t.color);
        return;
    }
    if (!t.colorTexture || !RuleOf(p.Kind(t.color)).coverable) {
        // Left as it was where the draw did not reach: shown so if this is the frame's last draw.
        p.shown = *std::find(p.images.begin(), p.images.end(), t.color);
        p.shownAt = p.number;
        return;
    }
    const SImageKey& color = t.color;
    p.covers.push_back({p.number, color.api, color.name, color.level, color.face});
    p.Rewritten(color);
}

// A clear of the bound framebuffer with the scissor test off rewrites each image it writes whole.
template <class State>
void VisitClear(const State& s, uint32_t surface, SPending& p, uint32_t mask)
{
    const SDrawTarget t = DrawTarget(s, surface);
    if ((mask & kColorBufferBit) && !EveryColourWritten(s) && t.colorNamed && p.Holds(t.color))
        p.masked.push_back(t.color);
    if (ScissorOn(s))
        return;
    if ((mask & kColorBufferBit) && EveryColourWritten(s) && t.colorNamed)
        p.Rewritten(t.color);
    const bool depth = (mask & kDepthBufferBit) && s.depthMask && t.depthNamed;
    const bool stencil = (mask & kStencilBufferBit) && EveryStencilBitWritten(s) && t.stencilNamed;
    // A packed depth-stencil texture is one image, rewritten when both halves are: through both
    // attachment points, for one attached at a single point leaves its other half as it was.
    const bool textures = t.depth.owner == EImageOwner::Texture && t.stencil.owner == EImageOwner::Texture;
    const bool both = depth && stencil && textures && t.depth == t.stencil;
    const bool sameObject = t.depthNamed && t.depth.owner == t.stencil.owner && t.depth.name == t.stencil.name;
    auto packed = [&](const SImageKey& image) {
        return image.owner == EImageOwner::Texture && (p.IsPacked(image) || sameObject);
    };
    if (depth && (!packed(t.depth) || both))
        p.Rewritten(t.depth);
    if (stencil && (!packed(t.stencil) || both))
        p.Rewritten(t.stencil);
}

bool LeavesEarlierLevels(const SEs2State& s, uint32_t texture)
{
    const auto* levels = s.textures.Get(texture);
    return levels && GenerateLeavesEarlierLevels(*levels);
}
bool LeavesEarlierLevels(const SEs1State&, uint32_t)
{
    return false;
}

// One GL call with the state just before it.
template <class State>
void Visit(CApiCall& call, const State& s, SCurrentSurfaces surfaces, SPending& p)
{
    const uint16_t id = uint16_t(call.GetId());
    const uint8_t api = ApiOf(s);
    const bool done = call.RecordedSuccess();
    if (IsDrawCall(id)) {
        SampleBound(s, p);
        VisitDraw(s, surfaces.draw, p);
        return;
    }
    const bool copies = CopiesImage(id) || CopiesSubImage(id);
    if (!IsClear(id) && !copies && !IsTextureUpload(id) && !MakesMipmaps(id))
        return;
    const CPlayArgs args(call);
    if (IsClear(id)) {
        const playrows::TTraitArgs<trait::Clear> clear{args};
        if (done && clear.Listed<"mask">())
            VisitClear(s, surfaces.draw, p, clear.Item<"mask">());
        return;
    }
    const playrows::TTraitArgs<kNamesTexture> named{args};
    if (!named.Listed<"target">())
        return;
    if (copies)
        if (const SDrawTarget source = DrawTarget(s, surfaces.read); source.colorNamed)
            p.ReadImage(source.color);
    uint32_t face = 0;
    const uint32_t texture = TargetTexture(s, named.Item<"target">(), face);
    if (MakesMipmaps(id)) {
        // Level 0 of every face is read; every other level is made again, but for those an earlier,
        // longer chain made above the base's.
        p.ReadIf(std::any_of(p.images.begin(), p.images.end(), [&](const SImageKey& k) {
            return k.api == api && k.owner == EImageOwner::Texture && k.name == texture && k.level == 0;
        }));
        const bool leaves = LeavesEarlierLevels(s, texture);
        if (done)
            p.Drop([&](const SImageKey& k) {
                return k.api == api && k.owner == EImageOwner::Texture && k.name == texture && k.level != 0 &&
                       !(leaves && k.level == kGeneratedLevels);
            });
        return;
    }
    const playrows::TTraitArgs<kWritesLevel> written{args};
    if (!written.Listed<"level">())
        return;
    const SImageKey image = TextureKey(api, texture, written.Item<"level">(), face);
    if (IsImageUpload(id) || CopiesImage(id)) {
        if (done)
            p.Rewritten(image);
    } else {
        p.ReadImage(image);  // a sub-image update keeps the pixels around it
    }
}

} // namespace

namespace {

// Of the images read (textures' and surfaces' colours), the earliest frame the GPU began one in, as
// `frame` reads it (0: none known): after its last write that may have rewritten it whole, every
// write kept what it held.
uint32_t EarliestMade(const CTraceData& trace, const std::vector<SImageKey>& read, uint32_t frame)
{
    uint32_t earliest = 0;
    for (const SImageKey& k : read) {
        const uint32_t made = k.owner == EImageOwner::Texture ? trace.GpuBuiltSince(k.api, k.name, k.level, k.face, frame)
                              : k.owner == EImageOwner::Surface && k.face == kColorHalf
                                  ? trace.GpuBuiltSurfaceSince(k.name, frame)
                                  : 0;
        if (made != 0)
            earliest = earliest == 0 ? made : std::min(earliest, made);
    }
    return earliest;
}

// The walk of both ClassifyStartImages: `draws` (when given) takes the last frame's SCoverDraw list.
// `seed` (a walk of one frame): the images to follow in place of those the GPU made before the
// frame, other contexts' left aside: those a replay from an earlier start leaves unfilled.
// `start`: the tracked states at frame `first`'s start, where the caller holds them.
void Classify(CTraceData& trace, uint32_t first, uint32_t last, std::vector<SStartFacts>& out,
              std::vector<SCoverDraw>* draws, const SPending* seed = nullptr, const STrackedStates* start = nullptr)
{
    if (out.size() <= last)
        out.resize(size_t(last) + 1);
    for (uint32_t f = first; f <= last; ++f)
        out[f] = {EStartImages::Read, true};  // a frame without calls stays in doubt
    const STraceFrame* firstFrame = trace.GetFrame(first);
    const STraceFrame* lastFrame = trace.GetFrame(last);
    if (!firstFrame || !lastFrame || first > last)
        return;
    const uint32_t end = lastFrame->endCall == STraceFrame::kOpenEnd ? trace.GetCallCount() : lastFrame->endCall;
    SEglState egl;
    trace.GetFrameEglState(first, &egl);
    uint64_t context = egl.currentContext, frameContext = context;
    SCurrentSurfaces surfaces = CurrentSurfaces(egl);
    SPending p;
    bool held = false, others = false, otherApi = false;
    // A context other than the frame's was made current: the images its share group holds are
    // looked at with the first state that is its.
    bool switched = false;
    uint32_t frame = 0;
    SOthers found;
    bool asked = false;
    // A frame walked alone lists the images it reads at its start (readMadeIn). Once its verdict is
    // known, the walk goes on over a copy of what is pending (`after`), which only lists.
    const bool listing = first == last && !seed && !draws;
    std::vector<SImageKey> readKeys;
    std::optional<SPending> after;
    auto finish = [&] {
        if (frame < first || frame > last)
            return;
        // The frame's image shows what its start held of the surface's colours where it drew nothing.
        p.ReadImage(SurfaceKey(surfaces.read, kColorHalf));
        if (p.shownAt != 0 && p.shownAt == p.lastDraw)
            p.ReadCollected(p.shown);
        // Images left as they are (another context's among them) stay unfilled after a restore: the
        // host check of the covering draws would not make the start whole, nor the frame's end.
        const bool left = others || !p.images.empty();
        const EStartImages c = !held ? EStartImages::None
                               : p.read || (left && !p.covers.empty()) ? EStartImages::Read
                               : !p.covers.empty() ? EStartImages::Covered
                               : p.images.empty() && !others ? EStartImages::Rewritten
                                                             : EStartImages::Unread;
        out[frame] = {c, held && p.UnsendableNeeded(), others || otherApi, held && p.OptionalNeeded()};
        out[frame].othersAsked = asked;
        out[frame].othersHold = found.hold;
        out[frame].othersSurfaceMade = found.surfaceMade;
        if (draws && frame == last && c == EStartImages::Covered)
            *draws = std::move(p.covers);
        if (listing)
            out[frame].readMadeIn = EarliestMade(trace, readKeys, frame);
    };
    WalkFollowingOthers(trace, firstFrame->firstCall, end, [&](uint32_t index, const SEs1State& es1,
                                                               const SEs2State& es2, const STrackedStates* tracked) {
        STraceCall* entry = index < end ? trace.GetCall(index + 1) : nullptr;
        if (!entry) {
            finish();
            return;
        }
        if (entry->frame != frame) {
            finish();
            frame = entry->frame;
            p = SPending();
            egl = SEglState();
            trace.GetFrameEglState(frame, &egl);
            surfaces = CurrentSurfaces(egl);
            p.keptSurface = surfaces.draw == surfaces.read ? surfaces.draw : 0;
            found = SOthers();
            asked = false;
            readKeys.clear();
            after.reset();
            p.readKeys = listing ? &readKeys : nullptr;
            if (seed) {
                p.images = seed->images;
                p.packedImages = seed->packedImages;
                p.uncovering = seed->uncovering;
                others = otherApi = false;
            } else {
                Collect(p, es1);
                Collect(p, es2);
                found = tracked ? OthersIn(*tracked) : OthersAt(trace, frame);
                asked = trace.HasContextSwitches();
                const uint8_t made = uint8_t(es1.surfaceMade | es2.surfaceMade | found.surfaceMade);
                CollectSurfaces(p, StartSurfaces(egl, made));
                others = found.hold;
                otherApi = OtherApiHolds(egl, es1, es2);
            }
            held = !p.images.empty() || others;
            frameContext = context;
            switched = false;
        }
        if (switched) {
            // The frame may read any image the GPU made that the other context sees, its own start's
            // or one of a group it shares with (made current first within the frame).
            switched = false;
            SPending other;
            Collect(other, es1);
            Collect(other, es2);
            if (other.HoldsObjectImages()) {
                held = true;
                p.ReadEvery(other);
                if (after)
                    after->ReadEvery(other);
            }
        }
        if (!entry->call)
            return;
        CApiCall& call = *entry->call;
        const uint8_t kind = call.GetStateKind();
        if (MakesCurrent(uint16_t(call.GetId()))) {
            // A context outside the frame's share group sees other textures under the same names: the
            // frame's images may be read. One of the group goes on with the frame's images.
            const CPlayArgs args(call);
            const playrows::TTraitArgs<trait::MakesCurrent> current{args};
            const uint64_t made = current.Listed<"ctx">() ? uint64_t(current.Item<"ctx">()) : ~uint64_t(0);
            const bool sameObjects = SeeSameObjects(egl, made, frameContext);
            if (p.HoldsObjectImages() && !sameObjects)
                p.ReadEvery(p);
            if (after && after->HoldsObjectImages() && !sameObjects)
                after->ReadEvery(*after);
            if (call.RecordedSuccess()) {
                context = made;
                switched = !sameObjects;
                FollowMakeCurrent(current, surfaces);
            }
            return;
        }
        if (const uint32_t surface = MadeSurface(call)) {
            p.SurfaceMade(surface);
            return;
        }
        if (IsDrawCall(uint16_t(call.GetId())))
            p.lastDraw = index + 1;
        // A frame that reads a colour image is walked on while it holds depth or stencil values: whether
        // it clears them before reading them decides whether its start needs them.
        SPending* walked = &p;
        if (p.Settled()) {
            if (!listing || !p.read || p.images.empty())
                return;
            if (!after) {
                after.emplace(p);
                p.readKeys = nullptr;  // what the frame reads from here on, `after` lists
            }
            if (after->images.empty())
                return;
            walked = &*after;
        }
        walked->number = index + 1;
        if (IsEs1StateKind(kind))
            Visit(call, es1, surfaces, *walked);
        else if (IsEs2StateKind(kind))
            Visit(call, es2, surfaces, *walked);
    }, start);
}

// The images a replay from one of several frame starts (the candidates) leaves unfilled, followed
// over the calls after them: bit i of an image's mask says that, replayed from candidate i, it holds
// pixels other than the application's (the GPU made it before that start, or a call wrote it from
// such pixels). A draw that writes every colour of a texture's level without reading it is taken
// as covering it, and listed for the replay to check on the host (CCoverCheck); a draw known not to
// cover (`uncovering`) leaves what it does not cover as it was.
class CNearWalk
{
public:
    explicit CNearWalk(const std::vector<uint32_t>& uncovering) : m_uncovering(uncovering) {}

    struct STainted
    {
        SImageKey key;
        bool packed = false;
        uint64_t mask = 0;
    };
    struct SCheck
    {
        SCoverDraw draw;
        uint64_t mask = 0;  // the candidates the draw's covering matters to
    };

    // The images the GPU made before candidate `bit`'s start.
    template <class State>
    void Start(const State& s, uint64_t bit)
    {
        ForEachStartImage(s, SStartSurfaces(), [&](const SStartImage& image) { StartImage(image, bit); });
    }
    void StartSurfaces(const SStartSurfaces& surfaces, uint64_t bit)
    {
        ForEachStartSurfaceImage(0, surfaces, [&](const SStartImage& image) { StartImage(image, bit); });
    }
    // A surface made anew holds what new storage holds from every start.
    void SurfaceMade(uint32_t surface)
    {
        for (STainted& t : images)
            if (t.key.owner == EImageOwner::Surface && t.key.name == surface)
                t.mask = 0;
    }
    template <class State>
    void Visit(CApiCall& call, const State& s, uint32_t number);

    SCurrentSurfaces surfaces;  // followed by the caller
    uint64_t dead = 0;  // candidates the walk cannot follow
    std::vector<STainted> images;
    std::vector<SCheck> checks;

private:
    void StartImage(const SStartImage& image, uint64_t bit)
    {
        if (!image.gpuMade)
            return;
        const SImageKey key = KeyOf(image);
        Set(key, Mask(key) | bit);
        if (image.packed)
            Find(key)->packed = true;
    }
    STainted* Find(const SImageKey& key)
    {
        const auto at = std::find_if(images.begin(), images.end(), [&](const STainted& t) { return t.key == key; });
        return at == images.end() ? nullptr : &*at;
    }
    uint64_t Mask(const SImageKey& key)
    {
        const STainted* t = Find(key);
        return t ? t->mask : 0;
    }
    void Set(const SImageKey& key, uint64_t mask)
    {
        if (STainted* t = Find(key))
            t->mask = mask;
        else if (mask != 0)
            images.push_back({key, false, mask});
    }
    uint64_t TextureMask(uint8_t api, uint32_t texture, bool baseOnly = false)
    {
        uint64_t mask = 0;
        for (const STainted& t : images)
            if (t.key.api == api && t.key.owner == EImageOwner::Texture && t.key.name == texture &&
                (!baseOnly || t.key.level == 0))
                mask |= t.mask;
        return mask;
    }
    uint64_t Sampled(const SEs2State& s)
    {
        uint64_t mask = 0;
        ForEachBoundTexture(s, [&](uint32_t texture) { mask |= TextureMask(kEsVersion2, texture); });
        return mask;
    }
    uint64_t Sampled(const SEs1State& s)
    {
        uint64_t mask = 0;
        for (uint32_t u = 0; u < kEs1Units; ++u)
            if (s.texture2DEnabled[u] && s.texture2DBinding[u])
                mask |= TextureMask(kEsVersion1, s.texture2DBinding[u]);
        return mask;
    }
    bool Uncovering(uint32_t number) const
    {
        return std::find(m_uncovering.begin(), m_uncovering.end(), number) != m_uncovering.end();
    }
    template <class State>
    void Draw(const State& s, uint32_t number);
    template <class State>
    void Clear(const State& s, uint32_t mask);

    const std::vector<uint32_t>& m_uncovering;
};

template <class State>
void CNearWalk::Draw(const State& s, uint32_t number)
{
    const SDrawTarget t = DrawTarget(s, surfaces.draw);
    const bool depthTest = On(s, gltoken::DEPTH_TEST) && t.depthNamed;
    const bool stencilTest = On(s, gltoken::STENCIL_TEST) && t.stencilNamed;
    uint64_t read = Sampled(s) | (depthTest ? Mask(t.depth) : 0) | (stencilTest ? Mask(t.stencil) : 0);
    if (t.colorNamed) {
        const uint64_t before = Mask(t.color);
        const bool mixes = MixesColours(s) || !EveryColourWritten(s);
        if (mixes)
            read |= before;
        if (!mixes && t.colorTexture && t.color.level == 0 && !Uncovering(number)) {
            if (const uint64_t checked = before & ~read)
                checks.push_back({{number, t.color.api, t.color.name, t.color.level, t.color.face}, checked});
            Set(t.color, read);
        } else {
            Set(t.color, before | read);
        }
    }
    if (depthTest && s.depthMask)
        Set(t.depth, Mask(t.depth) | read);
    if (stencilTest && SomeStencilBitWritten(s))
        Set(t.stencil, Mask(t.stencil) | read);
}

template <class State>
void CNearWalk::Clear(const State& s, uint32_t mask)
{
    if (ScissorOn(s))
        return;
    const SDrawTarget t = DrawTarget(s, surfaces.draw);
    if ((mask & kColorBufferBit) && EveryColourWritten(s) && t.colorNamed)
        Set(t.color, 0);
    // A packed depth-stencil texture's halves are one image: it stays as it was (erring towards
    // an earlier start).
    if ((mask & kDepthBufferBit) && s.depthMask && t.depthNamed && t.depth.owner != EImageOwner::Texture)
        Set(t.depth, 0);
    if ((mask & kStencilBufferBit) && EveryStencilBitWritten(s) && t.stencilNamed &&
        t.stencil.owner != EImageOwner::Texture)
        Set(t.stencil, 0);
}

template <class State>
void CNearWalk::Visit(CApiCall& call, const State& s, uint32_t number)
{
    const uint16_t id = uint16_t(call.GetId());
    const uint8_t api = ApiOf(s);
    const bool done = call.RecordedSuccess();
    if (IsDrawCall(id)) {
        Draw(s, number);
        return;
    }
    const bool copies = CopiesImage(id) || CopiesSubImage(id);
    if (!IsClear(id) && !copies && !IsTextureUpload(id) && !MakesMipmaps(id))
        return;
    const CPlayArgs args(call);
    if (IsClear(id)) {
        const playrows::TTraitArgs<trait::Clear> clear{args};
        if (done && clear.Listed<"mask">())
            Clear(s, clear.Item<"mask">());
        return;
    }
    const playrows::TTraitArgs<kNamesTexture> named{args};
    if (!named.Listed<"target">())
        return;
    uint32_t face = 0;
    const uint32_t texture = TargetTexture(s, named.Item<"target">(), face);
    if (MakesMipmaps(id)) {
        // The levels made come from level 0; a longer chain made before may stay above them.
        const uint64_t base = TextureMask(api, texture, true);
        for (STainted& t : images)
            if (t.key.api == api && t.key.owner == EImageOwner::Texture && t.key.name == texture && t.key.level != 0)
                t.mask |= base;
        Set(TextureKey(api, texture, kGeneratedLevels, face), Mask(TextureKey(api, texture, kGeneratedLevels, face)) | base);
        return;
    }
    const playrows::TTraitArgs<kWritesLevel> written{args};
    if (!written.Listed<"level">())
        return;
    const SImageKey image = TextureKey(api, texture, written.Item<"level">(), face);
    const SDrawTarget source = DrawTarget(s, surfaces.read);
    const uint64_t read = copies && source.colorNamed ? Mask(source.color) : 0;
    if ((IsImageUpload(id) || CopiesImage(id)) && done)
        Set(image, read);
    else
        Set(image, Mask(image) | read);  // a sub-image update keeps the pixels around it
}

} // namespace

SStartSurfaces StartSurfacesOf(const STrackedStates& s)
{
    return StartSurfaces(s.egl, SurfacesMade(s));
}

void ClassifyStartImages(CTraceData& trace, uint32_t first, uint32_t last, std::vector<SStartFacts>& out,
                         const STrackedStates* start)
{
    Classify(trace, first, last, out, nullptr, nullptr, start);
}

EStartImages ClassifyStartImages(CTraceData& trace, uint32_t frame)
{
    std::vector<SStartFacts> out;
    ClassifyStartImages(trace, frame, frame, out);
    return out[frame].start;
}

EStartImages ClassifyStartImages(CTraceData& trace, uint32_t frame, std::vector<SCoverDraw>& draws)
{
    std::vector<SStartFacts> out;
    draws.clear();
    Classify(trace, frame, frame, out, &draws);
    return out[frame].start;
}

namespace {

// Two lists of the same images, each collected as the same kind (a seed's verdict depends on both).
bool SameCollected(const std::vector<SImageKey>& a, const std::vector<SImageKey>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const SImageKey& x, const SImageKey& y) { return x == y && x.kind == y.kind; });
}

// OthersAt, taken from an earlier walk's findings where it looked at the frame's start in this trace.
SOthers KnownOthersAt(CTraceData& trace, uint32_t frame, const std::vector<SStartFacts>* facts,
                      const STrackedStates* tracked)
{
    if (facts && frame < facts->size() && (*facts)[frame].othersAsked && trace.HasContextSwitches()) {
        SOthers out;
        out.hold = (*facts)[frame].othersHold;
        out.surfaceMade = (*facts)[frame].othersSurfaceMade;
        return out;
    }
    return tracked ? OthersIn(*tracked) : OthersAt(trace, frame);
}

} // namespace

SNearStart FindNearStart(CTraceData& trace, uint32_t low, uint32_t frame, const SNearAsk& ask)
{
    SNearStart out;
    const uint32_t first = std::max(low + 1, frame > kNearSpan ? frame - kNearSpan : 1u);
    const STraceFrame* from = trace.GetFrame(first);
    const STraceFrame* to = trace.GetFrame(frame);
    if (first >= frame || !from || !to || to->endCall == STraceFrame::kOpenEnd)
        return out;
    const auto bitOf = [&](uint32_t k) { return uint64_t(1) << (k - first); };
    CNearWalk walk(ask.uncovering);
    SEglState egl;
    trace.GetFrameEglState(first, &egl);
    const uint64_t frameContext = egl.currentContext;
    walk.surfaces = CurrentSurfaces(egl);
    uint64_t started = 0;
    uint32_t current = 0;
    WalkFollowingOthers(trace, from->firstCall, to->firstCall, [&](uint32_t index, const SEs1State& es1,
                                                                   const SEs2State& es2, const STrackedStates* tracked) {
        STraceCall* entry = index < to->firstCall ? trace.GetCall(index + 1) : nullptr;
        if (!entry || entry->frame >= frame)
            return;
        if (entry->frame != current) {
            current = entry->frame;
            if (current >= first && (!ask.usable || ask.usable(current))) {
                const uint64_t bit = bitOf(current);
                started |= bit;
                walk.Start(es1, bit);
                walk.Start(es2, bit);
                const SOthers found = KnownOthersAt(trace, current, ask.facts, tracked);
                egl = SEglState();
                trace.GetFrameEglState(current, &egl);
                walk.surfaces = CurrentSurfaces(egl);
                walk.StartSurfaces(StartSurfaces(egl, uint8_t(es1.surfaceMade | es2.surfaceMade | found.surfaceMade)),
                                   bit);
                if (found.hold)
                    walk.dead |= bit;
            }
        }
        if (!entry->call)
            return;
        CApiCall& call = *entry->call;
        if (MakesCurrent(uint16_t(call.GetId()))) {
            // A context outside the first start's share group sees other objects under the same names:
            // the starts before are not followed.
            const CPlayArgs args(call);
            const playrows::TTraitArgs<trait::MakesCurrent> made{args};
            if (!made.Listed<"ctx">() || !SeeSameObjects(egl, uint64_t(made.Item<"ctx">()), frameContext))
                walk.dead |= started;
            if (call.RecordedSuccess())
                FollowMakeCurrent(made, walk.surfaces);
            return;
        }
        if (const uint32_t surface = MadeSurface(call)) {
            walk.SurfaceMade(surface);
            return;
        }
        const uint8_t kind = call.GetStateKind();
        if (IsEs1StateKind(kind))
            walk.Visit(call, es1, index + 1);
        else if (IsEs2StateKind(kind))
            walk.Visit(call, es2, index + 1);
    });
    // The latest candidate whose unfilled images the frame does not read. Candidates leaving the same
    // images unfilled get the same verdict: the frame is walked once for each such set.
    std::vector<std::pair<std::vector<SImageKey>, std::vector<SImageKey>>> refused;
    for (uint32_t k = frame; k-- > first;) {
        const uint64_t bit = bitOf(k);
        if (!(started & bit) || (walk.dead & bit))
            continue;
        SPending seed;
        seed.uncovering = &ask.uncovering;
        for (const CNearWalk::STainted& t : walk.images)
            if (t.mask & bit) {
                seed.images.push_back(t.key);
                if (t.packed)
                    seed.packedImages.push_back(t.key);
            }
        if (ask.wholeWanted && !seed.images.empty())
            continue;
        std::pair unfilled{seed.images, seed.packedImages};
        if (std::any_of(refused.begin(), refused.end(), [&](const auto& r) {
                return SameCollected(r.first, unfilled.first) && SameCollected(r.second, unfilled.second);
            }))
            continue;
        std::vector<SStartFacts> facts;
        std::vector<SCoverDraw> draws;
        Classify(trace, frame, frame, facts, &draws, &seed, ask.frameStart);
        const EStartImages c = facts[frame].start;
        if (c == EStartImages::Read || (c == EStartImages::Covered && !ask.passChecks)) {
            refused.push_back(std::move(unfilled));
            continue;
        }
        out.from = k;
        out.start = seed.images.empty() ? EStartImages::None : c;
        out.frameDraws = std::move(draws);
        for (const CNearWalk::SCheck& check : walk.checks)
            if (check.mask & bit)
                out.replayDraws.push_back(check.draw);
        return out;
    }
    return out;
}
