// The exhaustive qualities on 64 x 64 crops of the image set: kpx/s for ETC1 and ETC2 RGB8 at qualities
// 2 and 3 on one thread and on all threads, the PSNR gain over quality 0 and over etc1tool, and the ms
// per block of each search (plain twins, bounded by the fast ETC2 error as the drivers bound them),
// with the share of the T and H table fills in their searches' time.
//
//   bench_etc_exhaustive [CROP]     default 64
#include "ETC/EtcDrivers.h"
#include "ETC/EtcPlanarFit.h"
#include "EncodeTiming.h"
#include "Etc1Tool.h"
#include "ImageSet.h"
#include "PixelFormat.h"
#include "Psnr.h"
#include "XQFTextureCodecs.h"
#include "XQFTextureEncoders.h"
#include "XQFTextureThreads.h"

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace xqftexture;
using namespace xqftexture::etc;
using xqft::bench::BestSeconds;

namespace {

// Timings of one encode: kilopixels per second on one thread and on all threads, the RGB PSNR of
// the decoded result, and the process CPU seconds spent in each of the two timed runs.
struct SRun {
    double kpxOne = 0, kpxAll = 0, psnr = 0, cpuOne = 0, cpuAll = 0;
};

// Times one encode on one thread, then one with the thread limit at cores, measuring process CPU
// time around each; it then decodes the blocks and takes the PSNR over RGB, with a pixel stride of
// 3 for ETC1 and 4 for ETC2.
SRun Encode(const std::vector<u8>& in, u32 size, u32 id, i32 quality, u32 cores)
{
    // A call with null input and output is used as a size query: its result sizes the block
    // buffer.
    std::vector<u8> blocks(EncodeETCImage(nullptr, 0, nullptr, size, size, id, 0, 0));
    const u32 channels = id == ETC1 ? 3 : 4;
    std::vector<u8> back(u64(size) * size * channels);
    // True only when the encoder writes exactly the full block buffer; BestSeconds gets this as
    // the run's success.
    auto run = [&] {
        return EncodeETCImage(in.data(), in.size(), blocks.data(), size, size, id, quality, 0) == blocks.size();
    };
    SRun r;
    // For a 64 x 64 crop this is 4.096 kpx, so a run of 0.5 s gives 8.19 kpx/s.
    const double kpx = double(size) * size / 1e3;
    SetThreadLimit(1);
    double cpu = xqft::bench::ProcessCpuSeconds();
    r.kpxOne = kpx / BestSeconds(1, run);
    r.cpuOne = xqft::bench::ProcessCpuSeconds() - cpu;
    SetThreadLimit(cores);
    cpu = xqft::bench::ProcessCpuSeconds();
    r.kpxAll = kpx / BestSeconds(1, run);
    r.cpuAll = xqft::bench::ProcessCpuSeconds() - cpu;
    SetThreadLimit(0);
    DecodeETCImage(blocks.data(), blocks.size(), back.data(), size, size, id, 0, 0);
    r.psnr = xqft::test::PsnrRgb(in.data(), channels, back.data(), channels, u64(size) * size);
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    // A non-numeric argument gives 0 from atoi, which leaves no blocks to search.
    const u32 size = argc > 1 ? u32(std::atoi(argv[1])) : 64;
    const u32 cores = std::max(1u, std::thread::hardware_concurrency());
    std::printf("Exhaustive qualities on %ux%u crops, kpx/s on 1 and %u threads, PSNR (RGB)\n", size, size, cores);
    std::printf("%-12s %-6s %8s %8s %7s %8s %9s\n", "image", "mode", "kpx/s 1t", "kpx/s all", "dB", "vs q0", "vs tool");
    double etc1One = 0, etc1All = 0, etc2One = 0, etc2All = 0, cpuOne = 0, cpuAll = 0;
    int images = 0;
    for (const xqft::test::SColourImage& image : xqft::test::ColourImages(size, size)) {
        ++images;
        const std::vector<u8> rgb = image.Rgb();
        double toolPsnr = 0;
        std::vector<u8> toolBlocks, toolBack;
        // Stays 0 when etc1tool is missing, or its encode or decode fails; the "vs tool" column is
        // then left out for this image.
        if (xqft::test::Etc1ToolAvailable() && xqft::test::Etc1ToolEncode(rgb.data(), size, size, toolBlocks).ok &&
            xqft::test::Etc1ToolDecode(toolBlocks, size, size, toolBack).ok)
            toolPsnr = xqft::test::PsnrRgb(rgb.data(), 3, toolBack.data(), 3, u64(size) * size);
        // ETC1 is fed the RGB pixels and ETC2 RGB8 the RGBA ones; quality 0 of the same format is
        // the baseline for the "vs q0" gain.
        for (u32 id : {ETC1, ETC2_RGB}) {
            const std::vector<u8>& in = id == ETC1 ? rgb : image.rgba;
            const SRun q0 = Encode(in, size, id, 0, cores);
            for (i32 quality : {2, 3}) {
                const SRun r = Encode(in, size, id, quality, cores);
                std::printf("%-12s %-4s q%d %8.2f %8.2f %7.2f %+8.2f", image.name.c_str(), id == ETC1 ? "ETC1" : "ETC2",
                            quality, r.kpxOne, r.kpxAll, r.psnr, r.psnr - q0.psnr);
                if (toolPsnr > 0)
                    std::printf(" %+9.2f", r.psnr - toolPsnr);
                std::printf("\n");
                // Only quality 2 enters the means, but the CPU sums take both qualities of both
                // formats.
                if (quality == 2)
                    (id == ETC1 ? etc1One : etc2One) += r.kpxOne, (id == ETC1 ? etc1All : etc2All) += r.kpxAll;
                cpuOne += r.cpuOne, cpuAll += r.cpuAll;
            }
        }
    }
    std::printf("ETC1 q2 mean: %.2f kpx/s on 1 thread, %.2f on %u (%.1fx, goal 6x; goal 5.2 kpx/s on all cores)\n",
                etc1One / images, etc1All / images, cores, etc1All / etc1One);
    std::printf("ETC2 q2 mean: %.2f kpx/s on 1 thread, %.2f on %u (%.1fx)\n", etc2One / images, etc2All / images, cores,
                etc2All / etc2One);

    // Example: on 8 cores, if the all-thread runs used 1.25 times the one-thread CPU time, 8 /
    // 1.25 gives about 6.4x.
    std::printf("CPU time on %u threads / on 1: %.2f, so about %.1fx on %u idle cores\n", cores, cpuAll / cpuOne,
                cores * cpuOne / cpuAll, cores);

    // Each search on every block of the crops, one thread.
    SExhaustiveScratch scratch;
    // The exhaustive searches need this scratch; the bench stops with status 1 if it cannot be
    // allocated.
    if (!scratch.Allocate(true))
        return 1;
    double individual = 0, differential = 0, planar = 0, tSearch = 0, hSearch = 0, tFill = 0, hFill = 0;
    u64 blocks = 0;
    for (const xqft::test::SColourImage& image : xqft::test::ColourImages(size, size)) {
        const std::vector<u8> rgb = image.Rgb();
        std::vector<u8> decoded(rgb.size());
        const i32 w = i32(size);
        // One pass per 4 x 4 block, so a 64 x 64 crop adds 256 blocks to the count.
        for (i32 y = 0; y < w; y += 4)
            for (i32 x = 0; x < w; x += 4, ++blocks) {
                u32 high = 0, low = 0;
                // The fast ETC2 encode of the block gives its error as the bound for every search
                // below, and fills high and low, which the searches then take.
                const u32 bound = u32(CompressETC2BlockFast(rgb.data(), nullptr, decoded.data(), size, size, u32(x),
                                                            u32(y), high, low, ETC2_RGB));
                // Adding 1 makes the lambda's result nonzero whatever error the search returns, so
                // each timing counts as a success.
                individual += BestSeconds(
                    1, [&] { return SearchETC1IndividualExhaustive(rgb.data(), w, x, y, high, low, bound) + 1; });
                differential += BestSeconds(1, [&] {
                    return SearchETC1DifferentialExhaustive(rgb.data(), w, x, y, high, low, bound,
                                                            scratch.differential) +
                           1;
                });
                // The planar search starts from the fitted planar block and its per-channel errors
                // from the decode.
                u32 pa = 0, pb = 0, er = 0, eg = 0, eb = 0;
                FitPlanarBlock(rgb.data(), w, x, y, pa, pb);
                DecodePlanarBlockWithErrors(pa, pb, decoded.data(), w, x, y, rgb.data(), er, eg, eb);
                planar += BestSeconds(1, [&] {
                    SearchPlanarExhaustive(rgb.data(), w, x, y, pa, pb, bound, er, eg, eb, scratch.planar);
                    return true;
                });
                tSearch += BestSeconds(1, [&] {
                    return SearchTModeExhaustive(rgb.data(), w, x, y, high, low, bound, scratch.tModes) + 1;
                });
                hSearch += BestSeconds(1, [&] {
                    return SearchHModeExhaustive(rgb.data(), w, x, y, high, low, bound, scratch.hModes) + 1;
                });
                // The table fills are timed on their own, outside the T and H searches, so their
                // share can be set against the search times below.
                tFill += BestSeconds(1, [&] {
                    FillTModeTables(rgb.data(), w, x, y, false, scratch.tModes);
                    return true;
                });
                hFill += BestSeconds(1, [&] {
                    FillHModeTables(rgb.data(), w, x, y, false, scratch.hModes);
                    return true;
                });
            }
    }
    // Total seconds over all blocks of all crops, turned into milliseconds per block.
    auto ms = [&](double seconds) { return seconds * 1000 / double(blocks); };
    std::printf("\nms per block (plain searches, %llu blocks): individual %.3f, differential %.3f, planar %.3f, T "
                "%.3f, H %.3f\n",
                static_cast<unsigned long long>(blocks), ms(individual), ms(differential), ms(planar), ms(tSearch),
                ms(hSearch));
    // Each fill's share is its time over the time of its own full search on the same blocks.
    std::printf(
        "table fills: T %.3f ms (%.0f%% of the T search), H %.3f ms (%.0f%% of the H search; goal under 30%%)\n",
        ms(tFill), 100 * tFill / tSearch, ms(hFill), 100 * hFill / hSearch);
    std::printf("Published (not measured here): an open reference ETC2 encoder at its highest effort, 5.2 kpx/s\n"
                "(a 768 x 512 photograph in 75.8 s, 39.10 dB); a SIMD encoder's ETC1, the same photograph in 1.02 s\n"
                "at 38.95 dB: the price of the last 0.15 dB.\n");
    return 0;
}
