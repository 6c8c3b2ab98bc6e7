// Exhaustive H-mode search.
#include "EtcHSearch.h"

#include "EtcHMode.h"
#include "EtcPlanes.h"
#include "EtcTTables.h"
#include "EtcRowKernels.h"
#include "EtcTables.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace xqftexture::etc {

namespace {

// The starting minimum of PairBound, replaced by any distance's pixel sum below it.
constexpr u32 kSentinel = 1040400000u;

struct SPerceptualWeights {
    static constexpr u32 kW[3] = {299, 587, 114};
};
struct SPlainWeights {
    static constexpr u32 kW[3] = {1, 1, 1};
};

// One colour's 128 entries over the first Channels channels; pixel(p) gives pixel p's R, G, B.
template <class W, u32 Channels, class Pixel>
void BuildRow(u32 c, u32* row, Pixel pixel)
{
    // c packs 4-bit R, G and B in bits 8-11, 4-7 and 0-3, and each expands by multiplying by 17.
    const i32 q[3] = {i32((c >> 8) & 15) * 17, i32((c >> 4) & 15) * 17, i32(c & 15) * 17};
    for (u32 k = 0; k < 8; ++k) {
        const i32 d = ETC2DistanceTable[k];
        for (u32 p = 0; p < 16; ++p) {
            const u8* px = pixel(p);
            u32 minus = 0, plus = 0;
            for (u32 ch = 0; ch < Channels; ++ch) {
                // The 255 offsets shift signed arguments into the lookup tables' index ranges.
                // Only the first Channels channels are summed, so a partial row never exceeds the
                // full error.
                minus += W::kW[ch] * kSquareTable[px[ch] - kClampTable[q[ch] - d + 255] + 255];
                plus += W::kW[ch] * kSquareTable[px[ch] - kClampTable[q[ch] + d + 255] + 255];
            }
            // Entry 16k + p is pixel p's least error against the colour plus or minus distance k,
            // the two paints one H colour gives.
            row[16 * k + p] = std::min(minus, plus);
        }
    }
}

template <class W, u32 Channels>
void BuildFromImage(const u8* image, i32 width, i32 x, i32 y, u32 c, u32* table)
{
    // Red-only rows are indexed by R (16 rows) and red-green rows by R and G (256 rows), with 128
    // entries in each row.
    const u32 index = Channels == 1 ? c >> 8 : c >> 4;
    BuildRow<W, Channels>(c, table + index * 128, [&](u32 p) { // row by row
        return image + (i64(y + i32(p / 4)) * width + x + i32(p % 4)) * 3;
    });
}

// Tested after every pixel (Every) or after pixels 0, 1, 3, 5, ..., 13.
template <u32 Shift, bool Every>
u32 PairBound(const u32 pair[2], const u32* table, u32 bound)
{
    const u32* a = table + (pair[0] >> Shift) * 128;
    const u32* b = table + (pair[1] >> Shift) * 128;
    u32 best = kSentinel;
    for (u32 k = 0; k < 8; ++k) {
        u32 sum = 0;
        for (u32 p = 0; p < 16; ++p) {
            // Each pixel takes the nearer of the pair's entries; summed over all pixels this gives
            // the pair's error for distance k, and the least over k is kept.
            sum += std::min(a[16 * k + p], b[16 * k + p]);
            // Entries are never negative, so once the partial sum reaches bound that distance
            // cannot win, and any returned value below bound is exact. Without Every, the test
            // runs only at the listed pixels.
            if ((Every || p < 2 || (p % 2 == 1 && p <= 13)) && sum >= bound)
                break;
        }
        best = std::min(best, sum);
    }
    return best;
}

// The unordered pairs c1 < c2 in the nesting R1, R2, G1, G2, B1, B2; a pair replaces the best only with
// a strictly smaller error, and every test uses the current bound.
__attribute__((target_clones("avx2", "default"))) void Enumerate(const SHModeTables& t, u32& bound, u32& result,
                                                                 u32& best1, u32& best2)
{
    for (u32 r1 = 0; r1 < 16; ++r1)
        for (u32 r2 = r1; r2 < 16; ++r2) {
            const u32 red[2] = {r1 << 8, r2 << 8};
            // A red-only or red-green error is a lower bound for every colour that extends it, so
            // reaching the bound skips the whole subtree.
            if (HRedBound(red, t.red.get(), bound) >= bound)
                continue;
            for (u32 g1 = 0; g1 < 16; ++g1)
                for (u32 g2 = 0; g2 < 16; ++g2) {
                    const u32 redGreen[2] = {red[0] | g1 << 4, red[1] | g2 << 4};
                    // A pair with redGreen[0] above redGreen[1] cannot give c1 < c2, so it is
                    // skipped.
                    if (redGreen[0] > redGreen[1] || HRedGreenBound(redGreen, t.redGreen.get(), bound) >= bound)
                        continue;
                    for (u32 b1 = 0; b1 < 16; ++b1)
                        for (u32 b2 = 0; b2 < 16; ++b2) {
                            const u32 c1 = redGreen[0] | b1, c2 = redGreen[1] | b2;
                            if (c1 >= c2)
                                continue;
                            // HColourError's value wherever it decides: the complete least sum.
                            const u32 e =
                                kernels::PairError<false>(t.colour.get() + c1 * 128, t.colour.get() + c2 * 128);
                            // The comparison is strict, so an equal error keeps the earlier pair;
                            // each improvement tightens bound for all later tests.
                            if (e < bound) {
                                bound = result = e;
                                best1 = c1, best2 = c2;
                            }
                        }
                }
        }
}

struct SPerceptualH {
    using W = SPerceptualWeights;
    static u32 Start(const u8* image, i32 width, i32 x, i32 y, u32& h58, u32& low)
    {
        return CompressHModeLBGPerceptual(image, width, x, y, h58, low);
    }
    static void Choose(const u8* image, i32 width, i32 x, i32 y, const u8 colours[6], u8& distance, u32& raster)
    {
        ChooseHIndicesPerceptual(image, width, x, y, colours, distance, raster);
    }
};
struct SPlainH {
    using W = SPlainWeights;
    static u32 Start(const u8* image, i32 width, i32 x, i32 y, u32& h58, u32& low)
    {
        // The error is truncated to u32 so it can seed the bound.
        return u32(CompressHModeLBG(image, width, x, y, h58, low)); // truncated
    }
    static void Choose(const u8* image, i32 width, i32 x, i32 y, const u8 colours[6], u8& distance, u32& raster)
    {
        ChooseHIndices(image, width, x, y, colours, distance, raster);
    }
};

template <class W>
void Fill(const u8* image, i32 width, i32 x, i32 y, SHModeTables& t)
{
    u8 block[64];
    GatherBlockArray(image, width, x, y, block);
    // Colour-table rows for all 4096 colours, built from the gathered block.
    kernels::PaintMinimaTable<W::kW[0], W::kW[1], W::kW[2], false>(block, t.colour.get());
    // Every 16th colour (blue 0) gives one red-green row; these rows ignore blue.
    for (u32 c = 0; c < 4096; c += 16)
        BuildFromImage<W, 2>(image, width, x, y, c, t.redGreen.get());
    // Every 256th colour (green and blue 0) gives one red row.
    for (u32 c = 0; c < 4096; c += 256)
        BuildFromImage<W, 1>(image, width, x, y, c, t.red.get());
}

template <class M>
u32 Search(const u8* image, i32 width, i32 x, i32 y, u32& hWord, u32& low, u32 bound, SHModeTables& t)
{
    u32 startWord = 0, startLow = 0;
    const u32 startError = M::Start(image, width, x, y, startWord, startLow);
    // The start colours are read from the LBG word and are kept if no enumerated pair beats the
    // bound.
    u32 best1 = (startWord >> 14) & 0xFFF, best2 = (startWord >> 2) & 0xFFF;
    // The caller's bound can tighten the search. result starts at the LBG error and is returned
    // unchanged when nothing beats bound2.
    u32 bound2 = std::min(startError, bound), result = startError;
    FillHModeTables(image, width, x, y, std::is_same_v<typename M::W, SPerceptualWeights>, t);
    Enumerate(t, bound2, result, best1, best2);

    u8 colours[6] = {u8(best1 >> 8), u8((best1 >> 4) & 15), u8(best1 & 15),
                     u8(best2 >> 8), u8((best2 >> 4) & 15), u8(best2 & 15)};
    u8 distance = 0;
    u32 raster = 0;
    // Indices are chosen afresh for the found colours; Choose's error is not used, and the
    // search's result is what is returned.
    M::Choose(image, width, x, y, colours, distance, raster);
    // The colour order carries the distance's low bit; swapping moves every index to the other colour.
    if (bool(distance & 1) != (best1 >= best2)) {
        std::swap(best1, best2);
        raster ^= 0xAAAAAAAAu;
    }
    hWord = best1 << 14 | best2 << 2 | ((distance >> 1) & 3);
    low = RasterToETCIndices(raster);
    return result;
}

} // namespace

// Each table has 128 entries per row: 4096 colours, 256 red-green pairs and 16 reds.
bool SHModeTables::Allocate()
{
    colour = MakeScratch<u32>(4096 * 128);
    redGreen = MakeScratch<u32>(256 * 128);
    red = MakeScratch<u32>(16 * 128);
    // If any allocation fails, all three are reset to empty and the call returns false.
    if (colour && redGreen && red)
        return true;
    *this = SHModeTables();
    return false;
}

void BuildHColourTable(const u8 block[64], u32 c, u32* table)
{
    // block holds 4 bytes per pixel; row c starts at c × 128.
    BuildRow<SPlainWeights, 3>(c, table + c * 128, [&](u32 p) { return block + 4 * p; });
}
void BuildHRedGreenTable(const u8* image, i32 width, i32 x, i32 y, u32 c, u32* table)
{
    BuildFromImage<SPlainWeights, 2>(image, width, x, y, c, table);
}
void BuildHRedTable(const u8* image, i32 width, i32 x, i32 y, u32 c, u32* table)
{
    BuildFromImage<SPlainWeights, 1>(image, width, x, y, c, table);
}

void FillHModeTables(const u8* image, i32 width, i32 x, i32 y, bool perceptual, SHModeTables& tables)
{
    if (perceptual)
        Fill<SPerceptualWeights>(image, width, x, y, tables);
    else
        Fill<SPlainWeights>(image, width, x, y, tables);
}

u32 HRedBound(const u32 pair[2], const u32* redTable, u32 bound) { return PairBound<8, true>(pair, redTable, bound); }
u32 HRedGreenBound(const u32 pair[2], const u32* redGreenTable, u32 bound)
{
    return PairBound<4, true>(pair, redGreenTable, bound);
}
u32 HColourError(const u32 pair[2], const u32* colourTable, u32 bound)
{
    return PairBound<0, false>(pair, colourTable, bound);
}

u32 SearchHModeExhaustivePerceptual(const u8* image, i32 width, i32 x, i32 y, u32& hWord, u32& low, u32 bound,
                                    SHModeTables& tables)
{
    return Search<SPerceptualH>(image, width, x, y, hWord, low, bound, tables);
}

u32 SearchHModeExhaustive(const u8* image, i32 width, i32 x, i32 y, u32& hWord, u32& low, u32 bound,
                          SHModeTables& tables)
{
    return Search<SPlainH>(image, width, x, y, hWord, low, bound, tables);
}

} // namespace xqftexture::etc
