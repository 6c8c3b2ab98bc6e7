#include "HostProgramHold.h"

#include "HostCurrent.h"
#include "HostInt.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct SHeld
{
    bool hold = false;
    std::vector<std::pair<void*, uint32_t>> waiting;  // (host context, host program)
};
thread_local SHeld t_held;

} // namespace

void HoldDeletedProgramsInUse(bool hold) { t_held.hold = hold; }

void DeleteAppProgram(SEs2Host& gl, uint32_t host)
{
    if (t_held.hold && host != 0 && uint32_t(HostInt(gl, GL_CURRENT_PROGRAM)) == host) {
        const std::pair<void*, uint32_t> key{HostCurrentContext(), host};
        if (std::find(t_held.waiting.begin(), t_held.waiting.end(), key) == t_held.waiting.end())
            t_held.waiting.push_back(key);
        return;
    }
    XQF_HOST(gl, glDeleteProgram)(host);
}

bool AppProgramDeleteWaits(uint32_t host)
{
    const std::pair<void*, uint32_t> key{HostCurrentContext(), host};
    return host != 0 && std::find(t_held.waiting.begin(), t_held.waiting.end(), key) != t_held.waiting.end();
}

void UseAppProgram(SEs2Host& gl, uint32_t host)
{
    const uint32_t before = uint32_t(HostInt(gl, GL_CURRENT_PROGRAM));
    XQF_HOST(gl, glUseProgram)(host);
    if (before == host || !AppProgramDeleteWaits(before))
        return;
    std::erase(t_held.waiting, std::pair<void*, uint32_t>{HostCurrentContext(), before});
    XQF_HOST(gl, glDeleteProgram)(before);
}

void DeleteWaitingPrograms(SEs2Host& gl)
{
    void* context = HostCurrentContext();
    std::erase_if(t_held.waiting, [&](const std::pair<void*, uint32_t>& w) {
        if (w.first != context)
            return false;
        XQF_HOST(gl, glDeleteProgram)(w.second);
        return true;
    });
}

void ForgetHeldPrograms() { t_held.waiting.clear(); }
