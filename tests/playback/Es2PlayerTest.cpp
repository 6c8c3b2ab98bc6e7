// The ES 2.0 player over a wrapped ES 2.0 table: for each recorded call sequence, the exact host
// calls made (names, and the arguments that matter) and the results; then the calls whose recorded
// data is shorter than what the host would read, which are refused.
#include "Es2TestHost.h"
#include "record/XqftError.h"

#include "Es2DrawItems.h"
#include "Es2Records.h"
#include "host/DrawIndices.h"
#include "host/DrawRuns.h"
#include "egl/EglCurrent.h"
#include "egl/FreshSurfaces.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>

using namespace es2test;
using namespace es2calls;
using namespace es2host;

namespace {

// Call ids for the ES 2.0 calls this file builds records for, each looked up by name in the Es2
// family at compile time. Ids used below but not defined here, such as kBindBuffer and kViewport,
// come from the es2test, es2calls and es2host namespaces brought in above.
constexpr uint16_t kCreateProgram = CallIdOf(ECallFamily::Es2, "glCreateProgram");
constexpr uint16_t kDrawArrays = CallIdOf(ECallFamily::Es2, "glDrawArrays");
constexpr uint16_t kDrawElements = CallIdOf(ECallFamily::Es2, "glDrawElements");
constexpr uint16_t kFinish = CallIdOf(ECallFamily::Es2, "glFinish");
constexpr uint16_t kGenBuffers = CallIdOf(ECallFamily::Es2, "glGenBuffers");
constexpr uint16_t kGenTextures = CallIdOf(ECallFamily::Es2, "glGenTextures");
constexpr uint16_t kGetError = CallIdOf(ECallFamily::Es2, "glGetError");
constexpr uint16_t kIsEnabled = CallIdOf(ECallFamily::Es2, "glIsEnabled");
constexpr uint16_t kReadPixels = CallIdOf(ECallFamily::Es2, "glReadPixels");
constexpr uint16_t kValidateProgram = CallIdOf(ECallFamily::Es2, "glValidateProgram");
constexpr uint16_t kUniform4fv = CallIdOf(ECallFamily::Es2, "glUniform4fv");
constexpr uint16_t kShaderBinary = CallIdOf(ECallFamily::Es2, "glShaderBinary");
constexpr uint16_t kTexParameteriv = CallIdOf(ECallFamily::Es2, "glTexParameteriv");
constexpr uint16_t kCompressedSub = CallIdOf(ECallFamily::Es2, "glCompressedTexSubImage2D");
constexpr uint16_t kDisableVertexAttribArray = CallIdOf(ECallFamily::Es2, "glDisableVertexAttribArray");
// Enum words written straight into payloads. kArray and kElement are the two buffer targets the
// cases bind, kFloat is the component type AttribPointer records, and kFramebuffer is the target
// every glBindFramebuffer record uses.
constexpr uint32_t kArray = 0x8892, kElement = 0x8893, kFloat = 0x1406, kFramebuffer = 0x8D40;

// Appends each float with F in the order given, so `.bytes` of the result is the raw value array
// that a glUniform4fv record carries after its count.
SPayload Floats(std::initializer_list<float> values)
{
    SPayload p;
    for (float v : values)
        p.F(v);
    return p;
}

// glDrawArrays with its captured blocks (and the trailer the reader keeps them by).
SCall DrawArrays(uint32_t first, uint32_t count, std::initializer_list<uint32_t> blockSizes)
{
    // The record is three words, then one captured block per requested size, then a zero-filled
    // trailer. Draws over buffer-backed arrays pass no sizes and so carry no blocks at all.
    SPayload p;
    p.Words({4, first, count});
    // The address is raised before each block, so blocks land at 0x5100, 0x5200 and so on. For
    // sizes {24, 24} the two blocks are recorded at 0x5100 and 0x5200, and each gets a distinct
    // recorded address.
    uint64_t pointer = 0x5000;
    for (uint32_t size : blockSizes)
        p.Block(pointer += 0x100, size);
    // Only the trailer's 40-byte length matters; its bytes are left zero.
    p.Raw(std::vector<uint8_t>(40));
    return {kDrawArrays, p};
}

// glDrawElements (format 7): the index bytes, the offset into an element buffer, the blocks.
SCall DrawElements(uint32_t count, uint32_t type, const std::vector<uint8_t>& indices, uint32_t offset,
                   std::initializer_list<uint32_t> blockSizes)
{
    // With no client index bytes, the index pointer is the buffer offset itself, so an
    // element-buffer draw records its offset twice. With index bytes, it is the recorded address
    // 0x4000, followed by the byte count and the bytes, and the offset still follows.
    SPayload p;
    p.Words({4, count, type})
        .Ptr(indices.empty() ? offset : 0x4000)
        .U32(uint32_t(indices.size()))
        .Raw(indices)
        .Ptr(offset);
    // Captured blocks start at 0x6100 and step by 0x100, kept apart from the glDrawArrays blocks
    // at 0x5100 and up.
    uint64_t pointer = 0x6000;
    for (uint32_t size : blockSizes)
        p.Block(pointer += 0x100, size);
    // The glDrawElements trailer is 8 zero bytes, shorter than the 40 that DrawArrays writes.
    p.Raw(std::vector<uint8_t>(8));
    return {kDrawElements, p};
}

// Two floats per vertex, not normalised, stride 0, so each vertex takes 8 bytes. That is why three
// vertices need blocks of 24, and why first 2 plus count 3 needs 40.
SCall AttribPointer(uint32_t index, uint32_t pointer)
{
    return W(kVertexAttribPointer, {index, 2, kFloat, 0, 0, pointer});
}

// One table-driven player case. setup brings names and bindings in before the spy is attached;
// only `calls` are watched and compared.
struct SCase
{
    const char* what;
    std::vector<SCall> setup;  // played first, not looked at
    std::vector<SCall> calls;
    // Handed to Play as its error-check setting. The mipmap case and the query case set it to 1 to
    // show that the check changes neither the host calls nor the results.
    uint8_t checkErrors;
    std::vector<std::string> host;  // the host calls the calls make (of those the spy wraps), in order
    // One entry per call in `calls`: 1 for a call played, 0 for one refused. It is compared with
    // what Play returns.
    std::vector<int> results;
    // Runs after the name and result comparisons, for argument values the names alone cannot show.
    // A null check is skipped.
    std::function<void(const CHostSpy&, CEs2HostTest&)> check;
};

using Fixture = CEs2HostTest;

// Built once in a function-local static and shared by the loop below. An empty host list means
// that no wrapped host function was reached at all.
const std::vector<SCase>& Cases()
{
    // Each case's host list holds only the functions the spy wraps, in call order, so unwrapped
    // host calls made along the way do not appear.
    static const std::vector<SCase> cases = {
        {"glBindBuffer of an unknown name makes one host buffer; the second reuses it",
         {},
         {W(kBindBuffer, {kArray, 7}), W(kBindBuffer, {kArray, 7})},
         0,
         {"glGenBuffers", "glBindBuffer", "glBindBuffer"},
         {1, 1},
         [](const CHostSpy& s, Fixture&) {
             // The recorded name 7 now has a host name. The first bind got it through
             // glGenBuffers, and the second bind found it in the map, so both binds pass the same
             // host name.
             EXPECT_NE(BufferNameMap::Get(7), kNoHostName);
             EXPECT_EQ(s.Of("glBindBuffer")[0].args[1], BufferNameMap::Get(7));
             EXPECT_EQ(s.Of("glBindBuffer")[1].args[1], BufferNameMap::Get(7));
         }},
        {"glBindTexture of 0 binds host texture 0 and makes nothing",
         {},
         {W(kBindTexture, {kTexture2D, 0})},
         0,
         {"glBindTexture"},
         {1},
         [](const CHostSpy& s, Fixture&) { EXPECT_EQ(s.calls[0].args[1], 0u); }},
        {"glGenerateMipmap waits for the draws under way (the host's generation does not), then generates",
         {W(kBindTexture, {kTexture2D, 3}), TexImage(kTexture2D, 0, kRgba, 2, 2, kUbyte, std::vector<uint8_t>(16))},
         {W(kGenerateMipmap, {kTexture2D})},
         1,
         {"glFinish", "glGenerateMipmap"},
         {1},
         [](const CHostSpy& s, Fixture&) { EXPECT_EQ(s.Of("glGenerateMipmap")[0].args[0], uint64_t(kTexture2D)); }},
        {"glBindFramebuffer of all bits binds the first call's framebuffer; of 0 binds host 0",
         {},
         {W(kBindFramebuffer, {kFramebuffer, 0xFFFFFFFF}), W(kBindFramebuffer, {kFramebuffer, 0})},
         0,
         {"glBindFramebuffer", "glBindFramebuffer"},
         {1, 1},
         [](const CHostSpy& s, Fixture& f) {
             // The recorded all-ones name is not looked up in the map. It becomes the playback's
             // default framebuffer, while recorded 0 stays host 0.
             EXPECT_EQ(s.calls[0].args[1], f.playback->DefaultFramebuffer());
             EXPECT_EQ(s.calls[1].args[1], 0u);
         }},
        {"glGenTextures whose first name is known makes nothing; glGenBuffers then still makes and maps",
         {{kGenTextures, SPayload().U32(1).Array(0x100, {5})}},
         {{kGenTextures, SPayload().U32(1).Array(0x100, {5})}, {kGenBuffers, SPayload().U32(1).Array(0x100, {6})}},
         0,
         {"glGenBuffers"},
         {1, 1},
         nullptr},
        {"a gen or create call handing out a live name is refused and makes nothing",
         {{kGenBuffers, SPayload().U32(1).Array(0x100, {6})},
          Ret(kCreateShader, 3, {0x8B31}),
          Ret(kCreateProgram, 4, {})},
         {{kGenBuffers, SPayload().U32(2).Array(0x100, {7, 6})},
          Ret(kCreateShader, 3, {0x8B30}),
          Ret(kCreateProgram, 4, {})},
         0,
         {},
         {0, 0, 0},
         [](const CHostSpy&, Fixture& f) {
             // glGenBuffers of {7, 6} is refused whole because 6 is live, even though 7 is new.
             // That is why no glGenBuffers reaches the host and the result is 0.
             EXPECT_NE(f.err.find("ERROR: glGenBuffers: buffers: holds name 6, which is live already"),
                       std::string::npos);
             EXPECT_NE(f.err.find("ERROR: glCreateShader: it returned name 3, which is live already"),
                       std::string::npos);
         }},
        {"glDeleteShader of an attached shader keeps it pending; glDetachShader then forgets it",
         {Ret(kCreateShader, 3, {0x8B31}), Ret(kCreateProgram, 4, {}), W(kAttachShader, {4, 3})},
         {W(kDeleteShader, {3}), W(kDetachShader, {4, 3})},
         0,
         {"glDeleteShader", "glDetachShader"},
         {1, 1},
         [](const CHostSpy&, Fixture&) { EXPECT_EQ(ShaderNameMap::Get(3).host, 0u); }},
        // Shader 3 in programs 4 (attached twice) and 5: the host keeps it, delete pending, until neither holds it.
        {"a deleted shader detached from one of its programs (twice) keeps its host name",
         {Ret(kCreateShader, 3, {0x8B31}), Ret(kCreateProgram, 4, {}), Ret(kCreateProgram, 5, {}),
          W(kAttachShader, {4, 3}), W(kAttachShader, {4, 3}), W(kAttachShader, {5, 3})},
         {W(kDeleteShader, {3}), W(kDetachShader, {4, 3}), W(kDetachShader, {4, 3})},
         0,
         {"glDeleteShader", "glDetachShader", "glDetachShader"},
         {1, 1, 1},
         [](const CHostSpy&, Fixture&) {
             // attached counts what still holds the shader. Three attaches, less two detaches from
             // program 4, leave the one from program 5, so the delete stays pending and the host
             // name is kept.
             EXPECT_NE(ShaderNameMap::Get(3).host, 0u);
             EXPECT_EQ(ShaderNameMap::Get(3).attached, 1u);
         }},
        {"a deleted shader goes with the last program holding it",
         {Ret(kCreateShader, 3, {0x8B31}), Ret(kCreateProgram, 4, {}), Ret(kCreateProgram, 5, {}),
          W(kAttachShader, {4, 3}), W(kAttachShader, {5, 3})},
         {W(kDeleteShader, {3}), W(kDeleteProgram, {4}), W(kDeleteProgram, {5})},
         0,
         {"glDeleteShader", "glDeleteProgram", "glDeleteProgram"},
         {1, 1, 1},
         [](const CHostSpy&, Fixture&) { EXPECT_EQ(ShaderNameMap::Get(3).host, 0u); }},
        {"glUniform4fv at a location the current program does not know passes -1",
         {},
         {{kUniform4fv, SPayload().U32(9).U32(1).Ptr(0x200).U32(1).Raw(Floats({1, 2, 3, 4}).bytes)}},
         0,
         {"glUniform4fv"},
         {1},
         [](const CHostSpy& s, Fixture&) { EXPECT_EQ(int32_t(s.calls[0].args[0]), -1); }},
        {"glDrawArrays points client arrays 0 and 2 at blocks 0 and 1, sizes the buffer of array 1 and rebinds it, "
         "then points them back as the application did",
         {W(kBindBuffer, {kArray, 7}),
          {kBufferData, SPayload().Words({kArray, 64}).Block(0x700, 64).U32(0x88E4)},
          AttribPointer(1, 0),
          W(kEnableVertexAttribArray, {1}),
          W(kBindBuffer, {kArray, 0}),
          AttribPointer(0, 0x1000),
          AttribPointer(2, 0x2000),
          W(kEnableVertexAttribArray, {0}),
          W(kEnableVertexAttribArray, {2}),
          W(kBindBuffer, {kArray, 7})},
         {DrawArrays(0, 3, {24, 24})},
         0,
         {"glBindBuffer", "glVertexAttribPointer", "glBindBuffer", "glBindBuffer", "glVertexAttribPointer",
          "glBindBuffer", "glDrawArrays", "glBindBuffer", "glVertexAttribPointer", "glVertexAttribPointer",
          "glBindBuffer"},
         {1},
         [](const CHostSpy& s, Fixture& f) {
             // The blocks captured by the draw just played, taken from the last entry. The
             // pointers given to the host must be the addresses of these bytes, not the recorded
             // ones.
             const auto* blocks = CapturedBlocksOf(f.entries.back()->call.get());
             ASSERT_NE(blocks, nullptr);
             const auto pointers = s.Of("glVertexAttribPointer");
             // Arrays 0 and 2 are client arrays and are pointed in attribute order. Array 1 stays
             // on buffer 7 and only has its buffer bound.
             EXPECT_EQ(pointers[0].args[0], 0u);
             EXPECT_EQ(pointers[0].args[4], 0u) << "stride 0";
             EXPECT_EQ(pointers[0].args[5], reinterpret_cast<uintptr_t>(blocks->At(0).bytes));
             EXPECT_EQ(pointers[1].args[0], 2u);
             EXPECT_EQ(pointers[1].args[5], reinterpret_cast<uintptr_t>(blocks->At(1).bytes));
             // Bind order: 0 first, so the next pointer is taken as a client address. Then 7 to
             // size array 1's buffer, then 0 again for array 2. Then 7 again before the draw,
             // because the application left 7 bound. The last bind restores 7 after the pointers
             // are put back.
             EXPECT_EQ(s.Of("glBindBuffer")[0].args[1], 0u);
             EXPECT_EQ(s.Of("glBindBuffer")[1].args[1], BufferNameMap::Get(7)) << "bound for its size";
             EXPECT_EQ(s.Of("glBindBuffer")[3].args[1], BufferNameMap::Get(7)) << "rebound before the draw";
             EXPECT_EQ(s.Of("glBindBuffer").back().args[1], BufferNameMap::Get(7)) << "and after the put-back";
             // After the draw, each client array gets back the address the application recorded,
             // so later state queries and draws see the recorded values.
             EXPECT_EQ(pointers[2].args[0], 0u);
             EXPECT_EQ(pointers[2].args[5], 0x1000u) << "the application's placeholder again";
             EXPECT_EQ(pointers[3].args[0], 2u);
             EXPECT_EQ(pointers[3].args[5], 0x2000u);
         }},
        {"a client array past the 8 attributes every host has is pointed at its block, no binding moved",
         {W(kBindBuffer, {kArray, 0}), AttribPointer(11, 0x1000), W(kEnableVertexAttribArray, {11})},
         {DrawArrays(0, 3, {24})},
         0,
         {"glVertexAttribPointer", "glDrawArrays", "glVertexAttribPointer"},
         {1},
         [](const CHostSpy& s, Fixture& f) {
             // The block list is read from the entry for the same reason as in the case above: the
             // host pointer must be the captured bytes.
             const auto* blocks = CapturedBlocksOf(f.entries.back()->call.get());
             ASSERT_NE(blocks, nullptr);
             // Attribute 11 is above the first 8, yet it is pointed like any other. No
             // glBindBuffer appears because the recorded array binding was already 0.
             EXPECT_EQ(s.Of("glVertexAttribPointer")[0].args[0], 11u);
             EXPECT_EQ(s.Of("glVertexAttribPointer")[0].args[5], reinterpret_cast<uintptr_t>(blocks->At(0).bytes));
         }},
        {"glDrawElements with one block for two client arrays disables the second and draws",
         {W(kBindBuffer, {kArray, 0}), AttribPointer(0, 0x1000), AttribPointer(1, 0x2000),
          W(kEnableVertexAttribArray, {0}), W(kEnableVertexAttribArray, {1})},
         {DrawElements(3, 0x1401, {0, 1, 2}, 0, {24})},
         0,
         {"glVertexAttribPointer", "glDisableVertexAttribArray", "glDrawElements", "glVertexAttribPointer"},
         {1},
         [](const CHostSpy& s, Fixture&) {
             // Attribute 1 has no block, so the player disables it for this draw instead of
             // throwing, unlike glDrawArrays in DrawArraysWithAMissingBlockThrows.
             EXPECT_EQ(s.Of("glDisableVertexAttribArray")[0].args[0], 1u);
             // With client indices, the host gets a pointer to the captured index bytes rather
             // than the recorded offset 0.
             EXPECT_NE(s.Of("glDrawElements")[0].args[3], 0u) << "the captured index bytes";
         }},
        {"glDrawElements with an element buffer passes the recorded offset",
         {W(kBindBuffer, {kElement, 8}),
          {kBufferData, SPayload().Words({kElement, 16}).Block(0x800, 16).U32(0x88E4)},
          W(kDisableVertexAttribArray, {0}),
          W(kDisableVertexAttribArray, {1})},
         {DrawElements(3, 0x1403, {}, 4, {})},
         0,
         {"glDrawElements"},
         {1},
         [](const CHostSpy& s, Fixture&) { EXPECT_EQ(s.Of("glDrawElements")[0].args[3], 4u); }},
        {"glReadPixels, glIsEnabled and glValidateProgram reach no host function, also with error checks",
         {},
         {{kReadPixels, SPayload().Words({0, 0, 1, 1, 0x1908, 0x1401}).Ptr(0).U32(0).U32(4)},
          Ret(kIsEnabled, 1, {0x0BE2}),
          W(kValidateProgram, {4})},
         1,
         {},
         {1, 1, 1},
         nullptr},
    };
    // The reference stays valid for the whole program because the table is static.
    return cases;
}

class Es2Player : public CEs2HostTest
{
};

// Every case runs under one fixture. Fresh resets state between cases, so names mapped by one case
// do not carry into the next.
TEST_F(Es2Player, EachCallMakesTheHostCallsItShould)
{
    for (const SCase& c : Cases()) {
        // Each failure message names the case it came from.
        SCOPED_TRACE(c.what);
        // Without this reset, a case's names and bindings would make later cases take different
        // paths, for example reusing a host buffer instead of generating one.
        Fresh();
        Play(c.setup);
        // The spy is attached only after setup is played, so setup's host calls are not in the
        // compared list.
        CHostSpy spy;
        SpyOnEs2(spy);
        // Results come back per call, one int each, and are compared with the case's list.
        const std::vector<int> results = Play(c.calls, c.checkErrors);
        EXPECT_EQ(spy.Names(), c.host);
        // On a mismatch, the player's printed output and errors are shown too.
        EXPECT_EQ(results, c.results) << out << err;
        if (c.check)
            c.check(spy, *this);
    }
}

// A viewport wider than the 800 x 600 host surface is lowered to it only along a side where the host
// made the surface smaller than the recorded window, or where the record does not say the window's
// size (none, or a device's full screen of 1 x 1). On a surface of the recorded size, and on another
// framebuffer, it goes as recorded, as GL draws it.
TEST_F(Es2Player, AViewportIsLoweredOnlyWhereTheHostSurfaceIsSmallerThanTheRecordedWindow)
{
    // For each recorded window size, the four viewport arguments the host should receive on the
    // default surface.
    struct SLowered
    {
        SEglSurfaceWindow recorded;
        std::vector<uint64_t> played;
    };
    // Against the 800 x 600 surface: 4096 x 4096 recorded lowers both sides, and 800 x 600 lowers
    // neither. With 2000 x 300, only the width is lowered, because 800 < 2000 while 600 > 300.
    // Sizes 1 x 1 and 0 x 0 lower both sides.
    const SLowered cases[] = {
        {{0x901, 4096, 4096}, {0, 0, 800, 600}}, {{0x901, 800, 600}, {0, 0, 4096, 4096}},
        {{0x901, 2000, 300}, {0, 0, 800, 4096}}, {{0x901, 1, 1}, {0, 0, 800, 600}},
        {{0x901, 0, 0}, {0, 0, 800, 600}},
    };
    // The current draw surface's address is the key the recorded window size is noted under.
    const auto surface = reinterpret_cast<uint64_t>(XQF_HOST(*SEglHost::Instance(), eglGetCurrentSurface)(EGL_DRAW));
    for (const SLowered& c : cases) {
        SCOPED_TRACE(testing::Message() << c.recorded.width << " x " << c.recorded.height << " recorded");
        Fresh();
        // The recorded window is tied to the host surface's address, which is what the player
        // checks when it decides whether to lower.
        NoteRecordedWindow(surface, &c.recorded);
        CHostSpy spy;
        SpyOnEs2(spy);
        // The first viewport lands on the default surface. The second lands on framebuffer 3 and
        // goes as recorded. The final bind of 0 brings the default framebuffer back for the next
        // case.
        EXPECT_EQ(Play({W(kViewport, {0, 0, 4096, 4096}), W(kBindFramebuffer, {kFramebuffer, 3}),
                        W(kViewport, {0, 0, 4096, 4096}), W(kBindFramebuffer, {kFramebuffer, 0})}),
                  (std::vector<int>{1, 1, 1, 1}));
        // Only the two glViewport calls are counted, so a failure here means a viewport was
        // dropped or doubled.
        ASSERT_EQ(spy.Count("glViewport"), 2);
        EXPECT_EQ(spy.Of("glViewport")[0].args, c.played);
        EXPECT_EQ(spy.Of("glViewport")[1].args, (std::vector<uint64_t>{0, 0, 4096, 4096})) << "another framebuffer";
    }
    // The note is cleared so that later tests on the same surface see no recorded size.
    NoteRecordedWindow(surface, nullptr);
}

// The stand-in pbuffer a context draws into for a pixmap surface may come at the address of a window
// surface destroyed before: that window's recorded size is none of its, and a viewport played on it
// goes as recorded (it was lowered to the stand-in's 1 x 1, and stayed so once the context went back
// to its window).
TEST_F(Es2Player, AStandInAtADestroyedWindowsAddressLowersNoViewport)
{
    // The current display, context and surface are kept so that cleanUp can make them current
    // again after drawing into the pbuffer.
    SEglHost& egl = *SEglHost::Instance();
    const EGLDisplay display = XQF_HOST(egl, eglGetCurrentDisplay)();
    const EGLContext context = XQF_HOST(egl, eglGetCurrentContext)();
    const EGLSurface surface = XQF_HOST(egl, eglGetCurrentSurface)(EGL_DRAW);
    const auto hostDisplay = reinterpret_cast<uint64_t>(display);
    // Stand-ins made and destroyed, each address taken as a window surface's once, until the host
    // gives one at an address it gave before.
    const SEglSurfaceWindow window{0x901, 4096, 4096};
    // Every address handed out so far. Each one is noted as a 4096 x 4096 window so that a
    // repeated address already carries a recorded size.
    std::vector<uint64_t> seen;
    void* standIn = nullptr;
    // At most 16 tries. If the host never repeats an address, the test skips rather than loops.
    for (int tries = 0; tries < 16 && !standIn; ++tries) {
        void* made = PixmapStandIn(hostDisplay, context);
        ASSERT_NE(made, nullptr);
        // A repeat is kept alive and used, not dropped, so the viewport below is played on a
        // surface whose address carries a window's recorded size.
        if (std::find(seen.begin(), seen.end(), reinterpret_cast<uint64_t>(made)) != seen.end()) {
            standIn = made;
            break;
        }
        seen.push_back(reinterpret_cast<uint64_t>(made));
        // The pbuffer is dropped before its address is noted, so the next PixmapStandIn call may
        // get the same address back.
        DropStandInSurfaces(hostDisplay);
        NoteRecordedWindow(seen.back(), &window);
    }
    // Restores the original surface, clears every noted address and drops the remaining pbuffers.
    // It runs before the assertions below, so a failing assertion still leaves no state behind.
    const auto cleanUp = [&] {
        XQF_HOST(egl, eglMakeCurrent)(display, surface, surface, context);
        for (uint64_t address : seen)
            NoteRecordedWindow(address, nullptr);
        DropStandInSurfaces(hostDisplay);
    };
    if (!standIn) {
        cleanUp();
        GTEST_SKIP() << "the host gave no stand-in an address it gave before";
    }
    // Only a successful make-current puts the repeated-address pbuffer under the played viewport.
    ASSERT_EQ(XQF_HOST(egl, eglMakeCurrent)(display, standIn, standIn, context), EGLBoolean(EGL_TRUE));
    CHostSpy spy;
    SpyOnEs2(spy);
    Play({W(kViewport, {0, 0, 4096, 4096})});
    cleanUp();
    ASSERT_EQ(spy.Count("glViewport"), 1);
    // The viewport goes as recorded: the recorded size noted at this address does not lower it.
    EXPECT_EQ(spy.Of("glViewport")[0].args, (std::vector<uint64_t>{0, 0, 4096, 4096}));
}

// glDrawArrays with more enabled client arrays than captured blocks throws the vector subscript
// error the frame loops catch and report; glDrawElements (above) disables the array instead.
TEST_F(Es2Player, DrawArraysWithAMissingBlockThrows)
{
    // Two client arrays are enabled while the draw below captures only one block.
    Play({W(kBindBuffer, {kArray, 0}), AttribPointer(0, 0x1000), AttribPointer(1, 0x2000),
          W(kEnableVertexAttribArray, {0}), W(kEnableVertexAttribArray, {1})});
    CHostSpy spy;
    SpyOnEs2(spy);
    // The throw comes before any host draw, so the spy sees no glDrawArrays.
    EXPECT_THROW(Play({DrawArrays(0, 3, {24})}), CXqftError);
    EXPECT_EQ(spy.Count("glDrawArrays"), 0);
}

// Image sizes past what a device or the host takes are refused before the host sees them, with or
// without recorded bytes (no size arithmetic wraps, and the host never meets a size it would choke
// on).
TEST_F(Es2Player, ImageSizesPastTheLimitsAreRefused)
{
    // One oversized or negative image: its size, the bytes recorded with it, and text that must
    // appear in the output.
    struct SSize
    {
        const char* what;
        int32_t width, height;
        std::vector<uint8_t> pixels;
        const char* printed;
    };
    // With bytes recorded, the refusal shows as "Error call:". Without bytes, the error names the
    // size and whether it is above a limit or negative. 0x7FFFFFFF squared would overflow 32 bits
    // if the size were multiplied in 32 bits.
    const SSize sizes[] = {
        {"16384 x 16384 with a few bytes recorded", 16384, 16384, std::vector<uint8_t>(64), "Error call:"},
        {"-1 x 4 with bytes recorded", -1, 4, std::vector<uint8_t>(16), "Error call:"},
        {"0x7FFFFFFF square with bytes recorded", 0x7FFFFFFF, 0x7FFFFFFF, std::vector<uint8_t>(16), "Error call:"},
        {"65536 x 4 without bytes", 65536, 4, {}, "ERROR: glTexImage2D: width, height: an image of 65536 x 4 is above"},
        {"-1 x 4 without bytes", -1, 4, {},
         "ERROR: glTexImage2D: width, height: an image of -1 x 4 has a negative size"},
    };
    for (const SSize& c : sizes) {
        SCOPED_TRACE(c.what);
        Fresh();
        CHostSpy spy;
        SpyOnEs2(spy);
        // Each call is played with error checks on, and each must be refused (0) without reaching
        // glTexImage2D.
        EXPECT_EQ(Play({TexImage(kTexture2D, 0, kRgba, c.width, c.height, kUbyte, c.pixels)}, 1), std::vector<int>{0});
        EXPECT_EQ(spy.Count("glTexImage2D"), 0);
        // Output and error text are searched together, because the expected line may be printed to
        // either.
        EXPECT_NE((out + err).find(c.printed), std::string::npos) << out << err;
    }
}

// The text the host's glShaderSource was given, kept before the host takes it.
std::string g_source;
// The real host glShaderSource, taken before the spy replaces it, so that KeepSource can forward
// each call.
void (*g_hostShaderSource)(GLuint, GLsizei, const GLchar* const*, const GLint*) = nullptr;
void KeepSource(GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths)
{
    // Records text only for a single-string call. With lengths, the string is cut to lengths[0];
    // with no lengths, it is read to its NUL. The test's expectation of "abcd" therefore also
    // shows that the player passes the host one joined string.
    g_source = count != 1 ? "" : lengths ? std::string(strings[0], size_t(lengths[0])) : std::string(strings[0]);
    g_hostShaderSource(shader, count, strings, lengths);
}

// Each string as far as its length (a negative one: to its NUL), as the restore compiles the source.
TEST_F(Es2Player, ShaderSourceJoinsTheRecordedStringsCutToTheirLengths)
{
    // Shader 3 is created first so that the recorded name maps to a host shader.
    Play({Ret(kCreateShader, 3, {0x8B30})});
    // Must be read before XQF_SPY below, or KeepSource would forward to itself.
    g_hostShaderSource = XQF_HOST(*gl, glShaderSource);
    CHostSpy spy;
    XQF_SPY(spy, *gl, glShaderSource, &KeepSource);
    // Three strings with lengths {1, 0xFFFFFFFF, 1}, where the middle is -1: "aX" is cut to "a",
    // "bc" is read to its NUL, and "dY" is cut to "d". Joined, they give "abcd".
    EXPECT_EQ(Play({{kShaderSource, SPayload().U32(3).U32(3).Ptr(0x300).U32(3).String(0x310, "aX").String(0x320, "bc")
                                        .String(0x330, "dY").Array(0x340, {1, 0xFFFFFFFFu, 1})}}),
              std::vector<int>{1});
    ASSERT_EQ(spy.Count("glShaderSource"), 1);
    // The host call names the host shader mapped from recorded 3, not 3 itself.
    EXPECT_EQ(spy.calls[0].args[0], ShaderNameMap::Get(3).host);
    EXPECT_EQ(g_source, "abcd");
}

TEST_F(Es2Player, ACallRecordedWithAnErrorReachesNothingAndCountsAsPlayed)
{
    CHostSpy spy;
    SpyOnEs2(spy);
    // The third argument is the error recorded for the call. Such a call counts as played (1) yet
    // reaches no host function.
    EXPECT_EQ(Play({{kFinish, SPayload()}}, 1, 0x502), std::vector<int>{1});
    EXPECT_EQ(spy.calls.size(), 0u);
    EXPECT_EQ(out, "Es2 Call:Error. (Recorded GL_ERROR)\n");
}

// In a trace without data the names array is a bare pointer: a count of none plays as nothing.
TEST_F(Es2Player, NoNamesGeneratedOrDeletedWithoutDataPlayAsNothing)
{
    CHostSpy spy;
    SpyOnEs2(spy);
    const std::vector<es2test::SCall> calls = {{kGenBuffers, SPayload().U32(0).Ptr(0x100)},
                                               {kDeleteTextures, SPayload().U32(0).Ptr(0x100)}};
    // Played through playertest::PlayCalls with the fixture's playback, entries and streams,
    // instead of through Play. Both count-0 calls count as played and reach no host function.
    EXPECT_EQ(playertest::PlayCalls(*playback, calls, 0, 0, false, entries, out, err), (std::vector<int>{1, 1}));
    EXPECT_EQ(spy.calls.size(), 0u);
}

TEST_F(Es2Player, NothingIsPlayedBeforeAHostDisplayIsInitialised)
{
    // A static setting shared by every test. It is set back at the end, and the EXPECTs in between
    // do not return early.
    CPlayback::SetHostEglInitialised(false);
    CHostSpy spy;
    SpyOnEs2(spy);
    // With error checks off, the call is still refused, because no host display has been
    // initialised.
    EXPECT_EQ(Play({{kFinish, SPayload()}}, 0), std::vector<int>{0});
    EXPECT_EQ(spy.calls.size(), 0u);
    // The refusal is reported as having no current context.
    EXPECT_NE(err.find("ERROR: glFinish: no context is current on the host"), std::string::npos) << err;
    CPlayback::SetHostEglInitialised(true);
}

// An error is charged to the call that raised it, never to the next one: glUseProgram of a name the
// host refuses fails itself, and the call after it plays clean.
TEST_F(Es2Player, UseProgramIsChargedTheErrorItRaises)
{
    ProgramNameMap::Set(77, 999999);  // no program on the host: GL_INVALID_VALUE
    // The host refuses the mapped program name, so glUseProgram itself is reported with the error
    // and returns 0.
    EXPECT_EQ(Play({W(kUseProgram, {77})}, 1), std::vector<int>{0});
    EXPECT_NE(out.find("OGLES2 Error Code: 0x501, Call= glUseProgram"), std::string::npos) << out;
    // `out` is checked for this Play's lines only. The clean glFinish shows that the earlier error
    // was taken with glUseProgram and not carried forward.
    EXPECT_EQ(Play({{kFinish, SPayload()}}, 1), std::vector<int>{1});
    EXPECT_EQ(out.find("Error Code"), std::string::npos) << out;
    // Removed so that 77 does not stay mapped to a missing program for later tests.
    ProgramNameMap::Erase(77);
    // The error is raised on the host directly, bypassing the player, so it is pending before the
    // played glGetError.
    XQF_HOST(*gl, glEnable)(0x1234);  // GL_INVALID_ENUM, pending
    // The pending error is reported against glGetError, the call whose error check finds it.
    EXPECT_EQ(Play({{kGetError, SPayload().U32(0)}}, 1), std::vector<int>{0}) << "glGetError answers the error check";
    EXPECT_NE(out.find("OGLES2 Error Code: 0x500, Call= glGetError"), std::string::npos) << out;
}

// Calls whose recorded data holds fewer values or bytes than the host would read.
struct SShort
{
    // What the shortage is, for the trace message.
    const char* what;
    // Played before the spy is attached, to bind the buffers, set pixel storage or create the
    // names the refused call needs.
    std::vector<SCall> setup;
    SCall call;
    const char* host;     // the host function that must not be called, the call's own
    const char* refusal;  // what the refusal says after the function: the argument at fault and why
};

const std::vector<SShort>& Shortages()
{
    // Worked sizes: 4 x 4 RGBA bytes need 64. Five-texel RGB rows of 15 bytes are padded to 16
    // under alignment 4, and three rows are counted as 48. Draws take 8 bytes a vertex: first 2
    // plus count 3 needs 40, the largest index 3 needs 32, and index 9 needs 80. Uniform4fv with
    // count 2 needs 8 values.
    static const std::vector<SShort> cases = {
        {"buffer data", {W(kBindBuffer, {kArray, 7})},
         {kBufferData, SPayload().Words({kArray, 64}).Block(0x700, 8).U32(0x88E4)},
         "glBufferData", "data: holds 8 bytes of the 64"},
        {"buffer sub-data", {W(kBindBuffer, {kArray, 7})},
         {kBufferSubData, SPayload().Words({kArray, 0, 16}).Block(0x700, 4)},
         "glBufferSubData", "data: holds 4 bytes of the 16"},
        {"a texture image", {}, TexImage(kTexture2D, 0, kRgba, 4, 4, kUbyte, std::vector<uint8_t>(10)),
         "glTexImage2D", "pixels: holds 10 bytes of the 64"},
        {"an odd-width RGB image under alignment 4", {W(kPixelStorei, {0x0CF5, 4})},
         TexImage(kTexture2D, 0, kRgb, 5, 3, kUbyte, std::vector<uint8_t>(45), 1),
         "glTexImage2D", "pixels: holds 45 bytes of the 48"},
        {"a sub-image without pixels", {TexImage(kTexture2D, 0, kRgba, 4, 4, kUbyte, {})},
         {kTexSubImage2D, SPayload().Words({kTexture2D, 0, 0, 0, 2, 2, kRgba, kUbyte}).Ptr(0).U32(0).U32(4)},
         "glTexSubImage2D", "pixels: holds 0 bytes of the 16"},
        {"a sub-image without pixels of a type not known here", {TexImage(kTexture2D, 0, kRgba, 4, 4, kUbyte, {})},
         {kTexSubImage2D, SPayload().Words({kTexture2D, 0, 0, 0, 2, 2, kRgba, 0x1234}).Ptr(0).U32(0).U32(4)},
         "glTexSubImage2D", "pixels: is of a format and type not known here"},
        {"a compressed image", {},
         {kCompressedTexImage2D, SPayload().Words({kTexture2D, 0, 0x8D64, 8, 8, 0, 32}).Block(0x900, 8)},
         "glCompressedTexImage2D", "data: holds 8 bytes of the 32"},
        {"a compressed sub-image", {},
         {kCompressedSub, SPayload().Words({kTexture2D, 0, 0, 0, 4, 4, 0x8D64, 8}).Block(0x900, 4)},
         "glCompressedTexSubImage2D", "data: holds 4 bytes of the 8"},
        {"a client array shorter than the vertices drawn",
         {W(kBindBuffer, {kArray, 0}), AttribPointer(0, 0x1000), W(kEnableVertexAttribArray, {0})},
         DrawArrays(0, 3, {8}), "glDrawArrays", "the client array of attribute 0 holds 8 bytes of the 24"},
        {"a client array one vertex short of first + count",
         {W(kBindBuffer, {kArray, 0}), AttribPointer(0, 0x1000), W(kEnableVertexAttribArray, {0})},
         DrawArrays(2, 3, {32}), "glDrawArrays", "the client array of attribute 0 holds 32 bytes of the 40"},
        {"a client array one vertex short of the largest index",
         {W(kBindBuffer, {kArray, 0}), W(kBindBuffer, {kElement, 0}), AttribPointer(0, 0x1000),
          W(kEnableVertexAttribArray, {0})},
         DrawElements(3, 0x1401, {0, 1, 3}, 0, {24}),
         "glDrawElements", "the client array of attribute 0 holds 24 bytes of the 32"},
        {"client indices shorter than the count",
         {W(kDisableVertexAttribArray, {0})}, DrawElements(6, 0x1403, {0, 0, 1, 0}, 0, {}),
         "glDrawElements", "indices: holds 4 bytes of the 12"},
        {"an index past the vertices captured",
         {W(kBindBuffer, {kArray, 0}), W(kBindBuffer, {kElement, 0}), AttribPointer(0, 0x1000),
          W(kEnableVertexAttribArray, {0})},
         DrawElements(3, 0x1401, {0, 1, 9}, 0, {24}),
         "glDrawElements", "the client array of attribute 0 holds 24 bytes of the 80"},
        {"more strings counted than recorded", {Ret(kCreateShader, 3, {0x8B30})},
         {kShaderSource, SPayload().U32(3).U32(3).Ptr(0x300).U32(1).String(0x310, "a").Array(0x340, {1})},
         "glShaderSource", "string: holds 1 strings of the 3"},
        {"more names generated than recorded", {}, {kGenBuffers, SPayload().U32(5).Array(0x100, {1})},
         "glGenBuffers", "buffers: holds 1 names of the 5"},
        {"more names deleted than recorded", {}, {kDeleteTextures, SPayload().U32(3).Array(0x100, {1})},
         "glDeleteTextures", "textures: holds 1 names of the 3"},
        {"a uniform array shorter than its count", {},
         {kUniform4fv, SPayload().U32(0).U32(2).Ptr(0x200).U32(1).Raw(Floats({1, 2, 3, 4}).bytes)},
         "glUniform4fv", "v: holds 4 values of the 8"},
        {"a uniform array without values", {}, {kUniform4fv, SPayload().U32(0).U32(1).Ptr(0).U32(0)},
         "glUniform4fv", "v: holds 0 values of the 4"},
        {"a texture parameter array without values", {},
         {kTexParameteriv, SPayload().Words({kTexture2D, 0x2801}).Ptr(0).U32(0)},
         "glTexParameteriv", "params: holds 0 values of the 1"},
        {"shader binaries for more shaders than recorded", {},
         {kShaderBinary, SPayload().U32(2).Array(0x100, {3}).U32(0x1234).Block(0x200, 8).U32(8)},
         "glShaderBinary", "shaders: holds 1 names of the 2"},
        {"generic attribute values not recorded", {}, {kVertexAttrib2fv, SPayload().U32(1).Ptr(0)},
         "glVertexAttrib2fv", "values: holds 0 bytes of the 8"},
        {"an attribute name without text", {Ret(kCreateProgram, 4, {})},
         {kBindAttribLocation, SPayload().U32(4).U32(0).Ptr(0).U32(0)},
         "glBindAttribLocation", "name: was recorded without its text"},
        {"a uniform name without text", {Ret(kCreateProgram, 4, {})},
         {kGetUniformLocation, SPayload().U32(0).U32(4).Ptr(0).U32(0)},
         "glGetUniformLocation", "name: was recorded without its text"},
    };
    // Each case's `call` is played alone, after Fresh and its own setup.
    return cases;
}

// Each shortage must yield result 0, no call to the case's own host function, an error naming the
// function and the argument, the "not played" ending, and "Error call:" in the output.
TEST_F(Es2Player, CallsWithShortRecordedDataAreRefused)
{
    for (const SShort& c : Shortages()) {
        SCOPED_TRACE(c.what);
        Fresh();
        Play(c.setup);
        CHostSpy spy;
        SpyOnEs2(spy);
        // Played without error checks, so the refusal comes from the data check alone.
        EXPECT_EQ(Play({c.call}), std::vector<int>{0});
        EXPECT_EQ(spy.Count(c.host), 0);
        EXPECT_NE(err.find(std::string("ERROR: ") + c.host + ": " + c.refusal), std::string::npos) << err;
        EXPECT_NE(err.find("; the call is not played\n"), std::string::npos) << err;
        EXPECT_NE(out.find("Error call:"), std::string::npos) << out;
    }
}

// Values that would take the host past what it holds: the vertices a draw reads against its array
// and element buffers, a sub-image region against its level (sums in 64 bits). Reads and writes
// that end on the last byte or texel are played; one further, or a hostile value, is refused.
TEST_F(Es2Player, DrawsAndSubImagesStayWithinTheHostsBuffersAndLevels)
{
    // A 2 x 2 RGBA byte region of 16 recorded bytes at x, y on the 4 x 4 level. x = 2, y = 2 ends
    // on the corner texel; x = 3 runs one texel past it.
    auto sub = [](int32_t x, int32_t y) {
        return SCall{kTexSubImage2D, SPayload()
                                         .Words({kTexture2D, 0, uint32_t(x), uint32_t(y), 2, 2, kRgba, kUbyte})
                                         .Block(0x700, 16)
                                         .U32(4)};
    };
    // Twelve bytes, read as six two-byte indices: the whole element buffer.
    const std::vector<uint8_t> indices{0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0};
    // A 48-byte array buffer holds six 8-byte vertices for attribute 0 at offset 0. Element buffer
    // 8 holds the 12 index bytes, and texture level 0 is 4 x 4.
    const std::vector<SCall> setup{
        TexImage(kTexture2D, 0, kRgba, 4, 4, kUbyte, std::vector<uint8_t>(64)),
        W(kBindBuffer, {kArray, 7}),
        {kBufferData, SPayload().Words({kArray, 48}).Block(0x700, 48).U32(0x88E4)},
        AttribPointer(0, 0),
        W(kEnableVertexAttribArray, {0}),
        W(kBindBuffer, {kElement, 8}),
        {kBufferData, SPayload().Words({kElement, 12}).Ptr(0x800).U32(12).Raw(indices).U32(0x88E4)},
    };
    struct SBound
    {
        const char* what;
        SCall call;
        const char* host;
        bool played;
    };
    // Seven vertices need 56 of 48 bytes. First 2^28 times 8 bytes is 2^31, past a signed 32-bit
    // value. Seven two-byte indices need 14 of 12 bytes.
    const SBound cases[] = {
        {"6 vertices of a 48-byte buffer", DrawArrays(0, 6, {}), "glDrawArrays", true},
        {"7 vertices of a 48-byte buffer", DrawArrays(0, 7, {}), "glDrawArrays", false},
        {"first 2^28", DrawArrays(1u << 28, 6, {}), "glDrawArrays", false},
        {"count 2^31-1", DrawArrays(0, 0x7FFFFFFF, {}), "glDrawArrays", false},
        {"6 indices, the whole element buffer", DrawElements(6, 0x1403, {}, 0, {}), "glDrawElements", true},
        {"7 indices of a 12-byte element buffer", DrawElements(7, 0x1403, {}, 0, {}), "glDrawElements", false},
        {"count 2^31-1 indices", DrawElements(0x7FFFFFFF, 0x1403, {}, 0, {}), "glDrawElements", false},
        {"a sub-image ending on the level's corner", sub(2, 2), "glTexSubImage2D", true},
        {"a sub-image one texel past the level", sub(3, 2), "glTexSubImage2D", false},
        {"a sub-image at x 2^31-1", sub(0x7FFFFFFF, 0), "glTexSubImage2D", false},
        {"a sub-image at y -1", sub(0, -1), "glTexSubImage2D", false},
    };
    for (const SBound& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        Play(setup);
        CHostSpy spy;
        SpyOnEs2(spy);
        // Played means result 1, one host call and no ERROR line. Refused means result 0, no host
        // call and an ERROR line.
        EXPECT_EQ(Play({c.call}), std::vector<int>{c.played ? 1 : 0}) << err;
        EXPECT_EQ(spy.Count(c.host), c.played ? 1 : 0);
        EXPECT_EQ(err.find("ERROR: ") != std::string::npos, !c.played) << err;
    }
}

// The vertices an element buffer's range reads are found once, and found again once a buffer's
// contents change (data, a part of it, a deletion): a client block is never held to a stale range.
TEST_F(Es2Player, ChangedElementBufferIndicesAreCheckedAgain)
{
    // Three two-byte indices, so the draw reads three vertices, within the 24-byte block.
    const std::vector<uint8_t> indices{0, 0, 1, 0, 2, 0};
    const std::vector<SCall> setup{
        W(kBindBuffer, {kElement, 8}),
        {kBufferData, SPayload().Words({kElement, 6}).Ptr(0x800).U32(6).Raw(indices).U32(0x88E4)},
        W(kBindBuffer, {kArray, 0}), AttribPointer(0, 0x1000), W(kEnableVertexAttribArray, {0})};
    // Rewrites the 2 bytes at offset 4 of the element buffer, which hold the third index.
    const SCall far{kBufferSubData, SPayload().Words({kElement, 4, 2}).Block(0x800, 2)};
    Play(setup);
    // The first draw finds the index range. The second draw repeats it unchanged and still passes.
    EXPECT_EQ(Play({DrawElements(3, 0x1403, {}, 0, {24})}), std::vector<int>{1}) << err;
    EXPECT_EQ(Play({DrawElements(3, 0x1403, {}, 0, {24})}), std::vector<int>{1}) << err;
    // The block's bytes 0, 1 make the third index 256: the draw reads 257 vertices.
    EXPECT_EQ(Play({far, DrawElements(3, 0x1403, {}, 0, {24})}), (std::vector<int>{1, 0})) << err;
    // After the sub-data, the range is found again and the 24-byte block falls short.
    EXPECT_NE(err.find("ERROR: glDrawElements: the client array of attribute 0 holds"), std::string::npos) << err;
}

// A draw whose client arrays are sized by an element buffer's indices cannot check them when that
// buffer cannot be read (here: it is mapped already); the host must not read the blocks unchecked.
TEST_F(Es2Player, IndexedDrawOverUnreadableElementBufferIsRefused)
{
    using MapRange = void* (*)(uint32_t, intptr_t, intptr_t, uint32_t);
    using Unmap = uint8_t (*)(uint32_t);
    // Both functions are fetched from the host. Without either, the buffer cannot be made
    // unreadable, and the test skips.
    const auto map = reinterpret_cast<MapRange>(HostGlProc("glMapBufferRange"));
    const auto unmap = reinterpret_cast<Unmap>(HostGlProc("glUnmapBuffer"));
    if (!map || !unmap)
        GTEST_SKIP() << "the host has no buffer mapping";
    // Element buffer 8 is given 6 bytes, and attribute 0 is a client array whose size depends on
    // those indices.
    Play({W(kBindBuffer, {kElement, 8}),
          {kBufferData, SPayload().Words({kElement, 6}).Block(0x800, 6).U32(0x88E4)},
          W(kBindBuffer, {kArray, 0}), AttribPointer(0, 0x1000), W(kEnableVertexAttribArray, {0})});
    // While the element buffer is mapped, the player cannot read its indices.
    ASSERT_NE(map(kElement, 0, 6, 0x0001 /* GL_MAP_READ_BIT */), nullptr);
    CHostSpy spy;
    SpyOnEs2(spy);
    // Refused: the vertex range needed to check the 24-byte block is unknown.
    EXPECT_EQ(Play({DrawElements(3, 0x1403, {}, 0, {24})}), std::vector<int>{0});
    EXPECT_EQ(spy.Count("glDrawElements"), 0);
    EXPECT_NE(err.find("cannot be read"), std::string::npos) << err;
    // Unmapped after the checks so that the buffer is left usable.
    unmap(kElement);
}

// Program names are per share group: two contexts that share nothing give their first programs the
// same name. What one's program costs to run is not charged to the other's.
TEST_F(Es2Player, ADrawIsChargedItsOwnContextsProgramUnderANameAnotherContextUses)
{
    // The current display, surface and context are kept so that the original context is current
    // again before the new ones are destroyed.
    SEglHost& egl = *SEglHost::Instance();
    void* const display = XQF_HOST(egl, eglGetCurrentDisplay)();
    void* const surface = XQF_HOST(egl, eglGetCurrentSurface)(EGL_DRAW);
    void* const context = XQF_HOST(egl, eglGetCurrentContext)();
    // The new contexts use the current context's config so that they can be made current on the
    // same surface.
    EGLConfig config = ConfigOfContext(display, context);
    ASSERT_NE(config, nullptr);
    // Each context is created with EGL_NO_CONTEXT as its share context, so the two share no
    // objects and may give programs the same name.
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    const char* vertex = "void main() { gl_Position = vec4(0.0); }";
    const char* light = "precision mediump float; void main() { gl_FragColor = vec4(1.0); }";
    // Some 6.5 x 10^4 statements a pixel: over 800 x 600 pixels past the bound.
    const char* heavy = "precision mediump float; uniform float a; void main() { float v = a;\n"
                        "for (int i = 0; i < 255; i++) for (int j = 0; j < 255; j++) v += sin(v);\n"
                        "gl_FragColor = vec4(v); }";
    // One made context and its first program per pass: pass 0 gets the light fragment shader, pass
    // 1 the heavy one.
    void* made[2] = {};
    GLuint programs[2] = {};
    for (int k = 0; k < 2; ++k) {
        made[k] = XQF_HOST(egl, eglCreateContext)(display, config, EGL_NO_CONTEXT, attributes);
        ASSERT_NE(made[k], nullptr);
        HostMakeCurrent(display, surface, surface, made[k]);
        const char* sources[] = {vertex, k == 0 ? light : heavy};
        const GLenum types[] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
        programs[k] = XQF_HOST(*gl, glCreateProgram)();
        for (int i = 0; i < 2; ++i) {
            const GLuint shader = XQF_HOST(*gl, glCreateShader)(types[i]);
            XQF_HOST(*gl, glShaderSource)(shader, 1, &sources[i], nullptr);
            XQF_HOST(*gl, glCompileShader)(shader);
            XQF_HOST(*gl, glAttachShader)(programs[k], shader);
        }
        XQF_HOST(*gl, glLinkProgram)(programs[k]);
        // The linked program is noted while its own context is current.
        NoteLinkedProgram(*gl, programs[k]);
        XQF_HOST(*gl, glUseProgram)(programs[k]);
    }
    bool fits[2] = {};
    // Each context is made current in turn, with the full 800 x 600 viewport, and DrawRunsFit is
    // asked about a glDrawArrays under that context's program.
    for (int k = 0; k < 2; ++k) {
        HostMakeCurrent(display, surface, surface, made[k]);
        XQF_HOST(*gl, glViewport)(0, 0, 800, 600);
        fits[k] = DrawRunsFit(*gl, SRefusedCall(0, "glDrawArrays"), *playback, 3);
    }
    // The original context is made current before the made contexts are destroyed, so neither is
    // current when it goes.
    HostMakeCurrent(display, surface, surface, context);
    for (void* c : made)
        XQF_HOST(egl, eglDestroyContext)(display, c);
    // The test only means something when both programs share one name. Otherwise the check could
    // not be confused between contexts.
    if (programs[0] != programs[1])
        GTEST_SKIP() << "the host named the programs of the two contexts apart";
    // The light program fits and the heavy one does not, even though both carry the same name.
    EXPECT_TRUE(fits[0]);
    EXPECT_FALSE(fits[1]);
}

} // namespace
