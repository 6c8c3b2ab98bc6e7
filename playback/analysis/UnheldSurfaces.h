#pragma once
// Surfaces a frame uses that no restore can make: the tracked EGL state keeps window
// surfaces only, so a pbuffer made in an earlier frame exists on the host only where its making was
// replayed.
#include <cstdint>
#include <vector>

class CTraceData;

// Per frame (1-based; 0 unused): the earliest frame that made a surface the frame names in a call
// played on the host (makes current, binds to a texture, destroys ...) while its tracked state does
// not hold it; 0 when the frame names only surfaces its state holds or that it made itself. A replay
// must start at or before that frame.
std::vector<uint32_t> UnheldSurfaceMakers(CTraceData& trace);
