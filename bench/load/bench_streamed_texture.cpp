// The load of a game that draws its frame in software and streams it whole into one texture every
// frame (SDL's streaming texture): a trace of 2,000 frames, each a glClear, a glTexSubImage2D of the
// whole 320x200 RGBA level (250 KiB), a draw and eglSwapBuffers, the level made once without
// pixels; on ES 2.0 and on ES 1.1 (SDL's two renderers). Its captured bytes stay in the trace file
// (a view of its mapping); what the load adds beyond them is the calls' records and the states'.
// Printed, each load in a process of its own started afresh (best of three by time): load time; the
// resident memory the trace does not map (anonymous pages: RssAnon) after the load and at its peak
// during it (which holds the reader's window, a few MiB paid once), a call's share of each; what the
// states' writes copied (CopyOnWriteBytes); and the state at the last call of 50 frames spread over
// the trace, as a frame's restore walks to it: time and bytes copied a walk. Beside it, the same
// frames specified with glTexImage2D, whose level holds the call's bytes: the floor a sub-image of
// the whole level can reach. Last, what a call adds past the load's fixed costs (the reader's
// thread, the state sets the snapshot budget's first credit buys): the difference from a load of
// half the frames.
// Goal: the sub-image load holds at most 64 B a call beyond what the trace maps.
// Arguments: the loads to take the best of (3), the frames (2,000).
// The traces are written to $TMPDIR (or /tmp) and removed afterwards.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchLoad.h"
#include "BenchTraceWriter.h"
#include "data/MemoryGuard.h"
#include "data/TraceData.h"
#include "state/CopyOnWriteBytes.h"
#include "state/Es1State.h"
#include "state/Es2State.h"

namespace {
using namespace xqft::bench;

constexpr uint32_t kWidth = 320, kHeight = 200;
constexpr uint32_t kTexture2D = 0x0DE1, kRgba = 0x1908, kUbyte = 0x1401;

// The trace: whole frames by sub-image (subImage) or by upload, on ES 1.1 or ES 2.0.
void WriteStream(const std::string& path, bool es1, bool subImage, uint32_t frames)
{
    CWriter w(path);
    const auto gl = [&](const char* function, const std::vector<uint8_t>& payload) {
        es1 ? w.Es1(function, payload) : w.Es2(function, payload);
    };
    std::vector<uint8_t> p;
    CWriter::Words(p, {kTexture2D, 1});
    gl("glBindTexture", p);
    if (subImage) {
        p.clear();
        CWriter::Words(p, {kTexture2D, 0, kRgba, kWidth, kHeight, 0, kRgba, kUbyte, 0, 0, 4});
        gl("glTexImage2D", p);
    }
    for (uint32_t frame = 1; frame <= frames; ++frame) {
        p.clear();
        CWriter::Words(p, {0x4000});
        gl("glClear", p);
        p.clear();
        if (subImage)
            CWriter::Words(p, {kTexture2D, 0, 0, 0, kWidth, kHeight, kRgba, kUbyte});
        else
            CWriter::Words(p, {kTexture2D, 0, kRgba, kWidth, kHeight, 0, kRgba, kUbyte});
        CWriter::Block(p, 0x100000, kWidth * kHeight * 4, uint8_t(frame));
        CWriter::Words(p, {4});
        gl(subImage ? "glTexSubImage2D" : "glTexImage2D", p);
        p.clear();
        CWriter::Words(p, {5, 0, 4});  // a triangle strip
        gl("glDrawArrays", p);
        w.SwapBuffers(frame, 0, 0, {});
    }
}

struct SRun
{
    int result = -1;
    double seconds = 0;
    uint32_t calls = 0;
    long long peakKiB = 0;      // anonymous resident memory at its peak during the load, beyond that before
    long long afterKiB = 0;     // the same once the load is done
    unsigned long long copied = 0;  // bytes the load's state writes copied
    double walkMs = 0;          // the state at a frame's last call, per walk
    unsigned long long walkCopied = 0;  // bytes copied per walk
};

// One load, and the walks, in this process (a fresh one: see Load).
SRun LoadHere(const std::string& path, bool es1, uint32_t frames)
{
    CTraceReader& reader = CTraceReader::Instance();
    FILE* sink = std::fopen("/dev/null", "w");
    reader.SetLog(sink, sink);
    SRun run;
    const long long before = CommittedMemoryKiB();
    const uint64_t copied = CopyOnWriteBytes();
    const SMeasuredLoad load = MeasuredLoad(path);
    run.copied = CopyOnWriteBytes() - copied;
    run.result = load.result;
    run.seconds = load.seconds;
    run.peakKiB = load.privatePeakDeltaKiB;
    run.afterKiB = CommittedMemoryKiB() - before;
    if (CTraceData* trace = reader.GetTraceData()) {
        run.calls = trace->GetCallCount();
        constexpr uint32_t kWalks = 50;
        const uint64_t walkCopied = CopyOnWriteBytes();
        const auto t0 = Clock::now();
        for (uint32_t i = 1; i <= kWalks; ++i) {
            const STraceFrame* frame = trace->GetFrame(i * (frames / kWalks) - 7);
            const int32_t last = frame ? int32_t(frame->endCall) - 1 : -1;
            if (es1) {
                SEs1State state;
                trace->GetEs1StateAtCall(last, &state);
            } else {
                SEs2State state;
                trace->GetEs2StateAtCall(last, &state);
            }
        }
        run.walkMs = Seconds(t0, Clock::now()) * 1e3 / kWalks;
        run.walkCopied = (CopyOnWriteBytes() - walkCopied) / kWalks;
    }
    return run;
}

// One load in a process started afresh (this program again, told the trace and a pipe to answer
// on). A forked child alone would start from the heap the writer left: its freed payload pages,
// still resident, take the load's first half MiB unseen, so the first load forked would pay what
// the later ones do not.
SRun Load(const char* self, const std::string& path, bool es1, uint32_t frames)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]), count = std::to_string(frames);
        execl(self, self, "--load", path.c_str(), es1 ? "1" : "0", count.c_str(), fd.c_str(), nullptr);
        _exit(127);
    }
    close(fds[1]);
    SRun run;
    if (child < 0 || read(fds[0], &run, sizeof run) != ssize_t(sizeof run))
        run = SRun();
    close(fds[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return run;
}

SRun BestOf(const char* self, const std::string& path, bool es1, uint32_t frames, int runs)
{
    SRun best = Load(self, path, es1, frames);
    for (int i = 1; i < runs; ++i)
        if (const SRun r = Load(self, path, es1, frames); r.seconds < best.seconds)
            best = r;
    return best;
}

void Report(const char* what, const SRun& r)
{
    const double calls = std::max(r.calls, 1u);
    std::printf("  %s: result %d, %u calls in %.3f s\n", what, r.result, r.calls, r.seconds);
    std::printf("    resident beyond the trace's mapping: after the load +%.2f MiB (%.0f B/call), at its peak "
                "+%.2f MiB (%.0f B/call)\n",
                r.afterKiB / 1024.0, r.afterKiB * 1024.0 / calls, r.peakKiB / 1024.0, r.peakKiB * 1024.0 / calls);
    std::printf("    the states' writes copied %.1f MiB (%.0f B/call); the state at a frame's last call: %.3f ms a "
                "walk, %.1f KiB copied a walk\n",
                r.copied / 1048576.0, r.copied / calls, r.walkMs, r.walkCopied / 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 6 && std::strcmp(argv[1], "--load") == 0) {
        const SRun run = LoadHere(argv[2], argv[3][0] == '1', uint32_t(std::atoi(argv[4])));
        const ssize_t written = write(std::atoi(argv[5]), &run, sizeof run);
        return written == ssize_t(sizeof run) ? 0 : 1;
    }
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return 1;
    self[length] = 0;
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const uint32_t frames = argc > 2 ? uint32_t(std::clamp(std::atoi(argv[2]), 100, 100000)) : 2000;
    const std::string path = TempDir() + "/bench_streamed_texture_" + std::to_string(getpid()) + ".xqft";
    std::printf("%u frames, each streaming a whole %ux%u RGBA level (250 KiB) into one texture; best of %d loads\n",
                frames, kWidth, kHeight, runs);
    bool ok = true;
    for (const bool es1 : {false, true}) {
        std::printf("== %s\n", es1 ? "ES 1.1" : "ES 2.0");
        SRun r[2], half[2];
        for (const bool subImage : {true, false}) {
            WriteStream(path, es1, subImage, frames);
            r[subImage] = BestOf(self, path, es1, frames, runs);
            WriteStream(path, es1, subImage, frames / 2);
            half[subImage] = BestOf(self, path, es1, frames / 2, runs);
            std::remove(path.c_str());
            ok = ok && r[subImage].result == 0 && half[subImage].result == 0;
        }
        Report("glTexSubImage2D of the whole level", r[1]);
        Report("glTexImage2D of each frame, whose level holds the call's bytes (the floor)", r[0]);
        // What a call adds past the load's fixed costs: the difference the second half of the frames
        // makes.
        auto perCall = [](const SRun& whole, const SRun& part) {
            return (whole.afterKiB - part.afterKiB) * 1024.0 / std::max<double>(whole.calls - part.calls, 1);
        };
        const double calls = std::max(r[1].calls, 1u);
        std::printf("  sub-image load: %.0f B/call beyond the trace's mapping after it (goal <= 64); beyond the "
                    "floor %+.0f B/call after it, %+.0f B/call at the peak\n",
                    r[1].afterKiB * 1024.0 / calls, (r[1].afterKiB - r[0].afterKiB) * 1024.0 / calls,
                    (r[1].peakKiB - r[0].peakKiB) * 1024.0 / calls);
        std::printf("  a call past the fixed costs (%u frames against %u): sub-image %.0f B, floor %.0f B; fixed "
                    "%.2f MiB, %.2f MiB\n",
                    frames, frames / 2, perCall(r[1], half[1]), perCall(r[0], half[0]),
                    (r[1].afterKiB - perCall(r[1], half[1]) * r[1].calls / 1024.0) / 1024.0,
                    (r[0].afterKiB - perCall(r[0], half[0]) * r[0].calls / 1024.0) / 1024.0);
    }
    return ok ? 0 : 1;
}
