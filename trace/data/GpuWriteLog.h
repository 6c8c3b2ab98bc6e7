#pragma once
// The frames in which the GPU wrote each texture image, as the load applies the calls (GpuWrites.h).
// A restore asks how far back the images a frame reads were last made: no start after that frame
// holds them, so the frames between need no walk to find that out. Keyed by the texture's name,
// whatever its share group: where two groups use one name, the later write answers, which only
// ever leaves a search longer than it need be.
#include "state/GpuWrites.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class CGpuWriteLog final : public IGpuWriteListener
{
public:
    // The frame the calls applied from now on belong to.
    void SetFrame(uint32_t frame) { m_frame = frame; }
    void GpuWrote(uint8_t api, uint32_t texture, int32_t level, uint32_t face) override;
    void GpuWritesUnseen(uint32_t texture) override;

    // The last frame before `frame` in which the GPU wrote the image: a write into level 0 counts for
    // the levels made from it, and a mipmap chain made (kEveryGeneratedLevel, face 0) for every level
    // above 0 of every face. 0: none seen, or a texture whose writes are not all seen (it showed a
    // pbuffer's colours).
    uint32_t LastBefore(uint8_t api, uint32_t texture, int32_t level, uint32_t face, uint32_t frame) const;
    // Forgets what frame `frame` and the later ones wrote.
    void DropFrom(uint32_t frame);
    void Clear();

private:
    static uint64_t Key(uint8_t api, uint32_t texture, int32_t level, uint32_t face);
    uint32_t Last(uint64_t key, uint32_t frame) const;

    uint32_t m_frame = 0;
    // The image written last and the frame it was in: draws into one texture come in runs.
    struct SWrite
    {
        uint32_t texture = 0;  // none: the listener hears of no texture 0
        int32_t level = 0;
        uint32_t face = 0;
        uint8_t api = 0;
        uint32_t frame = 0;
        bool operator==(const SWrite&) const = default;
    };
    SWrite m_last;
    // Each image's frames, ascending, each once.
    std::unordered_map<uint64_t, std::vector<uint32_t>> m_frames;
    // Textures that showed a pbuffer's colours, and the first frame they did.
    std::unordered_map<uint32_t, uint32_t> m_unseen;
};
