#pragma once
// Framebuffer, renderbuffer and vertex-array objects as both tracked states keep them, and the
// effects that make, bind, change and delete them. The ES 2.0 calls, and the framebuffer-object
// and vertex-array-object extension calls on either API, share these effects: each takes the state
// whose tables it changes (SEs2State or SEs1State, which name their tables alike) and the values of
// the call's arguments.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "values/GlTokens.h"

struct SEs2Attachment
{
    uint32_t name = 0;
    uint32_t type = 0;     // GL_TEXTURE or GL_RENDERBUFFER
    uint32_t level = 0;
    uint32_t target = 0;   // 0 stands for GL_TEXTURE_2D, else the cube face target
};

struct SEs2Framebuffer
{
    uint32_t name = 0;
    uint32_t bound = 0;    // low byte 1 once the framebuffer was bound
    SEs2Attachment color;
    uint32_t samples = 0;  // multisample render-to-texture extension
    SEs2Attachment depth;
    SEs2Attachment stencil;
};

// The attachment point of a framebuffer an attachment enum names: GL_COLOR_ATTACHMENT0,
// GL_DEPTH_ATTACHMENT or GL_STENCIL_ATTACHMENT; null for any other.
inline SEs2Attachment* AttachmentOf(SEs2Framebuffer& f, uint32_t attachment)
{
    switch (attachment) {
    case gltoken::COLOR_ATTACHMENT0: return &f.color;
    case gltoken::DEPTH_ATTACHMENT: return &f.depth;
    case gltoken::STENCIL_ATTACHMENT: return &f.stencil;
    default: return nullptr;
    }
}

struct SEs2Renderbuffer
{
    uint32_t name = 0;
    uint32_t bound = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t internalFormat = 0;
    uint32_t samples = 0;
    // Which of its values the GPU drew or cleared since its storage was made (kDepthMade,
    // kStencilMade, kColorMade): the trace holds none of them. The halves of a packed one are told
    // apart, so that a depth half nothing ever wrote is not taken for one the GPU made.
    uint8_t gpuMade = 0;
    static constexpr uint8_t kDepthMade = 1, kStencilMade = 2, kColorMade = 4;
};

namespace objects {

inline constexpr uint32_t kFramebuffer = gltoken::FRAMEBUFFER, kRenderbuffer = gltoken::RENDERBUFFER,
                          kTexture = gltoken::TEXTURE, kTexture2D = gltoken::TEXTURE_2D;

// The bound framebuffer's colour attachment when it is a texture (what a draw or a clear writes
// into), or null.
template <class State>
const SEs2Attachment* DrawnTexture(const State& s)
{
    if (s.framebufferBinding == 0)
        return nullptr;
    const SEs2Framebuffer* f = std::as_const(s.framebuffers).Get(s.framebufferBinding);
    return f && f->color.type == kTexture ? &f->color : nullptr;
}

// What a draw or clear writes into the bound framebuffer, beside the colours of a texture.
struct SDrawnBuffers
{
    bool depth = false;
    bool stencil = false;
    bool color = true;
};

// The window's or pbuffer's own images a draw or clear wrote through framebuffer 0 of a context
// (SEs2Renderbuffer's bits): a context's mark, set for the surfaces it draws into, which keep what
// was drawn across frames as the application saw them.
template <class State>
bool MarkDrawnSurface(State& s, SDrawnBuffers drawn)
{
    const uint8_t made = uint8_t((drawn.color ? SEs2Renderbuffer::kColorMade : 0) |
                                 (drawn.depth ? SEs2Renderbuffer::kDepthMade : 0) |
                                 (drawn.stencil ? SEs2Renderbuffer::kStencilMade : 0));
    if ((s.surfaceMade & made) == made)
        return false;
    s.surfaceMade |= made;
    return true;
}

// The attachments of the bound framebuffer a draw or clear writes: a texture's depth or stencil
// image is handed to markTexture (its image marked as the GPU's; the colour texture is the
// caller's), a renderbuffer marked here; framebuffer 0 marks the surface (MarkDrawnSurface). Read
// first: a write access copies tables a snapshot shares. True when a mark is new.
template <class State, class MarkTexture>
bool MarkDrawnBuffers(State& s, SDrawnBuffers drawn, MarkTexture&& markTexture)
{
    if (s.framebufferBinding == 0)
        return MarkDrawnSurface(s, drawn);
    const SEs2Framebuffer* f = std::as_const(s.framebuffers).Get(s.framebufferBinding);
    if (!f)
        return false;
    const SEs2Attachment colorRenderbuffer =
        drawn.color && f->color.type == kRenderbuffer ? f->color : SEs2Attachment{};
    const std::pair<SEs2Attachment, uint8_t> written[] = {
        {drawn.depth ? f->depth : SEs2Attachment{}, SEs2Renderbuffer::kDepthMade},
        {drawn.stencil ? f->stencil : SEs2Attachment{}, SEs2Renderbuffer::kStencilMade},
        {colorRenderbuffer, SEs2Renderbuffer::kColorMade}};
    bool changed = false;
    for (const auto& [a, made] : written) {
        if (a.name == 0)
            continue;
        if (a.type == kTexture) {
            changed = markTexture(a) || changed;
        } else if (const SEs2Renderbuffer* r = std::as_const(s.renderbuffers).Get(a.name);
                   a.type == kRenderbuffer && r && !(r->gpuMade & made)) {
            s.renderbuffers[a.name].gpuMade |= made;
            changed = true;
        }
    }
    return changed;
}

// Calls fn with each of the first n names a recorded array holds (never more than it holds).
template <class Names, class Fn>
void ForRecordedNames(const Names& names, int32_t n, Fn&& fn)
{
    const size_t count = std::min<size_t>(n > 0 ? size_t(n) : 0, names.ElementCount());
    for (size_t i = 0; i < count; ++i)
        fn(uint32_t(names[i].value));
}

// ---- objects held by attachments alone ----
//
// A texture or renderbuffer deleted while a framebuffer other than the bound one holds it lives on in
// GL without a name until the last attachment lets it go. The state keeps it in its own table under a
// key from kOrphanKeys up, which no name the trace makes reaches, and those attachments name that key.

inline constexpr uint32_t kOrphanKeys = 0xF0000000u;

inline bool IsOrphanKey(uint32_t key)
{
    return key >= kOrphanKeys;
}

// Attachment point i (0 colour, 1 depth, 2 stencil) of a framebuffer.
template <class Framebuffer>
auto& PointAt(Framebuffer& f, int point)
{
    return point == 0 ? f.color : point == 1 ? f.depth : f.stencil;
}

// Whether any framebuffer's attachment names the object `name` of `type`.
template <class State>
bool Attached(const State& s, uint32_t type, uint32_t name)
{
    for (const auto& entry : s.framebuffers)
        for (int point = 0; point < 3; ++point)
            if (PointAt(entry.record, point).type == type && PointAt(entry.record, point).name == name)
                return true;
    return false;
}

// A copy of the record of `name` (in `table`) under a fresh orphan key, which it returns. With
// `made` (the count of orphans a share group made), no key is given twice: a context's stored state
// tells the orphans made since it was stored by the keys it does not know (AdoptOrphanedBindings).
template <class Table>
uint32_t KeepOrphan(Table& table, uint32_t name, uint32_t* made = nullptr)
{
    if (made && *made >= ~kOrphanKeys)
        *made = 0;  // four billion orphans later: the lowest free keys again
    uint32_t orphan = kOrphanKeys + (made ? *made : 0);
    while (std::as_const(table).Contains(orphan))
        ++orphan;
    if (made)
        *made = orphan - kOrphanKeys + 1;
    const auto* record = std::as_const(table).Get(name);
    auto kept = record ? *record : std::remove_cvref_t<decltype(*record)>{};
    table[orphan] = std::move(kept);
    return orphan;
}

// The deleted object `name` of `type` (in `table`): the bound framebuffer lets it go (GL detaches it
// there), and when another framebuffer still holds it, its record moves to a fresh orphan key that
// those attachments now name. What else deletion does to the table is the caller's.
// `kept`: the orphan key the record already moved to (units of other contexts bind it), or 0.
template <class State, class Table>
void DetachDeleted(State& s, Table& table, uint32_t type, uint32_t name, uint32_t kept = 0)
{
    if (name == 0 || IsOrphanKey(name) || !Attached(std::as_const(s), type, name))
        return;
    std::vector<std::pair<uint32_t, int>> held;
    for (const auto& entry : std::as_const(s.framebuffers))
        for (int point = 0; point < 3; ++point)
            if (PointAt(entry.record, point).type == type && PointAt(entry.record, point).name == name)
                held.emplace_back(entry.key, point);
    uint32_t orphan = kept;
    for (const auto& [key, point] : held) {
        SEs2Attachment& a = PointAt(s.framebuffers[key], point);
        if (key == s.framebufferBinding) {
            a = SEs2Attachment{};
            continue;
        }
        if (orphan == 0) {
            if constexpr (requires { s.orphansMade; })
                orphan = KeepOrphan(table, name, &s.orphansMade);
            else
                orphan = KeepOrphan(table, name);
        }
        a.name = orphan;
    }
}

// An orphan the attachment `old` named goes once no attachment holds it, as GL frees it then.
template <class State>
void LetGo(State& s, const SEs2Attachment& old)
{
    if (!IsOrphanKey(old.name) || Attached(std::as_const(s), old.type, old.name))
        return;
    // A texture unit or the renderbuffer binding of a context may hold it too (a state that counts
    // those).
    if constexpr (requires { s.textureBinders; }) {
        if (old.type == kTexture && s.textureBinders.Contains(old.name))
            return;
        if (old.type == kRenderbuffer && s.renderbufferBinders.Contains(old.name))
            return;
        if (old.type == kTexture)
            s.orphanedTextures.Erase(old.name);
        else if (old.type == kRenderbuffer)
            s.orphanedRenderbuffers.Erase(old.name);
    }
    if (old.type == kTexture)
        s.textures.Erase(old.name);
    else if (old.type == kRenderbuffer)
        s.renderbuffers.Erase(old.name);
}

// ---- framebuffers ----

template <class State>
void GenFramebuffer(State& s, uint32_t name)
{
    s.framebuffers[name] = SEs2Framebuffer{};
    s.framebuffers[name].name = name;
}

template <class State>
void BindFramebuffer(State& s, uint32_t name)
{
    s.framebufferBinding = name;
    if (name != 0)
        s.framebuffers[name].bound = 1;
}

template <class State>
void DeleteFramebuffer(State& s, uint32_t name)
{
    if (s.framebufferBinding == name)
        s.framebufferBinding = 0;
    const SEs2Framebuffer* f = std::as_const(s.framebuffers).Get(name);
    if (!f)
        return;
    const SEs2Framebuffer gone = *f;
    s.framebuffers.Erase(name);
    for (int point = 0; point < 3; ++point)
        LetGo(s, PointAt(gone, point));
}

// Whether an attachment call of this target changes the tracked framebuffers: GL_FRAMEBUFFER alone.
// Another (GL_READ_FRAMEBUFFER, which a driver of a blit extension takes) attaches nothing here, and
// the replay passes such a call over too, so that a frame restored from this state and one replayed
// from the trace's start hold the same attachments.
inline bool AttachesTo(uint32_t target)
{
    return target == kFramebuffer;
}

// False for a target other than GL_FRAMEBUFFER. An attachment point not tracked changes nothing:
// the current framebuffer gets no entry for it.
template <class State>
bool AttachRenderbuffer(State& s, uint32_t target, uint32_t attachment, uint32_t renderbuffer)
{
    if (!AttachesTo(target))
        return false;
    SEs2Framebuffer probe;
    if (!AttachmentOf(probe, attachment))
        return true;
    SEs2Attachment* a = AttachmentOf(s.framebuffers[s.framebufferBinding], attachment);
    const SEs2Attachment old = *a;
    a->type = kRenderbuffer;
    a->name = renderbuffer;
    LetGo(s, old);
    return true;
}

// The bound framebuffer takes the sample count whatever the attachment (0 for the single-sampled
// call); a tracked attachment point also takes the texture. A 2D target keeps the cube face the
// attachment had.
template <class State>
bool AttachTexture(State& s, uint32_t target, uint32_t attachment, uint32_t textarget, uint32_t texture,
                   int32_t level, uint32_t samples)
{
    if (!AttachesTo(target))
        return false;
    SEs2Framebuffer& f = s.framebuffers[s.framebufferBinding];
    f.samples = samples;
    if (SEs2Attachment* a = AttachmentOf(f, attachment)) {
        const SEs2Attachment old = *a;
        a->type = kTexture;
        a->name = texture;
        a->level = uint32_t(level);
        if (textarget != kTexture2D)
            a->target = textarget;
        LetGo(s, old);
    }
    return true;
}

// ---- renderbuffers ----

template <class State>
void GenRenderbuffer(State& s, uint32_t name)
{
    s.renderbuffers[name] = SEs2Renderbuffer{};
    s.renderbuffers[name].name = name;
}

template <class State>
void BindRenderbuffer(State& s, uint32_t name)
{
    s.renderbufferBinding = name;
    if (name != 0) {
        SEs2Renderbuffer& r = s.renderbuffers[name];
        r.bound = 1;
        r.samples = 0;
    }
}

template <class State>
void DeleteRenderbuffer(State& s, uint32_t name)
{
    if (s.renderbufferBinding == name)
        s.renderbufferBinding = 0;
    s.renderbuffers.Erase(name);
}

// The bound renderbuffer's storage, whatever the target says.
template <class State>
void RenderbufferStorage(State& s, uint32_t internalFormat, int32_t width, int32_t height, uint32_t samples)
{
    SEs2Renderbuffer& r = s.renderbuffers[s.renderbufferBinding];
    r.height = uint32_t(height);
    r.width = uint32_t(width);
    r.internalFormat = internalFormat;
    r.samples = samples;
    r.gpuMade = 0;
}

// ---- vertex-array objects (the state's own record type: attribute or client arrays) ----

template <class State>
void GenVertexArray(State& s, uint32_t name)
{
    s.vertexArrays[name] = typename std::remove_reference_t<decltype(s.vertexArrays[name])>{};
}

// Binding makes the object's record, so the state lists every object bound.
template <class State>
void BindVertexArray(State& s, uint32_t name)
{
    s.vertexArrayBinding = name;
    s.vertexArrays[name];
}

// Deleting the bound object binds the default one; the default object itself is never deleted.
template <class State>
void DeleteVertexArray(State& s, uint32_t name)
{
    if (name == 0)
        return;
    if (s.vertexArrayBinding == name)
        s.vertexArrayBinding = 0;
    s.vertexArrays.Erase(name);
}

} // namespace objects
