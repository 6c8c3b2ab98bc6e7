#pragma once
// How a player refuses a call the host must not see: recorded data shorter than what the host reads,
// an argument recorded without its data, a name the trace says is new that is live already. One
// ERROR line names the call's number in the trace, its function, the argument at fault and why;
// nothing of the call reaches the host, and the call fails (result 0):
//   ERROR: call 1234 glTexImage2D: pixels: holds 12 bytes of the 64 the host reads; the call is not played
// A call played outside a trace (the players' tests) has no number: the line starts at its function.
#include "PlayCase.h"
#include "Playback.h"

#include <cstdint>
#include <string_view>

// The call a refusal names, made from any player's play (its playback and its call).
struct SRefusedCall
{
    uint32_t number;  // in the trace, as `xqft-dump calls` numbers it; 0 when not known
    const char* function;

    template <class Play>
    SRefusedCall(const Play& p) : number(p.playback.CallNumber()), function(p.call.GetName())
    {
    }
    // A call no play stands for: a restore's step, named as "Restore of glFoo" after the number of
    // the frame's first call, whose start it brings.
    SRefusedCall(uint32_t n, const char* f) : number(n), function(f) {}
};

// Refuses the call: `argument` is the row item's name (null when the reason concerns no one
// argument), and the reason is worded to follow it.
[[gnu::format(printf, 3, 4)]] EEnd Refuse(SRefusedCall call, const char* argument, const char* reason, ...);

// An ERROR line for a call that reached the host and failed there (a host error): the pass fails.
[[gnu::format(printf, 2, 3)]] void CallFailed(SRefusedCall call, const char* reason, ...);

// A WARNING line naming the call: what the reason says was left out, and the pass goes on.
[[gnu::format(printf, 2, 3)]] void WarnCall(SRefusedCall call, const char* reason, ...);

// The common reason: the recorded `argument` holds `held` of the `needed` `unit`s the host reads.
EEnd RefuseShort(SRefusedCall call, const char* argument, uint64_t held, uint64_t needed,
                 const char* unit = "bytes");

// The other common one: `argument` was recorded as a pointer value only (a trace without data, or a
// cut capture) where the host reads through it.
EEnd RefuseWithoutData(SRefusedCall call, const char* argument);

// Whether the source may go to the host compiler; else the call is refused: "call N glShaderSource:
// shader <name>: ...".
bool ShaderSourceAllowed(const SRefusedCall& call, uint32_t shader, std::string_view source);
