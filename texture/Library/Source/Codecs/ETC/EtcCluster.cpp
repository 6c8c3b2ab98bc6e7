// LBG two-colour clustering and the T-mode candidates built on it.
#include "EtcCluster.h"

#include "EtcPaintChoice.h"
#include "EtcPlanes.h"
#include "EtcTables.h"

#include <algorithm>
#include <cmath>

namespace xqftexture::etc {

namespace {

// What a clustering member changes: its space and distance, and whether it restarts when the error
// stops changing.
enum class ESpace { Decorrelated, DecorrelatedNoIntensity, RGBDouble, RGBInteger };

// Scale factors of the orthonormal decorrelating transform and its inverse in Cluster.
const double kSqrt2 = std::sqrt(2.0), kSqrt3 = std::sqrt(3.0), kSqrt6 = std::sqrt(6.0);

// Half away from zero, as the centres are rounded.
double RoundHalfAway(double v) { return v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5); }

struct SPoint {
    double c[3];
};

// Squared distance in the chosen space. Decorrelated halves the intensity term, while NoIntensity
// drops it, so only the two chroma axes separate the clusters. The RGB spaces round the centre
// first: RGBDouble squares double differences, and RGBInteger truncates both sides to integers
// before squaring.
double Distance(ESpace space, const SPoint& p, const SPoint& centre)
{
    switch (space) {
    case ESpace::Decorrelated: {
        const double d0 = p.c[0] - centre.c[0], d1 = p.c[1] - centre.c[1], d2 = p.c[2] - centre.c[2];
        return 0.5 * d0 * d0 + d1 * d1 + d2 * d2;
    }
    case ESpace::DecorrelatedNoIntensity: {
        const double d1 = p.c[1] - centre.c[1], d2 = p.c[2] - centre.c[2];
        return d1 * d1 + d2 * d2;
    }
    case ESpace::RGBDouble: {
        const double d0 = p.c[0] - RoundHalfAway(centre.c[0]), d1 = p.c[1] - RoundHalfAway(centre.c[1]),
                     d2 = p.c[2] - RoundHalfAway(centre.c[2]);
        return d0 * d0 + d1 * d1 + d2 * d2;
    }
    case ESpace::RGBInteger:
    default: {
        const i32 d0 = i32(p.c[0]) - i32(RoundHalfAway(centre.c[0])),
                  d1 = i32(p.c[1]) - i32(RoundHalfAway(centre.c[1])),
                  d2 = i32(p.c[2]) - i32(RoundHalfAway(centre.c[2]));
        return double(d0 * d0 + d1 * d1 + d2 * d2);
    }
    }
}

// Clamps to 0..255 and then rounds half away: 127.5 becomes 128 and -3 becomes 0.
u8 ToByte(double v) { return u8(RoundHalfAway(std::clamp(v, 0.0, 255.0))); }

// Two-means clustering of the 4x4 block at (x, y) in a 3-byte-per-pixel image of the given width.
// The two centres are written as bytes, centre 0 in colours[0..2]. The generator is reseeded with
// 10000 on every call, so equal input gives equal output. Up to 10 attempts from random start
// centres run up to 10 assign-and-update iterations each, and the centres with the lowest error
// over all attempts are kept.
void Cluster(const u8* pixels, i32 width, i32 x, i32 y, u8 colours[6], ESpace space, bool restarting)
{
    CClusterRandom random(10000);
    const bool decorrelated = space == ESpace::Decorrelated || space == ESpace::DecorrelatedNoIntensity;
    SPoint points[16];
    // Bounding box of the points in the working space, over which the random start centres are
    // spread.
    double lo[3] = {512, 512, 512}, hi[3] = {-512, -512, -512};
    for (i32 j = 0, n = 0; j < 4; ++j)
        for (i32 i = 0; i < 4; ++i, ++n) { // row by row: the order of every sum below
            const u8* p = pixels + (i64(y + j) * width + x + i) * 3;
            const double r = p[0], g = p[1], b = p[2];
            if (decorrelated)
                points[n] = {{(r + g + b) / kSqrt3, (r - g) / kSqrt2, (r + g - 2 * b) / kSqrt6}};
            else
                points[n] = {{r, g, b}};
            for (u32 c = 0; c < 3; ++c)
                lo[c] = std::min(lo[c], points[n].c[c]), hi[c] = std::max(hi[c], points[n].c[c]);
        }
    // previousError is not reset between attempts, so the first iteration of a restart is compared
    // with the last error of the attempt before it.
    double bestError = 12582912, previousError = 12582912;
    SPoint best[2] = {};
    bool restart = true;
    for (u32 attempt = 0; restart && attempt < 10; ++attempt) {
        restart = false;
        SPoint centre[2];
        for (SPoint& ct : centre)
            for (u32 c = 0; c < 3; ++c)
                ct.c[c] = random.Next() / 32767.0 * (hi[c] - lo[c]) + lo[c];
        bool going = true;
        for (u32 iteration = 0; going && iteration < 10; ++iteration) {
            double error = 0, sum[2][3] = {};
            u32 count0 = 0;
            for (const SPoint& p : points) {
                const double d0 = Distance(space, p, centre[0]), d1 = Distance(space, p, centre[1]);
                const u32 k = d1 > d0 ? 0 : 1; // a tie goes to centre 1
                error += k == 0 ? d0 : d1;
                count0 += k == 0;
                for (u32 c = 0; c < 3; ++c)
                    sum[k][c] += p.c[c];
            }
            // A zero error ends the attempt without a restart. An unchanged error ends it too, but
            // restarts only when restarting is set.
            if (error == 0) {
                going = false;
            } else if (error == previousError) {
                going = false;
                restart = restarting;
            }
            previousError = error;
            // Recorded before the centres move, so best holds the centres that produced bestError;
            // an equal error keeps the earlier centres.
            if (bestError > error) {
                bestError = error;
                best[0] = centre[0], best[1] = centre[1];
            }
            // An empty cluster would divide by zero in the update, so the attempt stops and always
            // restarts, whatever restarting says.
            if (count0 == 0 || count0 == 16) {
                going = false;
                restart = true;
            } else {
                for (u32 c = 0; c < 3; ++c) {
                    centre[0].c[c] = sum[0][c] / count0;
                    centre[1].c[c] = sum[1][c] / (16 - count0);
                }
            }
        }
    }
    for (u32 k = 0; k < 2; ++k) {
        const double* c = best[k].c;
        if (decorrelated) {
            // With i = s / 3, c1 = (r - g) / 2 and c2 = (r + g - 2b) / 6, the sums i + c1 + c2, i
            // - c1 + c2 and i - 2c2 give back r, g and b exactly.
            const double i = c[0] / kSqrt3, c1 = c[1] / kSqrt2, c2 = c[2] / kSqrt6;
            colours[3 * k] = ToByte(i + c1 + c2);
            colours[3 * k + 1] = ToByte(i - c1 + c2);
            colours[3 * k + 2] = ToByte(i - 2 * c[2] / kSqrt6);
        } else {
            for (u32 ch = 0; ch < 3; ++ch)
                colours[3 * k + ch] = ToByte(c[ch]);
        }
    }
}

// The metrics of the T-mode evaluation: the perceptual one in 32-bit integers, the plain one with
// integer pixel errors summed as doubles.
struct SPerceptualT {
    using Sum = u32;
    static u32 Error(i32 dr, i32 dg, i32 db) { return PaintErrorPerceptual(dr, dg, db); }
};
struct SPlainT {
    using Sum = double;
    static u32 Error(i32 dr, i32 dg, i32 db) { return PaintErrorPlain(dr, dg, db); }
};

template <class Metric>
typename Metric::Sum EvaluateOneOrder(const u8* pixels, i32 width, i32 x, i32 y, const u8 colours[6], u8& distance,
                                      u32& raster)
{
    // The colours are 4-bit values, and * 17 extends them to 8 bits (9 becomes 153).
    const i32 lone[3] = {colours[0] * 17, colours[1] * 17, colours[2] * 17};
    const i32 split[3] = {colours[3] * 17, colours[4] * 17, colours[5] * 17};
    // distance and raster receive the chosen distance index and the per-pixel paint assignment.
    return ChoosePaints<typename Metric::Sum>(pixels, width, x, y, nullptr, distance, raster, TPaints(lone, split),
                                              Metric::Error, NoTransparentSlot);
}

template <class Metric>
typename Metric::Sum EvaluateBothOrders(const u8* pixels, i32 width, i32 x, i32 y, u8 colours[6], u8& distance,
                                        u32& raster)
{
    // First evaluates with the first triple as the lone colour, then swaps the triples in place
    // and evaluates again.
    typename Metric::Sum best = EvaluateOneOrder<Metric>(pixels, width, x, y, colours, distance, raster);
    std::swap_ranges(colours, colours + 3, colours + 3);
    u8 swappedDistance = 0;
    u32 swappedRaster = 0;
    const typename Metric::Sum swapped =
        EvaluateOneOrder<Metric>(pixels, width, x, y, colours, swappedDistance, swappedRaster);
    // The swapped order is kept only when strictly better. On a tie or a worse error the triples
    // are swapped back, so colours always ends in the order whose distance and raster are
    // returned.
    if (swapped < best) {
        best = swapped;
        distance = swappedDistance;
        raster = swappedRaster;
    } else {
        std::swap_ranges(colours, colours + 3, colours + 3); // back to the order passed in
    }
    return best;
}

// Packs three nibbles, so (1, 2, 3) becomes 0x123; values above 15 would spill into the next
// field.
u32 Pack12(const u8* c) { return u32(c[0]) << 8 | u32(c[1]) << 4 | c[2]; }

using ClusterFn = void (*)(const u8*, i32, i32, i32, u8[6]);

// Clusters and quantises the block's colours.
void QuantisedCluster(ClusterFn cluster, const u8* pixels, i32 width, i32 x, i32 y, u8 colours[6])
{
    u8 centres[6];
    cluster(pixels, width, x, y, centres);
    // Quantises to 4 bits per channel, as T colours need.
    QuantiseColourPair(4, 4, 4, centres, colours);
}

// One T candidate: a clustering's colours, quantised to 4 bits and evaluated in both orders.
template <class Error>
struct STCandidate {
    // colours holds the lone and then the split 4-bit triple, in the order chosen by the
    // evaluation.
    u8 colours[6] = {}, distance = 0;
    u32 raster = 0;
    Error error = 0;
    // Clusters and quantises, then lets evaluate pick the colour order and fill distance, raster
    // and error.
    template <class Evaluate>
    STCandidate(const u8* pixels, i32 width, i32 x, i32 y, ClusterFn cluster, Evaluate evaluate)
    {
        QuantisedCluster(cluster, pixels, width, x, y, colours);
        error = evaluate(pixels, width, x, y, colours, distance, raster);
    }
    // The 59-bit T layout (lone colour, split colour, distance) and the low word.
    void Pack(u32& t59, u32& low) const
    {
        // Builds lone12 << 15 | split12 << 3 | distance, which uses 27 bits.
        t59 = (Pack12(colours) << 12 | Pack12(colours + 3)) << 3 | distance;
        low = RasterToETCIndices(raster);
    }
};

} // namespace

void ClusterTwoColours(const u8* pixels, i32 width, i32 x, i32 y, u8 colours[6])
{
    Cluster(pixels, width, x, y, colours, ESpace::Decorrelated, false);
}

void ClusterTwoColoursNoIntensity(const u8* pixels, i32 width, i32 x, i32 y, u8 colours[6])
{
    Cluster(pixels, width, x, y, colours, ESpace::DecorrelatedNoIntensity, false);
}

void ClusterTwoColoursNoIntensityRestarting(const u8* pixels, i32 width, i32 x, i32 y, u8 colours[6])
{
    Cluster(pixels, width, x, y, colours, ESpace::DecorrelatedNoIntensity, true);
}

void ClusterTwoColoursRGBRestarting(const u8* pixels, i32 width, i32 x, i32 y, u8 colours[6])
{
    Cluster(pixels, width, x, y, colours, ESpace::RGBDouble, true);
}

void ClusterTwoColoursRGB(const u8* pixels, i32 width, i32 x, i32 y, u8 colours[6])
{
    Cluster(pixels, width, x, y, colours, ESpace::RGBInteger, false);
}

void QuantiseColourPair(u32 bitsR, u32 bitsG, u32 bitsB, const u8 in[6], u8 out[6])
{
    const u32 bits[3] = {bitsR, bitsG, bitsB};
    for (u32 i = 0; i < 6; ++i) {
        const u32 b = bits[i % 3];
        // Adds half a step and scales to b bits. Example with b = 4: 200 gives 208 * 15 / 255 =
        // 12, 255 gives 263 * 15 / 255 = 15, and 0 gives 0.
        const u32 q = ((in[i] + (1u << (7 - b))) * ((1u << b) - 1)) / 255;
        out[i] = u8(std::min(q, 255u));
    }
}

// The both-orders variants may swap the two colour triples in place, as EvaluateBothOrders
// describes.
u32 EvaluateTModeBothOrdersPerceptual(const u8* pixels, i32 width, i32 x, i32 y, u8 colours[6], u8& distance,
                                      u32& raster)
{
    return EvaluateBothOrders<SPerceptualT>(pixels, width, x, y, colours, distance, raster);
}

double EvaluateTModeBothOrders(const u8* pixels, i32 width, i32 x, i32 y, u8 colours[6], u8& distance, u32& raster)
{
    return EvaluateBothOrders<SPlainT>(pixels, width, x, y, colours, distance, raster);
}

u32 EvaluateTModePerceptual(const u8* pixels, i32 width, i32 x, i32 y, const u8 colours[6], u8& distance,
                            u32& raster)
{
    return EvaluateOneOrder<SPerceptualT>(pixels, width, x, y, colours, distance, raster);
}

double EvaluateTMode(const u8* pixels, i32 width, i32 x, i32 y, const u8 colours[6], u8& distance, u32& raster)
{
    return EvaluateOneOrder<SPlainT>(pixels, width, x, y, colours, distance, raster);
}

u32 FitTModeColoursPerceptual(const u8* pixels, i32 width, i32 x, i32 y, u32& lone12, u32& split12)
{
    const STCandidate<u32> c(pixels, width, x, y, ClusterTwoColours, EvaluateTModeBothOrdersPerceptual);
    // Returns the two quantised colours as packed 12-bit values in the order the evaluation kept.
    lone12 = Pack12(c.colours), split12 = Pack12(c.colours + 3);
    return c.error;
}

double FitTModeColours(const u8* pixels, i32 width, i32 x, i32 y, u32& lone12, u32& split12)
{
    const STCandidate<double> c(pixels, width, x, y, ClusterTwoColours, EvaluateTModeBothOrders);
    lone12 = Pack12(c.colours), split12 = Pack12(c.colours + 3);
    return c.error;
}

double CompressTModeLBGPerceptual(const u8* pixels, i32 width, i32 x, i32 y, u32& t59, u32& low)
{
    const STCandidate<u32> c(pixels, width, x, y, ClusterTwoColours, EvaluateTModeBothOrdersPerceptual);
    c.Pack(t59, low);
    return c.error;
}

double CompressTModeLBG(const u8* pixels, i32 width, i32 x, i32 y, u32& t59, u32& low)
{
    const STCandidate<double> c(pixels, width, x, y, ClusterTwoColours, EvaluateTModeBothOrders);
    c.Pack(t59, low);
    return c.error;
}

// Starts from the no-intensity clustering, then tries the full decorrelated and the RGB
// clusterings. A later candidate replaces the kept one only when strictly better, so ties favour
// the earlier one.
double CompressTModeLBGMulti(const u8* pixels, i32 width, i32 x, i32 y, u32& t59, u32& low)
{
    STCandidate<double> best(pixels, width, x, y, ClusterTwoColoursNoIntensity, EvaluateTModeBothOrders);
    for (ClusterFn cluster : {ClusterTwoColours, ClusterTwoColoursRGB}) {
        const STCandidate<double> c(pixels, width, x, y, cluster, EvaluateTModeBothOrders);
        if (c.error < best.error)
            best = c;
    }
    best.Pack(t59, low);
    return best.error;
}

} // namespace xqftexture::etc
