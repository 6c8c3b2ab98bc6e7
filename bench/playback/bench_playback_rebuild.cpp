// Frames whose textures the GPU drew in earlier frames, restored as `xqft-dump replay --frame N`
// does (the restore rebuilds the frame by replaying from the latest frame whose restore holds no such
// texture, then the frame is played), against the same frame replayed from the trace's first call
// (`--from-start`). Each the best of three rounds, every round in a fresh analysis playback, the
// frame read back at the end. Goal: the rebuilt restore takes no longer than --from-start.
//  1. render-later and es1-gpu-later-ext (xqft-record): frame 3, rebuilt from frame 1.
//  2. When the real-application cuts lie beside the source (../shared/traces/real-app-cuts.tar.xz):
//     desktop-composite-100, frames 96, 98 and 100, rebuilt from an earlier frame.
//  3. The 3,000-frame video pipelines (xqft-record): frame 2,900 of `pipeline` (framebuffer textures
//     redrawn before they are sampled: no rebuild) restored and played alone, against the same frame of
//     `pipeline-onscreen` (the same work without a texture the GPU made). Goal: <= 1.5 x.
//  4. `pipeline-feedback` (each frame samples a texture before redrawing it) as the dock steps through
//     it: frame 2,900 alone (a rebuild), then ten steps forward and one back on the same analysis,
//     and the memory the kept images take. Goal: the ten steps take <= 10 x 1.5 x the onscreen frame.
//     Its frame 2,900 alone (rebuilt from frame 1, reading back the images it keeps) against
//     --from-start. Goal: <= 1.05 x. The same on `pipeline-feedback-large` (1024 x 1024 textures,
//     300 frames): frame 290 rebuilt alone against --from-start, the dock's ten steps after it, and
//     the memory its kept images take.
//  5. The 3,000-frame filter chain (`filters`: each filter draws one quad over its framebuffer texture
//     without a clear; some frames blend, leave a border or keep old depths): frame 2,900 alone (its
//     draws checked on the host as the pass draws it; alone as replay plays it, and as the dock's first
//     step; and checked before the pass, as host-state does) against the
//     same frame of `filters-onscreen` (no GPU-made image), goal <= 1.5 x; frame 2,901 (it blends: a rebuild) alone
//     against --from-start, goal <= 1.05 x; then ten forward dock steps after it, goal <= the rebuild + 10 x 1.5 x the
//     onscreen frame; the memory the kept images take, and the process's peak.
//  6. Stepping back through `stencil-canvas` (a 2D game painting a canvas through stencil clips in its
//     packed depth-stencil renderbuffer, the stencil cleared before each clip; 150 frames): frame 149
//     in the dock (a rebuild from frame 1, on an analysis that has shown frame 2), then ten steps
//     back one frame at a time on the same analysis, each against the rebuild. Goal: no step back
//     replays from frame 1 (the slowest a small share of the rebuild), and frames are kept. The same
//     again with the canvas's depth and stencil values in a packed depth-stencil texture, which it
//     also samples (`stencil-canvas-texture`).
//  7. `mixer` (a background drawn over a 512 x 512 framebuffer texture, two inputs blended over it;
//     100 frames): frame 80 restored and played alone, as replay does, against --from-start.
//     Goal: <= 0.4 x.
// `bench_playback_rebuild steps` measures 6 and 7 alone.
#include "BenchHostLibs.h"
#include "BenchSupport.h"
#include "analysis/AnalysisPlayback.h"
#include "host/HostTables.h"

#include "data/TraceData.h"
#include "data/TraceReader.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace {
using namespace xqft::bench;

constexpr int kRounds = 3;

// Frame `frame` brought up and played as the replay command does, read back; seconds, 0 on failure.
double PlayFrame(CTraceData& data, uint32_t frame, bool fromStart)
{
    const auto t0 = Clock::now();
    {
        CQuiet quiet;
        CAnalysisPlayback playback;
        playback.BindTrace(&data);
        playback.SetCheckCoverInPass(true);  // as the replay command does
        if (!playback.GoToFrame(frame, 0, 0))
            return 0;
        if (!fromStart)
            playback.SetRange(1, 0, 1);
        if (playback.RestoreFailed())
            return 0;
        uint32_t n = fromStart ? 1 : playback.FirstCall() + 1;
        if (!playback.PlayFrameCalls(n))
            return 0;
        playback.ReadFrameBuffer();
    }
    return Seconds(t0, Clock::now());
}

// The trace loaded whole into the reader, or null (said) when it did not load.
CTraceData* Load(const std::string& trace, const std::string& name)
{
    CTraceReader& reader = CTraceReader::Instance();
    reader.SetLog(stderr, stderr);
    int loaded = 0;
    {
        CQuiet quiet;
        loaded = reader.LoadTrace(CXQFTString(trace.c_str()), 1);
    }
    CTraceData* data = reader.GetTraceData();
    if (loaded != 0 || !data) {
        std::printf("%s: the trace did not load (%d)\n", name.c_str(), loaded);
        return nullptr;
    }
    return data;
}

bool Measure(const std::string& trace, const std::string& name, std::initializer_list<uint32_t> frames)
{
    CTraceData* data = Load(trace, name);
    if (!data)
        return false;
    bool ok = true;
    for (uint32_t frame : frames) {
        double rebuilt = 1e9, fromStart = 1e9;
        for (int round = 0; round < kRounds && ok; ++round) {
            const double r = PlayFrame(*data, frame, false), s = PlayFrame(*data, frame, true);
            ok = r > 0 && s > 0;
            rebuilt = std::min(rebuilt, r);
            fromStart = std::min(fromStart, s);
        }
        if (!ok) {
            std::printf("%s frame %u: the replay failed\n", name.c_str(), frame);
            break;
        }
        std::printf("%s frame %u: rebuilt restore and frame %.1f ms, --from-start %.1f ms: ratio %.2f (goal <= 1.05)\n",
                    name.c_str(), frame, rebuilt * 1e3, fromStart * 1e3, rebuilt / fromStart);
    }
    CTraceReader::Instance().Close();
    return ok;
}

// The dock's step to a frame on an existing analysis: the frame selected, restored, analysed.
double DockStep(CAnalysisPlayback& playback, uint32_t frame, bool checkInPass = true)
{
    const auto t0 = Clock::now();
    CQuiet quiet;
    playback.SetCheckCoverInPass(checkInPass);  // the dock's sequence sets it
    if (!playback.GoToFrame(frame, 0, 0xFFFFFFFFu))
        return 0;
    playback.SetRange(1, 0xFFFFFFFFu, 1);
    const int32_t result = playback.Analyse(0);
    return result == 1 || result == 2 ? Seconds(t0, Clock::now()) : 0;
}


// Ten dock steps forward from `from`, the time they took together; 0 when one failed.
double ForwardSteps(CAnalysisPlayback& playback, uint32_t from)
{
    double forward = 0;
    for (uint32_t f = from + 1; f <= from + 10; ++f) {
        const double step = DockStep(playback, f);
        if (step <= 0)
            return 0;
        forward += step;
    }
    return forward;
}

// The dock's first step onto `frame` (a rebuild) and the ten forward steps after it, in
// seconds; 0 for both when a step failed.
std::pair<double, double> RebuildAndForward(CAnalysisPlayback& playback, uint32_t frame)
{
    const double rebuild = DockStep(playback, frame);
    const double forward = rebuild > 0 ? ForwardSteps(playback, frame) : 0;
    return forward > 0 ? std::pair(rebuild, forward) : std::pair(0.0, 0.0);
}

void PrintKept(const char* scene, CAnalysisPlayback& playback)
{
    std::printf("%s kept images: %zu frames, %.2f MiB (budget %zu MiB)\n", scene, playback.KeptImages().FrameCount(),
                double(playback.KeptImages().Bytes()) / (1 << 20), playback.KeptImages().Budget() >> 20);
}


// Frame `frame` of a trace restored and played alone, the best of kRounds; 0 on failure.
double BestAlone(const std::string& dir, const std::string& scene, uint32_t frame)
{
    CTraceData* data = Load(dir + "/" + scene + ".xqft", scene);
    double best = 1e9;
    for (int round = 0; data && round < kRounds; ++round)
        best = std::min(best, PlayFrame(*data, frame, false));
    CTraceReader::Instance().Close();
    return data && best < 1e9 ? best : 0;
}

// Frame `frame` of a trace as the dock's first step onto it, in a fresh analysis, the best of
// kRounds; 0 on failure.
double BestDock(const std::string& dir, const std::string& scene, uint32_t frame, bool checkInPass = true)
{
    CTraceData* data = Load(dir + "/" + scene + ".xqft", scene);
    double best = 1e9;
    for (int round = 0; data && round < kRounds && best > 0; ++round) {
        CAnalysisPlayback playback;
        playback.BindTrace(data);
        best = std::min(best, DockStep(playback, frame, checkInPass));
    }
    CTraceReader::Instance().Close();
    return data && best < 1e9 ? best : 0;
}

bool MeasurePipelines(const std::string& dir)
{
    constexpr uint32_t kFrame = 2900;
    const double onscreen = BestAlone(dir, "pipeline-onscreen", kFrame);
    const double pipeline = BestAlone(dir, "pipeline", kFrame);
    if (onscreen <= 0 || pipeline <= 0) {
        std::printf("pipeline frame %u: the replay failed\n", kFrame);
        return false;
    }
    std::printf("pipeline-onscreen frame %u alone (no GPU-made texture): %.1f ms\n", kFrame, onscreen * 1e3);
    std::printf("pipeline frame %u alone: %.1f ms: ratio %.2f to the onscreen frame (goal <= 1.5)\n", kFrame,
                pipeline * 1e3, pipeline / onscreen);
    CTraceData* data = Load(dir + "/pipeline-feedback.xqft", "pipeline-feedback");
    if (!data)
        return false;
    bool ok = true;
    {
        CAnalysisPlayback playback;
        playback.BindTrace(data);
        const auto [rebuild, forward] = RebuildAndForward(playback, kFrame);
        const double back = forward > 0 ? DockStep(playback, kFrame + 4) : 0;
        ok = back > 0;
        if (ok) {
            std::printf("pipeline-feedback frame %u alone in the dock (rebuilt): %.1f ms, %.1f x the onscreen frame\n",
                        kFrame, rebuild * 1e3, rebuild / onscreen);
            std::printf("pipeline-feedback ten forward steps after it: %.1f ms, %.2f x (10 x the onscreen frame) "
                        "(goal <= 1.5)\n",
                        forward * 1e3, forward / (10 * onscreen));
            std::printf("pipeline-feedback one step back (to frame %u): %.1f ms, %.2f x the onscreen frame\n",
                        kFrame + 4, back * 1e3, back / onscreen);
            PrintKept("pipeline-feedback", playback);
        } else {
            std::printf("pipeline-feedback: a dock step failed\n");
        }
    }
    CTraceReader::Instance().Close();
    return ok;
}

// Runs `steps` (true when they went) on a fresh analysis of the scene's trace, then says what the
// kept images took, or that a step failed.
template <class Steps>
bool OnAnalysis(const std::string& dir, const char* scene, Steps&& steps)
{
    CTraceData* data = Load(dir + "/" + scene + ".xqft", scene);
    if (!data)
        return false;
    bool ok = false;
    {
        CAnalysisPlayback playback;
        playback.BindTrace(data);
        ok = steps(playback);
        if (ok)
            PrintKept(scene, playback);
        else
            std::printf("%s: a dock step failed\n", scene);
    }
    CTraceReader::Instance().Close();
    return ok;
}

// The feedback pipeline on large textures, where each kept frame costs megabytes: a late frame
// rebuilt alone against --from-start, then as the dock's first step and ten steps on, and what the
// kept images took.
bool MeasureLargeFeedback(const std::string& dir)
{
    constexpr uint32_t kFrame = 290;
    const char* scene = "pipeline-feedback-large";
    if (!Measure(dir + "/" + scene + ".xqft", scene, {kFrame}))
        return false;
    return OnAnalysis(dir, scene, [&](CAnalysisPlayback& playback) {
        const auto [rebuild, forward] = RebuildAndForward(playback, kFrame);
        if (forward <= 0)
            return false;
        std::printf("%s frame %u in the dock (rebuilt): %.1f ms; ten forward steps after it: %.1f ms, "
                    "%.3f x the rebuild\n",
                    scene, kFrame, rebuild * 1e3, forward * 1e3, forward / rebuild);
        return true;
    });
}

// The filter chain as a user meets it: a late frame checked on the host, a frame rebuilt, and the
// dock stepping on from there.
bool MeasureFilters(const std::string& dir)
{
    constexpr uint32_t kChecked = 2900, kRebuilt = 2901;
    const double onscreen = BestAlone(dir, "filters-onscreen", kChecked);
    const double filters = BestAlone(dir, "filters", kChecked);
    if (onscreen <= 0 || filters <= 0) {
        std::printf("filters frame %u: the replay failed\n", kChecked);
        return false;
    }
    std::printf("filters-onscreen frame %u alone (no GPU-made image): %.1f ms\n", kChecked, onscreen * 1e3);
    std::printf("filters frame %u alone (checked on the host in its pass): %.1f ms: ratio %.2f to the onscreen frame "
                "(goal <= 1.5)\n",
                kChecked, filters * 1e3, filters / onscreen);
    const double onscreenDock = BestDock(dir, "filters-onscreen", kChecked);
    const double filtersDock = BestDock(dir, "filters", kChecked);
    const double checkedBefore = BestDock(dir, "filters", kChecked, false);
    if (onscreenDock > 0 && filtersDock > 0 && checkedBefore > 0) {
        std::printf("filters frame %u in the dock (checked in its pass): %.1f ms: ratio %.2f to the onscreen frame "
                    "in the dock, %.1f ms (goal <= 1.5)\n",
                    kChecked, filtersDock * 1e3, filtersDock / onscreenDock, onscreenDock * 1e3);
        std::printf("filters frame %u in the dock, checked before its pass (as host-state does): %.1f ms: ratio %.2f\n",
                    kChecked, checkedBefore * 1e3, checkedBefore / onscreenDock);
    }
    bool ok = Measure(dir + "/filters.xqft", "filters", {kRebuilt});
    CTraceData* data = ok ? Load(dir + "/filters.xqft", "filters") : nullptr;
    if (!data)
        return false;
    {
        CAnalysisPlayback playback;
        playback.BindTrace(data);
        const auto [rebuild, forward] = RebuildAndForward(playback, kRebuilt);
        ok = ok && forward > 0;
        if (ok) {
            const double goal = rebuild + 10 * 1.5 * onscreen;
            std::printf("filters frame %u in the dock (rebuilt): %.1f ms; ten forward steps after it: %.1f ms, "
                        "%.2f x (10 x the onscreen frame); with the rebuild %.2f x (the rebuild + 10 x 1.5 x the "
                        "onscreen frame) (goal <= 1)\n",
                        kRebuilt, rebuild * 1e3, forward * 1e3, forward / (10 * onscreen), (rebuild + forward) / goal);
            PrintKept("filters", playback);
        } else {
            std::printf("filters: a dock step failed\n");
        }
    }
    CTraceReader::Instance().Close();
    return ok;
}

// The dock's rebuild of a late frame, then ten steps back on the same analysis.
bool MeasureStepsBack(const std::string& dir, const char* scene)
{
    constexpr uint32_t kFrame = 149;
    return OnAnalysis(dir, scene, [&](CAnalysisPlayback& playback) {
        bool ok = DockStep(playback, 2) > 0;  // the host's setup, which no step pays again
        const double rebuild = ok ? DockStep(playback, kFrame) : 0;
        double slowest = 0, total = 0;
        for (uint32_t f = kFrame - 1; ok && f + 10 >= kFrame; --f) {
            const double step = DockStep(playback, f);
            ok = step > 0;
            slowest = std::max(slowest, step);
            total += step;
        }
        if (!ok || rebuild <= 0)
            return false;
        std::printf("%s frame %u in the dock (rebuilt from frame 1): %.1f ms; ten steps back: %.1f ms, the slowest "
                    "%.1f ms, %.2f x the rebuild (goal: well under 1, no replay from frame 1)\n",
                    scene, kFrame, rebuild * 1e3, total * 1e3, slowest * 1e3, slowest / rebuild);
        return true;
    });
}

// A late frame of the mixer alone against the same frame from the trace's start.
bool MeasureMixer(const std::string& dir)
{
    constexpr uint32_t kFrame = 80;
    CTraceData* data = Load(dir + "/mixer.xqft", "mixer");
    double alone = 1e9, fromStart = 1e9;
    for (int round = 0; data && round < kRounds; ++round) {
        alone = std::min(alone, PlayFrame(*data, kFrame, false));
        fromStart = std::min(fromStart, PlayFrame(*data, kFrame, true));
    }
    CTraceReader::Instance().Close();
    if (!data || alone <= 0 || fromStart <= 0) {
        std::printf("mixer frame %u: the replay failed\n", kFrame);
        return false;
    }
    std::printf("mixer frame %u alone: %.1f ms, --from-start %.1f ms: ratio %.2f (goal <= 0.4)\n", kFrame, alone * 1e3,
                fromStart * 1e3, alone / fromStart);
    return true;
}

bool MeasureSteps(const std::string& dir)
{
    bool ok = true;
    for (const char* scene : {"stencil-canvas", "stencil-canvas-texture", "mixer"})
        ok = RecordSceneTrace(dir, scene) && ok;
    return ok && MeasureStepsBack(dir, "stencil-canvas") && MeasureStepsBack(dir, "stencil-canvas-texture") &&
           MeasureMixer(dir);
}

// The process's peak resident memory, in MiB.
double PeakMib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

} // namespace

int main(int argc, char** argv)
{
    if (!HostLibrariesLoaded(false))
        return 1;
    const std::string dir = TempDir() + "/xqft-bench-rebuild-" + std::to_string(getpid());
    if (argc > 1 && std::string(argv[1]) == "steps") {
        const bool stepped = MeasureSteps(dir);
        std::system(("rm -rf '" + dir + "'").c_str());
        return stepped ? 0 : 1;
    }
    bool ok = true;
    for (const char* scene : {"render-later", "es1-gpu-later-ext"})
        ok = RecordSceneTrace(dir, scene) && Measure(dir + "/" + scene + ".xqft", scene, {3}) && ok;
    for (const char* scene : {"pipeline", "pipeline-onscreen", "pipeline-feedback", "pipeline-feedback-large",
                              "filters", "filters-onscreen"})
        ok = RecordSceneTrace(dir, scene) && ok;
    ok = ok && MeasurePipelines(dir);
    ok = ok && Measure(dir + "/pipeline-feedback.xqft", "pipeline-feedback", {2900});
    ok = ok && MeasureLargeFeedback(dir);
    ok = ok && MeasureFilters(dir);
    ok = ok && MeasureSteps(dir);
    std::printf("peak resident memory: %.0f MiB\n", PeakMib());
    const std::string cuts = XQFT_CUTS;
    if (access(cuts.c_str(), R_OK) == 0 &&
        std::system(("mkdir -p '" + dir + "' && tar xJf '" + cuts + "' -C '" + dir + "'").c_str()) == 0)
        ok = Measure(dir + "/desktop-composite-100.xqft", "desktop-composite-100", {96, 98, 100}) && ok;
    else
        std::printf("%s is absent: no figures for the real-application cut\n", cuts.c_str());
    std::system(("rm -rf '" + dir + "'").c_str());
    return ok ? 0 : 1;
}
