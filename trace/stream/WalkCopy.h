#pragma once
// While a load walks a mapped trace's records on this thread, its window is a copy of the run of
// records it is in (MemoryManager::ReadRunsFrom), read a moment ago and still in the CPU cache. A
// call's captured bytes point into the mapping, whose pages the walk never touched: the effects
// applied as the call loads (a sub-image written into its tracked texture, a buffer's sub-data)
// read them from the copy instead, where it holds them whole, and spare the mapping's first-touch
// faults and cache misses. What they keep points into the mapping as before.
#include <cstdint>

struct SWalkCopy
{
    uintptr_t mapped = 0;  // the mapped address of the copy's first byte
    const uint8_t* copy = nullptr;
    uint64_t size = 0;
};

// This thread's copy; empty outside a walk (the stream keeps it, and empties it when its window
// moves off the copy or the walk ends).
SWalkCopy& ThisThreadWalkCopy();

// The copy of the n mapped bytes at p while the walk's copy holds them all, else p.
inline const uint8_t* WalkCopyOf(const uint8_t* p, uint64_t n)
{
    const SWalkCopy& walk = ThisThreadWalkCopy();
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    if (!walk.copy || !p || at < walk.mapped || n > walk.size || at - walk.mapped > walk.size - n)
        return p;
    return walk.copy + (at - walk.mapped);
}
