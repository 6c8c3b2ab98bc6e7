#pragma once
// What a draw costs the host to run its shaders, as opposed to compiling them (ShaderCost.h): the
// host runs the fragment shader once for every pixel the draw covers and the vertex shader once for
// every vertex, and a run goes round every loop as often as its bounds let it. A source of 150 bytes,
// two nested loops of 255 around a sin(), passes every limit of its text and keeps the host busy
// for a minute over 512 x 512 pixels.
//
// A run's cost is counted in operations on the tree the GLSL front end compiles the source to, with
// its constants folded and its names resolved by scope: every operator costs the components it
// computes (a vec4 sum 4, a sin() of a float a few, a texture read many), a call what the function
// called costs, an if or ?: its condition and the costlier of its branches, and a loop its turns
// times what one turn costs. A loop's turns are known when it has a counter, a local variable that
// starts at a constant before the loop, is tested against a constant in the loop's condition (alone
// or as one term of an &&), and steps by a constant once every turn (in the loop's step or as a
// statement of its body that every turn runs) and nowhere else; a break may end it sooner, which
// the count does not assume. Any other loop (a bound from a uniform or a varying, a counter the body
// resets, a while over a float) has turns no source states: it is not counted, it is unbounded, and
// the draw is refused. GLSL ES 1.00 asks for loops of exactly that counted form; hosts accept more,
// but a loop the playback cannot bound can run for ever on the host.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Where a loop lies in a source, as the front end counts: its for or while, or the while that ends a
// do loop (`tail`). A call back to a function being run is noted the same way.
struct SShaderLoop
{
    uint32_t line = 0;
    uint32_t column = 0;
    bool tail = false;
};

struct SShaderRun
{
    double operations = 0;      // one run of main()
    uint32_t unboundedLine = 0; // the line of a loop whose turns cannot be bounded (0: none)
    std::vector<SShaderLoop> unbounded;  // every such loop (and call back to a function being run)
    std::string unread;         // why the front end could not read the source (empty: it could)
    // Whether the run has a known bound: read, and no unbounded loop.
    bool Bounded() const { return unread.empty() && unboundedLine == 0; }
};

// What one run of `source` (a fragment shader when `fragment`, else a vertex shader) costs. A
// source the source check refuses (ShaderSourceCheck.h) never reaches the host and costs nothing.
SShaderRun ShaderRun(std::string_view source, bool fragment);

// The operations a second the host runs, and how draws are bounded: the draws of one frame may
// take the host at most kFrameSeconds together (a frame of a real application takes a few; a draw
// the estimate puts at twice what it takes still ends in half a minute). A host that answers no
// measurement runs kAssumedOperationsPerSecond.
inline constexpr double kFrameSeconds = 5;
inline constexpr double kAssumedOperationsPerSecond = 5e9;
// The bound analysis option 103 sets, in millions of operations; 0: the host's speed sets it.
inline constexpr uint32_t kDrawRunMillions = 0;

// The most operations the draws of one frame may run, all their runs told, at `perSecond` a second.
inline double DrawRunBound(double perSecond)
{
    return perSecond * kFrameSeconds;
}

// What a draw runs: `fragment` operations a pixel over `pixels`, `vertex` a vertex over `vertices`.
inline double DrawRunOperations(double fragment, double pixels, double vertex, double vertices)
{
    return fragment * pixels + vertex * vertices;
}

// "its shaders would run 8.5e+09 operations (65025 a pixel over 65536 pixels, 4 a vertex over 6
// vertices), some 43 s on this host, which runs 2e+08 a second; ...": the refusal's reason. `bound`
// is the bound in operations, `perSecond` the host's speed it was set from (0: set a draw by
// analysis option 103), `spent` the seconds the frame's draws before this one take.
std::string DrawRunRefusal(double fragment, double pixels, double vertex, double vertices, double bound,
                           double perSecond, double spent);

// "its fragment shader has a loop at line 7 whose turns cannot be bounded (...)" or "its vertex
// shader could not be read (...)": the refusal of a draw whose shader has no known bound.
std::string UnboundedRunRefusal(const SShaderRun& run, bool fragment);
