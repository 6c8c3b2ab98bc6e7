// Bringing a frame's start to the host: what is known gathered from the trace and the analysis, the
// plan made (StartPlan.h), and the plan carried out. Every way that replays recorded calls plays them
// through ReplayCalls.
#include "AnalysisPlayback.h"
#include "CoverCheck.h"
#include "DeadWork.h"
#include "HostImages.h"
#include "StartImageTable.h"
#include "StartImages.h"
#include "UnheldSurfaces.h"

#include "Diagnostics.h"
#include "host/HostCurrent.h"

#include "CallQueries.h"
#include "apicall/ApiCall.h"
#include "data/TraceData.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Whether the tracked state holds the frame's current surfaces: it keeps window surfaces only, so a
// frame drawn into a pbuffer is rebuilt by replaying the pbuffer's making.
bool HoldsCurrentSurfaces(const SEglState& egl)
{
    for (uint64_t surface : {egl.currentDrawSurface, egl.currentReadSurface})
        if (surface != 0 && !egl.surfaces.Get(surface))
            return false;
    return true;
}

// A window no draw wrote before the frame holds what playback made it with (zero), not what a pass
// over a later frame left in it: the restore clears it (StartImageTable.h: never written).
void ClearUndrawnSurface(CTraceData& trace, uint32_t frame)
{
    STrackedStates s;
    if (!trace.GetFrameStates(frame, &s) || s.egl.currentDrawSurface == 0 ||
        !s.egl.surfaces.Get(s.egl.currentDrawSurface))
        return;
    const SEglContext* context = s.egl.contexts.Get(s.egl.currentContext);
    const int api = context ? EglContextApi(*context) : 0;
    const uint32_t framebuffer = api == kEsVersion1 ? s.es1.framebufferBinding : s.es2.framebufferBinding;
    if (api == 0 || framebuffer != 0 || (StartSurfacesOf(s).made & SEs2Renderbuffer::kColorMade))
        return;
    ClearSurfaceColours();
}

bool Replays(EStartWay way)
{
    return way == EStartWay::Rebuilt || way == EStartWay::FromKept || way == EStartWay::Near;
}

} // namespace

bool CAnalysisPlayback::RestoreFrame(uint32_t frame)
{
    if (!m_trace)
        return true;
    // A pass left programs unlinked that the copies say are linked (a restore from them would keep
    // those), or a lone play left the copies unknown: the next restore starts from nothing.
    if (m_copiesStale)
        StartOver();
    m_kept.SetBudget(CKeptImages::BoundedBudget(m_next.m_keptImagesMib, CKeptImages::FreeMemory(), m_kept.Bytes()));
    m_passCheck.reset();
    m_guardFrame = 0;
    SStartKnown known;
    EBrought brought = EBrought::Refused;
    while (brought == EBrought::Refused) {
        KnowStart(frame, known);
        m_plan = PlanStart(known);
        // Where the frame replays, the frames before it are asked about too (a walk over their calls).
        if (Replays(m_plan.way)) {
            KnowReplayStarts(frame, known);
            m_plan = PlanStart(known);
        }
        const size_t uncovering = m_uncovering.size();
        brought = BringStart(frame, m_plan, known);
        // A way the host refused is not planned again; each refusal learns something (a verdict, a
        // kept frame dropped, a check made, a way ruled out, a draw found not covering), so the
        // planning ends.
        if (brought == EBrought::Refused && m_plan.checkFrom)
            ++known.checksMade;
        else if (brought == EBrought::Refused && m_uncovering.size() > uncovering)
            continue;  // a near start planned again without the draw
        else if (brought == EBrought::Refused)
            known.refused |= WayBit(m_plan.way);
    }
    m_passLeft = SPassLeft();
    m_startWhole = brought == EBrought::Brought && m_plan.whole && !(m_loneFramePlay && Replays(m_plan.way));
    if (brought == EBrought::Brought && (m_plan.needsRecordedDraws || m_plan.needsEveryCall))
        m_guardFrame = frame;
    return brought == EBrought::Brought;
}

void CAnalysisPlayback::KnowStart(uint32_t frame, SStartKnown& known)
{
    const STraceFrame* f = m_trace->GetFrame(frame);
    known.frame = frame;
    known.firstCall = f ? f->firstCall : 0;
    known.stateDirty = m_es1Dirty || m_es2Dirty;
    known.hostWhole = m_startWhole;
    // The pass before may have left the host without a pbuffer this frame makes current.
    known.passLeft = m_passLeftTrace == m_trace && ReplayReaches(frame, frame) ? m_passLeft : SPassLeft();
    known.start = known.stateDirty ? StartImagesOf(frame) : EStartImages::None;
    known.covered = Verdict(frame);
    known.drawsAsRecorded = PassDrawsAsRecorded(frame, m_next);
    known.everyCallPlayed = PassPlaysEveryCall(frame, m_next);
    known.checkInPass = m_checkCoverInPass;
    known.wholeWanted = m_wholeStarts;
}

void CAnalysisPlayback::KnowReplayStarts(uint32_t frame, SStartKnown& known)
{
    // A kept start lacks the images no kept start sends (the surface, renderbuffers, depth), which a
    // frame's recorded calls rewrite before reading them where it was kept without them; a pass that
    // skips one of the frame's calls may read them: it starts from a kept frame before.
    const uint32_t last = known.everyCallPlayed ? frame : frame - 1;
    known.kept = last != 0 ? m_kept.Nearest(1, last) : 0;
    while (known.kept && !ReplayReaches(known.kept, frame))
        known.kept = known.kept > 1 ? m_kept.Nearest(1, known.kept - 1) : 0;
    // A start after the frame the GPU began an image in that the frame reads lacks that image, and a
    // replay from it cannot make it: the frames after that one are not searched.
    const uint32_t made = ReadMadeIn(frame);
    const uint32_t below = made != 0 ? std::min(made + 1, frame) : frame;
    known.sound = SoundStart(frame, known.kept ? known.kept : 1, below);
    known.unchecked = UncheckedStart(frame, known.sound);
    // A near start lies after the sound one and before the bound: none is searched for where no frame
    // is left between.
    m_near = below > known.sound + 1 ? NearStartOf(frame, known) : SNearStart();
    known.nearFrom = m_near.from;
    known.nearStart = m_near.start;
}

SNearStart CAnalysisPlayback::NearStartOf(uint32_t frame, const SStartKnown& known)
{
    SNearAsk ask;
    ask.uncovering = m_uncovering;
    ask.usable = [&](uint32_t k) { return SurfacesRestored(k) && ReplayReaches(k, frame); };
    ask.wholeWanted = known.wholeWanted;
    ask.passChecks = known.checkInPass && known.drawsAsRecorded;
    ask.frameStart = WalkStartStates(frame);
    // SoundStart's walk looked at the frames before.
    ask.facts = m_startImagesTrace == m_trace ? &m_startImages : nullptr;
    // The walk follows images by their names: an image showing under two names is not followed.
    if (m_aliasingTrace != m_trace || m_aliasingCalls != m_trace->GetCallCount()) {
        m_firstAliasing = FirstAliasingCall(*m_trace, 1, m_trace->GetCallCount());
        m_aliasingTrace = m_trace;
        m_aliasingCalls = m_trace->GetCallCount();
    }
    const STraceFrame* f = m_trace->GetFrame(frame);
    const bool aliased = m_firstAliasing != 0 && (!f || m_firstAliasing <= f->endCall);
    return aliased ? SNearStart() : FindNearStart(*m_trace, known.sound, frame, ask);
}

CAnalysisPlayback::EBrought CAnalysisPlayback::BringStart(uint32_t frame, const SStartPlan& plan,
                                                          const SStartKnown& known)
{
    EBrought brought = EBrought::Brought;
    switch (plan.way) {
    case EStartWay::AsRecorded:
        brought = RestoreRecordedState(frame) ? EBrought::Brought : EBrought::Failed;
        if (brought == EBrought::Brought)
            ClearUndrawnSurface(*m_trace, frame);
        break;
    case EStartWay::CheckInPass:
        // The pass that draws the frame makes the check; the Output is told at its verdict.
        return StartCheckInPass(frame) ? EBrought::Brought : EBrought::Refused;
    case EStartWay::Checked:
        brought = RestoreCovered(frame) ? EBrought::Brought : EBrought::Refused;
        if (brought == EBrought::Brought)
            ClearUndrawnSurface(*m_trace, frame);
        break;
    case EStartWay::FromPass:
        brought = ContinueFromPass(frame, known.passLeft.end);
        break;
    case EStartWay::FromKept:
    case EStartWay::Rebuilt:
        if (plan.checkFrom && !RestoreCovered(plan.from))
            return EBrought::Refused;
        brought = RebuildByReplay(plan.from, plan.way == EStartWay::FromKept, frame);
        break;
    case EStartWay::Near:
        brought = RebuildByReplay(plan.from, false, frame, &m_near);
        // The frame's own draws over what the replay left unfilled are checked by the pass.
        if (brought == EBrought::Brought && m_near.start == EStartImages::Covered) {
            auto check = std::make_unique<CCoverCheck>();
            if (!check->Fill(m_near.frameDraws, m_es1, m_es2, frame)) {
                m_uncovering.push_back(m_near.frameDraws.front().call);
                return EBrought::Refused;
            }
            m_passCheck = std::move(check);
            m_passCheckFrame = frame;
            m_passCheckNear = true;
            return EBrought::Brought;  // the Output is told at the verdict
        }
        break;
    }
    if (brought == EBrought::Brought)
        SayHowBrought(frame, plan);
    return brought;
}

void CAnalysisPlayback::SayHowBrought(uint32_t frame, const SStartPlan& plan)
{
    // A frame is restored again for each pass over it (a new range, the highlight's second pass):
    // the Output says once how it came, until another frame is restored.
    if (m_saidTrace == m_trace && m_saidFrame == frame)
        return;
    m_saidTrace = m_trace;
    m_saidFrame = frame;
    PlaybackLine("%s", HowBrought(frame, plan).c_str());
}

bool CAnalysisPlayback::SurfacesRestored(uint32_t frame)
{
    SEglState egl;
    return !m_trace->GetFrameEglState(frame, &egl) || HoldsCurrentSurfaces(egl);
}

bool CAnalysisPlayback::ReplayReaches(uint32_t from, uint32_t frame)
{
    if (m_unheldTrace != m_trace || m_unheldCalls != m_trace->GetCallCount()) {
        m_unheldMakers = UnheldSurfaceMakers(*m_trace);
        m_unheldTrace = m_trace;
        m_unheldCalls = m_trace->GetCallCount();
    }
    for (uint32_t k = from; k <= frame && k < m_unheldMakers.size(); ++k)
        if (m_unheldMakers[k] != 0 && m_unheldMakers[k] < from)
            return false;
    return true;
}

uint8_t CAnalysisPlayback::Verdict(uint32_t frame) const
{
    return m_covered.size() > frame ? m_covered[frame] : 0;
}

uint32_t CAnalysisPlayback::ReadMadeIn(uint32_t frame) const
{
    return m_startImagesTrace == m_trace && frame < m_startImages.size() ? m_startImages[frame].readMadeIn : 0;
}

EStartImages CAnalysisPlayback::StartImagesOf(uint32_t frame)
{
    if (m_startImagesTrace != m_trace) {
        m_startImages.clear();
        m_covered.clear();
        m_uncovering.clear();
        m_kept.Clear();
        m_startImagesTrace = m_trace;
    }
    const STraceFrame* f = m_trace->GetFrame(frame);
    // A frame still being appended to (a live capture) may yet read its images: asked anew each time.
    if (f && f->endCall == STraceFrame::kOpenEnd)
        return ClassifyStartImages(*m_trace, frame);
    if (m_startImages.size() <= frame || m_startImages[frame].start == EStartImages{})
        ClassifyStartImages(*m_trace, frame, frame, m_startImages, WalkStartStates(frame));
    return SurfacesRestored(frame) && ReplayReaches(frame, frame) ? m_startImages[frame].start : EStartImages::Read;
}

const STrackedStates* CAnalysisPlayback::FrameStartStates(uint32_t frame)
{
    if (m_frameStartTrace != m_trace || m_frameStartCalls != m_trace->GetCallCount() || m_frameStartFrame != frame) {
        m_frameStartTrace = nullptr;
        if (!m_trace->GetFrameStates(frame, &m_frameStart))
            return nullptr;
        m_frameStartTrace = m_trace;
        m_frameStartCalls = m_trace->GetCallCount();
        m_frameStartFrame = frame;
    }
    return &m_frameStart;
}

const STrackedStates* CAnalysisPlayback::WalkStartStates(uint32_t frame)
{
    // A walk on a trace without context switches replays each API's state alone, more cheaply.
    return m_trace->HasContextSwitches() ? FrameStartStates(frame) : nullptr;
}

uint32_t CAnalysisPlayback::SoundStart(uint32_t frame, uint32_t low, uint32_t below)
{
    for (uint32_t k = std::min(frame, below); k-- > low + 1;) {
        if (m_startImages.size() <= k || m_startImages[k].start == EStartImages{})
            ClassifyStartImages(*m_trace, low + 1, k, m_startImages);  // the rest of the search in one walk
        const EStartImages c = m_startImages[k].start;
        const bool covered = c == EStartImages::Covered && Verdict(k) == 1;
        if ((c == EStartImages::None || c == EStartImages::Rewritten || covered) && SurfacesRestored(k) &&
            ReplayReaches(k, frame))
            return k;
    }
    return low;
}

uint32_t CAnalysisPlayback::UncheckedStart(uint32_t frame, uint32_t low)
{
    for (uint32_t k = frame; k-- > low + 1;)
        if (m_startImages.size() > k && m_startImages[k].start == EStartImages::Covered && Verdict(k) == 0 &&
            SurfacesRestored(k) && ReplayReaches(k, frame))
            return k;
    return 0;
}

bool CAnalysisPlayback::PassDrawsAsRecorded(uint32_t frame, const SPassOptions& pass) const
{
    // Lines, overdraw counts, highlights and draws left out write other pixels than the recorded
    // draws: an image the host found covered may then keep some of what it held before the frame.
    if (pass.m_wireframe || pass.m_complexity || pass.m_highlight || pass.m_rangeMode || m_firstDraw > 1)
        return false;
    return PassPlaysEveryCall(frame, pass);
}

bool CAnalysisPlayback::PassPlaysEveryCall(uint32_t frame, const SPassOptions& pass) const
{
    const STraceFrame* f = m_trace->GetFrame(frame);
    if (!f || f->endCall == STraceFrame::kOpenEnd)
        return false;
    // A skipped call of the frame (a bind, a state change, a draw) changes what its draws write.
    if (pass.m_skipPositions.lower_bound(f->firstCall + 1) != pass.m_skipPositions.upper_bound(f->endCall))
        return false;
    // A pass stopped by the draw budget shows the frame's images before the calls after its last draw
    // (a budget of 0 is a restore's alone, or a pass that draws nothing and shows black).
    uint32_t draws = 0;
    for (uint32_t n = f->firstCall + 1; n <= f->endCall; ++n) {
        const STraceCall* call = m_trace->GetCall(n);
        if (!call || pass.m_skipIds.count(uint16_t(call->call->GetId())))
            return false;
        if (m_drawBudget != 0 && IsDrawCall(uint16_t(call->call->GetId())) && ++draws > m_drawBudget)
            return false;
    }
    return true;
}

template <class Before, class After>
CAnalysisPlayback::EReplay CAnalysisPlayback::ReplayCalls(uint32_t first, uint32_t last, SEglState& egl,
                                                          SEs1State& es1, SEs2State& es2, SContextStates& contexts,
                                                          Before&& before, After&& after,
                                                          const std::vector<bool>* unsent, bool follow)
{
    for (uint32_t n = first; n <= last; ++n) {
        STraceCall* call = m_trace->GetCall(n);
        if (!before(n, call))
            return EReplay::Stopped;
        const bool sent = !unsent || n >= unsent->size() || !(*unsent)[n];
        if (!call || (sent && !PlayCall(call, m_analysisCheckErrors)))
            return EReplay::Failed;
        // The played call's effect on the copies, context switches followed.
        if (follow)
            ApplyTrackedCall(*call->call, call->frame, egl, es1, es2, contexts);
        if (!after(n, call))
            return EReplay::Stopped;
    }
    return EReplay::Done;
}

bool CAnalysisPlayback::RestoreCovered(uint32_t frame)
{
    if (m_covered.size() <= frame)
        m_covered.resize(size_t(frame) + 1, 0);
    if (m_covered[frame] != 0)
        return m_covered[frame] == 1 && RestoreRecordedState(frame);
    std::vector<SCoverDraw> draws;
    const STraceFrame* f = m_trace->GetFrame(frame);
    if (!f || ClassifyStartImages(*m_trace, frame, draws) != EStartImages::Covered || !RestoreRecordedState(frame))
        return false;
    CCoverCheck check;
    bool covered = check.Fill(draws, m_es1, m_es2, frame);
    // The copies follow the host, so that restoring the start again sends what the calls changed.
    auto nothing = [](uint32_t, STraceCall*) { return true; };
    auto checkAfter = [&](uint32_t n, STraceCall* call) {
        m_eglDirty |= call->call->GetStateKind() == kApiEgl;
        return covered = check.CoveredAfter(n, frame);
    };
    if (covered &&
        ReplayCalls(f->firstCall + 1, check.LastCall(), m_egl, m_es1, m_es2, m_heldContexts, nothing, checkAfter) == EReplay::Failed) {
        StartOver();  // the copies no longer say what the host holds
        return false;
    }
    m_covered[frame] = covered ? 1 : 2;
    m_es1Dirty = m_es2Dirty = 1;
    return covered && RestoreRecordedState(frame);
}

bool CAnalysisPlayback::StartCheckInPass(uint32_t frame)
{
    if (m_covered.size() <= frame)
        m_covered.resize(size_t(frame) + 1, 0);
    std::vector<SCoverDraw> draws;
    if (ClassifyStartImages(*m_trace, frame, draws) != EStartImages::Covered || !RestoreRecordedState(frame))
        return false;
    ClearUndrawnSurface(*m_trace, frame);
    auto check = std::make_unique<CCoverCheck>();
    if (!check->Fill(draws, m_es1, m_es2, frame)) {
        m_covered[frame] = 2;  // as RestoreCovered would find
        return false;
    }
    m_passCheck = std::move(check);
    m_passCheckFrame = frame;
    m_passCheckNear = false;
    return true;
}

bool CAnalysisPlayback::PassCheckAfter(uint32_t number)
{
    const uint32_t frame = m_passCheckFrame;
    // A check after a replay from a near start is of the draws over what it left unfilled: no
    // verdict on the frame's own start.
    if (!m_passCheck->CoveredAfter(number, frame)) {
        if (m_passCheckNear)
            m_uncovering.push_back(number);
        else
            m_covered[frame] = 2;
        m_passCheck.reset();
        return false;
    }
    if (number >= m_passCheck->LastCall()) {
        if (!m_passCheckNear)
            m_covered[frame] = 1;
        m_passCheck.reset();
        m_startWhole = !(m_loneFramePlay && Replays(m_plan.way));
        SayHowBrought(frame, m_plan);
    }
    return true;
}

size_t CAnalysisPlayback::KeepImagesAt(uint32_t k, bool last, const CKeepPacing& pacing, double replayed,
                                       uint32_t played, const STrackedStates& tracked)
{
    const SEglState& egl = tracked.egl;
    const SEs1State& es1 = tracked.es1;
    const SEs2State& es2 = tracked.es2;
    if (m_kept.Holds(k) || !HoldsCurrentSurfaces(egl))
        return 0;  // (a restore from a frame drawn into a pbuffer cannot make the pbuffer)
    const int api = FrameApi(egl);
    StartImagesOf(k);
    if (m_startImages.size() <= k || m_startImages[k].othersHeld)
        return 0;
    // The surfaces any context drew into are the start's, whichever context keeps its images.
    const SStartSurfaces surfaces = StartSurfacesOf(tracked);
    SKeepNeeds needs{m_startImages[k].unsendableNeeded, m_startImages[k].optionalNeeded};
    // The surface's colours are read from the surface the frame draws into, one it reads too.
    if (egl.currentDrawSurface == egl.currentReadSurface && egl.currentDrawSurface != 0 &&
        HostDrawSurfaceSize(needs.surfaceWidth, needs.surfaceHeight))
        needs.surface = uint32_t(egl.currentDrawSurface);
    else
        needs.surfaceWidth = needs.surfaceHeight = 0;
    const size_t bytes = api == kEsVersion2 ? CKeptImages::KeptSize(es2, surfaces, needs)
                         : api == kEsVersion1 ? CKeptImages::KeptSize(es1, surfaces, needs)
                                              : 0;
    // The rebuilt frame's own start is always kept (the dock's next step then replays one frame);
    // the starts before it only where the pacing has room for their read.
    if (bytes == 0 || bytes > m_kept.Budget() || (!last && !pacing.Worth(replayed, played, bytes, m_kept.Budget())))
        return 0;
    SKeptFrame images;
    if (api == kEsVersion2 ? CKeptImages::ReadBack(es2, surfaces, needs, k, images)
                             : CKeptImages::ReadBack(es1, surfaces, needs, k, images))
        m_kept.Keep(k, std::move(images));
    return bytes;
}

CAnalysisPlayback::EBrought CAnalysisPlayback::RebuildByReplay(uint32_t from, bool fromKept, uint32_t frame,
                                                                const SNearStart* near)
{
    const STraceFrame* start = m_trace->GetFrame(from);
    const STraceFrame* end = m_trace->GetFrame(frame);
    if (!start || !end)
        return EBrought::Failed;
    // A replay starts on fresh contexts whether its start is sent from kept images or not: what a later
    // pass left on the host (objects, bindings of other contexts, contexts the start lacks) must not
    // take part in it. The host library faulted drawing a cube map so, when a start was restored over
    // the host a later frame's pass had left, contexts the start lacks among it. Where the host holds
    // the start's contexts and nothing else (HostContextsServe), the start is restored over them, as
    // a frame restored as recorded is: each context's objects, bindings and programs made as the start
    // has them, and the host keeps what it built for the programs (a step back costs what it replays).
    const bool overHost = fromKept && HostContextsServe(from);
    if (!overHost)
        StartOver();
    m_eglDirty = m_es1Dirty = m_es2Dirty = 1;
    RestoreRecordedState(from);
    // The tracked states as the replay goes: at each frame start they say which images to read back.
    STrackedStates tracked;
    m_trace->GetFrameStates(from, &tracked);
    if (fromKept) {
        const SKeptFrame* images = m_kept.Use(from);
        if (!images || images->api != FrameApi(m_egl) || !CKeptImages::Send(*images, from)) {
            m_kept.Drop(from);  // the host would not take them: planned again without them
            return EBrought::Refused;
        }
        // The surface's halves no draw of any context wrote before the start hold what a new surface
        // holds, not what the last pass left.
        const uint8_t made = StartSurfacesOf(tracked).made;
        if (overHost)
            ClearSurfaceHalvesAsNew(images->api, uint8_t(~made & (SEs2Renderbuffer::kColorMade |
                                                                  SEs2Renderbuffer::kDepthMade |
                                                                  SEs2Renderbuffer::kStencilMade)));
    }
    SEglState& egl = tracked.egl;
    SEs1State& es1 = tracked.es1;
    SEs2State& es2 = tracked.es2;
    uint32_t current = from;
    const uint32_t total = end->firstCall - start->firstCall;
    CKeepPacing pacing(m_keptSecondsPerByte, total);
    const auto began = std::chrono::steady_clock::now();
    auto since = [](std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    };
    // Reads back at a frame start when the pacing has room, timing the read apart from the replay.
    // From a near start, the images of the starts it passes are not all the application's: none is
    // kept but the frame's own, when the replay left nothing of it unfilled.
    // A replay from frame 1 keeps the first start after it that can be kept, whatever the pacing:
    // frame 1 makes the contexts and builds the programs, the costliest frame to replay again, and a
    // step back to a frame before the first start the pacing keeps would replay it.
    bool firstKept = from != 1;
    auto keep = [&](uint32_t k, bool last, uint32_t played) {
        if (m_loneFramePlay || (near && !(last && near->start == EStartImages::None)))
            return;
        firstKept = firstKept || m_kept.Holds(k);
        const double replayed = since(began) - pacing.ReadSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        if (const size_t bytes = KeepImagesAt(k, last || !firstKept, pacing, replayed, played, tracked)) {
            pacing.Read(replayed, played, bytes, since(t0));
            firstKept = true;
        }
    };
    // Draws and clears whose pixels are rewritten whole before anything up to the frame's start (or a
    // frame start passed, whose textures may be kept) reads them are not sent: the start is the same.
    // Before a lone play of the frame only its end is read: what the frame rewrites first is left out
    // too, as from the trace's start (frame N's image costs no more alone than from the start).
    const SDeadWork dead =
        m_loneFramePlay ? FindDeadWork(*m_trace, frame, from) : FindRebuildDeadWork(*m_trace, from, frame);
    const auto sent = [&](uint32_t n) { return n >= dead.unsent.size() || !dead.unsent[n]; };
    m_copiesStale = m_copiesStale || dead.programCalls != 0;
    // From a near start, each draw taken as covering an image left unfilled is checked as it plays:
    // the image filled with the marker just before it (what it held is not the application's).
    CCoverCheck check;
    const SCoverDraw* checking = nullptr;
    bool uncovered = false;
    auto checked = [&](uint32_t n) -> const SCoverDraw* {
        if (!near)
            return nullptr;
        for (const SCoverDraw& d : near->replayDraws)
            if (d.call == n && sent(n))
                return &d;
        return nullptr;
    };
    auto before = [&](uint32_t n, STraceCall* call) {
        const uint32_t played = n - start->firstCall - 1;
        if (!RebuildGoesOn(frame, from, played, total))
            return false;
        if (call && call->frame != current && call->frame <= frame)
            keep(current = call->frame, false, played);
        checking = checked(n);
        if (checking && !check.Fill({*checking}, es1, es2, call ? call->frame : frame)) {
            uncovered = true;
            return false;
        }
        return true;
    };
    auto after = [&](uint32_t n, STraceCall* call) {
        if (checking && !check.CoveredAfter(n, call ? call->frame : frame)) {
            uncovered = true;
            return false;
        }
        return true;
    };
    // A lone play reads the copies at no frame start it passes and checks no draw: they are taken from
    // the recorded states once the replay is done, not followed call by call.
    const bool follow = !m_loneFramePlay || near;
    const unsigned errorsBefore = PlaybackErrorCount();
    const EReplay replayed = ReplayCalls(start->firstCall + 1, end->firstCall, egl, es1, es2, tracked.contexts,
                                         before, after, &dead.unsent, follow);
    if (uncovered) {
        // Planned again knowing the draw does not cover its image.
        m_uncovering.push_back(checking->call);
        StartOver();
        return EBrought::Refused;
    }
    if (replayed != EReplay::Done) {
        if (replayed == EReplay::Failed)
            PlaybackConsequence(errorsBefore, "Frame %u could not be rebuilt by replaying from frame %u\n", frame,
                                from);
        StartOver();
        return EBrought::Failed;
    }
    if (from < frame)
        keep(frame, true, total);
    if (pacing.ReadSeconds() > 0)
        m_keptSecondsPerByte = pacing.SecondsPerByte();
    // The host now holds what the application made up to the frame: the copies that followed the
    // replay say so. A lone play followed none and reads no copy before the frame's read-back, and
    // working out the frame's recorded states would cost it what a replay from the start does not pay:
    // its copies are left unknown instead, and the next restore starts from nothing.
    if (!follow) {
        tracked = STrackedStates();
        m_copiesStale = true;
    }
    m_egl = SEglState();
    m_trace->GetFrameEglState(frame, &m_egl);
    m_es1 = std::move(es1);
    m_es2 = std::move(es2);
    m_heldContexts = std::move(tracked.contexts);
    m_eglDirty = m_es1Dirty = m_es2Dirty = 0;
    return EBrought::Brought;
}

CAnalysisPlayback::EBrought CAnalysisPlayback::ContinueFromPass(uint32_t frame, uint32_t passEnd)
{
    const STraceFrame* f = m_trace->GetFrame(frame);
    if (!f)
        return EBrought::Refused;
    // As a rebuild from the frame before would end: the rest of that frame played, the copies
    // following the host, then the frame's own.
    auto nothing = [](uint32_t, STraceCall*) { return true; };
    const unsigned errorsBefore = PlaybackErrorCount();
    if (ReplayCalls(passEnd, f->firstCall, m_egl, m_es1, m_es2, m_heldContexts, nothing, nothing) != EReplay::Done) {
        PlaybackConsequence(errorsBefore, "Frame %u could not be rebuilt by replaying from frame %u\n", frame,
                            frame - 1);
        StartOver();
        return EBrought::Refused;
    }
    m_egl = SEglState();
    m_trace->GetFrameEglState(frame, &m_egl);
    m_eglDirty = m_es1Dirty = m_es2Dirty = 0;
    return EBrought::Brought;
}
