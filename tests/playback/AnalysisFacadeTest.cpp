// The playback facade: neutral results without an analysis object, traces without data or null,
// frames refused, unknown option keys, abort, budget 0, release, and the reader closed at the end.
#include "EglTestSupport.h"
#include "AnalysisProbe.h"
#include "Es2TestHost.h"

#include "PlaybackInterface.h"
#include "analysis/AnalysisPlayback.h"
#include "TestPaths.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

using namespace egltest;
using namespace es2host;

namespace {

std::vector<std::string> ThreeFrames() { return {SwapBuffers(0), SwapBuffers(0), SwapBuffers(0)}; }

const char kWithoutData[] = "the trace was recorded without data: none of its calls can be played";

// A trace recorded without data, loaded.
CTraceData* LoadWithoutData()
{
    const std::string trace = TestTemp("nodata.xqft");
    const SRunResult r = RunCommand("python3 " + SourceDir() +
                                    "/tools/xqftgen.py egl-frames --frames 2 --data-included 0 '" + trace + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    const int result = CTraceReader::Instance().LoadTrace(CXQFTString(trace.c_str()), 1);
    std::remove(trace.c_str());
    EXPECT_EQ(result, 0);
    return CTraceReader::Instance().GetTraceData();
}

CAnalysisInterface* g_facade = nullptr;
bool AbortingPump(NativeHandle)
{
    g_facade->Abort();
    return true;
}

class Facade : public CEs2HostTest
{
protected:
    void TearDown() override { CTraceReader::Instance().Close(); }
};

TEST_F(Facade, WithoutAnAnalysisObjectEveryWrapperIsNeutral)
{
    CAnalysisInterface f;
    const uint8_t value = 9;
    EXPECT_FALSE(f.GoToFrame(1, 1));
    EXPECT_FALSE(f.SetRange(1, 1, 1));
    EXPECT_FALSE(f.SetOption(2, 1));
    EXPECT_FALSE(f.SetOptionValue(100, &value));
    f.SetCallFilters({1}, {2});
    f.Abort();
    EXPECT_EQ(f.Analyse(0), 0);
    uint8_t sentinel = 0;
    uint8_t* rgb = &sentinel;
    uint32_t w = 7, h = 8;
    EXPECT_FALSE(f.GetFrameBuffer(&rgb, &w, &h));
    EXPECT_EQ(rgb, &sentinel);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 8);
}

TEST_F(Facade, ATraceWithoutDataOrANullTraceLeavesNoAnalysisObject)
{
    CAnalysisInterface f;
    f.SetTraceForAnalysis(LoadLog("with-data", ThreeFrames()));
    ASSERT_NE(f.Analysis(), nullptr);
    CTraceData* without = LoadWithoutData();
    ASSERT_NE(without, nullptr);
    testing::internal::CaptureStderr();
    f.SetTraceForAnalysis(without);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("ERROR: ") + kWithoutData + "\n");
    EXPECT_EQ(f.Analysis(), nullptr);
    EXPECT_EQ(f.Analyse(0), 0);
    uint8_t* rgb = nullptr;
    EXPECT_FALSE(f.GetFrameBuffer(&rgb, nullptr, nullptr));

    f.SetTraceForAnalysis(LoadLog("with-data", ThreeFrames()));
    ASSERT_NE(f.Analysis(), nullptr);
    f.SetTraceForAnalysis(nullptr);
    EXPECT_EQ(f.Analysis(), nullptr);
    EXPECT_EQ(f.Trace(), nullptr);
}

// A session recorded without data cannot even make its window surface on the host: each command
// that plays says why in one line before playing anything, not by the host's error at the surface
// (replay did), nor with a state of zeros and exit 0 (host-state did).
TEST(CommandsThatPlay, GiveOneReasonUpFrontForATraceWithoutData)
{
    const std::string trace = TestTemp("commands-nodata.xqft"), out = TestTemp("commands-nodata.ppm");
    ASSERT_EQ(RunCommand("python3 " + SourceDir() + "/tools/xqftgen.py egl-session --frames 2 --data-included 0 '" +
                         trace + "'").status,
              0);
    for (const char* command : {"replay '%s' --frame 2 '%s'", "replay '%s' --frame 2 --from-start '%s'",
                                "host-state '%s' --frame 2", "analyse '%s' --frame 2 '%s'",
                                "analyse '%s' --frames 1,2 '%s.d'"}) {
        char args[1024];
        std::snprintf(args, sizeof args, command, trace.c_str(), out.c_str());
        const SRunResult r = RunCommand("XQFT_PLAYBACK_WINDOWS=headless " + BinaryDir() + "/bin/xqft-dump " + args);
        EXPECT_EQ(r.status, 5) << args;
        EXPECT_EQ(r.out, "") << args;
        EXPECT_EQ(r.err.substr(std::min(r.err.find("ERROR: "), r.err.size())),
                  "ERROR: " + trace + ": " + kWithoutData + "\n")
            << args;
        EXPECT_FALSE(std::ifstream(out).good()) << args;
    }
    std::remove(trace.c_str());
}

// Mesa compiles a program anew for each context that draws with it. A context destroyed while it was
// the last to use a deleted program takes that program with it, leaving the other contexts' copies
// to go at their next flush, which unbinds their shaders behind the host library's state cache:
// their next draw with the program they drew with last then crashed the host library. The log: two
// contexts draw with program 3, the first then draws with program 4 and deletes 3, the second goes,
// and the first flushes and draws with 4 again.
TEST(CommandsThatPlay, AContextGoneWithADeletedProgramLeavesTheOthersDrawing)
{
    const std::string trace = TestTemp("context-gone.xqft"), out = TestTemp("context-gone.ppm");
    const SRunResult made =
        TraceFromLog(SourceDir() + "/tests/playback/logs/context-gone-with-a-deleted-program.log", trace);
    ASSERT_EQ(made.status, 0) << made.err;
    for (const char* command : {"replay '%s' --frame 1 --from-start '%s'", "analyse '%s' --frame 1 '%s'"}) {
        char args[1024];
        std::snprintf(args, sizeof args, command, trace.c_str(), out.c_str());
        const SRunResult r = RunCommand("XQFT_PLAYBACK_WINDOWS=headless " + BinaryDir() + "/bin/xqft-dump " + args);
        EXPECT_EQ(r.status, 0) << args << "\n" << r.err;
        EXPECT_TRUE(std::ifstream(out).good()) << args;
        std::remove(out.c_str());
    }
    std::remove(trace.c_str());
}

// An application's last frame tears down without a swap: a make-current of nothing, its surface and
// context destroyed, the display terminated (quads with those four calls after its last swap). Every
// way of playing that frame gives the same image (nothing is drawn: black), exit 0, and an analysis
// that goes on to other frames after it restores them as a fresh one would.
TEST(CommandsThatPlay, AgreeOnATeardownFrameWithoutASwap)
{
    const std::string dir = TestTemp("teardown");
    const std::string trace = SceneTrace(dir, "quads", [](std::vector<std::string>& lines) {
        std::string current;
        for (const std::string& line : lines)
            if (line.find("\"f\":\"eglMakeCurrent\"") != std::string::npos)
                current = line;
        auto value = [&](const char* key) {
            const size_t at = current.find(std::string("\"") + key + "\":{");
            return current.substr(at, current.find('}', at) + 1 - at);
        };
        const std::string dpy = value("dpy"), surface = value("draw"), context = value("ctx");
        std::string none = current;
        for (const char* key : {"draw", "read", "ctx"}) {
            const std::string was = value(key);
            const size_t at = none.find(was);
            none.replace(at, was.size(), std::string("\"") + key + "\":{\"o\":\"" +
                                             (std::string(key) == "ctx" ? "context" : "surface") + "\",\"v\":0}");
        }
        lines.push_back(none);
        const std::string surfaceValue = surface.substr(surface.find(':') + 1);
        const std::string contextValue = context.substr(context.find(':') + 1);
        lines.push_back("{\"id\":1008,\"f\":\"eglDestroySurface\",\"err\":12288,\"v\":{\"return\":1," + dpy +
                        ",\"surface\":" + surfaceValue + "}}");
        lines.push_back("{\"id\":1007,\"f\":\"eglDestroyContext\",\"err\":12288,\"v\":{\"return\":1," + dpy +
                        ",\"ctx\":" + contextValue + "}}");
        lines.push_back("{\"id\":1023,\"f\":\"eglTerminate\",\"err\":12288,\"v\":{\"return\":1," + dpy + "}}");
    });
    ASSERT_FALSE(trace.empty());
    // Once the trace terminates the display, Mesa's per-thread EGL records are no longer reachable,
    // and its library is unloaded by the time the sanitizers' leak scan runs: a leak from a module
    // the scan cannot name, which no suppression can match. The scan stays off for these runs.
    const std::string dump = "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" XQFT_PLAYBACK_WINDOWS=headless " +
                             BinaryDir() + "/bin/xqft-dump ";
    const std::string truth = dir + "/truth.ppm", out = dir + "/out.ppm";
    const SRunResult fromStart = RunCommand(dump + "replay '" + trace + "' --frame 4 --from-start '" + truth + "'");
    ASSERT_EQ(fromStart.status, 0) << fromStart.err;
    const std::string image = ReadWhole(truth);
    ASSERT_EQ(image, "P6\n64 48\n255\n" + std::string(64 * 48 * 3, '\0'));
    for (const char* command : {"replay '%s' --frame 4 '%s'", "analyse '%s' --frame 4 '%s'"}) {
        char args[1024];
        std::snprintf(args, sizeof args, command, trace.c_str(), out.c_str());
        const SRunResult r = RunCommand(dump + args);
        EXPECT_EQ(r.status, 0) << args;
        EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << args << "\n" << r.err;
        EXPECT_EQ(ReadWhole(out), image) << args;
    }
    const SRunResult r = RunCommand(dump + "analyse '" + trace + "' --frames 3,4,2,4,1 '" + dir + "/frames'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadWhole(dir + "/frames/frame-4.ppm"), image);
    for (int frame : {1, 2, 3})
        EXPECT_EQ(ReadWhole(dir + "/frames/frame-" + std::to_string(frame) + ".ppm"),
                  ReadWhole(dir + "/quads.f" + std::to_string(frame) + ".ppm"))
            << "frame " << frame;
    RunCommand("rm -rf '" + dir + "'");
}

TEST_F(Facade, FramesAboveTheCountAndUnknownKeysAreRefused)
{
    CAnalysisInterface f;
    f.SetTraceForAnalysis(LoadLog("frames", ThreeFrames()));
    ASSERT_TRUE(f.GoToFrame(2, 1));
    EXPECT_FALSE(f.GoToFrame(4, 1));
    EXPECT_EQ(f.Analysis()->CurrentFrame(), 2u);
    const uint8_t value = 3;
    EXPECT_FALSE(f.SetOption(8, 1));
    EXPECT_FALSE(f.SetOptionValue(7, &value));
    CAnalysisPlayback& a = *f.Analysis();
    const SPassOptions& next = a.NextPass();
    EXPECT_EQ(next.m_wireframe + next.m_complexity + next.m_rangeMode + next.m_highlight, 0);
    EXPECT_EQ(next.m_increment, 128);
}

TEST_F(Facade, AbortBudgetZeroAndRelease)
{
    std::vector<std::string> lines = Session(64, 48, 0x57);
    lines.push_back(SwapBuffers(0x31));
    lines.push_back(SwapBuffers(0x31));
    CAnalysisInterface f;
    ResetEglMaps();
    f.SetTraceForAnalysis(LoadLog("session", lines));
    ASSERT_NE(f.Analysis(), nullptr);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(f.GoToFrame(2, 0));
    ASSERT_TRUE(f.SetRange(1, 0, 1));
    EXPECT_EQ(f.Analyse(0), 1) << "a budget of 0";
    uint8_t* rgb = nullptr;
    uint32_t w = 0, h = 0;
    EXPECT_TRUE(f.GetFrameBuffer(&rgb, &w, &h));
    EXPECT_EQ(w, 64);
    ASSERT_TRUE(f.GoToFrame(2, 1));
    g_facade = &f;
    SAnalysisProbe::Windows(*f.Analysis()).Pump = &AbortingPump;
    EXPECT_EQ(f.Analyse(0), 3);
    testing::internal::GetCapturedStdout();
    f.Release();
    EXPECT_EQ(f.Analysis(), nullptr);
    EXPECT_EQ(f.Playback(), nullptr);
}

TEST_F(Facade, TheFacadeClosesTheReadersTraceAtTheEnd)
{
    {
        CAnalysisInterface f;
        f.SetTraceForAnalysis(LoadLog("closed", ThreeFrames()));
        f.SetTrace(f.Trace());  // the plain playback beside the analysis
        ASSERT_NE(f.Playback(), nullptr);
    }
    EXPECT_EQ(CTraceReader::Instance().GetTraceData(), nullptr);
}

} // namespace
