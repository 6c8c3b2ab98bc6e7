// A GTK-style toolkit's traces (three contexts of one share group) as a user runs the tools: whole
// `xqft-dump` processes, CPU time (user + system, from wait4), pinned to one core (the last), medians
// of kRounds, the commands interleaved.
//  - steps: the GL area cut (gtk-gl-area-30 of ../shared/traces/real-app-cuts-5.tar.xz beside the
//    source, or of $XQFT_SHARED_TRACES), stepped back as the dock steps (`analyse --frames
//    30,20,10`) against frame 30 replayed from the start. Goal: <= 1.5x, and frames kept (the
//    kept-frames the analysis prints).
//  - whole replays: `replay --frame LAST --from-start` (draws nothing reads left out, as by default)
//    beside `apitrace replay -b` of the same rendering, for the scenes gl-area-bench and
//    icon-view-bench (the peer's trace made by `apitrace trace` of the scene's direct run) and the
//    cut (the peer's trace made by `apitrace trace` of our replay with every draw sent). Both sides
//    run on one X server the bench starts (Xvfb), with llvmpipe's threads set alike
//    (LP_NUM_THREADS=1) and Mesa's shader cache off (both compile every program anew). Goal:
//    <= 0.8x. Without apitrace or Xvfb our figures are shown alone.
// `bench_playback_toolkit [--callgrind] [--replays | --steps] [XQFT_DUMP]` measures another build's
// xqft-dump the same way (before and after; --replays: the whole replays alone, --steps: the steps
// alone); the scenes are recorded with this build's xqft-record. With --callgrind each
// command runs once under callgrind instead, those of a comparison at once, and the instructions
// are compared (on a busy machine the reliable figure); llvmpipe then runs one thread in the whole
// replays. The steps keep llvmpipe's threads as a user has them: on one thread the host runs the
// cut's last frame slower than its draws' bound, and the frame is not drawn whole.
#include "BenchPeer.h"
#include "BenchProcess.h"
#include "BenchSupport.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {
using namespace xqft::bench;

constexpr int kRounds = 5;
bool g_callgrind = false;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct SCommand
{
    std::string what;
    std::vector<std::string> argv;
    std::string env;  // "NAME=value" added to the child's environment, or empty
    std::vector<double> cpu;
    bool ok = true;
};

// The instructions callgrind counted, from the logs of a command's processes (LOG.PID; apitrace runs
// its replayer as a child); 0 when they say none.
double InstructionsOf(const std::string& log)
{
    double total = 0;
    if (FILE* out = popen(("cat '" + log + "'.* 2>/dev/null | grep 'I *refs:'").c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, out)) {
            std::string digits;
            for (const char* c = std::strstr(line, "refs:"); c && *c; ++c)
                if (*c >= '0' && *c <= '9')
                    digits += *c;
            total += digits.empty() ? 0 : std::stod(digits);
        }
        pclose(out);
    }
    std::system(("rm -f '" + log + "'.*").c_str());
    return total;
}

// Every command once under callgrind, all at once (the counts do not depend on the machine's load).
// Each first runs once natively, unmeasured: the host's shader speed our replay bounds draws by is
// then measured and kept (in the bench's own cache folder) as on the user's machine, not under
// callgrind, whose figure would refuse the costly draws of the GTK cut.
void CountAll(std::vector<SCommand>& commands)
{
    for (SCommand& c : commands) {
        SChildRun run;
        (void)RunChild(c.argv, -1, c.env.empty() ? nullptr : c.env.c_str(), run);
    }
    std::vector<pid_t> children;
    std::vector<std::string> logs;
    for (size_t i = 0; i < commands.size(); ++i) {
        logs.push_back(TempDir() + "/xqft-bench-toolkit-" + std::to_string(getpid()) + "-" + std::to_string(i) + ".cg");
        std::vector<std::string> argv = {"valgrind", "--tool=callgrind", "--trace-children=yes",
                                         "--callgrind-out-file=/dev/null", "--log-file=" + logs.back() + ".%p"};
        argv.insert(argv.end(), commands[i].argv.begin(), commands[i].argv.end());
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            SChildRun run;
            _exit(RunChild(argv, -1, commands[i].env.empty() ? nullptr : commands[i].env.c_str(), run) ? 0 : 1);
        }
        children.push_back(child);
    }
    for (size_t i = 0; i < commands.size(); ++i) {
        int status = 0;
        commands[i].ok = children[i] > 0 && waitpid(children[i], &status, 0) == children[i] && WIFEXITED(status) &&
                         WEXITSTATUS(status) == 0;
        const double ir = InstructionsOf(logs[i]);
        commands[i].ok = commands[i].ok && ir > 0;
        commands[i].cpu = {ir};
    }
    for (const SCommand& c : commands)
        if (c.ok)
            std::printf("  %-40s %15.0f instructions\n", c.what.c_str(), c.cpu[0]);
        else
            std::printf("  %-40s failed\n", c.what.c_str());
}

// Runs every command kRounds times, interleaved, pinned to `core`, and prints their medians.
void RunAll(std::vector<SCommand>& commands, int core)
{
    if (g_callgrind) {
        CountAll(commands);
        return;
    }
    for (int round = 0; round < kRounds; ++round)
        for (SCommand& c : commands) {
            SChildRun run;
            if (!c.ok || !RunChild(c.argv, core, c.env.empty() ? nullptr : c.env.c_str(), run))
                c.ok = false;
            else
                c.cpu.push_back(run.cpu);
        }
    for (const SCommand& c : commands)
        if (c.ok)
            std::printf("  %-40s %7.3f s CPU\n", c.what.c_str(), Median(c.cpu));
        else
            std::printf("  %-40s failed\n", c.what.c_str());
}

void Ratio(const char* what, const SCommand& ours, const SCommand& base, double goal)
{
    if (ours.ok && base.ok)
        std::printf("  %-40s %7.2fx %s (goal <= %.1f)\n", what, Median(ours.cpu) / Median(base.cpu),
                    g_callgrind ? "instructions" : "CPU", goal);
}

// An X server of the bench's own (the peer setting's): its pid and "DISPLAY=:N", or 0 without one.
pid_t StartX(std::string& display)
{
    std::string name;
    const pid_t child = StartXvfb(name);
    if (child > 0)
        display = "DISPLAY=" + name;
    return child;
}

bool HaveApitrace() { return std::system("command -v apitrace >/dev/null 2>&1") == 0; }

// Our whole replay of `trace` beside the peer's of `twin` (empty: ours alone).
bool MeasureReplay(const std::string& dump, const std::string& name, const std::string& trace, uint32_t frames,
                   const std::string& twin, const std::string& display, int core)
{
    std::printf("%s: %u frames, the last replayed from the start%s\n", name.c_str(), frames,
                g_callgrind ? ", under callgrind" : ", medians of 5, pinned to one core");
    std::vector<SCommand> c = {{"xqft-dump replay --from-start",
                                {dump, "replay", trace, "--frame", std::to_string(frames), "--from-start", "/dev/null"},
                                display,
                                {},
                                true}};
    if (!twin.empty() && !display.empty())
        c.push_back({"apitrace replay -b", {"apitrace", "replay", "-b", twin}, display, {}, true});
    RunAll(c, core);
    if (c.size() > 1)
        Ratio("ratio to apitrace", c[0], c[1], 0.8);
    else
        std::printf("  apitrace or an X server is missing: no comparison\n");
    return c[0].ok;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    g_callgrind = std::erase(args, std::string("--callgrind")) > 0;
    const bool steps = std::erase(args, std::string("--replays")) == 0;
    const bool replays = std::erase(args, std::string("--steps")) == 0;
    const std::string dump = !args.empty() ? args[0] : BinDir() + "/xqft-dump";
    const char* shared = std::getenv("XQFT_SHARED_TRACES");
    const std::string cuts = (shared ? std::string(shared) : std::string(XQFT_SHARED_DIR)) + "/real-app-cuts-5.tar.xz";
    const std::string dir = TempDir() + "/xqft-bench-toolkit-" + std::to_string(getpid());
    const int core = int(std::max(sysconf(_SC_NPROCESSORS_ONLN), 1L)) - 1;
    bool ok = std::system(("mkdir -p '" + dir + "'").c_str()) == 0;
    // The host's shader speed is kept in a cache folder of the bench's own: neither a figure the
    // user's cache holds (measured on a busy machine, say) nor one measured here reaches the other.
    setenv("XDG_CACHE_HOME", (dir + "/cache").c_str(), 1);
    const bool haveCut =
        access(cuts.c_str(), R_OK) == 0 && std::system(("tar xJf '" + cuts + "' -C '" + dir + "'").c_str()) == 0;
    const std::string cut = dir + "/gtk-gl-area-30.xqft";

    if (haveCut && steps) {
        std::printf("gtk-gl-area-30 stepped back (%s)%s\n", dump.c_str(),
                    g_callgrind ? ", under callgrind" : ", medians of 5, pinned to one core");
        std::vector<SCommand> s = {
            {"analyse --frames 30,20,10", {dump, "analyse", cut, "--frames", "30,20,10", dir + "/steps"}, "", {}, true},
            {"frame 30 --from-start", {dump, "replay", cut, "--frame", "30", "--from-start", dir + "/f.ppm"}, "", {},
             true}};
        RunAll(s, core);
        Ratio("three steps back / frame 30 from the start", s[0], s[1], 1.5);
        const std::string kept =
            LineOf("'" + dump + "' analyse '" + cut + "' --frames 30,20,10 '" + dir + "/steps' 2>/dev/null", "kept-");
        std::printf("  %s (goal: kept-frames > 0)\n", kept.empty() ? "kept-frames not printed" : kept.c_str());
        ok = s[0].ok && s[1].ok && ok;
    } else if (!haveCut) {
        std::printf("%s is absent or could not be unpacked: no figures for the GL area cut\n", cuts.c_str());
    }

    if (!replays) {
        std::system(("rm -rf '" + dir + "'").c_str());
        return ok ? 0 : 1;
    }
    // The peers alike: one llvmpipe thread each, shaders compiled anew.
    setenv("LP_NUM_THREADS", "1", 1);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    std::string display;
    const pid_t x = StartX(display);
    const bool peer = HaveApitrace();
    for (const char* scene : {"gl-area-bench", "icon-view-bench"}) {
        const std::string file = dir + "/" + scene + ".xqft";
        const std::string frames = RecordSceneTrace(dir, scene) ? LineOf("'" + dump + "' load '" + file + "' 2>/dev/null", "result=")
                                                                 : std::string();
        const size_t at = frames.find("frames=");
        if (at == std::string::npos) {
            std::printf("%s: the trace could not be recorded or loaded\n", scene);
            ok = false;
            continue;
        }
        const std::string twin = peer ? ApitraceTwin(dir, scene) : std::string();
        ok = MeasureReplay(dump, scene, file, uint32_t(std::stoul(frames.substr(at + 7))), twin, display, core) && ok;
    }
    if (haveCut) {
        // The peer's trace of the cut: our replay with every draw sent, as traced by apitrace.
        std::string twin;
        if (peer && !display.empty()) {
            twin = dir + "/gtk-gl-area-30.trace";
            const std::string record = display + " apitrace trace --api egl -o '" + twin + "' '" + dump + "' replay '" +
                                       cut + "' --frame 30 --from-start --every-draw /dev/null >/dev/null 2>&1";
            if (std::system(record.c_str()) != 0)
                twin.clear();
        }
        ok = MeasureReplay(dump, "gtk-gl-area-30", cut, 30, twin, display, core) && ok;
    }
    if (x > 0) {
        kill(x, SIGTERM);
        waitpid(x, nullptr, 0);
    }
    std::system(("rm -rf '" + dir + "'").c_str());
    return ok ? 0 : 1;
}
