#pragma once
// Brings the host's ES 2.0 context to a frame's recorded state: textures, buffers, render state,
// renderbuffers, framebuffers, vertex arrays, shaders and programs, named through the name maps.
// `current` is what the host holds since the last restore (null: nothing yet); uploads whose recorded
// data is already on the host are skipped. Runs after the EGL restore has made the frame's context
// current. Its lines name `call`, the number of the frame's first call (0: not known), as a played
// call's lines name the call: "call 101 Restore of glTexImage2D: ...".
#include "state/Es2State.h"

#include <cstdint>

// `contextHeld` false: `current` tells the share group's objects only (another context of the group
// sent them); what is the context's own (its vertex arrays, generic values) is not known.
void RestoreEs2State(SEs2State& snapshot, uint32_t call, SEs2State* current, bool contextHeld = true);
void RestoreEs2Shaders(SEs2State& snapshot, SEs2State& current, uint32_t call);
// `heldKnown` false: `current` is empty for want of knowing what the host's context holds.
void RestoreEs2Programs(SEs2State& snapshot, SEs2State& current, uint32_t call, bool heldKnown = true);
void DeleteEs2PendingShaders(const SEs2State& snapshot);

// Brings the current context's shader bindings in the host library in line with its own record of
// them, before a restore of several contexts of one share group. Mesa compiles a program's shaders
// per context; a program deleted or linked anew from another context leaves this context's copies
// to it, and it lets them go at its next flush, unbinding its vertex shader behind its own state
// cache: its next draw with the program it drew with last then has no vertex shader (SIGSEGV at
// address 0x130). The flush lets those shaders go now, and a point drawn out of view with a program
// of the restore's own, deleted after, leaves bindings both agree on.
void SettleEs2HostShaders();
