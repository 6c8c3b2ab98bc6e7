#pragma once
// The check of a draw against what its shaders cost the host to run (ShaderRunCost.h): the
// operations one run of the current program's fragment shader costs, times the pixels the draw can
// cover (its viewport, within the scissor box and the framebuffer it draws into), and those of its
// vertex shader times the vertices drawn, against what the host runs in kDrawSeconds (HostSpeed.h).
// A draw over the bound, or with a shader whose run has no known bound, is refused as every refusal
// is: one ERROR line giving the estimate or the loop, and nothing is drawn.
#include "HostTables.h"
#include "Refusal.h"

#include <cstdint>
#include <string>

class CPlayback;

// Hands a shader's source to the host once the source check passed it (ShaderSourceAllowed), with
// a counter in each loop whose turns have no bound (ShaderLoopGuard.h); false, with the refusal,
// when the check refuses it. `recorded` names the shader in the refusal.
bool HostShaderSource(SEs2Host& gl, const SRefusedCall& call, uint32_t recorded, uint32_t host, const char* source);

// Compiles a host shader and notes the source the host compiled: a program is measured by what its
// shaders were compiled from, not by a source set after (a glShaderSource between compile and link
// changes nothing the host runs).
void CompileHostShader(SEs2Host& gl, uint32_t shader);

// Notes what one run of each shader of host program `program` costs, right after the host linked
// it: an application may detach and delete the shaders, or give them new sources, before it draws
// with the program. Returns, for its WARNING, which loops of its shaders the host runs bounded by
// a counter ("its fragment shader's loop at line 7"); empty when none.
std::string NoteLinkedProgram(SEs2Host& gl, uint32_t program);

// Whether a draw of `vertices` vertices with the host's current program stays within the bound
// playback.DrawRunMillions() sets (0: the host's speed sets it); false, with the refusal, when not.
bool DrawRunsFit(SEs2Host& gl, SRefusedCall call, const CPlayback& playback, uint64_t vertices);
