/*
 * Loads the host's EGL and GLES libraries with dlopen, fills the EGL, ES 2.0 and optional ES 1.1
 * entry tables by name, then opens a surfaceless Mesa display and picks a pbuffer config for the
 * requested API. Resolve answers name lookups through the instance that Open last registered, and
 * returns null until one is registered.
 */
#include "Direct.h"

#include <EGL/eglext.h>

#include <dlfcn.h>

#include <cstdlib>

namespace {
// The instance Resolve looks names up in; Open sets it only after every required entry point has
// resolved.
CDirectMesa* g_direct = nullptr;
}

void* CDirectMesa::Resolve(const char* name)
{
    if (!g_direct)
        return nullptr;
    // Lookup order is the ES 2.0 library, then ES 1.1 if loaded, then eglGetProcAddress for
    // extension entry points.
    if (void* p = dlsym(g_direct->m_gles, name))
        return p;
    if (void* p = g_direct->m_gles1 ? dlsym(g_direct->m_gles1, name) : nullptr)
        return p;
    auto getProc = XQF_HOST(g_direct->egl, eglGetProcAddress);
    return reinterpret_cast<void*>(getProc(name));
}

bool CDirectMesa::Open(std::string& error, int api)
{
    // Overwrite flag 0 keeps any value the caller already set.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    m_egl = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
    m_gles = dlopen("libGLESv2.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!m_egl || !m_gles) {
        error = "cannot load libEGL.so.1 and libGLESv2.so.2";
        return false;
    }
    for (uint16_t i = 0; i < SDirectEgl::kCount; ++i)
        egl.entries[i] = dlsym(m_egl, SDirectEgl::kNames[i]);
    for (uint16_t i = 0; i < SDirectGl::kCount; ++i)
        gl.entries[i] = dlsym(m_gles, SDirectGl::kNames[i]);
    // Every named entry must resolve; one missing symbol fails the whole open.
    if (egl.ResolvedCount() != SDirectEgl::kCount || gl.ResolvedCount() != SDirectGl::kCount) {
        error = "the host libraries lack entry points";
        return false;
    }
    // ES 2.0 scenes may make ES 1.1 contexts too, where the host has the library.
    m_gles1 = dlopen("libGLESv1_CM.so.1", RTLD_NOW | RTLD_LOCAL);
    // Without the library, gl1 stays unresolved; only an ES 1.1 request is refused below.
    if (m_gles1)
        for (uint16_t i = 0; i < SDirectGl1::kCount; ++i)
            gl1.entries[i] = dlsym(m_gles1, SDirectGl1::kNames[i]);
    if (api == kEsVersion1) {
        if (!m_gles1) {
            error = "cannot load libGLESv1_CM.so.1";
            return false;
        }
        if (gl1.ResolvedCount() != SDirectGl1::kCount) {
            error = "libGLESv1_CM.so.1 lacks entry points";
            return false;
        }
    }
    // From here Resolve answers through this instance, even if the display or config step fails.
    g_direct = this;
    auto platformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYPROC>(dlsym(m_egl, "eglGetPlatformDisplay"));
    display = platformDisplay ? platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                              : EGL_NO_DISPLAY;
    if (!display || !XQF_HOST(egl, eglInitialize)(display, nullptr, nullptr)) {
        error = "no surfaceless EGL display";
        return false;
    }
    return ChooseConfig(api, error);
}

bool CDirectMesa::ChooseConfig(int api, std::string& error)
{
    const EGLint attribs[] = {EGL_RED_SIZE,     8, EGL_GREEN_SIZE,   8, EGL_BLUE_SIZE,       8,
                              EGL_ALPHA_SIZE,   8, EGL_DEPTH_SIZE,  24, EGL_STENCIL_SIZE,    8,
                              EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                              api == kEsVersion1 ? EGL_OPENGL_ES_BIT : EGL_OPENGL_ES2_BIT, EGL_NONE};
    EGLint count = 0;
    // Only one config is asked for; a count below 1 means none matched the attributes.
    if (!XQF_HOST(egl, eglChooseConfig)(display, attribs, &config, 1, &count) || count < 1) {
        error = "no RGBA 8888, depth 24, stencil 8 pbuffer config";
        return false;
    }
    return true;
}
