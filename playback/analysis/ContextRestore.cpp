// The restore of every live context's state at a frame start, in a trace whose contexts switch
// (RestoreContextStates), in named steps: what the contexts share is gathered first, then each
// context is restored with its host context current, the frame's own first and again last.
#include "AnalysisPlayback.h"

#include "Diagnostics.h"
#include "egl/EglCurrent.h"
#include "egl/EglMaps.h"
#include "egl/FreshSurfaces.h"
#include "es1/Es1Play.h"
#include "es1/Es1Restore.h"
#include "es2/Es2Restore.h"
#include "host/HostCurrent.h"
#include "host/HostShaderSettle.h"
#include "host/HostTables.h"

#include "data/TraceData.h"

#include <EGL/egl.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// What one restore of the contexts carries from step to step.
struct CAnalysisPlayback::SContextRestore
{
    SContextRestore(uint32_t call, const std::string& restoreOfFrame) : call(call), restoreOfFrame(restoreOfFrame) {}

    STrackedStates tracked;
    uint32_t call = 0;
    const std::string& restoreOfFrame;
    // The host's current draw and read surfaces and context, made current again after the others.
    void* draw = nullptr;
    void* read = nullptr;
    void* current = nullptr;
    uint64_t currentDisplay = 0;
    // The state a share group's objects were last sent with: the group's next context holds them
    // already, whatever its own copy says.
    std::vector<std::pair<uint64_t, SEs1State>> sentEs1;
    std::vector<std::pair<uint64_t, SEs2State>> sentEs2;
    // Objects the bindings of a context name under orphan keys (another context deleted them): they
    // keep their host names until every context is restored, then lose them where no binding names
    // them. Likewise a program deleted while contexts of its group use it: one host program for all.
    std::vector<uint32_t> boundOrphans;
    bool sharedDeletedProgram = false;
};

namespace {

template <class State>
State* SentFor(std::vector<std::pair<uint64_t, State>>& sent, uint64_t group)
{
    for (auto& entry : sent)
        if (entry.first == group)
            return &entry.second;
    return nullptr;
}

template <class State>
void NoteSent(std::vector<std::pair<uint64_t, State>>& sent, uint64_t group, const State& state)
{
    if (State* s = SentFor(sent, group))
        *s = state;
    else
        sent.emplace_back(group, state);
}

// Whether another context of the share group is on the host: only then can shaders compiled in one
// context be left to it by another (see SettleEs2HostShaders).
bool SharedOnHost(const SEglState& egl, uint64_t group)
{
    int32_t count = 0;
    for (int32_t i = 0; i < egl.contexts.Count() && count < 2; ++i) {
        const uint64_t hostDisplay = DisplayHandleMap::Get(egl.contexts.At(i).display);
        count += hostDisplay && ContextHandleMap::Get(hostDisplay, egl.contexts.KeyAt(i)) &&
                 EglShareGroup(egl, egl.contexts.KeyAt(i)) == group;
    }
    return count > 1;
}

// The orphan keys the ES 2.0 contexts' bindings name, and whether a group shares a deleted program.
void NoteSharedLeftovers(CAnalysisPlayback::SContextRestore& r)
{
    const SEglState& egl = r.tracked.egl;
    for (int32_t i = 0; i < egl.contexts.Count(); ++i) {
        SEs2State es2;
        if (EglContextApi(egl.contexts.At(i)) == kEsVersion1 || !r.tracked.ContextEs2State(egl.contexts.KeyAt(i), &es2))
            continue;
        const std::vector<uint32_t> bound = BoundOrphanKeys(es2);
        r.boundOrphans.insert(r.boundOrphans.end(), bound.begin(), bound.end());
        r.sharedDeletedProgram = r.sharedDeletedProgram || SharesDeletedProgram(es2);
    }
}

} // namespace

void CAnalysisPlayback::RestoreContextStates(uint32_t frame, uint32_t call, const std::string& restoreOfFrame)
{
    SContextRestore r(call, restoreOfFrame);
    if ((!m_es1Dirty && !m_es2Dirty) || !m_trace->GetFrameStates(frame, &r.tracked))
        return;
    SEglHost& host = *SEglHost::Instance();
    r.draw = XQF_HOST(host, eglGetCurrentSurface)(EGL_DRAW);
    r.read = XQF_HOST(host, eglGetCurrentSurface)(EGL_READ);
    r.current = XQF_HOST(host, eglGetCurrentContext)();
    r.currentDisplay = DisplayHandleMap::Get(r.tracked.egl.currentDisplay);
    NoteSharedLeftovers(r);
    // The frame's context first: the share groups' objects are settled before another context binds
    // them. A context that binds a texture another then specifies anew draws from what it bound
    // before (the host library's sampling of it faulted so), where a real one would bind it again.
    // It comes again last, to put back what the others' restores changed of what it uses.
    const uint64_t frameContext = r.tracked.egl.currentContext;
    AfterHostMakeCurrent();
    if (frameContext != 0)
        RestoreOneContext(r, frameContext);
    ForOtherContexts(r, [&](uint64_t recorded) { RestoreOneContext(r, recorded); });
    if (frameContext != 0)
        RestoreOneContext(r, frameContext);
    if (!r.boundOrphans.empty() || r.sharedDeletedProgram) {
        ForOtherContexts(r, [&](uint64_t recorded) { UnnameLeftovers(r, recorded); });
        if (frameContext != 0)
            UnnameLeftovers(r, frameContext);
        DrainHostErrors({call, restoreOfFrame.c_str()}, true);
    }
    // The host now holds the frame's states, each context's own.
    m_es1 = std::move(r.tracked.es1);
    m_es2 = std::move(r.tracked.es2);
    m_heldContexts = std::move(r.tracked.contexts);
    m_es1Dirty = m_es2Dirty = 0;
}

void CAnalysisPlayback::RestoreOneContext(SContextRestore& r, uint64_t recorded)
{
    const SEglState& egl = r.tracked.egl;
    const SEglContext* context = egl.contexts.Get(recorded);
    const int api = context ? EglContextApi(*context) : 0;
    const uint64_t group = EglShareGroup(egl, recorded);
    if (context) {
        // A context the trace has not made current on a surface yet takes its viewport and scissor
        // box from the one it first will, whatever surface the host has bound it to.
        const uint64_t hostContext = ContextHandleMap::Get(DisplayHandleMap::Get(context->display), recorded);
        if (context->firstDrawSurface == 0)
            NoteFirstBoxOwed(hostContext);
        else
            ForgetFirstBoxOwed(hostContext);
    }
    // A context no call of its API ran in yet is restored to the defaults all the same: the host's may
    // hold what an earlier pass left there.
    SEs1State es1, heldEs1;
    if (api != kEsVersion2 && r.tracked.ContextEs1State(recorded, &es1, api == kEsVersion1)) {
        bool held = ContextEs1StateOf(m_egl, m_heldContexts, m_es1, recorded, &heldEs1);
        const SEs1State* sent = SentFor(r.sentEs1, group);
        if (sent) {
            CopySharedObjects(*sent, heldEs1);
            held = true;
        }
        RestoreEs1State(es1, r.call, held ? &heldEs1 : nullptr, sent != nullptr);
        RestoreEs1VertexArrays(es1, m_es1Extensions);
        NoteSent(r.sentEs1, group, es1);
    }
    SEs2State es2, heldEs2;
    if (api != kEsVersion1 && r.tracked.ContextEs2State(recorded, &es2, api == kEsVersion2)) {
        if (SharedOnHost(egl, group))
            SettleEs2HostShaders(false);
        bool held = ContextEs2StateOf(m_egl, m_heldContexts, m_es2, recorded, &heldEs2);
        // The group's objects sent say nothing of what the context itself holds.
        const bool contextHeld = held;
        const SEs2State* sent = SentFor(r.sentEs2, group);
        if (sent) {
            CopySharedObjects(*sent, heldEs2);
            held = true;
        }
        RestoreEs2State(es2, r.call, held ? &heldEs2 : nullptr, contextHeld, &r.boundOrphans, sent != nullptr);
        NoteSent(r.sentEs2, group, es2);
    }
    DrainHostErrors({r.call, r.restoreOfFrame.c_str()}, true);
}

void CAnalysisPlayback::ForOtherContexts(SContextRestore& r, const std::function<void(uint64_t)>& each)
{
    const SEglState& egl = r.tracked.egl;
    for (int32_t i = 0; i < egl.contexts.Count(); ++i) {
        const uint64_t recorded = egl.contexts.KeyAt(i);
        const uint64_t hostDisplay = DisplayHandleMap::Get(egl.contexts.At(i).display);
        void* context = hostDisplay ? reinterpret_cast<void*>(ContextHandleMap::Get(hostDisplay, recorded)) : nullptr;
        if (recorded == egl.currentContext || !context)
            continue;
        // Bound to the frame's surfaces where it can be, as the other API's context is: a first bind
        // to a surface would undo the restored viewport and scissor box when the frame binds it.
        const bool frameSurfaces = hostDisplay == r.currentDisplay && r.draw;
        if ((frameSurfaces && MakeCurrentOnHost(hostDisplay, r.draw, r.read, context) == EGL_SUCCESS) ||
            MakeCurrentOnHost(hostDisplay, nullptr, nullptr, context) == EGL_SUCCESS) {
            AfterHostMakeCurrent();
            each(recorded);
        }
    }
    HostMakeCurrent(reinterpret_cast<void*>(r.currentDisplay), r.draw, r.read, r.current);
    AfterHostMakeCurrent();
}

void CAnalysisPlayback::UnnameLeftovers(SContextRestore& r, uint64_t recorded)
{
    const SEglContext* context = r.tracked.egl.contexts.Get(recorded);
    SEs2State es2;
    if (!context || EglContextApi(*context) == kEsVersion1 || !r.tracked.ContextEs2State(recorded, &es2))
        return;
    if (!r.boundOrphans.empty())
        UnnameEs2Orphans(es2);
    ForgetEs2DeletedPrograms(es2);
}
