/*
 * Records, for each texture image or window surface, the ascending frames in which the GPU wrote
 * it and the frames whose writes or uploads may have replaced it whole, and answers how far back
 * an image's contents reach. The listener callbacks turn their arguments into one 64-bit key and
 * pass it to Wrote or Renewed. Those record into the frame last given to SetFrame, and
 * SurfaceDrawn also uses the surface last given to SetSurface. LastBefore and BuiltSince
 * binary-search the lists, and DropFrom trims them.
 */
#include "GpuWriteLog.h"

#include "apicall/EsVersion.h"

#include <algorithm>

uint64_t CGpuWriteLog::Key(uint8_t api, uint32_t texture, int32_t level, uint32_t face)
{
    // Levels past 255 and faces past 7 exist in no GL: they share a key, which can only make an
    // answer later than it need be.
    const uint64_t lvl = uint64_t(uint8_t(std::clamp(level, -1, 254) + 1));
    // The texture starts at bit 16, level+1 sits in bits 8–15 (level −1 becomes 0), face in bits
    // 1–3, and ES 2.0 sets bit 0. E.g. ES 2.0, texture 5, level 0, face 2: 5<<16 | 1<<8 | 2<<1 | 1
    // = 327941.
    return uint64_t(texture) << 16 | lvl << 8 | uint64_t(std::min(face, 7u)) << 1 | (api == kEsVersion2 ? 1u : 0u);
}

namespace {
void AddOnce(std::vector<uint32_t>& frames, uint32_t frame)
{
    // Keeps each list ascending and unique, so a frame no later than the last one listed is not
    // added.
    if (frames.empty() || frames.back() < frame)
        frames.push_back(frame);
}

// The last of the ascending `frames` before `frame` (0: none).
uint32_t LastOf(const std::vector<uint32_t>& frames, uint32_t frame)
{
    const auto after = std::lower_bound(frames.begin(), frames.end(), frame);
    // E.g. frames {3,7,9} and frame 9: lower_bound stops at 9, giving 7; for frame 3 it gives 0.
    return after == frames.begin() ? 0 : *(after - 1);
}
} // namespace

uint64_t CGpuWriteLog::SurfaceKey(uint32_t surface)
{
    return uint64_t(surface) << 16 | 1u << 4;  // no texture's key has bit 4
}

void CGpuWriteLog::Wrote(uint64_t key, bool mayBeWhole)
{
    const SWrite write{key, mayBeWhole, m_frame};
    // A repeat of the same image, wholeness and frame adds nothing, so a run of draws skips the
    // map lookup.
    if (write == m_last)
        return;
    SFrames& frames = m_frames[key];
    AddOnce(frames.written, m_frame);
    if (mayBeWhole)
        AddOnce(frames.whole, m_frame);
    m_last = write;
}

void CGpuWriteLog::Renewed(uint64_t key)
{
    // What came before the GPU's first write ends no run of its writes.
    if (const auto at = m_frames.find(key); at != m_frames.end())
        AddOnce(at->second.whole, m_frame);
}

void CGpuWriteLog::GpuWrote(uint8_t api, uint32_t texture, int32_t level, uint32_t face, bool mayBeWhole)
{
    Wrote(Key(api, texture, level, face), mayBeWhole);
}

void CGpuWriteLog::Uploaded(uint8_t api, uint32_t texture, int32_t level, uint32_t face)
{
    Renewed(Key(api, texture, level, face));
}

void CGpuWriteLog::SurfaceDrawn(bool mayBeWhole)
{
    // With no current surface set, a draw is not logged.
    if (m_surface != 0)
        Wrote(SurfaceKey(m_surface), mayBeWhole);
}

void CGpuWriteLog::SurfaceMade(uint32_t surface)
{
    Renewed(SurfaceKey(surface));
}

void CGpuWriteLog::GpuWritesUnseen(uint32_t texture)
{
    // try_emplace keeps the first frame a texture was marked in.
    m_unseen.try_emplace(texture, m_frame);
}

uint32_t CGpuWriteLog::Last(uint64_t key, uint32_t frame) const
{
    const auto at = m_frames.find(key);
    return at == m_frames.end() ? 0 : LastOf(at->second.written, frame);
}

bool CGpuWriteLog::Unseen(uint32_t texture, uint32_t frame) const
{
    const auto unseen = m_unseen.find(texture);
    // Strictly before: a texture first marked in `frame` still answers for that frame.
    return unseen != m_unseen.end() && unseen->second < frame;
}

uint32_t CGpuWriteLog::BuiltSince(uint64_t key, uint32_t frame) const
{
    const auto at = m_frames.find(key);
    if (at == m_frames.end())
        return 0;
    const std::vector<uint32_t>& written = at->second.written;
    const uint32_t last = LastOf(written, frame);
    if (last == 0)
        return 0;
    // The last write that may have been whole, or an upload after the last write.
    const uint32_t whole = LastOf(at->second.whole, frame);
    // E.g. written {2,5,8}, whole {9}, frame 10 gives 8.
    if (whole > last)
        return last;
    // Since whole ≤ last, the search stops at a listed write, never at end; a whole of 0 gives the
    // first write. E.g. written {2,5,8}, whole {5}, frame 10 gives 5.
    return *std::lower_bound(written.begin(), written.end(), whole);
}

uint32_t CGpuWriteLog::BuiltSince(uint8_t api, uint32_t texture, int32_t level, uint32_t face, uint32_t frame) const
{
    if (level != 0)
        return LastBefore(api, texture, level, face, frame);
    return Unseen(texture, frame) ? 0 : BuiltSince(Key(api, texture, level, face), frame);
}

uint32_t CGpuWriteLog::SurfaceBuiltSince(uint32_t surface, uint32_t frame) const
{
    return surface == 0 ? 0 : BuiltSince(SurfaceKey(surface), frame);
}

uint32_t CGpuWriteLog::LastBefore(uint8_t api, uint32_t texture, int32_t level, uint32_t face, uint32_t frame) const
{
    if (Unseen(texture, frame))
        return 0;
    uint32_t last = Last(Key(api, texture, level, face), frame);
    if (level != 0)
        last = std::max({last, Last(Key(api, texture, 0, face), frame), Last(Key(api, texture, kEveryGeneratedLevel, 0), frame)});
    return last;
}

void CGpuWriteLog::DropFrom(uint32_t frame)
{
    const auto dropFrom = [frame](std::vector<uint32_t>& frames) {
        frames.erase(std::lower_bound(frames.begin(), frames.end(), frame), frames.end());
    };
    for (auto at = m_frames.begin(); at != m_frames.end();) {
        dropFrom(at->second.written);
        dropFrom(at->second.whole);
        // A key left with no written frame is removed, whatever its whole list still holds.
        at = at->second.written.empty() ? m_frames.erase(at) : std::next(at);
    }
    std::erase_if(m_unseen, [&](const auto& u) { return u.second >= frame; });
    // Cleared so that a write matching the last one, made again in a re-added frame, is recorded.
    m_last = SWrite();
}

void CGpuWriteLog::Clear()
{
    m_frames.clear();
    m_unseen.clear();
    m_frame = 0;
    m_last = SWrite();
}
