#pragma once
// The bytes the copies on write of the tracked states made on this thread so far: a table's slot
// arrays, key indexes and entries (ObjectTable.h), and the blocks of captured bytes a partial write
// makes anew (SharedBytes.h). A copy is made only because a snapshot (or a call record) shares what
// is written, so the growth while a running state is updated is what keeping its last snapshot
// costs: the trace weighs that against the calls between snapshots.
#include <cstdint>

inline uint64_t& CopyOnWriteBytes()
{
    static thread_local uint64_t bytes = 0;
    return bytes;
}
