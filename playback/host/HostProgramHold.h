#pragma once
// The application's programs deleted while in use, held on the host while an analysis pass swaps
// programs of its own in around draws. The host frees such a program as soon as its context uses
// another, so the analysis draw would free it and the application's program could not be made
// current again after it (its next draw would fail). While held, the application's glDeleteProgram of
// the program its context uses waits until that context takes another program; until then the
// program is live on the host, as the application sees it run on.
#include "HostTables.h"

#include <cstdint>

// Whether deletes of programs in use wait (set by an analysis pass that swaps programs). Turning it
// off deletes nothing held: each held program goes when its context takes another, as before.
void HoldDeletedProgramsInUse(bool hold);

// glDeleteProgram of the application's host program: now, or, while held and the program is the
// current context's, once that context takes another (UseAppProgram).
void DeleteAppProgram(SEs2Host& gl, uint32_t host);

// Whether the current context's program `host` is one whose delete waits.
bool AppProgramDeleteWaits(uint32_t host);

// glUseProgram of the application's host program; deletes the program the current context used
// before when its delete was waiting.
void UseAppProgram(SEs2Host& gl, uint32_t host);

// Deletes the current context's programs whose delete waits (the host frees them once the context
// uses another).
void DeleteWaitingPrograms(SEs2Host& gl);

// Forgets every waiting delete (the host contexts are gone).
void ForgetHeldPrograms();
