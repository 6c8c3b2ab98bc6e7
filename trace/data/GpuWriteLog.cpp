#include "GpuWriteLog.h"

#include "apicall/EsVersion.h"

#include <algorithm>

uint64_t CGpuWriteLog::Key(uint8_t api, uint32_t texture, int32_t level, uint32_t face)
{
    // Levels past 255 and faces past 7 exist in no GL: they share a key, which can only make an
    // answer later than it need be.
    const uint64_t lvl = uint64_t(uint8_t(std::clamp(level, -1, 254) + 1));
    return uint64_t(texture) << 16 | lvl << 8 | uint64_t(std::min(face, 7u)) << 1 | (api == kEsVersion2 ? 1u : 0u);
}

void CGpuWriteLog::GpuWrote(uint8_t api, uint32_t texture, int32_t level, uint32_t face)
{
    const SWrite write{texture, level, face, api, m_frame};
    if (write == m_last)
        return;
    std::vector<uint32_t>& frames = m_frames[Key(api, texture, level, face)];
    if (frames.empty() || frames.back() < m_frame)
        frames.push_back(m_frame);
    m_last = write;
}

void CGpuWriteLog::GpuWritesUnseen(uint32_t texture)
{
    m_unseen.try_emplace(texture, m_frame);
}

uint32_t CGpuWriteLog::Last(uint64_t key, uint32_t frame) const
{
    const auto at = m_frames.find(key);
    if (at == m_frames.end())
        return 0;
    const std::vector<uint32_t>& frames = at->second;
    const auto after = std::lower_bound(frames.begin(), frames.end(), frame);
    return after == frames.begin() ? 0 : *(after - 1);
}

uint32_t CGpuWriteLog::LastBefore(uint8_t api, uint32_t texture, int32_t level, uint32_t face, uint32_t frame) const
{
    if (const auto unseen = m_unseen.find(texture); unseen != m_unseen.end() && unseen->second < frame)
        return 0;
    uint32_t last = Last(Key(api, texture, level, face), frame);
    if (level != 0)
        last = std::max({last, Last(Key(api, texture, 0, face), frame), Last(Key(api, texture, kEveryGeneratedLevel, 0), frame)});
    return last;
}

void CGpuWriteLog::DropFrom(uint32_t frame)
{
    for (auto at = m_frames.begin(); at != m_frames.end();) {
        std::vector<uint32_t>& frames = at->second;
        frames.erase(std::lower_bound(frames.begin(), frames.end(), frame), frames.end());
        at = frames.empty() ? m_frames.erase(at) : std::next(at);
    }
    std::erase_if(m_unseen, [&](const auto& u) { return u.second >= frame; });
    m_last = SWrite();
}

void CGpuWriteLog::Clear()
{
    m_frames.clear();
    m_unseen.clear();
    m_frame = 0;
    m_last = SWrite();
}
