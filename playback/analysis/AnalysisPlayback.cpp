#include "AnalysisPlayback.h"
#include "CoverCheck.h"
#include "HostImages.h"

#include "Diagnostics.h"
#include "egl/EglCurrent.h"
#include "egl/EglMaps.h"
#include "host/HostShaderSettle.h"
#include "host/ShaderRunCost.h"
#include "egl/EglRestore.h"
#include "es1/Es1Play.h"
#include "es1/Es1Restore.h"
#include "es2/Es2Restore.h"
#include "host/HostCurrent.h"
#include "host/HostProgramHold.h"
#include "host/HostReadBack.h"
#include "host/HostTables.h"
#include "windows/PlaybackWindows.h"

#include "CallQueries.h"
#include "apicall/ApiCall.h"
#include "data/TraceData.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <cstring>
#include <string>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif
#include <utility>
#include <vector>

CAnalysisPlayback::CAnalysisPlayback()
{
    m_vsyncOff = true;
    ResetEs1Names(m_analysisEs1);
    ResetNameMaps();
}

// What the analysis made on the host goes with it: the next trace's analysis starts as in a fresh
// process, and finds no display, context or name of this one under its recorded handles.
CAnalysisPlayback::~CAnalysisPlayback()
{
    HoldDeletedProgramsInUse(false); // the next playback's deletes go at once
    if (!m_trace)
        return;
    try {
        StartOver();
    } catch (...) {
    }
}

bool CAnalysisPlayback::GoToFrame(uint32_t frame, uint8_t restore, uint32_t drawBudget)
{
    if (!m_trace || frame == 0 || int64_t(frame) > int64_t(m_trace->GetFrameCount()))
        return false;
    const STraceFrame* f = m_trace->GetFrame(frame);
    if (!f)
        return false;
    m_currentFrame = frame;
    m_eglDirty = m_es1Dirty = m_es2Dirty = 1;
    // The range and calls first: the restore asks whether the pass plays the frame's draws as recorded.
    m_firstDraw = 1;
    m_drawBudget = drawBudget;
    m_lastDraw = drawBudget;
    m_firstCall = f->firstCall;
    m_endCall = f->endCall == STraceFrame::kOpenEnd ? f->firstCall : f->endCall;
    if (restore == 1)
        RestoreStateAtFrame(frame);
    return true;
}

bool CAnalysisPlayback::SetRange(uint32_t firstDraw, uint32_t lastDraw, uint8_t flag)
{
    m_rangeFlag = flag;
    m_firstDraw = firstDraw;
    m_lastDraw = lastDraw;
    RestoreStateAtFrame(m_currentFrame);
    return true;
}

bool CAnalysisPlayback::RestoreStateAtFrame(uint32_t frame)
{
    m_restoreFailed = false;
    m_restoreCancelled = false;
    if (m_startOverDue) {
        m_startOverDue = false;
        StartOver();
    }
    m_restoreErrors = PlaybackErrorCount();
    // The frames a rebuild replays delete programs as the pass's own calls do.
    HoldDeletedProgramsInUse(m_highlight || m_complexity || m_next.m_highlight || m_next.m_complexity);
    try {
        m_restoreFailed = !RestoreFrame(frame);
        return !m_restoreFailed;
    } catch (...) {
        StartOver();
        throw;
    }
}

void CAnalysisPlayback::StartOver()
{
    // The held deletes go with the contexts; whether deletes wait is the pass's, and holds for the
    // replay a rebuild starts from here.
    ForgetHeldPrograms();
    // The contexts and surfaces the maps hold go; the displays stay initialised (they hold no GL
    // state, and the next restore gets and initialises them again).
    SEglHost& egl = *SEglHost::Instance();
    if (!egl.IsFailed()) {
        std::vector<uint64_t> displays;
        for (int32_t i = 0; i < DisplayHandleMap::Table().Count(); ++i)
            if (const uint64_t host = DisplayHandleMap::Table().At(i))
                displays.push_back(host);
        // Nothing current: the contexts destroyed while current go now.
        for (uint64_t host : displays)
            HostMakeCurrent(reinterpret_cast<EGLDisplay>(host), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        AfterHostMakeCurrent();
        for (uint64_t host : displays) {
            DropStandInSurfaces(host);
            std::vector<uint64_t> contexts, surfaces;
            if (const CHandleTable<uint64_t>* table = std::as_const(ContextHandleMap::Table()).Get(host))
                for (int32_t c = 0; c < table->Count(); ++c)
                    contexts.push_back(table->KeyAt(c));
            for (uint64_t recorded : contexts)
                DestroyHostContext(host, recorded);
            if (const CHandleTable<uint64_t>* table = std::as_const(SurfaceHandleMap::Table()).Get(host))
                for (int32_t c = 0; c < table->Count(); ++c)
                    if (table->At(c))
                        surfaces.push_back(table->At(c));
            for (uint64_t surface : surfaces)
                XQF_HOST(egl, eglDestroySurface)(reinterpret_cast<EGLDisplay>(host),
                                                 reinterpret_cast<EGLSurface>(surface));
        }
        XQF_HOST(egl, eglGetError)();
    }
    DisplayHandleMap::Table().Reset();
    DisplayNativeHandleMap::Table().Reset();
    SurfaceHandleMap::Table().Reset();
    ContextHandleMap::Table().Reset();
    ConfigHandleMap::Table().Reset();
    ForgetAllPixmapSurfaces();
    CPlayback::SetHostEglInitialised(false);
    ResetNameMaps();
    ResetEs1Names(m_analysisEs1);
    ResetEs1Names(m_es1Extensions);
    ForgetContextObjects(true, true);
    m_egl = SEglState();
    m_eglDirty = 1;
    m_swapCall = nullptr;
    m_passCheck.reset();
    m_passLeft = SPassLeft();
    m_guardFrame = 0;
    m_startWhole = false;
    m_copiesStale = false;
    m_readBack.reset();
    m_readBackRgb.reset();
    m_rgbStale = true;
    m_readWidth = m_readHeight = 0;
    m_defaultFramebuffer = 0;
    m_defaultFramebufferKnown = false;
    m_surfaceWidth = m_surfaceHeight = 0;
    m_nativeWindow = 0;
}

namespace {
// The API a context was made for (0: its attributes do not say).
int ContextApi(const SEglContext& context)
{
    for (uint32_t i = 0; i + 1 < context.attributes.Count() && context.attributes[i] != EGL_NONE; i += 2)
        if (context.attributes[i] == EGL_CONTEXT_CLIENT_VERSION)
            return context.attributes[i + 1] == 1 ? kEsVersion1 : kEsVersion2;
    return 0;
}
} // namespace

int CAnalysisPlayback::FrameApi(const SEglState& egl)
{
    const SEglContext* context = egl.contexts.Get(egl.currentContext);
    return context ? ContextApi(*context) : 0;
}

namespace {

// Both tables hold the same contexts of the API (a context whose attributes name no version counts
// for both): the EGL restore made and destroyed none of them.
bool SameContexts(const CHandleTable<SEglContext>& a, const CHandleTable<SEglContext>& b, int api)
{
    const auto within = [api](const CHandleTable<SEglContext>& x, const CHandleTable<SEglContext>& y) {
        for (int32_t i = 0; i < x.Count(); ++i) {
            if (ContextApi(x.At(i)) != 0 && ContextApi(x.At(i)) != api)
                continue;
            const SEglContext* other = y.Get(x.KeyAt(i));
            if (!other || other->display != x.At(i).display || other->config != x.At(i).config ||
                ContextApi(*other) != ContextApi(x.At(i)))
                return false;
        }
        return true;
    };
    return within(a, b) && within(b, a);
}

} // namespace

namespace {

// The frame's surfaces are one window that its current context draws into and reads: whatever the
// contexts drew before the frame went there.
bool OneCurrentSurface(const SEglState& egl)
{
    return egl.currentDrawSurface != 0 && egl.currentReadSurface == egl.currentDrawSurface &&
           egl.surfaces.Count() == 1 && egl.surfaces.Get(egl.currentDrawSurface) && egl.pbuffers.Count() == 0;
}

} // namespace

bool CAnalysisPlayback::HostContextsServe(uint32_t frame)
{
    // The contexts' states, every one of them, are restored over what the host holds as a frame
    // restored as recorded is (RestoreContextStates for a trace that switches contexts).
    if (m_egl.contexts.Count() == 0 || m_egl.currentContext == 0)
        return false;
    SEglState egl;
    return m_trace->GetFrameEglState(frame, &egl) && OneCurrentSurface(egl) &&
           SameContexts(m_egl.contexts, egl.contexts, kEsVersion1) &&
           SameContexts(m_egl.contexts, egl.contexts, kEsVersion2);
}

void CAnalysisPlayback::ForgetContextObjects(bool es1, bool es2)
{
    if (es1) {
        ResetEs1Names(m_es1Extensions);  // the ES 1.1 vertex arrays are made again under new names
        es1play::Es1BufferContentsChanged();  // a new context may come at the old one's address
        m_es1 = SEs1State();
        m_es1Dirty = 1;
    }
    if (es2) {
        m_es2 = SEs2State();
        m_es2Dirty = 1;
        m_complexityProgram = m_complexityShader = m_highlightProgram = m_highlightShader = 0;
        m_programsBuilt = 0;
        m_linkedVertexShader = 0;
        m_linkedVertexSource = nullptr;
        m_linkedWith[0] = m_linkedWith[1] = SLinkedWith();
        m_groupPrograms.clear();
        m_programsGroup = nullptr;
    }
    // The other contexts' copies of that API go too: the next restore sends their states whole. The
    // kept API's copies still say what its contexts hold, the running one's owner included.
    if (es1)
        m_heldContexts.es1Context = 0;
    if (es2)
        m_heldContexts.es2Context = 0;
    for (SStoredContext& c : m_heldContexts.stored) {
        if (es1)
            c.es1 = nullptr;
        if (es2)
            c.es2 = nullptr;
    }
    std::erase_if(m_heldContexts.stored, [](const SStoredContext& c) { return !c.es1 && !c.es2; });
    for (SStoredGroup& g : m_heldContexts.groups) {
        if (es1)
            g.es1 = nullptr;
        if (es2)
            g.es2 = nullptr;
    }
    std::erase_if(m_heldContexts.groups, [](const SStoredGroup& g) { return !g.es1 && !g.es2; });
}

void CAnalysisPlayback::DrainHostErrors(SRefusedCall who, bool failing)
{
    if (XQF_HOST(*SEglHost::Instance(), eglGetCurrentContext)() == EGL_NO_CONTEXT)
        return;
    SEs2Host& gl = *SEs2Host::Instance();
    // A context holds a few error flags at most: the loop ends once they are read.
    for (int i = 0; i < 8; ++i) {
        const GLenum error = XQF_HOST(gl, glGetError)();
        if (error == GL_NO_ERROR)
            break;
        if (failing)
            CallFailed(who, "GL error 0x%x", error);
        else
            WarnCall(who, "GL error 0x%x", error);
    }
}

bool CAnalysisPlayback::RestoreRecordedState(uint32_t frame)
{
    SEglState egl;
    SEs1State es1;
    SEs2State es2;
    if (!m_trace)
        return true;
    // The restore's lines name the frame's first call, which starts from the restored state.
    const STraceFrame* f = m_trace->GetFrame(frame);
    const uint32_t call = f ? f->firstCall + 1 : 0;
    const std::string restoreOfFrame = "Restore of frame " + std::to_string(frame);
    // The frame's EGL snapshot decides whether it has a context for its ES state, also when the
    // host's EGL objects are already the frame's (a clean EGL copy): the host's ES state is rebuilt
    // whenever the copy says it no longer is the frame's.
    const bool fetched = m_trace->GetFrameEglState(frame, &egl);
    if (m_eglDirty && fetched) {
        // A context made or destroyed holds none of what its API's copy says the host holds: that
        // API's state is then rebuilt whole, under new names (and for ES 2.0 the analysis programs
        // made again). The other API's contexts, all kept, hold what its copy says.
        const bool es1Kept = SameContexts(m_egl.contexts, egl.contexts, kEsVersion1);
        const bool es2Kept = SameContexts(m_egl.contexts, egl.contexts, kEsVersion2);
        if (!RestoreEglState(egl, call, m_egl)) {
            StartOver();
            return false;
        }
        m_egl = egl;
        m_eglDirty = 0;
        // The viewport player holds a viewport to the current surface: the size is the restored
        // binding's, not that of the surface an earlier pass made current last.
        uint32_t width = 0xFFFFFFFFu, height = 0xFFFFFFFFu;
        RememberWindowSize(&width, &height, nullptr);
        m_surfaceWidth = width;
        m_surfaceHeight = height;
        ForgetContextObjects(!es1Kept, !es2Kept);
    }
    if (egl.currentDisplay == 0) {
        ResetNameMaps();
        ResetEs1Names(m_analysisEs1);
        ResetEs1Names(m_es1Extensions);  // the ES 1.1 vertex-array names the player and restore share
        // There is no surface at the frame's start: nothing is read back until the frame makes one
        // current, as in a fresh process (whatever an earlier frame left current).
        if (fetched) {
            uint32_t none = 0;
            RememberWindowSize(&none, &none, nullptr);
        }
    }
    // A trace with contexts of both APIs restores the API of the frame's current context.
    const int api = FrameApi(egl);
    if (egl.currentDisplay != 0 && api == kEsVersion1 && !m_trace->HasEs1() && m_trace->HasEs2())
        CallFailed({call, restoreOfFrame.c_str()},
                   "its context was made for OpenGL ES 1.1, and the trace holds OpenGL ES 2.0 calls only; nothing "
                   "of them is restored");
    if (egl.currentDisplay != 0 && m_trace->HasContextSwitches()) {
        RestoreContextStates(frame, call, restoreOfFrame);
        DrainHostErrors({call, restoreOfFrame.c_str()}, true);
        return true;
    }
    if (m_es1Dirty && api != kEsVersion2 && m_trace->GetFrameEs1State(frame, &es1)) {
        if (egl.currentDisplay != 0) {
            RestoreEs1State(es1, call, &m_es1);
            RestoreEs1VertexArrays(es1, m_es1Extensions);
        }
        m_es1 = es1;
        m_es1Dirty = 0;
    } else if (m_es2Dirty && api != kEsVersion1 && m_trace->GetFrameEs2State(frame, &es2)) {
        if (egl.currentDisplay != 0)
            RestoreEs2State(es2, call, &m_es2);
        m_es2 = es2;
        m_es2Dirty = 0;
    }
    if (egl.currentDisplay != 0 && api != 0 && m_trace->HasEs1() && m_trace->HasEs2())
        RestoreOtherApiState(frame, egl, api, call, restoreOfFrame);
    // A state the host refuses is no start of the frame: a failure, as playing the call that set
    // it from the trace's start is.
    DrainHostErrors({call, restoreOfFrame.c_str()}, true);
    return true;
}

void CAnalysisPlayback::RestoreOtherApiState(uint32_t frame, const SEglState& egl, int api, uint32_t call,
                                              const std::string& restoreOfFrame)
{
    const int other = api == kEsVersion1 ? kEsVersion2 : kEsVersion1;
    if (other == kEsVersion1 ? !m_es1Dirty : !m_es2Dirty)
        return;
    // The first context of the other API on the current display: the tracked state of an API is
    // one for all its contexts.
    uint64_t recorded = 0;
    for (int32_t i = 0; i < egl.contexts.Count() && !recorded; ++i)
        if (egl.contexts.At(i).display == egl.currentDisplay && ContextApi(egl.contexts.At(i)) == other)
            recorded = egl.contexts.KeyAt(i);
    const uint64_t hostDisplay = DisplayHandleMap::Get(egl.currentDisplay);
    void* context = recorded ? reinterpret_cast<void*>(ContextHandleMap::Get(hostDisplay, recorded)) : nullptr;
    if (!context)
        return;
    SEglHost& host = *SEglHost::Instance();
    void* draw = XQF_HOST(host, eglGetCurrentSurface)(EGL_DRAW);
    void* read = XQF_HOST(host, eglGetCurrentSurface)(EGL_READ);
    void* current = XQF_HOST(host, eglGetCurrentContext)();
    // Each make-current binds the name maps of the context's share group: the restore sends the other
    // API's objects under its own context's names, and the frame goes on with the current one's.
    const auto backToCurrent = [&] {
        HostMakeCurrent(reinterpret_cast<void*>(hostDisplay), draw, read, current);
        AfterHostMakeCurrent();
    };
    // The other context is bound to the frame's surfaces where it can be: a context's first bind to
    // a surface sets its viewport and scissor box to the surface's size, and would undo the restored
    // ones when the frame binds it. Without surfaces (or where they do not fit it), none.
    if ((!draw || MakeCurrentOnHost(hostDisplay, draw, read, context) != EGL_SUCCESS) &&
        MakeCurrentOnHost(hostDisplay, nullptr, nullptr, context) != EGL_SUCCESS) {
        backToCurrent();
        return;
    }
    AfterHostMakeCurrent();
    if (other == kEsVersion1) {
        SEs1State es1;
        if (m_trace->GetFrameEs1State(frame, &es1)) {
            RestoreEs1State(es1, call, &m_es1);
            RestoreEs1VertexArrays(es1, m_es1Extensions);
            m_es1 = es1;
            m_es1Dirty = 0;
        }
    } else {
        SEs2State es2;
        if (m_trace->GetFrameEs2State(frame, &es2)) {
            RestoreEs2State(es2, call, &m_es2);
            m_es2 = es2;
            m_es2Dirty = 0;
        }
    }
    DrainHostErrors({call, restoreOfFrame.c_str()}, true);
    backToCurrent();
}

static_assert(FindAnalysisOption(kValueDrawRunMillions)->initial == kDrawRunMillions,
              "the option's default is the playback's bound");

bool CAnalysisPlayback::SetOption(uint32_t key, uint32_t value)
{
    const SAnalysisOptionRow* row = FindAnalysisOption(key);
    if (!row || value > row->largest)
        return false;
    row->set(m_next, value);
    // The draws of every pass and of a frame played as recorded (replay) are held to it from now on.
    CPlayback::m_drawRunMillions = m_next.m_drawRunMillions;
    return true;
}

bool CAnalysisPlayback::SetOptionValue(uint32_t key, const uint8_t* value)
{
    return value && SetOption(key, *value);
}

bool CAnalysisPlayback::SetOptions(const SAnalysisOptions& options)
{
    bool all = true;
    for (const SAnalysisOptionRow& row : kAnalysisOptions)
        all &= SetOption(row.key, row.get(options));
    return all;
}

void CAnalysisPlayback::SetCallFilters(const std::set<uint32_t>& skipPositions, const std::set<uint32_t>& skipIds)
{
    if (&skipPositions != &m_next.m_skipPositions)
        m_next.m_skipPositions = skipPositions;
    if (&skipIds != &m_next.m_skipIds)
        m_next.m_skipIds = skipIds;
}

bool CAnalysisPlayback::FindSwapCall()
{
    // The frame's last call (number endCall): the swap call when the frame is closed.
    STraceCall* last = m_trace && m_endCall > m_firstCall ? m_trace->GetCall(m_endCall) : nullptr;
    if (last)
        m_swapCall = last;
    if (last && IsFrameEnd(uint16_t(last->call->GetId())))
        return true;
    PlaybackError("Exception <expented SwapBuffer call\n");
    return false;
}

namespace {

// Each step stores four bytes, the last of which the next step overwrites: the output holds one
// byte more than its pixels need.
void PackRgbaToRgb(const uint8_t* rgba, uint8_t* rgb, size_t pixels)
{
    for (size_t i = 0; i < pixels; ++i)
        std::memcpy(rgb + 3 * i, rgba + 4 * i, 4);
}

#if defined(__x86_64__) || defined(__i386__)
// Four pixels a step with a byte shuffle; each 16-byte store's last four bytes are the next step's.
__attribute__((target("ssse3"))) void PackRgbaToRgbSsse3(const uint8_t* rgba, uint8_t* rgb, size_t pixels)
{
    const __m128i order = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    size_t i = 0;
    for (; i + 6 <= pixels; i += 4) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba + 4 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb + 3 * i), _mm_shuffle_epi8(in, order));
    }
    PackRgbaToRgb(rgba + 4 * i, rgb + 3 * i, pixels - i);
}
#endif

} // namespace

bool CAnalysisPlayback::ReadFrameBuffer()
{
    uint32_t width = 0xFFFFFFFFu, height = 0xFFFFFFFFu;
    RememberWindowSize(&width, &height, nullptr);
    // Surfaces are held to the host config's largest; a size above the cap is none the host made.
    const bool tooLarge = uint64_t(width) * height * 4 > kMaxReadBackBytes;
    if (tooLarge) {
        PlaybackError("The playback surface of %u x %u is above the %llu MiB a read-back may have; it is not read\n",
                      width, height, static_cast<unsigned long long>(kMaxReadBackBytes >> 20));
        width = height = 0;
    }
    if (!m_readBack || width != m_readWidth || height != m_readHeight) {
        m_readWidth = width;
        m_readHeight = height;
        m_readBack = std::make_unique<uint8_t[]>(size_t(m_readWidth) * m_readHeight * 4);
        m_readBackRgb.reset();
    }
    m_rgbStale = true;
    m_readFromSurface = false;
    const size_t pixels = size_t(m_readWidth) * m_readHeight;
    // The buffer holds zeros where nothing was read: cleared when there is nothing to read from or
    // the host refuses the read (a refused glReadPixels writes nothing), which spares clearing
    // megabytes before every read.
    SEs2Host& gl = *SEs2Host::Instance();
    for (int i = 0; i < 8 && XQF_HOST(gl, glGetError)() != GL_NO_ERROR; ++i) {
    }
    SEglHost& egl = *SEglHost::Instance();
    const bool current = XQF_HOST(egl, eglGetCurrentContext)() != EGL_NO_CONTEXT;
    if (pixels == 0)
        return true;
    if (current && !SurfaceHoldsTheFrame()) {
        std::memset(m_readBack.get(), 0, pixels * 4);
        return false;
    }
    // A pass that ends inside a framebuffer object reads that: the read leaves the pixels outside
    // it alone, and they must be zeros, as in a fresh analysis, never an earlier pass's pixels.
    GLint framebuffer = 0;
    if (current) {
        XQF_HOST(gl, glGetIntegerv)(GL_FRAMEBUFFER_BINDING, &framebuffer);
        if (XQF_HOST(gl, glGetError)() != GL_NO_ERROR)
            framebuffer = 0;  // an ES 1.1 context without framebuffer objects
    }
    if (framebuffer != 0)
        std::memset(m_readBack.get(), 0, pixels * 4);
    m_readFromSurface = current && framebuffer == 0;
    const bool read = ReadHostRgba(gl, 0, 0, int32_t(m_readWidth), int32_t(m_readHeight), m_readBack.get(), pixels * 4);
    if (!read || !current || XQF_HOST(gl, glGetError)() != GL_NO_ERROR) {
        std::memset(m_readBack.get(), 0, pixels * 4);
        m_readFromSurface = false;
    }
    return true;
}

bool CAnalysisPlayback::ReadSwappedFrame()
{
    const int api = HostCurrentContext() ? HostCurrentClientVersion() : 0;
    if (api != kEsVersion1 && api != kEsVersion2)
        return ReadFrameBuffer();
    SEs2Host& gl = *SEs2Host::Instance();
    for (int i = 0; i < 8 && XQF_HOST(gl, glGetError)() != GL_NO_ERROR; ++i) {
    }
    // The binding's enum is the same under GL_OES_framebuffer_object; an ES 1.1 context without it
    // answers with an error, and has none bound.
    GLint framebuffer = 0;
    XQF_HOST(gl, glGetIntegerv)(GL_FRAMEBUFFER_BINDING, &framebuffer);
    if (XQF_HOST(gl, glGetError)() != GL_NO_ERROR)
        framebuffer = 0;
    const SImageFramebuffers fbo = framebuffer ? ImageFramebuffers(uint8_t(api)) : SImageFramebuffers{};
    if (!fbo.bind)
        return ReadFrameBuffer();
    fbo.bind(GL_FRAMEBUFFER, 0);
    const bool read = ReadFrameBuffer();
    fbo.bind(GL_FRAMEBUFFER, GLuint(framebuffer));
    return read;
}

bool CAnalysisPlayback::SurfaceHoldsTheFrame() const
{
    // glReadPixels reads the read surface.
    SEglHost& egl = *SEglHost::Instance();
    EGLDisplay display = XQF_HOST(egl, eglGetCurrentDisplay)();
    EGLSurface read = XQF_HOST(egl, eglGetCurrentSurface)(EGL_READ);
    EGLint width = 0, height = 0;
    if (read == EGL_NO_SURFACE || !XQF_HOST(egl, eglQuerySurface)(display, read, EGL_WIDTH, &width) ||
        !XQF_HOST(egl, eglQuerySurface)(display, read, EGL_HEIGHT, &height)) {
        XQF_HOST(egl, eglGetError)();
        return true;  // no surface current: no window to hold the frame
    }
    uint32_t madeWidth = uint32_t(width), madeHeight = uint32_t(height);
    PlaybackSurfaceMadeFor(read, madeWidth, madeHeight);
    if (uint32_t(width) == m_readWidth && uint32_t(height) == m_readHeight && madeWidth == uint32_t(width) &&
        madeHeight == uint32_t(height))
        return true;
    PlaybackError("Frame read: the surface is %dx%d, the frame %ux%u and its window %ux%u: nothing read\n", width,
                  height, m_readWidth, m_readHeight, madeWidth, madeHeight);
    return false;
}

bool CAnalysisPlayback::GetFrameBuffer(uint8_t** rgb, uint32_t* width, uint32_t* height)
{
    if (m_readBack && m_rgbStale) {
        const size_t pixels = size_t(m_readWidth) * m_readHeight;
        if (!m_readBackRgb)
            m_readBackRgb = std::make_unique<uint8_t[]>(pixels * 3 + 1);
#if defined(__x86_64__) || defined(__i386__)
        if (__builtin_cpu_supports("ssse3"))
            PackRgbaToRgbSsse3(m_readBack.get(), m_readBackRgb.get(), pixels);
        else
#endif
            PackRgbaToRgb(m_readBack.get(), m_readBackRgb.get(), pixels);
        m_rgbStale = false;
    }
    if (rgb)
        *rgb = m_readBack ? m_readBackRgb.get() : nullptr;
    if (width)
        *width = m_readWidth;
    if (height)
        *height = m_readHeight;
    return m_readBack != nullptr;
}

bool CAnalysisPlayback::GetFrameBufferRgba(const uint8_t** rgba, uint32_t* width, uint32_t* height) const
{
    if (rgba)
        *rgba = m_readBack.get();
    if (width)
        *width = m_readWidth;
    if (height)
        *height = m_readHeight;
    return m_readBack != nullptr;
}
