#pragma once
// How the analysis brings a frame's start to the host, decided in one place before the frame plays:
// from what is known then (the frame's start class, the host checks made, the kept images, what the
// last pass left on the host and how its frame was brought, the coming pass) to one way and the
// frame it starts from. Deciding asks nothing of the host or the trace; CAnalysisPlayback gathers
// what is known, carries the plan out and, when the host refuses a way, plans again knowing that.
#include "StartImages.h"

#include <cstdint>
#include <string>

enum class EStartWay : uint8_t
{
    AsRecorded,  // the frame's recorded state sent as it stands
    CheckInPass, // as recorded, the draws covering GPU-made images checked by the pass that draws the frame
    Checked,     // as recorded, after those draws were played once and found covering on the host
    FromPass,    // the pass before played frame `from` (the one before) as recorded: the rest of it is played
    FromKept,    // replayed from frame `from`, its start sent from the images kept there
    Rebuilt,     // replayed from frame `from`, its start restored as recorded
    // Replayed from frame `from`, its start restored as recorded though it lacks GPU-made images:
    // nothing the frame reads comes from them (SNearStart); the replay checks its covering draws.
    Near,
};

// What the last pass left on the host.
struct SPassLeft
{
    uint32_t frame = 0;        // the frame it played; 0 when none (or another trace's, or the host started over)
    uint32_t end = 0;          // the first call it did not play; 0 when it changed the host otherwise
    bool asRecorded = false;   // it played the frame's calls as recorded: no window shown, no draw changed or left out
    bool startWhole = false;   // its frame's start held every GPU-made image as the application made it
    bool checkPending = false; // a host check it made reached no verdict
};

struct SStartKnown
{
    uint32_t frame = 0;
    uint32_t firstCall = 0; // the number of the frame's first call
    // The ES copies no longer say that the host holds the frame's start (a move to a frame, or a pass
    // that played calls); when false the host holds the start the last plan brought, whole or not.
    bool stateDirty = true;
    bool hostWhole = false;
    // The frame's start class; a frame drawn into a pbuffer counts as Read (no restore makes one).
    EStartImages start = EStartImages::None;
    uint8_t covered = 0;         // the host check of the frame's covering draws: 0 not made, 1 covered, 2 not
    bool drawsAsRecorded = true; // the coming pass plays the frame's draws as recorded
    bool everyCallPlayed = true; // the coming pass skips none of the frame's calls
    bool checkInPass = false;    // a pass follows the restore at once, and can make the host check
    SPassLeft passLeft;
    uint32_t kept = 0; // the latest frame up to `frame` whose images are kept; 0 when none
    // The latest frame before `frame`, after `kept` (or 1), whose start the restore gives whole (it
    // holds no GPU-made image, rewrites each before reading it, or was checked covering them); `kept`
    // (or 1) when none is.
    uint32_t sound = 1;
    // The latest frame after `sound` a replay may start from though its start is not whole
    // (FindNearStart); 0 when none. `nearStart`: the frame's own start over what that replay leaves
    // unfilled (Covered: the pass checks the draws).
    uint32_t nearFrom = 0;
    EStartImages nearStart = EStartImages::Read;
    uint32_t unchecked = 0;  // the latest frame between `sound` and `frame` whose covering draws are not checked yet
    uint32_t checksMade = 0; // checks of earlier frames this restore has made
    uint8_t refused = 0;     // the ways the host refused this restore (bit 1 << EStartWay)
    // The caller wants the start itself as the application had it (a probe of the host's state
    // there), not only what the frame draws: an image the frame rewrites or leaves unread counts.
    bool wholeWanted = false;
};

struct SStartPlan
{
    EStartWay way = EStartWay::AsRecorded;
    uint32_t from = 0;      // the frame the way starts from (the frame itself unless replayed)
    bool checkFrom = false; // Rebuilt: frame `from`'s covering draws are checked on the host first
    // The start brought holds every GPU-made image as the application made it, so that the next frame
    // may go on from the pass over this one (CheckInPass: once the pass finds them covered).
    bool whole = false;
    // The way holds only while the pass plays the frame's draws as recorded: re-checked as it starts.
    bool needsRecordedDraws = false;
    // The way holds only while the pass skips none of the frame's calls: re-checked as it starts.
    bool needsEveryCall = false;

    bool operator==(const SStartPlan&) const = default;
};

// A chain of frames that fail the host check is not searched: a check costs about a frame.
inline constexpr uint32_t kMaxEarlierChecks = 2;

constexpr uint8_t WayBit(EStartWay way) { return uint8_t(1u << uint8_t(way)); }

SStartPlan PlanStart(const SStartKnown& known);

// The Output's line on how `frame` was brought by the plan.
std::string HowBrought(uint32_t frame, const SStartPlan& plan);
