// Replay from the start as a user times it: `xqft-dump replay TRACE --frame LAST --from-start
// /dev/null` as a whole process (loading, making the context, playing every call, writing nothing)
// beside `apitrace replay -b` of the same rendering, traced by `apitrace trace` from the same program
// (xqft-record --play-only). Workloads, recorded at the start of the run: sprites (ES 2.0 client
// arrays, 120 draws a frame each pointed at just before it), es1-sprites (the same on ES 1.1) and
// pipeline (ES 2.0, three framebuffer textures a frame). Names given on the command line pick
// workloads.
// Each command runs kRounds times, ours and the peer's interleaved, pinned to one core and then free
// on every core; the medians of wall time, CPU time (user + system) and minor page faults are shown
// (from wait4). Goals: wall and CPU at most 0.8x the peer's, faults at most 1.5x. Without apitrace
// on PATH our figures are shown alone.
// Both sides compile their shaders anew by default: Mesa's on-disk shader cache is off for every
// child, else apitrace would find every program of the workload in it, put there by the recording
// made just before. --warm-cache measures both with the cache on instead (as a user's machine has
// it), in a folder of the run's own that one unmeasured run of each command fills first.
#include "BenchProcess.h"
#include "BenchSupport.h"

#include "data/TraceData.h"
#include "data/TraceReader.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
using namespace xqft::bench;

constexpr int kRounds = 3;
bool g_warmCache = false;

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
        std::printf("  %-10s failed\n", what);
    else
        std::printf("  %-10s %7.3f s wall %7.3f s CPU %9.0f minor faults\n", what, Median(r.wall), Median(r.cpu),
                    Median(r.faults));
}

void PrintRatios(const SRuns& ours, const SRuns& peer)
{
    if (!ours.ok || !peer.ok)
        return;
    std::printf("  ratio      %7.2fx wall (goal <= 0.8) %5.2fx CPU (goal <= 0.8) %5.2fx faults (goal <= 1.5)\n",
                Median(ours.wall) / Median(peer.wall), Median(ours.cpu) / Median(peer.cpu),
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
    const std::vector<std::string> peer = {"apitrace", "replay", "-b", "--headless", twin};
    static char waffle[] = "WAFFLE_PLATFORM=surfaceless_egl";

    std::printf("%s: %u frames, the last replayed from the start, medians of %d%s\n", name.c_str(), frames, kRounds,
                g_warmCache ? ", shader cache on and filled" : "");
    bool ok = true;
    if (g_warmCache) {
        SRuns fill;
        fill.Add(ours, -1, nullptr);
        if (!twin.empty())
            fill.Add(peer, -1, waffle);
    }
    for (const int cpu : {core, -1}) {
        SRuns our, their;
        for (int round = 0; round < kRounds; ++round) {
            our.Add(ours, cpu, nullptr);
            if (!twin.empty())
                their.Add(peer, cpu, waffle);
        }
        std::printf(" %s\n", cpu >= 0 ? "pinned to one core" : "on every core");
        PrintRuns("xqft-dump", our);
        if (twin.empty())
            std::printf("  apitrace is not installed or could not trace the rendering: no comparison\n");
        else {
            PrintRuns("apitrace", their);
            PrintRatios(our, their);
        }
        ok = ok && our.ok;
    }
    std::system(("rm -rf '" + dir + "'").c_str());
    return ok;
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
        workloads = {"sprites", "es1-sprites", "pipeline"};
    // The last core: the one the build and other work are least likely to crowd first.
    const int core = int(std::max(sysconf(_SC_NPROCESSORS_ONLN), 1L)) - 1;
    bool ok = true;
    for (const std::string& name : workloads)
        ok = Measure(name, core) && ok;
    if (g_warmCache)
        std::system(("rm -rf '" + cache + "'").c_str());
    return ok ? 0 : 1;
}
