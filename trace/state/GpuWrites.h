#pragma once
// The images of textures and the surfaces' colours the GPU writes (a draw or clear into an attached level, a copy from the
// framebuffer), as the trace's load applies each call to its running states: the trace lists the
// frames each image was written in (CTraceData::LastGpuWrite, CTraceData::GpuBuiltSince), so that a
// restore knows how far back an image a frame reads was made without walking the frames between.
// Walks over the calls, which replay the same effects again, have no listener.
#include "apicall/EsVersion.h"

#include <cstdint>

class IGpuWriteListener
{
public:
    virtual ~IGpuWriteListener() = default;
    // The GPU wrote the image (api: kEsVersion1 or kEsVersion2). `mayBeWhole`: the write may have
    // rewritten all of it (a clear, a copy, mipmaps made, a draw that neither mixes nor masks its
    // colours); false: it kept what the image held around and under what it drew.
    virtual void GpuWrote(uint8_t api, uint32_t texture, int32_t level, uint32_t face, bool mayBeWhole) = 0;
    // The trace's own pixels went into the image (an upload, or a sub-image update).
    virtual void Uploaded(uint8_t api, uint32_t texture, int32_t level, uint32_t face) = 0;
    // The GPU wrote the colours of the surface current for drawing (framebuffer 0); `mayBeWhole`: a
    // clear.
    virtual void SurfaceDrawn(bool mayBeWhole) = 0;
    // An EGL call made a surface: new storage, whatever an earlier surface of its handle held.
    virtual void SurfaceMade(uint32_t surface) = 0;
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

inline void NoteGpuWrite(uint8_t api, uint32_t texture, int32_t level, uint32_t face, bool mayBeWhole = true)
{
    if (IGpuWriteListener* l = GpuWriteListener(); l && texture != 0)
        l->GpuWrote(api, texture, level, face, mayBeWhole);
}

inline void NoteSurfaceDrawn(bool mayBeWhole)
{
    if (IGpuWriteListener* l = GpuWriteListener())
        l->SurfaceDrawn(mayBeWhole);
}

inline void NoteSurfaceMade(uint32_t surface)
{
    if (IGpuWriteListener* l = GpuWriteListener())
        l->SurfaceMade(surface);
}

inline void NoteUpload(uint8_t api, uint32_t texture, int32_t level, uint32_t face)
{
    if (IGpuWriteListener* l = GpuWriteListener(); l && texture != 0)
        l->Uploaded(api, texture, level, face);
}
