// The pacing of a rebuild's read-backs: whatever a frame and a read cost, the reads take at most a
// few per cent of the replay's time, they are spread over the rebuild rather than bunched at its
// start, and the frames kept fit the budget.
#include "analysis/KeepPacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

struct SRun
{
    std::vector<uint32_t> kept;  // the frames read back
    double replayed = 0, read = 0;
};

// A rebuild over `frames` frames of `calls` calls each taking `frameSeconds`, whose images of
// `bytes` take `secondsPerByte` to read; the pacing asked at each frame start after the first. The
// reads at the frame starts in `stalled` take a hundred times as long (the host preempted them).
SRun Rebuild(uint32_t frames, double frameSeconds, size_t bytes, double secondsPerByte, size_t budget,
             double knownSecondsPerByte = 0, std::initializer_list<uint32_t> stalled = {})
{
    constexpr uint32_t calls = 40;
    CKeepPacing pacing(knownSecondsPerByte, frames * calls);
    SRun run;
    for (uint32_t f = 1; f < frames; ++f) {
        run.replayed += frameSeconds;
        if (pacing.Worth(run.replayed, f * calls, bytes, budget)) {
            const bool stall = std::find(stalled.begin(), stalled.end(), f + 1) != stalled.end();
            pacing.Read(run.replayed, f * calls, bytes, double(bytes) * secondsPerByte * (stall ? 100 : 1));
            run.kept.push_back(f + 1);
        }
    }
    run.replayed += frameSeconds;
    run.read = pacing.ReadSeconds();
    return run;
}

TEST(KeepPacing, ReadsStayWithinTheirShareAndSpreadOverTheRebuild)
{
    constexpr size_t kBytes = 768 << 10, kRoomy = size_t(4) << 30;
    struct SCase
    {
        const char* what;
        double frameSeconds, secondsPerByte;
        size_t fewest, most;  // frames kept of 3,000
    };
    const SCase cases[] = {
        {"a read as costly as a frame", 2e-3, 2e-3 / kBytes, 80, 90},
        {"a read a tenth of a frame", 2e-3, 2e-4 / kBytes, 700, 900},
        {"a read ten frames long", 2e-3, 2e-2 / kBytes, 8, 9},
        {"a read far longer than the rebuild", 1e-5, 1.0 / kBytes, 0, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const SRun run = Rebuild(3000, c.frameSeconds, kBytes, c.secondsPerByte, kRoomy);
        EXPECT_LE(run.read, CKeepPacing::kShare * run.replayed * (1 + 1e-9));  // (a read ten frames long: equal)
        EXPECT_GE(run.kept.size(), c.fewest);
        EXPECT_LE(run.kept.size(), c.most);
        // Evenly spaced: no gap more than twice the mean one, and the last read near the end.
        if (run.kept.size() < 2)
            continue;
        const double mean = 3000.0 / double(run.kept.size());
        for (size_t i = 1; i < run.kept.size(); ++i)
            EXPECT_LE(run.kept[i] - run.kept[i - 1], 2 * mean + 1) << "after frame " << run.kept[i - 1];
        EXPECT_GE(run.kept.back(), 3000 - 2 * mean);
    }
}

// A read the host stalled, in the middle of the rebuild or near its end, leaves no long stretch
// without reads after it: the frames after it are still a few steps from a kept one.
TEST(KeepPacing, AStalledReadLeavesNoLongGap)
{
    constexpr size_t kBytes = 768 << 10;
    constexpr double kRate = 2e-4 / kBytes;
    const SRun even = Rebuild(3000, 2e-3, kBytes, kRate, size_t(4) << 30);
    ASSERT_GT(even.kept.size(), 100u);
    const auto near = [&](uint32_t f) {  // the kept frame at or after f
        return *std::lower_bound(even.kept.begin(), even.kept.end(), f);
    };
    const SRun run = Rebuild(3000, 2e-3, kBytes, kRate, size_t(4) << 30, 0, {near(1500), near(2965)});
    const double mean = 3000.0 / double(even.kept.size());
    for (size_t i = 1; i < run.kept.size(); ++i)
        EXPECT_LE(run.kept[i] - run.kept[i - 1], 3 * mean) << "after frame " << run.kept[i - 1];
    EXPECT_GE(run.kept.back(), 3000 - 3 * mean);
}

// Before any read was timed the guess stands for the cost; an earlier rebuild's figure replaces it.
TEST(KeepPacing, AnEarlierRebuildsFigureReplacesTheGuess)
{
    CKeepPacing fresh(0, 100);
    EXPECT_EQ(fresh.SecondsPerByte(), CKeepPacing::kGuessSecondsPerByte);
    CKeepPacing known(1e-9, 100);
    EXPECT_EQ(known.SecondsPerByte(), 1e-9);
    known.Read(1.0, 10, 1000, 4e-6);
    EXPECT_DOUBLE_EQ(known.SecondsPerByte(), 4e-9);
    // A read cheaper than the guess lets the first read come sooner.
    EXPECT_LT(Rebuild(3000, 1e-3, 1 << 20, 1e-10, size_t(1) << 30, 1e-10).kept.front(),
              Rebuild(3000, 1e-3, 1 << 20, 1e-10, size_t(1) << 30).kept.front());
}

// A budget that holds few frames: the reads wait until the rest of the rebuild leaves room for what
// it would keep at the same pace, so the frames kept lie nearest the rebuilt one and all fit.
TEST(KeepPacing, ATightBudgetKeepsTheFramesNearestTheEnd)
{
    constexpr size_t kBytes = 1 << 20;
    constexpr double kRate = 2e-4 / kBytes;
    const SRun roomy = Rebuild(3000, 2e-3, kBytes, kRate, size_t(4) << 30, kRate);
    const SRun tight = Rebuild(3000, 2e-3, kBytes, kRate, 20 * kBytes, kRate);
    ASSERT_FALSE(tight.kept.empty());
    EXPECT_LT(roomy.kept.front(), 100u);
    EXPECT_GT(tight.kept.front(), 2500u);
    EXPECT_LE(tight.kept.size() + 1, 20u);  // with the rebuilt frame's own start
    EXPECT_LE(tight.read, CKeepPacing::kShare * tight.replayed);
    EXPECT_TRUE(Rebuild(3000, 2e-3, kBytes, kRate, kBytes, kRate).kept.empty());
}

// A first frame that costs far more than all the others together (it uploads and compiles everything)
// pays for more reads than the one after it: they are spread over the rest of the rebuild, so that
// a step back lands a few frames after a kept one, not behind the costly frame.
TEST(KeepPacing, ACostlyFirstFramesShareIsSpreadOverTheRest)
{
    constexpr uint32_t kFrames = 60, kCalls = 40;
    constexpr size_t kBytes = 1 << 20;
    constexpr double kFrame = 2e-3, kRead = 4e-3;
    CKeepPacing pacing(kRead / kBytes, kFrames * kCalls);
    std::vector<uint32_t> kept;
    double replayed = 0.5;  // the first frame: four times what the others take together
    for (uint32_t f = 1; f < kFrames; ++f) {
        if (f > 1)
            replayed += kFrame;
        if (pacing.Worth(replayed, f * kCalls, kBytes, size_t(1) << 30)) {
            pacing.Read(replayed, f * kCalls, kBytes, kRead);
            kept.push_back(f + 1);
        }
    }
    EXPECT_LE(pacing.ReadSeconds(), CKeepPacing::kShare * (replayed + kFrame) * (1 + 1e-9));
    ASSERT_GE(kept.size(), 3u);
    EXPECT_EQ(kept.front(), 2u);  // right after the costly frame
    const double mean = double(kFrames) / double(kept.size());
    for (size_t i = 1; i < kept.size(); ++i)
        EXPECT_LE(kept[i] - kept[i - 1], 2 * mean + 1) << "after frame " << kept[i - 1];
    EXPECT_GE(kept.back(), kFrames - 2 * mean);
}

} // namespace
