#pragma once
// The application's programs deleted while in use, held on the host while an analysis pass swaps
// programs of its own in around draws. The host frees such a program as soon as the last context
// using it takes another, so the analysis draw would free it and the application's program could
// not be made current again after it (its next draw would fail). While held, the application's
// glDeleteProgram of a program a context of its share group uses (the current one or another) waits
// until no context of the group uses it; until then the program is live on the host, as the
// application sees it run on.
#include "HostTables.h"

#include <cstdint>

// Whether deletes of programs in use wait (set by an analysis pass that swaps programs). Turning it
// off deletes nothing held: each held program goes when its context takes another, as before.
void HoldDeletedProgramsInUse(bool hold);

// glDeleteProgram of the application's host program: now, or, while held and a context of the
// current share group uses the program, once the last of them takes another (UseAppProgram).
void DeleteAppProgram(SEs2Host& gl, uint32_t host);

// Whether the delete of program `host` waits for the current context to take another.
bool AppProgramDeleteWaits(uint32_t host);

// glUseProgram of the application's host program, noted as the current context's; deletes the
// program the current context used before when its delete was waiting and no other context of the
// group uses it.
void UseAppProgram(SEs2Host& gl, uint32_t host);

// Lets go of the deletes that wait for the current context: each program no other context of the
// group holds is deleted (the host frees it once no context uses it).
void DeleteWaitingPrograms(SEs2Host& gl);

// Forgets the program a host context that went (or was made anew at its address) had in use, and
// the deletes that waited for it.
void ForgetAppProgramOf(const void* hostContext);

// Forgets every waiting delete and program in use (the host contexts are gone).
void ForgetHeldPrograms();
