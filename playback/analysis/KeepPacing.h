#pragma once
// When a rebuild reads back the GPU-made images at a frame start it passes, to keep them. Each read
// is time the replay alone would not spend: the reads together stay within a small share of the
// replay's time so far (the costs measured as the rebuild goes), and a read comes when the replay
// has run, since the one before, the read's cost over that share, or when what the share leaves
// over (a costly stretch, such as a first frame that uploads and compiles everything, pays for more
// reads than its own) spread evenly over the calls left comes to this read: the frames a user steps
// back to after the rebuild then lie a few frames from a kept one, not behind that costly stretch.
// Only when the frames the rest of the rebuild would keep at that pace still fit the budget beside
// it. The reads never bunch. A read the host stalled (a busy machine preempting the process) counts
// as at most kStall times what the reads before it cost a byte: charged in full, one stall near the
// end would leave no read for the rest of the rebuild.
#include <cstddef>
#include <cstdint>

class CKeepPacing
{
public:
    // The most the reads may take, as a share of the replay's time.
    static constexpr double kShare = 0.03;
    // What a byte is taken to cost before a read has been timed: a slow host's read-back.
    static constexpr double kGuessSecondsPerByte = 5e-9;
    // The most a read counts, as a multiple of what the reads timed before it cost a byte.
    static constexpr double kStall = 2;

    // `secondsPerByte`: what reads cost in earlier rebuilds (0 when none was timed); `totalCalls`:
    // the calls the rebuild replays.
    CKeepPacing(double secondsPerByte, uint32_t totalCalls);

    // Whether reading `bytes` now, after `replayed` seconds spent replaying `played` calls, keeps the
    // reads' time within kShare of the replay's, comes at its turn, and leaves room in `budget` for
    // the frames the rest of the rebuild would keep at this pace, its own frame's start among them.
    bool Worth(double replayed, uint32_t played, size_t bytes, size_t budget) const;
    // Counts a read of `bytes` that took `seconds`, made after `replayed` seconds replaying `played`
    // calls.
    void Read(double replayed, uint32_t played, size_t bytes, double seconds);

    double ReadSeconds() const { return m_readSeconds; }
    // The cost of a byte read: measured when a read was timed, else what the caller gave or the guess.
    double SecondsPerByte() const;

private:
    double m_knownSecondsPerByte;
    uint32_t m_totalCalls;
    double m_readSeconds = 0;
    double m_lastReadAt = 0;        // the replay's seconds at the last read
    uint32_t m_lastReadPlayed = 0;  // the calls played by then
    uint64_t m_readBytes = 0;
};
