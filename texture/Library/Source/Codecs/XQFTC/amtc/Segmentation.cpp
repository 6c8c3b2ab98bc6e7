// Regions of similar colour in a block's window.
#include "AmtcSupport.h"
#include "BlockSetUp.h"

namespace xqftexture::amtc {
namespace {

// Sums the squared second difference a - 2b + c over all four channels, so it is 0 when b lies
// midway between a and c on every channel (for example 10, 20, 30).
u32 SecondDifferenceSq(const SRgba& a, const SRgba& b, const SRgba& c)
{
    u32 sum = 0;
    for (int i = 0; i < 4; ++i) {
        const i32 d = i32(a.c[i]) - 2 * i32(b.c[i]) + i32(c.c[i]);
        sum += u32(d * d);
    }
    return sum;
}

} // namespace

// Fills regions over the 8-connected neighbours, writing each pixel's region index to labels and
// listing the pixels region by region, in discovery order, in order; returns the region count.
int SegmentWindow(const SRgba* window, const AmtcParams& params, u8* labels, u8* order)
{
    constexpr u8 kUnlabelled = 255;
    const int width = params.windowWidth, height = params.windowHeight, pixels = width * height;
    // A pixel is flat across (down) when it lies on a straight ramp with its neighbours; border
    // pixels take the flags of their inner neighbour.
    bool flatAcross[kMaxWindowPixels], flatDown[kMaxWindowPixels];
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            // Edge columns and rows take the triple centred on their inner neighbour: c = 0 uses
            // columns 0, 1, 2, the same as c = 1.
            const int cc = c < 1 ? 1 : c > width - 2 ? width - 2 : c;
            const int rr = r < 1 ? 1 : r > height - 2 ? height - 2 : r;
            const SRgba* row = window + r * width;
            // Below 17 lets one channel deviate by up to 4 (16) but not 5 (25).
            flatAcross[r * width + c] = SecondDifferenceSq(row[cc - 1], row[cc], row[cc + 1]) < 17;
            flatDown[r * width + c] = SecondDifferenceSq(window[(rr - 1) * width + c], window[rr * width + c],
                                                         window[(rr + 1) * width + c]) < 17;
        }

    std::memset(labels, kUnlabelled, u64(pixels));
    int regions = 0, ordered = 0;
    u8 stack[kMaxWindowPixels];
    // Seeds go in raster order, and each unlabelled seed opens the next label, so labels run from
    // 0 to regions - 1.
    for (int seed = 0; seed < pixels; ++seed) {
        if (labels[seed] != kUnlabelled)
            continue;
        const u8 label = u8(regions++);
        labels[seed] = label;
        order[ordered++] = u8(seed);
        int top = 0;
        stack[top++] = u8(seed);
        while (top > 0) {
            const int at = stack[--top], r = at / width, c = at % width;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    const int nr = r + dr, nc = c + dc;
                    if ((dr | dc) == 0 || nr < 0 || nr >= height || nc < 0 || nc >= width)
                        continue;
                    const int n = nr * width + nc;
                    if (labels[n] != kUnlabelled)
                        continue;
                    // Diagonal steps join only on close colour, while straight steps also join
                    // when the neighbour is flat along that step's direction.
                    const bool joins = ColourDistanceSq(window[at], window[n]) <= 16 || (dr == 0 && flatAcross[n]) ||
                                       (dc == 0 && flatDown[n]);
                    if (!joins)
                        continue;
                    // Labelling on push keeps each pixel from entering the stack more than once.
                    labels[n] = label;
                    order[ordered++] = u8(n);
                    stack[top++] = u8(n);
                }
        }
    }
    return regions;
}

} // namespace xqftexture::amtc
