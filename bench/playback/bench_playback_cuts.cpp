// Frames of the real-application cuts restored alone, as a user runs the tool: whole `xqft-dump`
// processes (loading, making the contexts, restoring and playing, writing the image), CPU time (user +
// system, from wait4), pinned to one core (the last), medians of kRounds, the commands interleaved.
// The cuts come from ../shared/traces/real-app-cuts-4.tar.xz beside the source; without it the bench
// says so and measures nothing.
//  - gst-mixer-30 (a video mixer sampling filter outputs drawn two frames before, in rotating
//    texture pairs): `replay --frame 30` alone against `replay --frame 30 --from-start`. Goal: <= 0.4x.
//    Frame 1 from the start is shown too: what making the host's contexts and programs costs any run.
//  - love-game-60 (a 2D game): frames 60, 50 and 40 alone, each against the same frame from the start
//    (goal: <= 1.0x), and two steps back (`analyse --frames 60,50,40`) against frame 60 from the start
//    (goal: <= 1.5x).
// `bench_playback_cuts [XQFT_DUMP]` measures another build's xqft-dump the same way (before and after).
#include "BenchProcess.h"
#include "BenchSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
using namespace xqft::bench;

constexpr int kRounds = 5;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct SCommand
{
    std::string what;
    std::vector<std::string> argv;
    std::vector<double> cpu;
    bool ok = true;
};

// Runs every command kRounds times, interleaved, pinned to `core`.
void RunAll(std::vector<SCommand>& commands, int core)
{
    for (int round = 0; round < kRounds; ++round)
        for (SCommand& c : commands) {
            SChildRun run;
            if (!RunChild(c.argv, core, nullptr, run))
                c.ok = false;
            else
                c.cpu.push_back(run.cpu);
        }
    for (const SCommand& c : commands)
        if (c.ok)
            std::printf("  %-36s %7.3f s CPU\n", c.what.c_str(), Median(c.cpu));
        else
            std::printf("  %-36s failed\n", c.what.c_str());
}

void Ratio(const char* what, const SCommand& ours, const SCommand& base, double goal)
{
    if (ours.ok && base.ok)
        std::printf("  %-36s %7.2fx CPU (goal <= %.1f)\n", what, Median(ours.cpu) / Median(base.cpu), goal);
}

SCommand Replay(const std::string& dump, const std::string& trace, uint32_t frame, bool fromStart,
                const std::string& out)
{
    SCommand c{"frame " + std::to_string(frame) + (fromStart ? " --from-start" : " alone"),
               {dump, "replay", trace, "--frame", std::to_string(frame)}, {}, true};
    if (fromStart)
        c.argv.push_back("--from-start");
    c.argv.push_back(out);
    return c;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string dump = argc > 1 ? argv[1] : BinDir() + "/xqft-dump";
    const std::string cuts = XQFT_CUTS4;
    if (access(cuts.c_str(), R_OK) != 0) {
        std::printf("%s is absent: no figures for the real-application cuts\n", cuts.c_str());
        return 0;
    }
    const std::string dir = TempDir() + "/xqft-bench-cuts-" + std::to_string(getpid());
    if (std::system(("mkdir -p '" + dir + "' && tar xJf '" + cuts + "' -C '" + dir + "'").c_str()) != 0) {
        std::printf("%s could not be unpacked\n", cuts.c_str());
        return 1;
    }
    const int core = int(sysconf(_SC_NPROCESSORS_ONLN)) - 1;
    const std::string image = dir + "/frame.ppm";
    bool ok = true;

    const std::string mixer = dir + "/gst-mixer-30.xqft";
    std::printf("gst-mixer-30 (%s), medians of %d, pinned to one core\n", dump.c_str(), kRounds);
    std::vector<SCommand> m = {Replay(dump, mixer, 30, false, image), Replay(dump, mixer, 30, true, image),
                               Replay(dump, mixer, 1, true, image)};
    RunAll(m, core);
    Ratio("frame 30 alone / from the start", m[0], m[1], 0.4);
    ok = m[0].ok && m[1].ok && ok;

    const std::string game = dir + "/love-game-60.xqft";
    std::printf("love-game-60 (%s), medians of %d, pinned to one core\n", dump.c_str(), kRounds);
    std::vector<SCommand> g;
    for (uint32_t frame : {60u, 50u, 40u}) {
        g.push_back(Replay(dump, game, frame, false, image));
        g.push_back(Replay(dump, game, frame, true, image));
    }
    g.push_back({"analyse --frames 60,50,40", {dump, "analyse", game, "--frames", "60,50,40", dir + "/steps"}, {}, true});
    RunAll(g, core);
    for (size_t i = 0; i < 6; i += 2)
        Ratio((g[i].what + " / from the start").c_str(), g[i], g[i + 1], 1.0);
    Ratio("two steps back / frame 60 from the start", g[6], g[1], 1.5);
    for (const SCommand& c : g)
        ok = c.ok && ok;
    std::system(("rm -rf '" + dir + "'").c_str());
    return ok ? 0 : 1;
}
