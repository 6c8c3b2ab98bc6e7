#pragma once
// How fast the host runs shaders, in the operations ShaderRunCost.h counts, a second. Measured once
// a process by drawing a shader of known cost into a pbuffer of a context of its own (the
// application's contexts keep every binding and setting), and kept in the user's cache folder for
// the renderer, so that later runs take the figure from there.
#include "HostTables.h"

#include <string>
#include <string_view>

// The host's operations a second; kAssumedOperationsPerSecond when it cannot be measured (no
// current context, no pbuffer).
double HostOperationsPerSecond(SEs2Host& gl);

// The figure measured in this process: a cached one may have been measured on a busy host or under
// an instrumenting tool, and would refuse draws this host runs in time. When the process's figure
// came from the cache, measures once and keeps the new figure (in the cache too); otherwise returns
// the process's figure. Called before a draw is refused.
double HostSpeedMeasuredHere(SEs2Host& gl);

// The figure a cache text (lines of "figure<TAB>renderer") keeps for `renderer`; 0 for none, or one
// no host could run.
double KeptHostSpeed(std::string_view text, std::string_view renderer);

// The cache text with `figure` kept for `renderer` (its line replaced, other renderers' kept).
std::string WithHostSpeed(std::string_view text, std::string_view renderer, double figure);
