/*
 * Reaches host texture images and the current surface outside the trace's calls. ImageFramebuffers
 * picks framebuffer-object entry points: ES 2.0's core calls, or ES 1.1's OES extension, loading
 * the host extensions first when its attach entry is absent. HostTextureName maps a recorded name
 * only for ES 2.0. HostImageErrors drains GL error flags and warns on each. The clears save the
 * context's clear values, masks, scissor test and, for halves, the framebuffer binding, clear with
 * their own values, then put the saved ones back.
 */
#include "HostImages.h"

#include "Diagnostics.h"
#include "apicall/EsVersion.h"
#include "host/HostExtensions.h"
#include "host/HostTables.h"
#include "maps/NameMaps.h"
#include "state/FramebufferObjects.h"

SImageFramebuffers ImageFramebuffers(uint8_t api)
{
    if (api == kEsVersion2) {
        SEs2Host& gl = *SEs2Host::Instance();
        return {XQF_HOST(gl, glGenFramebuffers), XQF_HOST(gl, glBindFramebuffer), XQF_HOST(gl, glFramebufferTexture2D),
                XQF_HOST(gl, glCheckFramebufferStatus), XQF_HOST(gl, glDeleteFramebuffers)};
    }
    SEs1Host& gl = *SEs1Host::Instance();
    // Extensions are loaded only when the attach entry is missing; entries that stay null after
    // loading make Complete() false, so callers skip their work.
    if (!gl.ext.glFramebufferTexture2DOES) {
        const uint8_t es1 = kEsVersion1;
        LoadHostExtensions(&es1);
    }
    SImageFramebuffers c;
    c.gen = reinterpret_cast<decltype(c.gen)>(gl.ext.glGenFramebuffersOES);
    c.bind = reinterpret_cast<decltype(c.bind)>(gl.ext.glBindFramebufferOES);
    c.attach = reinterpret_cast<decltype(c.attach)>(gl.ext.glFramebufferTexture2DOES);
    c.status = reinterpret_cast<decltype(c.status)>(gl.ext.glCheckFramebufferStatusOES);
    c.remove = reinterpret_cast<decltype(c.remove)>(gl.ext.glDeleteFramebuffersOES);
    return c;
}

GLuint HostTextureName(uint8_t api, uint32_t recorded)
{
    return api == kEsVersion2 ? TextureNameMap::Get(recorded) : recorded;
}

bool HostImageErrors(const char* what, uint32_t frame)
{
    SEs2Host& gl = *SEs2Host::Instance();
    bool any = false;
    // glGetError returns one flag per call, so this loops until GL_NO_ERROR, capped at eight reads
    // to keep the drain bounded.
    for (int i = 0; i < 8; ++i) {
        const GLenum error = XQF_HOST(gl, glGetError)();
        if (error == GL_NO_ERROR)
            break;
        PlaybackWarning("%s %u: GL error 0x%x\n", what, frame, error);
        any = true;
    }
    return any;
}

CWholeColourClear::CWholeColourClear(const GLfloat (&colour)[4])
{
    SEs2Host& gl = *SEs2Host::Instance();
    XQF_HOST(gl, glGetFloatv)(GL_COLOR_CLEAR_VALUE, m_clear);
    XQF_HOST(gl, glGetBooleanv)(GL_COLOR_WRITEMASK, m_mask);
    m_scissor = XQF_HOST(gl, glIsEnabled)(GL_SCISSOR_TEST) == GL_TRUE;
    // With the scissor test on or a channel masked, glClear would write only part of the pixels or
    // channels.
    XQF_HOST(gl, glDisable)(GL_SCISSOR_TEST);
    XQF_HOST(gl, glColorMask)(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    XQF_HOST(gl, glClearColor)(colour[0], colour[1], colour[2], colour[3]);
}

CWholeColourClear::~CWholeColourClear()
{
    SEs2Host& gl = *SEs2Host::Instance();
    XQF_HOST(gl, glClearColor)(m_clear[0], m_clear[1], m_clear[2], m_clear[3]);
    XQF_HOST(gl, glColorMask)(m_mask[0], m_mask[1], m_mask[2], m_mask[3]);
    if (m_scissor)
        XQF_HOST(gl, glEnable)(GL_SCISSOR_TEST);
}

void ClearSurfaceColours()
{
    static constexpr GLfloat kZero[4] = {};
    const CWholeColourClear clearing(kZero);
    XQF_HOST(*SEs2Host::Instance(), glClear)(GL_COLOR_BUFFER_BIT);
}

void ClearSurfaceHalvesAsNew(uint8_t api, uint8_t halves)
{
    const SImageFramebuffers fbo = ImageFramebuffers(api);
    // With no halves to clear, or entry points that cannot bind framebuffer 0, the surface is left
    // as it is.
    if (halves == 0 || !fbo.Complete())
        return;
    SEs2Host& gl = *SEs2Host::Instance();
    GLint framebuffer = 0, clearStencil = 0, stencilMask = 0, stencilBackMask = 0;
    GLfloat clearDepth = 1;
    GLboolean depthMask = GL_TRUE;
    XQF_HOST(gl, glGetIntegerv)(GL_FRAMEBUFFER_BINDING, &framebuffer);
    XQF_HOST(gl, glGetFloatv)(GL_DEPTH_CLEAR_VALUE, &clearDepth);
    XQF_HOST(gl, glGetBooleanv)(GL_DEPTH_WRITEMASK, &depthMask);
    XQF_HOST(gl, glGetIntegerv)(GL_STENCIL_CLEAR_VALUE, &clearStencil);
    XQF_HOST(gl, glGetIntegerv)(GL_STENCIL_WRITEMASK, &stencilMask);
    // Only ES 2.0 has a separate back stencil write mask; ES 1.1 reads and restores its single
    // mask.
    if (api == kEsVersion2)
        XQF_HOST(gl, glGetIntegerv)(GL_STENCIL_BACK_WRITEMASK, &stencilBackMask);
    // Framebuffer 0 is the surface the context draws into; the binding saved above is restored at
    // the end.
    fbo.bind(GL_FRAMEBUFFER, 0);
    {
        static constexpr GLfloat kZero[4] = {};
        const CWholeColourClear colours(kZero);  // the scissor test off too
        XQF_HOST(gl, glClearDepthf)(1);
        XQF_HOST(gl, glDepthMask)(GL_TRUE);
        XQF_HOST(gl, glClearStencil)(0);
        // All bits set, so the stencil clear writes 0 into every bit, as a new surface holds.
        XQF_HOST(gl, glStencilMask)(~GLuint(0));
        // For example, halves = kColorMade | kDepthMade gives GL_COLOR_BUFFER_BIT |
        // GL_DEPTH_BUFFER_BIT, which leaves the stencil values untouched.
        const GLbitfield mask = ((halves & SEs2Renderbuffer::kColorMade) ? GL_COLOR_BUFFER_BIT : 0) |
                                ((halves & SEs2Renderbuffer::kDepthMade) ? GL_DEPTH_BUFFER_BIT : 0) |
                                ((halves & SEs2Renderbuffer::kStencilMade) ? GL_STENCIL_BUFFER_BIT : 0);
        XQF_HOST(gl, glClear)(mask);
    }
    XQF_HOST(gl, glClearDepthf)(clearDepth);
    XQF_HOST(gl, glDepthMask)(depthMask);
    XQF_HOST(gl, glClearStencil)(clearStencil);
    if (api == kEsVersion2) {
        XQF_HOST(gl, glStencilMaskSeparate)(GL_FRONT, GLuint(stencilMask));
        XQF_HOST(gl, glStencilMaskSeparate)(GL_BACK, GLuint(stencilBackMask));
    } else {
        XQF_HOST(gl, glStencilMask)(GLuint(stencilMask));
    }
    fbo.bind(GL_FRAMEBUFFER, GLuint(framebuffer));
}
