// The analysis loop: the current frame's calls replayed on the host with the draw budget, the draw
// range left out or highlighted, the overdraw picture and wireframe applied around each draw.
#include "AnalysisPlayback.h"
#include "ComplexityRamp.h"
#include "CoverCheck.h"
#include "SurfacePaint.h"

#include "Diagnostics.h"
#include "host/HostInt.h"
#include "host/HostProgramHold.h"
#include "host/HostTables.h"
#include "host/WireframeSwitch.h"

#include "CallQueries.h"
#include "PlayArgs.h"
#include "TraitItems.h"
#include "apicall/ApiCall.h"
#include "data/TraceData.h"

#include <GLES2/gl2.h>

#include <cstdio>
#include <exception>
#include <string>

namespace {

constexpr uint16_t kEglSwapBuffers = CallIdOf(ECallFamily::Egl, "eglSwapBuffers");
constexpr uint16_t kGlClear = CallIdOf(ECallFamily::Es2, "glClear");
constexpr uint16_t kEglMakeCurrent = CallIdOf(ECallFamily::Egl, "eglMakeCurrent");

} // namespace

bool CAnalysisPlayback::Aborted()
{
    if (PumpPlaybackWindows(m_windows) && !m_abort)
        return false;
    PlaybackLine("CAnalysisPlayback::Analyse: USER_ABORTED");
    return true;
}

// A pass that fails leaves the analysis as a new one (StartOver): the next frame's image is the one a
// fresh analysis gives.
int32_t CAnalysisPlayback::Analyse(uint8_t showWindow)
{
    m_passLeft = SPassLeft();
    // The pass runs under what was set last; the plan held only while the frame's draws play as
    // recorded: an option or a call filter set since the restore that changes them has the frame
    // brought again.
    static_cast<SPassOptions&>(*this) = m_next;
    HoldDeletedProgramsInUse(m_highlight || m_complexity);
    if (m_trace && m_guardFrame != 0 && m_guardFrame == m_currentFrame &&
        !(m_plan.needsRecordedDraws ? PassDrawsAsRecorded(m_currentFrame, *this)
                                    : PassPlaysEveryCall(m_currentFrame, *this))) {
        m_es1Dirty = m_es2Dirty = 1;
        RestoreStateAtFrame(m_currentFrame);
    }
    m_guardFrame = 0;
    bool markerLeft = false;
    int32_t result = AnalyseFrame(showWindow, markerLeft);
    // The check the pass made found a marker left, or the pass ended before the check's last draw:
    // the frame is restored again, rebuilt or checked before the pass, and played again.
    if (m_trace && (markerLeft || (m_passCheck && (result == 1 || result == 2)))) {
        RestoreAfterPassCheck();
        result = AnalyseFrame(showWindow, markerLeft);
    }
    // What the pass left on the host: the next frame's plan may go on from it (StartPlan.h).
    if ((result == 1 || result == 2) && m_trace) {
        m_passLeft = {m_currentFrame, m_passEnd, showWindow == 0 && PassDrawsAsRecorded(m_currentFrame, *this),
                      m_startWhole, m_passCheck != nullptr};
        m_passLeftTrace = m_trace;
    }
    m_passCheck.reset();
    // A pass that terminated the host display (a trace's teardown frame) left nothing of the host's
    // a restore could go on from: the next restore starts over, after the image is taken.
    m_startOverDue = m_trace && !CPlayback::HostEglInitialised();
    if (result == 0 && m_trace)
        StartOver();
    else if (m_trace)
    {
        // Never charged to the next pass's calls.
        const std::string analysisOfFrame = "Analysis of frame " + std::to_string(m_currentFrame);
        DrainHostErrors({0, analysisOfFrame.c_str()});
    }
    return result;
}

void CAnalysisPlayback::RestoreAfterPassCheck()
{
    m_passCheck.reset();
    const bool inPass = m_checkCoverInPass;
    m_checkCoverInPass = false;
    RestoreStateAtFrame(m_currentFrame);
    m_checkCoverInPass = inPass;
}

bool CAnalysisPlayback::PlayFrameCalls(uint32_t& n)
{
    // A check left pending by a call that failed or threw is no verdict on the frame.
    const struct SDropCheck
    {
        std::unique_ptr<CCoverCheck>& check;
        ~SDropCheck() { check.reset(); }
    } dropCheck{m_passCheck};
    if (!m_trace)
        return false;
    // Not ReplayCalls: calls left unsent are skipped, and a failed check starts again at the frame's
    // first call.
    for (; n <= m_endCall; ++n) {
        STraceCall* call = m_trace->GetCall(n);
        if (!call || (n > m_firstCall && IsFrameEnd(uint16_t(call->call->GetId()))))
            break;
        if (n < m_unsent.size() && m_unsent[n]) {
            if (m_passCheck)
                FollowPlayedCall(call);
            continue;
        }
        if (PlayCall(call, 1) == 0)
            return false;
        // While the host check of the frame's images runs, a failing check restores the frame's
        // start over what the frame played so far: the copies follow the calls until then, so that
        // the restore takes back what they made (a shader made, a texture changed).
        if (m_passCheck)
            FollowPlayedCall(call);
        if (m_passCheck && !PassCheckAfter(n)) {
            RestoreAfterPassCheck();
            if (m_restoreFailed)
                return false;
            n = m_firstCall;  // the frame's first call comes next
        }
    }
    return true;
}

bool CAnalysisPlayback::DrawPlays(uint32_t& remaining)
{
    const uint32_t n = ++m_drawCounter;
    const bool inside = n >= m_firstDraw && n <= m_lastDraw;
    bool play = true;
    if (m_rangeMode && m_highlight) {
        m_highlightThisDraw = !inside;
    } else if (m_rangeMode) {
        play = !inside;
    } else if (m_highlight) {
        m_highlightThisDraw = inside;
    } else if (n < m_firstDraw) {
        play = false;
    } else if (n == m_lastDraw) {
        remaining = 1;
    }
    if (m_complexity)
        m_highlightThisDraw = 0;
    --remaining;
    return play;
}

int32_t CAnalysisPlayback::EndPass(uint8_t showWindow, int32_t result)
{
    if (showWindow == 0) {
        if (!ReadFrameBuffer())
            return 0;
        if (m_keepSurfacePass && m_readFromSurface) {
            m_surfacePass = {m_currentFrame, m_trace, m_readWidth, m_readHeight, {}};
            m_surfacePass.rgba.assign(m_readBack.get(), m_readBack.get() + size_t(m_readWidth) * m_readHeight * 4);
        }
        if (m_countedDraws)
            MapComplexityCounts(m_readBack.get(), size_t(m_readWidth) * m_readHeight, 4, m_increment);
        return result;
    }
    if (!m_swapCall)
        FindSwapCall();
    ShowPlaybackWindow(GetNativeWindow());
    // One call, to show the window: not a replay of the trace's calls (no copy follows it).
    PlayCall(m_swapCall, 1);
    return result;
}

int32_t CAnalysisPlayback::AnalyseFrame(uint8_t showWindow, bool& markerLeft)
{
    m_abort = false;
    markerLeft = false;
    if (!m_trace) {
        PlaybackError("TraceData is not asigned\n");
        return 0;
    }
    if (m_restoreCancelled)
        return 3;  // the frame was never reached: nothing to read back, and no failure
    if (m_restoreFailed) {
        PlaybackConsequence(m_restoreErrors, "Frame %u could not be restored\n", m_currentFrame);
        return 0;
    }
    int32_t result = 0;
    m_passEnd = 0;
    try {
        SEs2Host& gl = *SEs2Host::Instance();  // throws without a host ES 2.0 library
        // The highlight draws over the frame's own pass, whatever the restore left on the surface. A
        // frame that starts without one (frame 1) makes its own, which starts cleared: the image
        // goes on it once the frame makes it current.
        m_surfacePaintOwed = m_highlight && m_surfacePass.frame == m_currentFrame && m_surfacePass.trace == m_trace;
        if (m_surfacePaintOwed && m_egl.currentDrawSurface != 0) {
            PaintSurfaceImage(m_surfacePass.rgba.data(), m_surfacePass.width, m_surfacePass.height);
            m_surfacePaintOwed = false;
        }
        uint32_t remaining = m_drawBudget;
        if (m_complexity)
            XQF_HOST(gl, glClearColor)(0, 0, 0, 0);
        m_drawCounter = 0;
        m_countedDraws = 0;
        bool drew = false;
        // Not ReplayCalls: each call passes the draw budget, the range, the skips and the analysis
        // set-up around draws first, and the pass ends at the frame's end, not at a call number.
        for (uint32_t p = 1;; ++p) {
            if (remaining == 0) {
                // Nothing drawn: black, as a frame without draws ends; never the picture an earlier
                // pass left on the surface.
                if (!drew) {
                    XQF_HOST(gl, glClearColor)(0, 0, 0, 0);
                    XQF_HOST(gl, glClear)(GL_COLOR_BUFFER_BIT);
                }
                m_passEnd = drew ? m_firstCall + p : 0;
                result = 1;
                break;
            }
            if (Aborted())
                return 3;
            // The call's number in the trace (1-based), as GetCall takes it and as the skip
            // positions hold it.
            const uint32_t number = m_firstCall + p;
            STraceCall* call = m_trace->GetCall(number);
            // The trace's last frame may end without a swap (an application tearing down): its
            // calls running out ends it as a swap would. Any other frame is cut short there.
            const bool lastEnded = number > m_endCall && m_endCall > m_firstCall &&
                                   m_endCall == m_trace->GetCallCount();
            if ((!call || number > m_endCall) && !lastEnded)
                return 0;
            const uint16_t id = lastEnded ? kEglSwapBuffers : uint16_t(call->call->GetId());
            bool play = true;
            bool isDraw = false;
            if (IsDrawCall(id)) {
                play = DrawPlays(remaining);
                isDraw = true;
            }
            if (id == kEglSwapBuffers) {
                if (!drew) {
                    XQF_HOST(gl, glClearColor)(0, 0, 0, 0);
                    XQF_HOST(gl, glClear)(GL_COLOR_BUFFER_BIT);
                }
                m_passEnd = drew && !lastEnded ? number : 0;
                result = 2;
                break;
            }
            if (!play)
                continue;
            if (Aborted())
                return 3;
            if (isDraw)
                drew = true;
            if ((!m_skipPositions.empty() && m_skipPositions.count(number)) ||
                (!m_skipIds.empty() && m_skipIds.count(id)))
                continue;
            if (!PlayAnalysedCall(call, isDraw)) {
                PlaybackLine("Problem calling call");  // the call's own ERROR line said why
                return 0;
            }
            if (m_passCheck && !PassCheckAfter(number)) {
                markerLeft = true;
                return 0;
            }
        }
        return EndPass(showWindow, result);
    } catch (const std::exception& e) {
        PlaybackError("%s\n", e.what());
        return 0;
    }
}

bool CAnalysisPlayback::PlayAnalysedCall(STraceCall* call, bool isDraw)
{
    bool skip = false;
    bool result = true;
    const uint8_t kind = call->call->GetStateKind();
    auto markDirty = [&] { MarkCopyDirty(kind); };
    // A player that throws stopped half-way: the host's state is no longer known to equal the copy,
    // so the next restore rebuilds it; the analysis set-up is put back first.
    auto failed = [&](const char* text) {
        PlaybackError("%s: %s\n", call->call->GetName(), text);
        markDirty();
        try {
            RestoreAfterDraw(call, isDraw);
        } catch (...) {
        }
        return false;
    };
    try {
        skip = SetUpAnalysedDraw(call, isDraw);
        if (!skip)
            result = PlayCall(call, m_analysisCheckErrors);
    } catch (const std::exception& e) {
        return failed(e.what());
    }
    RestoreAfterDraw(call, isDraw);
    if (result && !skip)
        FollowPlayedCall(call);
    if (m_surfacePaintOwed && result && call->call->GetId() == kEglMakeCurrent && m_egl.currentDrawSurface != 0)
        m_surfacePaintOwed = !PaintSurfaceImage(m_surfacePass.rgba.data(), m_surfacePass.width, m_surfacePass.height);
    return result;
}

void CAnalysisPlayback::MarkCopyDirty(uint8_t kind)
{
    if (kind == kApiEgl)
        m_eglDirty = 1;
    else if (IsEs1StateKind(kind))
        m_es1Dirty = 1;
    else if (IsEs2StateKind(kind))
        m_es2Dirty = 1;
}

void CAnalysisPlayback::FollowPlayedCall(const STraceCall* call)
{
    ApplyTrackedCall(*call->call, call->frame, m_egl, m_es1, m_es2, m_heldContexts);
    MarkCopyDirty(call->call->GetStateKind());
}

bool CAnalysisPlayback::SetUpAnalysedDraw(STraceCall* call, bool isDraw)
{
    if (IsEs1StateKind(call->call->GetApiKind()))
        return SetUpEs1AnalysedCall(call, isDraw);
    if (isDraw) {
        SEs2Host& gl = *SEs2Host::Instance();
        const bool highlight = m_highlightThisDraw == 1 && m_highlight;
        if (highlight || m_complexity)
            SaveDrawState(gl);
        if (highlight) {
            XQF_HOST(gl, glEnable)(GL_BLEND);
            XQF_HOST(gl, glDisable)(GL_DEPTH_TEST);
            XQF_HOST(gl, glBlendEquation)(GL_FUNC_ADD);
            XQF_HOST(gl, glBlendFunc)(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            PatchComplexityShader(2);
        }
        if (m_wireframe && gl.Mirbex_ToggleWireframe)
            gl.Mirbex_ToggleWireframe(1);
        else if (m_wireframe)
            WireframeSwitchMissing();
        if (m_complexity) {
            XQF_HOST(gl, glEnable)(GL_BLEND);
            XQF_HOST(gl, glDepthFunc)(GL_LEQUAL);
            XQF_HOST(gl, glBlendEquation)(GL_FUNC_ADD);
            XQF_HOST(gl, glBlendFunc)(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            XQF_HOST(gl, glDisable)(GL_STENCIL_TEST);
            PatchComplexityShader(1);
        }
    }
    if (!m_highlight || call->call->GetId() != kGlClear)
        return false;
    // The highlight draws over the first pass's colours: a clear keeps them, but clears the depth
    // and stencil values as the first pass did, so that the frame's draws test as they did there
    // rather than against whatever the start held.
    const CPlayArgs args(*call->call);
    const playrows::TTraitArgs<trait::Clear> clear{args};
    if (clear.Listed<"mask">())
        if (const uint32_t rest = uint32_t(clear.Item<"mask">()) & ~uint32_t(GL_COLOR_BUFFER_BIT))
            XQF_HOST(*SEs2Host::Instance(), glClear)(rest);
    return true;
}

void CAnalysisPlayback::SaveDrawState(SEs2Host& gl)
{
    SDrawSaved& s = m_drawSaved;
    s.blend = XQF_HOST(gl, glIsEnabled)(GL_BLEND) == GL_TRUE;
    s.depthTest = XQF_HOST(gl, glIsEnabled)(GL_DEPTH_TEST) == GL_TRUE;
    s.stencilTest = XQF_HOST(gl, glIsEnabled)(GL_STENCIL_TEST) == GL_TRUE;
    s.blendSrcRgb = HostInt(gl, GL_BLEND_SRC_RGB);
    s.blendDstRgb = HostInt(gl, GL_BLEND_DST_RGB);
    s.blendSrcAlpha = HostInt(gl, GL_BLEND_SRC_ALPHA);
    s.blendDstAlpha = HostInt(gl, GL_BLEND_DST_ALPHA);
    s.blendEquationRgb = HostInt(gl, GL_BLEND_EQUATION_RGB);
    s.blendEquationAlpha = HostInt(gl, GL_BLEND_EQUATION_ALPHA);
    s.depthFunc = HostInt(gl, GL_DEPTH_FUNC);
}

void CAnalysisPlayback::RestoreDrawState(SEs2Host& gl)
{
    const SDrawSaved& s = m_drawSaved;
    auto set = [&](GLenum cap, bool on) {
        if (on)
            XQF_HOST(gl, glEnable)(cap);
        else
            XQF_HOST(gl, glDisable)(cap);
    };
    set(GL_BLEND, s.blend);
    set(GL_DEPTH_TEST, s.depthTest);
    set(GL_STENCIL_TEST, s.stencilTest);
    XQF_HOST(gl, glBlendFuncSeparate)(GLenum(s.blendSrcRgb), GLenum(s.blendDstRgb), GLenum(s.blendSrcAlpha),
                                      GLenum(s.blendDstAlpha));
    XQF_HOST(gl, glBlendEquationSeparate)(GLenum(s.blendEquationRgb), GLenum(s.blendEquationAlpha));
    XQF_HOST(gl, glDepthFunc)(GLenum(s.depthFunc));
    XQF_HOST(gl, glUseProgram)(m_savedProgram);
}

bool CAnalysisPlayback::RestoreAfterDraw(STraceCall* call, bool isDraw)
{
    if (IsEs1StateKind(call->call->GetApiKind()))
        return RestoreAfterEs1Call(call, isDraw);
    if (!isDraw)
        return true;
    SEs2Host& gl = *SEs2Host::Instance();
    if ((m_highlightThisDraw == 1 && m_highlight) || m_complexity)
        RestoreDrawState(gl);
    if (m_wireframe && gl.Mirbex_ToggleWireframe)
        gl.Mirbex_ToggleWireframe(0);
    return true;
}
