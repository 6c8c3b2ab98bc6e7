#pragma once
// The one way playback reads host pixels (frame images, kept images, the cover check, the state
// probes' texture reads). The pack state is the application's: the alignment a trace sets, and on a
// host ES 3.0 context the pack row length, skips and pack buffer a replayed call may have set, shape
// and place the rows glReadPixels writes, so a read under them into a buffer of tight rows runs past
// its end. ReadHostRgba sets what it needs, reads tight RGBA rows into a buffer it has checked is large
// enough, and puts the application's values back. The recorded glReadPixels calls the players replay
// are the application's own reads, under its own pack state, and size their buffers from it.
//
// Usable from the ES 1.1 and the ES 2.0 side alike: the GL types are spelt out, as in HostInt.h.
#include "HostTables.h"

#include <cstddef>
#include <cstdint>

namespace readback {

using FGetIntegerv = void (*)(uint32_t, int32_t*);
using FPixelStorei = void (*)(uint32_t, int32_t);
using FReadPixels = void (*)(int32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t, void*);
using FGetString = const unsigned char* (*)(uint32_t);
using FBindBuffer = void (*)(uint32_t, uint32_t);

enum : uint32_t {
    kRgba = 0x1908, kUnsignedByte = 0x1401, kVersion = 0x1F02, kPackAlignment = 0x0D05, kPackRowLength = 0x0D02,
    kPackSkipRows = 0x0D03, kPackSkipPixels = 0x0D04, kPixelPackBuffer = 0x88EB, kPixelPackBufferBinding = 0x88ED,
};

// Whether a GL_VERSION string names an ES 3.0 or later context ("OpenGL ES 3.2 Mesa ...").
bool VersionIsEs3(const unsigned char* version);

} // namespace readback

// The bytes a width x height read through ReadHostRgba writes: tight rows of 4 * width bytes.
constexpr size_t ReadBackBytes(int32_t width, int32_t height)
{
    return width > 0 && height > 0 ? size_t(width) * size_t(height) * 4 : 0;
}

// Reads the RGBA8 rectangle (x, y, width, height) of the current read framebuffer into `out`, which
// holds `capacity` bytes, as ReadBackBytes(width, height) tight bytes. Reads nothing and returns false
// when the rectangle is empty or the buffer too small. GL errors are left for the caller to read.
template <class Host>
bool ReadHostRgba(Host& gl, int32_t x, int32_t y, int32_t width, int32_t height, void* out, size_t capacity)
{
    using namespace readback;
    const size_t bytes = ReadBackBytes(width, height);
    if (bytes == 0 || !out || capacity < bytes)
        return false;
    auto get = [&](uint32_t pname) {
        int32_t v[4] = {};
        hostcall::Typed<FGetIntegerv>(XQF_HOST_SLOT(gl, glGetIntegerv))(pname, v);
        return v[0];
    };
    auto store = hostcall::Typed<FPixelStorei>(XQF_HOST_SLOT(gl, glPixelStorei));
    auto bind = hostcall::Typed<FBindBuffer>(XQF_HOST_SLOT(gl, glBindBuffer));
    const int32_t alignment = get(kPackAlignment);
    // ES 1.1 and ES 2.0 contexts have the alignment alone; an ES 3.0 one has the rest too.
    const bool es3 = VersionIsEs3(hostcall::Typed<FGetString>(XQF_HOST_SLOT(gl, glGetString))(kVersion));
    constexpr uint32_t kRows[3] = {kPackRowLength, kPackSkipRows, kPackSkipPixels};
    int32_t rows[3] = {}, buffer = 0;
    if (es3) {
        for (int i = 0; i < 3; ++i) {
            rows[i] = get(kRows[i]);
            store(kRows[i], 0);
        }
        buffer = get(kPixelPackBufferBinding);
        if (buffer)
            bind(kPixelPackBuffer, 0);
    }
    store(kPackAlignment, 1);
    hostcall::Typed<FReadPixels>(XQF_HOST_SLOT(gl, glReadPixels))(x, y, width, height, kRgba, kUnsignedByte, out);
    store(kPackAlignment, alignment);
    if (es3) {
        for (int i = 0; i < 3; ++i)
            store(kRows[i], rows[i]);
        if (buffer)
            bind(kPixelPackBuffer, uint32_t(buffer));
    }
    return true;
}
