// The ES 1.1 state effects of buffers, client arrays, texture units, texture images and
// environments, and pixel storage, as a table of (call sequence, expected fields); the decisions
// every ES 1.1 effect keeps (units outside the 32 tracked ones change nothing, an effect that
// writes a stamp returns true, captured bytes are shared and never written) and the mended
// faults (sub-data copies only the held bytes, image sizes computed in 64 bits).
#include "CallQueries.h"
#include "Es1StateCalls.h"

#include "data/TraceData.h"

#include <gtest/gtest.h>

using namespace es1calls;

namespace {

// Copies the first n bytes of a shared block so a check can compare contents with EXPECT_EQ; when
// no block is held it gives an empty vector. n must not exceed what the block holds, since the
// copy reads exactly n bytes from it.
std::vector<uint8_t> Held(const SharedBytes& data, uint32_t n)
{
    return data ? std::vector<uint8_t>(data.get(), data.get() + n) : std::vector<uint8_t>();
}

// Texture levels keep their bytes as CTexBytes; Joined(n) gives them as one block of n bytes,
// which the overload above then copies.
std::vector<uint8_t> Held(const CTexBytes& data, uint32_t n) { return Held(data.Joined(n), n); }

const SEs1Buffer* Buffer(const SEs1State& s, uint32_t name) { return s.buffers.Get(name); }

// Looks a level up in two steps: first the texture name's map of levels, then the level number. It
// gives null when either step finds nothing, so checks can assert that a level is absent.
const STexImage* Level(const SEs1State& s, uint32_t texture, uint32_t level)
{
    const auto* levels = s.textures.Get(texture);
    return levels ? levels->Get(level) : nullptr;
}

const SEs1VertexArray& Arrays(const SEs1State& s)
{
    // If the current vertex-array binding has no record, checks read this default-constructed one.
    // A state that no array call has touched therefore still shows zero pointers and the default
    // sizes and types.
    static const SEs1VertexArray kDefaults;
    const SEs1VertexArray* v = s.vertexArrays.Get(s.vertexArrayBinding);
    return v ? *v : kDefaults;
}

// The bytes a call recorded in its data or pixels argument.
const uint8_t* CallBytes(const SRun& run, size_t call)
{
    // Each call lists its arguments into a CGenCallInfo. The loop returns the bytes of the first
    // argument that is a data pointer or an image view. A call with neither gives null.
    CGenCallInfo info;
    run.calls[call].call->ListArguments(&info, 1);
    for (SApiTypeBase* holder : *info.GetArguments()) {
        if (const auto* data = dynamic_cast<const SDataPtr*>(holder))
            return data->GetData();
        if (const auto* image = dynamic_cast<const SImageView*>(holder))
            return image->GetData();
    }
    return nullptr;
}

// RunCase runs each entry on a fresh SEs1State, and ApplyAll gives call i the frame number i+1. An
// expected stamp of 3 therefore means the third call in the list was the last to write it.
const SStateCase kCases[] = {
    // ---- buffers
    {"binding the element buffer adds the vertex-array record with its defaults",
     {W(kBindBuffer, {kElementArrayBuffer, 7}), W(kBindBuffer, {kArrayBuffer, 3}), W(kBindBuffer, {0x1234, 9})},
     true,
     [](const SEs1State& s, const SRun& run) {
         // The three binds leave a single record, the one for the current vertex-array binding.
         // Its arrays already hold their defaults, such as colour size 4 and matrix-index type
         // kUbyte.
         ASSERT_EQ(s.vertexArrays.Count(), 1);
         EXPECT_EQ(Arrays(s).elementArrayBuffer, 7u);
         EXPECT_EQ(Arrays(s).color.size, 4);
         EXPECT_EQ(Arrays(s).matrixIndex.type, kUbyte);
         EXPECT_EQ(s.arrayBufferBinding, 3u);
         // Even the bind to the unknown target 0x1234 returns true.
         EXPECT_EQ(run.results, (std::vector<bool>{true, true, true}));
     }},
    {"buffer data with nothing bound makes the record of name 0, pointing at the call's bytes",
     {BufferData(kArrayBuffer, 16, Bytes(16, 1))},
     true,
     [](const SEs1State& s, const SRun& run) {
         // No buffer was bound, so the data goes to the record of name 0.
         const SEs1Buffer* b = Buffer(s, 0);
         ASSERT_NE(b, nullptr);
         EXPECT_EQ(b->target, kArrayBuffer);
         EXPECT_EQ(b->size, 16u);
         EXPECT_EQ(b->capturedSize, 16u);
         EXPECT_EQ(b->usage, kStaticDraw);
         // This compares pointers, not bytes: the record shares the block captured with the call
         // instead of copying it.
         EXPECT_EQ(b->data.get(), CallBytes(run, 0));
         EXPECT_EQ(s.bufferStamp, 1u);
     }},
    {"a second buffer data leaves the record on the second call's bytes",
     {W(kBindBuffer, {kArrayBuffer, 2}), BufferData(kArrayBuffer, 8, Bytes(8, 1)),
      BufferData(kArrayBuffer, 4, Bytes(4, 9))},
     true,
     [](const SEs1State& s, const SRun& run) {
         const SEs1Buffer* b = Buffer(s, 2);
         ASSERT_NE(b, nullptr);
         EXPECT_EQ(b->size, 4u);
         // Run index 2 is the third call. The record now points at that call's bytes, and its size
         // follows that call's 4.
         EXPECT_EQ(b->data.get(), CallBytes(run, 2));
         EXPECT_EQ(s.bufferStamp, 3u);
     }},
    {"sub-data changes bytes from the offset on; the data call still shows what it recorded",
     {W(kBindBuffer, {kArrayBuffer, 5}), BufferData(kArrayBuffer, 16, Bytes(16, 0)),
      BufferSubData(kArrayBuffer, 4, 4, {0xA0, 0xA1, 0xA2, 0xA3})},
     true,
     [](const SEs1State& s, const SRun& run) {
         const SEs1Buffer* b = Buffer(s, 5);
         ASSERT_NE(b, nullptr);
         // Trace: the buffer holds bytes 0..15. Offset 4 with size 4 replaces bytes 4..7 with
         // A0..A3, and every other byte keeps its value.
         EXPECT_EQ(Held(b->data, 16), (std::vector<uint8_t>{0, 1, 2, 3, 0xA0, 0xA1, 0xA2, 0xA3, 8, 9, 10, 11, 12,
                                                            13, 14, 15}));
         // The data call's own capture, run index 1, still reads 0..15. So the sub-data wrote into
         // a copy, and the recorded block stays as it was.
         EXPECT_EQ(std::vector<uint8_t>(CallBytes(run, 1), CallBytes(run, 1) + 16), Bytes(16, 0));
         // The stamp is 3 because the sub-data call, third in the list, wrote it last.
         EXPECT_EQ(s.bufferStamp, 3u);
     }},
    {"deleting a buffer drops its bytes and every binding of it the bound vertex-array object holds",
     {W(kBindBuffer, {kArrayBuffer, 5}),
      BufferData(kArrayBuffer, 4, Bytes(4, 0)),
      Pointer(kVertexPointer, 3, kFloat, 12, 0x40),
      W(kBindBuffer, {kElementArrayBuffer, 5}),
      {kDeleteBuffers, SPayload().U32(2).Array(0x10, {9, 5})},
      {kDeleteBuffers, SPayload().U32(1).Array(0x10, {5})}},
     true,
     [](const SEs1State& s, const SRun& run) {
         // Buffer 5 was bound when the vertex pointer was set, and it was then bound as the
         // element buffer too. The first delete names 9 and 5; it clears both record bindings and
         // the array-buffer binding along with the buffer.
         EXPECT_EQ(Buffer(s, 5), nullptr);
         EXPECT_EQ(s.arrayBufferBinding, 0u);
         EXPECT_EQ(Arrays(s).vertex.buffer, 0u);
         EXPECT_EQ(Arrays(s).elementArrayBuffer, 0u);
         // The second delete names buffer 5, which is already gone, so it writes nothing and
         // returns false. The stamp stays at 5, the first delete's position.
         EXPECT_EQ(run.results, (std::vector<bool>{true, true, true, true, true, false}));
         EXPECT_EQ(s.bufferStamp, 5u);
     }},
    {"sub-data past the declared size is clipped there, and from it writes nothing",
     {BufferData(kArrayBuffer, 8, Bytes(8, 0)), BufferSubData(kArrayBuffer, 6, 4, {0xB0, 0xB1, 0xB2, 0xB3}),
      BufferSubData(kArrayBuffer, 8, 2, {0xC0, 0xC1}), BufferSubData(kArrayBuffer, -2, 4, {0xD0, 0xD1, 0xD2, 0xD3})},
     true,
     [](const SEs1State& s, const SRun& run) {
         // Trace over an 8-byte buffer. Offset 6 with size 4 is clipped to bytes 6 and 7 (B0, B1).
         // Offset 8 starts at the end and writes nothing. Offset -2 also writes nothing, since
         // bytes 0 and 1 keep 0 and 1. All four calls return true, and the fourth writes stamp 4.
         const SEs1Buffer* b = Buffer(s, 0);
         ASSERT_NE(b, nullptr);
         EXPECT_EQ(b->size, 8u);
         EXPECT_EQ(b->capturedSize, 8u);
         EXPECT_EQ(Held(b->data, 8), (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 0xB0, 0xB1}));
         EXPECT_EQ(run.results, (std::vector<bool>{true, true, true, true}));
         EXPECT_EQ(s.bufferStamp, 4u);
     }},
    {"sub-data holds only what the data call captured, growing it as far as it writes",
     {BufferData(kArrayBuffer, 16, Bytes(4, 1)), BufferSubData(kArrayBuffer, 8, 100, {0xE0, 0xE1})},
     true,
     [](const SEs1State& s, const SRun&) {
         // The declared size is 16 but only 4 bytes were captured. The sub-data at offset 8
         // carries 2 bytes, so the held block grows to 8 + 2 = 10. Bytes 4..7 become zero, and the
         // declared size stays 16.
         const SEs1Buffer* b = Buffer(s, 0);
         ASSERT_NE(b, nullptr);
         EXPECT_EQ(b->size, 16u);
         EXPECT_EQ(b->capturedSize, 10u);
         EXPECT_EQ(Held(b->data, 10), (std::vector<uint8_t>{1, 2, 3, 4, 0, 0, 0, 0, 0xE0, 0xE1}));
     }},
    {"sub-data on a buffer never defined adds it empty and writes nothing",
     {W(kBindBuffer, {kArrayBuffer, 9}), BufferSubData(kArrayBuffer, 0, 4, {1, 2, 3, 4})},
     true,
     [](const SEs1State& s, const SRun& run) {
         // Buffer 9 was only bound before this call. The sub-data creates its record with size 0
         // and no bytes, and still returns true.
         const SEs1Buffer* b = Buffer(s, 9);
         ASSERT_NE(b, nullptr);
         EXPECT_EQ(b->size, 0u);
         EXPECT_EQ(b->capturedSize, 0u);
         EXPECT_EQ(b->data, nullptr);
         EXPECT_TRUE(run.results[1]);
     }},
    {"buffer data on another target writes the stamp alone and returns true",
     {BufferData(0x1234, 8, Bytes(8, 0)), BufferSubData(0x1234, 0, 2, {1, 2})},
     true,
     [](const SEs1State& s, const SRun& run) {
         // The unknown target adds no record, yet both calls write the stamp. It ends at 2, the
         // second call's position.
         EXPECT_TRUE(s.buffers.IsEmpty());
         EXPECT_EQ(s.bufferStamp, 2u);
         EXPECT_EQ(run.results, (std::vector<bool>{true, true}));
     }},
    {"element buffer data reaches the current vertex-array record's binding",
     {W(kBindBuffer, {kElementArrayBuffer, 4}), BufferData(kElementArrayBuffer, 6, Bytes(6, 0))},
     true,
     [](const SEs1State& s, const SRun&) {
         // Data on the element target goes to the buffer that the vertex-array record's element
         // binding names, here 4.
         ASSERT_NE(Buffer(s, 4), nullptr);
         EXPECT_EQ(Buffer(s, 4)->target, kElementArrayBuffer);
     }},
    {"a trace without data gives buffers their size and usage and no bytes",
     {BufferData(kArrayBuffer, 32, {}, false)},
     false,
     [](const SEs1State& s, const SRun&) {
         // Without data, ApplyAll builds the call with no bytes. Size and usage come from the
         // words alone, and capturedSize stays 0.
         ASSERT_NE(Buffer(s, 0), nullptr);
         EXPECT_EQ(Buffer(s, 0)->size, 32u);
         EXPECT_EQ(Buffer(s, 0)->usage, kStaticDraw);
         EXPECT_EQ(Buffer(s, 0)->data, nullptr);
         EXPECT_EQ(Buffer(s, 0)->capturedSize, 0u);
     }},
    // ---- client arrays
    {"pointer calls take the array buffer binding and the whole 64-bit pointer",
     {W(kBindBuffer, {kArrayBuffer, 5}), Pointer(kVertexPointer, 3, kFloat, 12, 0x123456789ABCull),
      Pointer(kColorPointer, 4, kUbyte, 4, 0x40), Pointer(kNormalPointer, kNoSize, kFloat, 0, 0x80),
      Pointer(kPointSizePointer, kNoSize, kFloat, 4, 0xC0)},
     true,
     [](const SEs1State& s, const SRun& run) {
         // The vertex pointer 0x123456789ABC only survives whole because Pointer records 8-byte
         // pointers and the state keeps all 64 bits.
         const SEs1VertexArray& a = Arrays(s);
         EXPECT_EQ(a.vertex.buffer, 5u);
         EXPECT_EQ(a.vertex.size, 3);
         EXPECT_EQ(a.vertex.stride, 12);
         EXPECT_EQ(a.vertex.pointer, 0x123456789ABCull);
         EXPECT_EQ(a.color.type, kUbyte);
         // kNoSize leaves out the size word, so the normal array's size reads 0.
         EXPECT_EQ(a.normal.size, 0);
         EXPECT_EQ(a.normal.buffer, 5u);
         // The point-size array reads buffer 0, although buffer 5 was still bound when it was set,
         // unlike the normal array.
         EXPECT_EQ(a.pointSize.buffer, 0u);
         EXPECT_EQ(a.pointSize.pointer, 0xC0u);
         EXPECT_EQ(run.results, (std::vector<bool>(5, true)));
     }},
    {"texture coordinates go to the client active unit, whatever the active unit",
     {W(kClientActiveTexture, {kTex0 + 1}), W(kActiveTexture, {kTex0 + 3}),
      Pointer(kTexCoordPointer, 2, kFloat, 8, 0x500)},
     true,
     [](const SEs1State& s, const SRun&) {
         // The client active unit 1 selects texCoord[1]. Setting active unit 3 afterwards does not
         // change where coordinates go.
         EXPECT_EQ(Arrays(s).texCoord[1].size, 2);
         EXPECT_EQ(Arrays(s).texCoord[1].pointer, 0x500u);
         EXPECT_EQ(Arrays(s).texCoord[3].pointer, 0u);
         EXPECT_EQ(Arrays(s).texCoord[0].pointer, 0u);
     }},
    {"enabling a client state outside the six arrays writes the stamp alone",
     {W(kEnableClientState, {0x8078}), W(kEnableClientState, {0x8074}), W(kEnableClientState, {0x8076}),
      W(kDisableClientState, {0x8076})},
     true,
     [](const SEs1State& s, const SRun& run) {
         // After the four calls exactly one of the six flags is set, at index 2. Each call writes
         // the capability stamp, which ends at 4, and each returns true.
         EXPECT_EQ(Arrays(s).enabled[2], 1);
         EXPECT_EQ(Arrays(s).enabled[0], 0);
         EXPECT_EQ(std::count(Arrays(s).enabled, Arrays(s).enabled + 6, 1), 1);
         EXPECT_EQ(s.capabilityStamp, 4u);
         EXPECT_EQ(run.results, (std::vector<bool>(4, true)));
     }},
    // ---- texture units and images
    {"active texture widens the unit count and never narrows it",
     {W(kActiveTexture, {kTex0}), W(kActiveTexture, {kTex0 + 5}), W(kActiveTexture, {kTex0 + 3})},
     true,
     [](const SEs1State& s, const SRun&) {
         // The count is the highest unit index reached plus one. Unit 5 gives 6, and the later
         // unit 3 leaves it at 6.
         EXPECT_EQ(s.textureUnitCount, 6u);
         EXPECT_EQ(s.activeTexture, kTex0 + 3);
     }},
    // A unit reached only through the client active unit or its current coordinates is restored
    // too (random seed 9: unit 1's coordinates were lost).
    {"the client active unit and a unit's coordinates widen the unit count",
     {W(kClientActiveTexture, {kTex0 + 2}), W(kClientActiveTexture, {kTex0})},
     true,
     [](const SEs1State& s, const SRun&) {
         // Client unit 2 raises the count to 3, and it stays 3 when the client unit goes back to
         // 0.
         EXPECT_EQ(s.textureUnitCount, 3u);
         EXPECT_EQ(s.clientActiveTexture, kTex0);
     }},
    {"binding a texture with any target binds the active unit's texture",
     {W(kActiveTexture, {kTex0 + 2}), W(kBindTexture, {0x8513, 11})},
     true,
     [](const SEs1State& s, const SRun&) {
         // The target 0x8513 still lands in the 2D binding of unit 2. The stamp is 2, the bind
         // call's position.
         EXPECT_EQ(s.texture2DBinding[2], 11u);
         EXPECT_EQ(s.textureBindStamp, 2u);
     }},
    {"an image points at the call's pixels with the computed size",
     {W(kBindTexture, {kTexture2D, 3}), TexImage(1, kRgba, 3, 2, kUbyte, Bytes(24, 0))},
     true,
     [](const SEs1State& s, const SRun& run) {
         const STexImage* l = Level(s, 3, 1);
         ASSERT_NE(l, nullptr);
         EXPECT_EQ(l->texture, 3u);
         EXPECT_EQ(l->width, 3);
         EXPECT_EQ(l->format, kRgba);
         EXPECT_EQ(l->internalFormat, kRgba);
         EXPECT_EQ(l->unpackAlignment, 4);
         // Size trace: width 3 × 4 bytes per RGBA unsigned-byte pixel = 12 bytes per row. That is
         // already a multiple of alignment 4, and 12 × height 2 = 24.
         EXPECT_EQ(l->size, 24u);
         EXPECT_EQ(l->capturedSize, 24u);
         // Block() is the call's own pixel block, so the level shares the capture.
         EXPECT_EQ(l->data.Block(), CallBytes(run, 1));
         EXPECT_EQ(l->compressed, 0);
         EXPECT_EQ(s.textureImageStamp, 2u);
     }},
    {"rows are padded to the recorded alignment",
     {TexImage(0, 0x1907, 3, 3, kUbyte, Bytes(36, 0), 4)},
     true,
     [](const SEs1State& s, const SRun&) { EXPECT_EQ(Level(s, 0, 0)->size, 36u); }},
    {"a second image of the same level replaces the first",
     {TexImage(0, kRgba, 1, 1, kUbyte, Bytes(4, 1)), TexImage(0, kRgba, 1, 1, kUbyte, Bytes(4, 9))},
     true,
     [](const SEs1State& s, const SRun& run) {
         // Both images go to level 0 of texture 0, since nothing was bound. The second replaces
         // the first, so only one level exists, sharing the second call's bytes.
         ASSERT_EQ(s.textures.Get(0)->Count(), 1);
         EXPECT_EQ(Level(s, 0, 0)->data.Block(), CallBytes(run, 1));
     }},
    {"an image of type 0 has size 0; negative and huge sizes give 0",
     {TexImage(0, kRgba, 4, 4, 0, Bytes(64, 0)), TexImage(1, kRgba, -4, 4, kUbyte, Bytes(8, 0)),
      TexImage(2, kRgba, 0x40000000, 0x40000000, kUbyte, Bytes(8, 0))},
     true,
     [](const SEs1State& s, const SRun&) {
         // Level 0 has type 0, and level 1 has a negative width. Level 2 has 2^30 × 2^30 pixels,
         // whose 2^62 bytes do not fit in 32 bits. Each level is still created, with size 0,
         // nothing captured and no data.
         for (uint32_t level : {0u, 1u, 2u}) {
             ASSERT_NE(Level(s, 0, level), nullptr) << level;
             EXPECT_EQ(Level(s, 0, level)->size, 0u) << level;
             EXPECT_EQ(Level(s, 0, level)->capturedSize, 0u) << level;
             EXPECT_EQ(Level(s, 0, level)->data, nullptr) << level;
         }
     }},
    {"an image with fewer bytes than its size holds only those",
     {TexImage(0, kRgba, 4, 4, kUbyte, Bytes(10, 0))},
     true,
     [](const SEs1State& s, const SRun&) {
         // Trace: 4 × 4 bytes = 16 per row, × 4 rows = 64. Only the 10 recorded bytes are held.
         EXPECT_EQ(Level(s, 0, 0)->size, 64u);
         EXPECT_EQ(Level(s, 0, 0)->capturedSize, 10u);
     }},
    {"a trace without data gives levels the computed size and no pixels",
     {TexImage(0, kRgba, 2, 2, kUbyte, {}, 4, false)},
     false,
     [](const SEs1State& s, const SRun&) {
         // Trace: 2 × 4 = 8 bytes per row, × 2 rows = 16. The level holds no pixels because the
         // trace carries none.
         EXPECT_EQ(Level(s, 0, 0)->size, 16u);
         EXPECT_EQ(Level(s, 0, 0)->data, nullptr);
     }},
    {"a compressed image keeps its recorded size, format twice, no type or alignment",
     {W(kBindTexture, {kTexture2D, 8}), CompressedTexImage(0, 0x8D64, 4, 4, 8, Bytes(8, 3))},
     true,
     [](const SEs1State& s, const SRun& run) {
         // The one recorded format fills both format and internalFormat, and type and alignment
         // stay 0. The size is the recorded imageSize, 8.
         const STexImage* l = Level(s, 8, 0);
         ASSERT_NE(l, nullptr);
         EXPECT_EQ(l->format, 0x8D64u);
         EXPECT_EQ(l->internalFormat, 0x8D64u);
         EXPECT_EQ(l->type, 0u);
         EXPECT_EQ(l->unpackAlignment, 0);
         EXPECT_EQ(l->size, 8u);
         EXPECT_EQ(l->compressed, 1);
         EXPECT_EQ(l->data.Block(), CallBytes(run, 1));
     }},
    // Random seed 7 with ES 1.1 frames weighted: a frame restored alone showed an ETC1 texture
    // without the block an update replaced.
    {"compressed sub-images write whole blocks of the level's format, from a block's corner",
     {W(kBindTexture, {kTexture2D, 8}), CompressedTexImage(0, 0x8D64, 8, 6, 32, Bytes(32, 3)),
      CompressedTexSubImage(4, 4, 4, 2, 0x8D64, Bytes(8, 7)),   // the last block, ending at the edge
      CompressedTexSubImage(2, 0, 4, 4, 0x8D64, Bytes(8, 9)),   // not on a block's corner
      CompressedTexSubImage(0, 0, 4, 4, 0x83F0, Bytes(8, 9)),   // another format
      CompressedTexSubImage(0, 0, 8, 4, 0x8D64, Bytes(8, 9)),   // fewer bytes than two blocks
      CompressedTexSubImage(4, 4, 4, 4, 0x8D64, Bytes(8, 9))},  // past the level's edge
     true,
     [](const SEs1State& s, const SRun& run) {
         // By the checks, the 8×6 level holds 32 bytes as four 8-byte blocks. The sub-image at
         // (4,4) replaces the last block, bytes 24..31, with 7..14, while bytes 0..23 keep 3..26.
         // The four calls after it return false and write nothing.
         const STexImage* l = Level(s, 8, 0);
         ASSERT_NE(l, nullptr);
         ASSERT_EQ(l->capturedSize, 32u);
         EXPECT_EQ(std::vector<uint8_t>(l->data.Block(), l->data.Block() + 24), Bytes(24, 3));
         EXPECT_EQ(std::vector<uint8_t>(l->data.Block() + 24, l->data.Block() + 32), Bytes(8, 7));
         EXPECT_EQ(run.results, (std::vector<bool>{true, true, true, false, false, false, false}));
     }},
    {"texture environments of the active unit: integers, scales, coordinate replacement",
     {W(kActiveTexture, {kTex0 + 1}), W(kTexEnvf, {kTextureEnv, 0x2200, F(8448.0f)}),
      W(kTexEnvi, {kTextureEnv, 0x8573, 2}), W(kTexEnvx, {kTextureEnv, 0x0D1C, 0x28000}),
      W(kTexEnvi, {kTextureEnv, 0x8571, 0x8575}), W(kTexEnvf, {0x8861, 0x8862, F(1.9f)}),
      W(kTexEnvf, {kTextureEnv, 0x1234, F(3.0f)}), W(kTexEnvi, {0x1234, 0x2200, 7})},
     true,
     [](const SEs1State& s, const SRun& run) {
         // The fixed-point 0x28000 is 163840 / 65536 = 2.5, read back in scale slot 1, and the
         // integer 2 gives slot 0's 2.0. The float 8448.0 is stored as the integer 8448. The calls
         // with an unknown name or target still return true.
         EXPECT_EQ(s.texEnv[1][0], 8448u);
         EXPECT_EQ(s.texEnvScale[1][0], 2.0f);
         EXPECT_EQ(s.texEnvScale[1][1], 2.5f);
         EXPECT_EQ(s.texEnv[1][1], 0x8575u);
         EXPECT_EQ(s.coordReplace[1], 1u);
         EXPECT_EQ(s.texEnv[0][0], 0x2100u);  // unit 0 untouched: GL_MODULATE
         EXPECT_EQ(run.results, (std::vector<bool>(8, true)));
     }},
    {"pixel storage sets the two alignments and nothing else",
     {W(kPixelStorei, {0x0CF5, 1}), W(kPixelStorei, {0x0D05, 8}), W(kPixelStorei, {0x0CF2, 3})},
     true,
     [](const SEs1State& s, const SRun& run) {
         // The call with 0x0CF2 and value 3 sets neither alignment, yet it returns true.
         EXPECT_EQ(s.unpackAlignment, 1);
         EXPECT_EQ(s.packAlignment, 8);
         EXPECT_EQ(run.results, (std::vector<bool>(3, true)));
     }},
    {"a sub-image writes a new block over the level's rows; a level never specified takes nothing",
     {W(kBindTexture, {kTexture2D, 3}),
      TexImage(0, kRgba, 2, 2, kUbyte, Bytes(16, 0)),
      {kTexSubImage2D,
       SPayload().Words({kTexture2D, 0, 1, 1, 1, 1, kRgba, kUbyte}).Ptr(0x10).U32(4).Raw(Bytes(4, 0xF0)).U32(4)},
      {kTexSubImage2D,
       SPayload().Words({kTexture2D, 2, 0, 0, 1, 1, kRgba, kUbyte}).Ptr(0x10).U32(4).Raw(Bytes(4, 0xF0)).U32(4)}},
     true,
     [](const SEs1State& s, const SRun& run) {
         // Trace: the 2×2 level has rows of 8 bytes. The 1×1 sub-image at (1,1) writes bytes 8 + 4
         // = 12..15 with F0..F3. The level gets a new block, so the upload at run index 1 still
         // reads 12 at byte 12.
         const STexImage* l = Level(s, 3, 0);
         ASSERT_NE(l, nullptr);
         std::vector<uint8_t> expected = Bytes(16, 0);
         for (int i = 0; i < 4; ++i)
             expected[12 + i] = uint8_t(0xF0 + i);
         EXPECT_EQ(Held(l->data, l->capturedSize), expected);
         EXPECT_NE(l->data.Block(), CallBytes(run, 1)) << "the upload's bytes stay as recorded";
         EXPECT_EQ(CallBytes(run, 1)[12], 12);
         // Level 2 was never specified, so the second sub-image adds nothing and returns false.
         EXPECT_EQ(Level(s, 3, 2), nullptr);
         EXPECT_EQ(run.results, (std::vector<bool>{true, true, true, false}));
     }},
    {"a sub-image of the whole level holds the call's pixels; a part written after it copies them first",
     {W(kBindTexture, {kTexture2D, 3}),
      TexImage(0, kRgba, 2, 1, kUbyte, {}),
      {kTexSubImage2D,
       SPayload().Words({kTexture2D, 0, 0, 0, 2, 1, kRgba, kUbyte}).Ptr(0x10).U32(8).Raw(Bytes(8, 0xA0)).U32(4)},
      W(kBindTexture, {kTexture2D, 4}),
      TexImage(0, kRgba, 2, 1, kUbyte, {}),
      {kTexSubImage2D,
       SPayload().Words({kTexture2D, 0, 0, 0, 2, 1, kRgba, kUbyte}).Ptr(0x10).U32(8).Raw(Bytes(8, 0xB0)).U32(4)},
      {kTexSubImage2D,
       SPayload().Words({kTexture2D, 0, 1, 0, 1, 1, kRgba, kUbyte}).Ptr(0x10).U32(4).Raw(Bytes(4, 0xC0)).U32(4)}},
     true,
     [](const SEs1State& s, const SRun& run) {
         // On texture 3 the sub-image covers the whole 2×1 level, so the level takes that call's
         // block (run index 2) as it is. On texture 4 the whole-level block is copied before the
         // part at x = 1 writes bytes 4..7 with C0..C3.
         EXPECT_EQ(Level(s, 3, 0)->data.Block(), CallBytes(run, 2)) << "the streamed frame was copied";
         EXPECT_EQ(Held(Level(s, 3, 0)->data, Level(s, 3, 0)->capturedSize), Bytes(8, 0xA0));
         std::vector<uint8_t> expected = Bytes(8, 0xB0);
         for (int i = 0; i < 4; ++i)
             expected[4 + i] = uint8_t(0xC0 + i);
         EXPECT_EQ(Held(Level(s, 4, 0)->data, Level(s, 4, 0)->capturedSize), expected);
         EXPECT_EQ(std::vector<uint8_t>(CallBytes(run, 5), CallBytes(run, 5) + 8), Bytes(8, 0xB0))
             << "the part was written into the call's bytes";
         EXPECT_EQ(run.results, std::vector<bool>(7, true));
     }},
    // ---- what the GPU writes into textures is marked on the level; an upload takes the mark off
    {"a clear into an OES framebuffer's colour texture marks that level only; a clear of the window marks the surface",
     {W(kBindTexture, {kTexture2D, 5}), TexImage(1, kRgba, 1, 1, kUbyte, {}), W(kClear, {0x4000}),
      Es1Ext(kBindFramebufferOES, {0x8D40, 4}), Es1Ext(kFramebufferTexture2DOES, {0x8D40, 0x8CE0, kTexture2D, 5, 1}),
      W(kClear, {0x4000}), W(kClear, {0x4000})},
     true,
     [](const SEs1State& s, const SRun& run) {
         // The first clear has no framebuffer bound and marks the surface. Framebuffer 4 then gets
         // texture 5's level 1 attached, so the second clear marks that level and writes stamp 6.
         // The third clear returns false.
         EXPECT_EQ(run.results, (std::vector<bool>{true, true, true, true, true, true, false}));
         EXPECT_EQ(Level(s, 5, 1)->gpuMade, 1u);
         EXPECT_EQ(s.textureImageStamp, 6u);
         EXPECT_EQ(s.surfaceMade, SEs2Renderbuffer::kColorMade);
         const STexImage* base = Level(s, 5, 0);
         // Level 0 of texture 5 was never specified, so it is either absent or unmarked.
         EXPECT_TRUE(!base || !base->gpuMade);
     }},
    {"a copy makes a marked level of its size; a copy into part of a level marks it; an upload unmarks",
     {W(kBindTexture, {kTexture2D, 5}), W(kCopyTexImage2D, {kTexture2D, 0, 0x1907, 0, 0, 8, 4, 0}),
      W(kBindTexture, {kTexture2D, 6}), TexImage(0, kRgba, 1, 1, kUbyte, {1, 2, 3, 4}),
      W(kCopyTexSubImage2D, {kTexture2D, 0, 0, 0, 0, 0, 1, 1}), W(kBindTexture, {kTexture2D, 7}),
      W(kCopyTexImage2D, {kTexture2D, 0, 0x1907, 0, 0, 2, 2, 0}), TexImage(0, kRgba, 1, 1, kUbyte, {1, 2, 3, 4})},
     true,
     [](const SEs1State& s, const SRun&) {
         // The copy into texture 5 creates a marked 8×4 level. The partial copy into texture 6's
         // uploaded level marks it. Texture 7's later upload replaces its copied level and clears
         // the mark, bringing the width back to 1.
         EXPECT_EQ(Level(s, 5, 0)->gpuMade, 1u);
         EXPECT_EQ(Level(s, 5, 0)->width, 8);
         EXPECT_EQ(Level(s, 6, 0)->gpuMade, 1u);
         EXPECT_EQ(Level(s, 7, 0)->gpuMade, 0u);
         EXPECT_EQ(Level(s, 7, 0)->width, 1);
     }},
    {"generated levels follow the base until a sub-image changes it; generating again makes them follow",
     {W(kBindTexture, {kTexture2D, 5}),
      TexImage(0, kRgba, 1, 1, kUbyte, {1, 2, 3, 4}),
      Es1Ext(kGenerateMipmapOES, {kTexture2D}),
      W(kBindTexture, {kTexture2D, 6}),
      TexImage(0, kRgba, 1, 1, kUbyte, {1, 2, 3, 4}),
      Es1Ext(kGenerateMipmapOES, {kTexture2D}),
      {kTexSubImage2D,
       SPayload().Words({kTexture2D, 0, 0, 0, 1, 1, kRgba, kUbyte}).Ptr(0x10).U32(4).Raw(Bytes(4, 9)).U32(4)},
      W(kBindTexture, {kTexture2D, 7}),
      TexImage(0, kRgba, 1, 1, kUbyte, {1, 2, 3, 4}),
      Es1Ext(kGenerateMipmapOES, {kTexture2D}),
      {kTexSubImage2D,
       SPayload().Words({kTexture2D, 0, 0, 0, 1, 1, kRgba, kUbyte}).Ptr(0x10).U32(4).Raw(Bytes(4, 9)).U32(4)},
      Es1Ext(kGenerateMipmapOES, {kTexture2D}),
      W(kBindTexture, {kTexture2D, 8}),
      TexImage(0, kRgba, 1, 1, kUbyte, {1, 2, 3, 4})},
     true,
     [](const SEs1State& s, const SRun&) {
         // Texture 5 was generated only. Texture 6 had a sub-image after generating, which leaves
         // its levels stale and its base holding GPU-made pixels. Texture 7 was generated again
         // after its sub-image. Texture 8 was never generated and reads 0.
         EXPECT_EQ(Level(s, 5, 0)->mipmapsGenerated, kMipmapsGenerated);
         EXPECT_EQ(Level(s, 6, 0)->mipmapsGenerated, kMipmapsStale);
         EXPECT_TRUE(HoldsGpuMadePixels(*Level(s, 6, 0)));
         EXPECT_EQ(Level(s, 7, 0)->mipmapsGenerated, kMipmapsGenerated);
         EXPECT_EQ(Level(s, 8, 0)->mipmapsGenerated, 0u);
     }},
    {"a base specified again or copied into leaves the generated levels stale, unless uploads make them",
     {W(kBindTexture, {kTexture2D, 5}), TexImage(0, kRgba, 1, 1, kUbyte, {1, 2, 3, 4}),
      Es1Ext(kGenerateMipmapOES, {kTexture2D}), TexImage(0, kRgba, 1, 1, kUbyte, {5, 6, 7, 8}),
      W(kBindTexture, {kTexture2D, 6}), W(kCopyTexImage2D, {kTexture2D, 0, 0x1907, 0, 0, 2, 2, 0}),
      Es1Ext(kGenerateMipmapOES, {kTexture2D}), W(kCopyTexSubImage2D, {kTexture2D, 0, 0, 0, 0, 0, 1, 1}),
      W(kBindTexture, {kTexture2D, 7}), W(kTexParameteri, {kTexture2D, 0x8191, 1}),
      TexImage(0, kRgba, 1, 1, kUbyte, {1, 2, 3, 4}), Es1Ext(kGenerateMipmapOES, {kTexture2D}),
      TexImage(0, kRgba, 1, 1, kUbyte, {5, 6, 7, 8})},
     true,
     [](const SEs1State& s, const SRun&) {
         // On texture 5 a new base image after generating leaves the levels stale, and on texture
         // 6 a partial copy into the base does the same. Texture 7 first sets parameter 0x8191 to
         // 1, so its later upload clears the mark.
         EXPECT_EQ(Level(s, 5, 0)->mipmapsGenerated, kMipmapsStale);
         EXPECT_EQ(Level(s, 6, 0)->mipmapsGenerated, kMipmapsStale);
         EXPECT_EQ(Level(s, 7, 0)->mipmapsGenerated, 0u) << "GL_GENERATE_MIPMAP made them from the new base";
     }},
    // ---- texture parameters, kept on level 0 of the active unit's 2D texture
    {"texture parameters of every form land on level 0, which keeps them when specified again",
     {W(kActiveTexture, {kTex0 + 1}),
      W(kBindTexture, {kTexture2D, 5}),
      W(kTexParameteri, {kTexture2D, 0x2801, 0x2601}),
      W(kTexParameterf, {kTexture2D, 0x2800, F(9728.9f)}),
      W(kTexParameterx, {kTexture2D, 0x2802, 0x812F}),
      {kTexParameteriv, SPayload().Words({kTexture2D, 0x2803}).Ptr(0x10).U32(1).U32(0x8370)},
      {kTexParameterfv, SPayload().Words({kTexture2D, 0x8191}).Ptr(0x10).U32(1).F(1.0f)},
      TexImage(0, kRgba, 1, 1, kUbyte, Bytes(4, 0)),
      TexImage(1, kRgba, 1, 1, kUbyte, Bytes(4, 0)),
      {kTexParameterxv, SPayload().Words({kTexture2D, 0x2801}).Ptr(0x10).U32(1).U32(0x2703)}},
     true,
     [](const SEs1State& s, const SRun& run) {
         // Unit 1 is active with texture 5 bound, so every parameter call writes level 0 of
         // texture 5. Specifying level 0 again keeps the values. The xv call after the images sets
         // minFilter last.
         const STexImage* l = Level(s, 5, 0);
         ASSERT_NE(l, nullptr);
         EXPECT_EQ(l->width, 1);
         EXPECT_EQ(l->minFilter, 0x2703u);
         // Trace: 9728.9 truncates to 9728, which is 0x2600.
         EXPECT_EQ(l->magFilter, 0x2600u) << "a float parameter is truncated";
         EXPECT_EQ(l->wrapS, 0x812Fu) << "a fixed-point parameter is the enumerated value";
         EXPECT_EQ(l->wrapT, 0x8370u);
         EXPECT_EQ(l->generateMipmap, 1u);
         EXPECT_EQ(Level(s, 5, 1)->minFilter, 0x2702u) << "higher levels keep the defaults";
         // The tenth call, the xv parameter call, wrote the texture-image stamp last.
         EXPECT_EQ(s.textureImageStamp, 10u);
         EXPECT_EQ(run.results, (std::vector<bool>(10, true)));
     }},
    {"a texture given parameters but no image has an empty level 0; other targets and names change nothing",
     {W(kBindTexture, {kTexture2D, 4}),
      W(kTexParameteri, {0x8513, 0x2801, 0x2600}),
      W(kTexParameteri, {kTexture2D, 0x1234, 0x2600}),
      {kTexParameteriv, SPayload().Words({kTexture2D, 0x2801}).Ptr(0).U32(0)},
      W(kTexParameteri, {kTexture2D, 0x2800, 0x2600})},
     true,
     [](const SEs1State& s, const SRun&) {
         // Only the last call applies here, on the 2D target with a known name. It creates level 0
         // of texture 4 with no format or data and sets magFilter, while the other fields keep
         // their defaults (minFilter 0x2702, wrapS 0x2901). The iv call with a null pointer and
         // count 0 changes nothing.
         const STexImage* l = Level(s, 4, 0);
         ASSERT_NE(l, nullptr);
         EXPECT_EQ(l->texture, 4u);
         EXPECT_EQ(l->format, 0u);
         EXPECT_EQ(l->data, nullptr);
         EXPECT_EQ(l->minFilter, 0x2702u);
         EXPECT_EQ(l->magFilter, 0x2600u);
         EXPECT_EQ(l->wrapS, 0x2901u);
         EXPECT_EQ(l->generateMipmap, 0u);
     }},
    // ---- units outside the tracked 32
    {"active texture below unit 0 or at unit 40 is ignored, and the unit calls act on unit 0",
     {W(kActiveTexture, {kTex0 - 1}), W(kActiveTexture, {kTex0 + 40}), W(kBindTexture, {kTexture2D, 6}),
      W(kTexEnvi, {kTextureEnv, 0x2200, 0x2101}), TexImage(0, kRgba, 1, 1, kUbyte, Bytes(4, 0))},
     true,
     [](const SEs1State& s, const SRun& run) {
         // Both out-of-range active texture calls return false and leave unit 0 active with a
         // count of 1. The bind, environment and image calls that follow therefore act on unit 0.
         EXPECT_EQ(s.activeTexture, kTex0);
         EXPECT_EQ(s.textureUnitCount, 1u);
         EXPECT_EQ(s.texture2DBinding[0], 6u);
         EXPECT_EQ(s.texEnv[0][0], 0x2101u);
         EXPECT_NE(Level(s, 6, 0), nullptr);
         EXPECT_EQ(run.results, (std::vector<bool>{false, false, true, true, true}));
     }},
    {"client active texture at unit 40 is ignored; texture coordinates go to unit 0",
     {W(kClientActiveTexture, {kTex0 + 40}), Pointer(kTexCoordPointer, 2, kFloat, 0, 0x99)},
     true,
     [](const SEs1State& s, const SRun& run) {
         // The out-of-range client unit returns false and leaves unit 0, so the coordinate pointer
         // goes to texCoord[0].
         EXPECT_EQ(s.clientActiveTexture, kTex0);
         EXPECT_EQ(Arrays(s).texCoord[0].pointer, 0x99u);
         EXPECT_FALSE(run.results[0]);
     }},
};

// Each table entry becomes one parameterised test, named from its description through
// es2test::CaseName.
class Es1State : public testing::TestWithParam<SStateCase> {};

TEST_P(Es1State, AppliesTheSequence)
{
    RunCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, Es1State, testing::ValuesIn(kCases),
                         [](const auto& info) { return es2test::CaseName(info.param.what); });

// States out of the effects are indexed per unit by the active unit, which an effect can find
// outside the tracked units only in a state it did not make; it then changes nothing.
TEST(Es1State, UnitEffectsCheckTheUnitThemselves)
{
    // The units are written straight into the state, which no effect would do. Each effect must
    // therefore check the unit index itself before indexing its per-unit arrays.
    SEs1State s;
    s.activeTexture = kTex0 + 40;
    s.clientActiveTexture = kTex0 - 1;
    const SEs1State before = s;
    SRun run = ApplyAll({W(kBindTexture, {kTexture2D, 6}), W(kTexEnvi, {kTextureEnv, 0x2200, 1}),
                    TexImage(0, kRgba, 1, 1, kUbyte, Bytes(4, 0)), CompressedTexImage(0, 0x8D64, 4, 4, 8, Bytes(8, 0)),
                    Pointer(kTexCoordPointer, 2, kFloat, 0, 0x99)},
                   s);
    // All five calls return false: the bind, the environment, both images and the coordinate
    // pointer.
    EXPECT_EQ(run.results, std::vector<bool>(5, false));
    // memcmp compares the whole binding array byte by byte, so a write to any unit would show.
    EXPECT_EQ(memcmp(s.texture2DBinding, before.texture2DBinding, sizeof s.texture2DBinding), 0);
    EXPECT_EQ(s.textureImageStamp, 0u);
    EXPECT_TRUE(s.textures.IsEmpty());
    EXPECT_TRUE(s.vertexArrays.IsEmpty());
}

// A frame cut copies a state only after an effect returned true: an effect that wrote only a
// stamp must still reach the next frame's snapshot.
class CSwap : public CApiCall
{
public:
    // An EGL call that reports success and gives eglSwapBuffers as its name and id. The test below
    // adds it before and after the buffer call.
    CSwap() : CApiCall(nullptr) { m_apiKind = kApiEgl, m_callId = CallIdOf(ECallFamily::Egl, "eglSwapBuffers"); }
    const char* GetName() const override { return "eglSwapBuffers"; }
    int GetId() const override { return CallIdOf(ECallFamily::Egl, "eglSwapBuffers"); }
    const char* GetCategory() const override { return ""; }
    bool RecordedSuccess() const override { return true; }
};

TEST(Es1State, AStampOnlyEffectReachesTheNextSnapshot)
{
    CTraceData trace;
    trace.Init(0, 1, 0);
    // The leading 0 word matches the prefix ApplyAll puts before each payload. Target 0x1234 makes
    // the effect write only the buffer stamp.
    SReadCall call = es2test::BuildCall(
        kBufferData, SPayload().U32(0).Raw(BufferData(0x1234, 4, Bytes(4, 0)).payload.bytes).bytes, true);
    ASSERT_NE(call.call, nullptr);
    trace.AddCall(new CSwap, 0, 0);
    // release() hands ownership of the built call to the trace.
    trace.AddCall(call.call.release(), 0, 0);
    trace.AddCall(new CSwap, 0, 0);
    SEs1State second;
    ASSERT_TRUE(trace.GetFrameEs1State(3, &second));
    // The stamp 2 is the position of the buffer call, the second call added. So its stamp-only
    // effect reached the state read back for index 3.
    EXPECT_EQ(second.bufferStamp, 2u);
}

} // namespace
