#pragma once
// Loops whose turns the playback cannot bound (ShaderRunCost.h): a bound from a uniform or a varying,
// a while over a float, a counter the body resets. Hosts run them, and real applications write them
// (a blur over as many pixels as a varying says); a trace may hold one that never ends. Each such
// loop of the source the host is given gets a counter of its own that ends it after kGuardTurns
// turns, so that its run has a bound the draw check counts; the application's source, as the trace
// and the tracked state keep it, is not changed. A loop the counter cannot be added to (written by a
// macro, say) stays unbounded, and the draws of its program are refused.
#include "ShaderRunCost.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kGuardTurns = 256;

struct SGuardedSource
{
    std::string source;           // what the host is to compile
    std::vector<uint32_t> lines;  // the lines of the loops given a counter (empty: none, `source` as given)
    // What one run of `source` costs, when the guard read it with the front end (a source without
    // the word for or while has no loop a counter could go in and is not read).
    std::optional<SShaderRun> run;
};

// The source of a fragment (or vertex) shader with a counter in each loop whose turns have no
// bound; the source as given when every loop has one, or when a counter cannot be added to all.
// A counter goes in at a for or a while; a source without either word is given back as it is, unread.
SGuardedSource GuardedShaderSource(std::string_view source, bool fragment);
