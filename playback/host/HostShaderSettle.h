#pragma once
// Mesa compiles a program's shaders per context; a program deleted or linked anew from another
// context leaves this context's copies to it, and it lets them go at its next flush, unbinding its
// vertex shader behind its own state cache: its next draw with the program it drew with last then has
// no vertex shader (SIGSEGV at address 0x130).

// Brings the current ES 2.0 context's shader bindings in the host library in line with its own
// record of them: a flush lets those shaders go now, and a point drawn out of view with a program of
// its own, deleted after, leaves bindings both agree on. With keepBindings, the context's
// framebuffer, renderbuffer and program bindings are put back, and a context whose program in use
// is deleted (it would go with the switch) is left as it is: false. Else they are left at 0, for a
// restore that sets them after.
bool SettleEs2HostShaders(bool keepBindings);

// Enters a host context made with the host context it shares objects with (null: none).
void NoteEs2ShareGroup(const void* hostContext, const void* hostShare);

// The share group of a host context, as the first context of it (a context never entered is a
// group of its own).
const void* Es2ShareGroupOf(const void* hostContext);

// The share group of the current host context, as the first context of it (a context never entered
// is a group of its own): the contexts whose program names name the same programs. Kept per thread
// for the context last asked about, so that a draw asks it for a few instructions.
const void* CurrentEs2ShareGroup();

// After the host linked or deleted a program in the current context: the other contexts of its
// share group settle (above) when next made current (SettleEs2IfProgramsChanged).
void NoteEs2HostProgramChanged();

// After every host make-current: settles the current ES 2.0 context if another context of its share
// group linked or deleted a program since it was last current.
void SettleEs2IfProgramsChanged();

// Forgets a host context that went. The deleted programs it was the last to use went with it, which
// leaves the other contexts of its share group their copies as a deletion there does: they settle
// when next made current, the current one now (SettleEs2IfProgramsChanged).
void ForgetEs2ProgramChangesOf(const void* hostContext);
