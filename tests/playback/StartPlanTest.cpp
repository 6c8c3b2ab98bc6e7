// How a frame's start is brought: one row per way, and per reason a way is refused.
#include "analysis/StartPlan.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <ostream>

// Gives gtest a readable form for a plan, so a failed EXPECT_EQ on two plans prints the way as its
// integer value, the frame it starts from and each flag that is set, in place of raw bytes.
void PrintTo(const SStartPlan& p, std::ostream* os)
{
    *os << "way " << int(p.way) << " from " << p.from << (p.checkFrom ? " checked first" : "")
        << (p.whole ? " whole" : "") << (p.needsRecordedDraws ? " while drawn as recorded" : "")
        << (p.needsEveryCall ? " while every call plays" : "");
}

namespace {

using W = EStartWay;
using S = EStartImages;

// Frame 5 (first call 50) of a trace: a start that reads GPU-made images, the pass before having played
// frame 4 as recorded from a whole start, up to call 48; no kept images, frame 1 the only sound start.
SStartKnown Known()
{
    // Every row starts from this state. The first call is 50, and the pass before ended at call
    // 48, which is not past it. The refusing rows below show that the pass's startWhole and
    // asRecorded are set here and checkPending is clear. Each of those rows flips one of them, or
    // moves the frame or end, to take FromPass away.
    SStartKnown k;
    k.frame = 5;
    k.firstCall = 50;
    k.start = S::Read;
    // The refusing rows set the pass's frame to 3, its end to 0 or 51, and startWhole, asRecorded
    // or checkPending. With no change at all, this pass alone yields FromPass from frame 4.
    k.passLeft = {4, 48, true, true, false};
    return k;
}

// One case of the table. It applies `change` to the baseline from Known() and expects exactly
// `plan`. `what` is streamed with a failure to say which case broke.
struct SRow
{
    const char* what;
    std::function<void(SStartKnown&)> change;
    // Rows that give a sixth value set the member after needsRecordedDraws. Rows that give fewer
    // leave the rest at their defaults.
    SStartPlan plan; // way, from, checkFrom, whole, needsRecordedDraws
};

TEST(StartPlan, EachWayAndEachReasonToRefuseOne)
{
    // Many lambdas chain assignments with the comma operator or `a = b = 3`, so each change stays
    // a single expression. Rows that reset passLeft to {} do so because otherwise the pass before
    // would win; the "serves sooner than a near start" row shows that. Compare covered = 1, which
    // yields Checked, with covered = 2, which falls back to FromPass 4. Likewise, Rewritten alone
    // plays as recorded with the sixth flag set, while Rewritten with everyCallPlayed false falls
    // back to the pass.
    const SRow rows[] = {
        // The ways.
        {"nothing GPU-made at the start",
         [](SStartKnown& k) { k.start = S::None; },
         {W::AsRecorded, 5, false, true, false}},
        {"every image rewritten before it is read",
         [](SStartKnown& k) { k.start = S::Rewritten; },
         {W::AsRecorded, 5, false, true, false, true}},
        {"the pass before played the frame before", [](SStartKnown&) {}, {W::FromPass, 4, false, true, false}},
        {"covering draws, checked by the pass",
         [](SStartKnown& k) { k.start = S::Covered, k.checkInPass = true; },
         {W::CheckInPass, 5, false, false, true}},
        {"covering draws, checked before the pass",
         [](SStartKnown& k) { k.start = S::Covered; },
         {W::Checked, 5, false, true, true}},
        {"covering draws found covering before",
         [](SStartKnown& k) { k.start = S::Covered, k.covered = 1, k.checkInPass = true; },
         {W::Checked, 5, false, true, true}},
        {"images kept at the latest sound start",
         [](SStartKnown& k) { k.passLeft = {}, k.kept = k.sound = 3; },
         {W::FromKept, 3, false, true, false}},
        {"images kept at the frame itself",
         [](SStartKnown& k) { k.passLeft = {}, k.kept = k.sound = 5; },
         {W::FromKept, 5, false, true, false}},
        {"a sound start after the kept images",
         [](SStartKnown& k) { k.passLeft = {}, k.kept = 2, k.sound = 3; },
         {W::Rebuilt, 3, false, true, false}},
        {"an earlier frame to check first",
         [](SStartKnown& k) { k.passLeft = {}, k.sound = 2, k.unchecked = 4; },
         {W::Rebuilt, 4, true, true, false}},
        {"a near start whose unfilled images the frame does not read",
         [](SStartKnown& k) { k.passLeft = {}, k.nearFrom = 3, k.nearStart = S::None; },
         {W::Near, 3, false, true, false}},
        {"a near start, the frame's draws over what it leaves unfilled checked by the pass",
         [](SStartKnown& k) { k.passLeft = {}, k.nearFrom = 4, k.nearStart = S::Covered; },
         {W::Near, 4, false, false, true}},
        {"a near start whose unfilled images the frame leaves unread",
         [](SStartKnown& k) { k.passLeft = {}, k.nearFrom = 3, k.nearStart = S::Unread; },
         {W::Near, 3, false, false, false}},
        {"the host holds the start already, as the last plan brought it",
         [](SStartKnown& k) { k.stateDirty = false, k.hostWhole = false; },
         {W::AsRecorded, 5, false, false, false}},
        // Reasons to refuse a way.
        {"an image left unread stays unfilled",
         [](SStartKnown& k) { k.start = S::Unread; },
         {W::AsRecorded, 5, false, false, false, true}},
        {"a skipped call (a clear) may read an image the frame rewrites",
         [](SStartKnown& k) { k.start = S::Rewritten, k.everyCallPlayed = false; },
         {W::FromPass, 4, false, true, false}},
        {"a skipped call may read an image the frame leaves unread",
         [](SStartKnown& k) { k.passLeft = {}, k.start = S::Unread, k.everyCallPlayed = false; },
         {W::Rebuilt, 1, false, true, false}},
        {"a skipped call, nothing GPU-made at the start",
         [](SStartKnown& k) { k.start = S::None, k.everyCallPlayed = false; },
         {W::AsRecorded, 5, false, true, false}},
        {"a draw-changing option: no check",
         [](SStartKnown& k) { k.start = S::Covered, k.drawsAsRecorded = false; },
         {W::FromPass, 4, false, true, false}},
        {"a check that found a marker",
         [](SStartKnown& k) { k.start = S::Covered, k.covered = 2, k.checkInPass = true; },
         {W::FromPass, 4, false, true, false}},
        {"the check in the pass refused by the host",
         [](SStartKnown& k) { k.start = S::Covered, k.checkInPass = true, k.refused = WayBit(W::CheckInPass); },
         {W::Checked, 5, false, true, true}},
        {"the check before the pass failed on the host",
         [](SStartKnown& k) { k.start = S::Covered, k.refused = WayBit(W::Checked); },
         {W::FromPass, 4, false, true, false}},
        {"an unsound start before the pass",
         [](SStartKnown& k) { k.passLeft.startWhole = false; },
         {W::Rebuilt, 1, false, true, false}},
        {"a pass that drew otherwise",
         [](SStartKnown& k) { k.passLeft.asRecorded = false; },
         {W::Rebuilt, 1, false, true, false}},
        {"a pending check",
         [](SStartKnown& k) { k.passLeft.checkPending = true; },
         {W::Rebuilt, 1, false, true, false}},
        {"a pass over another frame",
         [](SStartKnown& k) { k.passLeft.frame = 3; },
         {W::Rebuilt, 1, false, true, false}},
        {"a pass that cleared a frame without draws",
         [](SStartKnown& k) { k.passLeft.end = 0; },
         {W::Rebuilt, 1, false, true, false}},
        {"a pass that ended past the frame's start",
         [](SStartKnown& k) { k.passLeft.end = 51; },
         {W::Rebuilt, 1, false, true, false}},
        {"going on from the pass failed",
         [](SStartKnown& k) { k.refused = WayBit(W::FromPass); },
         {W::Rebuilt, 1, false, true, false}},
        {"no kept image within the budget",
         [](SStartKnown& k) { k.passLeft = {}, k.sound = 3; },
         {W::Rebuilt, 3, false, true, false}},
        {"a start wanted whole, its images rewritten before they are read",
         [](SStartKnown& k) { k.start = S::Rewritten, k.wholeWanted = true; },
         {W::FromPass, 4, false, true, false}},
        {"a start wanted whole, an image left unread",
         [](SStartKnown& k) { k.passLeft = {}, k.start = S::Unread, k.wholeWanted = true; },
         {W::Rebuilt, 1, false, true, false}},
        {"a start wanted whole: covering draws are no reason to leave it unfilled",
         [](SStartKnown& k) { k.passLeft = {}, k.start = S::Covered, k.covered = 1, k.wholeWanted = true; },
         {W::Rebuilt, 1, false, true, false}},
        {"a start wanted whole without GPU-made images",
         [](SStartKnown& k) { k.start = S::None, k.wholeWanted = true; },
         {W::AsRecorded, 5, false, true, false}},
        {"the pass before serves sooner than a near start",
         [](SStartKnown& k) { k.nearFrom = 3, k.nearStart = S::None; },
         {W::FromPass, 4, false, true, false}},
        {"a near start's replay found a draw not covering",
         [](SStartKnown& k) { k.passLeft = {}, k.nearFrom = 3, k.refused = WayBit(W::Near); },
         {W::Rebuilt, 1, false, true, false}},
        {"a sound start after the near one",
         [](SStartKnown& k) { k.passLeft = {}, k.sound = 3, k.nearFrom = 2, k.nearStart = S::None; },
         {W::Rebuilt, 3, false, true, false}},
        {"an earlier frame to check after the near start",
         [](SStartKnown& k) { k.passLeft = {}, k.nearFrom = 3, k.nearStart = S::None, k.unchecked = 4; },
         {W::Rebuilt, 4, true, true, false}},
        {"two earlier checks made already",
         [](SStartKnown& k) { k.passLeft = {}, k.sound = 2, k.unchecked = 3, k.checksMade = kMaxEarlierChecks; },
         {W::Rebuilt, 2, false, true, false}},
    };
    // Each row gets a fresh copy of the baseline, so one row's change never leaks into the next.
    for (const SRow& row : rows) {
        SStartKnown k = Known();
        row.change(k);
        EXPECT_EQ(PlanStart(k), row.plan) << row.what;
    }
}

// The Output's lines, as the sequence checks and the dock's users read them.
TEST(StartPlan, EachWaySaysHowTheFrameCame)
{
    // Plans are built with their leading members only. CheckInPass and Checked are expected to
    // read the same sentence. The Rebuilt row sets checkFrom, yet its text names no check.
    const std::pair<SStartPlan, const char*> rows[] = {
        {{W::AsRecorded, 7}, "Frame 7 restored as recorded"},
        {{W::CheckInPass, 7},
         "Frame 7 restored as recorded, its GPU-made images checked on the host as drawn over before they are read"},
        {{W::Checked, 7},
         "Frame 7 restored as recorded, its GPU-made images checked on the host as drawn over before they are read"},
        {{W::FromPass, 6}, "Frame 7 rebuilt by replaying from frame 6, which the pass before played"},
        {{W::FromKept, 3}, "Frame 7 rebuilt by replaying from frame 3, whose start came from kept images"},
        {{W::Near, 4},
         "Frame 7 rebuilt by replaying from frame 4, whose start lacks only images the frame does not draw from"},
        {{W::Rebuilt, 1, true}, "Frame 7 rebuilt by replaying from frame 1"},
    };
    // HowBrought takes the frame being brought, 7 here, apart from the plan, whose `from` is the
    // frame the replay starts at.
    for (const auto& [plan, said] : rows)
        EXPECT_EQ(HowBrought(7, plan), said);
}

} // namespace
