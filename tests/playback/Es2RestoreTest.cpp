// Restoring ES 2.0 state on the host over a wrapped ES 2.0 table: snapshots built by applying
// recorded calls to a state (as the loader does) or written field by field, restored over nothing or
// over what an earlier restore left; the exact host calls are checked.
#include "Es2TestHost.h"
#include "KeptPixels.h"  // after the GL header Es2TestHost.h includes

#include "Diagnostics.h"
#include "apicall/CallArena.h"
#include "es2/Es2Restore.h"
#include "maps/NameMaps.h"

#include <functional>

using namespace es2test;
using namespace es2calls;
using namespace es2host;

namespace {

constexpr uint16_t kCreateProgram = CallIdOf(ECallFamily::Es2, "glCreateProgram");
constexpr uint16_t kGenTextures = CallIdOf(ECallFamily::Es2, "glGenTextures");

class Es2Restore : public CEs2HostTest
{
protected:
    // Applies the calls to a fresh state; the calls are kept (the state points into their bytes).
    SEs2State Built(const std::vector<SCall>& calls)
    {
        SEs2State s;
        kept.push_back(Apply(calls, &s));
        return s;
    }
    // Restores the snapshot over `current` (null: nothing on the host yet) with every host call spied,
    // as the start of a frame whose first call is kFirstCall.
    static constexpr uint32_t kFirstCall = 57;
    void Restore(SEs2State snapshot, SEs2State* current)
    {
        spy = std::make_unique<CHostSpy>();
        SpyOnEs2(*spy);
        testing::internal::CaptureStdout();
        RestoreEs2State(snapshot, kFirstCall, current);
        out = testing::internal::GetCapturedStdout();
        restored = snapshot;
    }
    std::vector<std::string> Names() const { return spy->Names(); }

    CCallArena arena;  // for calls made as a loading trace makes them; outlives them
    std::vector<SApplied> kept;
    std::unique_ptr<CHostSpy> spy;
    SEs2State restored;
};

std::vector<SCall> Program(uint32_t program, uint32_t vertex, uint32_t fragment)
{
    const char* vs = "attribute vec4 p; void main() { gl_Position = p; }";
    const char* fs = "precision mediump float; uniform vec4 u_c; void main() { gl_FragColor = u_c; }";
    std::vector<SCall> calls;
    for (auto [name, type, source] : {std::tuple{vertex, 0x8B31u, vs}, std::tuple{fragment, 0x8B30u, fs}}) {
        calls.push_back(Ret(kCreateShader, name, {type}));
        calls.push_back(
            {kShaderSource, SPayload().U32(name).U32(1).Ptr(0x300).U32(1).String(0x310, source).Ptr(0).U32(0)});
        calls.push_back(W(kCompileShader, {name}));
    }
    calls.push_back(Ret(kCreateProgram, program, {}));
    calls.push_back(W(kAttachShader, {program, vertex}));
    calls.push_back(W(kAttachShader, {program, fragment}));
    calls.push_back(W(kLinkProgram, {program}));
    return calls;
}

// The boxes go as tracked, empty ones too (a minimised window, a clip rectangle left empty): the
// host's context may hold others an earlier pass set.
TEST_F(Es2Restore, EmptyBoxesGoAsTracked)
{
    Restore(SEs2State(), nullptr);
    ASSERT_EQ(spy->Count("glViewport"), 1);
    EXPECT_EQ(spy->Of("glViewport")[0].args, (std::vector<uint64_t>{0, 0, 0, 0}));
    GLint box[4] = {1, 1, 1, 1};
    XQF_HOST(*gl, glGetIntegerv)(GL_SCISSOR_BOX, box);
    EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{0, 0, 0, 0}));
}

// The wireframe analysis draws lines: their width is the application's, not what an earlier pass
// left on the host's context.
TEST_F(Es2Restore, TheLineWidthIsTheApplicationsOverWhatAPassLeft)
{
    const SEs2State s = Built({{CallIdOf(ECallFamily::Es2, "glLineWidth"), SPayload().F(3.0f)}});
    ASSERT_EQ(s.lineWidth, 3.0f);
    XQF_HOST(*gl, glLineWidth)(5.0f);
    Restore(s, nullptr);
    GLfloat width = 0;
    XQF_HOST(*gl, glGetFloatv)(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 3.0f);
    Restore(SEs2State(), nullptr);
    XQF_HOST(*gl, glGetFloatv)(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 1.0f);
}

TEST_F(Es2Restore, ImagesWithoutDataAreDefinedUnlessCompressed)
{
    SEs2State s =
        Built({W(kBindTexture, {kTexture2D, 3}),
               TexImage(kTexture2D, 0, kRgba, 4, 4, kUbyte, {}),
               W(kBindTexture, {kTexture2D, 4}),
               {kCompressedTexImage2D, SPayload().Words({kTexture2D, 0, 0x8D64, 8, 8, 0, 32}).Ptr(0).U32(0)}});
    Restore(s, nullptr);
    ASSERT_EQ(spy->Count("glTexImage2D"), 1);
    EXPECT_EQ(spy->Of("glTexImage2D")[0].args[8], 0u) << "null data";
    EXPECT_EQ(spy->Count("glCompressedTexImage2D"), 0);
    EXPECT_EQ(spy->Of("glActiveTexture").back().args[0], s.activeTexture) << "the active unit is the snapshot's";
}

// A texture given parameters but no image has no level to make: the restore sends none, and leaves
// the host no error for the frame's first call to be charged with.
TEST_F(Es2Restore, ATextureWithoutAnImageSendsNoLevel)
{
    SEs2State s = Built({W(kBindTexture, {kTexture2D, 3}), W(kTexParameteri, {kTexture2D, 0x2801, 0x2601})});
    Restore(s, nullptr);
    EXPECT_EQ(spy->Count("glTexImage2D"), 0);
    EXPECT_EQ(XQF_HOST(*gl, glGetError)(), GLenum(GL_NO_ERROR));
}

TEST_F(Es2Restore, EachImageIsUploadedUnderItsOwnAlignmentAndPaddedWhenShort)
{
    // An odd-width RGB image recorded under alignment 1, with only 10 of its 45 bytes captured.
    std::vector<uint8_t> bytes(10, 0xAB);
    SEs2State s = Built({W(kPixelStorei, {0x0CF5, 1}), W(kBindTexture, {kTexture2D, 3}),
                         TexImage(kTexture2D, 0, kRgb, 5, 3, kUbyte, bytes, 1), W(kPixelStorei, {0x0CF5, 8})});
    ASSERT_EQ(s.unpackAlignment, 8);
    CKeptPixels kept;
    CHostSpy keep;
    kept.Keep(keep, *gl, 45);
    Restore(s, nullptr);
    EXPECT_EQ(kept.alignment, 1);
    ASSERT_EQ(kept.pixels.size(), 45u);
    EXPECT_EQ(std::vector<uint8_t>(kept.pixels.begin(), kept.pixels.begin() + 10), bytes);
    EXPECT_EQ(std::vector<uint8_t>(kept.pixels.begin() + 10, kept.pixels.end()), std::vector<uint8_t>(35, 0))
        << "zeros";
}

// An image past the host's largest texture size is not sent (the host library may crash on such a
// size), and no room is taken for a padded copy of gigabytes; the restore goes on.
TEST_F(Es2Restore, AnImageTheHostCannotHoldIsNotSent)
{
    SEs2State s = Built({W(kBindTexture, {kTexture2D, 3}),
                         TexImage(kTexture2D, 0, kRgba, 20000, 20000, kUbyte, std::vector<uint8_t>(16, 1)),
                         W(kBindTexture, {kTexture2D, 4}),
                         TexImage(kTexture2D, 0, kRgba, 2, 2, kUbyte, std::vector<uint8_t>(16, 1))});
    testing::internal::CaptureStderr();
    Restore(s, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(spy->Count("glTexImage2D"), 1) << "the other image still is";
    EXPECT_EQ(spy->Of("glTexImage2D")[0].args[3], 2u);
    EXPECT_NE(err.find("ERROR: call 57 Restore of glTexImage2D: width, height: an image of 20000 x 20000 is above"),
              std::string::npos)
        << err;
}

// The host's largest side is the last one handed over: one more is refused here, not left for the
// host to judge.
TEST_F(Es2Restore, AnImageOneAboveTheLargestSideIsNotSent)
{
    GLint largest = 0;
    XQF_HOST(*SEs2Host::Instance(), glGetIntegerv)(GL_MAX_TEXTURE_SIZE, &largest);
    ASSERT_GT(largest, 0);
    SEs2State s = Built({W(kBindTexture, {kTexture2D, 3}),
                         TexImage(kTexture2D, 0, kRgba, largest + 1, 1, kUbyte, std::vector<uint8_t>(16, 1)),
                         W(kBindTexture, {kTexture2D, 4}),
                         TexImage(kTexture2D, 0, kRgba, largest, 1, kUbyte, std::vector<uint8_t>(16, 1))});
    testing::internal::CaptureStderr();
    Restore(s, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(spy->Count("glTexImage2D"), 1);
    EXPECT_EQ(spy->Of("glTexImage2D")[0].args[3], uint32_t(largest));
    EXPECT_NE(err.find("is above the host's largest texture size"), std::string::npos) << err;
}

// The recorded name whose host object `host` is in the map, as "t5" (texture) or "b2" (buffer).
template <class Map>
std::string RecordedOf(const char* kind, uint64_t host)
{
    for (const auto& entry : std::as_const(Map::Table()))
        if (entry.record == host)
            return kind + std::to_string(entry.key);
    return std::string(kind) + "?";
}

// The objects the spied restore filled, in order: each upload charged to the object bound before it.
std::vector<std::string> Filled(const CHostSpy& spy)
{
    std::vector<std::string> out;
    uint64_t texture = 0, buffer = 0;
    for (const SHostCall& c : spy.calls)
        if (c.name == "glBindTexture")
            texture = c.args[1];
        else if (c.name == "glBindBuffer")
            buffer = c.args[1];
        else if (c.name == "glTexImage2D")
            out.push_back(RecordedOf<TextureNameMap>("t", texture));
        else if (c.name == "glBufferData")
            out.push_back(RecordedOf<BufferNameMap>("b", buffer));
    return out;
}

SCall NoDataBuffer()
{
    return {kBufferData, SPayload().U32(0x8892).U32(16).Ptr(0).U32(0).U32(0x88E4)};
}

// A frame restored over what an earlier one left: objects are matched by name, whatever their
// places in the tracked tables (a delete moves the last entry into the hole), and a held one is
// filled again when any part of its record differs.
TEST_F(Es2Restore, HeldObjectsAreMatchedByNameAndWholeRecord)
{
    constexpr uint32_t kCube = 0x8513, kCubeX = 0x8515, kArray = 0x8892;
    const std::vector<uint8_t> pixels(16, 0x40), other(16, 0x90);
    std::vector<SCall> first = {W(kBindTexture, {kTexture2D, 1}), TexImage(kTexture2D, 0, kRgba, 2, 2, kUbyte, pixels),
                                W(kTexParameteri, {kTexture2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST}),
                                W(kBindTexture, {kCube, 5})};
    for (uint32_t face = 0; face < 6; ++face)
        first.push_back(TexImage(kCubeX + face, 0, kRgba, 1, 1, kUbyte, {1, 2, 3, uint8_t(face)}));
    for (uint32_t t : {2u, 3u}) {
        first.push_back(W(kBindTexture, {kTexture2D, t}));
        first.push_back(TexImage(kTexture2D, 0, kRgba, 2, 2, kUbyte, {}));
    }
    for (uint32_t b : {1u, 2u, 3u}) {
        first.push_back(W(kBindBuffer, {kArray, b}));
        const SCall withData = {kBufferData, SPayload().U32(kArray).U32(4).Ptr(0x10).U32(4).Words({7}).U32(0x88E4)};
        first.push_back(b == 1 ? withData : NoDataBuffer());
    }
    const SEs2State earlier = Built(first);
    const struct
    {
        const char* what;
        std::vector<SCall> later;
        std::vector<std::string> filled;
    } cases[] = {
        {"texture 1 deleted and texture 4 given storage: 3 takes 1's place, 4 takes 3's",
         {{kDeleteTextures, SPayload().U32(1).Array(0x10, {1})}, W(kBindTexture, {kTexture2D, 4}),
          TexImage(kTexture2D, 0, kRgba, 2, 2, kUbyte, {})},
         {"t4"}},
        {"buffer 1 deleted and buffer 4 given storage",
         {{kDeleteBuffers, SPayload().U32(1).Array(0x10, {1})}, W(kBindBuffer, {kArray, 4}), NoDataBuffer()},
         {"b4"}},
        {"storage without data of another size", {W(kBindTexture, {kTexture2D, 3}),
                                                   TexImage(kTexture2D, 0, kRgba, 4, 4, kUbyte, {})}, {"t3"}},
        {"a cube face but the first given other pixels",
         {W(kBindTexture, {kCube, 5}), TexImage(kCubeX + 3, 0, kRgba, 1, 1, kUbyte, {9, 9, 9, 9})},
         std::vector<std::string>(6, "t5")},
        {"a level added",
         {W(kBindTexture, {kTexture2D, 1}), TexImage(kTexture2D, 1, kRgba, 1, 1, kUbyte, {1, 1, 1, 1})},
         {"t1", "t1"}},
        {"the parameters alone", {W(kBindTexture, {kTexture2D, 1}),
                                  W(kTexParameteri, {kTexture2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR})}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        Restore(earlier, nullptr);
        const GLuint firstTexture = TextureNameMap::Get(1);
        SEs2State later = earlier, held = earlier;
        kept.push_back(Apply(c.later, &later));
        Restore(later, &held);
        EXPECT_EQ(Filled(*spy), c.filled);
        EXPECT_EQ(XQF_HOST(*gl, glGetError)(), GLenum(GL_NO_ERROR));
        const auto* texture1 = std::as_const(later.textures).Get(1);
        if (!texture1) {
            EXPECT_EQ(TextureNameMap::Get(1), 0u);
            if (TextureNameMap::Get(4) != firstTexture) {
                EXPECT_FALSE(XQF_HOST(*gl, glIsTexture)(firstTexture)) << "a deleted texture's host object goes";
            }
            continue;
        }
        GLint magnify = 0;
        XQF_HOST(*gl, glBindTexture)(GL_TEXTURE_2D, TextureNameMap::Get(1));
        XQF_HOST(*gl, glGetTexParameteriv)(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magnify);
        EXPECT_EQ(GLuint(magnify), texture1->Get(0)->Get(0)->magFilter);
    }
}

TEST_F(Es2Restore, UnboundFramebuffersAndRenderbuffersGetNamesOnly)
{
    SEs2State s = Built({{kGenFramebuffers, SPayload().U32(1).Array(0x100, {5})},
                         {kGenRenderbuffers, SPayload().U32(1).Array(0x100, {6})}});
    Restore(s, nullptr);
    EXPECT_NE(FramebufferNameMap::Get(5), kNoHostName);
    EXPECT_NE(RenderbufferNameMap::Get(6), kNoHostName);
    EXPECT_EQ(spy->Count("glFramebufferTexture2D") + spy->Count("glFramebufferRenderbuffer"), 0);
    EXPECT_EQ(spy->Count("glRenderbufferStorage"), 0);
}

TEST_F(Es2Restore, AMultisampledRenderbufferGetsPlainStorageWithoutTheVendorEntryPoint)
{
    SEs2State s;
    s.renderbuffers[7] = SEs2Renderbuffer{7, 1, 16, 8, 0x8056, 4};
    ASSERT_EQ(gl->ext.glRenderbufferStorageMultisampleWZQ, nullptr);
    Restore(s, nullptr);
    ASSERT_EQ(spy->Count("glRenderbufferStorage"), 1);
    EXPECT_EQ(spy->Of("glRenderbufferStorage")[0].args, (std::vector<uint64_t>{GL_RENDERBUFFER, 0x8056, 16, 8}));
}

TEST_F(Es2Restore, AProgramWhoseShadersChangedIsMadeAgain)
{
    SEs2State before = Built(Program(4, 1, 2));
    Restore(before, nullptr);
    const GLuint old = ProgramNameMap::Get(4);
    ASSERT_NE(old, 0u);
    std::vector<SCall> changed = Program(4, 1, 3);
    SEs2State after = Built(changed);
    Restore(after, &before);
    EXPECT_NE(out.find("Deleting Old Program (shader Dif):" + std::to_string(old) + "\n"), std::string::npos) << out;
    EXPECT_EQ(spy->Count("glDeleteProgram"), 1);
    EXPECT_EQ(spy->Count("glCreateProgram"), 1);
    EXPECT_EQ(spy->Count("glAttachShader"), 2);
    EXPECT_EQ(spy->Count("glLinkProgram"), 1);
    EXPECT_NE(ProgramNameMap::Get(4), 0u);
}

// The program runs its last link: its fragment shader given another source (and compiled) since is
// not what it runs. The restore links it from shaders of the linked sources, made for the link and
// deleted after it, and attaches the shaders it holds now.
TEST_F(Es2Restore, AProgramIsLinkedFromTheSourcesOfItsLastLink)
{
    std::vector<SCall> calls = Program(4, 1, 2);
    calls.push_back({kShaderSource, SPayload().U32(2).U32(1).Ptr(0x300).U32(1).String(
                                        0x310, "precision mediump float; void main() { gl_FragColor = vec4(1); }")
                                        .Ptr(0)
                                        .U32(0)});
    calls.push_back(W(kCompileShader, {2}));
    SEs2State s = Built(calls);
    Restore(s, nullptr);
    EXPECT_EQ(spy->Count("glCreateShader"), 4) << "the two shaders, and two for the link";
    EXPECT_EQ(spy->Count("glLinkProgram"), 1);
    EXPECT_EQ(spy->Count("glDeleteShader"), 2);
    const auto detached = spy->Of("glDetachShader");
    ASSERT_EQ(detached.size(), 2u);
    const GLuint host = ProgramNameMap::Get(4);
    GLint linked = 0;
    XQF_HOST(*gl, glGetProgramiv)(host, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    EXPECT_NE(XQF_HOST(*gl, glGetUniformLocation)(host, "u_c"), -1) << "the linked source's uniform";
    GLuint held[4] = {};
    GLsizei count = 0;
    XQF_HOST(*gl, glGetAttachedShaders)(host, 4, &count, held);
    ASSERT_EQ(count, 2);
    for (GLuint shader : {ShaderNameMap::Get(1).host, ShaderNameMap::Get(2).host})
        EXPECT_TRUE(held[0] == shader || held[1] == shader) << "the shaders it holds now are attached";
}

// A link sets the uniforms back to 0: a host program kept from a later frame holds a value the
// frame's program has not (set after its start, or before a link since), so it is made again.
TEST_F(Es2Restore, AHeldProgramWithAUniformTheFrameHasNotSetIsMadeAgain)
{
    std::vector<SCall> calls = Program(4, 1, 2);
    calls.push_back(W(kUseProgram, {4}));
    calls.push_back({kGetUniformLocation, SPayload().U32(8).U32(4).String(0x410, "u_c")});
    // Three frames of one program (the same shaders and sources): its uniform unset, set, then
    // linked again.
    const SEs2State unset = Built(calls);
    SEs2State withValue = unset;
    kept.push_back(Apply({{kUniform4f, SPayload().U32(8).F(1).F(0).F(0).F(1)}}, &withValue));
    SEs2State relinked = withValue;
    kept.push_back(Apply({W(kLinkProgram, {4})}, &relinked));
    Restore(withValue, nullptr);
    for (const auto& [name, frame] : {std::pair{"set since", unset}, std::pair{"set before a link", relinked}}) {
        SCOPED_TRACE(name);
        SEs2State held = withValue;
        Restore(frame, &held);
        EXPECT_EQ(spy->Count("glCreateProgram"), 1);
        EXPECT_EQ(spy->Count("glUniform4f"), 0);
        SEs2State back = frame;
        Restore(withValue, &back);
    }
    SEs2State held = withValue;
    Restore(withValue, &held);
    EXPECT_EQ(spy->Count("glCreateProgram"), 0) << "a program holding the frame's values is kept";
    EXPECT_EQ(spy->Count("glUniform4f"), 1);
}

// A shader the frame has deleted while a program holds it is the host's delete-pending one: a restore
// over the same shared objects keeps it and its program (another context may use that program, and
// a copy made anew would live on beside it). A program made again attaches the kept shader before
// the old program, its last holder, lets it go.
TEST_F(Es2Restore, ADeletePendingShaderIsKeptWithItsPrograms)
{
    std::vector<SCall> calls = Program(4, 1, 2);
    calls.push_back(W(kUseProgram, {4}));
    calls.push_back({kGetUniformLocation, SPayload().U32(8).U32(4).String(0x410, "u_c")});
    calls.push_back(W(kDeleteShader, {2}));
    const SEs2State unset = Built(calls);
    SEs2State withValue = unset;
    kept.push_back(Apply({{kUniform4f, SPayload().U32(8).F(1).F(0).F(0).F(1)}}, &withValue));
    Restore(withValue, nullptr);
    const GLuint shader = ShaderNameMap::Get(2).host, program = ProgramNameMap::Get(4);
    GLint deleted = GL_FALSE;
    XQF_HOST(*gl, glGetShaderiv)(shader, GL_DELETE_STATUS, &deleted);
    ASSERT_EQ(deleted, GL_TRUE);

    SEs2State held = withValue;
    Restore(withValue, &held);
    EXPECT_EQ(spy->Count("glCreateShader") + spy->Count("glCreateProgram") + spy->Count("glDeleteProgram"), 0);
    EXPECT_EQ(ShaderNameMap::Get(2).host, shader);
    EXPECT_EQ(ProgramNameMap::Get(4), program);

    const unsigned errors = PlaybackErrorCount();
    held = withValue;
    Restore(unset, &held);
    EXPECT_EQ(PlaybackErrorCount(), errors);
    EXPECT_EQ(spy->Count("glCreateProgram"), 1) << "the held program has a uniform value the frame has not";
    EXPECT_EQ(spy->Count("glCreateShader"), 0);
    const GLuint made = ProgramNameMap::Get(4);
    GLint linked = 0;
    XQF_HOST(*gl, glGetProgramiv)(made, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    EXPECT_FALSE(XQF_HOST(*gl, glIsProgram)(program)) << "the old program went";
    EXPECT_TRUE(XQF_HOST(*gl, glIsShader)(shader)) << "the new program holds the shader";
    EXPECT_EQ(XQF_HOST(*gl, glGetError)(), GLenum(GL_NO_ERROR));
}

TEST_F(Es2Restore, ShadersPairBySourceOrNameAndAReSourcedOneReplacesTheOld)
{
    // Two shaders without source pair by name: restoring twice makes and deletes nothing.
    SEs2State bare = Built({Ret(kCreateShader, 1, {0x8B31}), Ret(kCreateShader, 2, {0x8B30})});
    Restore(bare, nullptr);
    EXPECT_EQ(spy->Count("glCreateShader"), 2);
    Restore(bare, &bare);
    EXPECT_EQ(spy->Count("glCreateShader") + spy->Count("glDeleteShader"), 0);
    // Shader 1 re-sourced: the old host shader goes before the new one is made under the name.
    const GLuint old = ShaderNameMap::Get(1).host;
    SEs2State sourced = Built(
        {Ret(kCreateShader, 1, {0x8B31}),
         Ret(kCreateShader, 2, {0x8B30}),
         {kShaderSource, SPayload().U32(1).U32(1).Ptr(0x300).U32(1).String(0x310, "void main(){}").Ptr(0).U32(0)}});
    Restore(sourced, &bare);
    ASSERT_EQ(spy->Count("glDeleteShader"), 1);
    EXPECT_EQ(spy->Of("glDeleteShader")[0].args[0], old);
    EXPECT_EQ(spy->Count("glCreateShader"), 1);
    const std::vector<std::string> names = Names();
    EXPECT_LT(std::find(names.begin(), names.end(), "glDeleteShader") - names.begin(),
              std::find(names.begin(), names.end(), "glCreateShader") - names.begin());
    EXPECT_NE(ShaderNameMap::Get(1).host, 0u);
}

// A trace keeps a text it records again once: shaders of two programs given the same sources hold
// the same characters. Each is still a shader of its own on the host, and both programs are restored
// over a pass that made only the first.
TEST_F(Es2Restore, ShadersGivenTheSameTextInATraceAreEachMade)
{
    const CCallArena::CScope scope(&arena);
    const std::vector<SCall> first = Program(4, 1, 2);
    SEs2State held = Built(first);
    Restore(held, nullptr);
    std::vector<SCall> both = first, second = Program(5, 8, 9);
    both.insert(both.end(), second.begin(), second.end());
    const SEs2State snapshot = Built(both);
    ASSERT_EQ(snapshot.shaders.Get(8)->source, held.shaders.Get(1)->source) << "the text is kept once";

    const unsigned errors = PlaybackErrorCount();
    Restore(snapshot, &held);
    EXPECT_EQ(PlaybackErrorCount(), errors) << out;
    EXPECT_EQ(spy->Count("glCreateShader"), 2) << "the first program's shaders stay";
    EXPECT_EQ(spy->Count("glDeleteShader"), 0);
    for (const uint32_t shader : {1u, 2u, 8u, 9u})
        EXPECT_TRUE(XQF_HOST(*gl, glIsShader)(ShaderNameMap::Get(shader).host)) << shader;
    for (const uint32_t program : {4u, 5u}) {
        GLint linked = 0;
        XQF_HOST(*gl, glGetProgramiv)(ProgramNameMap::Get(program), GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE) << program;
    }
}

// A create that returned a live shader's name (a corrupt trace) takes nothing over, and a program the
// trace linked is linked on the host only with one compiled shader of each stage: an ERROR line
// otherwise, as some host libraries fault linking what no application could pair.
TEST_F(Es2Restore, AProgramIsLinkedOnlyWithOneCompiledShaderOfEachStage)
{
    const auto broken = [](uint32_t shader) {
        return SCall{kShaderSource,
                     SPayload().U32(shader).U32(1).Ptr(0x300).U32(1).String(0x310, "not a shader").Ptr(0).U32(0)};
    };
    const struct
    {
        const char* what;
        std::vector<SCall> extra;
    } cases[] = {
        {"a fragment shader created under the vertex shader's name, attached as the second program's fragment",
         {Ret(kCreateShader, 1, {0x8B30}), Ret(kCreateShader, 5, {0x8B31}), Ret(kCreateProgram, 6, {}),
          W(kAttachShader, {6, 5}), W(kAttachShader, {6, 1}), W(kLinkProgram, {6})}},
        {"a program of a vertex shader alone",
         {Ret(kCreateProgram, 6, {}), W(kAttachShader, {6, 1}), W(kLinkProgram, {6})}},
        {"a shader that does not compile",
         {Ret(kCreateShader, 5, {0x8B31}), broken(5), W(kCompileShader, {5}), Ret(kCreateProgram, 6, {}),
          W(kAttachShader, {6, 5}), W(kAttachShader, {6, 2}), W(kLinkProgram, {6})}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SCall> calls = Program(4, 1, 2);
        calls.insert(calls.end(), c.extra.begin(), c.extra.end());
        SEs2State s = Built(calls);
        EXPECT_EQ(std::as_const(s.shaders).Get(1)->type, 0x8B31u) << "the live shader keeps its type";
        const unsigned errors = PlaybackErrorCount();
        testing::internal::CaptureStderr();
        Restore(s, nullptr);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(spy->Count("glLinkProgram"), 1) << "program 4 only";
        EXPECT_GT(PlaybackErrorCount(), errors);
        EXPECT_NE(err.find("program 6 has"), std::string::npos) << err;
        ResetNameMaps();
    }
}

TEST_F(Es2Restore, AUniformTheHostProgramLacksIsSkipped)
{
    std::vector<SCall> calls = Program(4, 1, 2);
    calls.push_back(W(kUseProgram, {4}));
    calls.push_back({kGetUniformLocation, SPayload().U32(7).U32(4).String(0x400, "u_missing")});
    calls.push_back({kGetUniformLocation, SPayload().U32(8).U32(4).String(0x410, "u_c")});
    calls.push_back({kUniform4f, SPayload().U32(7).Raw(SPayload().F(1).F(2).F(3).F(4).bytes)});
    calls.push_back({kUniform4f, SPayload().U32(8).Raw(SPayload().F(1).F(0).F(0).F(1).bytes)});
    Restore(Built(calls), nullptr);
    const GLuint program = ProgramNameMap::Get(4);
    UniformLocationMap::SetCurrentProgram(program);
    EXPECT_EQ(UniformLocationMap::Get(7), -1);
    EXPECT_NE(UniformLocationMap::Get(8), -1);
    EXPECT_EQ(UniformLocationMap::CurrentProgram(), program) << "the frame's program is in use after the restore";
}

TEST_F(Es2Restore, TheFramesProgramIsInUseAfterTheRestoreAlsoWhenItIsNone)
{
    std::vector<SCall> calls = Program(4, 1, 2);
    calls.push_back(W(kUseProgram, {4}));
    calls.push_back(W(kUseProgram, {0}));
    Restore(Built(calls), nullptr);
    EXPECT_EQ(spy->Of("glUseProgram").back().args[0], 0u);
}

// A program the trace deleted while in use, its shaders with it, runs on until another is used: the
// restore makes it from its last link, with its attribute locations and uniforms, uses it, and deletes
// it as the trace did, leaving its name free.
TEST_F(Es2Restore, TheFramesProgramDeletedWhileInUseIsMadeUsedAndDeleted)
{
    std::vector<SCall> calls = Program(4, 1, 2);
    calls.insert(calls.end() - 1, {kBindAttribLocation, SPayload().U32(4).U32(3).String(0x10, "p")});
    calls.push_back(W(kUseProgram, {4}));
    calls.push_back({kGetUniformLocation, SPayload().U32(8).U32(4).String(0x410, "u_c")});
    calls.push_back({kUniform4f, SPayload().U32(8).Raw(SPayload().F(1).F(0).F(0).F(1).bytes)});
    calls.push_back(W(kDeleteProgram, {4}));
    for (uint32_t name : {1u, 2u})
        calls.push_back(W(kDeleteShader, {name}));
    const SEs2State s = Built(calls);
    const unsigned errors = PlaybackErrorCount();
    Restore(s, nullptr);
    EXPECT_EQ(PlaybackErrorCount(), errors);
    ASSERT_FALSE(spy->Of("glUseProgram").empty());
    const GLuint made = GLuint(spy->Of("glUseProgram").back().args[0]);
    EXPECT_NE(made, 0u) << "the deleted program is in use";
    ASSERT_FALSE(spy->Of("glDeleteProgram").empty());
    EXPECT_EQ(spy->Of("glDeleteProgram").back().args[0], made) << "and deleted again";
    EXPECT_EQ(ProgramNameMap::Get(4), 0u) << "its name is free, as after the trace's delete";
    EXPECT_EQ(spy->Count("glUniform4f"), 1) << "its uniform is sent";
    EXPECT_EQ(XQF_HOST(*SEs2Host::Instance(), glGetAttribLocation)(made, "p"), 3)
        << "its attribute locations are those of its link";
}

// What cannot be restored of a program is said with an ERROR line naming it, and the rest of the
// frame's programs are restored all the same: the frame's program (4) is made and in use.
TEST_F(Es2Restore, AProgramThatCannotBeRestoredIsSaidAndTheOthersAreRestored)
{
    const struct
    {
        const char* what;
        std::function<void(SEs2State&)> change;
        const char* said;
        bool inUse;
        uint32_t unmade = 0;  // a program left half made: neither kept on the host nor mapped
    } cases[] = {
        {"a program whose vertex shader the state no longer has (one shared shader detached and deleted)",
         [](SEs2State& s) { s.programs[3] = SEs2Program{3, 9, 2, 1}; }, "program 3: its shader 9 is not on the host",
         true, 3},
        {"a uniform recorded with fewer values than one element (a cut capture)",
         [](SEs2State& s) { s.uniforms[4][8].floats = {1, 0}; }, "program 4: uniform u_c holds 2 values", true},
        {"the frame's program deleted while in use, never linked, with no copy on the host",
         [](SEs2State& s) {
             s.programs.Erase(4);
             s.currentProgram.linked = 0;
         },
         "program 4, in use at the frame's start, was deleted before it was ever linked", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SCall> calls = Program(4, 1, 2);
        calls.push_back(W(kUseProgram, {4}));
        calls.push_back({kGetUniformLocation, SPayload().U32(8).U32(4).String(0x410, "u_c")});
        calls.push_back({kUniform4f, SPayload().U32(8).Raw(SPayload().F(1).F(0).F(0).F(1).bytes)});
        SEs2State s = Built(calls);
        c.change(s);
        const unsigned errors = PlaybackErrorCount();
        testing::internal::CaptureStderr();
        Restore(s, nullptr);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(PlaybackErrorCount(), errors + 1) << err;
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
        const GLuint program = c.inUse ? ProgramNameMap::Get(4) : 0;
        EXPECT_EQ(c.inUse, program != 0);
        ASSERT_FALSE(spy->Of("glUseProgram").empty());
        EXPECT_EQ(spy->Of("glUseProgram").back().args[0], program);
        if (c.unmade) {
            EXPECT_EQ(ProgramNameMap::Get(c.unmade), 0u);
            EXPECT_EQ(spy->Count("glDeleteProgram"), 1);
        }
        ResetNameMaps();
    }
}

// A frame restored over one whose host objects are no longer named (the name maps were reset, as
// for a frame that starts with no context current) makes its programs again rather than keep none.
// A uniform only looked up, never set, has no value to send and is no error.
TEST_F(Es2Restore, AProgramTheNameMapsLostIsMadeAgain)
{
    std::vector<SCall> calls = Program(4, 1, 2);
    calls.push_back(W(kUseProgram, {4}));
    calls.push_back({kGetUniformLocation, SPayload().U32(8).U32(4).String(0x410, "u_c")});
    SEs2State s = Built(calls);
    const unsigned errors = PlaybackErrorCount();
    Restore(s, nullptr);
    ResetNameMaps();
    Restore(s, &s);
    EXPECT_EQ(PlaybackErrorCount(), errors);
    EXPECT_EQ(spy->Count("glCreateProgram"), 1);
    EXPECT_EQ(spy->Count("glLinkProgram"), 1);
    ASSERT_NE(ProgramNameMap::Get(4), 0u);
    EXPECT_EQ(spy->Of("glUseProgram").back().args[0], ProgramNameMap::Get(4));
}

// The name maps may hold shaders and programs the held copy does not know (it was given up when
// another context went, while this one kept its objects): they go from the host and the maps, so
// that the frame's own creates find their names free, and a program the frame holds is made anew.
TEST_F(Es2Restore, NamesTheHeldCopyDoesNotKnowGo)
{
    SEs2State s = Built(Program(4, 1, 2));
    Restore(s, nullptr);
    const GLuint program = ProgramNameMap::Get(4);
    SEs2State none;

    Restore(s, &none);
    EXPECT_EQ(spy->Count("glDeleteShader"), 2);
    EXPECT_EQ(spy->Count("glCreateShader"), 2);
    ASSERT_EQ(spy->Count("glDeleteProgram"), 1);
    EXPECT_EQ(spy->Of("glDeleteProgram")[0].args[0], program);
    EXPECT_EQ(spy->Count("glCreateProgram"), 1);

    Restore(SEs2State(), &none);
    EXPECT_EQ(spy->Count("glDeleteShader"), 2);
    EXPECT_EQ(spy->Count("glDeleteProgram"), 1);
    EXPECT_EQ(ShaderNameMap::Get(1).host, 0u);
    EXPECT_EQ(ShaderNameMap::Get(2).host, 0u);
    EXPECT_EQ(ProgramNameMap::Get(4), 0u);
}

} // namespace
