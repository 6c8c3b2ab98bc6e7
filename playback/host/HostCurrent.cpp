/*
 * Keeps, per thread, the host's current EGL context and that context's client version, so that the
 * checks can read them without asking the host library. HostMakeCurrent and NoteHostCurrentContext
 * are the only writers of the context. Each note clears the cached version, which
 * HostCurrentClientVersion then asks for once.
 */
#include "HostCurrent.h"

#include "HostTables.h"

#include <EGL/egl.h>

constinit thread_local void* hostcurrent::t_current = nullptr;

namespace {
// Cleared on every note, so a newly current context has its version asked again on its first
// HostCurrentClientVersion.
constinit thread_local int t_clientVersion = -1;  // of t_current; -1: not asked yet
} // namespace

uint32_t HostMakeCurrent(void* display, void* draw, void* read, void* context)
{
    SEglHost& egl = *SEglHost::Instance();
    if (egl.IsFailed())
        return EGL_NOT_INITIALIZED;
    XQF_HOST(egl, eglMakeCurrent)(static_cast<EGLDisplay>(display), static_cast<EGLSurface>(draw),
                                  static_cast<EGLSurface>(read), static_cast<EGLContext>(context));
    const uint32_t error = uint32_t(XQF_HOST(egl, eglGetError)());
    // The note is taken also after a refused make-current, so t_current follows whatever context
    // the host still has.
    NoteHostCurrentContext();
    return error;
}

void* NoteHostCurrentContext()
{
    SEglHost& egl = *SEglHost::Instance();
    hostcurrent::t_current = egl.IsFailed() ? nullptr : XQF_HOST(egl, eglGetCurrentContext)();
    t_clientVersion = -1;
    return hostcurrent::t_current;
}

int HostCurrentClientVersion()
{
    if (!hostcurrent::t_current)
        return 0;
    // If the query fails, version stays 0 and that 0 is kept, so it is not asked again until the
    // next note.
    if (t_clientVersion < 0) {
        SEglHost& egl = *SEglHost::Instance();
        EGLint version = 0;
        XQF_HOST(egl, eglQueryContext)(XQF_HOST(egl, eglGetCurrentDisplay)(),
                                       static_cast<EGLContext>(hostcurrent::t_current), EGL_CONTEXT_CLIENT_VERSION,
                                       &version);
        t_clientVersion = version;
    }
    return t_clientVersion;
}

bool HostSurfaceSize(void* display, void* surface, int32_t& width, int32_t& height)
{
    SEglHost& egl = *SEglHost::Instance();
    // Without a surface there is nothing to ask, and width and height are left untouched.
    if (egl.IsFailed() || surface == EGL_NO_SURFACE)
        return false;
    EGLint w = 0, h = 0;
    if (!XQF_HOST(egl, eglQuerySurface)(static_cast<EGLDisplay>(display), static_cast<EGLSurface>(surface), EGL_WIDTH,
                                        &w) ||
        !XQF_HOST(egl, eglQuerySurface)(static_cast<EGLDisplay>(display), static_cast<EGLSurface>(surface), EGL_HEIGHT,
                                        &h)) {
        XQF_HOST(egl, eglGetError)();  // the query's error is no call's
        return false;
    }
    width = w;
    height = h;
    return true;
}

bool HostDrawSurfaceSize(int32_t& width, int32_t& height)
{
    SEglHost& egl = *SEglHost::Instance();
    if (egl.IsFailed())
        return false;
    // Reads the draw surface of the display that is current on this thread.
    return HostSurfaceSize(XQF_HOST(egl, eglGetCurrentDisplay)(), XQF_HOST(egl, eglGetCurrentSurface)(EGL_DRAW), width,
                           height);
}
