#pragma once
// The images of textures the GPU writes (a draw or clear into an attached level, a copy from the
// framebuffer), as the trace's load applies each call to its running states: the trace lists the
// frames each image was written in (CTraceData::LastGpuWrite), so that a restore knows how far back
// an image a frame reads was made without walking the frames between. Walks over the calls, which
// replay the same effects again, have no listener.
#include "apicall/EsVersion.h"

#include <cstdint>

class IGpuWriteListener
{
public:
    virtual ~IGpuWriteListener() = default;
    // The GPU wrote the image (api: kEsVersion1 or kEsVersion2).
    virtual void GpuWrote(uint8_t api, uint32_t texture, int32_t level, uint32_t face) = 0;
    // The texture shows what the GPU draws elsewhere (a pbuffer bound to it): its writes are not seen.
    virtual void GpuWritesUnseen(uint32_t texture) = 0;
};

// The level a mipmap chain made from level 0 is written at: every level above 0.
inline constexpr int32_t kEveryGeneratedLevel = -1;

// The listener of this thread's state updates (null: none).
inline IGpuWriteListener*& GpuWriteListener()
{
    static thread_local IGpuWriteListener* listener = nullptr;
    return listener;
}

inline void NoteGpuWrite(uint8_t api, uint32_t texture, int32_t level, uint32_t face)
{
    if (IGpuWriteListener* l = GpuWriteListener(); l && texture != 0)
        l->GpuWrote(api, texture, level, face);
}
