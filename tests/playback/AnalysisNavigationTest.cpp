// The analysis context's frame navigation: frames refused, options, the read-back, restoring a frame
// without a context, restoring a frame twice, and frame numbers past 16 bits.
#include "EglTestSupport.h"
#include "Es2TestHost.h"

#include "Diagnostics.h"
#include "AnalysisProbe.h"
#include "host/HostCurrent.h"
#include "host/HostShaderSettle.h"
#include "host/HostUnpack.h"
#include "maps/NameMaps.h"
#include "probe/StateProbe.h"
#include "analysis/StartImageTable.h"

#include <EGL/egl.h>
#include "TestPaths.h"

#include <fstream>
#include <functional>
#include <regex>
#include <tuple>
#include <utility>

using namespace egltest;
using namespace es2host;

namespace {

class Navigation : public CEs2HostTest
{
protected:
    void TearDown() override { CTraceReader::Instance().Close(); }
};

// A second host context sharing the current one's objects, on its surface.
struct SSharingContext
{
    SEglHost* egl = SEglHost::Instance();
    void* display = nullptr;
    void* surface = nullptr;
    void* context = nullptr;
    void* other = nullptr;

    void Make()
    {
        SEglHost& e = *egl;
        display = XQF_HOST(e, eglGetCurrentDisplay)();
        surface = XQF_HOST(e, eglGetCurrentSurface)(EGL_DRAW);
        context = XQF_HOST(e, eglGetCurrentContext)();
        EGLConfig config = ConfigOfContext(display, context);
        ASSERT_NE(config, nullptr);
        const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        other = XQF_HOST(e, eglCreateContext)(display, config, context, attributes);
        ASSERT_NE(other, nullptr);
    }
};

std::string Es2Line(int id, const std::string& values)
{
    return "{\"id\":" + std::to_string(id) + ",\"err\":0,\"v\":[" + values + "]}";
}

TEST_F(Navigation, FramesOutsideTheTraceAreRefusedAndTheFrameKept)
{
    CTraceData* data = LoadLog("three", {SwapBuffers(0), SwapBuffers(0), SwapBuffers(0)});
    ASSERT_NE(data, nullptr);
    CAnalysisPlayback a;
    a.BindTrace(data);
    ASSERT_TRUE(a.GoToFrame(2, 0, 5));
    EXPECT_EQ(a.LastDraw(), 5u);
    EXPECT_FALSE(a.GoToFrame(0, 0, 0));
    EXPECT_FALSE(a.GoToFrame(4, 0, 0));
    EXPECT_EQ(a.CurrentFrame(), 2u);
    EXPECT_EQ(a.FirstCall(), data->GetFrame(2)->firstCall);
    EXPECT_TRUE(a.FindSwapCall());
    EXPECT_EQ(a.SwapCall(), data->GetCall(data->GetFrame(2)->endCall));
}

TEST_F(Navigation, UnknownOptionKeysAndValuesAboveTheLargestAreRefusedAndChangeNothing)
{
    CAnalysisPlayback a;
    const uint8_t value = 7;
    EXPECT_FALSE(a.SetOption(7, 1));
    EXPECT_FALSE(a.SetOptionValue(101, &value));
    EXPECT_FALSE(a.SetOption(kOptionWireframe, 2));
    EXPECT_FALSE(a.SetOption(kValueComplexityIncrement, 256));
    EXPECT_FALSE(a.SetOption(kOptionKeptImagesMib, 1u << 20));  // 1 TiB of kept images
    EXPECT_FALSE(a.SetOption(kOptionKeptImagesMib, 16385));
    const SPassOptions& next = a.NextPass();
    EXPECT_EQ(next.m_wireframe + next.m_complexity + next.m_rangeMode + next.m_highlight, 0);
    EXPECT_EQ(next.m_increment, 128);
    EXPECT_TRUE(a.SetOption(2, 1));
    EXPECT_TRUE(a.SetOptionValue(100, &value));
    EXPECT_EQ(next.m_wireframe, 1);
    EXPECT_EQ(next.m_increment, 7);
    std::set<uint32_t> positions = {3}, ids = {2016};
    a.SetCallFilters(positions, ids);
    a.SetCallFilters(next.m_skipPositions, next.m_skipIds);
    EXPECT_EQ(next.m_skipPositions, positions);
    EXPECT_EQ(next.m_skipIds, ids);
}

// The fixture's surface is 800 x 600.
TEST_F(Navigation, TheReadBackPacksPixelsToThreeBytes)
{
    XQF_HOST(*gl, glBindFramebuffer)(GL_FRAMEBUFFER, 0);
    XQF_HOST(*gl, glClearColor)(1.0f, 0.5f, 0.0f, 1.0f);
    XQF_HOST(*gl, glClear)(GL_COLOR_BUFFER_BIT);
    uint32_t width = 800, height = 600;
    RememberWindowSize(&width, &height, nullptr);
    CAnalysisPlayback a;
    EXPECT_TRUE(a.ReadFrameBuffer());
    uint8_t* rgb = nullptr;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(a.GetFrameBuffer(&rgb, &w, &h));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 6), (std::vector<uint8_t>{255, 128, 0, 255, 128, 0}));
}

// A frame whose size is not its surface's (a window resized after the surface was made current, or
// a 1 x 1 surface played as 640 x 480) is no image of the frame.
TEST_F(Navigation, AFrameOfAnotherSizeThanItsSurfaceFailsTheReadWithAnErrorLine)
{
    XQF_HOST(*gl, glBindFramebuffer)(GL_FRAMEBUFFER, 0);
    XQF_HOST(*gl, glClearColor)(1.0f, 0.5f, 0.0f, 1.0f);
    XQF_HOST(*gl, glClear)(GL_COLOR_BUFFER_BIT);
    for (auto [width, height] : {std::pair<uint32_t, uint32_t>{640, 480}, {800, 601}, {2, 1}}) {
        RememberWindowSize(&width, &height, nullptr);
        CAnalysisPlayback a;
        const unsigned errors = PlaybackErrorCount();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(a.ReadFrameBuffer()) << width << "x" << height;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(PlaybackErrorCount(), errors + 1);
        EXPECT_NE(said.find("ERROR: Frame read: the surface is 800x600, the frame " + std::to_string(width) + "x" +
                            std::to_string(height)),
                  std::string::npos)
            << said;
        uint8_t* rgb = nullptr;
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(a.GetFrameBuffer(&rgb, &w, &h));
        EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 6), std::vector<uint8_t>(6, 0)) << "nothing read";
    }
}

TEST_F(Navigation, AFrameWithoutAContextResetsTheMapsAndRestoresNothing)
{
    CTraceData* data =
        LoadLog("nocontext", {Es2Line(2007, "3553,{\"o\":\"texture\",\"v\":5}"), SwapBuffers(0), SwapBuffers(0)});
    ASSERT_NE(data, nullptr);
    CAnalysisPlayback a;
    a.BindTrace(data);
    TextureNameMap::Set(77, 7);
    CHostSpy spy;
    SpyOnEs2(spy);
    ASSERT_TRUE(a.GoToFrame(2, 0, 0));
    a.SetRange(1, 0, 1);
    EXPECT_EQ(TextureNameMap::Get(77), 0u);
    EXPECT_EQ(spy.calls.size(), 0u);
    EXPECT_EQ(SAnalysisProbe::Es2Dirty(a), 0) << "the copy is the frame's";
}

TEST_F(Navigation, FrameNumbersPast16BitsRestoreTheirOwnFrame)
{
    // 69,998 empty frames, then a context made in frame 69,999: frame 70,000 starts with it, frame
    // 70,000 - 65,536 without.
    std::vector<std::string> lines(69998, SwapBuffers(0));
    for (const std::string& line : Session(64, 48, 0x70))
        lines.push_back(line);
    lines.push_back(SwapBuffers(0x31));
    lines.push_back(SwapBuffers(0x31));
    CTraceData* data = LoadLog("long", lines);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->GetFrameCount(), 70000);
    ResetEglMaps();
    CAnalysisPlayback a;
    a.BindTrace(data);
    ASSERT_TRUE(a.GoToFrame(70000, 0, 0));
    EXPECT_EQ(a.FirstCall(), data->GetFrame(70000)->firstCall);
    testing::internal::CaptureStdout();
    a.SetRange(1, 0, 1);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(DisplayHandleMap::Get(1), 0u) << "frame 70,000's display restored";
    EXPECT_EQ(a.Egl().currentDisplay, 1u);
}

void* HostProc(const char* name)
{
    return reinterpret_cast<void*>(XQF_HOST(*SEglHost::Instance(), eglGetProcAddress)(name));
}

// Host contexts and surfaces made, less those destroyed, since the spy began.
std::pair<int, int> LiveHostObjects(const CHostSpy& spy)
{
    return {spy.Count("eglCreateContext") - spy.Count("eglDestroyContext"), spy.Count("eglCreateWindowSurface") +
                                                                                spy.Count("eglCreatePbufferSurface") -
                                                                                spy.Count("eglDestroySurface")};
}

TEST_F(Navigation, FailedPassesAndRebuildsLeaveNoHostContextOrSurfaceBehind)
{
    // render-later with its last draw's captured arrays lost: frames 2 and 3 are rebuilt from frame 1
    // (each rebuild starts over first), frame 3's pass then fails and starts over, frame 2's succeeds.
    const std::string dir = TestTemp("standing");
    const std::string trace = SceneTrace(dir, "render-later", [](std::vector<std::string>& lines) {
        for (auto line = lines.rbegin(); line != lines.rend(); ++line)
            if (line->find("\"f\":\"glDraw") != std::string::npos) {
                *line = std::regex_replace(*line, std::regex("\"blocks\":\\[.*\\]"), "\"blocks\":[]");
                return;
            }
        ADD_FAILURE() << "no draw";
    });
    ASSERT_FALSE(trace.empty());
    ASSERT_EQ(CTraceReader::Instance().LoadTrace(CXQFTString(trace.c_str()), 1), 0);
    ResetEglMaps();
    CHostSpy spy;
    SEglHost& egl = *SEglHost::Instance();
    XQF_SPY(spy, egl, eglCreateContext);
    XQF_SPY(spy, egl, eglDestroyContext);
    XQF_SPY(spy, egl, eglCreateWindowSurface);
    XQF_SPY(spy, egl, eglCreatePbufferSurface);
    XQF_SPY(spy, egl, eglDestroySurface);
    std::vector<std::pair<int, int>> live;
    std::vector<std::pair<int32_t, int32_t>> results;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    {
        CAnalysisPlayback a;
        a.BindTrace(CTraceReader::Instance().GetTraceData());
        for (int i = 0; i < 20; ++i) {
            std::pair<int32_t, int32_t> r;
            a.GoToFrame(3, 0, ~0u);
            a.SetRange(1, ~0u, 1);
            r.first = a.Analyse(0);
            a.GoToFrame(2, 0, ~0u);
            a.SetRange(1, ~0u, 1);
            r.second = a.Analyse(0);
            results.push_back(r);
            live.push_back(LiveHostObjects(spy));
        }
    }
    const std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Frame 3 rebuilt by replaying from frame 1"), std::string::npos);
    for (size_t i = 0; i < live.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(results[i].first, 0) << "frame 3's pass fails at its draw";
        EXPECT_EQ(results[i].second, 2);
        EXPECT_EQ(live[i], live[0]) << "contexts, surfaces";
    }
    EXPECT_EQ(live[0].first, 1) << "the context frame 2 draws on";
    EXPECT_EQ(LiveHostObjects(spy), std::make_pair(0, 0)) << "the analysis destroys its own when it goes";
    CTraceReader::Instance().Close();
    RunCommand("rm -rf '" + dir + "'");
}

TEST_F(Navigation, RestoringAFrameAgainUploadsNothingAndGivesTheSameState)
{
    const std::string dir = TestTemp("scenes");
    ASSERT_EQ(RunCommand("mkdir -p '" + dir + "'").status, 0);
    for (const char* scene : {"textured", "indexed"}) {
        SCOPED_TRACE(scene);
        const std::string log = dir + "/" + scene + ".log", trace = dir + "/" + scene + ".xqft";
        ASSERT_EQ(RunCommand(BinaryDir() + "/bin/xqft-record --scene " + scene + " --out '" + dir + "'").status, 0);
        ASSERT_EQ(TraceFromLog(log, trace).status, 0);
        ASSERT_EQ(CTraceReader::Instance().LoadTrace(CXQFTString(trace.c_str()), 1), 0);
        ResetEglMaps();
        CAnalysisPlayback a;
        a.BindTrace(CTraceReader::Instance().GetTraceData());
        testing::internal::CaptureStdout();
        ASSERT_TRUE(a.GoToFrame(2, 0, 0));
        a.SetRange(1, 0, 1);
        const std::string first = ProbeEs2State(SProbeGl{gl->entries, &HostProc});
        CHostSpy spy;
        SpyOnEs2(spy);
        ASSERT_TRUE(a.GoToFrame(2, 0, 0));
        a.SetRange(1, 0, 1);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(spy.Count("glTexImage2D") + spy.Count("glCompressedTexImage2D") + spy.Count("glBufferData"), 0);
        EXPECT_EQ(ProbeEs2State(SProbeGl{gl->entries, &HostProc}), first);
        CTraceReader::Instance().Close();
    }
    RunCommand("rm -rf '" + dir + "'");
}

// A texture deleted while attached to a framebuffer not bound lives on in the attachment, and GL
// goes on reporting the name it had; the state shows it as an orphan also when a new texture has
// taken that name, whichever attachment holds it: a 2D texture of a colour format, or a cube map,
// which the probe cannot bind as a 2D texture (it must not answer for the depth texture it bound
// there for the framebuffer before, which holds a named one).
TEST_F(Navigation, TheStateShowsAnAttachmentWhoseNameATextureTookAgainAsAnOrphan)
{
    SEs2Host& host = *gl;
    const auto image = [&](GLenum target, GLuint texture, GLenum format, GLenum type) {
        XQF_HOST(host, glBindTexture)(target == GL_TEXTURE_2D ? target : GLenum(GL_TEXTURE_CUBE_MAP), texture);
        for (int face = 0; face < (target == GL_TEXTURE_2D ? 1 : 6); ++face)
            XQF_HOST(host, glTexImage2D)(target == GL_TEXTURE_2D ? target : GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face),
                                         0, GLint(format), 16, 16, 0, format, type, nullptr);
    };
    for (const GLenum taker : {GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_CUBE_MAP)}) {
        GLuint framebuffers[2] = {}, named[2] = {}, colour = 0, depth = 0;
        XQF_HOST(host, glGenFramebuffers)(2, framebuffers);
        XQF_HOST(host, glGenTextures)(2, named);
        XQF_HOST(host, glGenTextures)(1, &colour);
        XQF_HOST(host, glGenTextures)(1, &depth);
        image(GL_TEXTURE_2D, named[0], GL_RGBA, GL_UNSIGNED_BYTE);
        image(GL_TEXTURE_2D, named[1], GL_DEPTH_COMPONENT, GL_UNSIGNED_INT);
        image(taker, colour, GL_RGBA, GL_UNSIGNED_BYTE);
        image(GL_TEXTURE_2D, depth, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT);
        const GLenum colourFace = taker == GL_TEXTURE_2D ? GLenum(GL_TEXTURE_2D) : GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X);
        const std::tuple<GLuint, GLenum, GLuint, GLuint> attached[] = {{named[0], GL_TEXTURE_2D, named[1], 0},
                                                                       {colour, colourFace, depth, 1}};
        for (const auto& [c, face, d, k] : attached) {
            XQF_HOST(host, glBindFramebuffer)(GL_FRAMEBUFFER, framebuffers[k]);
            XQF_HOST(host, glFramebufferTexture2D)(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, face, c, 0);
            XQF_HOST(host, glFramebufferTexture2D)(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, d, 0);
            ASSERT_EQ(XQF_HOST(host, glCheckFramebufferStatus)(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        }
        XQF_HOST(host, glBindFramebuffer)(GL_FRAMEBUFFER, 0);
        XQF_HOST(host, glDeleteTextures)(1, &depth);
        image(taker, depth, GL_LUMINANCE, GL_UNSIGNED_BYTE);  // a new texture under the name
        XQF_HOST(host, glBindTexture)(taker, 0);

        const std::string state = ProbeEs2State(SProbeGl{gl->entries, &HostProc});
        XQF_HOST(host, glDeleteFramebuffers)(2, framebuffers);
        for (GLuint texture : {named[0], named[1], colour, depth})
            XQF_HOST(host, glDeleteTextures)(1, &texture);
        EXPECT_TRUE(std::regex_search(state, std::regex(" depth=texture:orphan:0:0x0"))) << std::hex << taker << " "
                                                                                        << state;
        EXPECT_TRUE(std::regex_search(state, std::regex(" depth=texture:[0-9a-f]+:0:0x0"))) << state;
    }
}

// A colour attachment's orphan and the texture that took its name, both of zeros, read alike where
// they overlap: the sizes tell them apart, whichever is the larger.
TEST_F(Navigation, TheStateShowsAColourOrphanOfAnotherSizeThanItsNamesakeAsAnOrphan)
{
    SEs2Host& host = *gl;
    const struct
    {
        GLsizei orphan, taker;
    } cases[] = {{4, 16}, {16, 4}};
    for (const auto& c : cases) {
        GLuint framebuffer = 0, texture = 0;
        XQF_HOST(host, glGenFramebuffers)(1, &framebuffer);
        XQF_HOST(host, glGenTextures)(1, &texture);
        XQF_HOST(host, glBindTexture)(GL_TEXTURE_2D, texture);
        XQF_HOST(host, glTexImage2D)(GL_TEXTURE_2D, 0, GL_RGBA, c.orphan, c.orphan, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                                     nullptr);
        XQF_HOST(host, glBindFramebuffer)(GL_FRAMEBUFFER, framebuffer);
        XQF_HOST(host, glFramebufferTexture2D)(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        ASSERT_EQ(XQF_HOST(host, glCheckFramebufferStatus)(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        XQF_HOST(host, glBindFramebuffer)(GL_FRAMEBUFFER, 0);
        XQF_HOST(host, glDeleteTextures)(1, &texture);
        XQF_HOST(host, glBindTexture)(GL_TEXTURE_2D, texture);
        XQF_HOST(host, glTexImage2D)(GL_TEXTURE_2D, 0, GL_RGBA, c.taker, c.taker, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                                     nullptr);
        XQF_HOST(host, glBindTexture)(GL_TEXTURE_2D, 0);

        const std::string state = ProbeEs2State(SProbeGl{gl->entries, &HostProc});
        XQF_HOST(host, glDeleteFramebuffers)(1, &framebuffer);
        XQF_HOST(host, glDeleteTextures)(1, &texture);
        EXPECT_NE(state.find(" color=texture:orphan:0:0x0"), std::string::npos) << c.orphan << " " << state;
    }
}

// A texture another context of the share group deletes stays bound here without a name, and a new
// texture may take the name GL goes on reporting. The state shows the binding as an orphan, and
// the probe, binding textures of its own, leaves it bound (on the active unit too).
TEST_F(Navigation, TheStateShowsATextureBoundWhoseNameAnotherContextDeletedAsAnOrphan)
{
    SEs2Host& host = *gl;
    SSharingContext shared;
    ASSERT_NO_FATAL_FAILURE(shared.Make());
    auto [egl, display, surface, context, other] = shared;

    GLuint texture = 0;
    XQF_HOST(host, glGenTextures)(1, &texture);
    XQF_HOST(host, glActiveTexture)(GL_TEXTURE1);
    XQF_HOST(host, glBindTexture)(GL_TEXTURE_2D, texture);
    XQF_HOST(host, glTexImage2D)(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    HostMakeCurrent(display, surface, surface, other);
    XQF_HOST(host, glDeleteTextures)(1, &texture);
    XQF_HOST(host, glBindTexture)(GL_TEXTURE_2D, texture);  // a new texture under the name
    XQF_HOST(host, glTexImage2D)(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    XQF_HOST(host, glBindTexture)(GL_TEXTURE_2D, 0);
    HostMakeCurrent(display, surface, surface, context);
    XQF_HOST(*egl, eglDestroyContext)(display, other);

    const std::string first = ProbeEs2State(SProbeGl{gl->entries, &HostProc});
    const std::string again = ProbeEs2State(SProbeGl{gl->entries, &HostProc});
    XQF_HOST(host, glBindTexture)(GL_TEXTURE_2D, 0);
    XQF_HOST(host, glActiveTexture)(GL_TEXTURE0);
    XQF_HOST(host, glDeleteTextures)(1, &texture);
    EXPECT_NE(first.find("binding unit1 2d=orphan cube=none"), std::string::npos) << first;
    EXPECT_EQ(again, first);
}

// A renderbuffer bound here that another context deleted keeps the binding without a name: neither
// probing nor settling the shaders (which draws into a framebuffer of its own) may bind its old name
// again, which would make a new renderbuffer in its place and leave the context bound to that.
TEST_F(Navigation, ProbeAndShaderSettleLeaveARenderbufferBoundWhoseNameAnotherContextDeleted)
{
    SEs2Host& host = *gl;
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"probe",
         [this] {
             const std::string first = ProbeEs2State(SProbeGl{gl->entries, &HostProc});
             const std::string again = ProbeEs2State(SProbeGl{gl->entries, &HostProc});
             EXPECT_NE(first.find("binding renderbuffer=orphan"), std::string::npos) << first;
             EXPECT_EQ(again, first);
         }},
        {"shader settle", [] { EXPECT_TRUE(SettleEs2HostShaders(true)); }},
    };
    for (const auto& [what, step] : steps) {
        SSharingContext shared;
        ASSERT_NO_FATAL_FAILURE(shared.Make());
        auto [egl, display, surface, context, other] = shared;
        GLuint renderbuffer = 0;
        XQF_HOST(host, glGenRenderbuffers)(1, &renderbuffer);
        XQF_HOST(host, glBindRenderbuffer)(GL_RENDERBUFFER, renderbuffer);
        XQF_HOST(host, glRenderbufferStorage)(GL_RENDERBUFFER, GL_STENCIL_INDEX8, 4, 4);
        HostMakeCurrent(display, surface, surface, other);
        XQF_HOST(host, glDeleteRenderbuffers)(1, &renderbuffer);
        HostMakeCurrent(display, surface, surface, context);
        XQF_HOST(*egl, eglDestroyContext)(display, other);

        step();
        GLint size = 0;
        XQF_HOST(host, glGetRenderbufferParameteriv)(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &size);
        const GLboolean named = XQF_HOST(host, glIsRenderbuffer)(renderbuffer);
        XQF_HOST(host, glBindRenderbuffer)(GL_RENDERBUFFER, 0);
        XQF_HOST(host, glDeleteRenderbuffers)(1, &renderbuffer);
        EXPECT_FALSE(named) << what << " made a renderbuffer under the deleted name";
        EXPECT_EQ(size, 4) << what << " left the context bound to another renderbuffer";
    }
}

// The kept images' read-back and send find the errors the host holds and name each, as a pass's end
// does, instead of dropping them.
TEST_F(Navigation, KeptImagesReportEachGlErrorTheyFind)
{
    SKeptFrame none;
    none.api = kEsVersion2;
    SEs2State s;
    SKeptFrame out;
    const std::function<bool()> steps[] = {[&] { return CKeptImages::Send(none, 7); },
                                           [&] { return CKeptImages::ReadBack(s, {}, {}, 9, out); }};
    const char* said[] = {"WARNING: Kept images sent for frame 7: GL error 0x500",
                          "WARNING: Read-back of the kept images of frame 9: GL error 0x500"};
    for (int i = 0; i < 2; ++i) {
        XQF_HOST(*gl, glEnable)(0x1234);  // GL_INVALID_ENUM
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(steps[i]());
        const std::string err = testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        EXPECT_NE(err.find(said[i]), std::string::npos) << err;
        EXPECT_EQ(XQF_HOST(*gl, glGetError)(), GLenum(GL_NO_ERROR));
    }
}

// A kept start holds the window's colours where its frame reads them: read back from the surface and
// drawn over it again, on an ES 2.0 context and on an ES 1.1 one (which draws through an ES 2.0
// context of the surface's config); a size of no surface keeps nothing.
TEST_F(Navigation, KeptSurfaceColoursComeBackOnBothApis)
{
    SEglHost& e = *SEglHost::Instance();
    int32_t width = 0, height = 0;
    ASSERT_TRUE(HostDrawSurfaceSize(width, height));
    void* display = XQF_HOST(e, eglGetCurrentDisplay)();
    void* surface = XQF_HOST(e, eglGetCurrentSurface)(EGL_DRAW);
    void* es2 = XQF_HOST(e, eglGetCurrentContext)();
    EGLConfig config = ConfigOfContext(display, es2);
    ASSERT_NE(config, nullptr);
    const EGLint version1[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    void* es1 = XQF_HOST(e, eglCreateContext)(display, config, EGL_NO_CONTEXT, version1);
    ASSERT_NE(es1, nullptr);
    SEs1State s1;
    SEs2State s2;
    const SStartSurfaces window{{1}, SEs2Renderbuffer::kColorMade};
    const SKeepNeeds needs{false, true, 1, width, height};
    std::vector<uint8_t> drawn(size_t(width) * size_t(height) * 4), back(drawn.size());
    for (uint8_t api : {kEsVersion2, kEsVersion1}) {
        SCOPED_TRACE(api == kEsVersion1 ? "ES 1.1" : "ES 2.0");
        ASSERT_EQ(HostMakeCurrent(display, surface, surface, api == kEsVersion1 ? es1 : es2), uint32_t(EGL_SUCCESS));
        // Each row of the window a colour of its own.
        XQF_HOST(*gl, glEnable)(GL_SCISSOR_TEST);
        for (int32_t y = 0; y < height; ++y) {
            XQF_HOST(*gl, glScissor)(0, y, width, 1);
            XQF_HOST(*gl, glClearColor)(float(y % 7) / 7, float(y % 5) / 5, float(y % 3) / 3, 1);
            XQF_HOST(*gl, glClear)(GL_COLOR_BUFFER_BIT);
        }
        XQF_HOST(*gl, glPixelStorei)(GL_PACK_ALIGNMENT, 1);
        XQF_HOST(*gl, glReadPixels)(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, drawn.data());
        SKeptFrame kept;
        ASSERT_TRUE(api == kEsVersion1 ? CKeptImages::ReadBack(s1, window, needs, 4, kept)
                                       : CKeptImages::ReadBack(s2, window, needs, 4, kept));
        ASSERT_EQ(kept.images.size(), 1u);
        EXPECT_EQ(kept.bytes, drawn.size());
        EXPECT_EQ(CKeptImages::KeptSize(s2, window, {false, true, 1, 0, 0}), 0u) << "no surface to read";
        XQF_HOST(*gl, glDisable)(GL_SCISSOR_TEST);
        XQF_HOST(*gl, glClearColor)(0, 0, 0, 0);
        XQF_HOST(*gl, glClear)(GL_COLOR_BUFFER_BIT);
        kept.api = api;
        EXPECT_TRUE(CKeptImages::Send(kept, 4));
        EXPECT_EQ(XQF_HOST(e, eglGetCurrentContext)(), api == kEsVersion1 ? es1 : es2);
        XQF_HOST(*gl, glReadPixels)(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, back.data());
        EXPECT_TRUE(back == drawn);
        EXPECT_EQ(XQF_HOST(*gl, glGetError)(), GLenum(GL_NO_ERROR));
    }
    HostMakeCurrent(display, surface, surface, es2);
    XQF_HOST(e, eglDestroyContext)(display, es1);
}

// The kept images hold packed rows: they are sent so whatever row length, skips and alignment the
// frame's restore left on the host, and those stay as they were.
TEST_F(Navigation, KeptImagesAreSentWholeUnderTheFramesUnpackRows)
{
    if (!Es2HostTakesUnpackRows(*gl))
        GTEST_SKIP() << "the host takes no unpack row length";
    GLuint texture = 0, reader = 0;
    XQF_HOST(*gl, glGenTextures)(1, &texture);
    XQF_HOST(*gl, glBindTexture)(GL_TEXTURE_2D, texture);
    XQF_HOST(*gl, glTexImage2D)(GL_TEXTURE_2D, 0, GL_RGB, 3, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    TextureNameMap::Set(5, texture);
    SKeptFrame kept;
    kept.api = kEsVersion2;
    SKeptImage image{5, GL_TEXTURE_2D, GL_RGB, 3, 2, {}};
    for (uint8_t i = 0; i < 18; ++i)
        image.pixels.push_back(uint8_t(10 * i + 1));
    kept.images.push_back(image);
    const SUnpackRows frames{8, 5, 1, 2};  // as a frame's recorded glPixelStorei calls leave them
    SetEs2HostUnpackRows(*gl, frames);
    EXPECT_TRUE(CKeptImages::Send(kept, 3));
    const SUnpackRows after = Es2HostUnpackRows(*gl);
    EXPECT_EQ(std::tie(after.alignment, after.rowLength, after.skipRows, after.skipPixels),
              std::tie(frames.alignment, frames.rowLength, frames.skipRows, frames.skipPixels));
    XQF_HOST(*gl, glGenFramebuffers)(1, &reader);
    XQF_HOST(*gl, glBindFramebuffer)(GL_FRAMEBUFFER, reader);
    XQF_HOST(*gl, glFramebufferTexture2D)(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::vector<uint8_t> rgba(3 * 2 * 4);
    XQF_HOST(*gl, glPixelStorei)(GL_PACK_ALIGNMENT, 1);
    XQF_HOST(*gl, glReadPixels)(0, 0, 3, 2, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<uint8_t> rgb;
    for (size_t i = 0; i < 6; ++i)
        rgb.insert(rgb.end(), rgba.begin() + 4 * i, rgba.begin() + 4 * i + 3);
    EXPECT_EQ(rgb, std::vector<uint8_t>(image.pixels.begin(), image.pixels.end()));
    XQF_HOST(*gl, glBindFramebuffer)(GL_FRAMEBUFFER, 0);
    XQF_HOST(*gl, glDeleteFramebuffers)(1, &reader);
    XQF_HOST(*gl, glDeleteTextures)(1, &texture);
    SetEs2HostUnpackRows(*gl, SUnpackRows{});
    EXPECT_EQ(XQF_HOST(*gl, glGetError)(), GLenum(GL_NO_ERROR));
}

} // namespace
