/*
 * Keeps two per-thread lists of (host context, program) pairs: the program each context last took
 * through UseAppProgram, and the deletes deferred on behalf of each context. DeleteAppProgram
 * defers the host glDeleteProgram while holding is on and a context of the current share group
 * uses the program. UseAppProgram and DeleteWaitingPrograms drop a context's waits, and issue the
 * real delete only once no waiting pair of the same group is left. The Forget calls drop pairs of
 * contexts that went. Being thread_local, the lists see only calls made on their own thread.
 */
#include "HostProgramHold.h"

#include "HostCurrent.h"
#include "HostInt.h"
#include "HostShaderSettle.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using SContextProgram = std::pair<const void*, uint32_t>;  // (host context, host program)

struct SHeld
{
    // Read only by DeleteAppProgram, so clearing it stops new waits but leaves existing ones to be
    // released by UseAppProgram or DeleteWaitingPrograms.
    bool hold = false;
    std::vector<SContextProgram> waiting;  // a deleted program, by each context of its group using it
    // At most one pair per context: UseAppProgram overwrites the context's pair in place.
    std::vector<SContextProgram> inUse;    // the application's program each context uses on the host
};
thread_local SHeld t_held;

// Whether the delete of `host` still waits for a context of the current share group.
bool WaitedForInGroup(uint32_t host)
{
    const void* group = CurrentEs2ShareGroup();
    // Any context of the group still waiting keeps the program alive for the whole group.
    return std::any_of(t_held.waiting.begin(), t_held.waiting.end(), [&](const SContextProgram& w) {
        return w.second == host && Es2ShareGroupOf(w.first) == group;
    });
}

void Wait(const void* context, uint32_t host)
{
    const SContextProgram key{context, host};
    // A repeated delete from the same context adds no second pair, so one release clears it.
    if (std::find(t_held.waiting.begin(), t_held.waiting.end(), key) == t_held.waiting.end())
        t_held.waiting.push_back(key);
}

} // namespace

void HoldDeletedProgramsInUse(bool hold) { t_held.hold = hold; }

void DeleteAppProgram(SEs2Host& gl, uint32_t host)
{
    if (t_held.hold && host != 0) {
        const void* current = HostCurrentContext();
        const void* group = CurrentEs2ShareGroup();
        bool waits = false;
        // The current context is asked on the host, so its program counts even when UseAppProgram
        // never noted it; other contexts are known only through inUse.
        if (uint32_t(HostInt(gl, GL_CURRENT_PROGRAM)) == host) {
            Wait(current, host);
            waits = true;
        }
        for (const auto& [context, program] : t_held.inUse)
            if (program == host && context != current && Es2ShareGroupOf(context) == group) {
                Wait(context, host);
                waits = true;
            }
        // Program 0, or no context of the group using it, falls through to the immediate delete.
        if (waits)
            return;
    }
    XQF_HOST(gl, glDeleteProgram)(host);
}

bool AppProgramDeleteWaits(uint32_t host)
{
    const SContextProgram key{HostCurrentContext(), host};
    return host != 0 && std::find(t_held.waiting.begin(), t_held.waiting.end(), key) != t_held.waiting.end();
}

void UseAppProgram(SEs2Host& gl, uint32_t host)
{
    const uint32_t before = uint32_t(HostInt(gl, GL_CURRENT_PROGRAM));
    XQF_HOST(gl, glUseProgram)(host);
    const void* context = HostCurrentContext();
    const auto noted = std::find_if(t_held.inUse.begin(), t_held.inUse.end(),
                                    [&](const SContextProgram& u) { return u.first == context; });
    if (noted != t_held.inUse.end())
        noted->second = host;
    else if (context)
        t_held.inUse.emplace_back(context, host);
    // Nothing to release when the same program is taken again, or when the old program's delete
    // did not wait for this context.
    if (before == host || !AppProgramDeleteWaits(before))
        return;
    // The last context of the group to use it took another: it goes as the application's delete said.
    std::erase(t_held.waiting, SContextProgram{context, before});
    // Another context of the group still waits, so the delete is left to the last of them.
    if (!WaitedForInGroup(before))
        XQF_HOST(gl, glDeleteProgram)(before);
}

void DeleteWaitingPrograms(SEs2Host& gl)
{
    const void* context = HostCurrentContext();
    std::vector<uint32_t> mine;
    for (const auto& [waiter, program] : t_held.waiting)
        if (waiter == context)
            mine.push_back(program);
    // This context's waits are erased before the group check, so they cannot keep its own programs
    // from being deleted.
    std::erase_if(t_held.waiting, [&](const SContextProgram& w) { return w.first == context; });
    for (uint32_t program : mine)
        if (!WaitedForInGroup(program))
            XQF_HOST(gl, glDeleteProgram)(program);
}

void ForgetAppProgramOf(const void* hostContext)
{
    std::erase_if(t_held.inUse, [&](const SContextProgram& u) { return u.first == hostContext; });
    std::erase_if(t_held.waiting, [&](const SContextProgram& w) { return w.first == hostContext; });
}

void ForgetHeldPrograms()
{
    t_held.waiting.clear();
    t_held.inUse.clear();
}
