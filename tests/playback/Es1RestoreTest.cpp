// Restoring ES 1.1 state on the host over a wrapped ES 1.1 table on an ES 1.1 context: snapshots
// written field by field, restored over nothing or over what an earlier restore left; the exact host
// calls are checked, and after every restore the host reports no error.
#include "EglTestSupport.h"
#include "Es1TestHost.h"
#include "HostSpy.h"
#include "Playback.h"
#include "RunCommand.h"

#include "analysis/AnalysisPlayback.h"
#include "apicall/EsVersion.h"
#include "data/TraceReader.h"
#include "es1/Es1Restore.h"
#include "probe/StateProbe.h"
#include "host/HostContext.h"
#include "host/HostExtensions.h"
#include "maps/NameMaps.h"
#include "state/PixelSize.h"

#include <GLES/gl.h>
#include <GLES/glext.h>
#include <gtest/gtest.h>

#include "KeptPixels.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "TestPaths.h"

namespace {

SharedBytes Filled(size_t n, uint8_t value)
{
    auto block = AllocateBytes(n);
    std::memset(block.get(), value, n);
    return block;
}

STexImage Level(uint32_t texture, int32_t level, int32_t w, int32_t h, SharedBytes data, uint32_t format = GL_RGBA,
                   int32_t alignment = 4)
{
    STexImage i;
    i.texture = texture;
    i.level = level;
    i.format = i.internalFormat = format;
    i.width = w;
    i.height = h;
    i.type = GL_UNSIGNED_BYTE;
    i.unpackAlignment = alignment;
    i.size = uint32_t(GetImageSize(format, GL_UNSIGNED_BYTE, w, h, alignment, 0));
    i.capturedSize = data ? i.size : 0;
    i.data = std::move(data);
    return i;
}

SEs1Buffer Buffer(uint32_t name, uint32_t target, uint32_t size, uint32_t captured)
{
    SEs1Buffer b;
    b.name = name;
    b.target = target;
    b.size = size;
    b.capturedSize = captured;
    b.data = captured ? Filled(captured, 7) : nullptr;
    b.usage = GL_STATIC_DRAW;
    return b;
}

// What glGetString answers for GL_EXTENSIONS while a test says so.
const char* g_extensions = nullptr;
const GLubyte* (*g_hostGetString)(GLenum) = nullptr;
const GLubyte* FakeGetString(GLenum name)
{
    if (name == GL_EXTENSIONS && g_extensions)
        return reinterpret_cast<const GLubyte*>(g_extensions);
    return g_hostGetString(name);
}
GLint g_maxLights = 0;
void (*g_hostGetIntegerv)(GLenum, GLint*) = nullptr;
void FakeGetIntegerv(GLenum pname, GLint* v)
{
    g_hostGetIntegerv(pname, v);
    if (pname == GL_MAX_LIGHTS && g_maxLights)
        *v = g_maxLights;
}

class Es1Restore : public testing::Test
{
protected:
    void SetUp() override
    {
        if (const std::string why = es1host::UseEs1Context(gl); !why.empty())
            GTEST_SKIP() << why;
        ResetNameMaps();
        while (XQF_HOST(*gl, glGetError)() != GL_NO_ERROR) {
        }
        g_hostGetString = XQF_HOST(*gl, glGetString);
        g_hostGetIntegerv = XQF_HOST(*gl, glGetIntegerv);
        g_extensions = nullptr;
        g_maxLights = 0;
    }

    // Restores the snapshot over `current` (null: nothing on the host yet) with the host calls
    // spied, as the start of a frame whose first call is kFirstCall; the host then reports no error.
    static constexpr uint32_t kFirstCall = 57;
    void Restore(SEs1State snapshot, SEs1State* current)
    {
        spy = std::make_unique<CHostSpy>();
        Wrap();
        RestoreEs1State(snapshot, kFirstCall, current);
        restored = snapshot;
        EXPECT_EQ(XQF_HOST(*gl, glGetError)(), GLenum(GL_NO_ERROR));
    }
    void Wrap()
    {
        CHostSpy& s = *spy;
        XQF_SPY(s, *gl, glActiveTexture);
        XQF_SPY(s, *gl, glBindBuffer);
        XQF_SPY(s, *gl, glBindTexture);
        XQF_SPY(s, *gl, glBufferData);
        XQF_SPY(s, *gl, glClipPlanef);
        XQF_SPY(s, *gl, glCompressedTexImage2D);
        XQF_SPY(s, *gl, glDisable);
        XQF_SPY(s, *gl, glEnable);
        XQF_SPY(s, *gl, glGetIntegerv, &FakeGetIntegerv);
        XQF_SPY(s, *gl, glGetString, &FakeGetString);
        XQF_SPY(s, *gl, glLightfv);
        XQF_SPY(s, *gl, glLoadIdentity);
        XQF_SPY(s, *gl, glLoadMatrixf);
        XQF_SPY(s, *gl, glMatrixMode);
        XQF_SPY(s, *gl, glMultiTexCoord4f);
        XQF_SPY(s, *gl, glPixelStorei);
        XQF_SPY(s, *gl, glStencilFunc);
        XQF_SPY(s, *gl, glTexImage2D);
        XQF_SPY(s, *gl, glTexParameteri);
    }
    // The host calls of the given functions in order; a parameter call with its parameter name.
    std::vector<std::string> Sequence(std::initializer_list<const char*> only) const
    {
        std::vector<std::string> out;
        for (const SHostCall& c : spy->calls)
            for (const char* name : only)
                if (c.name == name) {
                    // Appended in steps: g++ 12 at -O3 warns (-Wrestrict) on the one-expression form.
                    std::string entry = c.name;
                    if (c.name == "glTexParameteri") {
                        entry += ':';
                        entry += std::to_string(c.args[1]);
                    }
                    out.push_back(std::move(entry));
                }
        return out;
    }
    GLint HostInt(GLenum pname)
    {
        GLint v[4] = {};
        XQF_HOST(*gl, glGetIntegerv)(pname, v);
        return v[0];
    }

    SEs1Host* gl = nullptr;
    std::unique_ptr<CHostSpy> spy;
    SEs1State restored;
};

TEST_F(Es1Restore, TheSecondRestoreUploadsNoTextureButEveryBufferAgain)
{
    SEs1State s;
    s.textures[3][0] = Level(3, 0, 2, 2, Filled(16, 1));
    s.textures[4][0] = Level(4, 0, 1, 1, Filled(4, 2));
    s.buffers[5] = Buffer(5, GL_ARRAY_BUFFER, 64, 64);
    s.buffers[6] = Buffer(6, GL_ELEMENT_ARRAY_BUFFER, 0, 0);  // a buffer of size 0
    s.arrayBufferBinding = 9;                                 // never given data
    Restore(s, nullptr);
    EXPECT_EQ(spy->Count("glTexImage2D"), 2);
    EXPECT_EQ(spy->Count("glBufferData"), 2);
    SEs1State held = s;
    Restore(s, &held);
    EXPECT_EQ(spy->Count("glTexImage2D"), 0);
    EXPECT_EQ(spy->Count("glBufferData"), 2);
    EXPECT_EQ(spy->Count("glTexParameteri"), 10) << "the parameters of held textures are sent all the same";
    for (uint32_t name : {5u, 6u, 9u})
        EXPECT_EQ(Es1BufferNameMap::Get(name), name) << "restored buffers keep their names for later calls";
    EXPECT_EQ(HostInt(GL_ARRAY_BUFFER_BINDING), 9);
}

// A texture restored over what an earlier restore left is held only with every level as the
// snapshot has it: one level changed, added or gone makes it anew, whole.
TEST_F(Es1Restore, AHeldTextureIsMadeAnewWhenAnyLevelDiffers)
{
    SEs1State earlier;
    earlier.textures[3][0] = Level(3, 0, 2, 2, Filled(16, 1));
    earlier.textures[3][1] = Level(3, 1, 1, 1, Filled(4, 2));
    const struct
    {
        const char* what;
        void (*change)(SEs1State&);
        int uploads;
    } cases[] = {
        {"nothing", [](SEs1State&) {}, 0},
        {"level 1 given other pixels", [](SEs1State& s) { s.textures[3][1] = Level(3, 1, 1, 1, Filled(4, 3)); }, 2},
        {"level 1 gone", [](SEs1State& s) { s.textures[3].Erase(1); }, 1},
        {"level 2 added", [](SEs1State& s) { s.textures[3][2] = Level(3, 2, 1, 1, nullptr); }, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetNameMaps();
        Restore(earlier, nullptr);
        SEs1State later = earlier, held = earlier;
        c.change(later);
        Restore(later, &held);
        EXPECT_EQ(spy->Count("glTexImage2D"), c.uploads);
        EXPECT_EQ(spy->Count("glTexParameteri"), c.uploads ? 6 : 5) << "the parameters are sent either way";
    }
}

// What an earlier restore or the player made under names the next snapshot does not hold goes from
// the host and the maps; a texture bound on a unit without images stays, and a held buffer the
// player made under another host name is made again under its own.
TEST_F(Es1Restore, ObjectsTheSnapshotDoesNotHoldAreDeleted)
{
    SEs1State earlier;
    earlier.textures[3][0] = Level(3, 0, 2, 2, Filled(16, 1));
    earlier.textures[4][0] = Level(4, 0, 1, 1, Filled(4, 2));
    earlier.buffers[5] = Buffer(5, GL_ARRAY_BUFFER, 64, 64);
    Restore(earlier, nullptr);
    XQF_HOST(*gl, glBindTexture)(GL_TEXTURE_2D, 7);  // as the player binds a texture the frame makes
    Es1TextureNameMap::Note(7);
    GLuint generated = 0;
    XQF_HOST(*gl, glGenBuffers)(1, &generated);
    XQF_HOST(*gl, glBindBuffer)(GL_ARRAY_BUFFER, generated);
    Es1BufferNameMap::Set(8, generated);
    SEs1State later;
    later.textures[4][0] = Level(4, 0, 1, 1, Filled(4, 2));
    later.texture2DBinding[0] = 9;
    later.buffers[8] = Buffer(8, GL_ARRAY_BUFFER, 16, 16);
    SEs1State held = earlier;
    Restore(later, &held);
    for (GLuint gone : {3u, 7u})
        EXPECT_FALSE(XQF_HOST(*gl, glIsTexture)(gone)) << gone;
    for (GLuint kept : {4u, 9u})
        EXPECT_TRUE(XQF_HOST(*gl, glIsTexture)(kept)) << kept;
    EXPECT_FALSE(XQF_HOST(*gl, glIsBuffer)(5));
    EXPECT_EQ(Es1BufferNameMap::Get(5), 0u);
    EXPECT_EQ(Es1TextureNameMap::Get(3), 0u);
    EXPECT_EQ(Es1BufferNameMap::Get(8), 8u);
    if (generated != 8) {
        EXPECT_FALSE(XQF_HOST(*gl, glIsBuffer)(generated));
    }
}

// Framebuffers and renderbuffers a pass over a later frame made go, as its buffers and textures do,
// and a held framebuffer loses the attachment such a pass gave it: a frame drawing into it with the
// depth test on must not meet a depth buffer its start lacks.
TEST_F(Es1Restore, FramebufferObjectsALaterPassMadeGoWithTheirAttachments)
{
    const uint8_t api = kEsVersion1;
    LoadHostExtensions(&api);
    using IsObject = GLboolean (*)(GLuint);
    using Bind = void (*)(GLenum, GLuint);
    using Attachment = void (*)(GLenum, GLenum, GLenum, GLint*);
    const auto isFramebuffer = reinterpret_cast<IsObject>(gl->ext.glIsFramebufferOES);
    const auto isRenderbuffer = reinterpret_cast<IsObject>(gl->ext.glIsRenderbufferOES);
    const auto bind = reinterpret_cast<Bind>(gl->ext.glBindFramebufferOES);
    const auto attachment = reinterpret_cast<Attachment>(gl->ext.glGetFramebufferAttachmentParameterivOES);
    if (!isFramebuffer || !isRenderbuffer || !bind || !attachment)
        GTEST_SKIP() << "the host lacks the framebuffer-object extension";
    SEs1State start;  // framebuffer 1 holds texture 3's colours
    start.textures[3][0] = Level(3, 0, 2, 2, nullptr);
    start.framebuffers[1].name = 1;
    start.framebuffers[1].bound = 1;
    start.framebuffers[1].color = {3, GL_TEXTURE, 0, 0};
    SEs1State later = start;  // renderbuffer 2 at its depth point, framebuffer 4
    later.renderbuffers[2] = {2, 1, 2, 2, GL_DEPTH_COMPONENT16_OES};
    later.framebuffers[1].depth = {2, GL_RENDERBUFFER_OES};
    later.framebuffers[4].name = 4;
    later.framebuffers[4].bound = 1;
    Restore(later, nullptr);
    ASSERT_TRUE(isFramebuffer(4) && isRenderbuffer(2));
    SEs1State held = later;
    Restore(start, &held);
    EXPECT_FALSE(isFramebuffer(4));
    EXPECT_FALSE(isRenderbuffer(2));
    EXPECT_TRUE(isFramebuffer(1));
    bind(GL_FRAMEBUFFER_OES, 1);
    GLint type = -1;
    attachment(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_OES, &type);
    EXPECT_EQ(type, 0) << "GL_NONE";
    bind(GL_FRAMEBUFFER_OES, 0);
}

TEST_F(Es1Restore, LevelZeroGetsGenerateMipmapBeforeItsUploadAndItsParametersAfter)
{
    SEs1State s;
    STexImage level0 = Level(3, 0, 2, 2, Filled(16, 1));
    level0.minFilter = GL_LINEAR;
    level0.wrapS = GL_CLAMP_TO_EDGE;
    level0.generateMipmap = 1;
    s.textures[3][0] = level0;
    s.textures[3][1] = Level(3, 1, 1, 1, Filled(4, 1));
    Restore(s, nullptr);
    const std::vector<std::string> expected = {"glTexParameteri:" + std::to_string(GL_GENERATE_MIPMAP),
                                               "glTexImage2D",
                                               "glTexParameteri:" + std::to_string(GL_TEXTURE_MIN_FILTER),
                                               "glTexParameteri:" + std::to_string(GL_TEXTURE_MAG_FILTER),
                                               "glTexParameteri:" + std::to_string(GL_TEXTURE_WRAP_S),
                                               "glTexParameteri:" + std::to_string(GL_TEXTURE_WRAP_T),
                                               "glTexParameteri:" + std::to_string(GL_GENERATE_MIPMAP),
                                               "glTexImage2D"};
    EXPECT_EQ(Sequence({"glTexParameteri", "glTexImage2D"}), expected);
    const std::vector<SHostCall> p = spy->Of("glTexParameteri");
    EXPECT_EQ(p[0].args[2], 1u) << "the tracked generate-mipmap value";
    EXPECT_EQ(p[1].args[2], uint64_t(GL_LINEAR));
    EXPECT_EQ(p[3].args[2], uint64_t(GL_CLAMP_TO_EDGE));
    XQF_HOST(*gl, glBindTexture)(GL_TEXTURE_2D, 3);
    GLint min = 0;
    XQF_HOST(*gl, glGetTexParameteriv)(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
    EXPECT_EQ(min, GL_LINEAR);
}

// Bad snapshots: the restore sends nothing the host refuses (the fixture checks its error), nor a
// size the host would choke on, nor pads a buffer to gigabytes; each refusal has its error line.
TEST_F(Es1Restore, ShortLevelsAndBuffersArePaddedOrSkipped)
{
    SEs1State s;
    // An odd-width RGB image recorded under alignment 1 with 10 of its 15 bytes, under a snapshot
    // alignment of 8.
    STexImage rgb = Level(3, 0, 5, 1, Filled(10, 0xAB), GL_RGB, 1);
    rgb.capturedSize = 10;
    s.textures[3][0] = rgb;
    STexImage compressed = Level(4, 0, 4, 4, Filled(4, 1), GL_ETC1_RGB8_OES);
    compressed.compressed = 1;
    compressed.size = 8;
    compressed.capturedSize = 4;
    s.textures[4][0] = compressed;
    STexImage parametersOnly;
    parametersOnly.texture = 7;
    parametersOnly.magFilter = GL_NEAREST;
    s.textures[7][0] = parametersOnly;
    s.buffers[5] = Buffer(5, GL_ARRAY_BUFFER, 64, 3);
    s.buffers[8] = Buffer(8, 0, 0, 0);  // only ever written into
    s.buffers[9] = Buffer(9, GL_ARRAY_BUFFER, 0x7FFFFFFF, 16);
    s.textures[10][0] = Level(10, 0, 0x7FFFFFFF, 2, Filled(16, 1));
    s.unpackAlignment = 8;
    XQF_HOST(*gl, glPixelStorei)(GL_UNPACK_ALIGNMENT, 2);
    CKeptPixels kept;
    CHostSpy keep;
    kept.Keep(keep, *gl, 15);
    testing::internal::CaptureStderr();
    Restore(s, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(
        err.find("ERROR: call 57 Restore of glBufferData: size: buffer 9 has 2147483647 bytes of which the trace holds 16"),
        std::string::npos)
        << err;
    EXPECT_NE(err.find("ERROR: call 57 Restore of glTexImage2D: width, height: an image of 2147483647 x 2 is above"),
              std::string::npos)
        << err;
    EXPECT_EQ(kept.alignment, 1);
    ASSERT_EQ(kept.pixels.size(), 15u);
    EXPECT_EQ(std::vector<uint8_t>(kept.pixels.begin() + 10, kept.pixels.end()), std::vector<uint8_t>(5, 0)) << "zeros";
    EXPECT_EQ(HostInt(GL_UNPACK_ALIGNMENT), 8) << "the frame's alignment, not the one the host had";
    EXPECT_EQ(spy->Count("glTexImage2D"), 1) << "a level of parameters only is not uploaded";
    EXPECT_EQ(spy->Count("glCompressedTexImage2D"), 0);
    EXPECT_EQ(spy->Count("glBufferData"), 1);
    GLint mag = 0;
    XQF_HOST(*gl, glBindTexture)(GL_TEXTURE_2D, 7);
    XQF_HOST(*gl, glGetTexParameteriv)(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
    EXPECT_EQ(mag, GL_NEAREST);
}

TEST_F(Es1Restore, EightyLightCallsWhateverTheHostReports)
{
    for (GLint lights : {8, 16}) {
        g_maxLights = lights;
        Restore(SEs1State(), nullptr);
        EXPECT_EQ(spy->Count("glLightfv"), 80) << lights;
    }
}

TEST_F(Es1Restore, UnitsEndOnTheSnapshotsActiveUnitAndStopAtTheHostsCount)
{
    SEs1State s;
    s.textureUnitCount = 32;
    s.activeTexture = GL_TEXTURE1;
    s.texture2DBinding[1] = 4;
    s.texture2DEnabled[1] = 1;
    Restore(s, nullptr);
    const GLint units = HostInt(GL_MAX_TEXTURE_UNITS);
    EXPECT_EQ(spy->Count("glMultiTexCoord4f"), std::min(units, 32));
    EXPECT_EQ(spy->Of("glActiveTexture").back().args[0], uint64_t(GL_TEXTURE1));
    EXPECT_EQ(HostInt(GL_ACTIVE_TEXTURE), GL_TEXTURE1);
    EXPECT_EQ(HostInt(GL_TEXTURE_BINDING_2D), 4);
}

TEST_F(Es1Restore, TheMatrixPaletteIsSwitchedOnlyOnAHostThatListsIt)
{
    SEs1State s;
    s.capabilities[34] = 1;
    Restore(s, nullptr);
    int palette = 0;
    for (const char* name : {"glEnable", "glDisable"})
        for (const SHostCall& c : spy->Of(name))
            palette += c.args[0] == GL_MATRIX_PALETTE_OES;
    EXPECT_EQ(palette, 0);
    const int units = std::min(HostInt(GL_MAX_TEXTURE_UNITS), kEs1Units);
    EXPECT_EQ(spy->Count("glEnable") + spy->Count("glDisable"), 34 + units) << "34 capabilities and each unit";

    g_extensions = "GL_OES_point_sprite GL_OES_matrix_palette";
    SEs1State snapshot = s;
    spy = std::make_unique<CHostSpy>();
    Wrap();
    RestoreEs1State(snapshot, 2, nullptr);
    while (XQF_HOST(*gl, glGetError)() != GL_NO_ERROR) {  // Mesa refuses the capability
    }
    ASSERT_EQ(spy->Of("glEnable").back().args[0], uint64_t(GL_MATRIX_PALETTE_OES));
}

SEs1Matrix Translation(float x, float y, float z)
{
    SEs1Matrix m = kEs1Identity;
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

// GL keeps clip planes, light positions and spot directions in eye space, through the model-view
// of their call: each is sent under its own (a plane or light never moved under identity), whatever
// the host has; the snapshot's model-view and matrix mode are what the host has after.
TEST_F(Es1Restore, PlanesAndLightsAreSentUnderTheirCallsModelViewAndTheMatricesFollow)
{
    XQF_HOST(*gl, glMatrixMode)(GL_MODELVIEW);
    XQF_HOST(*gl, glLoadIdentity)();
    XQF_HOST(*gl, glTranslatef)(7, 0, 0);
    SEs1State s;
    s.matrixStacks[0].top = Translation(5, 0, 0);
    s.matrixMode = GL_PROJECTION;
    s.clipPlaneEquations[0][0] = s.clipPlaneEquations[1][0] = 1;  // x + 2 = 0
    s.clipPlaneEquations[0][3] = s.clipPlaneEquations[1][3] = 2;
    s.clipPlaneModelView[1] = Translation(3, 0, 0);
    for (int light : {0, 1}) {
        s.lights[light][3][0] = 1;  // position (1, 0, 0, 1)
        s.lights[light][3][2] = 0;
        s.lights[light][3][3] = 1;
        s.lights[light][4][0] = 1;  // spot direction (1, 0, 0)
    }
    s.lightModelView[1][0] = Translation(3, 0, 0);
    s.lightModelView[1][1] = Translation(3, 0, 0);
    s.lightModelView[1][1][0] = 2;  // scaled along x, which the direction takes
    Restore(s, nullptr);
    auto got = [&](auto get, GLenum a, GLenum b) {
        GLfloat v[4] = {};
        get(a, b, v);
        return std::vector<float>(v, v + 4);
    };
    auto plane = [&](GLenum p, GLenum, GLfloat* v) { XQF_HOST(*gl, glGetClipPlanef)(p, v); };
    auto light = [&](GLenum l, GLenum pname, GLfloat* v) { XQF_HOST(*gl, glGetLightfv)(l, pname, v); };
    EXPECT_EQ(got(plane, GL_CLIP_PLANE0, 0), (std::vector<float>{1, 0, 0, 2}));
    EXPECT_EQ(got(plane, GL_CLIP_PLANE1, 0), (std::vector<float>{1, 0, 0, -1}));
    EXPECT_EQ(got(light, GL_LIGHT0, GL_POSITION), (std::vector<float>{1, 0, 0, 1}));
    EXPECT_EQ(got(light, GL_LIGHT1, GL_POSITION), (std::vector<float>{4, 0, 0, 1}));
    EXPECT_EQ(got(light, GL_LIGHT0, GL_SPOT_DIRECTION)[0], 1.0f);
    EXPECT_EQ(got(light, GL_LIGHT1, GL_SPOT_DIRECTION)[0], 2.0f);
    EXPECT_EQ(HostInt(GL_MATRIX_MODE), GL_PROJECTION);
    GLfloat matrix[16] = {};
    XQF_HOST(*gl, glGetFloatv)(GL_MODELVIEW_MATRIX, matrix);
    EXPECT_EQ(matrix[12], 5.0f);
    XQF_HOST(*gl, glMatrixMode)(GL_MODELVIEW);
    XQF_HOST(*gl, glLoadIdentity)();
}

// Every entry of every stack, over a host whose stacks are deeper than the snapshot's or hold
// other matrices, restored twice (the second over the first); the viewport too, and one the trace
// never set is left as the host has it.
TEST_F(Es1Restore, EveryStackEntryAndTheViewportAreRestored)
{
    XQF_HOST(*gl, glMatrixMode)(GL_MODELVIEW);
    for (int i = 0; i < 3; ++i)
        XQF_HOST(*gl, glPushMatrix)();
    XQF_HOST(*gl, glTranslatef)(9, 9, 9);
    SEs1State s;
    s.textureUnitCount = 2;
    s.matrixStackDepth[0] = 3;
    s.matrixStacks[0].below = {Translation(1, 0, 0), Translation(2, 0, 0)};
    s.matrixStacks[0].top = Translation(3, 0, 0);
    s.matrixStackDepth[1] = 2;
    s.matrixStacks[1].below = {Translation(0, 4, 0)};
    s.matrixStacks[1].top = Translation(0, 5, 0);
    const uint32_t unit1 = 2 + s.paletteStackBase + 1;
    s.matrixStackDepth[unit1] = 2;
    s.matrixStacks[unit1].below = {Translation(0, 0, 6)};
    s.matrixStacks[unit1].top = Translation(0, 0, 7);
    s.matrixMode = GL_TEXTURE;
    s.activeTexture = GL_TEXTURE1;
    s.viewport[0] = 3, s.viewport[1] = 4, s.viewport[2] = 20, s.viewport[3] = 10;
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass ? "over the first restore" : "over the host's own stacks");
        Restore(s, pass ? &restored : nullptr);
        EXPECT_EQ(HostInt(GL_MATRIX_MODE), GL_TEXTURE);
        EXPECT_EQ(HostInt(GL_ACTIVE_TEXTURE), GL_TEXTURE1);
        GLint viewport[4] = {};
        XQF_HOST(*gl, glGetIntegerv)(GL_VIEWPORT, viewport);
        EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{3, 4, 20, 10}));
        EXPECT_EQ(HostInt(GL_MODELVIEW_STACK_DEPTH), 3);
        EXPECT_EQ(HostInt(GL_PROJECTION_STACK_DEPTH), 2);
        EXPECT_EQ(HostInt(GL_TEXTURE_STACK_DEPTH), 2);
        XQF_HOST(*gl, glActiveTexture)(GL_TEXTURE0);
        EXPECT_EQ(HostInt(GL_TEXTURE_STACK_DEPTH), 1);
        XQF_HOST(*gl, glActiveTexture)(GL_TEXTURE1);
    }
    // The entries from the top down, each stack popped to its bottom (a stack the host held deeper
    // would be left above it).
    struct SStack
    {
        GLenum mode, matrix;
        std::vector<float> expected;  // the translation column's x, y or z of each entry, top first
        int axis;
    } stacks[] = {{GL_MODELVIEW, GL_MODELVIEW_MATRIX, {3, 2, 1}, 0},
                  {GL_PROJECTION, GL_PROJECTION_MATRIX, {5, 4}, 1},
                  {GL_TEXTURE, GL_TEXTURE_MATRIX, {7, 6}, 2}};
    for (const SStack& stack : stacks) {
        XQF_HOST(*gl, glMatrixMode)(stack.mode);
        std::vector<float> got;
        for (size_t e = 0; e < stack.expected.size(); ++e) {
            GLfloat m[16] = {};
            XQF_HOST(*gl, glGetFloatv)(stack.matrix, m);
            got.push_back(m[12 + stack.axis]);
            if (e + 1 < stack.expected.size())
                XQF_HOST(*gl, glPopMatrix)();
        }
        EXPECT_EQ(got, stack.expected) << std::hex << stack.mode;
        EXPECT_EQ(XQF_HOST(*gl, glGetError)(), GLenum(GL_NO_ERROR)) << "an entry too many";
    }
    XQF_HOST(*gl, glActiveTexture)(GL_TEXTURE0);
    XQF_HOST(*gl, glMatrixMode)(GL_MODELVIEW);

    // An empty viewport (a minimised window) goes as tracked, over one an earlier pass set: the
    // tracked state holds the surface's size from the context's first make-current.
    XQF_HOST(*gl, glViewport)(1, 2, 30, 40);
    Restore(SEs1State(), nullptr);
    GLint viewport[4] = {};
    XQF_HOST(*gl, glGetIntegerv)(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 0, 0}));
}

// The client-array switches follow the snapshot, whatever the host played before; texture
// coordinate arrays, whose switches are not tracked, end off.
TEST_F(Es1Restore, ClientArraySwitchesFollowTheSnapshot)
{
    XQF_HOST(*gl, glEnableClientState)(GL_COLOR_ARRAY);
    XQF_HOST(*gl, glClientActiveTexture)(GL_TEXTURE1);
    XQF_HOST(*gl, glEnableClientState)(GL_TEXTURE_COORD_ARRAY);
    SEs1State s;
    s.textureUnitCount = 2;
    s.vertexArrays[0].enabled[2] = 1;  // GL_VERTEX_ARRAY
    Restore(s, nullptr);
    EXPECT_TRUE(XQF_HOST(*gl, glIsEnabled)(GL_VERTEX_ARRAY));
    EXPECT_FALSE(XQF_HOST(*gl, glIsEnabled)(GL_COLOR_ARRAY));
    EXPECT_EQ(HostInt(GL_CLIENT_ACTIVE_TEXTURE), GL_TEXTURE0);
    XQF_HOST(*gl, glClientActiveTexture)(GL_TEXTURE1);
    EXPECT_FALSE(XQF_HOST(*gl, glIsEnabled)(GL_TEXTURE_COORD_ARRAY));
    XQF_HOST(*gl, glClientActiveTexture)(GL_TEXTURE0);
    XQF_HOST(*gl, glDisableClientState)(GL_VERTEX_ARRAY);
}

// The default arrays' pointers as recorded: an enabled client array at its recorded address, which
// each draw points at its captured block (left at the host's null, every draw of a frame restored
// alone was refused: random seed 8 with ES 1.1 frames weighted), one read from a buffer at its
// offset in that buffer; the array-buffer binding as tracked after them.
TEST_F(Es1Restore, ClientArrayPointersFollowTheSnapshot)
{
    SEs1State s;
    s.vertexArrays[0].enabled[1] = 1;  // GL_NORMAL_ARRAY
    s.vertexArrays[0].normal = {0, 0, GL_FLOAT, 0, 0x600};
    s.vertexArrays[0].enabled[2] = 1;  // GL_VERTEX_ARRAY
    s.vertexArrays[0].vertex = {5, 2, GL_FLOAT, 8, 16};
    s.arrayBufferBinding = 0;
    Restore(s, nullptr);
    void* pointer = nullptr;
    XQF_HOST(*gl, glGetPointerv)(GL_NORMAL_ARRAY_POINTER, &pointer);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer), 0x600u);
    XQF_HOST(*gl, glGetPointerv)(GL_VERTEX_ARRAY_POINTER, &pointer);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer), 16u);
    EXPECT_EQ(HostInt(GL_VERTEX_ARRAY_BUFFER_BINDING), 5);
    EXPECT_EQ(HostInt(GL_VERTEX_ARRAY_STRIDE), 8);
    EXPECT_EQ(HostInt(GL_ARRAY_BUFFER_BINDING), 0);
    XQF_HOST(*gl, glDisableClientState)(GL_NORMAL_ARRAY);
    XQF_HOST(*gl, glDisableClientState)(GL_VERTEX_ARRAY);
}

// Where the host reports a sent field: a state query, the front or back material, the texture
// environment (or point sprite's) of unit 1; or the reference glStencilFunc took, which the host
// reports clamped to the surface's stencil bits (none on the test's surface).
enum class EHostRead { Query, Front, Back, Env, Sprite, StencilFunc };

// A field of the fixed-function state the restore sends: how a case moves it from GL's initial
// value, where the host reports it, and the values the tracked state holds for it.
struct SSentField
{
    const char* name;
    void (*change)(SEs1State&);
    EHostRead read;
    GLenum pname;
    std::vector<float> (*tracked)(const SEs1State&);
};

std::vector<float> Vector(const float* v, int n) { return std::vector<float>(v, v + n); }
template <class... T>
std::vector<float> Floats(T... v)
{
    return {float(v)...};
}

const SSentField kSentFields[] = {
    {"material ambient, front", [](SEs1State& s) { s.material[0][1] = 0.5f; }, EHostRead::Front, GL_AMBIENT,
     [](const SEs1State& s) { return Vector(s.material[0], 4); }},
    {"material ambient, back", [](SEs1State&) {}, EHostRead::Back, GL_AMBIENT,
     [](const SEs1State& s) { return Vector(s.material[0], 4); }},
    {"material diffuse", [](SEs1State& s) { s.material[1][0] = 0.25f; }, EHostRead::Back, GL_DIFFUSE,
     [](const SEs1State& s) { return Vector(s.material[1], 4); }},
    {"material specular", [](SEs1State& s) { s.material[2][2] = 0.75f; }, EHostRead::Front, GL_SPECULAR,
     [](const SEs1State& s) { return Vector(s.material[2], 4); }},
    {"material emission", [](SEs1State& s) { s.material[3][0] = 0.125f; }, EHostRead::Front, GL_EMISSION,
     [](const SEs1State& s) { return Vector(s.material[3], 4); }},
    {"material shininess", [](SEs1State& s) { s.material[4][0] = 12.0f; }, EHostRead::Back, GL_SHININESS,
     [](const SEs1State& s) { return Floats(s.material[4][0]); }},
    {"texture environment mode", [](SEs1State& s) { s.texEnv[1][0] = GL_COMBINE; }, EHostRead::Env,
     GL_TEXTURE_ENV_MODE, [](const SEs1State& s) { return Floats(s.texEnv[1][0]); }},
    {"combine RGB", [](SEs1State& s) { s.texEnv[1][1] = GL_ADD_SIGNED; }, EHostRead::Env, GL_COMBINE_RGB,
     [](const SEs1State& s) { return Floats(s.texEnv[1][1]); }},
    {"combine alpha", [](SEs1State& s) { s.texEnv[1][2] = GL_SUBTRACT; }, EHostRead::Env, GL_COMBINE_ALPHA,
     [](const SEs1State& s) { return Floats(s.texEnv[1][2]); }},
    {"source 2 RGB", [](SEs1State& s) { s.texEnv[1][5] = GL_PRIMARY_COLOR; }, EHostRead::Env, GL_SRC2_RGB,
     [](const SEs1State& s) { return Floats(s.texEnv[1][5]); }},
    {"source 0 alpha", [](SEs1State& s) { s.texEnv[1][6] = GL_CONSTANT; }, EHostRead::Env, GL_SRC0_ALPHA,
     [](const SEs1State& s) { return Floats(s.texEnv[1][6]); }},
    {"operand 1 RGB", [](SEs1State& s) { s.texEnv[1][10] = GL_ONE_MINUS_SRC_ALPHA; }, EHostRead::Env,
     GL_OPERAND1_RGB, [](const SEs1State& s) { return Floats(s.texEnv[1][10]); }},
    {"operand 2 alpha", [](SEs1State& s) { s.texEnv[1][14] = GL_ONE_MINUS_SRC_ALPHA; }, EHostRead::Env,
     GL_OPERAND2_ALPHA, [](const SEs1State& s) { return Floats(s.texEnv[1][14]); }},
    {"RGB scale", [](SEs1State& s) { s.texEnvScale[1][0] = 2.0f; }, EHostRead::Env, GL_RGB_SCALE,
     [](const SEs1State& s) { return Floats(s.texEnvScale[1][0]); }},
    {"alpha scale", [](SEs1State& s) { s.texEnvScale[1][1] = 4.0f; }, EHostRead::Env, GL_ALPHA_SCALE,
     [](const SEs1State& s) { return Floats(s.texEnvScale[1][1]); }},
    {"environment colour", [](SEs1State& s) { s.texEnvColor[1][1] = 0.5f; }, EHostRead::Env,
     GL_TEXTURE_ENV_COLOR, [](const SEs1State& s) { return Vector(s.texEnvColor[1], 4); }},
    {"coordinate replacement", [](SEs1State& s) { s.coordReplace[1] = 1; }, EHostRead::Sprite,
     GL_COORD_REPLACE_OES, [](const SEs1State& s) { return Floats(s.coordReplace[1]); }},
    {"shade model", [](SEs1State& s) { s.shadeModel = GL_FLAT; }, EHostRead::Query, GL_SHADE_MODEL,
     [](const SEs1State& s) { return Floats(s.shadeModel); }},
    {"logic op", [](SEs1State& s) { s.logicOp = GL_XOR; }, EHostRead::Query, GL_LOGIC_OP_MODE,
     [](const SEs1State& s) { return Floats(s.logicOp); }},
    {"stencil function", [](SEs1State& s) { s.stencilFunc = GL_LEQUAL; }, EHostRead::Query, GL_STENCIL_FUNC,
     [](const SEs1State& s) { return Floats(s.stencilFunc); }},
    {"stencil reference", [](SEs1State& s) { s.stencilRef = 3; }, EHostRead::StencilFunc, GL_STENCIL_REF,
     [](const SEs1State& s) { return Floats(s.stencilRef); }},
    {"stencil value mask", [](SEs1State& s) { s.stencilValueMask = 0x0F; }, EHostRead::Query,
     GL_STENCIL_VALUE_MASK, [](const SEs1State& s) { return Floats(s.stencilValueMask); }},
    {"stencil write mask", [](SEs1State& s) { s.stencilWriteMask = 0x3C; }, EHostRead::Query, GL_STENCIL_WRITEMASK,
     [](const SEs1State& s) { return Floats(s.stencilWriteMask); }},
    {"stencil fail", [](SEs1State& s) { s.stencilFail = GL_INCR; }, EHostRead::Query, GL_STENCIL_FAIL,
     [](const SEs1State& s) { return Floats(s.stencilFail); }},
    {"stencil depth fail", [](SEs1State& s) { s.stencilPassDepthFail = GL_DECR; }, EHostRead::Query,
     GL_STENCIL_PASS_DEPTH_FAIL, [](const SEs1State& s) { return Floats(s.stencilPassDepthFail); }},
    {"stencil pass", [](SEs1State& s) { s.stencilPassDepthPass = GL_INVERT; }, EHostRead::Query,
     GL_STENCIL_PASS_DEPTH_PASS, [](const SEs1State& s) { return Floats(s.stencilPassDepthPass); }},
    {"point size", [](SEs1State& s) { s.pointSize = 4.0f; }, EHostRead::Query, GL_POINT_SIZE,
     [](const SEs1State& s) { return Floats(s.pointSize); }},
    {"point size minimum", [](SEs1State& s) { s.pointParams[0][0] = 2.0f; }, EHostRead::Query, GL_POINT_SIZE_MIN,
     [](const SEs1State& s) { return Floats(s.pointParams[0][0]); }},
    {"point fade threshold", [](SEs1State& s) { s.pointParams[2][0] = 3.0f; }, EHostRead::Query,
     GL_POINT_FADE_THRESHOLD_SIZE, [](const SEs1State& s) { return Floats(s.pointParams[2][0]); }},
    {"point distance attenuation", [](SEs1State& s) { s.pointParams[3][1] = 0.5f; }, EHostRead::Query,
     GL_POINT_DISTANCE_ATTENUATION, [](const SEs1State& s) { return Vector(s.pointParams[3], 3); }},
    {"polygon offset factor", [](SEs1State& s) { s.polygonOffsetFactor = 1.5f; }, EHostRead::Query,
     GL_POLYGON_OFFSET_FACTOR, [](const SEs1State& s) { return Floats(s.polygonOffsetFactor); }},
    {"polygon offset units", [](SEs1State& s) { s.polygonOffsetUnits = 2.5f; }, EHostRead::Query,
     GL_POLYGON_OFFSET_UNITS, [](const SEs1State& s) { return Floats(s.polygonOffsetUnits); }},
    {"sample coverage value", [](SEs1State& s) { s.sampleCoverageValue = 0.5f; }, EHostRead::Query,
     GL_SAMPLE_COVERAGE_VALUE, [](const SEs1State& s) { return Floats(s.sampleCoverageValue); }},
    {"sample coverage invert", [](SEs1State& s) { s.sampleCoverageInvert = 1; }, EHostRead::Query,
     GL_SAMPLE_COVERAGE_INVERT, [](const SEs1State& s) { return Floats(s.sampleCoverageInvert); }},
    {"pack alignment", [](SEs1State& s) { s.packAlignment = 2; }, EHostRead::Query, GL_PACK_ALIGNMENT,
     [](const SEs1State& s) { return Floats(s.packAlignment); }},
    {"current normal", [](SEs1State& s) { s.currentNormal[1] = 1.0f; }, EHostRead::Query, GL_CURRENT_NORMAL,
     [](const SEs1State& s) { return Vector(s.currentNormal, 3); }},
    {"client active texture", [](SEs1State& s) { s.clientActiveTexture = GL_TEXTURE1; }, EHostRead::Query,
     GL_CLIENT_ACTIVE_TEXTURE, [](const SEs1State& s) { return Floats(s.clientActiveTexture); }},
};

// Every field of the fixed-function state the restore sends, each moved from GL's initial value (a
// frame drawing under one an earlier frame set, restored alone, drew another picture), is what the
// host reports after the restore; restored again from a fresh snapshot, each is GL's initial value
// again, whatever the pass before left. Texture environments on unit 1 of two.
TEST_F(Es1Restore, TheFixedFunctionStateIsSentAsTracked)
{
    ASSERT_GE(HostInt(GL_MAX_TEXTURE_UNITS), 2);
    auto hostReads = [&](const SSentField& f) {
        GLfloat v[4] = {};
        const size_t n = f.tracked(restored).size();
        if (f.read == EHostRead::Query) {
            XQF_HOST(*gl, glGetFloatv)(f.pname, v);
        } else if (f.read == EHostRead::StencilFunc) {
            v[0] = float(int32_t(spy->Of("glStencilFunc").back().args[1]));
        } else if (f.read == EHostRead::Front || f.read == EHostRead::Back) {
            XQF_HOST(*gl, glGetMaterialfv)(f.read == EHostRead::Front ? GL_FRONT : GL_BACK, f.pname, v);
        } else {
            XQF_HOST(*gl, glActiveTexture)(GL_TEXTURE1);
            XQF_HOST(*gl, glGetTexEnvfv)(f.read == EHostRead::Env ? GL_TEXTURE_ENV : GL_POINT_SPRITE_OES, f.pname, v);
            XQF_HOST(*gl, glActiveTexture)(GLenum(restored.activeTexture));
        }
        return Vector(v, int(n));
    };
    SEs1State moved;
    moved.textureUnitCount = 2;
    for (const SSentField& f : kSentFields)
        f.change(moved);
    SEs1State fresh;
    fresh.textureUnitCount = 2;
    for (const SEs1State* s : {&moved, &fresh}) {
        SCOPED_TRACE(s == &moved ? "moved" : "fresh, over the moved");
        Restore(*s, s == &moved ? nullptr : &restored);
        for (const SSentField& f : kSentFields) {
            EXPECT_EQ(hostReads(f), f.tracked(*s)) << f.name;
            if (s == &moved) {
                EXPECT_NE(f.tracked(moved), f.tracked(fresh)) << f.name << " is not moved";
            }
        }
    }
}

// The point size maximum, which the record starts apart from GL (at the reference device's): one the
// trace never set is GL's initial value on the host (its largest point size), whatever the pass
// before left; one it set is sent as set. The scissor box goes as tracked, an empty one too.
TEST_F(Es1Restore, FieldsTheRecordStartsApartFromGlAreTheHostsUnlessTheTraceSetThem)
{
    GLfloat aliased[2] = {}, smooth[2] = {};
    XQF_HOST(*gl, glGetFloatv)(GL_ALIASED_POINT_SIZE_RANGE, aliased);
    XQF_HOST(*gl, glGetFloatv)(GL_SMOOTH_POINT_SIZE_RANGE, smooth);
    auto maximum = [&] {
        GLfloat v = 0;
        XQF_HOST(*gl, glGetFloatv)(GL_POINT_SIZE_MAX, &v);
        return v;
    };
    auto box = [&] {
        GLint v[4] = {};
        XQF_HOST(*gl, glGetIntegerv)(GL_SCISSOR_BOX, v);
        return std::vector<GLint>(v, v + 4);
    };
    SEs1State s;
    s.pointParams[1][0] = 10.0f;
    s.scissorBox[0] = 2, s.scissorBox[1] = 3, s.scissorBox[2] = 20, s.scissorBox[3] = 10;
    Restore(s, nullptr);
    EXPECT_EQ(maximum(), 10.0f);
    EXPECT_EQ(box(), (std::vector<GLint>{2, 3, 20, 10}));
    Restore(SEs1State(), &restored);
    EXPECT_EQ(maximum(), std::max(aliased[1], smooth[1]));
    EXPECT_NE(maximum(), SEs1State().pointParams[1][0]);
    EXPECT_EQ(box(), (std::vector<GLint>{0, 0, 0, 0}));
}

void* HostProc(const char* name)
{
    return reinterpret_cast<void*>(XQF_HOST(*SEglHost::Instance(), eglGetProcAddress)(name));
}

// Frame navigation on an ES 1.1 trace: the analysis context restores the frame over what it holds,
// so moving to the same frame again uploads no texture, sends every buffer again, and leaves the
// host in the same state with no error.
TEST_F(Es1Restore, AnalysingAFrameAgainUploadsNoTextureAndGivesTheSameState)
{
    const std::string dir = TestTemp("es1-scenes");
    ASSERT_EQ(RunCommand("mkdir -p '" + dir + "'").status, 0);
    const std::string log = dir + "/es1-multi.log", trace = dir + "/es1-multi.xqft";
    ASSERT_EQ(RunCommand(BinaryDir() + "/bin/xqft-record --scene es1-multi --out '" + dir + "'").status, 0);
    ASSERT_EQ(TraceFromLog(log, trace).status, 0);
    ASSERT_EQ(CTraceReader::Instance().LoadTrace(CXQFTString(trace.c_str()), 1), 0);
    egltest::ResetEglMaps();
    CAnalysisPlayback a;
    a.BindTrace(CTraceReader::Instance().GetTraceData());
    testing::internal::CaptureStdout();
    ASSERT_TRUE(a.GoToFrame(3, 0, 0));
    a.SetRange(1, 0, 1);
    const std::string first = ProbeEs1State(gl->entries, &HostProc);
    CHostSpy counted;
    XQF_SPY(counted, *gl, glTexImage2D);
    XQF_SPY(counted, *gl, glBufferData);
    ASSERT_TRUE(a.GoToFrame(3, 0, 0));
    a.SetRange(1, 0, 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(counted.Count("glTexImage2D"), 0);
    EXPECT_EQ(counted.Count("glBufferData"), int(a.Es1().buffers.Count()));
    EXPECT_GT(counted.Count("glBufferData"), 0);
    const std::string again = ProbeEs1State(gl->entries, &HostProc);
    EXPECT_EQ(again, first);
    EXPECT_NE(first.find("state error=0x0\n"), std::string::npos);
    CTraceReader::Instance().Close();
    RunCommand("rm -rf '" + dir + "'");
}

// A host offering vertex-array objects on ES 1.1 (Mesa does not: these stand in for its entry
// points): names are handed out from 40 on, each call is logged.
std::vector<std::string> g_vertexArrayCalls;
GLuint g_nextVertexArray = 40;
void FakeGenVertexArrays(GLsizei n, GLuint* names)
{
    for (GLsizei i = 0; i < n; ++i)
        names[i] = g_nextVertexArray++;
    g_vertexArrayCalls.push_back("gen");
}
void FakeBindVertexArray(GLuint name) { g_vertexArrayCalls.push_back("bind " + std::to_string(name)); }

// Each object other than the default one is made once, bound and given its buffer-backed arrays,
// switches and element buffer; the snapshot's binding goes through the player's names. Without the
// entry points nothing is sent.
TEST_F(Es1Restore, VertexArrayObjectsAreMadeOnceAndFilled)
{
    SEs1State s;
    SEs1VertexArray& va = s.vertexArrays[5];
    va.vertex = {3, 2, GL_FLOAT, 0, 8};
    va.color = {0, 4, GL_FLOAT, 0, 0x1000};  // client memory: the player points it at each draw
    va.enabled[2] = 1;                       // GL_VERTEX_ARRAY
    va.elementArrayBuffer = 4;
    s.vertexArrayBinding = 5;
    s.arrayBufferBinding = 7;

    SEs1ExtensionState names;
    names.token = std::make_unique<uint8_t>(1);  // loaded: the fakes stay in place
    auto restoreArrays = [&] {
        spy = std::make_unique<CHostSpy>();
        Wrap();
        XQF_SPY(*spy, *gl, glVertexPointer);
        XQF_SPY(*spy, *gl, glColorPointer);
        XQF_SPY(*spy, *gl, glEnableClientState);
        XQF_SPY(*spy, *gl, glDisableClientState);
        g_vertexArrayCalls.clear();
        RestoreEs1VertexArrays(s, names);
    };
    const SHostExtensionSlots saved = gl->ext;
    gl->ext.glGenVertexArraysOES = gl->ext.glBindVertexArrayOES = nullptr;
    restoreArrays();
    EXPECT_TRUE(spy->calls.empty()) << "a host without the entry points";

    gl->ext.glGenVertexArraysOES = reinterpret_cast<void*>(&FakeGenVertexArrays);
    gl->ext.glBindVertexArrayOES = reinterpret_cast<void*>(&FakeBindVertexArray);
    g_nextVertexArray = 40;
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        restoreArrays();
        using Names = std::vector<std::string>;
        EXPECT_EQ(g_vertexArrayCalls, pass == 0 ? Names({"gen", "bind 40", "bind 40"}) : Names({"bind 40", "bind 40"}));
        EXPECT_EQ(names.GetVertexArray(5), 40u);
        const std::vector<SHostCall> pointers = spy->Of("glVertexPointer");
        ASSERT_EQ(pointers.size(), 1u);
        EXPECT_EQ(pointers[0].args, (std::vector<uint64_t>{2, GL_FLOAT, 0, 8}));
        EXPECT_EQ(spy->Count("glColorPointer"), 0);
        EXPECT_EQ(spy->Of("glEnableClientState").size(), 1u);
        EXPECT_EQ(spy->Of("glEnableClientState")[0].args[0], uint64_t(GL_VERTEX_ARRAY));
        EXPECT_EQ(spy->Count("glDisableClientState"), 3) << "colour, normal, point size; no palette array";
        std::vector<std::pair<uint64_t, uint64_t>> binds;
        for (const SHostCall& c : spy->Of("glBindBuffer"))
            binds.emplace_back(c.args[0], c.args[1]);
        using Binds = std::vector<std::pair<uint64_t, uint64_t>>;
        EXPECT_EQ(binds, Binds({{GL_ARRAY_BUFFER, 3}, {GL_ELEMENT_ARRAY_BUFFER, 4}, {GL_ARRAY_BUFFER, 7}}));
    }
    gl->ext = saved;
    XQF_HOST(*gl, glDisableClientState)(GL_VERTEX_ARRAY);
    XQF_HOST(*gl, glBindBuffer)(GL_ARRAY_BUFFER, 0);
    XQF_HOST(*gl, glBindBuffer)(GL_ELEMENT_ARRAY_BUFFER, 0);
    EXPECT_EQ(XQF_HOST(*gl, glGetError)(), GLenum(GL_NO_ERROR));
}

} // namespace
