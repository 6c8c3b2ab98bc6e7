// What the EGL calls that change the tracked state do to it. Handles are the recorded 32-bit
// values widened to 64 bits. Creating over an existing handle overwrites that entry in place;
// destroying an unknown handle changes nothing.
#include <algorithm>
#include <utility>
#include <vector>

#include "EglRecords.h"
#include "state/GpuWrites.h"
#include "values/GlTokens.h"

namespace xqft::egl {
namespace {
uint64_t Handle(uint32_t recorded) { return recorded; }

// A copy of a recorded attribute list up to and including its EGL_NONE (none without data).
SEglAttribArray CopyAttribs(const EglInts& list)
{
    const size_t n = list.ElementCount();
    if (n == 0)
        return {};
    std::vector<uint32_t> values(n);
    for (size_t i = 0; i < n; ++i)
        values[i] = static_cast<uint32_t>(list[i].value);
    return SEglAttribArray(values.data(), n);
}
}  // namespace

bool EglEffect(const CEgl_eglGetDisplay_v6& c, SEglState& s)
{
    const uint64_t dpy = Handle(c.Item<"return">().Value());
    SEglDisplay& d = s.displays[dpy];
    d.display = dpy;
    d.nativeDisplayId = c.Item<"NativeDisplayType">().Value();
    return true;
}

bool EglEffect(const CEgl_eglInitialize_v7& c, SEglState& s)
{
    const uint64_t dpy = Handle(c.Item<"dpy">().Value());
    SEglDisplay& d = s.displays[dpy];
    d.display = dpy;
    d.initialized = static_cast<uint8_t>(c.Item<"return">().Value());
    return true;
}

// The display's contexts and surfaces go with it, but for those still current, which live on until
// they are released; the display is initialised no more. (A pbuffer is kept without its display:
// the pbuffers go when the display is the trace's only one.)
bool EglEffect(const CEgl_eglTerminate_v1& c, SEglState& s)
{
    const uint64_t dpy = Handle(c.Item<"dpy">().Value());
    auto bound = [&](uint64_t handle) {
        return handle == s.currentContext || handle == s.currentDrawSurface || handle == s.currentReadSurface;
    };
    std::vector<uint64_t> gone;
    for (int32_t i = 0; i < s.contexts.Count(); ++i)
        if (std::as_const(s.contexts).At(i).display == dpy && !bound(s.contexts.KeyAt(i)))
            gone.push_back(s.contexts.KeyAt(i));
    for (uint64_t handle : gone)
        s.contexts.Remove(handle);
    gone.clear();
    for (int32_t i = 0; i < s.surfaces.Count(); ++i)
        if (std::as_const(s.surfaces).At(i).display == dpy && !bound(s.surfaces.KeyAt(i)))
            gone.push_back(s.surfaces.KeyAt(i));
    const bool onlyDisplay = s.displays.Count() <= 1;
    for (int32_t i = 0; onlyDisplay && i < s.pbuffers.Count(); ++i)
        if (!bound(s.pbuffers.KeyAt(i)))
            gone.push_back(s.pbuffers.KeyAt(i));
    for (uint64_t handle : gone) {
        s.surfaces.Remove(handle);
        s.pbuffers.Remove(handle);
    }
    if (SEglDisplay* d = s.displays.Get(dpy))
        d->initialized = 0;
    return true;
}

bool EglEffect(const CEgl_eglSwapInterval_v1& c, SEglState& s)
{
    s.displays[Handle(c.Item<"dpy">().Value())].swapInterval =
        static_cast<uint32_t>(c.Item<"interval">().Value());
    return true;
}

bool EglEffect(const CEgl_eglCreateContext_v1& c, SEglState& s)
{
    const uint64_t ctx = Handle(c.Item<"return">().Value());
    if (ctx == 0)
        return false;  // EGL_NO_CONTEXT: the device made nothing, whatever error it recorded
    const uint64_t share = Handle(c.Item<"share_context">().Value());
    const uint64_t group = EglNewContextGroup(s, ctx, share);
    SEglContext& r = s.contexts[ctx];
    r.context = ctx;
    r.display = Handle(c.Item<"dpy">().Value());
    r.config = Handle(c.Item<"config">().Value());
    r.shareContext = share;
    r.shareGroup = group;
    r.attributes = CopyAttribs(c.Item<"attrib_list_contex">().data);
    return true;
}

bool EglEffect(const CEgl_eglDestroyContext_v1& c, SEglState& s)
{
    s.contexts.Remove(Handle(c.Item<"ctx">().Value()));
    return true;
}

bool EglEffect(const CEgl_eglCreateWindowSurface_v7& c, SEglState& s)
{
    const uint64_t surface = Handle(c.Item<"return">().Value());
    NoteSurfaceMade(uint32_t(surface));
    SEglSurface& r = s.surfaces[surface];
    r.surface = surface;
    r.display = Handle(c.Item<"dpy">().Value());
    r.config = Handle(c.Item<"config">().Value());
    const SEglNativeWindowDesc& win = c.Item<"win">().data;  // all zero without data
    r.window = {win.handle.value, win.width, win.height};
    // The surface keeps the second, verbose-only list, not the one passed as the argument.
    r.attributes = CopyAttribs(c.Item<"surface_attrib_list">().item.data);
    return true;
}

bool EglEffect(const CEgl_eglCreatePbufferSurface_v6& c, SEglState& s)
{
    const uint64_t surface = Handle(c.Item<"return">().Value());
    NoteSurfaceMade(uint32_t(surface));
    SEglPbuffer& r = s.pbuffers[surface];
    r = SEglPbuffer{surface, 0, 0, 0};
    constexpr int64_t kEglNone = 0x3038, kEglHeight = 0x3056, kEglWidth = 0x3057, kEglTextureFormat = 0x3080,
                      kEglTextureRgb = 0x305D, kEglTextureRgba = 0x305E;
    const EglInts& list = c.Item<"attrib_list">().data;  // empty without data
    for (size_t i = 0; i + 1 < list.ElementCount() && list[i].value != kEglNone; i += 2) {
        const uint32_t size = static_cast<uint32_t>(std::max<int64_t>(list[i + 1].value, 0));
        if (list[i].value == kEglWidth)
            r.width = size;
        else if (list[i].value == kEglHeight)
            r.height = size;
        else if (list[i].value == kEglTextureFormat)
            r.textureFormat = list[i + 1].value == kEglTextureRgb    ? gltoken::RGB
                              : list[i + 1].value == kEglTextureRgba ? gltoken::RGBA
                                                                     : 0;
    }
    return true;
}

// The pbuffer's colour becomes level 0 of the texture the current context binds to GL_TEXTURE_2D on
// its active unit: the ES state takes it from texImageBound (the host binds level 0 whatever
// EGL_MIPMAP_LEVEL says). A pbuffer made without a texture format cannot be bound.
bool EglEffect(const CEgl_eglBindTexImage_v1& c, SEglState& s)
{
    const uint64_t surface = Handle(c.Item<"surface">().Value());
    const SEglPbuffer* pbuffer = s.pbuffers.Get(surface);
    if (c.Item<"return">().Value() == 0 || !pbuffer || pbuffer->textureFormat == 0)
        return false;
    s.texImageBound = surface;
    return true;
}

bool EglEffect(const CEgl_eglDestroySurface_v1& c, SEglState& s)
{
    s.surfaces.Remove(Handle(c.Item<"surface">().Value()));
    s.pbuffers.Remove(Handle(c.Item<"surface">().Value()));
    return true;
}

bool EglEffect(const CEgl_eglMakeCurrent_v2& c, SEglState& s)
{
    s.currentContext = Handle(c.Item<"ctx">().Value());
    s.currentDisplay = Handle(c.Item<"dpy">().Value());
    s.currentDrawSurface = Handle(c.Item<"draw">().Value());
    s.currentReadSurface = Handle(c.Item<"read">().Value());
    if (SEglContext* context = s.contexts.Get(s.currentContext); context && !context->firstDrawSurface) {
        context->firstDrawSurface = s.currentDrawSurface;
        if (const SEglSurface* window = s.surfaces.Get(s.currentDrawSurface)) {
            context->firstDrawWidth = window->window.width;
            context->firstDrawHeight = window->window.height;
            EglWindowSizeAsPlayed(context->firstDrawWidth, context->firstDrawHeight);
        } else if (const SEglPbuffer* pbuffer = s.pbuffers.Get(s.currentDrawSurface)) {
            context->firstDrawWidth = pbuffer->width;
            context->firstDrawHeight = pbuffer->height;
        }
        if (context->firstDrawSurface)
            s.firstBoxesOwed = s.currentContext;
    }
    return true;
}

bool EglEffect(const CEgl_eglBindAPI_v1& c, SEglState& s)
{
    s.currentApi = c.Item<"api">().Value();
    return true;
}

}  // namespace xqft::egl
