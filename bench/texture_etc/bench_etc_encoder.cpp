// The ETC1 encoder at its fast qualities on the image set at 1024 x 1024 and 4096 x 4096: Mpx/s on
// one thread and on all threads, with the PSNR, beside etc1tool's encode of the same images in the
// same run (its whole run, PNG reading included, with its --decode run as a measure of that I/O).
// Our rates are the best of three runs at 1024 x 1024 (one at 4096 x 4096), etc1tool's of one.
//
//   bench_etc_encoder [SIZE...]     sizes to run (default 1024 4096)
#include "EncodeTiming.h"
#include "Etc1Tool.h"
#include "ImageSet.h"
#include "PixelFormat.h"
#include "Psnr.h"
#include "XQFTextureCodecs.h"
#include "XQFTextureEncoders.h"
#include "XQFTextureThreads.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace xqftexture;
using xqft::bench::Clock;
using xqft::bench::Seconds;

namespace {

struct SRun {
    double seconds = 0, psnr = 0, cpu = 0; // wall seconds of the best run, PSNR, CPU seconds of all runs
};

// The best of rounds runs, and the PSNR of the output.
SRun EncodeOurs(const std::vector<u8>& rgb, u32 size, i32 quality, u32 threads, int rounds)
{
    SetThreadLimit(threads);
    std::vector<u8> blocks(u64(size) * size / 2), back(rgb.size());
    const double cpu = xqft::bench::ProcessCpuSeconds();
    SRun run{xqft::bench::BestSeconds(rounds, [&] {
                 return EncodeETCImage(rgb.data(), rgb.size(), blocks.data(), size, size, ETC1, quality, 0) ==
                        blocks.size();
             }),
             0, 0};
    run.cpu = xqft::bench::ProcessCpuSeconds() - cpu;
    if (run.seconds > 0 &&
        DecodeETCImage(blocks.data(), blocks.size(), back.data(), size, size, ETC1, 0, 0) == back.size())
        run.psnr = xqft::test::PsnrRgb(rgb.data(), 3, back.data(), 3, u64(size) * size);
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<u32> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(u32(std::atoi(argv[i])));
    if (sizes.empty())
        sizes = {1024, 4096};
    const u32 cores = std::max(1u, std::thread::hardware_concurrency());
    const bool haveTool = xqft::test::Etc1ToolAvailable();
    std::printf("ETC1 encoding, Mpx/s on 1 and %u threads, PSNR in dB (RGB)%s\n", cores,
                haveTool ? "" : "; etc1tool not installed");
    std::printf("%-12s %5s | %8s %8s %7s | %8s %8s %7s | %8s %8s %7s %9s\n", "image", "size", "q0 1t", "q0 all",
                "q0 dB", "q1 1t", "q1 all", "q1 dB", "etc1tool", "decode", "dB", "q0/tool");
    for (u32 size : sizes) {
        double sum1 = 0, sumAll = 0, sumTool = 0, cpuOne = 0, cpuAll = 0;
        int images = 0;
        for (const xqft::test::SColourImage& image : xqft::test::ColourImages(size, size)) {
            const std::vector<u8> rgb = image.Rgb();
            const double mpx = double(size) * size / 1e6;
            const int rounds = size <= 1024 ? 3 : 1;
            const SRun q0one = EncodeOurs(rgb, size, 0, 1, rounds), q0all = EncodeOurs(rgb, size, 0, cores, rounds);
            const SRun q1one = EncodeOurs(rgb, size, 1, 1, rounds), q1all = EncodeOurs(rgb, size, 1, cores, rounds);
            std::printf("%-12s %5u | %8.2f %8.2f %7.2f | %8.2f %8.2f %7.2f |", image.name.c_str(), size,
                        mpx / q0one.seconds, mpx / q0all.seconds, q0one.psnr, mpx / q1one.seconds, mpx / q1all.seconds,
                        q1one.psnr);
            sum1 += mpx / q0one.seconds, sumAll += mpx / q0all.seconds;
            cpuOne += q0one.cpu, cpuAll += q0all.cpu;
            ++images;
            if (haveTool) {
                std::vector<u8> blocks, back;
                const xqft::test::SEtc1ToolRun encode = xqft::test::Etc1ToolEncode(rgb.data(), size, size, blocks);
                const xqft::test::SEtc1ToolRun decode = xqft::test::Etc1ToolDecode(blocks, size, size, back);
                const double psnr =
                    encode.ok && decode.ok ? xqft::test::PsnrRgb(rgb.data(), 3, back.data(), 3, u64(size) * size) : 0;
                std::printf(" %8.2f %8.2f %7.2f %8.1fx", mpx / encode.seconds, mpx / decode.seconds, psnr,
                            encode.seconds / q0one.seconds);
                sumTool += mpx / encode.seconds;
            }
            std::printf("\n");
        }
        std::printf("%-12s %5u | %8.2f %8.2f  (1 to %u threads: %.1fx, goal 6x)", "mean", size, sum1 / images,
                    sumAll / images, cores, sumAll / sum1);
        if (haveTool)
            std::printf("  quality 0 on 1 thread: %.1fx etc1tool's rate (goal 3x)", sum1 / sumTool);
        std::printf("\n%-12s %5u | CPU time on %u threads / on 1: %.2f, so about %.1fx on %u idle cores\n", "", size,
                    cores, cpuAll / cpuOne, cores * cpuOne / cpuAll, cores);
    }
    std::printf("Ceiling of a pure average-colour encoder (published, not measured here): 797 Mpx/s on one thread\n"
                "of a Ryzen 9 7950X, 37.07 dB on a standard test photograph where an open reference ETC2 encoder's\n"
                "best effort reaches 39.10 dB.\n");
    return 0;
}
