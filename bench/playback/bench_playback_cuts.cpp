// Frames of the real-application cuts restored alone, as a user runs the tool: whole `xqft-dump`
// processes (loading, making the contexts, restoring and playing, writing the image), CPU time (user +
// system, from wait4), pinned to one core (the last), medians of kRounds, the commands interleaved.
// The cuts come from ../shared/traces/real-app-cuts-4.tar.xz beside the source (or in the folder
// XQFT_SHARED_TRACES names); without it the bench says so and measures nothing.
//  - gst-mixer-30 (a video mixer sampling filter outputs drawn two frames before, in rotating
//    texture pairs): `replay --frame 30` alone against `replay --frame 30 --from-start`. Goal: <= 0.4x.
//    Frame 1 from the start is shown too: what making the host's contexts and programs costs any run.
//  - love-game-60 (a 2D game): frames 60, 50 and 40 alone, each against the same frame from the start
//    (goal: <= 1.0x), and two steps back (`analyse --frames 60,50,40`) against frame 60 from the start
//    (goal: <= 1.5x). Frames 51 and 6 too, the ones once seen costing more alone than from the start.
// The host library keeps the machine code it built for each shader variant in its disk cache: the
// first round of a command may build what later rounds find there. The medians are of rounds after
// a first one not counted, so that each side finds the cache as warm as the other.
// `bench_playback_cuts [XQFT_DUMP]` measures another build's xqft-dump the same way (before and after).
// `bench_playback_cuts [XQFT_DUMP] --instructions [--jobs J]` counts instead the instructions frames
// take alone and from the start (valgrind's callgrind, llvmpipe on the calling thread, its disk cache
// of shader code off, so that each side builds every variant it draws with): the same figure on every
// run, where CPU time on a loaded machine wanders, and where a cache left warm by one side's run and
// not by the other's moves the count by gigainstructions. Counted: every cut of every
// real-app-cuts*.tar.xz in the shared folder, its middle and last frames (love-game-60's 51 and 6
// too). Goal: no frame alone above its replay from the start. J counts at once (half the cores).
// `bench_playback_cuts [XQFT_DUMP] --all` times those same frames in CPU, as above (medians, pinned).
#include "BenchProcess.h"
#include "BenchSupport.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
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

// Runs every command once to warm the host's caches, then kRounds times, interleaved, pinned to `core`.
void RunAll(std::vector<SCommand>& commands, int core)
{
    for (int round = 0; round <= kRounds; ++round)
        for (SCommand& c : commands) {
            SChildRun run;
            if (!RunChild(c.argv, core, nullptr, run))
                c.ok = false;
            else if (round > 0)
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

// The command as counted: the shader cache off, llvmpipe on the calling thread, behind `runner`.
std::string CountedLine(const SCommand& c, const std::string& runner)
{
    std::string line = "MESA_SHADER_CACHE_DISABLE=true LP_NUM_THREADS=0" + runner;
    for (const std::string& a : c.argv)
        line += " '" + a + "'";
    return line;
}

// The instructions callgrind counts over the whole command (its "Collected" figure), its log written
// to `log`; 0 when valgrind could not run it.
uint64_t Instructions(const SCommand& c, const std::string& log)
{
    const std::string line = CountedLine(c, " valgrind --tool=callgrind --callgrind-out-file=/dev/null");
    if (std::system((line + " >/dev/null 2>'" + log + "'").c_str()) != 0)
        return 0;
    uint64_t collected = 0;
    if (FILE* f = std::fopen(log.c_str(), "r")) {
        char text[512];
        while (std::fgets(text, sizeof text, f))
            if (const char* at = std::strstr(text, "Collected :"))
                collected = std::strtoull(at + std::strlen("Collected :"), nullptr, 10);
        std::fclose(f);
    }
    return collected;
}

struct SCount
{
    std::string cut;
    uint32_t frame = 0;
    uint64_t alone = 0, start = 0;
};

// Every cut of the real-application tarballs in `shared`, unpacked into dir: the frames counted.
std::vector<SCount> CountedFrames(const std::string& dump, const std::string& shared, const std::string& dir)
{
    std::vector<SCount> out;
    const std::string list = "for t in '" + shared + "'/real-app-cuts*.tar.xz; do tar xJf \"$t\" -C '" + dir +
                             "' && tar tJf \"$t\"; done 2>/dev/null";
    std::vector<std::string> cuts;
    if (FILE* names = popen(list.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, names)) {
            std::string name(line);
            while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
                name.pop_back();
            if (name.size() > 5 && name.ends_with(".xqft"))
                cuts.push_back(name);
        }
        pclose(names);
    }
    std::sort(cuts.begin(), cuts.end());
    for (const std::string& name : cuts) {
        const std::string loaded = LineOf("'" + dump + "' load '" + dir + "/" + name + "' 2>/dev/null", "result=");
        const size_t at = loaded.find("frames=");
        const uint32_t frames = at == std::string::npos ? 0 : uint32_t(std::strtoul(loaded.c_str() + at + 7, nullptr, 10));
        if (frames == 0) {
            std::printf("  %s: not loaded\n", name.c_str());
            continue;
        }
        std::vector<uint32_t> picked = {std::max(frames / 2, 1u), frames};
        if (name == "love-game-60.xqft")
            picked.insert(picked.end(), {51u, 6u});
        std::sort(picked.begin(), picked.end());
        picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
        for (uint32_t frame : picked)
            out.push_back({name, frame});
    }
    return out;
}

// Each frame alone and from the start, in instructions, `jobs` processes at once.
bool CountInstructions(const std::string& dump, const std::string& shared, const std::string& dir, unsigned jobs)
{
    std::vector<SCount> counts = CountedFrames(dump, shared, dir);
    std::printf("every cut of %s (%s), instructions (callgrind), %u at once\n", shared.c_str(), dump.c_str(), jobs);
    // The runaway-draw guard reads the host's speed from the user's cache, measuring it where none is
    // kept: under valgrind that measure is some 50 times too slow, is kept, and refuses draws; and it
    // would be counted on one side only. The host's speed is measured outside valgrind first (a
    // native replay of each cut's last frame) into a cache of the bench's own.
    setenv("XDG_CACHE_HOME", (dir + "/cache").c_str(), 1);
    for (size_t i = 0; i < counts.size(); ++i)
        if (i + 1 == counts.size() || counts[i + 1].cut != counts[i].cut) {
            const SCommand last = Replay(dump, dir + "/" + counts[i].cut, counts[i].frame, true, dir + "/frame.ppm");
            if (std::system((CountedLine(last, "") + " >/dev/null 2>&1").c_str()) != 0)
                std::printf("  %s: the native replay of frame %u failed\n", counts[i].cut.c_str(), counts[i].frame);
        }
    std::atomic<size_t> next{0};
    auto work = [&](unsigned worker) {
        const std::string out = dir + "/frame" + std::to_string(worker) + ".ppm";
        const std::string log = dir + "/callgrind" + std::to_string(worker) + ".log";
        for (size_t i; (i = next++) < 2 * counts.size();) {
            SCount& c = counts[i / 2];
            const bool fromStart = i % 2 == 1;
            (fromStart ? c.start : c.alone) =
                Instructions(Replay(dump, dir + "/" + c.cut, c.frame, fromStart, out), log);
        }
    };
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < std::max(jobs, 1u); ++w)
        workers.emplace_back(work, w);
    for (std::thread& t : workers)
        t.join();
    bool ok = !counts.empty();
    for (const SCount& c : counts) {
        if (c.alone == 0 || c.start == 0) {
            std::printf("  %-26s frame %-3u failed under valgrind\n", c.cut.c_str(), c.frame);
            ok = false;
            continue;
        }
        std::printf("  %-26s frame %-3u alone %7.3f G, from the start %7.3f G: %5.3fx (goal <= 1.0)\n",
                    c.cut.c_str(), c.frame, c.alone / 1e9, c.start / 1e9, double(c.alone) / double(c.start));
    }
    return ok;
}

// The frames CountInstructions counts, each alone and from the start in CPU time.
bool TimeAll(const std::string& dump, const std::string& shared, const std::string& dir, int core)
{
    const std::vector<SCount> frames = CountedFrames(dump, shared, dir);
    std::printf("every cut of %s (%s), CPU, medians of %d, pinned to one core\n", shared.c_str(), dump.c_str(),
                kRounds);
    bool ok = !frames.empty();
    const std::string image = dir + "/frame.ppm";
    for (const SCount& f : frames) {
        std::vector<SCommand> pair = {Replay(dump, dir + "/" + f.cut, f.frame, false, image),
                                      Replay(dump, dir + "/" + f.cut, f.frame, true, image)};
        std::printf(" %s\n", f.cut.c_str());
        RunAll(pair, core);
        Ratio("alone / from the start", pair[0], pair[1], 1.0);
        ok = pair[0].ok && pair[1].ok && ok;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    const auto counting = std::find(args.begin(), args.end(), "--instructions");
    const bool instructions = counting != args.end();
    if (instructions)
        args.erase(counting);
    const auto timing = std::find(args.begin(), args.end(), "--all");
    const bool all = timing != args.end();
    if (all)
        args.erase(timing);
    unsigned jobs = std::max(unsigned(sysconf(_SC_NPROCESSORS_ONLN)) / 2, 1u);
    if (const auto j = std::find(args.begin(), args.end(), "--jobs"); j != args.end() && j + 1 != args.end()) {
        jobs = unsigned(std::max(std::atoi(j[1].c_str()), 1));
        args.erase(j, j + 2);
    }
    const std::string dump = !args.empty() ? args[0] : BinDir() + "/xqft-dump";
    // The folder of the cuts may be named apart, as for the tests (a worktree has none beside it).
    const char* named = std::getenv("XQFT_SHARED_TRACES");
    const std::string shared = named && *named ? std::string(named) : std::string(XQFT_SHARED_DIR);
    const std::string cuts = shared + "/real-app-cuts-4.tar.xz";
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
    if (instructions || all) {
        ok = instructions ? CountInstructions(dump, shared, dir, jobs) : TimeAll(dump, shared, dir, core);
        std::system(("rm -rf '" + dir + "'").c_str());
        return ok ? 0 : 1;
    }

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
    const std::vector<uint32_t> frames = {60u, 50u, 40u, 51u, 6u};
    for (uint32_t frame : frames) {
        g.push_back(Replay(dump, game, frame, false, image));
        g.push_back(Replay(dump, game, frame, true, image));
    }
    g.push_back({"analyse --frames 60,50,40", {dump, "analyse", game, "--frames", "60,50,40", dir + "/steps"}, {}, true});
    RunAll(g, core);
    for (size_t i = 0; i < 2 * frames.size(); i += 2)
        Ratio((g[i].what + " / from the start").c_str(), g[i], g[i + 1], 1.0);
    Ratio("two steps back / frame 60 from the start", g.back(), g[1], 1.5);
    for (const SCommand& c : g)
        ok = c.ok && ok;
    std::system(("rm -rf '" + dir + "'").c_str());
    return ok ? 0 : 1;
}
