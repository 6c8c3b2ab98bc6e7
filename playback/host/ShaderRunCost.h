#pragma once
// What a draw costs the host to run its shaders, as opposed to compiling them (ShaderCost.h): the
// host runs the fragment shader once for every pixel the draw covers and the vertex shader once for
// every vertex, and a run goes round every loop as often as its bounds say. A source of 150 bytes,
// two nested loops of 255 around a sin(), passes every limit of its text and keeps the host busy
// for a minute over 512 x 512 pixels.
//
// A run's cost is counted in statements run: each statement (and each turn of a loop) once, times
// the turns of the constant loops around it, and a call as the cost of the function called. A loop
// whose turns are no constant (a while, a for bounded by a variable) counts one turn: GLSL ES 1.00
// asks for constant loops, and a bound the source does not state cannot be worked out here. A
// constant loop whose counter stands still or steps away from its limit (or past it) runs until the
// counter wraps: as good as without end, over any bound.
#include "ShaderPreprocess.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Statements one run of main() costs in `tokens` (a source with its macros expanded).
double ShaderRunStatements(const std::vector<SShaderToken>& tokens);

// The same of a source, its macros expanded with the limits of the source check; 0 for a source the
// check refuses (it never reaches the host).
double ShaderRunStatements(std::string_view source);

// The most statements one draw may run, all its runs told (millions): the host runs some 2 x 10^8 a
// second. The shaders of real applications stay below it over a 1920 x 1080 target: a 49-tap blur
// some 3 x 10^8, 32 lights 3 x 10^8, a 64-step ray march 1.5 x 10^9. Analysis option 103 sets another.
inline constexpr uint32_t kDrawRunMillions = 4000;

// What a draw runs: `fragment` statements a pixel over `pixels`, `vertex` a vertex over `vertices`.
inline double DrawRunStatements(double fragment, double pixels, double vertex, double vertices)
{
    return fragment * pixels + vertex * vertices;
}

// "its shaders would run 8.5e+09 statements (65025 a pixel over 65536 pixels, 4 a vertex over 6
// vertices), more than the 4e+09 a draw may run (...)": the refusal's reason.
std::string DrawRunRefusal(double fragment, double pixels, double vertex, double vertices, uint32_t boundMillions);
