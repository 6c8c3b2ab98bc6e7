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

