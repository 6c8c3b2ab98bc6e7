// The T-mode search tables: one row per call, in the metric of the builder.
#include "EtcTTables.h"

#include "EtcRowKernels.h"
#include "EtcTables.h"

#include <algorithm>

namespace xqftexture::etc {

namespace {

// Scales each channel's squared difference so that green counts most and blue least; the weights
// sum to 1000, so an equal difference on all three channels costs 1000 times its plain error.
struct SPerceptualWeights {
    static constexpr u32 kR = 299, kG = 587, kB = 114;
};
// Unit weights: the plain sum of squared differences.
struct SPlainWeights {
    static constexpr u32 kR = 1, kG = 1, kB = 1;
};

// Channels: 1 red, 2 red and green, 3 all. The row colour's 8-bit channels from the colour value.
template <u32 Channels>
void RowColour(u32 colour, i32 q[3])
{
    // Multiplying a 4-bit channel by 17 spreads 0..15 over 0..255, so 10 gives 170. Red sits in
    // bits 8 to 11, green in 4 to 7 and blue in 0 to 3, and unused channels stay zero.
    q[0] = i32((colour >> 8) & 15) * 17;
    q[1] = Channels >= 2 ? i32((colour >> 4) & 15) * 17 : 0;
    q[2] = Channels >= 3 ? i32(colour & 15) * 17 : 0;
}

// The row index keeps only the channels in use. For colour 0xABC, one channel gives 10, two give
// 171 and three give 2748.
template <u32 Channels>
constexpr u32 RowOf(u32 colour)
{
    return Channels == 1 ? colour >> 8 : Channels == 2 ? colour >> 4 : colour;
}

// Weighted squared difference of a pixel record and a colour over the level's channels; the squares
// come from the square table, which covers every difference of two bytes.
template <class W, u32 Channels>
u32 Weighted(const u8* pixel, const i32 q[3])
{
    // Adding 255 maps the differences -255..255 to entries 0..510, so pixel 10 against 170 reads
    // entry 95. The record's fourth byte is never read.
    u32 e = W::kR * kSquareTable[pixel[0] - q[0] + 255];
    if constexpr (Channels >= 2)
        e += W::kG * kSquareTable[pixel[1] - q[1] + 255];
    if constexpr (Channels >= 3)
        e += W::kB * kSquareTable[pixel[2] - q[2] + 255];
    return e;
}

template <class W, u32 Channels>
void BuildSplit(const u8 block[64], u32 colour, u32* table)
{
    i32 q[3];
    RowColour<Channels>(colour, q);
    const kernels::SBlockPixels px(block);
    // Each reduced colour owns a row of kSplitEntries entries, so colours that agree on the
    // channels in use write the same row.
    kernels::PaintMinimaRow<W::kR, W::kG, W::kB, Channels, true>(px, q,
                                                                 table + RowOf<Channels>(colour) * kSplitEntries);
}

template <class W, u32 Channels>
void BuildLone(const u8 block[64], u32 colour, u32* table)
{
    i32 q[3];
    RowColour<Channels>(colour, q);
    // One entry per pixel record, in the block's record order.
    u32* row = table + RowOf<Channels>(colour) * kLoneEntries;
    for (u32 p = 0; p < 16; ++p)
        row[p] = Weighted<W, Channels>(block + 4 * p, q);
}

} // namespace

// Records are column-major: record 4 i + j is pixel (x + i, y + j), so record 1 lies below the
// corner. The block must lie inside the image.
void GatherBlockArray(const u8* rgb, i32 width, i32 x, i32 y, u8 block[64])
{
    for (i32 i = 0; i < 4; ++i)
        for (i32 j = 0; j < 4; ++j) {
            const u8* p = rgb + (i64(y + j) * width + x + i) * 3;
            u8* record = block + 4 * (4 * i + j);
            record[0] = p[0], record[1] = p[1], record[2] = p[2], record[3] = 0;
        }
}

// These wrappers differ only in weights (perceptual or plain) and channels: Colour uses three,
// RedGreen two and Red one.
void BuildTColourSplitTablePerceptual(const u8 block[64], u32 colour, u32* table)
{
    BuildSplit<SPerceptualWeights, 3>(block, colour, table);
}
void BuildTColourSplitTable(const u8 block[64], u32 colour, u32* table)
{
    BuildSplit<SPlainWeights, 3>(block, colour, table);
}
void BuildTColourLoneTablePerceptual(const u8 block[64], u32 colour, u32* table)
{
    BuildLone<SPerceptualWeights, 3>(block, colour, table);
}
void BuildTColourLoneTable(const u8 block[64], u32 colour, u32* table)
{
    BuildLone<SPlainWeights, 3>(block, colour, table);
}
void BuildTRedGreenSplitTablePerceptual(const u8 block[64], u32 colour, u32* table)
{
    BuildSplit<SPerceptualWeights, 2>(block, colour, table);
}
void BuildTRedGreenSplitTable(const u8 block[64], u32 colour, u32* table)
{
    BuildSplit<SPlainWeights, 2>(block, colour, table);
}
void BuildTRedGreenLoneTablePerceptual(const u8 block[64], u32 colour, u32* table)
{
    BuildLone<SPerceptualWeights, 2>(block, colour, table);
}
void BuildTRedGreenLoneTable(const u8 block[64], u32 colour, u32* table)
{
    BuildLone<SPlainWeights, 2>(block, colour, table);
}
void BuildTRedSplitTablePerceptual(const u8 block[64], u32 colour, u32* table)
{
    BuildSplit<SPerceptualWeights, 1>(block, colour, table);
}
void BuildTRedSplitTable(const u8 block[64], u32 colour, u32* table)
{
    BuildSplit<SPlainWeights, 1>(block, colour, table);
}

} // namespace xqftexture::etc
