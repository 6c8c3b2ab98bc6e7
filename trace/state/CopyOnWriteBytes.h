#pragma once
// The bytes the copies on write of the tracked states made on this thread so far: a table's slot
// arrays, key indexes and entries (ObjectTable.h), and the blocks of captured bytes a partial write
// makes anew (SharedBytes.h). A copy is made because a snapshot, a call record or another context's
// stored state shares what is written. What keeping the newest snapshot costs is the growth while a
// running state is updated, less the copies of tables made since that snapshot
// (UnsharedCopyBytes): the trace weighs that against the calls between snapshots.
#include <atomic>
#include <cstdint>

inline uint64_t& CopyOnWriteBytes()
{
    static thread_local uint64_t bytes = 0;
    return bytes;
}

// The snapshots' clock: a trace moves it on each time it takes a snapshot, and a table body or
// entry keeps the time it was made. One made since the newest snapshot is shared with none; a
// context's stored state shares it after each hand-over between contexts. Any trace's snapshot
// moves the clock, so a copy may count as shared when it is not: the error only ever overstates
// what a snapshot costs.
inline std::atomic<uint32_t>& SnapshotClock()
{
    static std::atomic<uint32_t> clock{1};
    return clock;
}
inline uint32_t SnapshotTime() { return SnapshotClock().load(std::memory_order_relaxed); }

// Of CopyOnWriteBytes, the copies of table bodies and entries made since the newest snapshot.
inline uint64_t& UnsharedCopyBytes()
{
    static thread_local uint64_t bytes = 0;
    return bytes;
}

// Counts a copy of a table body or entry made at time `made`.
inline void CountTableCopy(uint64_t bytes, uint32_t made)
{
    CopyOnWriteBytes() += bytes;
    if (made == SnapshotTime())
        UnsharedCopyBytes() += bytes;
}
