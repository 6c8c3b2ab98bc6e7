#include "state/EglState.h"

SEglAttribArray::SEglAttribArray(const uint32_t* list, size_t available)
{
    if (!list || available == 0)
        return;
    constexpr uint32_t kEglNone = 0x3038;
    // The terminator is looked for at even positions only: a value equal to EGL_NONE does not end the list.
    size_t count = available;
    for (size_t i = 0; i < available; i += 2) {
        if (list[i] == kEglNone) {
            count = i + 1;
            break;
        }
    }
    m_values.assign(list, list + count);
}

int EglContextApi(const SEglContext& context)
{
    constexpr uint32_t kEglNone = 0x3038, kEglContextClientVersion = 0x3098;
    const SEglAttribArray& a = context.attributes;
    for (uint32_t i = 0; i + 1 < a.Count() && a[i] != kEglNone; i += 2)
        if (a[i] == kEglContextClientVersion)
            return a[i + 1] == 1 ? 1 : 2;
    return 0;
}

uint64_t EglShareGroup(const SEglState& egl, uint64_t context)
{
    if (const SEglContext* c = egl.contexts.Get(context); c && c->shareGroup)
        return c->shareGroup;
    // A record made without its group: walked. A handle reused for a later context may close a loop: a chain is never longer than the table.
    for (int32_t step = 0; step <= egl.contexts.Count(); ++step) {
        const SEglContext* c = egl.contexts.Get(context);
        if (!c || c->shareContext == 0)
            break;
        context = c->shareContext;
    }
    return context;
}

uint64_t EglNewContextGroup(const SEglState& egl, uint64_t context, uint64_t share)
{
    // Found once, as the context is made: a chain of contexts each sharing the one before would
    // otherwise be walked at every context switch.
    return share && share != context ? EglShareGroup(egl, share) : context;
}
