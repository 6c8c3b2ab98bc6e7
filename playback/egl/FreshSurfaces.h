#pragma once
// A host surface starts with whatever its memory held (the host clears nothing), so two runs of one
// trace would read back different images where the trace draws nothing over a part of it (every
// clear scissored off, a pass that stops before its first clear). Each surface made for the trace
// is cleared (colour to zero, depth to 1, stencil to 0) the first time it is made current, the
// context's clear values, masks, scissor test and framebuffer binding kept as they were.
#include <cstdint>

#include "state/EglState.h"

// A host surface made now: cleared at its first make-current.
void NoteNewSurface(uint64_t hostSurface);
// The recorded window a host window surface made now was made for (null for a pbuffer, which the
// host makes at its recorded size).
void NoteRecordedWindow(uint64_t hostSurface, const SEglSurfaceWindow* window);

// Lowers a viewport's width and height for the host's current draw surface where the host made that
// surface smaller than its recorded window: a side wider than the surface becomes the surface's,
// as the recorded picture then fits the window it was drawn for. Where the recorded window's size is
// not known (a record without it, or a device's full screen of 1 x 1) a wider side is lowered too;
// on a surface of the recorded size a viewport passes as recorded, as GL draws it.
void LowerViewportToSurface(int32_t& width, int32_t& height);

// After the host made `context` current with `draw` on `display`: clears `draw` if it is new.
void ClearNewSurface(uint64_t display, uint64_t draw, uint64_t context);

// A context the player made current on a surface (a restore) before the trace first did: GL sized
// its viewport and scissor box to that surface then, where the trace's first make-current with a
// surface sizes them to its own. Noted by the restore, settled by the player's make-current.
void NoteFirstBoxOwed(uint64_t hostContext);
// A host context made now owes nothing, whatever context had its address before.
void ForgetFirstBoxOwed(uint64_t hostContext);

// After the host made `context` current with `draw`: sets the viewport and scissor box to `draw`'s
// size if the context owes them.
void SetOwedFirstBox(uint64_t display, uint64_t draw, uint64_t context);
