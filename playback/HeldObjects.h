#pragma once
// What a restore finds on the host already: the objects the last restore and the passes after it
// left there, as the analysis's tracked copy of the host says, and the rules on objects the ES 1.1
// and ES 2.0 restores share (which objects a later pass made go, how a framebuffer's attachment
// points are set, which renderbuffer values are cleared). Both restores hold to one rule: an
// object counts as held under its recorded name only (a tracked table moves its last entry into
// the place of one erased, so a slot names no object across frames), and only when its whole record
// is the snapshot's. A texture's sampling parameters are no part of that: they are sent whenever
// its images are held, as they cost nothing.
#include "host/DepthStencilFormats.h"
#include "state/FramebufferObjects.h"
#include "state/ObjectTable.h"
#include "state/TexImage.h"

#include <cstdint>
#include <tuple>
#include <type_traits>
#include <vector>

// Whether the host holds the image `held` describes as `wanted` describes it: the same upload (the
// same captured bytes) of the same shape, and no pixels the GPU made since on either side, which
// the trace does not hold. `sent`: this restore made the host's image from `held` (for another
// context of the share group) and nothing drew since, GPU-made pixels or not.
inline bool SameImage(const STexImage& held, const STexImage& wanted, bool sent = false)
{
    const auto shape = [](const STexImage& i) {
        return std::tie(i.target, i.normalizedTarget, i.texture, i.level, i.format, i.internalFormat, i.width, i.height,
                        i.type, i.unpackAlignment, i.border, i.size, i.capturedSize, i.compressed,
                        i.mipmapsGenerated, i.generatedTop);
    };
    return held.data == wanted.data && shape(held) == shape(wanted) &&
           (sent ? held.gpuMade == wanted.gpuMade : !held.gpuMade && !wanted.gpuMade);
}

// The levels of an ES 1.1 texture, the levels and faces of an ES 2.0 one: the same keys on both
// sides, each image the same.
template <class T>
bool SameImages(const CObjectTable<T>& held, const CObjectTable<T>& wanted, bool sent)
{
    if (held.Count() != wanted.Count())
        return false;
    for (const auto& entry : wanted) {
        const T* other = held.Get(entry.key);
        if constexpr (std::is_same_v<T, STexImage>) {
            if (!other || !SameImage(*other, entry.record, sent))
                return false;
        } else if (!other || !SameImages(*other, entry.record, sent)) {
            return false;
        }
    }
    return true;
}

// Whether the host holds texture `name` with the snapshot's images (`held`: the tracked textures on
// the host, null when nothing is known to be there). A texture not held goes from the host before
// the restore makes it: levels or faces the snapshot lacks, or another target, would stay on it.
// `sent`: another context of the share group sent `held` in this restore (SameImage). Making such a
// texture again would leave that context's units binding the one it replaced.
template <class Levels>
bool TextureHeld(const CObjectTable<Levels>* held, uint32_t name, const Levels& wanted, bool sent = false)
{
    const Levels* there = held ? held->Get(name) : nullptr;
    return there && SameImages(*there, wanted, sent);
}

// ---- the rules on objects both restores share ----

// Whether the host holds a buffer as the snapshot has it (`held`: the host's, null when not known
// there): the same definition and bytes. The ES 2.0 restore keeps such a buffer. The ES 1.1 restore
// sends every buffer again: keeping one there is not checked against its player's buffer writes
// (mapped ones among them) yet.
template <class Buffer>
bool BufferHeld(const Buffer* held, const Buffer& wanted)
{
    const auto definition = [](const Buffer& b) { return std::tie(b.name, b.target, b.size, b.capturedSize, b.usage); };
    return held && held->data == wanted.data && definition(*held) == definition(wanted);
}

// The names the host holds (`held`: what the last restore and the passes after it left there; null
// when nothing is known) that the frame's start does not: a later pass made them, and they go from
// the host as in a fresh process (the frame's own calls may make those names, and an object made
// again must not keep an old one's contents or attachments).
template <class Table>
std::vector<uint32_t> MadeLater(const Table* held, const Table& snapshot)
{
    std::vector<uint32_t> names;
    if (held)
        for (const auto& entry : *held)
            if (entry.key != 0 && !objects::IsOrphanKey(entry.key) && !snapshot.Contains(entry.key))
                names.push_back(entry.key);
    return names;
}

// Each attachment point of a framebuffer the restore makes is set as the start has it: an empty
// point is detached (attach(point, nothing)), for a later pass may have attached an image there.
// `attach(point, a)` takes the point's enum (the ES 2.0 values, which the extension's share) and
// the attachment.
template <class Attach>
void SetAttachmentPoints(const SEs2Framebuffer& f, Attach&& attach)
{
    constexpr uint32_t kPoints[] = {gltoken::COLOR_ATTACHMENT0, gltoken::DEPTH_ATTACHMENT, gltoken::STENCIL_ATTACHMENT};
    for (int point = 0; point < 3; ++point)
        attach(kPoints[point], objects::PointAt(f, point));
}

// The halves of a renderbuffer the trace's draws never wrote (glClear's bits): they hold what new
// storage holds on the host (zero), not what another pass drew into the host's object, which keeps
// its values when storage is given again alike. The restore clears them.
inline uint32_t UnwrittenHalves(const SEs2Renderbuffer& r)
{
    constexpr uint32_t kDepthBit = 0x0100, kStencilBit = 0x0400;
    uint32_t unwritten = 0;
    if (FormatHoldsDepth(r.internalFormat) && !(r.gpuMade & SEs2Renderbuffer::kDepthMade))
        unwritten |= kDepthBit;
    if (FormatHoldsStencil(r.internalFormat) && !(r.gpuMade & SEs2Renderbuffer::kStencilMade))
        unwritten |= kStencilBit;
    return r.width == 0 || r.height == 0 ? 0 : unwritten;
}
