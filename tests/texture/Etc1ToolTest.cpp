// ETC1 against Debian's etc1tool: its images decode in our decoder as in `etc1tool --decode`, ours
// (written as PKM by xqft-texcodec) decode in etc1tool as in our decoder, and our fast quality
// reaches its PSNR.
#include "Etc1Tool.h"
#include "ImageFiles.h"
#include "ImageSet.h"
#include "PixelFormat.h"
#include "Psnr.h"
#include "RunCommand.h"
#include "XQFTextureCodecs.h"
#include "XQFTextureEncoders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include "TestPaths.h"

using namespace xqftexture;
using namespace xqft::test;

namespace {

// For each size and kind, etc1tool encodes the image and then decodes it. Our decoder must produce
// the same RGB bytes from those same blocks.
TEST(Etc1Tool, DecodesAsEtc1ToolDoes)
{
    if (!Etc1ToolAvailable())
        GTEST_SKIP() << "etc1tool is not installed (Debian package etc1tool)";
    // Sizes on and off the block grid; the kinds of the set use every mode and table.
    for (auto [w, h] : {std::pair<u32, u32>{64, 64}, {37, 21}, {1, 1}, {5, 3}, {130, 67}})
        for (const char* kind : {"sine-noise", "edges", "noise"}) {
            // Packed RGB, three bytes per pixel, as etc1tool and DecodeETCImage with ETC1 take it.
            const std::vector<u8> rgb = ColourImage(kind, w, h).Rgb();
            std::vector<u8> blocks, expected;
            SEtc1ToolRun run = Etc1ToolEncode(rgb.data(), w, h, blocks);
            ASSERT_TRUE(run.ok) << run.why;
            run = Etc1ToolDecode(blocks, w, h, expected);
            ASSERT_TRUE(run.ok) << run.why;
            // Widened to u64 before multiplying so the size cannot overflow 32 bits.
            std::vector<u8> ours(u64(w) * h * 3);
            // The decoder returns the number of bytes written, which must equal w × h × 3 exactly.
            ASSERT_EQ(DecodeETCImage(blocks.data(), blocks.size(), ours.data(), w, h, ETC1, 0, 0), ours.size());
            EXPECT_EQ(ours, expected) << kind << " " << w << "x" << h;
        }
}

} // namespace

namespace {

// In each 8-byte block, bit 1 of byte 3 selects differential mode. There each 5-bit base plus its
// 3-bit delta must stay within 0..31. An overflowing sum is how ETC2 signals its extra modes, so
// such a block would decode differently in an ETC1-only tool.
bool TakesOnlyEtc1Modes(const std::vector<u8>& blocks)
{
    for (size_t at = 0; at + 8 <= blocks.size(); at += 8) {
        if ((blocks[at + 3] & 2) == 0)
            continue; // individual mode
        for (u32 c = 0; c < 3; ++c) { // differential: base plus delta stays within 0..31
            // Delta is the two's-complement field: the low two bits minus bit 2, giving -4..3. For
            // example, byte 174 (0b10101110) gives base 21 and delta 2 - 4 = -2, so the sum is 19.
            const int base = blocks[at + c] >> 3, delta = (blocks[at + c] & 3) - (blocks[at + c] & 4);
            if (base + delta < 0 || base + delta > 31)
                return false;
        }
    }
    return true;
}

// Our command-line tool writes PKM files at qualities 0 and 1. Each must hold only valid ETC1
// blocks and must decode in etc1tool exactly as in our decoder.
TEST(Etc1ToolOnOurEncoder, TexcodecPkmFilesDecodeInEtc1ToolAsInOurDecoder)
{
    if (!Etc1ToolAvailable())
        GTEST_SKIP() << "etc1tool is not installed (Debian package etc1tool)";
    char folderTemplate[] = "/tmp/xqft-texcodec-XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    // The tool is taken from the build's bin folder, not from the search path.
    const std::string folder = folderTemplate, tool = BinaryDir() + "/bin/xqft-texcodec";
    for (auto [w, h] : {std::pair<u32, u32>{64, 64}, {37, 21}})
        for (const SColourImage& image : ColourImages(w, h))
            for (int quality : {0, 1}) {
                const std::vector<u8> rgb = image.Rgb();
                const std::string ppm = folder + "/in.ppm", pkm = folder + "/out.pkm";
                ASSERT_TRUE(WritePpm(ppm, rgb.data(), w, h));
                const SRunResult run = RunCommand(tool + " encode --format 6 --quality " + std::to_string(quality) +
                                                  " " + ppm + " " + pkm);
                ASSERT_EQ(run.status, 0) << run.err;
                std::vector<u8> blocks, theirs;
                u32 pw = 0, ph = 0;
                // The width and height are read back from the PKM header and handed to etc1tool.
                ASSERT_TRUE(ReadPkm(pkm, blocks, pw, ph));
                EXPECT_TRUE(TakesOnlyEtc1Modes(blocks)) << image.name;
                const SEtc1ToolRun decode = Etc1ToolDecodeFile(pkm, theirs, pw, ph);
                ASSERT_TRUE(decode.ok) << decode.why;
                std::vector<u8> ours(u64(w) * h * 3);
                ASSERT_EQ(DecodeETCImage(blocks.data(), blocks.size(), ours.data(), w, h, ETC1, 0, 0), ours.size());
                EXPECT_EQ(ours, theirs) << image.name << " " << w << "x" << h << " quality " << quality;
            }
    std::filesystem::remove_all(folder);
}

TEST(Etc1ToolOnOurEncoder, QualityZeroReachesEtc1ToolsPsnr)
{
    if (!Etc1ToolAvailable())
        GTEST_SKIP() << "etc1tool is not installed (Debian package etc1tool)";
    const u32 w = 64, h = 64;
    for (const SColourImage& image : ColourImages(w, h)) {
        const std::vector<u8> rgb = image.Rgb();
        // ETC1 takes 8 bytes per 4×4 block, half a byte per pixel, so 64×64 needs 2048 bytes.
        std::vector<u8> theirs, theirsDecoded(rgb.size()), ours(u64(w) * h / 2), oursDecoded(rgb.size());
        const SEtc1ToolRun run = Etc1ToolEncode(rgb.data(), w, h, theirs);
        ASSERT_TRUE(run.ok) << run.why;
        ASSERT_EQ(EncodeETCImage(rgb.data(), rgb.size(), ours.data(), w, h, ETC1, 0, 0), ours.size());
        ASSERT_EQ(DecodeETCImage(theirs.data(), theirs.size(), theirsDecoded.data(), w, h, ETC1, 0, 0), rgb.size());
        ASSERT_EQ(DecodeETCImage(ours.data(), ours.size(), oursDecoded.data(), w, h, ETC1, 0, 0), rgb.size());
        // The source and the decoded buffers are both packed RGB, hence stride 3 on both sides.
        const double psnrOurs = PsnrRgb(rgb.data(), 3, oursDecoded.data(), 3, w * h);
        const double psnrTheirs = PsnrRgb(rgb.data(), 3, theirsDecoded.data(), 3, w * h);
        std::printf("%-12s quality 0 %.2f dB, etc1tool %.2f dB\n", image.name.c_str(), psnrOurs, psnrTheirs);
        // Quality 0 may fall short of etc1tool by at most 0.3 dB on each image.
        EXPECT_GE(psnrOurs, psnrTheirs - 0.3) << image.name;
    }
}

// Compares squared error block by block: at quality 2 no 4×4 block may be worse than etc1tool's.
// On the whole image, quality 2 must also reach at least the PSNR of quality 0.
TEST(Etc1ToolOnOurEncoder, QualityTwoIsNoWorseThanEtc1ToolOnAnyBlock)
{
    if (!Etc1ToolAvailable())
        GTEST_SKIP() << "etc1tool is not installed (Debian package etc1tool)";
    const u32 w = 16, h = 16;
    for (const SColourImage& image : ColourImages(w, h)) {
        const std::vector<u8> rgb = image.Rgb();
        std::vector<u8> theirs, theirsDecoded(rgb.size()), q2(u64(w) * h / 2), q0(q2.size()), q2Decoded(rgb.size()),
            q0Decoded(rgb.size());
        const SEtc1ToolRun run = Etc1ToolEncode(rgb.data(), w, h, theirs);
        ASSERT_TRUE(run.ok) << run.why;
        ASSERT_EQ(EncodeETCImage(rgb.data(), rgb.size(), q2.data(), w, h, ETC1, 2, 0), q2.size());
        ASSERT_EQ(EncodeETCImage(rgb.data(), rgb.size(), q0.data(), w, h, ETC1, 0, 0), q0.size());
        DecodeETCImage(theirs.data(), theirs.size(), theirsDecoded.data(), w, h, ETC1, 0, 0);
        DecodeETCImage(q2.data(), q2.size(), q2Decoded.data(), w, h, ETC1, 0, 0);
        DecodeETCImage(q0.data(), q0.size(), q0Decoded.data(), w, h, ETC1, 0, 0);
        // A 16×16 image gives 4×4 blocks of 16 pixels each, and each block is summed over 48
        // channel values.
        for (u32 by = 0; by < h; by += 4)
            for (u32 bx = 0; bx < w; bx += 4) {
                u64 ours = 0, tool = 0;
                for (u32 y = by; y < by + 4; ++y)
                    for (u32 x = bx; x < bx + 4; ++x)
                        for (u32 c = 0; c < 3; ++c) {
                            const u64 at = (u64(y) * w + x) * 3 + c;
                            // The u8 difference is promoted to int, so the square is the true
                            // non-negative error before widening.
                            ours += u64((rgb[at] - q2Decoded[at]) * (rgb[at] - q2Decoded[at]));
                            tool += u64((rgb[at] - theirsDecoded[at]) * (rgb[at] - theirsDecoded[at]));
                        }
                EXPECT_LE(ours, tool) << image.name << " block " << bx << "," << by;
            }
        EXPECT_GE(PsnrRgb(rgb.data(), 3, q2Decoded.data(), 3, w * h),
                  PsnrRgb(rgb.data(), 3, q0Decoded.data(), 3, w * h))
            << image.name;
    }
}

} // namespace
