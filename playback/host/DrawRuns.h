#pragma once
// The check of a draw against what its shaders cost the host to run (ShaderRunCost.h): the
// statements one run of the current program's fragment shader costs, times the pixels the draw can
// cover (its viewport, within the scissor box and the window surface), and those of its vertex
// shader times the vertices drawn. A draw over the bound is refused as every refusal is: one ERROR
// line giving the estimate, and nothing is drawn.
#include "HostTables.h"
#include "Refusal.h"

#include <cstdint>

class CPlayback;

// Notes what one run of each shader of host program `program` costs, right after the host linked
// it: an application may detach and delete the shaders before it draws with the program.
void NoteLinkedProgram(SEs2Host& gl, uint32_t program);

// Whether a draw of `vertices` vertices with the host's current program stays within the bound
// playback.DrawRunMillions() sets; false, with the refusal, when it does not.
bool DrawRunsFit(SEs2Host& gl, SRefusedCall call, const CPlayback& playback, uint64_t vertices);
