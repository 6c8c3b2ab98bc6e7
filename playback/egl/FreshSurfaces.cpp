/*
 * Keeps three process-wide tables keyed by host handles: surfaces not yet cleared, contexts still
 * owing a viewport and scissor box, and the recorded window size of each host window surface. The
 * Note functions fill them as objects are made. ClearNewSurface and SetOwedFirstBox run after a
 * make-current and act only through OnCurrentHost, which checks that `draw` is the host's current
 * draw surface and picks the ES1 or ES2 table by the context's client version.
 * LowerViewportToSurface compares a recorded size with the current draw surface's host size.
 */
#include "FreshSurfaces.h"

#include "host/HostCurrent.h"
#include "host/HostTables.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <map>
#include <set>
#include <utility>
#include <type_traits>

namespace {

// Host surfaces made and not yet made current. A surface at the address of a destroyed one is noted
// anew when it is made.
std::set<uint64_t>& NewSurfaces()
{
    static std::set<uint64_t> surfaces;
    return surfaces;
}

// Clears the bound default framebuffer in full and puts back every piece of state the clear
// touches, so the trace's next calls see the context unchanged.
template <class Host>
void ClearKeepingState(Host& gl)
{
    constexpr bool kEs2 = std::is_same_v<Host, SEs2Host>;
    GLint framebuffer = 0;
    // On ES2 a bound framebuffer object is unbound for the clear and bound again afterwards; on
    // ES1 the clear is skipped instead.
    XQF_HOST(gl, glGetIntegerv)(GL_FRAMEBUFFER_BINDING, &framebuffer);
    if constexpr (!kEs2)
        if (framebuffer != 0)
            return;  // an OES framebuffer object of a context made before: left as it is
    GLfloat color[4] = {}, depth = 1;
    GLint stencil = 0, stencilMask = -1, backStencilMask = -1;
    GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE}, depthMask = GL_TRUE;
    const GLboolean scissor = XQF_HOST(gl, glIsEnabled)(GL_SCISSOR_TEST);
    XQF_HOST(gl, glGetFloatv)(GL_COLOR_CLEAR_VALUE, color);
    XQF_HOST(gl, glGetFloatv)(GL_DEPTH_CLEAR_VALUE, &depth);
    XQF_HOST(gl, glGetIntegerv)(GL_STENCIL_CLEAR_VALUE, &stencil);
    XQF_HOST(gl, glGetIntegerv)(GL_STENCIL_WRITEMASK, &stencilMask);
    XQF_HOST(gl, glGetBooleanv)(GL_COLOR_WRITEMASK, colorMask);
    XQF_HOST(gl, glGetBooleanv)(GL_DEPTH_WRITEMASK, &depthMask);
    if constexpr (kEs2) {
        // Only ES2 has a separate back stencil mask, so only ES2 restores the front and back masks
        // separately.
        XQF_HOST(gl, glGetIntegerv)(GL_STENCIL_BACK_WRITEMASK, &backStencilMask);
        if (framebuffer != 0)
            XQF_HOST(gl, glBindFramebuffer)(GL_FRAMEBUFFER, 0);
    }
    // With the scissor test off, every mask open and ~0u for stencil, the clear reaches every
    // pixel and every stencil bit.
    XQF_HOST(gl, glDisable)(GL_SCISSOR_TEST);
    XQF_HOST(gl, glClearColor)(0, 0, 0, 0);
    XQF_HOST(gl, glClearDepthf)(1);
    XQF_HOST(gl, glClearStencil)(0);
    XQF_HOST(gl, glColorMask)(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    XQF_HOST(gl, glDepthMask)(GL_TRUE);
    XQF_HOST(gl, glStencilMask)(~0u);
    XQF_HOST(gl, glClear)(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    XQF_HOST(gl, glClearColor)(color[0], color[1], color[2], color[3]);
    XQF_HOST(gl, glClearDepthf)(depth);
    XQF_HOST(gl, glClearStencil)(stencil);
    XQF_HOST(gl, glColorMask)(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
    XQF_HOST(gl, glDepthMask)(depthMask);
    if constexpr (kEs2) {
        XQF_HOST(gl, glStencilMaskSeparate)(GL_FRONT, GLuint(stencilMask));
        XQF_HOST(gl, glStencilMaskSeparate)(GL_BACK, GLuint(backStencilMask));
        if (framebuffer != 0)
            XQF_HOST(gl, glBindFramebuffer)(GL_FRAMEBUFFER, GLuint(framebuffer));
    } else {
        XQF_HOST(gl, glStencilMask)(GLuint(stencilMask));
    }
    if (scissor)
        XQF_HOST(gl, glEnable)(GL_SCISSOR_TEST);
}

// The recorded window of each host window surface made, by the host surface: its width and height.
std::map<uint64_t, std::pair<uint32_t, uint32_t>>& RecordedWindowSizes()
{
    static std::map<uint64_t, std::pair<uint32_t, uint32_t>> sizes;
    return sizes;
}

std::set<uint64_t>& OwedFirstBoxes()
{
    static std::set<uint64_t> contexts;
    return contexts;
}

// Calls `work` with the host table of `context`'s API, once the host made it current with `draw`;
// nothing when that make-current failed (the host reported it).
template <class Work>
void OnCurrentHost(uint64_t display, uint64_t draw, uint64_t context, Work&& work)
{
    SEglHost& egl = *SEglHost::Instance();
    EGLint version = 0;
    XQF_HOST(egl, eglQueryContext)(reinterpret_cast<EGLDisplay>(display), reinterpret_cast<EGLContext>(context),
                                   EGL_CONTEXT_CLIENT_VERSION, &version);
    // A failed make-current leaves another surface current, so this comparison stops the work from
    // landing on the wrong surface.
    if (XQF_HOST(egl, eglGetCurrentSurface)(EGL_DRAW) != reinterpret_cast<EGLSurface>(draw))
        return;
    // Any version other than 1, including a 0 left by a failed query, takes the ES2 table.
    if (version == 1)
        work(*SEs1Host::Instance());
    else
        work(*SEs2Host::Instance());
}

} // namespace

void NoteFirstBoxOwed(uint64_t hostContext)
{
    if (hostContext != 0)
        OwedFirstBoxes().insert(hostContext);
}

void ForgetFirstBoxOwed(uint64_t hostContext) { OwedFirstBoxes().erase(hostContext); }

void SetOwedFirstBox(uint64_t display, uint64_t draw, uint64_t context)
{
    // Does nothing unless NoteFirstBoxOwed noted the context earlier.
    if (draw == 0 || context == 0 || OwedFirstBoxes().count(context) == 0)
        return;
    OnCurrentHost(display, draw, context, [&](auto& gl) {
        // The entry is dropped only once the context is current on `draw`, so a later make-current
        // sets nothing again.
        OwedFirstBoxes().erase(context);
        SEglHost& egl = *SEglHost::Instance();
        const auto dpy = reinterpret_cast<EGLDisplay>(display);
        const auto surface = reinterpret_cast<EGLSurface>(draw);
        EGLint width = 0, height = 0;
        XQF_HOST(egl, eglQuerySurface)(dpy, surface, EGL_WIDTH, &width);
        XQF_HOST(egl, eglQuerySurface)(dpy, surface, EGL_HEIGHT, &height);
        XQF_HOST(gl, glViewport)(0, 0, width, height);
        XQF_HOST(gl, glScissor)(0, 0, width, height);
    });
}

void NoteNewSurface(uint64_t hostSurface)
{
    if (hostSurface != 0)
        NewSurfaces().insert(hostSurface);
}

void NoteRecordedWindow(uint64_t hostSurface, const SEglSurfaceWindow* window)
{
    if (hostSurface == 0)
        return;
    if (window)
        RecordedWindowSizes()[hostSurface] = {window->width, window->height};
    else
        RecordedWindowSizes().erase(hostSurface);
}

void LowerViewportToSurface(int32_t& width, int32_t& height)
{
    SEglHost& egl = *SEglHost::Instance();
    // When the EGL host has failed, the viewport passes unchanged.
    if (egl.IsFailed())
        return;
    EGLSurface surface = XQF_HOST(egl, eglGetCurrentSurface)(EGL_DRAW);
    int32_t hostWidth = 0, hostHeight = 0;
    const auto recorded = RecordedWindowSizes().find(reinterpret_cast<uint64_t>(surface));
    if (recorded == RecordedWindowSizes().end() ||
        !HostSurfaceSize(XQF_HOST(egl, eglGetCurrentDisplay)(), surface, hostWidth, hostHeight))
        return;
    const auto [recordedWidth, recordedHeight] = recorded->second;
    // A recorded 0 x 0 or 1 x 1 counts as unknown. With a recorded 800 x 600, a host surface of
    // 640 x 480 and a viewport 800 wide, 800 > 640 and 640 < 800, so the width becomes 640. On an
    // 800-wide host surface a 1024 viewport stays, since 800 < 800 fails.
    const bool known = !(recordedWidth == 0 && recordedHeight == 0) && !(recordedWidth == 1 && recordedHeight == 1);
    if (width > hostWidth && (!known || uint32_t(hostWidth) < recordedWidth))
        width = hostWidth;
    if (height > hostHeight && (!known || uint32_t(hostHeight) < recordedHeight))
        height = hostHeight;
}

void ClearNewSurface(uint64_t display, uint64_t draw, uint64_t context)
{
    // The entry is erased before OnCurrentHost's check, so each surface is tried at most once,
    // even when that make-current failed.
    if (draw == 0 || context == 0 || NewSurfaces().erase(draw) == 0)
        return;
    OnCurrentHost(display, draw, context, [](auto& gl) { ClearKeepingState(gl); });
}
