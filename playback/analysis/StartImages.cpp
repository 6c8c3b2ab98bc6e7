#include "StartImages.h"
#include "ImageRules.h"

#include "PlayArgs.h"
#include "TraitItems.h"

#include "CallQueries.h"
#include "apicall/ApiCall.h"
#include "data/TraceData.h"
#include "state/FramebufferObjects.h"
#include "values/GlTokens.h"

#include <algorithm>
#include <vector>

namespace {

using namespace imagerules;
// The levels above 0 generated from level 0 (their images may not be in the state's tables).
constexpr int32_t kGeneratedLevels = -1;
// The faces of keys naming a renderbuffer's depth or stencil values (its `texture` then holds the
// renderbuffer's name): the halves of a packed one are rewritten and read apart.
constexpr uint32_t kRenderbufferDepth = ~0u, kRenderbufferStencil = ~0u - 1;
// The calls that write one level of the bound texture, and those that name the bound texture.
constexpr uint16_t kWritesLevel = trait::TextureUpload | trait::CopiesImage | trait::CopiesSubImage;
constexpr uint16_t kNamesTexture = kWritesLevel | trait::MakesMipmaps;

// One image the GPU made that the frame has not rewritten whole yet.
struct SImageKey
{
    uint8_t api;  // kEsVersion1 or kEsVersion2
    uint32_t texture;
    int32_t level;
    uint32_t face;
    bool operator==(const SImageKey&) const = default;
};

// What is left to rewrite, and whether the frame read one of them.
struct SPending
{
    std::vector<SImageKey> images;
    bool read = false;
    // Depth or stencil values read before the frame rewrote them whole: the frame's start needs them.
    bool depthStencilRead = false;
    // The images of depth and packed depth-stencil textures among `images` (they stay listed once
    // rewritten), and the packed ones among those.
    std::vector<SImageKey> depthImages, packedImages;
    std::vector<SCoverDraw> covers;  // the draws the host is to check
    // Images a clear wrote some channels of: a marker would survive in the others unseen.
    std::vector<SImageKey> masked;
    uint32_t number = 0;             // the call being visited

    static bool Listed(const std::vector<SImageKey>& keys, const SImageKey& key)
    {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    }
    bool Holds(uint8_t api, uint32_t texture) const
    {
        return std::any_of(images.begin(), images.end(),
                           [&](const SImageKey& k) { return k.api == api && k.texture == texture; });
    }
    bool Holds(const SImageKey& key) const { return Listed(images, key); }
    void ReadIf(bool held) { read = read || held; }
    // Depth or stencil values: a renderbuffer's, or a depth texture's image.
    bool IsDepthStencil(const SImageKey& k) const
    {
        return k.face == kRenderbufferDepth || k.face == kRenderbufferStencil || Listed(depthImages, k);
    }
    bool IsPacked(const SImageKey& k) const { return Listed(packedImages, k); }
    bool HoldsDepthStencil() const
    {
        return std::any_of(images.begin(), images.end(), [&](const SImageKey& k) { return IsDepthStencil(k); });
    }
    // Whether the frame's start needs depth or stencil values: some were read first, or are left for a
    // later frame, which may read them.
    bool DepthStencilNeeded() const { return depthStencilRead || HoldsDepthStencil(); }
    // Nothing left for the walk to learn of the frame.
    bool Settled() const { return images.empty() || (read && (depthStencilRead || !HoldsDepthStencil())); }
    void ReadImage(const SImageKey& key)
    {
        if (Holds(key)) {
            read = true;
            depthStencilRead = depthStencilRead || IsDepthStencil(key);
        }
    }
    // A read of each image of the texture the frame has not rewritten.
    void ReadTexture(uint8_t api, uint32_t texture)
    {
        for (const SImageKey& k : images)
            if (k.api == api && k.texture == texture)
                ReadImage(k);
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
};

// `generated`: the texture's levels above 0 were generated from level 0 (the mark its first face holds).
void AddImage(SPending& p, uint8_t api, uint32_t texture, int32_t level, uint32_t face, const STexImage& image,
              uint8_t generated)
{
    if (image.gpuMade) {
        p.images.push_back({api, texture, level, face});
        if (HoldsDepths(image))
            p.depthImages.push_back({api, texture, level, face});
        if (image.format == gltoken::DEPTH_STENCIL_OES)
            p.packedImages.push_back({api, texture, level, face});
    }
    // Levels generated from a base image the GPU made, or from one changed since, hold pixels no
    // upload in the trace holds either.
    if (level == 0 && (generated == kMipmapsStale || (generated && image.gpuMade)))
        p.images.push_back({api, texture, kGeneratedLevels, face});
}

// The depth and stencil values of renderbuffers the GPU drew.
template <class State>
void CollectRenderbuffers(SPending& p, uint8_t api, const State& s)
{
    for (const auto& renderbuffer : s.renderbuffers) {
        if (renderbuffer.record.gpuMade & SEs2Renderbuffer::kDepthMade)
            p.images.push_back({api, renderbuffer.key, 0, kRenderbufferDepth});
        if (renderbuffer.record.gpuMade & SEs2Renderbuffer::kStencilMade)
            p.images.push_back({api, renderbuffer.key, 0, kRenderbufferStencil});
    }
}

void Collect(SPending& p, const SEs2State& s)
{
    for (const auto& texture : s.textures) {
        const STexImage* base = BaseImageOf(texture.record);
        const uint8_t generated = base ? base->mipmapsGenerated : 0;
        for (const auto& level : texture.record)
            for (const auto& face : level.record)
                AddImage(p, kEsVersion2, texture.key, int32_t(level.key), face.key, face.record, generated);
    }
    CollectRenderbuffers(p, kEsVersion2, s);
}

void Collect(SPending& p, const SEs1State& s)
{
    for (const auto& texture : s.textures)
        for (const auto& level : texture.record)
            AddImage(p, kEsVersion1, texture.key, int32_t(level.key), 0, level.record, level.record.mipmapsGenerated);
    CollectRenderbuffers(p, kEsVersion1, s);
}

// Whether a live context whose state the walk does not follow (it follows each API's running one)
// holds an image the GPU made at the frame's start: the restore leaves it unfilled, and the frame
// leaves it so for the frames after it.
bool OthersHold(CTraceData& trace, uint32_t frame)
{
    if (!trace.HasContextSwitches())
        return false;
    STrackedStates s;
    if (!trace.GetFrameStates(frame, &s))
        return false;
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
        if (!other.images.empty())
            return true;
    }
    return false;
}

// A draw may sample each texture bound on a unit.
void SampleBound(const SEs2State& s, SPending& p)
{
    for (uint32_t u = 0; u < 32; ++u)
        for (uint32_t texture : {s.texture2DBinding[u], s.textureCubeBinding[u]})
            if (texture)
                p.ReadTexture(kEsVersion2, texture);
}
void SampleBound(const SEs1State& s, SPending& p)
{
    for (uint32_t u = 0; u < kEs1Units; ++u)
        if (s.texture2DEnabled[u] && s.texture2DBinding[u])
            p.ReadTexture(kEsVersion1, s.texture2DBinding[u]);
}

uint8_t ApiOf(const SEs2State&) { return kEsVersion2; }
uint8_t ApiOf(const SEs1State&) { return kEsVersion1; }

// `half`: which values of a renderbuffer the attachment point takes (kRenderbufferDepth or
// kRenderbufferStencil); a colour attachment names no renderbuffer the rules follow.
SImageKey AttachedImage(uint8_t api, const SEs2Attachment& a, uint32_t half = 0)
{
    if (a.type == objects::kRenderbuffer)
        return {api, a.name, 0, half};
    return {api, a.name, int32_t(a.level), AttachedFace(a)};
}

// A draw into the bound framebuffer: the depth and stencil tests read those images; the colour image
// is read unless the draw writes each pixel it covers without looking at the old one, and then the
// host decides whether it covers the image whole.
template <class State>
void VisitDraw(const State& s, SPending& p)
{
    const SEs2Framebuffer* f = BoundFramebuffer(s);
    if (!f)
        return;
    const uint8_t api = ApiOf(s);
    if (On(s, gltoken::DEPTH_TEST) && f->depth.name)
        p.ReadImage(AttachedImage(api, f->depth, kRenderbufferDepth));
    if (On(s, gltoken::STENCIL_TEST) && f->stencil.name)
        p.ReadImage(AttachedImage(api, f->stencil, kRenderbufferStencil));
    if (f->color.name == 0 || p.read)
        return;
    const SImageKey color = AttachedImage(api, f->color);
    if (!p.Holds(color))
        return;
    const bool masked = std::find(p.masked.begin(), p.masked.end(), color) != p.masked.end();
    if (f->color.type != objects::kTexture || MixesColours(s) || !EveryColourWritten(s) || masked) {
        p.read = true;
        return;
    }
    p.covers.push_back({p.number, api, color.texture, color.level, color.face});
    p.Rewritten(color);
}

// A clear of the bound framebuffer with the scissor test off rewrites each image it writes whole.
template <class State>
void VisitClear(const State& s, SPending& p, uint32_t mask)
{
    const SEs2Framebuffer* f = BoundFramebuffer(s);
    if (!f)
        return;
    const uint8_t api = ApiOf(s);
    if ((mask & kColorBufferBit) && !EveryColourWritten(s) && f->color.name && p.Holds(AttachedImage(api, f->color)))
        p.masked.push_back(AttachedImage(api, f->color));
    if (ScissorOn(s))
        return;
    if ((mask & kColorBufferBit) && EveryColourWritten(s) && f->color.name)
        p.Rewritten(AttachedImage(api, f->color));
    const bool depth = (mask & kDepthBufferBit) && s.depthMask && f->depth.name;
    const bool stencil = (mask & kStencilBufferBit) && EveryStencilBitWritten(s) && f->stencil.name;
    const SImageKey depthImage = AttachedImage(api, f->depth, kRenderbufferDepth);
    const SImageKey stencilImage = AttachedImage(api, f->stencil, kRenderbufferStencil);
    // A packed depth-stencil texture is one image, rewritten when both halves are: through both
    // attachment points, for one attached at a single point leaves its other half as it was.
    const bool both = depth && stencil && f->depth.type == objects::kTexture && f->stencil.type == objects::kTexture &&
                      depthImage == stencilImage;
    auto packed = [&](const SEs2Attachment& a, const SImageKey& image) {
        return a.type == objects::kTexture &&
               (p.IsPacked(image) || (f->depth.name == f->stencil.name && f->depth.type == f->stencil.type));
    };
    if (depth && (!packed(f->depth, depthImage) || both))
        p.Rewritten(depthImage);
    if (stencil && (!packed(f->stencil, stencilImage) || both))
        p.Rewritten(stencilImage);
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
void Visit(CApiCall& call, const State& s, SPending& p)
{
    const uint16_t id = uint16_t(call.GetId());
    const uint8_t api = ApiOf(s);
    const bool done = call.RecordedSuccess();
    if (IsDrawCall(id)) {
        SampleBound(s, p);
        VisitDraw(s, p);
        return;
    }
    const bool copies = CopiesImage(id) || CopiesSubImage(id);
    if (!IsClear(id) && !copies && !IsTextureUpload(id) && !MakesMipmaps(id))
        return;
    const CPlayArgs args(call);
    if (IsClear(id)) {
        const playrows::TTraitArgs<trait::Clear> clear{args};
        if (done && clear.Listed<"mask">())
            VisitClear(s, p, clear.Item<"mask">());
        return;
    }
    const playrows::TTraitArgs<kNamesTexture> named{args};
    if (!named.Listed<"target">())
        return;
    if (copies)
        if (const SEs2Attachment* source = objects::DrawnTexture(s))
            p.ReadImage(AttachedImage(api, *source));
    uint32_t face = 0;
    const uint32_t texture = TargetTexture(s, named.Item<"target">(), face);
    if (MakesMipmaps(id)) {
        // Level 0 of every face is read; every other level is made again, but for those an earlier,
        // longer chain made above the base's.
        p.ReadIf(std::any_of(p.images.begin(), p.images.end(), [&](const SImageKey& k) {
            return k.api == api && k.texture == texture && k.level == 0;
        }));
        const bool leaves = LeavesEarlierLevels(s, texture);
        if (done)
            p.Drop([&](const SImageKey& k) {
                return k.api == api && k.texture == texture && k.level != 0 && !(leaves && k.level == kGeneratedLevels);
            });
        return;
    }
    const playrows::TTraitArgs<kWritesLevel> written{args};
    if (!written.Listed<"level">())
        return;
    const SImageKey image{api, texture, written.Item<"level">(), face};
    if (IsImageUpload(id) || CopiesImage(id)) {
        if (done)
            p.Rewritten(image);
    } else {
        p.ReadImage(image);  // a sub-image update keeps the pixels around it
    }
}

} // namespace

namespace {

// The walk of both ClassifyStartImages: `draws` (when given) takes the last frame's SCoverDraw list.
void Classify(CTraceData& trace, uint32_t first, uint32_t last, std::vector<SStartFacts>& out,
              std::vector<SCoverDraw>* draws)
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
    SPending p;
    bool held = false, others = false;
    // A context other than the frame's was made current: the images its share group holds are
    // looked at with the first state that is its.
    bool switched = false;
    uint32_t frame = 0;
    auto finish = [&] {
        if (frame < first || frame > last)
            return;
        // Images left as they are (another context's among them) stay unfilled after a restore: the
        // host check of the covering draws would not make the start whole, nor the frame's end.
        const bool left = others || !p.images.empty();
        const EStartImages c = !held ? EStartImages::None
                               : p.read || (left && !p.covers.empty()) ? EStartImages::Read
                               : !p.covers.empty() ? EStartImages::Covered
                               : p.images.empty() && !others ? EStartImages::Rewritten
                                                             : EStartImages::Unread;
        out[frame] = {c, held && p.DepthStencilNeeded(), others};
        if (draws && frame == last && c == EStartImages::Covered)
            *draws = std::move(p.covers);
    };
    trace.WalkStates(firstFrame->firstCall, end, [&](uint32_t index, const SEs1State& es1, const SEs2State& es2) {
        STraceCall* entry = index < end ? trace.GetCall(index + 1) : nullptr;
        if (!entry) {
            finish();
            return;
        }
        if (entry->frame != frame) {
            finish();
            frame = entry->frame;
            p = SPending();
            Collect(p, es1);
            Collect(p, es2);
            others = OthersHold(trace, frame);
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
            if (!other.images.empty()) {
                held = true;
                p.read = true;
                p.depthStencilRead = p.depthStencilRead || other.HoldsDepthStencil();
            }
        }
        if (!entry->call)
            return;
        CApiCall& call = *entry->call;
        const uint8_t kind = call.GetStateKind();
        if (MakesCurrent(uint16_t(call.GetId()))) {
            // Another context sees other textures under the same names: the frame's images may be read.
            const CPlayArgs args(call);
            const playrows::TTraitArgs<trait::MakesCurrent> current{args};
            const uint64_t made = current.Listed<"ctx">() ? uint64_t(current.Item<"ctx">()) : ~uint64_t(0);
            if (!p.images.empty() && made != frameContext) {
                p.read = true;
                p.depthStencilRead = p.depthStencilRead || p.HoldsDepthStencil();
            }
            if (call.RecordedSuccess()) {
                context = made;
                switched = made != frameContext;
            }
            return;
        }
        // A frame that reads a colour image is walked on while it holds depth or stencil values: whether
        // it clears them before reading them decides whether its start needs them.
        if (p.Settled())
            return;
        p.number = index + 1;
        if (IsEs1StateKind(kind))
            Visit(call, es1, p);
        else if (IsEs2StateKind(kind))
            Visit(call, es2, p);
    });
}

} // namespace

void ClassifyStartImages(CTraceData& trace, uint32_t first, uint32_t last, std::vector<SStartFacts>& out)
{
    Classify(trace, first, last, out, nullptr);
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
