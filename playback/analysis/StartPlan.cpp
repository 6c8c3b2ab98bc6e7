#include "StartPlan.h"

namespace {

bool Refused(const SStartKnown& k, EStartWay way) { return (k.refused & WayBit(way)) != 0; }

// The pass before played the frame before from a whole start, as recorded, up to a call at or before
// this frame's first: the host holds what the application made, and only the rest is played.
bool GoesOnFromPass(const SStartKnown& k)
{
    const SPassLeft& p = k.passLeft;
    return p.frame != 0 && p.frame + 1 == k.frame && p.asRecorded && p.startWhole && !p.checkPending && p.end != 0 &&
           p.end <= k.firstCall && !Refused(k, EStartWay::FromPass);
}

} // namespace

SStartPlan PlanStart(const SStartKnown& k)
{
    if (!k.stateDirty)
        return {EStartWay::AsRecorded, k.frame, false, k.hostWhole, false};
    const bool covered = k.start == EStartImages::Covered;
    // A start wanted whole is rebuilt wherever the restore would leave a GPU-made image unfilled.
    const bool unfilled = k.wholeWanted && k.start != EStartImages::None;
    // A pass that draws otherwise than the recorded draws may leave pixels where they cover: the
    // host's verdict holds only for the recorded draws.
    if (covered && k.drawsAsRecorded && !unfilled) {
        if (k.covered == 0 && k.checkInPass && !Refused(k, EStartWay::CheckInPass))
            return {EStartWay::CheckInPass, k.frame, false, false, true};
        if (k.covered != 2 && !Refused(k, EStartWay::Checked))
            return {EStartWay::Checked, k.frame, false, true, true};
    }
    // A pass that skips a call of the frame (a clear, or the state a clear or a copy needs) may read
    // an image the recorded calls rewrite whole first: the start it draws over is the application's.
    const bool skipsRewrite = !k.everyCallPlayed && k.start != EStartImages::None;
    if (covered || unfilled || skipsRewrite || k.start == EStartImages::Read) {
        if (GoesOnFromPass(k))
            return {EStartWay::FromPass, k.frame - 1, false, true, false};
        const bool checkEarlier = k.unchecked > k.sound && k.unchecked < k.frame && k.checksMade < kMaxEarlierChecks;
        // The nearest start serves: a near one, or an earlier frame's once checked (not for a pass
        // that skips calls: it may draw from the images a near start lacks).
        if (k.everyCallPlayed && k.nearFrom > k.sound && k.nearFrom < k.frame && !Refused(k, EStartWay::Near) &&
            (!checkEarlier || k.nearFrom > k.unchecked)) {
            // Whole once the frame rewrote what the replay left unfilled (Covered: at the pass's verdict).
            const bool whole = k.nearStart == EStartImages::None || k.nearStart == EStartImages::Rewritten;
            return {EStartWay::Near, k.nearFrom, false, whole, k.nearStart == EStartImages::Covered};
        }
        if (checkEarlier)
            return {EStartWay::Rebuilt, k.unchecked, true, true, false};
        const bool fromKept = k.kept != 0 && k.sound == k.kept;
        return {fromKept ? EStartWay::FromKept : EStartWay::Rebuilt, k.sound, false, true, false};
    }
    // An image the frame leaves unread (Unread) is restored unfilled, and stays so at its end.
    const bool whole = k.start == EStartImages::None || k.start == EStartImages::Rewritten;
    return {EStartWay::AsRecorded, k.frame, false, whole, false, k.start != EStartImages::None};
}

std::string HowBrought(uint32_t frame, const SStartPlan& plan)
{
    const std::string said = "Frame " + std::to_string(frame);
    const std::string from = " frame " + std::to_string(plan.from);
    switch (plan.way) {
    case EStartWay::AsRecorded: return said + " restored as recorded";
    case EStartWay::CheckInPass:
    case EStartWay::Checked:
        return said +
               " restored as recorded, its GPU-made images checked on the host as drawn over before they are read";
    case EStartWay::FromPass: return said + " rebuilt by replaying from" + from + ", which the pass before played";
    case EStartWay::FromKept: return said + " rebuilt by replaying from" + from + ", whose start came from kept images";
    case EStartWay::Near:
        return said + " rebuilt by replaying from" + from + ", whose start lacks only images the frame does not draw from";
    case EStartWay::Rebuilt: break;
    }
    return said + " rebuilt by replaying from" + from;
}
