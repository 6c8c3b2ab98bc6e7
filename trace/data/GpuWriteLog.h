#pragma once
// The frames in which the GPU wrote each texture image, as the load applies the calls (GpuWrites.h).
// A restore asks how far back the images a frame reads were made: no start after that frame holds
// them, so the frames between need no walk to find that out. Keyed by the texture's name,
// whatever its share group: where two groups use one name, the later write answers, which only
// ever leaves a search longer than it need be.
#include "state/GpuWrites.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class CGpuWriteLog final : public IGpuWriteListener
{
public:
    // The frame the calls applied from now on belong to, and the surface current for drawing.
    void SetFrame(uint32_t frame) { m_frame = frame; }
    void SetSurface(uint32_t surface) { m_surface = surface; }
    void GpuWrote(uint8_t api, uint32_t texture, int32_t level, uint32_t face, bool mayBeWhole) override;
    void Uploaded(uint8_t api, uint32_t texture, int32_t level, uint32_t face) override;
    void SurfaceDrawn(bool mayBeWhole) override;
    void SurfaceMade(uint32_t surface) override;
    void GpuWritesUnseen(uint32_t texture) override;

    // The last frame before `frame` in which the GPU wrote the image: a write into level 0 counts for
    // the levels made from it, and a mipmap chain made (kEveryGeneratedLevel, face 0) for every level
    // above 0 of every face. 0: none seen, or a texture whose writes are not all seen (it showed a
    // pbuffer's colours).
    uint32_t LastBefore(uint8_t api, uint32_t texture, int32_t level, uint32_t face, uint32_t frame) const;
    // The first frame of the GPU's writes into the image, up to `frame`, since the last that may have
    // rewritten it whole (or an upload into it): the image `frame` starts with was built over the
    // frames from that one, each keeping what it held, so no later start holds it. No later than
    // LastBefore; for a level above 0 (made from others) it is LastBefore. 0: none known.
    uint32_t BuiltSince(uint8_t api, uint32_t texture, int32_t level, uint32_t face, uint32_t frame) const;
    // The same for a surface's colours (its handle's low 32 bits), drawn into since its last clear.
    uint32_t SurfaceBuiltSince(uint32_t surface, uint32_t frame) const;
    // Forgets what frame `frame` and the later ones wrote.
    void DropFrom(uint32_t frame);
    void Clear();

private:
    static uint64_t Key(uint8_t api, uint32_t texture, int32_t level, uint32_t face);
    static uint64_t SurfaceKey(uint32_t surface);
    void Wrote(uint64_t key, bool mayBeWhole);
    void Renewed(uint64_t key);
    uint32_t Last(uint64_t key, uint32_t frame) const;
    uint32_t BuiltSince(uint64_t key, uint32_t frame) const;
    bool Unseen(uint32_t texture, uint32_t frame) const;

    uint32_t m_frame = 0;
    uint32_t m_surface = 0;
    // The image written last and the frame it was in: draws into one image come in runs.
    struct SWrite
    {
        uint64_t key = 0;  // none: no image has key 0
        bool mayBeWhole = false;
        uint32_t frame = 0;
        bool operator==(const SWrite&) const = default;
    };
    SWrite m_last;
    // Each image's frames, ascending, each once: those the GPU wrote it in, and of those and of the
    // frames after its first such write, those that may have rewritten it whole. An image the GPU
    // never wrote costs nothing (a texture the trace streams).
    struct SFrames
    {
        std::vector<uint32_t> written, whole;
    };
    std::unordered_map<uint64_t, SFrames> m_frames;
    // Textures that showed a pbuffer's colours, and the first frame they did.
    std::unordered_map<uint32_t, uint32_t> m_unseen;
};
