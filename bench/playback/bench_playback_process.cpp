// Replay from the start as a user times it: `xqft-dump replay TRACE --frame LAST --from-start
// /dev/null` as a whole process (loading, making the context, playing every call, writing nothing)
// beside `apitrace replay -b` of the same rendering, traced by `apitrace trace` from the same program
// (xqft-record --play-only). Workloads, recorded at the start of the run: sprites (ES 2.0 client
// arrays, 120 draws a frame each pointed at just before it), es1-sprites (the same on ES 1.1),
// pipeline (ES 2.0, three framebuffer textures a frame) and toolkit (two 1024 x 1024 atlases filled
// by small sub-images under a row length every frame, 300 draws a frame, a texture and framebuffer
// made and deleted in every frame). Names given on the command line pick workloads.
// Ours runs twice: as `replay --from-start` runs by default (draws of earlier frames whose pixels
// nothing reads are not sent) and with --every-draw (every draw sent, as the peer does). Both sides
// run alike (BenchPeer.h): on an X server the bench starts once (Xvfb, as a user runs them on a
// desktop; both surfaceless without Xvfb), pinned to one core (the last), llvmpipe without threads
// of its own. Each command runs kRounds times, the commands interleaved; the medians of wall time,
// CPU time (user + system) and minor page faults are shown (from wait4).
// Goals against the peer: CPU at most 0.8x by default and at most 1.0x with every draw sent,
// faults at most 1.5x. Without apitrace on PATH our figures are shown alone.
// For toolkit the load alone (`xqft-dump load`) is timed too, beside the same workload with
// single-pixel sub-images: a sub-image costs as its own bytes do, not its atlas's (goal: at most
// 1.5x).
// Both sides compile their shaders anew by default: Mesa's on-disk shader cache is off for every
// child, else apitrace would find every program of the workload in it, put there by the recording
// made just before. --warm-cache measures both with the cache on instead (as a user's machine has
// it), in a folder of the run's own that one unmeasured run of each command fills first.
#include "BenchPeer.h"
#include "BenchProcess.h"
#include "BenchSupport.h"

#include "data/TraceData.h"
#include "data/TraceReader.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
using namespace xqft::bench;

constexpr int kRounds = 5;
bool g_warmCache = false;
const CPeerSetting* g_peer = nullptr;

// Every run of one command in one placement.
struct SRuns
{
    std::vector<double> wall, cpu, faults;
    bool ok = true;

    void Add(const std::vector<std::string>& argv, int cpu, const char* env)
    {
        SChildRun run;
        if (!ok || !RunChild(argv, cpu, env, run)) {
            ok = false;
            return;
        }
        wall.push_back(run.wall);
        this->cpu.push_back(run.cpu);
        faults.push_back(double(run.usage.ru_minflt));
    }
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void PrintRuns(const char* what, const SRuns& r)
{
    if (!r.ok)
        std::printf("  %-22s failed\n", what);
    else
        std::printf("  %-22s %7.3f s wall %7.3f s CPU %9.0f minor faults\n", what, Median(r.wall), Median(r.cpu),
                    Median(r.faults));
}

void PrintRatios(const char* what, const SRuns& ours, const SRuns& peer, double goal)
{
    if (!ours.ok || !peer.ok)
        return;
    std::printf("  %-22s %7.2fx wall %7.2fx CPU (goal <= %.1f) %5.2fx faults (goal <= 1.5)\n", what,
                Median(ours.wall) / Median(peer.wall), Median(ours.cpu) / Median(peer.cpu), goal,
                Median(ours.faults) / std::max(Median(peer.faults), 1.0));
}

// The number of frames of a trace; 0 when it does not load.
uint32_t FrameCount(const std::string& file)
{
    CTraceReader& reader = CTraceReader::Instance();
    int loaded = 0;
    {
        CQuiet quiet;
        loaded = reader.LoadTrace(CXQFTString(file.c_str()), 1);
    }
    const uint32_t frames = loaded == 0 && reader.GetTraceData() ? reader.GetTraceData()->GetFrameCount() : 0;
    reader.Close();
    return frames;
}

// The load of the toolkit workload beside the same with single-pixel sub-images.
void MeasureToolkitLoad(const std::string& dir, const std::string& file, int core)
{
    const std::string single = dir + "/toolkit-1x1.xqft";
    if (!RecordSceneTrace(dir, "toolkit-1x1")) {
        std::printf(" the single-pixel twin could not be recorded: no load comparison\n");
        return;
    }
    const std::vector<std::string> load = {BinDir() + "/xqft-dump", "load", file};
    const std::vector<std::string> loadSingle = {BinDir() + "/xqft-dump", "load", single};
    SRuns atlas, pixels;
    for (int round = 0; round < kRounds; ++round) {
        atlas.Add(load, core, nullptr);
        pixels.Add(loadSingle, core, nullptr);
    }
    std::printf(" load alone, pinned to one core\n");
    PrintRuns("16 x 16 sub-images", atlas);
    PrintRuns("1 x 1 sub-images", pixels);
    if (atlas.ok && pixels.ok)
        std::printf("  %-22s %7.2fx CPU (goal <= 1.5)\n", "ratio", Median(atlas.cpu) / Median(pixels.cpu));
}

bool Measure(const std::string& name, int core)
{
    const std::string dir = TempDir() + "/xqft-bench-process-" + std::to_string(getpid());
    const std::string file = dir + "/" + name + ".xqft";
    const uint32_t frames = RecordSceneTrace(dir, name) ? FrameCount(file) : 0;
    if (frames == 0) {
        std::printf("%s: the trace could not be recorded or loaded\n", name.c_str());
        std::system(("rm -rf '" + dir + "'").c_str());
        return false;
    }
    const std::string twin = ApitraceTwin(dir, name);
    const std::vector<std::string> ours = {BinDir() + "/xqft-dump", "replay",        file, "--frame",
                                           std::to_string(frames),  "--from-start", "/dev/null"};
    std::vector<std::string> oursEvery = ours;
    oursEvery.insert(oursEvery.end() - 1, "--every-draw");
    const std::vector<std::string> peer = g_peer->PeerReplay({"-b", twin});

    std::printf("%s: %u frames, the last replayed from the start, medians of %d, %s%s\n", name.c_str(), frames,
                kRounds, g_peer->Describe().c_str(), g_warmCache ? ", shader cache on and filled" : "");
    if (g_warmCache) {
        SRuns fill;
        fill.Add(ours, core, nullptr);
        if (!twin.empty())
            fill.Add(peer, core, nullptr);
    }
    SRuns our, ourEvery, their;
    for (int round = 0; round < kRounds; ++round) {
        our.Add(ours, core, nullptr);
        ourEvery.Add(oursEvery, core, nullptr);
        if (!twin.empty())
            their.Add(peer, core, nullptr);
    }
    PrintRuns("xqft-dump", our);
    PrintRuns("xqft-dump --every-draw", ourEvery);
    if (twin.empty()) {
        std::printf("  apitrace is not installed or could not trace the rendering: no comparison\n");
    } else {
        PrintRuns("apitrace replay -b", their);
        PrintRatios("ratio", our, their, 0.8);
        PrintRatios("every draw", ourEvery, their, 1.0);
    }
    if (name == "toolkit")
        MeasureToolkitLoad(dir, file, core);
    std::system(("rm -rf '" + dir + "'").c_str());
    return our.ok && ourEvery.ok;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> workloads(argv + 1, argv + argc);
    g_warmCache = std::erase(workloads, std::string("--warm-cache")) > 0;
    // For every child: the recordings and both replays.
    setenv("MESA_SHADER_CACHE_DISABLE", g_warmCache ? "false" : "true", 1);
    const std::string cache = TempDir() + "/xqft-bench-shader-cache-" + std::to_string(getpid());
    if (g_warmCache)
        setenv("MESA_SHADER_CACHE_DIR", cache.c_str(), 1);
    if (workloads.empty())
        workloads = {"sprites", "es1-sprites", "pipeline", "toolkit"};
    const CPeerSetting peer;
    g_peer = &peer;
    bool ok = true;
    for (const std::string& name : workloads)
        ok = Measure(name, peer.Core()) && ok;
    if (g_warmCache)
        std::system(("rm -rf '" + cache + "'").c_str());
    return ok ? 0 : 1;
}
