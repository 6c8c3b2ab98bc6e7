// Transcoding whole textures, the dither pass, channel copies and the display entry.
#include "PixelAccessor.h"
#include "TextureHeaders.h"
#include "TextureTranscoder.h"
#include "XQFTextureCodecs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using namespace xqftexture;

namespace {

// Channel letters come first, then the bit width of each channel; a zero ends the list. These two
// are three-channel formats of 24 and 16 bits per pixel.
const PixelFormat kRGB8('r', 'g', 'b', 0, 8, 8, 8, 0);
const PixelFormat kRGB565('r', 'g', 'b', 0, 5, 6, 5, 0);

using xqftexture::test::Header;

// Copies the whole buffer from the start of level 0, surface 0, over GetBufferSize bytes. After a
// conversion it therefore holds every level and surface in the layout the new format gives them.
std::vector<u8> Bytes(const CTexture& t) { return {t.GetDataPtr(0, 0, 0), t.GetDataPtr(0, 0, 0) + t.GetBufferSize()}; }

// A 2x1 RGBA8 source becomes 6 bytes: each 4-byte pixel keeps its first three bytes and loses the
// fourth.
TEST(ConvertTexturePixels, RGBA8ToRGB8DropsAlpha)
{
    const u8 pixels[8] = {1, 2, 3, 4, 250, 251, 252, 253};
    CTexture t(Header(PixelFormatRGBA8888, 0, 2, 1), pixels, sizeof pixels);
    ASSERT_TRUE(ConvertTexturePixels(t, kRGB8, 0, 0, 1, false));
    EXPECT_EQ(t.GetPixelFormat(), kRGB8);
    EXPECT_EQ(Bytes(t), (std::vector<u8>{1, 2, 3, 250, 251, 252}));
}

// Each case builds an 8x8 texture filled with 0x5A and expects the conversion to fail. The texture
// must keep its old format and, where it had data, every byte.
TEST(ConvertTexturePixels, RefusalsLeaveTheTextureUnchanged)
{
    struct SCase {
        const char* what;
        PixelFormat source, target;
        u32 sourceType;
    };
    // The rows cover sources with no data, sources or targets with no codec, channel lists that
    // repeat a letter or give a named channel zero bits, and a channel type no accessor knows.
    const SCase cases[] = {
        {"no-format source has no data", NumCompressedFormats, kRGB8, 0},
        {"reserved id has no data", 14u, kRGB8, 0},
        {"target 'no format'", PixelFormatRGBA8888, NumCompressedFormats, 0},
        {"BC4 has no decoder: no unset memory shown as success", BC4, kRGB8, 0},
        {"BC5 has no decoder", BC5, kRGB8, 0},
        {"malformed source format", PixelFormat('r', 'r', 'g', 0, 8, 8, 8, 0), kRGB8, 0},
        {"malformed target format", PixelFormatRGBA8888, PixelFormat('r', 'g', 'b', 0, 8, 8, 0, 0), 0},
        {"unknown channel type", PixelFormatRGBA8888, kRGB8, 77},
        {"compressed target without an encoder", PixelFormatRGBA8888, BC4, 0},
    };
    for (const SCase& c : cases) {
        // 4096 bytes is more than any 8x8 source in the table can need, so the constructor always
        // has enough data.
        std::vector<u8> data(4096, 0x5A);
        CTexture t(Header(c.source, c.sourceType, 8, 8), data.data(), data.size());
        // A source with no data has buffer size zero. There is then nothing to snapshot, and only
        // the format is checked.
        const std::vector<u8> before = t.GetBufferSize() ? Bytes(t) : std::vector<u8>{};
        EXPECT_FALSE(ConvertTexturePixels(t, c.target, 0, 0, 1, false)) << c.what;
        EXPECT_EQ(t.GetPixelFormat(), c.source) << c.what;
        if (!before.empty()) {
            EXPECT_EQ(Bytes(t), before) << c.what;
        }
    }
}

TEST(ConvertTexturePixels, DecodesEveryLevelAndSurfaceOfACompressedTexture)
{
    // ETC2 RGB, 6x5 with 3 levels (6x5, 3x2, 1x1) and 2 surfaces; every level goes through the codec.
    CTextureHeader h = Header(ETC2_RGB, 0, 6, 5, 3, 2);
    // A fixed seed gives arbitrary but repeatable block bytes, so the decoder sees every kind of
    // block mode.
    std::vector<u8> blocks(h.GetDataSize());
    std::mt19937 random(7);
    for (u8& b : blocks)
        b = u8(random());
    CTexture t(h, blocks.data(), blocks.size());
    // The conversion replaces t's data in place, so the untouched copy is the only source left for
    // the reference decode.
    const CTexture original(t);
    ASSERT_TRUE(ConvertTexturePixels(t, PixelFormatRGBA8888, 0, 0, 1, false));
    for (u32 s = 0; s < 2; ++s)
        for (u32 m = 0; m < 3; ++m) {
            // The levels shrink 6x5, 3x2, 1x1. Even the two small levels are decoded from whole
            // blocks and then cropped.
            const u32 w = h.GetWidth(m), hh = h.GetHeight(m);
            std::vector<u8> expected(u64(w) * hh * 4);
            // Each level is decoded on its own from the original's bytes. DecodeETCImage returns
            // the count of bytes it wrote, and checking that count keeps the memcmp below from
            // reading unset memory.
            ASSERT_EQ(DecodeETCImage(original.GetDataPtr(m, s, 0), h.GetDataSize(i32(m), false, false), expected.data(),
                                     w, hh, ETC2_RGB, 0, 0),
                      expected.size());
            EXPECT_EQ(std::memcmp(t.GetDataPtr(m, s, 0), expected.data(), expected.size()), 0) << s << " " << m;
        }
}

TEST(ConvertTexturePixels, SmallETC1LevelShowsTheTopLeftOfItsBlock)
{
    // One 8-byte ETC1 block covers 4x4 pixels. Decoded whole as RGB8 it fills 4 * 4 * 3 = 48
    // bytes.
    const u8 block[8] = {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0};
    u8 whole[48];
    ASSERT_EQ(DecodeETCImage(block, 8, whole, 4, 4, ETC1, 0, 0), 48u);
    CTexture t(Header(ETC1, 0, 2, 2), block, 8);
    ASSERT_TRUE(ConvertTexturePixels(t, kRGB8, 0, 0, 1, false));
    const std::vector<u8> got = Bytes(t);
    ASSERT_EQ(got.size(), 12u);
    // The 2x2 level keeps the top-left corner of the block. Its first row is the first two pixels
    // of block row 0, which is 6 bytes at offset 0.
    EXPECT_EQ(std::memcmp(got.data(), whole, 6), 0);
    // Its second row starts at block row 1. With a 4-pixel-wide RGB8 decode that row begins at 4 *
    // 3 = 12 bytes.
    EXPECT_EQ(std::memcmp(got.data() + 6, whole + 12, 6), 0);
}

TEST(ConvertTexturePixels, SignedEACIsLinearAndClampsNegativeToBlack)
{
    // Signed R11 with base -127 (all negative) and base 127 (near +1): red 0 and 255.
    const u8 blocks[16] = {0x81, 0x00, 0, 0, 0, 0, 0, 0, 0x7F, 0xF0, 0xE0, 0, 0, 0, 0, 0};
    CTextureHeader h;
    // The header's format comes from the GL enum rather than from a PixelFormat. Width 8 and
    // height 4 make two 4x4 blocks of 8 bytes each, matching the 16 bytes given.
    ASSERT_TRUE(h.SetFormatFromGL(0x9271, 0, 0));
    h.SetWidth(8);
    h.SetHeight(4);
    CTexture t(h, blocks, sizeof blocks);
    ASSERT_TRUE(ConvertTexturePixels(t, kRGB8, 0, 0, 1, false));
    const std::vector<u8> got = Bytes(t);
    // Red of pixel (0, 0) comes from the all-negative block. It is clamped to 0 instead of
    // wrapping.
    EXPECT_EQ(got[0], 0);
    EXPECT_EQ(got[4 * 3], 255); // pixel (4, 0): first pixel of the second block
    // Green of the first pixel is 0, because the source has only a red channel.
    EXPECT_EQ(got[1], 0);
}

TEST(ConvertTexturePixels, EncodesIntoFormatsThatHaveAnEncoder)
{
    // A chain of 8x8, 4x4, 2x2 and 1x1: the two small levels are tiled to one block before encoding.
    CTextureHeader h = Header(PixelFormatRGBA8888, 0, 8, 8, 4);
    std::vector<u8> pixels(h.GetDataSize());
    for (u64 i = 0; i < pixels.size(); i += 4) {
        // Every third pixel, counting across levels from pixel 0, is opaque white; the others are
        // opaque black. Pixel 0 is white and pixels 1 and 2 are black.
        const bool white = ((i / 4) % 3) == 0;
        pixels[i] = pixels[i + 1] = pixels[i + 2] = white ? 255 : 0;
        pixels[i + 3] = 255;
    }
    struct SCase {
        u32 id;
        u64 bytes;
        bool exact; // black and white survive the round trip unchanged
    };
    // The sizes are traced per level. DXT1 uses 8 bytes per 4x4 block: 4 blocks give 32, and each
    // small level is padded to one block. BW1bpp stores each row in whole bytes: 8 rows give 8, 4
    // rows give 4, 2 rows give 2, 1 row gives 1. YUY2 and RGBG use 2 bytes per pixel, with width
    // rounded up to a pair, so the 1x1 level takes 4 bytes.
    const SCase cases[] = {{DXT1, 32 + 8 + 8 + 8, true},
                           {DXT5, 64 + 16 + 16 + 16, true},
                           {BW1bpp, 8 + 4 + 2 + 1, true},
                           {YUY2, 128 + 32 + 8 + 4, false},
                           {RGBG8888, 128 + 32 + 8 + 4, false}};
    for (const SCase& c : cases) {
        CTexture t(h, pixels.data(), pixels.size());
        // Each format is encoded and then decoded back to RGBA8. Only the exact formats must
        // return the original bytes; the others need only return the original size.
        ASSERT_TRUE(ConvertTexturePixels(t, c.id, 0, 0, 1, false)) << c.id;
        EXPECT_EQ(t.GetPixelFormat(), PixelFormat(c.id));
        EXPECT_EQ(t.GetBufferSize(), c.bytes) << c.id;
        ASSERT_TRUE(ConvertTexturePixels(t, PixelFormatRGBA8888, 0, 0, 1, false)) << c.id;
        ASSERT_EQ(t.GetBufferSize(), pixels.size());
        if (c.exact) {
            EXPECT_EQ(Bytes(t), pixels) << c.id;
        }
    }
    // Floats into RGB9E5 and back: 0.5 and 1.0 are exact in that format.
    const float rgb[6] = {0.5f, 1.0f, 0.0f, 1.0f, 0.5f, 0.25f};
    // Two pixels of 32-bit float RGB, 24 bytes, with the SignedFloat channel type.
    CTexture f(Header(PixelFormat('r', 'g', 'b', 0, 32, 32, 32, 0), SignedFloat, 2, 1), rgb, sizeof rgb);
    // Shared-exponent RGB9E5 packs each pixel into 4 bytes, so the two pixels take 8.
    ASSERT_TRUE(ConvertTexturePixels(f, SharedExponentR9G9B9E5, UnsignedFloat, 0, 1, false));
    EXPECT_EQ(f.GetBufferSize(), 8u);
    ASSERT_TRUE(ConvertTexturePixels(f, PixelFormat('r', 'g', 'b', 0, 32, 32, 32, 0), SignedFloat, 0, 1, false));
    float back[6];
    std::memcpy(back, f.GetDataPtr(0, 0, 0), sizeof back);
    // All six floats must compare equal exactly, including 0.0 and 0.25, not within a tolerance.
    EXPECT_EQ(std::vector<float>(back, back + 6), std::vector<float>(rgb, rgb + 6));
}

TEST(ConvertTexturePixels, DitherSpreadsTheErrorOnlyWhenAsked)
{
    // Two pixels of grey 70 to 565: red quantises 70 -> 66 and pushes +2 right (72 -> 74).
    const u8 pixels[8] = {70, 70, 70, 255, 70, 70, 70, 255};
    // dithered is copied from plain before either conversion, so both start from the same bytes.
    CTexture plain(Header(PixelFormatRGBA8888, 0, 2, 1), pixels, 8), dithered(plain);
    // The only difference between the two calls is the final flag, which turns on dithering.
    ASSERT_TRUE(ConvertTexturePixels(plain, kRGB565, 4, 0, 1, false));
    ASSERT_TRUE(ConvertTexturePixels(dithered, kRGB565, 4, 0, 1, true));
    auto word = [](const CTexture& t, u32 i) {
        u16 v;
        std::memcpy(&v, t.GetDataPtr(0, 0, 0) + 2 * i, 2);
        return v;
    };
    // Without dithering both words hold 9, 17, 9 in their 5-6-5 fields.
    EXPECT_EQ(word(plain, 0), 0x4A29);
    EXPECT_EQ(word(plain, 1), 0x4A29);
    // With dithering the first pixel stores 8, 17, 8. The carried error brings the second pixel
    // back to 9, 17, 9.
    EXPECT_EQ(word(dithered, 0), 0x4228);
    EXPECT_EQ(word(dithered, 1), 0x4A29);
}

TEST(ConvertTexturePixels, DitherToLuminanceGreysTheColours)
{
    const u8 pixels[4] = {255, 0, 0, 255};
    CTexture t(Header(PixelFormatRGBA8888, 0, 1, 1), pixels, 4);
    // This call into a 4-bit luminance-only target with channel type 0 is expected to fail. t is
    // not examined afterwards.
    ASSERT_TRUE(ConvertTexturePixels(t, PixelFormat('l', 0, 0, 0, 4, 0, 0, 0), 0, 0, 1, true) == false);
    CTexture t2(Header(PixelFormatRGBA8888, 0, 1, 1), pixels, 4);
    // The luminance-alpha target, 4 bits each with channel type 4, is accepted. Each pixel is then
    // one byte.
    ASSERT_TRUE(ConvertTexturePixels(t2, PixelFormat('l', 'a', 0, 0, 4, 4, 0, 0), 4, 0, 1, true));
    // Luminance of pure red is 54; quantised to 4 bits: (54 & 0xF0) + (54 >> 4) = 51 -> 3 of 15.
    EXPECT_EQ(Bytes(t2)[0], 0x3F);
}

// The test checks how values are scaled, truncated and saturated between channel widths, and which
// textures are refused.
TEST(CopyTextureChannels, KernelsScaleTruncateAndSaturate)
{
    const u8 pixel[4] = {255, 0, 0, 7};
    const CTexture src(Header(PixelFormatRGBA8888, 0, 1, 1), pixel, 4);
    CTexture dst8(src);
    // The counts and arrays name destination channels 1 to 3 and source channel 5 three times. The
    // result below shows that source channel 5 delivers luminance.
    const u32 grey[3] = {5, 5, 5}, rgb[3] = {1, 2, 3};
    ASSERT_TRUE(CopyTextureChannels(dst8, src, 3, rgb, grey));
    // Only three channels are copied, so alpha 7 remains from the copy constructor.
    EXPECT_EQ(Bytes(dst8), (std::vector<u8>{54, 54, 54, 7})); // 0.2126 * 255 truncated
    CTexture dst16(Header(PixelFormatRGBA16161616, 4, 1, 1));
    const u32 all[4] = {1, 2, 3, 4};
    ASSERT_TRUE(CopyTextureChannels(dst16, src, 4, all, all));
    u16 wide[4];
    std::memcpy(wide, dst16.GetDataPtr(0, 0, 0), 8);
    // Widening from 8 to 16 bits multiplies by 257: 255 becomes 65535 and 7 becomes 1799.
    EXPECT_EQ(wide[0], 65535);
    EXPECT_EQ(wide[3], 7 * 257);
    const float big[4] = {2.0f, -1.0f, 0.5f, 1.0f};
    // These floats lie outside 0..1 on purpose, to check saturation into bytes.
    const CTexture floats(Header(PixelFormatRGBA32323232, 12, 1, 1), big, 16);
    CTexture back(Header(PixelFormatRGBA8888, 0, 1, 1));
    ASSERT_TRUE(CopyTextureChannels(back, floats, 4, all, all));
    // 2.0 saturates to 255, -1.0 to 0, and 0.5 gives 127.5, truncated to 127.
    EXPECT_EQ(Bytes(back), (std::vector<u8>{255, 0, 127, 255}));
    CTexture other(Header(PixelFormatRGBA8888, 0, 2, 1));
    // A destination whose size differs from the source is refused.
    EXPECT_FALSE(CopyTextureChannels(other, src, 4, all, all));
    CTexture notStandard(Header(kRGB8, 0, 1, 1));
    // A destination of the same size in the three-channel RGB8 format is refused.
    EXPECT_FALSE(CopyTextureChannels(notStandard, src, 4, all, all));
}

// The shortcuts of the pixel conversion give the same bytes as the accessor, pixel for pixel.
TEST(ConvertPixels, ShortcutsMatchTheGeneralPath)
{
    struct SPair {
        PixelFormat src;
        u32 srcType;
        PixelFormat dst;
        u32 dstType;
        // These are the colour spaces passed to ConvertPixels and to ApplyColourSpace. Only one
        // row sets a non-zero source space.
        u32 dstSpace, srcSpace;
    };
    const SPair pairs[] = {
        {PixelFormatRGBA8888, 0, kRGB8, 0, 0, 0},
        {kRGB8, 0, PixelFormatRGBA8888, 0, 0, 0},
        {PixelFormat('b', 'g', 'r', 'a', 8, 8, 8, 8), 0, kRGB8, 0, 0, 0},
        {PixelFormat('l', 'a', 0, 0, 8, 8, 0, 0), 0, PixelFormatRGBA8888, 0, 0, 0},
        {PixelFormat('l', 0, 0, 0, 8, 0, 0, 0), 0, kRGB8, 0, 0, 0},
        {PixelFormatRGBA8888, 0, PixelFormat('l', 0, 0, 0, 8, 0, 0, 0), 0, 0, 0},
        {kRGB565, 4, kRGB8, 0, 0, 0},
        {kRGB565, 4, PixelFormatRGBA8888, 0, 0, 0},
        {PixelFormat('r', 'g', 'b', 'a', 4, 4, 4, 4), 4, PixelFormatRGBA8888, 0, 0, 0},
        {PixelFormat('r', 'g', 0, 0, 8, 8, 0, 0), 1, kRGB8, 0, 0, 0},
        {kRGB8, 0, kRGB8, 0, 0, 1},
        {PixelFormat('r', 0, 0, 0, 16, 0, 0, 0), 12, kRGB8, 0, 0, 0},
        {PixelFormat('r', 'g', 'b', 'a', 5, 5, 5, 1), 4, PixelFormatRGBA8888, 0, 0, 0},
        {PixelFormat('a', 'b', 'g', 'r', 2, 10, 10, 10), 8, kRGB8, 0, 0, 0},
        {PixelFormat('l', 'a', 0, 0, 16, 16, 0, 0), 4, PixelFormatRGBA8888, 0, 0, 0},
        {PixelFormat('r', 'g', 'b', 0, 16, 16, 16, 0), 4, kRGB8, 0, 0, 0},
        {PixelFormat('x', 'r', 'g', 'b', 8, 8, 8, 8), 0, PixelFormatRGBA8888, 0, 0, 0},
        {PixelFormat('i', 0, 0, 0, 8, 0, 0, 0), 0, PixelFormat('l', 'a', 0, 0, 8, 8, 0, 0), 0, 0, 0},
        {PixelFormat('b', 'g', 'r', 0, 5, 6, 5, 0), 4, PixelFormat('l', 0, 0, 0, 8, 0, 0, 0), 0, 0, 0},
        {PixelFormat('r', 'g', 0, 0, 8, 8, 0, 0), 2, PixelFormat('b', 'g', 'r', 'x', 8, 8, 8, 8), 0, 0, 0},
        // Intensity is the mean of the colours: for evenly spaced bytes it equals the middle one.
        {kRGB8, 0, PixelFormat('i', 0, 0, 0, 8, 0, 0, 0), 0, 0, 0},
        {PixelFormatRGBA8888, 0, PixelFormat('i', 'a', 0, 0, 8, 8, 0, 0), 0, 0, 0},
    };
    std::mt19937 random(3);
    for (const SPair& p : pairs) {
        // 257 x 301 gives 77357 pixels with odd row lengths, filled with seeded random bytes.
        const CTextureHeader srcHeader = Header(p.src, p.srcType, 257, 301);
        std::vector<u8> data(srcHeader.GetDataSize());
        for (u8& b : data)
            b = u8(random());
        CTexture src(srcHeader, data.data(), data.size());
        src.SetColourSpace(p.srcSpace);
        CTexture dst(Header(p.dst, p.dstType, 257, 301));
        CPixelAccessor sa(p.src, p.srcType), da(p.dst, p.dstType);
        // ConvertPixels returns the bytes it wrote, which is the pixel count times the destination
        // pixel size.
        ASSERT_EQ(ConvertPixels(src, dst, sa, da, p.dstSpace, p.srcSpace), u64(257) * 301 * da.GetPixelBytes());
        const u32 inBytes = sa.GetPixelBytes(), outBytes = da.GetPixelBytes();
        // The reference path for each pixel loads it, converts it through the accessor, then
        // applies the colour-space step. The result must match the output of ConvertPixels byte
        // for byte.
        for (u64 i = 0; i < u64(257) * 301; ++i) {
            sa.LoadPixel(data.data() + i * inBytes);
            da.ConvertFrom(sa);
            da.ApplyColourSpace(p.dstSpace, p.srcSpace);
            ASSERT_EQ(std::memcmp(dst.GetDataPtr(0, 0, 0) + i * outBytes, da.GetPixelData(), outBytes), 0)
                << std::hex << p.src.Value() << " -> " << p.dst.Value() << " pixel " << std::dec << i;
        }
    }
}

TEST(DisplayEntry, DecodesARecordedLevelToRGB8)
{
    const u8 rgba[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::vector<u8> rgb;
    // The four 4-byte pixels of a 2x2 level come out as 12 bytes, each missing its fourth byte.
    ASSERT_TRUE(TranscodeGLImageToRGB8(0x1908, 0x1908, 0x1401, 2, 2, rgba, sizeof rgba, rgb));
    EXPECT_EQ(rgb, (std::vector<u8>{1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15}));
    const u8 etc[8] = {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0};
    // A 3x3 level held in one 8-byte block yields 3 * 3 * 3 = 27 bytes. The earlier contents of
    // rgb are replaced.
    ASSERT_TRUE(TranscodeGLImageToRGB8(0x8D64, 0, 0, 3, 3, etc, 8, rgb));
    EXPECT_EQ(rgb.size(), 27u);
}

// The display entry runs the transcoder's steps on its own buffers: same bytes as converting a
// texture of the level with ConvertTexturePixels.
TEST(DisplayEntry, MatchesConvertTexturePixels)
{
    // Each pair is an internal format and its type. Type 0 is used where the internal format alone
    // fixes the layout.
    const u32 internalFormats[][2] = {{0x1908, 0x1401}, {0x1907, 0x8363}, {0x190A, 0x1401}, {0x8C41, 0},
                                      {0x881A, 0},      {0x8814, 0},      {0x8D64, 0},      {0x9279, 0},
                                      {0x9273, 0},      {0x9270, 0},      {0x9276, 0},      {0x8C3A, 0}};
    std::mt19937 random(8);
    for (const auto& [internalFormat, type] : internalFormats) {
        CTextureHeader h;
        ASSERT_TRUE(h.SetFormatFromGL(internalFormat, 0, type));
        // 67 x 65 is not a multiple of 4 in either direction, so block formats have partly used
        // edge blocks that must be cropped.
        h.SetWidth(67);
        h.SetHeight(65);
        std::vector<u8> data(h.GetDataSize());
        for (u8& b : data)
            b = u8(random());
        std::vector<u8> shown;
        ASSERT_TRUE(TranscodeToRGB8(h, data.data(), data.size(), shown)) << std::hex << internalFormat;
        CTexture t(h, data.data(), data.size());
        // The header describes a single level, so converting the whole texture gives exactly the
        // bytes the display entry produced.
        ASSERT_TRUE(ConvertTexturePixels(t, kRGB8, 0, 0, 1, false));
        EXPECT_EQ(shown, Bytes(t)) << std::hex << internalFormat;
    }
}

TEST(DisplayEntry, FailuresLeaveNothingToShow)
{
    const std::vector<u8> data(64, 0x11);
    // The output starts non-empty so the test can see that a failure clears it.
    std::vector<u8> rgb(5, 1);
    // A 4x4 RGBA8 level needs 64 bytes, and 63 are given.
    EXPECT_FALSE(TranscodeGLImageToRGB8(0x1908, 0x1908, 0x1401, 4, 4, data.data(), 63, rgb)); // short
    EXPECT_TRUE(rgb.empty());
    EXPECT_FALSE(TranscodeGLImageToRGB8(0x1908, 0x1908, 0x1406, 2, 2, data.data(), 64, rgb)); // unknown type
    EXPECT_FALSE(TranscodeGLImageToRGB8(0x83F1, 0, 0, 4, 4, data.data(), 64, rgb));           // unmapped
    // A zero width is refused even though the data is long enough.
    EXPECT_FALSE(TranscodeGLImageToRGB8(0x1908, 0x1908, 0x1401, 0, 4, data.data(), 64, rgb)); // empty
    EXPECT_FALSE(TranscodeGLImageToRGB8(0x1908, 0x1908, 0x1401, 2, 2, nullptr, 64, rgb));
    CTextureHeader bc4;
    bc4.SetPixelFormat(BC4);
    bc4.SetWidth(4);
    bc4.SetHeight(4);
    // BC4 has no decoder. The entry fails instead of handing back a buffer it never filled.
    EXPECT_FALSE(TranscodeToRGB8(bc4, data.data(), 64, rgb)); // no decoder: black, not garbage
}

} // namespace
