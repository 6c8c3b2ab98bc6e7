#pragma once
// When a rebuild reads back the GPU-made images at a frame start it passes, to keep them. Each read
// is time the replay alone would not spend: a read comes only after the replay has run, since the
// one before, the read's cost over a small share (the costs measured as the rebuild goes), and only
// when the frames the rest of the rebuild would keep at that pace still fit the budget beside it.
// A read refused is not made up for later: the reads never bunch.
#include <cstddef>
#include <cstdint>

class CKeepPacing
{
public:
    // The most the reads may take, as a share of the replay's time.
    static constexpr double kShare = 0.03;
    // What a byte is taken to cost before a read has been timed: a slow host's read-back.
    static constexpr double kGuessSecondsPerByte = 5e-9;

    // `secondsPerByte`: what reads cost in earlier rebuilds (0 when none was timed); `totalCalls`:
    // the calls the rebuild replays.
    CKeepPacing(double secondsPerByte, uint32_t totalCalls);

    // Whether reading `bytes` now, after `replayed` seconds spent replaying `played` calls, keeps the
    // reads' time within kShare of the replay's, and leaves room in `budget` for the frames the rest
    // of the rebuild would keep at this pace, its own frame's start among them.
    bool Worth(double replayed, uint32_t played, size_t bytes, size_t budget) const;
    // Counts a read of `bytes` that took `seconds`, made after `replayed` seconds of replay.
    void Read(double replayed, size_t bytes, double seconds);

    double ReadSeconds() const { return m_readSeconds; }
    // The cost of a byte read: measured when a read was timed, else what the caller gave or the guess.
    double SecondsPerByte() const;

private:
    double m_knownSecondsPerByte;
    uint32_t m_totalCalls;
    double m_readSeconds = 0;
    double m_lastReadAt = 0;  // the replay's seconds at the last read
    uint64_t m_readBytes = 0;
};
