/*
 * Keeps one process-wide table of host EGL entry points, plus a count of how many holders each
 * host display has. InstallEglAdapters fills the table from the host's EGL slots and then calls
 * the active window back end's own installer. After that, EglLibraryEntries gives read-only access
 * to the table. Each helper method checks that the entry it calls is set.
 */
#include "EglAdapters.h"

#include "NativeWindows.h"
#include "host/HostTables.h"

#include <EGL/eglext.h>

#include <map>

namespace {
SEglLibraryEntries& Entries()
{
    static SEglLibraryEntries entries;
    return entries;
}

// Kept to the process's end: a holder may be released by a static's destructor.
std::map<EGLDisplay, int>& Holds()
{
    static auto* holds = new std::map<EGLDisplay, int>;
    return *holds;
}
} // namespace

// operator[] inserts a zero count for an unseen display, so the first hold stores 1.
void HoldHostDisplay(EGLDisplay display) { ++Holds()[display]; }

void ReleaseHostDisplay(EGLDisplay display)
{
    const auto it = Holds().find(display);
    // Releasing a display that is not held does nothing. At zero the entry is erased, so
    // HostDisplayHeld then returns false.
    if (it != Holds().end() && --it->second <= 0)
        Holds().erase(it);
}

bool HostDisplayHeld(EGLDisplay display) { return Holds().count(display) != 0; }

const SEglLibraryEntries& EglLibraryEntries() { return Entries(); }

EGLDisplay SEglLibraryEntries::PlatformDisplay(EGLenum platform, void* native) const
{
    if (!getPlatformDisplay)
        return EGL_NO_DISPLAY;
    // The EXT entry takes an EGLint attribute list where the core one takes EGLAttrib, so it is
    // called through its own type. Both get no attributes.
    if (platformDisplayIsExt)
        return reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(getPlatformDisplay)(platform, native, nullptr);
    return getPlatformDisplay(platform, native, nullptr);
}

bool SEglLibraryEntries::FitsConfig(EGLDisplay display, EGLConfig config, uint64_t width, uint64_t height) const
{
    EGLint maxWidth = 0, maxHeight = 0;
    // If the entry is unset or either query fails, only positive sizes are required.
    if (!getConfigAttrib || !getConfigAttrib(display, config, EGL_MAX_PBUFFER_WIDTH, &maxWidth) ||
        !getConfigAttrib(display, config, EGL_MAX_PBUFFER_HEIGHT, &maxHeight))
        return width > 0 && height > 0;  // an invalid config: the host reports it itself
    // With maxima of 4096 x 4096, 4096 x 2160 fits and 4097 x 100 does not. A zero side never
    // fits.
    return width > 0 && height > 0 && width <= uint64_t(maxWidth) && height <= uint64_t(maxHeight);
}

EGLSurface SEglLibraryEntries::Refused(EGLDisplay display, EGLConfig config) const
{
    // Passes native window 0 and no attributes, leaving the outcome to the host.
    return createWindowSurface ? createWindowSurface(display, config, 0, nullptr) : EGL_NO_SURFACE;
}

void InstallEglAdapters(SEglHost& egl)
{
    SEglLibraryEntries& e = Entries();
    e.getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYPROC>(egl.FindProc("eglGetPlatformDisplay"));
    if (!e.getPlatformDisplay) {
        auto getProc = reinterpret_cast<PFNEGLGETPROCADDRESSPROC>(XQF_HOST_SLOT(egl, eglGetProcAddress));
        e.getPlatformDisplay =
            getProc ? reinterpret_cast<PFNEGLGETPLATFORMDISPLAYPROC>(getProc("eglGetPlatformDisplayEXT")) : nullptr;
        // The flag is set only on this fallback path. Resolving the core entry leaves it
        // unchanged.
        e.platformDisplayIsExt = e.getPlatformDisplay != nullptr;
    }
    e.getDisplay = reinterpret_cast<PFNEGLGETDISPLAYPROC>(XQF_HOST_SLOT(egl, eglGetDisplay));
    e.chooseConfig = reinterpret_cast<PFNEGLCHOOSECONFIGPROC>(XQF_HOST_SLOT(egl, eglChooseConfig));
    e.createWindowSurface = reinterpret_cast<PFNEGLCREATEWINDOWSURFACEPROC>(XQF_HOST_SLOT(egl, eglCreateWindowSurface));
    e.createPbufferSurface =
        reinterpret_cast<PFNEGLCREATEPBUFFERSURFACEPROC>(XQF_HOST_SLOT(egl, eglCreatePbufferSurface));
    e.destroySurface = reinterpret_cast<PFNEGLDESTROYSURFACEPROC>(XQF_HOST_SLOT(egl, eglDestroySurface));
    e.getConfigAttrib = reinterpret_cast<PFNEGLGETCONFIGATTRIBPROC>(XQF_HOST_SLOT(egl, eglGetConfigAttrib));
    e.terminate = reinterpret_cast<PFNEGLTERMINATEPROC>(XQF_HOST_SLOT(egl, eglTerminate));
    if (ActiveWindowBackEnd() == EWindowBackEnd::X11)
        x11::InstallEglAdapters(egl);
    else
        headless::InstallEglAdapters(egl);
}
