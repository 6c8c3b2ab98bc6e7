#include "KeepPacing.h"

#include <algorithm>

CKeepPacing::CKeepPacing(double secondsPerByte, uint32_t totalCalls)
    : m_knownSecondsPerByte(secondsPerByte > 0 ? secondsPerByte : 0), m_totalCalls(totalCalls)
{
}

double CKeepPacing::SecondsPerByte() const
{
    if (m_readBytes > 0 && m_readSeconds > 0)
        return m_readSeconds / double(m_readBytes);
    return m_knownSecondsPerByte > 0 ? m_knownSecondsPerByte : kGuessSecondsPerByte;
}

bool CKeepPacing::Worth(double replayed, uint32_t played, size_t bytes, size_t budget) const
{
    if (bytes == 0 || played == 0 || replayed <= 0)
        return false;
    const double cost = double(bytes) * SecondsPerByte();
    // What the share of the replay so far leaves after the reads made.
    const double surplus = kShare * replayed - m_readSeconds;
    if (cost <= 0 || cost > surplus)
        return false;
    const uint32_t left = played < m_totalCalls ? m_totalCalls - played : 0;
    // The reads the rest of the replay leaves room for at this pace, and the frame's own start.
    const double later = kShare * replayed / double(played) * double(left) / cost + 1;
    // Its turn: the replay since the last read paid for it, or the reads the surplus pays for, spread
    // evenly over the calls left, put one here (when the budget holds them all beside the others).
    if (cost <= kShare * (replayed - m_lastReadAt))
        return double(bytes) * (1 + later) <= double(budget);
    const double extra = surplus / cost;
    const uint32_t since = played > m_lastReadPlayed ? played - m_lastReadPlayed : 0;
    return double(since) * extra >= double(left) && double(bytes) * (1 + later + extra) <= double(budget);
}

void CKeepPacing::Read(double replayed, uint32_t played, size_t bytes, double seconds)
{
    m_lastReadAt = replayed;
    m_lastReadPlayed = played;
    if (seconds < 0)
        seconds = 0;
    // The first read timed sets the rate as it comes; the ones after it can only raise it so far.
    if (m_readBytes > 0 && m_readSeconds > 0)
        seconds = std::min(seconds, kStall * double(bytes) * SecondsPerByte());
    m_readBytes += bytes;
    m_readSeconds += seconds;
}
