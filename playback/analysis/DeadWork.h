#pragma once
// The draws and clears a replay from the trace's first call up to one frame need not send: those
// whose every written image is rewritten whole, or left unread, before anything that frame or the
// calls up to it read takes its pixels. Only the frame itself is read back, so the host's work on
// them is lost.
//
// One walk forward over the calls up to the frame's end notes what each draw, clear, copy and upload
// writes and reads, under the tracked states; one walk back keeps the images whose pixels something
// later reads (everything at the frame's end). The frame's own calls are all sent: they only tell
// what the frame rewrites before it reads. An image: a surface's colour, depth or stencil
// values, a texture's level and face (the depth and stencil halves of a packed one apart), a
// renderbuffer's colour, depth or stencil values. A draw reads every texture bound on a unit, its
// target's depth and stencil values under their tests and its colours when it blends; it rewrites
// nothing whole. A clear with the scissor test off rewrites whole each image it writes in full
// (the rules of ImageRules.h). What the walk cannot follow counts as a read of every image: a call
// no rule names, a draw of the multi-draw extension; reads of the read framebuffer (copies,
// glReadPixels) and levels generated from a texture read those images. Calls that make two names
// show one image (EGL images, pbuffers bound as textures, texture streams, pixmap surfaces) leave
// the walk without a verdict: nothing is skipped. Contexts of one share group see one set of
// textures and renderbuffers, which the walk follows through all of them; but the host keeps per
// context what it last drew with (a shared program's uniform values, its compiled copies, the
// storage of a framebuffer's texture), so a context has all its draws and clears sent once another
// context of the group sets uniforms of, links or deletes a program it drew with, or writes a
// texture or renderbuffer it drew into: one left out would change what its later draws see.
//
// Skipped are only draws and clears the trace recorded without an error, into a framebuffer the
// tracked state knows: a call that failed when recorded still plays, so a replay reports it as
// before.
//
// Before the frame, a replay up to it (not a rebuild) also leaves out the building of programs no
// sent draw uses: their links, uses, uniform calls and location queries, and the sources and
// compiles of shaders no used program ever holds. A program the frame's calls use is used, and so is
// one a call recorded with an error names. The host then holds those programs unlinked: what it
// holds after the replay is no start for another frame.
#include <cstdint>
#include <vector>

class CTraceData;

struct SDeadWork
{
    // By call number (1-based): true for a call not to send. Empty when none is.
    std::vector<bool> unsent;
    uint32_t draws = 0, clears = 0; // how many of each are left out
    // Calls left out that build or use a program no sent draw uses (FindDeadWork): the host holds
    // those programs unlinked after the replay.
    uint32_t programCalls = 0;
};

// The calls before `frame` (1-based) a replay from frame `from`'s first call (the trace's first by
// default) need not send; nothing when `from` is not before `frame`.
SDeadWork FindDeadWork(CTraceData& trace, uint32_t frame, uint32_t from = 1);
// The calls from frame `from`'s first to `frame`'s a rebuild of its start by replay from `from` need
// not send: the host is to hold at the frame's start every image as the application made it, and at
// each frame start it passes every texture image (a kept start reads them back). Everything counts as
// read at the frame's start, every texture image at each earlier frame's: left out are only draws and
// clears whose images are rewritten whole before that. The walk takes the calls from `from` on alone.
SDeadWork FindRebuildDeadWork(CTraceData& trace, uint32_t from, uint32_t frame);
// The number of the first call from `from` to `last` that makes one image show under two names
// (an EGL image, a pbuffer bound as a texture, a texture stream, a pixmap surface); 0 when none does.
uint32_t FirstAliasingCall(CTraceData& trace, uint32_t from, uint32_t last);
