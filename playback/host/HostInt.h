#pragma once
// One integer of the host's GL state, for the ES 1.1 and the ES 2.0 host alike: glGetIntegerv's
// first value (read into room for four: some names answer several).
#include "HostTables.h"

#include <cstdint>

template <class Host>
int32_t HostInt(Host& gl, uint32_t pname)
{
    // glGetIntegerv's type spelt out: the GL header declaring it is the calling file's own.
    using FGetIntegerv = void (*)(uint32_t, int32_t*);
    int32_t v[4] = {};
    hostcall::Typed<FGetIntegerv>(XQF_HOST_SLOT(gl, glGetIntegerv))(pname, v);
    return v[0];
}
