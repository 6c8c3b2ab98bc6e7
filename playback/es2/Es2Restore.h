#pragma once
// Brings the host's ES 2.0 context to a frame's recorded state: textures, buffers, render state,
// renderbuffers, framebuffers, vertex arrays, shaders and programs, named through the name maps.
// `current` is what the host holds since the last restore (null: nothing yet); uploads whose recorded
// data is already on the host are skipped. Runs after the EGL restore has made the frame's context
// current. Its lines name `call`, the number of the frame's first call (0: not known), as a played
// call's lines name the call: "call 101 Restore of glTexImage2D: ...".
#include "state/Es2State.h"

#include <cstdint>
#include <vector>

// `contextHeld` false: `current` tells the share group's objects only (another context of the group
// sent them); what is the context's own (its vertex arrays, generic values) is not known.
// `boundOrphans`: the orphan keys the group's other contexts bind; their objects keep their host
// names until UnnameEs2Orphans. `groupSent`: `current`'s objects are those another
// context of the group sent in this restore (TextureHeld).
void RestoreEs2State(SEs2State& snapshot, uint32_t call, SEs2State* current, bool contextHeld = true,
                     const std::vector<uint32_t>* boundOrphans = nullptr, bool groupSent = false);
// After every context of a share group is restored, in each: the objects orphan keys name that this
// context does not bind lose their host names here (a context deleting a texture lets go of
// it in its own units alone), as they have none in the trace. A vertex-array object the context
// does not bind keeps its buffers whatever their names (GL takes a deleted buffer from the bound
// one alone), so their names go too.
void UnnameEs2Orphans(const SEs2State& snapshot);
// The orphan keys the state's bindings name: texture units, the renderbuffer binding, the array
// binding and the element buffers and attribute arrays of every vertex-array object, or of the
// bound one alone.
std::vector<uint32_t> BoundOrphanKeys(const SEs2State& s, bool everyVertexArray = true);
// After every context of a share group is restored, in each: a program deleted while in use, which
// contexts of the group shared, loses the host name their restores found it by, as the player
// unmaps it when the trace deletes it.
void ForgetEs2DeletedPrograms(const SEs2State& snapshot);
// Whether the state's program in use was deleted while another context of its group uses it too.
inline bool SharesDeletedProgram(const SEs2State& s)
{
    const unsigned int* users = s.currentProgram.name ? s.programUsers.Get(s.currentProgram.name) : nullptr;
    return users && *users > 1 && !s.programs.Contains(s.currentProgram.name);
}
void RestoreEs2Shaders(SEs2State& snapshot, SEs2State& current, uint32_t call);
// `heldKnown` false: `current` is empty for want of knowing what the host's context holds.
void RestoreEs2Programs(SEs2State& snapshot, SEs2State& current, uint32_t call, bool heldKnown = true);
void DeleteEs2PendingShaders(const SEs2State& snapshot);

