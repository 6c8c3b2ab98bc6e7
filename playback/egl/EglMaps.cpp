/*
 * Maps recorded EGL displays to host displays and host displays to their native handles, and keeps
 * the per-host-display surface, context and config tables that DestroyDisplay and
 * ResetDisplayObjects clear. Host contexts are grouped by sharing: NoteHostContext puts each new
 * context into its share partner's group, keyed by the group's first context, and a group's name
 * maps are dropped only when its last context is destroyed. A context destroyed while current
 * waits until AfterHostMakeCurrent, which must follow every host make-current, finds another
 * context current; that call also binds the current context's name and vertex array maps.
 */
#include "EglMaps.h"
#include "EglCurrent.h"
#include "FreshSurfaces.h"

#include "Diagnostics.h"
#include "Playback.h"
#include "host/HostChecks.h"
#include "host/HostCurrent.h"
#include "host/HostProgramHold.h"
#include "host/HostShaderSettle.h"
#include "host/HostTables.h"
#include "maps/NameMaps.h"

#include <EGL/egl.h>

#include <cstdio>
#include <map>
#include <utility>
#include <vector>

CHandleTable<uint64_t>& DisplayHandleMap::Table()
{
    static CHandleTable<uint64_t> table;
    return table;
}

void DisplayHandleMap::Set(uint64_t recorded, uint64_t host, uint64_t native)
{
    Table()[recorded] = host;
    DisplayNativeHandleMap::Table()[host] = native;
}

// A recorded 0 maps to 0 without a lookup, and an unknown display also gives 0.
uint64_t DisplayHandleMap::Get(uint64_t recorded)
{
    if (recorded == 0)
        return 0;
    const uint64_t* host = std::as_const(Table()).Get(recorded);
    return host ? *host : 0;
}

// A recorded display that was never got is played on the host's default display, taken from the
// native display of window 0. The mapping is stored, so the warning and eglInitialize happen once
// per recorded display. When eglGetDisplay fails, nothing is stored and the next call tries again.
uint64_t HostDisplayOrDefault(SNativeWindowFuncs& windows, uint64_t recorded)
{
    if (recorded == 0)
        return 0;
    if (const uint64_t host = DisplayHandleMap::Get(recorded))
        return host;
    SEglHost& egl = *SEglHost::Instance();
    const NativeHandle native = GetNativeDisplayWindow(windows, 0);
    EGLDisplay display = XQF_HOST(egl, eglGetDisplay)(reinterpret_cast<EGLNativeDisplayType>(native));
    if (display == EGL_NO_DISPLAY)
        return 0;
    PlaybackWarning("EGLDisplay %llu was never got in the trace: playing it on the host's default display",
                    static_cast<unsigned long long>(recorded));
    XQF_HOST(egl, eglInitialize)(display, nullptr, nullptr);
    CPlayback::SetHostEglInitialised(true);
    DisplayHandleMap::Set(recorded, reinterpret_cast<uint64_t>(display), native);
    return reinterpret_cast<uint64_t>(display);
}

CHandleTable<uint64_t>& DisplayNativeHandleMap::Table()
{
    static CHandleTable<uint64_t> table;
    return table;
}

uint64_t DisplayNativeHandleMap::Get(uint64_t host)
{
    if (host == 0)
        return 0;
    const uint64_t* native = std::as_const(Table()).Get(host);
    return native ? *native : 0;
}

void ResetDisplayObjects(uint64_t hostDisplay)
{
    SurfaceHandleMap::Table()[hostDisplay].Reset();
    ContextHandleMap::Table()[hostDisplay].Reset();
    // The context table is reset whole once it holds a single entry.
    if (ContextHandleMap::Table().Count() == 1)
        ContextHandleMap::Table().Reset();
}

void DestroyDisplay(uint64_t recordedDisplay)
{
    // The host handle is read before the recorded entry is erased, because every host-keyed table
    // below needs it. Pixmap surfaces are keyed by the recorded display instead.
    const uint64_t host = DisplayHandleMap::Get(recordedDisplay);
    DisplayHandleMap::Table().Erase(recordedDisplay);
    DisplayNativeHandleMap::Table().Erase(host);
    SurfaceHandleMap::Table().Erase(host);
    ContextHandleMap::Table().Erase(host);
    ConfigHandleMap::Table().Erase(host);
    ForgetPixmapSurfaces(recordedDisplay);
    // A handle is a device address: printed as one, never as a signed number.
    PlaybackLine("Destroying Displays: 0x%llX, remain: %d", static_cast<unsigned long long>(recordedDisplay),
                 DisplayHandleMap::Table().Count());
}

// Each argument is both in and out: 0xFFFFFFFF for a size, or 0 for the handle, asks for the
// remembered value, any other value replaces it, and a null pointer is skipped. A call with width
// 800 followed by one with 0xFFFFFFFF gives 800; asking before anything is stored gives 0.
void RememberWindowSize(uint32_t* width, uint32_t* height, uint64_t* handle)
{
    static uint32_t rememberedWidth = 0, rememberedHeight = 0;
    static uint64_t rememberedHandle = 0;
    auto keep = [](auto* value, auto asks, auto& remembered) {
        if (!value)
            return;
        if (*value == asks)
            *value = remembered;
        else
            remembered = *value;
    };
    keep(width, 0xFFFFFFFFu, rememberedWidth);
    keep(height, 0xFFFFFFFFu, rememberedHeight);
    keep(handle, uint64_t(0), rememberedHandle);
}

namespace {

struct SWaiting
{
    uint64_t display, recorded, host;
};

struct SHostContexts
{
    std::map<uint64_t, uint64_t> groupOf;     // host context -> the group's first context
    std::map<uint64_t, uint32_t> groupSizes;  // group -> its contexts not yet destroyed
    std::vector<SWaiting> waiting;            // destroyed while current
};

SHostContexts& HostContexts()
{
    static SHostContexts contexts;
    return contexts;
}

uint64_t GroupOf(uint64_t host)
{
    const auto it = HostContexts().groupOf.find(host);
    return it == HostContexts().groupOf.end() ? host : it->second;
}

void DestroyNow(uint64_t display, uint64_t recorded, uint64_t host)
{
    SHostContexts& c = HostContexts();
    XQF_HOST(*SEglHost::Instance(), eglDestroyContext)(reinterpret_cast<EGLDisplay>(display),
                                                       reinterpret_cast<EGLContext>(host));
    // Erased only while the recorded handle still maps to this host context, since a deferred
    // destroy can run after the handle has been mapped to a newer one.
    if (ContextHandleMap::Get(display, recorded) == host)
        ContextHandleMap::Erase(display, recorded);
    if (host == 0)
        return;
    UniformLocationMap::ForgetContext(reinterpret_cast<const void*>(host));
    ForgetEs2ProgramChangesOf(reinterpret_cast<const void*>(host));
    ForgetAppProgramOf(reinterpret_cast<const void*>(host));
    DropVertexArrayMapContext(host);
    const uint64_t group = GroupOf(host);
    c.groupOf.erase(host);
    // Contexts A and B, with B shared with A, count 2 in group A. Destroying A leaves 1 and keeps
    // the maps for B; destroying B then drops group A's name maps. A context whose group was never
    // counted drops the group at once.
    const auto size = c.groupSizes.find(group);
    if (size != c.groupSizes.end() && --size->second > 0)
        return;
    c.groupSizes.erase(group);
    DropNameMapGroup(group);
}

} // namespace

void NoteHostContext(uint64_t hostContext, uint64_t hostShare)
{
    if (hostContext == 0)
        return;
    SHostContexts& c = HostContexts();
    // A context made without a share partner starts its own group, with itself as the key.
    const uint64_t group = hostShare ? GroupOf(hostShare) : hostContext;
    if (group == hostContext) {  // forgets an earlier context at the same address (a terminated display's)
        DropNameMapGroup(group);
        c.groupSizes[group] = 0;
    }
    DropVertexArrayMapContext(hostContext);  // an earlier context's at the same address
    c.groupOf[hostContext] = group;
    ++c.groupSizes[group];
    ForgetArrayStrides(reinterpret_cast<void*>(hostContext));
    ForgetEs2ProgramChangesOf(reinterpret_cast<const void*>(hostContext));
    ForgetAppProgramOf(reinterpret_cast<const void*>(hostContext));
    ForgetFirstBoxOwed(hostContext);
    NoteEs2ShareGroup(reinterpret_cast<const void*>(hostContext), reinterpret_cast<const void*>(hostShare));
}

void DestroyHostContext(uint64_t hostDisplay, uint64_t recordedContext)
{
    const uint64_t host = ContextHandleMap::Get(hostDisplay, recordedContext);
    // EGL keeps a destroyed context usable while it stays current, so a context current on this
    // thread waits in the list until AfterHostMakeCurrent sees another context current.
    const uint64_t current =
        reinterpret_cast<uint64_t>(XQF_HOST(*SEglHost::Instance(), eglGetCurrentContext)());
    if (host != 0 && host == current) {
        HostContexts().waiting.push_back({hostDisplay, recordedContext, host});
        return;
    }
    DestroyNow(hostDisplay, recordedContext, host);
}

void AfterHostMakeCurrent()
{
    SHostContexts& c = HostContexts();
    const uint64_t current = reinterpret_cast<uint64_t>(HostCurrentContext());
    std::vector<SWaiting> still;
    // The list is moved out and cleared, then refilled only with entries that are still current,
    // so each pass destroys every waiting context that is no longer current.
    const std::vector<SWaiting> waiting = std::move(c.waiting);
    c.waiting.clear();
    for (const SWaiting& w : waiting) {
        if (w.host == current)
            still.push_back(w);
        else
            DestroyNow(w.display, w.recorded, w.host);
    }
    c.waiting.insert(c.waiting.end(), still.begin(), still.end());
    // With no context current, no group or vertex array map is bound.
    if (current != 0) {
        BindNameMapGroup(GroupOf(current));
        BindVertexArrayMapContext(current);
    }
    SettleEs2IfProgramsChanged();
}

void ForgetContextsWaitingOn(uint64_t hostDisplay)
{
    // The display's waiting entries are dropped without calling eglDestroyContext and without
    // forgetting their maps.
    std::vector<SWaiting>& waiting = HostContexts().waiting;
    std::erase_if(waiting, [&](const SWaiting& w) { return w.display == hostDisplay; });
}
