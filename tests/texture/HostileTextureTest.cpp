// Hostile inputs to the texture library: truncated sources, absurd dimensions and level counts,
// malformed formats, unknown ids, NaN and infinities. Run under ASan/UBSan as well.
#include "TextureHeaders.h"
#include "TextureTranscoder.h"
#include "XQFTextureCodecs.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <memory>
#include <random>
#include <vector>

using namespace xqftexture;

namespace {

struct SEtcFormat {
    u32 id, blockBytes, pixelBytes;
};
// blockBytes is the size of one 4 x 4 block and pixelBytes the size of one decoded pixel: ETC1
// decodes to three bytes, EAC R11 to one 16-bit value and RG11 to two.
const SEtcFormat kEtcFormats[] = {{ETC1, 8, 3}, {ETC2_RGB, 8, 4}, {ETC2_RGBA, 16, 4}, {ETC2_RGB_A1, 8, 4},
                                  {EAC_R11, 8, 2}, {EAC_RG11, 16, 4}};

// For each format and size, every source length below the exact block size is refused, and then
// the exact length decodes fully.
TEST(HostileEtc, EveryTruncationIsRefusedWithoutReading)
{
    for (const SEtcFormat& f : kEtcFormats)
        for (auto [w, h] : {std::pair<u32, u32>{1, 1}, {5, 3}, {12, 9}}) {
            // Partial blocks are rounded up: 5 x 3 is 2 x 1 blocks and 12 x 9 is 3 x 3, so 5 x 3
            // ETC2 RGBA needs 2 x 16 = 32 bytes.
            const u64 needed = u64((w + 3) / 4) * ((h + 3) / 4) * f.blockBytes;
            std::vector<u8> out(u64(w) * h * f.pixelBytes);
            for (u64 size = 0; size < needed; ++size) {
                // Exactly size bytes (never null, which would be a size query): ASan sees any read past them.
                std::unique_ptr<u8[]> src(new u8[size]);
                std::fill_n(src.get(), size, 0xA5);
                EXPECT_EQ(DecodeETCImage(src.get(), size, out.data(), w, h, f.id, 1, 0), 0u) << f.id << " " << size;
            }
            std::vector<u8> src(needed, 0xA5);
            // At the exact size the decode fills out and reports its length.
            EXPECT_EQ(DecodeETCImage(src.data(), needed, out.data(), w, h, f.id, 1, 1), out.size());
        }
}

TEST(HostileEtc, AbsurdDimensionsAndIdsAreRefusedQuickly)
{
    std::vector<u8> src(64, 0), out(64, 0);
    for (const SEtcFormat& f : kEtcFormats) {
        // With only 64 source bytes, 0xFFFFFFFF squared is refused with 0, and so is a zero width.
        EXPECT_EQ(DecodeETCImage(src.data(), src.size(), out.data(), 0xFFFFFFFFu, 0xFFFFFFFFu, f.id, 0, 0), 0u);
        EXPECT_EQ(DecodeETCImage(src.data(), src.size(), out.data(), 0, 0xFFFFFFFFu, f.id, 0, 0), 0u);
        // A null destination with an unlimited source length makes a size query. The answer, 65536
        // x 65537 x pixelBytes, passes 32 bits: for ETC1 it is 12,885,098,496.
        EXPECT_EQ(DecodeETCImage(src.data(), std::numeric_limits<u64>::max(), nullptr, 65536, 65537, f.id, 0, 0),
                  u64(65536) * 65537 * f.pixelBytes); // size query past 32 bits
    }
    // Ids outside the table decode nothing.
    for (u32 id : {0u, 5u, 7u, 21u, 27u, 28u, 0xFFFFFFFFu})
        EXPECT_EQ(DecodeETCImage(src.data(), src.size(), out.data(), 4, 4, id, 0, 0), 0u) << id;
}

TEST(HostileEtc, RandomBlocksOfRandomSizes)
{
    // A fixed seed gives the same 300 images on every run.
    std::mt19937 random(11);
    for (u32 round = 0; round < 300; ++round) {
        const SEtcFormat& f = kEtcFormats[random() % 6];
        // Widths of 1 to 37 and heights of 1 to 23 cover every remainder modulo 4 in both
        // directions.
        const u32 w = 1 + random() % 37, h = 1 + random() % 23;
        std::vector<u8> src(u64((w + 3) / 4) * ((h + 3) / 4) * f.blockBytes);
        for (u8& b : src)
            b = u8(random());
        std::vector<u8> out(u64(w) * h * f.pixelBytes);
        // Random blocks of the exact size must always decode fully, with a random sign argument.
        EXPECT_EQ(DecodeETCImage(src.data(), src.size(), out.data(), w, h, f.id, random() & 1, 0), out.size());
    }
}

using xqftexture::test::Header;

// Each case hands TranscodeGLImageToRGB8 256 real bytes but claims c.size of them, so the image is
// shown only when the claimed size covers it.
TEST(HostileDisplay, RecordedDataShorterThanTheHeaderClaims)
{
    const std::vector<u8> data(256, 0x42);
    std::vector<u8> rgb;
    struct SCase {
        const char* what;
        u32 internalFormat, type, width, height;
        u64 size;
        bool shown;
    };
    // 5 x 3 ETC1 needs 2 x 1 blocks of 8 bytes, 16 in all, so 15 is refused; 5 x 3 RGB565 is 15
    // pixels of 2 bytes, 30 in all; 1 x 1 RGBA is 4 bytes.
    const SCase cases[] = {
        {"1x1 RGBA", 0x1908, 0x1401, 1, 1, 4, true},
        {"5x3 ETC1", 0x8D64, 0, 5, 3, 16, true},
        {"5x3 ETC1 one byte short", 0x8D64, 0, 5, 3, 15, false},
        {"5x3 RGB565", 0x1907, 0x8363, 5, 3, 30, true},
        {"size past 32 bits, tiny data", 0x1908, 0x1401, 70000, 70000, 256, false},
        {"size past 64 bits", 0x8814, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 256, false},
        {"zero width", 0x1908, 0x1401, 0, 16, 256, false},
        {"zero height", 0x9274, 0, 16, 0, 256, false},
        {"huge ETC2 with a few blocks", 0x9278, 0, 0xFFFFFFF0u, 8, 256, false},
        {"unknown internal format", 0x1234, 0x1401, 4, 4, 256, false},
    };
    for (const SCase& c : cases) {
        const bool shown =
            TranscodeGLImageToRGB8(c.internalFormat, 0, c.type, c.width, c.height, data.data(), c.size, rgb);
        EXPECT_EQ(shown, c.shown) << c.what;
        // rgb is shared by every case, so a refusal must leave it empty rather than holding the
        // previous image, and a shown image fills w x h x 3 bytes.
        EXPECT_EQ(rgb.size(), c.shown ? u64(c.width) * c.height * 3 : 0u) << c.what;
    }
}

TEST(HostileTexture, MIPLevelCounts)
{
    // 256 levels: refused (no runaway level counter); 255 levels of 1x1: fine.
    CTexture refused(Header(PixelFormatRGBA8888, 0, 1, 1, 256));
    EXPECT_EQ(refused.GetBufferSize(), 0u);
    EXPECT_EQ(refused.GetDataPtr(0, 0, 0), nullptr);
    EXPECT_FALSE(ConvertTexturePixels(refused, PixelFormat('r', 'g', 'b', 0, 8, 8, 8, 0), 0, 0, 1, false));
    CTexture many(Header(PixelFormatRGBA8888, 0, 1, 1, 255));
    EXPECT_TRUE(ConvertTexturePixels(many, PixelFormat('r', 'g', 'b', 0, 8, 8, 8, 0), 0, 0, 1, false));
    // After conversion to 3-byte RGB, the 255 one-pixel levels take 255 x 3 bytes, which shows the
    // conversion replaces the texture's data.
    EXPECT_EQ(many.GetBufferSize(), 255u * 3);
    CTexture huge(Header(PixelFormatRGBA8888, 0, 1, 1, 0xFFFFFFFFu));
    // A level count of 0xFFFFFFFF is refused as well, and asking for level 300 gives a null
    // pointer.
    EXPECT_EQ(huge.GetBufferSize(), 0u);
    EXPECT_EQ(huge.GetDataPtr(300, 0, 0), nullptr);
}

// 3000 random formats are built. Each gets 3 x 2 pixels of random bytes, which are read and
// written channel by channel through an accessor and then converted to RGB8 and back. The only
// result checked is that some conversion succeeded; anything else is left to the sanitizers.
TEST(HostileTexture, MalformedFormatsAndChannelTypes)
{
    std::mt19937_64 random(5);
    const PixelFormat rgb8('r', 'g', 'b', 0, 8, 8, 8, 0);
    u32 converted = 0;
    for (u32 round = 0; round < 3000; ++round) {
        // Random names drawn mostly from real channel letters, random small widths.
        const char names[] = "rgbalix\0q";
        // Index 7 is the string's embedded zero, a channel with no name, and widths run from 0 to
        // 39.
        PixelFormat f(names[random() % 9], names[random() % 9], names[random() % 9], names[random() % 9],
                      u8(random() % 40), u8(random() % 40), u8(random() % 40), u8(random() % 40));
        // Every seventh round replaces the format with a raw 64-bit value whose bit 40 is set.
        if (round % 7 == 0)
            f = PixelFormat(random() | (u64(1) << 40)); // anything with a non-zero high word
        const u32 type = u32(random() % 16);
        const CTextureHeader h = Header(f, type, 3, 2);
        const u64 size = h.GetDataSize();
        // Formats whose data size is 0 or above 4096 bytes are skipped.
        if (size == 0 || size > 4096)
            continue;
        std::vector<u8> data(size);
        for (u8& b : data)
            b = u8(random());
        // Every channel of the accessor read and written on its own, whatever its flags say.
        CPixelAccessor accessor(f, type);
        accessor.LoadPixel(data.data());
        // Codes 0 through 8 are all tried whatever channels the format has, and subtracting 0.7
        // pushes values below zero.
        for (u32 code = 0; code <= 8; ++code) {
            const float v = accessor.ReadChannel(code) - 0.7f;
            accessor.WriteUnsigned(code, &v);
            accessor.WriteSigned(code, &v);
            accessor.WriteFloat(code, &v);
            accessor.WritePackedFloat(code, &v);
            accessor.WriteChannel(code, v);
        }
        CTexture t(h, data.data(), data.size());
        converted += ConvertTexturePixels(t, rgb8, 0, 0, 1, round & 1);
        // The same bytes are then read as 3 x 2 RGB8 and converted into the random format, with a
        // colour space of 0, 1 or 2.
        CTexture back(Header(rgb8, 0, 3, 2), data.data(), data.size());
        ConvertTexturePixels(back, f, type, u32(random() % 3), 1, round & 2);
    }
    EXPECT_GT(converted, 0u);
}

// Each RGBA float pixel pairs two specials as (a, b, a, b), which gives 12 x 12 = 144 pixels in
// one row. The row is converted to seven targets, each with the channel type at the same index in
// types, and in both colour spaces.
TEST(HostileTexture, NaNAndInfinitiesEverywhere)
{
    const float specials[] = {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                              std::numeric_limits<float>::denorm_min(), 1e30f, -0.0f, 1.0f, 0.5f, -2.0f};
    std::vector<float> data;
    for (float a : specials)
        for (float b : specials)
            data.insert(data.end(), {a, b, a, b});
    const u32 w = u32(data.size() / 4);
    const PixelFormat targets[] = {PixelFormat('r', 'g', 'b', 0, 8, 8, 8, 0),
                                   PixelFormat('r', 'g', 'b', 0, 5, 6, 5, 0),
                                   PixelFormat('r', 'g', 'b', 'a', 16, 16, 16, 16),
                                   PixelFormat('b', 'g', 'r', 0, 10, 11, 11, 0),
                                   PixelFormat('r', 'g', 0, 0, 8, 8, 0, 0),
                                   PixelFormat('l', 'a', 0, 0, 16, 16, 0, 0),
                                   PixelFormatRGBA32323232};
    const u32 types[] = {0, 4, 12, 13, 1, 5, 8};
    for (u32 i = 0; i < 7; ++i)
        for (u32 space : {0u, 1u}) {
            // The texture is rebuilt on each pass because conversion replaces its pixels.
            CTexture t(Header(PixelFormatRGBA32323232, SignedFloat, w, 1), data.data(), data.size() * 4);
            EXPECT_TRUE(ConvertTexturePixels(t, targets[i], types[i], space, 1, i == 1)) << i;
        }
    // Half floats: every one of the 65536 patterns converts without trouble.
    std::vector<u16> halves(65536);
    for (u32 v = 0; v < 65536; ++v)
        halves[v] = u16(v);
    // The 65536 half patterns form one 256 x 256 red channel of 2 bytes each, 131072 bytes.
    CTexture h(Header(PixelFormat('r', 0, 0, 0, 16, 0, 0, 0), SignedFloat, 256, 256), halves.data(), 131072);
    EXPECT_TRUE(ConvertTexturePixels(h, PixelFormat('r', 'g', 'b', 0, 8, 8, 8, 0), 0, 1, 1, false));
    CTexture h2(Header(PixelFormat('r', 0, 0, 0, 16, 0, 0, 0), SignedFloat, 256, 256), halves.data(), 131072);
    // This conversion, to one 10-bit channel with type 13, is expected to be refused.
    EXPECT_TRUE(ConvertTexturePixels(h2, PixelFormat('r', 0, 0, 0, 10, 0, 0, 0), 13, 0, 1, false) == false);
}

// Each id serves both as the format of an empty 8 x 8 texture and as a conversion target; both
// uses are refused, and the refused target leaves the texture's format unchanged.
TEST(HostileTexture, UnknownCompressedIds)
{
    for (u32 id : {12u, 13u, 14u, 15u, 27u, 28u, 1000u, 0xFFFFFFFFu}) {
        CTexture t(Header(id, 0, 8, 8), nullptr, 0);
        EXPECT_FALSE(ConvertTexturePixels(t, PixelFormatRGBA8888, 0, 0, 1, false)) << id;
        CTexture rgba(Header(PixelFormatRGBA8888, 0, 8, 8));
        EXPECT_FALSE(ConvertTexturePixels(rgba, id, 0, 0, 1, false)) << id;
        EXPECT_EQ(rgba.GetPixelFormat(), PixelFormatRGBA8888);
    }
}

} // namespace
