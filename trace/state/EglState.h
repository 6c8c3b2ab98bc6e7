#pragma once
// The tracked EGL state: the displays, contexts and surfaces the recorded application created,
// and what it made current. Handles are the recorded values widened to 64 bits.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "state/ObjectTable.h"

// An owned copy of an EGL attribute list, its EGL_NONE terminator included.
class SEglAttribArray
{
public:
    SEglAttribArray() = default;
    // Copies a recorded list of `available` values: name/value pairs up to the first EGL_NONE
    // at an even position, terminator included. A list without a terminator is kept whole as
    // recorded; a null list gives an empty copy.
    SEglAttribArray(const uint32_t* list, size_t available);

    const uint32_t* Values() const { return m_values.empty() ? nullptr : m_values.data(); }
    uint32_t Count() const { return static_cast<uint32_t>(m_values.size()); }
    uint32_t operator[](size_t i) const { return m_values[i]; }
    bool operator==(const SEglAttribArray& o) const { return m_values == o.m_values; }

private:
    std::vector<uint32_t> m_values;
};

struct SEglDisplay
{
    uint64_t display = 0;
    uint64_t nativeDisplayId = 0;
    uint32_t swapInterval = 1;
    uint8_t initialized = 0;  // the recorded result of eglInitialize
};

struct SEglContext
{
    uint64_t context = 0;
    uint64_t display = 0;
    uint64_t config = 0;
    uint64_t shareContext = 0;
    SEglAttribArray attributes;
    // Its share group, fixed when it was made (0: not known, found from the share chain).
    uint64_t shareGroup = 0;
    // The draw surface it was first made current with (0: none yet): its viewport and scissor box
    // took that surface's size then.
    uint64_t firstDrawSurface = 0;
    // That surface's size as played (EglWindowSizeAsPlayed; 0 x 0 when its making recorded none).
    uint32_t firstDrawWidth = 0;
    uint32_t firstDrawHeight = 0;
};

// The native window a surface was created on.
struct SEglSurfaceWindow
{
    uint64_t handle = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct SEglSurface
{
    uint64_t surface = 0;
    uint64_t display = 0;
    uint64_t config = 0;
    uint64_t reserved = 0;  // no recorded call sets it
    SEglSurfaceWindow window;
    SEglAttribArray attributes;
};

// A pbuffer's size from its making (EGL_WIDTH and EGL_HEIGHT, 0 where not given), and the format
// a texture takes its colour in (EGL_TEXTURE_FORMAT: GL_RGB or GL_RGBA; 0 when it cannot be bound).
struct SEglPbuffer
{
    uint64_t surface = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t textureFormat = 0;
};

struct SEglAttribRecord
{
    uint64_t words[2] = {0, 0};
    SEglAttribArray attributes;
};

struct SEglState
{
    CHandleTable<SEglAttribRecord> attribRecords;  // written by no recorded call
    CHandleTable<SEglContext> contexts;
    CHandleTable<SEglDisplay> displays;
    CHandleTable<SEglSurface> surfaces;  // window surfaces
    CHandleTable<SEglPbuffer> pbuffers;
    uint64_t currentContext = 0;
    uint64_t currentDisplay = 0;
    uint64_t currentDrawSurface = 0;
    uint64_t currentReadSurface = 0;
    uint32_t currentApi = 0;
    // The pbuffer an eglBindTexImage just gave the current context's bound texture: the tracked
    // state's step that applied the call hands it to the ES state and clears it (0 otherwise).
    uint64_t texImageBound = 0;
    // The context an eglMakeCurrent just made current with a surface for the first time: the tracked
    // state's step that applied the call gives its viewport and scissor box the surface's size and
    // clears it (0 otherwise).
    uint64_t firstBoxesOwed = 0;
};

// The size a recorded window is played at: 1 x 1 (a device's "full screen", whose size the record
// does not hold) becomes 1296 x 790; any other size is kept.
inline void EglWindowSizeAsPlayed(uint32_t& width, uint32_t& height)
{
    if (width == 1 && height == 1) {
        width = 1296;
        height = 790;
    }
}

// The OpenGL ES version a context was made for (EGL_CONTEXT_CLIENT_VERSION: 1 or 2); 0 when its
// attributes do not say.
int EglContextApi(const SEglContext& context);
// The share group of a context: the context at the root of its chain of share contexts when it was
// made (the handle the chain ended at when that context was gone). A context sharing nothing is its
// own group. A group outlives the context that began it, as its objects do.
uint64_t EglShareGroup(const SEglState& egl, uint64_t context);
// The share group of a context being made with `share` as its share context (0: none).
uint64_t EglNewContextGroup(const SEglState& egl, uint64_t context, uint64_t share);
