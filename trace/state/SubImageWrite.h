#pragma once
// Writes a sub-image update into a tracked texture image (STexImage, of either family). The region
// is clipped to the level, rows are addressed with the unpack alignment on both sides (the level
// was sized with its own), nothing is read past the update's bytes nor written past the level's
// size, and the source is converted when its format or type differs from the level's. Source rows
// a row length and skips lay apart are read where they lie, or packed first when they need a
// conversion (UnpackRows.h). The held bytes grow to the last row written, never to the whole level;
// what a snapshot shares is copied before the write, a chunk at a time for a large level
// (CTexBytes), so snapshots keep what they saw. An update of the whole level whose captured bytes
// lie as the level holds its rows is not copied at all: the level holds the call's bytes, as an
// upload with pixels does (a video or a software-drawn game streams its frame so, every frame).
// Under CPixelsUntracked any other update leaves the level without pixels.
#include "state/PixelSize.h"
#include "state/PixelsUntracked.h"
#include "state/SharedBytes.h"
#include "state/TexBytes.h"
#include "state/UnpackRows.h"
#include "stream/WalkCopy.h"

#include <algorithm>
#include <cstring>
#include <memory>

struct SSubImage
{
    const uint8_t* pixels = nullptr;
    uint64_t size = 0;  // bytes held at pixels
    // The call's captured bytes as the trace keeps them (pixels may be a passing copy of them): what
    // a level may hold; null when the update's bytes live no longer than the write.
    const uint8_t* captured = nullptr;
    int32_t xoffset = 0, yoffset = 0, width = 0, height = 0;
    uint32_t format = 0, type = 0;
    int32_t alignment = 0;
    int32_t rowLength = 0, skipRows = 0, skipPixels = 0;  // of the state the update was made in
};

// The update a glTexSubImage2D record holds (ES 1.1 and ES 2.0 rows name their items alike), made
// in state `s`. Its bytes are read where the load's walk holds a copy of them (WalkCopyOf): a
// toolkit's glyphs come from a sheet under a row length, a few bytes of each of many cold rows.
template <class Call, class Pixels, class State>
SSubImage SubImageOf(const Call& c, const Pixels& pixels, const State& s)
{
    SSubImage sub;
    sub.captured = pixels.GetData();
    sub.pixels = WalkCopyOf(sub.captured, pixels.size);
    sub.size = pixels.size;
    sub.xoffset = c.template Item<"xoffset">().Value();
    sub.yoffset = c.template Item<"yoffset">().Value();
    sub.width = c.template Item<"width">().Value();
    sub.height = c.template Item<"height">().Value();
    sub.format = c.template Item<"format">().Value();
    sub.type = c.template Item<"type">().Value();
    sub.alignment = c.template Item<"alignment">().Value();
    sub.rowLength = s.unpackRowLength;
    sub.skipRows = s.unpackSkipRows;
    sub.skipPixels = s.unpackSkipPixels;
    return sub;
}

// `level` is the level as it stands; `writable()` gives the same level for writing (asked for only
// when something is written). False when nothing was written.
template <class Level, class Writable>
bool WriteSubImage(const Level& level, const SSubImage& update, Writable&& writable)
{
    SSubImage sub = update;
    auto rowPitch = [](uint32_t format, uint32_t type, int32_t width, int32_t alignment) {
        return GetImageSize(format, type, width, 1, alignment, 0);
    };
    // Rows a row length and skips lay apart are read where they lie when they need no conversion (a
    // compositor sends the damaged part of a client's image so, every frame); else packed first.
    int64_t spreadPitch = 0;
    SharedBytes packed;
    if (const SUnpackRows rows{sub.alignment, sub.rowLength, sub.skipRows, sub.skipPixels}; !rows.Packed(sub.width)) {
        const int64_t pixel = GetPixelSize(sub.format, sub.type);
        spreadPitch = rowPitch(sub.format, sub.type, sub.rowLength > 0 ? sub.rowLength : sub.width, sub.alignment);
        const __int128 first = __int128(sub.skipRows) * spreadPitch + __int128(sub.skipPixels) * pixel;
        if (sub.format == level.format && sub.type == level.type && sub.pixels && spreadPitch > 0 && pixel > 0 &&
            sub.skipRows >= 0 && sub.skipPixels >= 0 && first <= __int128(sub.size)) {
            sub.pixels += uint64_t(first);
            sub.size -= uint64_t(first);
        } else {
            spreadPitch = 0;
            packed = PackedRows(sub.format, sub.type, sub.width, sub.height, rows, sub.pixels, sub.size, sub.size);
            sub.pixels = packed.get();
        }
    }
    if (!sub.pixels || sub.size == 0 || level.compressed)
        return false;
    if (level.size == 0 || level.width <= 0 || level.height <= 0 || !level.format)
        return false;  // a level without size has nothing to write into
    if (sub.width <= 0 || sub.height <= 0)
        return false;

    // Source rows: the update's own, or converted into the level's format and type.
    const uint8_t* src = sub.pixels;
    uint64_t srcSize = sub.size;
    int64_t srcPitch = spreadPitch ? spreadPitch : rowPitch(sub.format, sub.type, sub.width, sub.alignment);
    std::unique_ptr<uint8_t[]> converted;
    if (sub.format != level.format || sub.type != level.type) {
        const int64_t need = GetImageSize(sub.format, sub.type, sub.width, sub.height, sub.alignment, 0);
        const int64_t out = GetImageSize(level.format, level.type, sub.width, sub.height, level.unpackAlignment, 0);
        if (need <= 0 || out <= 0 || uint64_t(need) > sub.size)
            return false;
        converted.reset(new uint8_t[size_t(out)]);
        if (!ConvertImage(sub.width, sub.height, 0, sub.type, sub.format, sub.alignment, src, level.type, level.format,
                          level.unpackAlignment, converted.get()))
            return false;
        src = converted.get();
        srcSize = uint64_t(out);
        srcPitch = rowPitch(level.format, level.type, sub.width, level.unpackAlignment);
    }
    const int64_t pixel = GetPixelSize(level.format, level.type);
    const int64_t dstPitch = rowPitch(level.format, level.type, level.width, level.unpackAlignment);
    if (pixel <= 0 || srcPitch <= 0 || dstPitch <= 0)
        return false;

    // The rows inside the level that the source holds whole.
    const int64_t x0 = std::max<int64_t>(sub.xoffset, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(sub.xoffset) + sub.width, level.width);
    const int64_t y0 = std::max<int64_t>(sub.yoffset, 0);
    const int64_t y1 = std::min<int64_t>(int64_t(sub.yoffset) + sub.height, level.height);
    const uint64_t n = x0 < x1 ? uint64_t((x1 - x0) * pixel) : 0;
    // A source row far into a huge update (a row pitch near 2^35 times a row near 2^31) does not
    // fit in 64 bits: such offsets lie past any captured bytes.
    auto from = [&](int64_t y) {
        const __int128 at = __int128(y - sub.yoffset) * srcPitch + __int128(x0 - sub.xoffset) * pixel;
        return at > __int128(srcSize) ? UINT64_MAX : uint64_t(at);
    };
    auto to = [&](int64_t y) { return uint64_t(y * dstPitch + x0 * pixel); };
    int64_t yEnd = y0;
    while (n > 0 && yEnd < y1 && n <= srcSize && from(yEnd) <= srcSize - n && to(yEnd) + n <= level.size)
        ++yEnd;
    if (yEnd == y0)
        return false;

    const uint32_t held = uint32_t(std::max<uint64_t>(level.capturedSize, to(yEnd - 1) + n));
    // Every row of the level, laid out in the captured bytes as the level lays them (no conversion,
    // no row length nor skips, the same row pitch), with a byte for each held one: the level holds
    // the call's bytes. A later write into part of them copies them first (they are borrowed), so
    // the call's bytes stay as recorded.
    const bool holdsCaptured = sub.captured && !converted && !spreadPitch && !packed && srcPitch == dstPitch &&
                               level.border == 0 && sub.xoffset == 0 && sub.yoffset == 0 &&
                               sub.width == level.width && sub.height == level.height && yEnd == level.height &&
                               held <= sub.size;
    auto& target = writable();
    if (holdsCaptured) {
        target.data = CTexBytes(BorrowBytes(sub.captured));
        target.capturedSize = held;
        return true;
    }
    if (CPixelsUntracked::Open()) {
        target.data = nullptr;
        target.capturedSize = 0;
        return true;
    }
    target.data.Reach(target.capturedSize, held, level.size);
    for (int64_t y = y0; y < yEnd; ++y)
        target.data.Write(to(y), src + from(y), n, target.capturedSize, level.size);
    return true;
}

// The bytes of one 4 x 4 block of a compressed format whose sub-images GL takes (ETC1 through
// GL_EXT_compressed_ETC1_RGB8_sub_texture, the S3TC ones); 0 for the others (paletted formats take
// no sub-image).
inline uint32_t CompressedBlockBytes(uint32_t format)
{
    switch (format) {
    case 0x8D64: case 0x83F0: case 0x83F1: return 8;  // ETC1, DXT1 RGB and RGBA
    case 0x83F2: case 0x83F3: return 16;              // DXT3, DXT5
    default: return 0;
    }
}

// Writes a glCompressedTexSubImage2D update (`size` bytes at `pixels`) into a compressed level of
// the same format: whole blocks, the region starting on a block's corner and ending on one or at the
// level's edge, as GL takes it. Nothing is read past the update's bytes nor written past the level's
// size; the held bytes grow to the last block written. False when nothing was written.
template <class Level, class Writable>
bool WriteCompressedSubImage(const Level& level, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t format,
                             const uint8_t* pixels, uint64_t size, Writable&& writable)
{
    const uint32_t block = CompressedBlockBytes(format);
    pixels = WalkCopyOf(pixels, size);
    if (!level.compressed || format != level.format || block == 0 || !pixels || level.width <= 0 ||
        level.height <= 0 || x < 0 || y < 0 || width <= 0 || height <= 0 || x % 4 != 0 || y % 4 != 0 ||
        int64_t(x) + width > level.width || int64_t(y) + height > level.height ||
        (width % 4 != 0 && x + width != level.width) || (height % 4 != 0 && y + height != level.height))
        return false;
    const uint64_t levelWide = (uint64_t(level.width) + 3) / 4, levelTall = (uint64_t(level.height) + 3) / 4;
    const uint64_t wide = (uint64_t(width) + 3) / 4, tall = (uint64_t(height) + 3) / 4;
    const uint64_t rowBytes = wide * block;
    if (tall * rowBytes > size || levelWide * levelTall * block > level.size)
        return false;
    auto at = [&](uint64_t row) { return ((uint64_t(y) / 4 + row) * levelWide + uint64_t(x) / 4) * block; };
    const uint32_t held = uint32_t(std::max<uint64_t>(level.capturedSize, at(tall - 1) + rowBytes));
    auto& target = writable();
    target.data.Reach(target.capturedSize, held, level.size);
    for (uint64_t row = 0; row < tall; ++row)
        target.data.Write(at(row), pixels + row * rowBytes, rowBytes, target.capturedSize, level.size);
    return true;
}
