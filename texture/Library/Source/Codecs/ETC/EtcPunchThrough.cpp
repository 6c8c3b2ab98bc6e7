// Punch-through compressors and measures.
#include "EtcPunchThrough.h"

#include "EtcCluster.h"
#include "EtcFastEtc1.h"
#include "EtcPaintChoice.h"
#include "EtcPlanes.h"
#include "EtcTables.h"

#include <algorithm>

namespace xqftexture::etc {

// Sums squared RGB differences over the 4×4 block at (x0, y0), counting only pixels whose alpha is
// above 128; an all-transparent block gives 0.
double PunchThroughBlockError(const u8* rgb, const u8* decodedRgb, const u8* alpha, i32 stride, i32 x0, i32 y0)
{
    double error = 0;
    for (i32 y = 0; y < 4; ++y)
        for (i32 x = 0; x < 4; ++x) {
            // Stride is in pixels, with RGB packed three bytes per pixel and alpha one byte per
            // pixel.
            const i64 at = i64(y0 + y) * stride + x0 + x;
            if (alpha[at] <= 128)
                continue;
            const i32 dr = rgb[3 * at] - decodedRgb[3 * at], dg = rgb[3 * at + 1] - decodedRgb[3 * at + 1],
                      db = rgb[3 * at + 2] - decodedRgb[3 * at + 2];
            error += double(dr * dr + dg * dg + db * db);
        }
    return error;
}

// Reports true at the first pixel with alpha below 128.
bool BlockHasTransparency(const u8* alpha, i32 x0, i32 y0, i32 stride)
{
    for (i32 y = 0; y < 4; ++y)
        for (i32 x = 0; x < 4; ++x)
            if (alpha[i64(y0 + y) * stride + x0 + x] < 128)
                return true;
    return false;
}

i32 CompressPunchThroughDifferential(u8 transparent, const u8* rgb, const u8* alpha, i32 stride, u32 x0, u32 y0,
                                     u32& high, u32& low)
{
    // Set by the first flip unconditionally; the second flip replaces it only with a strictly
    // smaller error, so ties keep flip 0.
    i32 bestError = 0;
    for (u32 flip = 0; flip < 2; ++flip) {
        // The halves: columns 0-1 and 2-3, or rows 0-1 and 2-3; pixels column by column.
        const u32 columns = flip ? 4 : 2, rows = flip ? 2 : 4;
        u32 q[2][3];
        u8 colour[2][3];
        for (u32 half = 0; half < 2; ++half) {
            // Flip 0 places the halves side by side (x offset 0 or 2), flip 1 one above the other
            // (y offset 0 or 2).
            const u32 hx = x0 + (flip ? 0 : 2 * half), hy = y0 + (flip ? 2 * half : 0);
            float weights = 0, sum[3] = {0, 0, 0};
            for (u32 x = 0; x < columns; ++x)
                for (u32 y = 0; y < rows; ++y) {
                    const i64 at = i64(hy + y) * stride + hx + x;
                    // The tiny weight keeps the total above zero, so an all-transparent half still
                    // gets a plain average rather than a division by zero.
                    const float w = alpha[at] >= 128 ? 1.0f : 0.0001f; // transparent pixels barely count
                    weights += w;
                    for (u32 c = 0; c < 3; ++c)
                        sum[c] += w * float(rgb[3 * at + c]);
                }
            const float avg[3] = {sum[0] / weights, sum[1] / weights, sum[2] / weights};
            QuantiseColourBalanced555(avg, q[half], colour[half]);
        }
        for (u32 c = 0; c < 3; ++c) {
            // The second colour is stored as a 3-bit signed delta, so it is pulled to within −4..3
            // of the first: codes 10 and 16 give delta 3 and a second code of 13.
            const i32 delta = std::clamp(i32(q[1][c]) - i32(q[0][c]), -4, 3);
            q[1][c] = u32(i32(q[0][c]) + delta);
            colour[1][c] = u8(Expand5(q[1][c]));
        }
        i32 error = 0;
        u32 codeword[2] = {0, 0}, msbs = 0, lsbs = 0;
        for (u32 half = 0; half < 2; ++half) {
            const u32 hx = x0 + (flip ? 0 : 2 * half), hy = y0 + (flip ? 2 * half : 0);
            // Above any half's error: one pixel can err by at most 3 × 255² = 195075, the pixel
            // sentinel 390150 is twice that, and this one is eight times the pixel sentinel.
            i32 halfBest = 3121200;
            u32 halfMsb = 0, halfLsb = 0;
            // Each of the eight codewords reads row 2t of ETCModifierTable.
            for (u32 t = 0; t < 8; ++t) {
                i32 sum = 0;
                u32 msb = 0, lsb = 0;
                for (u32 x = 0; x < columns; ++x)
                    for (u32 y = 0; y < rows; ++y) {
                        const i64 at = i64(hy + y) * stride + hx + x;
                        // Pixels are numbered column by column within the block, 4x + y, matching
                        // the bit planes built below.
                        const u32 pixel = 4 * (hx - x0 + x) + (hy - y0 + y); // the pixel number in the block
                        // Pixels with alpha below 128 add no error and keep value 2.
                        u32 value = 2;                                     // transparent: no cost
                        if (alpha[at] >= 128) {
                            i32 pixelBest = 390150;
                            for (u32 column = 0; column < 4; ++column) {
                                if (transparent && column == 1)
                                    continue; // index value 2 is the transparent one
                                // In transparent mode the third column paints the base colour
                                // itself instead of adding its table modifier.
                                const i32 m = transparent && column == 2 ? 0 : ETCModifierTable[2 * t][column];
                                i32 e = 0;
                                for (u32 c = 0; c < 3; ++c) {
                                    // Each channel is clamped on its own before differencing.
                                    const i32 d = std::clamp(colour[half][c] + m, 0, 255) - rgb[3 * at + c];
                                    e += d * d;
                                }
                                if (e < pixelBest)
                                    pixelBest = e, value = ETCScramble[column];
                            }
                            sum += pixelBest;
                        }
                        // The two-bit index is split into a high-bit plane and a low-bit plane,
                        // one bit per pixel in each.
                        msb |= (value >> 1) << pixel;
                        lsb |= (value & 1) << pixel;
                    }
                if (sum < halfBest)
                    halfBest = sum, codeword[half] = t, halfMsb = msb, halfLsb = lsb;
            }
            error += halfBest;
            msbs |= halfMsb;
            lsbs |= halfLsb;
        }
        if (flip == 0 || error < bestError) {
            bestError = error;
            // Base codes sit at bits 27, 19 and 11, each with its 3-bit delta three bits below (a
            // delta of −1 becomes 7). The codewords follow at bits 5 and 2, bit 1 is set only when
            // transparent is zero, and the flip goes in bit 0.
            high = q[0][0] << 27 | ((q[1][0] - q[0][0]) & 7) << 24 | q[0][1] << 19 | ((q[1][1] - q[0][1]) & 7) << 16 |
                   q[0][2] << 11 | ((q[1][2] - q[0][2]) & 7) << 8 | codeword[0] << 5 | codeword[1] << 2 |
                   u32(transparent ? 0 : 2) | flip;
            // The high-bit plane goes in the upper 16 bits and the low-bit plane in the lower 16.
            low = msbs << 16 | lsbs;
        }
    }
    return bestError;
}

// Clusters the block into two colours, quantises them, then tries each in turn as the lone colour
// and keeps the order with the lower paint error.
void CompressPunchThroughT(const u8* rgb, const u8* alpha, u32 stride, u32 x0, u32 y0, u32& t59, u32& low)
{
    u8 centres[6], colours[6];
    ClusterTwoColours(rgb, i32(stride), i32(x0), i32(y0), centres);
    // The quantised channels are 4-bit levels, as the ×17 widening and the 4-bit fields of t59
    // show.
    QuantiseColourPair(4, 4, 4, centres, colours);
    // The clustered order, then swapped; within each the distances; a candidate replaces the best only
    // with a strictly smaller error. Alpha 0 takes paint 2 at no cost.
    double best = kPaintSentinel;
    u32 bestOrder = 0, bestRaster = 0;
    u8 bestDistance = 0;
    for (u32 order = 0; order < 2; ++order) {
        const u8* lone = colours + 3 * order;
        const u8* split = colours + 3 * (1 - order);
        // ×17 maps levels 0..15 onto 0..255; for example, 8 becomes 136.
        const i32 lone8[3] = {lone[0] * 17, lone[1] * 17, lone[2] * 17},
                  split8[3] = {split[0] * 17, split[1] * 17, split[2] * 17};
        u8 distance = 0;
        u32 raster = 0;
        const double error = ChoosePaints<double>(rgb, i32(stride), i32(x0), i32(y0), alpha, distance, raster,
                                                  TPaints(lone8, split8), PaintErrorPlain, [](u32) { return 2; });
        // Strict comparison keeps the clustered order on ties.
        if (error < best)
            best = error, bestOrder = order, bestDistance = distance, bestRaster = raster;
    }
    const u8* c1 = colours + 3 * bestOrder;
    const u8* c2 = colours + 3 * (1 - bestOrder);
    // The lone colour's red, green and blue go in bits 23–26, 19–22 and 15–18, the other colour in
    // 11–14, 7–10 and 3–6, and the 3-bit distance index in bits 0–2.
    t59 = (u32(c1[0]) << 20 | u32(c1[1]) << 16 | u32(c1[2]) << 12 | u32(c2[0]) << 8 | u32(c2[1]) << 4 | c2[2]) << 3 |
          bestDistance;
    low = RasterToETCIndices(bestRaster);
}

} // namespace xqftexture::etc
