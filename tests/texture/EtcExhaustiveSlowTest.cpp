// Brute-force proofs that the exhaustive searches find their optimum: every colour, pair or triple of
// a mode is tried in the searches' order on a few blocks. Seconds each in an optimised build.
#include "ETC/EtcDrivers.h"
#include "ETC/EtcEtc1Search.h"
#include "ETC/EtcFastEtc1.h"
#include "ETC/EtcHMode.h"
#include "ETC/EtcHSearch.h"
#include "ETC/EtcMetrics.h"
#include "ETC/EtcPlanarSearch.h"
#include "ETC/EtcPlanes.h"
#include "ETC/EtcTSearch.h"
#include "ETC/EtcTTables.h"

#include "EtcTestBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

using namespace xqftexture;
using namespace xqftexture::etc;

namespace {

using namespace etctest;

// The half errors of every colour of a channel depth, by the half-block table search.
std::vector<std::array<u32, 4>> AllHalfErrors(const Block& image, u32 bits)
{
    // Each table entry is one quantised colour, n = (r * levels + g) * levels + b, so 16³ = 4,096
    // entries at 4 bits and 32³ = 32,768 at 5 bits.
    const u32 levels = 1u << bits;
    std::vector<std::array<u32, 4>> errors(levels * levels * levels);
    for (u32 n = 0; n < errors.size(); ++n) {
        // Splits n into its channels with red as the highest digit; for example, at 4 bits n = 291
        // gives (1, 2, 3).
        const u32 q[3] = {n / (levels * levels), (n / levels) % levels, n % levels};
        u8 c[3];
        for (u32 ch = 0; ch < 3; ++ch)
            c[ch] = u8(bits == 4 ? Expand4(q[ch]) : Expand5(q[ch]));
        u32 t, m, l;
        // The four halves are top and bottom (4 x 2 at rows 0 and 2) and left and right (2 x 4 at
        // columns 0 and 2). This order is what h indexes later. The table, msb and lsb outputs are
        // thrown away; only the errors are kept.
        errors[n] = {u32(FindHalfBlockTable4x2(image.data(), 4, 0, 0, c, t, m, l)),
                     u32(FindHalfBlockTable4x2(image.data(), 4, 0, 2, c, t, m, l)),
                     u32(FindHalfBlockTable2x4(image.data(), 4, 0, 0, c, t, m, l)),
                     u32(FindHalfBlockTable2x4(image.data(), 4, 2, 0, c, t, m, l))};
    }
    return errors;
}

TEST(EtcExhaustiveSlow, Etc1IndividualAndDifferentialAreOptimal)
{
    std::mt19937 random(51);
    SDifferentialTables tables;
    ASSERT_TRUE(tables.Allocate());
    for (int n = 0; n < 4; ++n) {
        const Block image = RandomBlock(random, n % 2 ? 30 : 100);
        // Individual: each half's least error over the 4,096 colours; the better layout.
        const auto individual = AllHalfErrors(image, 4);
        // Starts at ~0u so that the first colour's error always replaces it.
        u32 least[4] = {~0u, ~0u, ~0u, ~0u};
        for (const auto& e : individual)
            for (u32 h = 0; h < 4; ++h)
                least[h] = std::min(least[h], e[h]);
        // Each half takes its own best colour independently. The optimum is the better of the
        // stacked layout (top + bottom) and the side by side layout (left + right).
        const u32 optimum = std::min(least[0] + least[1], least[2] + least[3]);
        u32 high = 0, low = 0, seedHigh = 0, seedLow = 0;
        SIndividualAverage seed{};
        // The search starts from the average seed. The expected value is the lesser of the seed's
        // error and the brute-force optimum.
        const u32 seedError = CompressETC1IndividualAverage(image.data(), 4, 0, 0, seedHigh, seedLow, seed);
        const u32 found = SearchETC1IndividualExhaustive(image.data(), 4, 0, 0, high, low, kMaxPlainError);
        EXPECT_EQ(found, std::min(optimum, seedError)) << "block " << n;

        // Differential: every colour 1 with every colour 2 within -4..3, stacked before side by side.
        const auto halves = AllHalfErrors(image, 5);
        SDifferentialAverage dseed{};
        // Like the search, the brute force starts from the differential seed's error and word.
        // Only a strictly smaller error replaces it, so on ties the earliest candidate stays.
        u32 best = CompressETC1DifferentialAverage(image.data(), 4, 0, 0, seedHigh, seedLow, dseed),
            bestHigh = seedHigh;
        // Colour 1 is enumerated as 5:5:5, with red in bits 10 to 14; this is the same index that
        // AllHalfErrors uses at 5 bits.
        for (u32 j1 = 0; j1 < 32768; ++j1) {
            const i32 r1 = i32(j1 >> 10), g1 = i32((j1 >> 5) & 31), b1 = i32(j1 & 31);
            // Colour 2 ranges over colour 1 - 4 to colour 1 + 3, clamped to 0..31. This is the
            // 3-bit signed delta. For example, r1 = 2 gives r2 = 0..5.
            for (i32 r2 = std::max(r1 - 4, 0); r2 <= std::min(r1 + 3, 31); ++r2)
                for (i32 g2 = std::max(g1 - 4, 0); g2 <= std::min(g1 + 3, 31); ++g2)
                    for (i32 b2 = std::max(b1 - 4, 0); b2 <= std::min(b1 + 3, 31); ++b2) {
                        const u32 j2 = u32((r2 * 32 + g2) * 32 + b2);
                        // The stacked layout (flip 1) is tried before side by side (flip 0), so
                        // when the two tie the stacked one is kept.
                        for (u32 flip : {1u, 0u}) {
                            const u32 e = flip ? halves[j1][0] + halves[j2][1] : halves[j1][2] + halves[j2][3];
                            if (e < best) {
                                best = e;
                                // Bases go in bits 27, 19 and 11 and 3-bit two's-complement deltas
                                // in bits 24, 16 and 8 (a delta of -4 packs as 4). Bit 1 is the
                                // differential flag and bit 0 is flip.
                                bestHigh = u32(r1) << 27 | u32((r2 - r1) & 7) << 24 | u32(g1) << 19 |
                                           u32((g2 - g1) & 7) << 16 | u32(b1) << 11 | u32((b2 - b1) & 7) << 8 | 2 |
                                           flip;
                            }
                        }
                    }
        }
        EXPECT_EQ(SearchETC1DifferentialExhaustive(image.data(), 4, 0, 0, high, low, kMaxPlainError, tables), best)
            << "block " << n;
        // The mask keeps the colours, deltas, differential bit and flip, and drops bits 2 to 7.
        // The search must therefore pick the same first pair in this order, not just reach the
        // same error.
        EXPECT_EQ(high & 0xFFFFFF03u, bestHigh) << "block " << n << ": the first pair of least error";
    }
}

TEST(EtcExhaustiveSlow, TModeSearchIsOptimal)
{
    std::mt19937 random(53);
    for (const Block& image : {RandomBlock(random, 50), RandomBlock(random, 120)}) {
    u8 block[64];
    GatherBlockArray(image.data(), 4, 0, 0, block);
    // The loop below reads 128 split entries per colour (8 distances of 16 pixels) and 16 lone
    // entries per colour.
    std::vector<u32> split(4096 * kSplitEntries), lone(4096 * kLoneEntries);
    for (u32 c = 0; c < 4096; ++c) {
        BuildTColourSplitTable(block, c, split.data());
        BuildTColourLoneTable(block, c, lone.data());
    }
    u32 best = ~0u, bestSplit = 0, bestLone = 0;
    // s is the split colour and l is the lone colour, both 12-bit. Every pair is tried, 16.7
    // million in all.
    for (u32 s = 0; s < 4096; ++s) // the search's order: channels of both colours interleaved
        for (u32 l = 0; l < 4096; ++l) {
            u32 e = ~0u;
            // For each distance k, every pixel takes the nearer of its split paint and the lone
            // colour. The pair's error is the least sum over the 8 distances.
            for (u32 k = 0; k < 8; ++k) {
                u32 sum = 0;
                for (u32 p = 0; p < 16; ++p)
                    sum += std::min(split[s * 128 + 16 * k + p], lone[l * 16 + p]);
                e = std::min(e, sum);
            }
            // Interleaves the 4-bit channels from high to low: s red, l red, s green, l green, s
            // blue, l blue. For example, s = 0x123 and l = 0x456 give 0x142536.
            const u64 order = u64(s >> 8) << 20 | u64(l >> 8) << 16 | u64((s >> 4) & 15) << 12 |
                              u64((l >> 4) & 15) << 8 | u64(s & 15) << 4 | (l & 15);
            const u64 bestOrder = u64(bestSplit >> 8) << 20 | u64(bestLone >> 8) << 16 |
                                  u64((bestSplit >> 4) & 15) << 12 | u64((bestLone >> 4) & 15) << 8 |
                                  u64(bestSplit & 15) << 4 | (bestLone & 15);
            // When errors tie, the pair that comes earlier in the search's order wins, so the
            // expected word is unique.
            if (e < best || (e == best && order < bestOrder))
                best = e, bestSplit = s, bestLone = l;
        }
    SExhaustiveScratch scratch;
    ASSERT_TRUE(scratch.Allocate(true));
    u32 word = 0, low = 0;
    const u32 found = SearchTModeExhaustive(image.data(), 4, 0, 0, word, low, ~0u, scratch.tModes);
    EXPECT_EQ(found, best);
    // Dropping the 3 low bits leaves the lone colour in bits 12 to 23, above the split colour.
    EXPECT_EQ(word >> 3, bestLone << 12 | bestSplit);
    }
}

TEST(EtcExhaustiveSlow, HModeSearchIsOptimal)
{
    std::mt19937 random(55);
    const Block image = RandomBlock(random, 50);
    u8 block[64];
    GatherBlockArray(image.data(), 4, 0, 0, block);
    // 128 entries per colour: 8 distances of 16 pixels.
    std::vector<u32> table(4096 * 128);
    for (u32 c = 0; c < 4096; ++c)
        BuildHColourTable(block, c, table.data());
    u32 best = ~0u;
    for (u32 c1 = 0; c1 < 4096; ++c1)
        for (u32 c2 = c1 + 1; c2 < 4096; ++c2) {
            u32 e = ~0u;
            for (u32 k = 0; k < 8; ++k) {
                u32 sum = 0;
                for (u32 p = 0; p < 16; ++p)
                    sum += std::min(table[c1 * 128 + 16 * k + p], table[c2 * 128 + 16 * k + p]);
                e = std::min(e, sum);
            }
            best = std::min(best, e);
        }
    SExhaustiveScratch scratch;
    ASSERT_TRUE(scratch.Allocate(true));
    u32 word = 0, low = 0;
    EXPECT_EQ(SearchHModeExhaustive(image.data(), 4, 0, 0, word, low, ~0u, scratch.hModes), best);
}

TEST(EtcExhaustiveSlow, PlanarGreenChannelIsOptimal)
{
    std::mt19937 random(57);
    const Block image = RandomBlock(random, 20);
    SExhaustiveScratch scratch;
    ASSERT_TRUE(scratch.Allocate(true));
    u32 w1 = 0, w2 = 0;
    SearchPlanarExhaustive(image.data(), 4, 0, 0, w1, w2, ~0u, ~0u, ~0u, ~0u, scratch.planar);
    // Green has 7-bit fields, 128³ triples, which is why this runs only in the slow test.
    const std::array<u32, 3> pick = PlanarChannelBruteForce(image, 1);
    // Green's fields: O is w1 bits 19 to 25, H is w1 bits 0 to 6, and V is w2 bits 13 to 19.
    EXPECT_EQ((w1 >> 19) & 127, pick[0]);
    EXPECT_EQ(w1 & 127, pick[1]);
    EXPECT_EQ((w2 >> 13) & 127, pick[2]);
}

} // namespace
