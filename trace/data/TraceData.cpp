#include "data/TraceData.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>
#include <new>
#include <string_view>
#include <utility>

#include "apicall/ApiCall.h"
#include "apicall/CallFactory.h"
#include "stream/FileMapping.h"
#include "apicall/CallInfo.h"
#include "apicall/EsVersion.h"
#include "record/XqftError.h"

STraceCall::STraceCall(uint32_t f, std::unique_ptr<CApiCall> c, uint8_t fl)
    : frame(f & 0x7FFFFFFFu), flags(fl & 1u), call(std::move(c))
{
}
STraceCall::STraceCall(uint32_t f, CCallHandle c, uint8_t fl)
    : frame(f & 0x7FFFFFFFu), flags(fl & 1u), call(std::move(c))
{}
static_assert(sizeof(STraceCall) <= 8, "a call entry is paid once per call");
static_assert(sizeof(STraceFrame) <= 16, "a frame record is paid once per frame");
STraceCall::STraceCall(STraceCall&&) noexcept = default;
STraceCall& STraceCall::operator=(STraceCall&&) noexcept = default;
STraceCall::~STraceCall() = default;

namespace {
// The snapshot budget: a set is taken at a frame cut once the credit pays for it. Every call adds
// kSnapshotBytesPerCall, up to kMostSnapshotCredit, which a new trace starts with (a short trace
// keeps every frame's states). Once kFewCallsReplayed calls lie past the newest set, every call since
// it pays kReplayBytesPerCall more, so the replay behind a frame's states stays short while sets
// cost little; a set that copies much (a trace that updates large textures in every frame keeps a
// copy of them in each) waits for more calls, up to kMostCallsReplayed, after which a cut takes a
// set whatever it costs.
constexpr int64_t kSnapshotBytesPerCall = 4;
constexpr int64_t kMostSnapshotCredit = 256 << 10;
constexpr uint32_t kFewCallsReplayed = 4096;
constexpr int64_t kReplayBytesPerCall = 8;
constexpr uint32_t kMostCallsReplayed = 65536;
// An allocation's header and the shared count of a snapshot, beyond its size.
constexpr int64_t kAllocationBytes = 32;

// Gives the whole pages of a list's room past its last entry back to the system, keeping the room:
// they read as zeros if entries come later. The load reserves the call list from the file's size,
// and shrinking it to fit would copy every entry: a second list, its size again, at the end of
// every load.
template <class T>
void GiveBackRoom(const std::vector<T>& list)
{
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    const auto used = reinterpret_cast<uintptr_t>(list.data() + list.size());
    const auto room = reinterpret_cast<uintptr_t>(list.data() + list.capacity());
    const uintptr_t from = (used + page - 1) / page * page, to = room / page * page;
    if (list.data() && to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

bool IsEglStateKind(uint8_t kind)
{
    return kind == kApiEgl;
}

// What applying a call changed.
struct STrackedChanges
{
    bool egl = false, es1 = false, es2 = false, contexts = false;
    // An EGL call changed an ES state (eglBindTexImage): replays of one kind miss it.
    bool esFromEgl = false;
};

template <class List>
auto FindIn(List& list, uint64_t key, uint64_t std::remove_cvref_t<decltype(list.front())>::*field)
    -> decltype(&list.front())
{
    for (auto& entry : list)
        if (entry.*field == key)
            return &entry;
    return nullptr;
}

// ES 1.1 contexts keep no count of the units binding a texture (AdoptOrphanedBindings for ES 2.0).
void AdoptOrphanedBindings(const SEs1State&, SEs1State&) {}

// A context's stored state takes its group's tables, its bindings of textures deleted since
// following them to the orphans they hold.
template <class State>
void JoinGroup(const State& group, State& state)
{
    AdoptOrphanedBindings(group, state);
    CopySharedObjects(group, state);
}

// The tables `state` should hold for a context of `group`: those its group left last, unless
// `state` is that very set.
template <class State>
void TakeGroupTables(const SContextStates& contexts, uint64_t group, std::shared_ptr<const State> SStoredGroup::*slot,
                     const State* own, State& state)
{
    const SStoredGroup* g = contexts.FindGroup(group);
    if (g && g->*slot && (g->*slot).get() != own)
        JoinGroup(*(g->*slot), state);
}

// Hands one API's running state over to `incoming`: the outgoing context's state is stored (and
// becomes its group's tables), the incoming one's loaded with its group's tables. A context met for
// the first time starts afresh with its group's tables, as GL makes it, also when the outgoing
// context is gone (a new context holds nothing of a destroyed one). Only the calls before any context
// was made current stay running for the first. False when the running state already is the
// context's.
template <class State>
bool HandOver(const SEglState& egl, uint64_t incoming, uint64_t& owner, State& running,
              std::shared_ptr<const State> SStoredContext::*slot, std::shared_ptr<const State> SStoredGroup::*groupSlot,
              SContextStates& contexts)
{
    if (owner == incoming)
        return false;
    std::vector<SStoredContext>& stored = contexts.stored;
    const bool ownerLive = owner != 0 && egl.contexts.Get(owner);
    if (ownerLive) {
        auto left = std::make_shared<const State>(running);
        SStoredContext* out = FindIn(stored, owner, &SStoredContext::context);
        if (!out) {
            stored.push_back({owner, nullptr, nullptr});
            out = &stored.back();
        }
        out->*slot = left;
        const uint64_t group = EglShareGroup(egl, owner);
        SStoredGroup* g = FindIn(contexts.groups, group, &SStoredGroup::group);
        if (!g) {
            contexts.groups.push_back({group, nullptr, nullptr});
            g = &contexts.groups.back();
        }
        g->*groupSlot = std::move(left);
    }
    SStoredContext* in = FindIn(stored, incoming, &SStoredContext::context);
    if (in && in->*slot) {
        running = *(in->*slot);
        TakeGroupTables(contexts, EglShareGroup(egl, incoming), groupSlot, (in->*slot).get(), running);
        in->*slot = nullptr;
        if (!in->es1 && !in->es2) {
            *in = std::move(stored.back());
            stored.pop_back();
        }
    } else if (owner != 0) {
        State fresh;
        TakeGroupTables(contexts, EglShareGroup(egl, incoming), groupSlot, static_cast<const State*>(nullptr), fresh);
        running = std::move(fresh);
    }
    owner = incoming;
    return true;
}

// A running state whose context is gone is no context's: a context made later, even under its
// handle, starts afresh. keepCurrent: one destroyed while current draws on until it is released
// (eglTerminate takes it all the same).
void ForgetGone(const SEglState& egl, SEs1State& es1, SEs2State& es2, SContextStates& contexts,
                STrackedChanges& changes, bool keepCurrent)
{
    const auto gone = [&](uint64_t context) {
        return context != 0 && !(keepCurrent && context == egl.currentContext) && !egl.contexts.Get(context);
    };
    if (gone(contexts.es1Context)) {
        es1 = SEs1State{};
        contexts.es1Context = 0;
        changes.es1 = changes.contexts = changes.esFromEgl = true;
    }
    if (gone(contexts.es2Context)) {
        es2 = SEs2State{};
        contexts.es2Context = 0;
        changes.es2 = changes.contexts = changes.esFromEgl = true;
    }
}

// Follows EGL after an EGL call: the running states go to the context made current, and the
// stored states of destroyed contexts go, with the tables of groups no live context is in.
void FollowCurrentContext(const SEglState& egl, SEs1State& es1, SEs2State& es2, SContextStates& contexts,
                          STrackedChanges& changes)
{
    // Only a call that destroys contexts lowers the count: the stored states are pruned then, not
    // at every EGL call.
    const int32_t live = egl.contexts.Count();
    if ((live < contexts.liveContexts || contexts.liveContexts < 0) &&
        !(contexts.stored.empty() && contexts.groups.empty())) {
        if (std::erase_if(contexts.stored, [&](const SStoredContext& c) { return !egl.contexts.Get(c.context); }))
            changes.contexts = true;
        std::vector<uint64_t> liveGroups;
        liveGroups.reserve(size_t(live));
        for (int32_t i = 0; i < live; ++i)
            liveGroups.push_back(EglShareGroup(egl, egl.contexts.KeyAt(i)));
        std::sort(liveGroups.begin(), liveGroups.end());
        if (std::erase_if(contexts.groups, [&](const SStoredGroup& g) {
                return !std::binary_search(liveGroups.begin(), liveGroups.end(), g.group);
            }))
            changes.contexts = true;
    }
    if (live != contexts.liveContexts) {
        contexts.liveContexts = live;
        changes.contexts = true;
    }
    ForgetGone(egl, es1, es2, contexts, changes, true);
    const SEglContext* current = egl.currentContext ? egl.contexts.Get(egl.currentContext) : nullptr;
    if (!current)
        return;
    const int api = EglContextApi(*current);
    // A hand-over from another context changes the running state at an EGL call: the walks of the
    // states at calls must then apply every kind.
    const bool hadEs1 = contexts.es1Context != 0, hadEs2 = contexts.es2Context != 0;
    if (api != kEsVersion2 && HandOver(egl, egl.currentContext, contexts.es1Context, es1, &SStoredContext::es1,
                                       &SStoredGroup::es1, contexts)) {
        changes.es1 = changes.contexts = true;
        changes.esFromEgl |= hadEs1;
    }
    if (api != kEsVersion1 && HandOver(egl, egl.currentContext, contexts.es2Context, es2, &SStoredContext::es2,
                                       &SStoredGroup::es2, contexts)) {
        changes.es2 = changes.contexts = true;
        changes.esFromEgl |= hadEs2;
    }
}

// An eglBindTexImage gave the current context's bound texture a pbuffer's colour: the running state
// of the context's API takes it (both when its attributes name no version).
void TakeBoundSurface(SEglState& egl, SEs1State& es1, SEs2State& es2, uint32_t frame, STrackedChanges& changes)
{
    const uint64_t surface = std::exchange(egl.texImageBound, 0);
    const SEglPbuffer* pbuffer = egl.pbuffers.Get(surface);
    const SEglContext* current = egl.currentContext ? egl.contexts.Get(egl.currentContext) : nullptr;
    if (!pbuffer || !current)
        return;
    const STexImage image = SurfaceTexImage(pbuffer->width, pbuffer->height, pbuffer->textureFormat);
    const int api = EglContextApi(*current);
    if (api != kEsVersion2 && TakeSurfaceImage(es1, image, frame))
        changes.es1 = changes.esFromEgl = true;
    if (api != kEsVersion1 && TakeSurfaceImage(es2, image))
        changes.es2 = changes.esFromEgl = true;
}

// GL gives a context's viewport and scissor box the size of its draw surface the first time the
// context is made current with one: the running state of the context's API takes them (both when
// its attributes name no version). A box set since is the context's own.
void SizeFirstBoxes(SEglState& egl, SEs1State& es1, SEs2State& es2, STrackedChanges& changes)
{
    const uint64_t owed = std::exchange(egl.firstBoxesOwed, 0);
    const SEglContext* context = egl.contexts.Get(owed);
    if (!context || owed != egl.currentContext)
        return;
    const int32_t box[4] = {0, 0, int32_t(std::min<uint32_t>(context->firstDrawWidth, INT32_MAX)),
                            int32_t(std::min<uint32_t>(context->firstDrawHeight, INT32_MAX))};
    const int api = EglContextApi(*context);
    if (api != kEsVersion2) {
        std::copy(std::begin(box), std::end(box), es1.viewport);
        std::copy(std::begin(box), std::end(box), es1.scissorBox);
        changes.es1 = changes.esFromEgl = true;
    }
    if (api != kEsVersion1) {
        std::copy(std::begin(box), std::end(box), es2.viewport);
        std::copy(std::begin(box), std::end(box), es2.scissorBox);
        changes.es2 = changes.esFromEgl = true;
    }
}

// Applies a call to the state its kind takes; an EGL call may switch the running ES states.
STrackedChanges ApplyTracked(CApiCall& call, uint32_t frame, SEglState& egl, SEs1State& es1, SEs2State& es2,
                             SContextStates& contexts)
{
    STrackedChanges changes;
    const uint8_t kind = call.GetStateKind();
    if (kind == kApiEgl) {
        changes.egl = call.ApplyEffect(&egl, frame);
        if (changes.egl)
            FollowCurrentContext(egl, es1, es2, contexts, changes);
        if (changes.egl && std::string_view(call.GetName()) == "eglTerminate")
            ForgetGone(egl, es1, es2, contexts, changes, false);
        if (egl.firstBoxesOwed)
            SizeFirstBoxes(egl, es1, es2, changes);
        if (egl.texImageBound)
            TakeBoundSurface(egl, es1, es2, frame, changes);
    } else if (IsEs1StateKind(kind)) {
        changes.es1 = call.ApplyEffect(&es1, frame);
    } else if (IsEs2StateKind(kind)) {
        changes.es2 = call.ApplyEffect(&es2, frame);
    }
    return changes;
}

template <class State>
bool ContextStateOf(const SEglState& egl, const SContextStates& contexts, uint64_t owner, const State& running,
                    std::shared_ptr<const State> SStoredContext::*slot, std::shared_ptr<const State> SStoredGroup::*groupSlot,
                    uint64_t context, State* out, bool fresh = false)
{
    if (context == owner && owner != 0) {
        *out = running;
        return true;
    }
    const SStoredContext* stored = contexts.Find(context);
    const State* own = stored ? (stored->*slot).get() : nullptr;
    if (!own && !(fresh && context != 0 && egl.contexts.Get(context)))
        return false;
    *out = own ? *own : State{};
    const uint64_t group = EglShareGroup(egl, context);
    if (owner != 0 && egl.contexts.Get(owner) && EglShareGroup(egl, owner) == group)
        JoinGroup(running, *out);
    else
        TakeGroupTables(contexts, group, groupSlot, own, *out);
    return true;
}

int64_t OwnedBytes(const SEs1State& s)
{
    int64_t bytes = 0;
    for (const SEs1MatrixStack& stack : s.matrixStacks)
        bytes += int64_t(stack.below.capacity() * sizeof(SEs1Matrix));
    return bytes;
}
} // namespace

const SStoredContext* SContextStates::Find(uint64_t context) const
{
    return FindIn(stored, context, &SStoredContext::context);
}

const SStoredGroup* SContextStates::FindGroup(uint64_t group) const
{
    return FindIn(groups, group, &SStoredGroup::group);
}

void ApplyTrackedCall(CApiCall& call, uint32_t frame, SEglState& egl, SEs1State& es1, SEs2State& es2,
                      SContextStates& contexts)
{
    ApplyTracked(call, frame, egl, es1, es2, contexts);
}

bool ContextEs1StateOf(const SEglState& egl, const SContextStates& contexts, const SEs1State& running,
                       uint64_t context, SEs1State* out)
{
    return ContextStateOf(egl, contexts, contexts.es1Context, running, &SStoredContext::es1, &SStoredGroup::es1,
                          context, out);
}

bool ContextEs2StateOf(const SEglState& egl, const SContextStates& contexts, const SEs2State& running,
                       uint64_t context, SEs2State* out)
{
    return ContextStateOf(egl, contexts, contexts.es2Context, running, &SStoredContext::es2, &SStoredGroup::es2,
                          context, out);
}

bool STrackedStates::ContextEs1State(uint64_t context, SEs1State* out, bool fresh) const
{
    return ContextStateOf(egl, contexts, contexts.es1Context, es1, &SStoredContext::es1, &SStoredGroup::es1, context,
                          out, fresh);
}

bool STrackedStates::ContextEs2State(uint64_t context, SEs2State* out, bool fresh) const
{
    return ContextStateOf(egl, contexts, contexts.es2Context, es2, &SStoredContext::es2, &SStoredGroup::es2, context,
                          out, fresh);
}

CGenCallInfo* STraceCall::GetCallInfo()
{
    if (!call.Info() && call) {
        auto created = std::make_unique<CGenCallInfo>();
        call->ListArguments(created.get(), 1);
        call.SetInfo(std::move(created));
    }
    return call.Info();
}

CTraceData::CTraceData()
    : m_egl(std::make_unique<SEglState>()), m_es1(std::make_unique<SEs1State>()),
      m_es2(std::make_unique<SEs2State>())
{
    Reset();
}

CTraceData::~CTraceData() = default;

void CTraceData::Clear()
{
    m_frames.clear();
    m_calls.clear();
    m_eglCalls.clear();
    m_gpuWrites.Clear();
    m_arena.Release();
    m_states.clear();
    m_cursorFrame = 0;
}

void CTraceData::Reset()
{
    Clear();
    *m_egl = SEglState();
    *m_es1 = SEs1State();
    *m_es2 = SEs2State();
    m_contexts = SContextStates();
    STraceFrame first;
    first.firstCall = 0;
    first.statesAt = 0;
    auto states = std::make_unique<SFrameStates>();
    states->egl = std::make_shared<const SEglState>(*m_egl);
    states->es1 = std::make_shared<const SEs1State>(*m_es1);
    states->es2 = std::make_shared<const SEs2State>(*m_es2);
    first.set = 0;
    m_states.push_back(std::move(states));
    m_frames.push_back(first);
    m_cursorFrame = 0;
    m_currentCall = m_nextCall = m_callCount = 0;
    m_eglChanged = m_es1Changed = m_es2Changed = m_contextsChanged = false;
    m_contextSwitches = m_esFromEgl = false;
    m_setAt = 0;
    m_snapshotCredit = kMostSnapshotCredit;
    m_hasEs1 = m_hasEs2 = false;
    m_frameImage = 0;
}

void CTraceData::Init(uint64_t fileSize, uint8_t recordedWithData, uint8_t frameImage)
{
    // 40 bytes is the usual size of a call record. Traces whose bulk is captured images hold far
    // fewer calls, so the guess is capped and the list grows past it when it must.
    constexpr uint64_t kMostReserved = 1u << 20;
    m_calls.reserve(static_cast<size_t>(std::min<uint64_t>(fileSize / 40, kMostReserved)));
    m_recordedWithData = recordedWithData;
    m_frameImage = frameImage;
}

void CTraceData::AddCall(CApiCall* rawCall, uint32_t frame, uint8_t inSection)
{
    if (!rawCall)
        return;
    std::unique_ptr<CApiCall> call(rawCall);
    const auto cursorFrame = static_cast<uint32_t>(m_cursorFrame + 1);
    if (frame == 0)
        frame = cursorFrame;

    // What the running states copy of the tables and captured bytes they share with the newest set
    // is paid by the snapshot credit: that is the memory the set keeps alive beyond its own size.
    // Tables made since that set share nothing with it: their copies (a hand-over between contexts
    // shares the running tables with the stored state) are not its cost.
    const uint64_t copied = CopyOnWriteBytes(), unshared = UnsharedCopyBytes();
    Apply(*call, frame);
    m_snapshotCredit = std::min(m_snapshotCredit + kSnapshotBytesPerCall, kMostSnapshotCredit) -
                       int64_t((CopyOnWriteBytes() - copied) - (UnsharedCopyBytes() - unshared));
    const bool endsFrame = RegisteredCallTraits(call->GetCallId()) & trait::FrameEnd;
    const bool egl = IsEglStateKind(call->GetStateKind());
    if (egl && m_eglCalls.size() == m_eglCalls.capacity())
        m_eglCalls.reserve(std::max<size_t>(64, m_eglCalls.size() * 2));  // before the call is listed
    // The call lies in the trace's arena when the loader made it: its place is found there first.
    m_calls.emplace_back(cursorFrame, CCallHandle(std::move(call), &m_arena),
                         static_cast<uint8_t>(inSection != 1 ? 1 : 0));
    if (egl)
        m_eglCalls.push_back(m_callCount);  // room reserved above: cannot throw
    ++m_callCount;
    m_frames.back().endCall = m_callCount;
    if (endsFrame)
        CutFrame();
}

void CTraceData::Apply(CApiCall& call, uint32_t frame)
{
    // ApplyEffect leaves the state alone for a call that recorded an error.
    if (!m_stateTracking)
        return;
    const uint8_t kind = call.GetStateKind();
    m_hasEs1 |= IsEs1StateKind(kind);
    m_hasEs2 |= IsEs2StateKind(kind);
    // The running states hear of the GPU's writes into images; walks replaying the calls do not.
    struct SListening
    {
        IGpuWriteListener* before;
        explicit SListening(CGpuWriteLog& log) : before(std::exchange(GpuWriteListener(), &log)) {}
        ~SListening() { GpuWriteListener() = before; }
    } listening(m_gpuWrites);
    m_gpuWrites.SetFrame(frame);
    m_gpuWrites.SetSurface(uint32_t(m_egl->currentDrawSurface));
    const STrackedChanges changes = ApplyTracked(call, frame, *m_egl, *m_es1, *m_es2, m_contexts);
    m_eglChanged |= changes.egl;
    m_es1Changed |= changes.es1;
    m_es2Changed |= changes.es2;
    m_contextsChanged |= changes.contexts;
    m_contextSwitches |= !m_contexts.stored.empty();
    m_esFromEgl |= changes.esFromEgl;
}

void CTraceData::NoteStateKind(uint8_t kind)
{
    m_hasEs1 |= IsEs1StateKind(kind);
    m_hasEs2 |= IsEs2StateKind(kind);
}

int64_t CTraceData::SnapshotBytes() const
{
    int64_t bytes = int64_t(sizeof(SFrameStates) + sizeof(void*)) + kAllocationBytes;
    if (m_eglChanged)
        bytes += int64_t(sizeof(SEglState)) + kAllocationBytes;
    if (m_es1Changed)
        bytes += int64_t(sizeof(SEs1State)) + kAllocationBytes + OwnedBytes(*m_es1);
    if (m_es2Changed)
        bytes += int64_t(sizeof(SEs2State)) + kAllocationBytes;
    if (m_contextsChanged)
        bytes += int64_t(sizeof(SContextStates) + m_contexts.stored.size() * sizeof(SStoredContext) +
                         m_contexts.groups.size() * sizeof(SStoredGroup)) +
                 2 * kAllocationBytes;
    return bytes;
}

void CTraceData::CutFrame()
{
    // Build the whole frame before touching the list, so an allocation failure leaves the
    // container as it was before the cut.
    const SFrameStates* prev = &SetOf(m_frames.back());  // the newest set
    STraceFrame next;
    next.firstCall = m_callCount;
    next.statesAt = m_callCount;
    next.set = m_frames.back().set;
    if (m_frames.size() == m_frames.capacity())
        m_frames.reserve(m_frames.size() * 2);
    const bool changed = m_eglChanged || m_es1Changed || m_es2Changed || m_contextsChanged;
    const int64_t cost = changed ? SnapshotBytes() : 0;
    const uint32_t replayed = m_callCount - m_setAt;
    const int64_t replayCredit = replayed < kFewCallsReplayed ? 0 : int64_t(replayed) * kReplayBytesPerCall;
    if (changed && m_snapshotCredit + replayCredit < cost && replayed < kMostCallsReplayed) {
        // Not paid for yet: the frame's states are the newest set with the calls since replayed.
        next.statesAt = m_setAt;
    } else if (changed) {
        auto states = std::make_unique<SFrameStates>(*prev);
        if (m_eglChanged)
            states->egl = std::make_shared<const SEglState>(*m_egl);
        if (m_es1Changed)
            states->es1 = std::make_shared<const SEs1State>(*m_es1);
        if (m_es2Changed)
            states->es2 = std::make_shared<const SEs2State>(*m_es2);
        if (m_contextsChanged)
            states->contexts = std::make_shared<const SContextStates>(m_contexts);
        next.set = static_cast<uint32_t>(m_states.size());
        m_states.push_back(std::move(states));
        SnapshotClock().fetch_add(1, std::memory_order_relaxed);  // tables made from now on it shares not
        // The calls replayed paid what the credit lacked; a set taken whatever it cost leaves no debt
        // for the next one to pay.
        m_snapshotCredit =
            std::max<int64_t>(0, std::min(m_snapshotCredit + replayCredit, kMostSnapshotCredit) - cost);
    }
    m_frames.push_back(next);  // room reserved above: cannot throw
    if (next.statesAt == m_callCount) {
        // The newest set holds the states at this cut (taken now, or nothing changed since).
        m_setAt = m_callCount;
        m_eglChanged = m_es1Changed = m_es2Changed = m_contextsChanged = false;
    }
    m_cursorFrame = m_frames.size() - 1;
}

void CTraceData::SetCapturedBytesSource(std::shared_ptr<CFileMapping> mapping)
{
    m_capturedBytes = std::move(mapping);
}

bool CTraceData::CapturedBytesIntact() const
{
    return !m_capturedBytes || m_capturedBytes->Check();
}

void CTraceData::Compact()
{
    GiveBackRoom(m_calls);
    m_eglCalls.shrink_to_fit();
    m_frames.shrink_to_fit();
    m_states.shrink_to_fit();
    m_arena.Trim();
}

bool CTraceData::DropFramesFrom(uint32_t frame)
{
    if (frame < 2 || frame > m_frames.size())
        return false;
    const uint32_t firstDropped = m_frames[frame - 1].firstCall;
    m_frames.resize(frame - 1);
    // State sets are appended in frame order: those after the last kept frame's are unused.
    m_states.resize(size_t(m_frames.back().set) + 1);
    if (firstDropped < m_calls.size()) {
        // The loader made the calls one after another: the room from the first dropped one on
        // held only dropped calls.
        const void* firstObject = m_calls[firstDropped].call.get();
        m_calls.erase(m_calls.begin() + firstDropped, m_calls.end());
        m_eglCalls.erase(std::lower_bound(m_eglCalls.begin(), m_eglCalls.end(), firstDropped), m_eglCalls.end());
        m_arena.RewindTo(firstObject);
        m_arena.Trim();
    }
    m_calls.shrink_to_fit();
    m_callCount = static_cast<uint32_t>(m_calls.size());
    // The remaining last frame stays closed at its last call.
    STraceFrame& last = m_frames.back();
    if (last.firstCall >= m_callCount)
        last.endCall = STraceFrame::kOpenEnd;
    else
        last.endCall = m_callCount;
    if (m_cursorFrame >= m_frames.size())
        m_cursorFrame = m_frames.size() - 1;
    if (m_nextCall > m_callCount)
        m_currentCall = m_nextCall = m_frames[m_cursorFrame].firstCall;
    m_gpuWrites.DropFrom(frame);
    RebuildRunningStates();
    return true;
}

void CTraceData::RebuildRunningStates()
{
    // The running states must not show the dropped calls, nor the captured bytes those calls
    // held: they become the last frame's snapshot with that frame's remaining calls replayed.
    const STraceFrame& last = m_frames.back();
    m_setAt = last.statesAt;
    try {
        const SFrameStates& set = SetOf(last);
        *m_egl = *set.egl;
        *m_es1 = *set.es1;
        *m_es2 = *set.es2;
        m_contexts = set.contexts ? *set.contexts : SContextStates();
        m_eglChanged = m_es1Changed = m_es2Changed = m_contextsChanged = false;
        for (uint32_t j = last.statesAt; j < m_callCount; ++j)
            if (CApiCall* call = m_calls[j].call.get())
                Apply(*call, m_calls[j].frame);
    } catch (const std::bad_alloc&) {
        // A drop follows an allocation failure: when the replay fails too, the running states
        // start over empty rather than half replayed.
        *m_egl = SEglState();
        *m_es1 = SEs1State();
        *m_es2 = SEs2State();
        m_contexts = SContextStates();
        m_eglChanged = m_es1Changed = m_es2Changed = m_contextsChanged = true;
    }
}

int32_t CTraceData::GetFrameCount() const
{
    if (m_frames.empty())
        throw CXqftError(kSubscriptError);
    if (m_frames.size() == 1)
        return m_callCount > 0 ? 1 : 0;
    const bool lastEmpty = m_frames.back().firstCall >= m_callCount;
    return static_cast<int32_t>(m_frames.size() - (lastEmpty ? 1 : 0));
}

const STraceFrame* CTraceData::FrameAt(uint32_t frame) const
{
    return frame == 0 || frame > m_frames.size() ? nullptr : &m_frames[frame - 1];
}

STraceFrame* CTraceData::GetFrame(uint32_t frame)
{
    return const_cast<STraceFrame*>(FrameAt(frame));
}

const SFrameStates* CTraceData::GetKeptStates(uint32_t frame) const
{
    const STraceFrame* f = FrameAt(frame);
    return f && f->statesAt == f->firstCall ? &SetOf(*f) : nullptr;
}

STraceCall* CTraceData::GetCall(uint32_t call)
{
    return call == 0 || call > m_calls.size() ? nullptr : &m_calls[call - 1];
}

uint32_t CTraceData::NumberOf(const STraceCall* call) const
{
    if (m_calls.empty() || call < m_calls.data() || call >= m_calls.data() + m_calls.size())
        return 0;
    return uint32_t(call - m_calls.data()) + 1;
}

STraceFrame* CTraceData::GetCurrentFrame()
{
    return m_cursorFrame < m_frames.size() ? &m_frames[m_cursorFrame] : nullptr;
}

int32_t CTraceData::GetCurrentFrameNumber() const
{
    return m_cursorFrame < m_frames.size() ? static_cast<int32_t>(m_cursorFrame + 1) : 0;
}

uint32_t CTraceData::GetCurrentFrameCallCount() const
{
    if (m_cursorFrame >= m_frames.size())
        return 0;
    const STraceFrame& f = m_frames[m_cursorFrame];
    const uint32_t end = f.endCall == STraceFrame::kOpenEnd ? static_cast<uint32_t>(m_calls.size()) : f.endCall;
    return end > f.firstCall ? end - f.firstCall : 0;
}

void CTraceData::Rewind()
{
    if (m_frames.empty())
        return;
    m_cursorFrame = 0;
    m_currentCall = m_nextCall = 0;
}

bool CTraceData::SetCurrentFrame(uint32_t frame, bool moveToStart)
{
    // Frames 1 to GetFrameCount(): the empty frame opened by the last eglSwapBuffers holds no call
    // and is never current.
    if (frame == 0 || frame > uint32_t(GetFrameCount()))
        return false;
    if (frame - 1 == m_cursorFrame && !moveToStart)
        return false;
    m_cursorFrame = frame - 1;
    if (moveToStart)
        m_currentCall = m_nextCall = m_frames[m_cursorFrame].firstCall;
    return true;
}

void CTraceData::RewindFrame()
{
    if (m_cursorFrame < m_frames.size())
        m_currentCall = m_nextCall = m_frames[m_cursorFrame].firstCall;
}

STraceCall* CTraceData::GetNextCall()
{
    if (m_cursorFrame >= m_frames.size())
        return nullptr;
    const STraceFrame& f = m_frames[m_cursorFrame];
    if (m_nextCall >= m_calls.size() || m_nextCall == f.endCall)
        return nullptr;
    m_currentCall = m_nextCall++;
    return &m_calls[m_currentCall];
}

template <class State>
void CTraceData::Replay(State* state, uint32_t from, uint32_t to, bool (*applies)(uint8_t kind)) const
{
    to = std::min<uint32_t>(to, static_cast<uint32_t>(m_calls.size()));
    for (uint32_t j = from; j < to; ++j) {
        CApiCall* call = m_calls[j].call.get();
        if (call && applies(call->GetStateKind()))
            call->ApplyEffect(state, m_calls[j].frame);
    }
}

bool CTraceData::GetFrameEglState(uint32_t frame, SEglState* out) const
{
    const STraceFrame* f = FrameAt(frame);
    if (!f || !out)
        return false;
    *out = *SetOf(*f).egl;
    for (auto j = std::lower_bound(m_eglCalls.begin(), m_eglCalls.end(), f->statesAt);
         j != m_eglCalls.end() && *j < f->firstCall; ++j)
        if (CApiCall* call = m_calls[*j].call.get())
            call->ApplyEffect(out, m_calls[*j].frame);
    out->texImageBound = out->firstBoxesOwed = 0;  // for an ES state no EGL-only replay follows
    return true;
}

void CTraceData::ReplayTracked(const STraceFrame& f, uint32_t to, STrackedStates* out) const
{
    const SFrameStates& set = SetOf(f);
    out->egl = *set.egl;
    out->es1 = *set.es1;
    out->es2 = *set.es2;
    out->contexts = set.contexts ? *set.contexts : SContextStates();
    to = std::min<uint32_t>(to, static_cast<uint32_t>(m_calls.size()));
    for (uint32_t j = f.statesAt; j < to; ++j)
        if (CApiCall* call = m_calls[j].call.get())
            ApplyTracked(*call, m_calls[j].frame, out->egl, out->es1, out->es2, out->contexts);
}

bool CTraceData::GetFrameStates(uint32_t frame, STrackedStates* out) const
{
    const STraceFrame* f = FrameAt(frame);
    if (!f || !out)
        return false;
    ReplayTracked(*f, f->firstCall, out);
    return true;
}

bool CTraceData::GetFrameEs1State(uint32_t frame, SEs1State* out) const
{
    const STraceFrame* f = FrameAt(frame);
    if (!m_hasEs1 || !f || !out)
        return false;
    if (ReplaysEveryKind()) {
        STrackedStates s;
        ReplayTracked(*f, f->firstCall, &s);
        *out = std::move(s.es1);
        return true;
    }
    *out = *SetOf(*f).es1;
    Replay(out, f->statesAt, f->firstCall, IsEs1StateKind);
    return true;
}

bool CTraceData::GetFrameEs2State(uint32_t frame, SEs2State* out) const
{
    const STraceFrame* f = FrameAt(frame);
    if (!m_hasEs2 || !f || !out)
        return false;
    if (ReplaysEveryKind()) {
        STrackedStates s;
        ReplayTracked(*f, f->firstCall, &s);
        *out = std::move(s.es2);
        return true;
    }
    *out = *SetOf(*f).es2;
    Replay(out, f->statesAt, f->firstCall, IsEs2StateKind);
    return true;
}

template <class State>
bool CTraceData::StateAtCall(int32_t index, State* out, bool hasApi, bool (*applies)(uint8_t kind),
                             std::shared_ptr<const State> SFrameStates::*snapshot,
                             State STrackedStates::*tracked)
{
    if (!hasApi || !out || index < 0 || static_cast<uint64_t>(index) >= m_calls.size())
        return false;
    const uint32_t frame = m_calls[index].frame;
    const STraceFrame* f = FrameAt(frame);
    if (!f || !(SetOf(*f).*snapshot))
        return false;
    if (ReplaysEveryKind()) {
        // The state of the context current at the call.
        STrackedStates s;
        ReplayTracked(*f, static_cast<uint32_t>(index), &s);
        *out = std::move(s.*tracked);
        return true;
    }
    // Replays from the frame's set without moving the cursor.
    *out = *(SetOf(*f).*snapshot);
    Replay(out, f->statesAt, static_cast<uint32_t>(index), applies);
    return true;
}

bool CTraceData::GetEs1StateAtCall(int32_t index, SEs1State* out)
{
    return StateAtCall(index, out, m_hasEs1, IsEs1StateKind, &SFrameStates::es1, &STrackedStates::es1);
}

bool CTraceData::GetEs2StateAtCall(int32_t index, SEs2State* out)
{
    // Extension calls made on ES 2.0 are replayed too: the loader applied them to the running
    // state, so the state at a call must show them as the next frame's snapshot does.
    return StateAtCall(index, out, m_hasEs2, IsEs2StateKind, &SFrameStates::es2, &STrackedStates::es2);
}

void CTraceData::WalkTrackedStates(uint32_t first, uint32_t end, const TTrackedVisit& visit,
                                   const STrackedStates* start) const
{
    end = std::min<uint32_t>(end, static_cast<uint32_t>(m_calls.size()));
    if (first >= end)
        return;
    const STraceFrame* f = FrameAt(m_calls[first].frame);
    STrackedStates s;
    auto apply = [&](uint32_t j) {
        if (CApiCall* call = m_calls[j].call.get())
            ApplyTracked(*call, m_calls[j].frame, s.egl, s.es1, s.es2, s.contexts);
    };
    if (start)
        s = *start;
    else if (f)
        ReplayTracked(*f, first, &s);
    for (uint32_t j = first; j < end; ++j) {
        visit(j, s);
        apply(j);
    }
    visit(end, s);
}

void CTraceData::WalkStates(uint32_t first, uint32_t end, const TStatesVisit& visit)
{
    end = std::min<uint32_t>(end, static_cast<uint32_t>(m_calls.size()));
    if (first >= end)
        return;
    const STraceFrame* f = FrameAt(m_calls[first].frame);
    const SFrameStates* states = f ? &SetOf(*f) : nullptr;
    if (ReplaysEveryKind() && states) {
        // The states follow the context switches: each call sees its context's.
        WalkTrackedStates(first, end, [&](uint32_t index, const STrackedStates& s) { visit(index, s.es1, s.es2); });
        return;
    }
    SEs1State es1 = states && states->es1 ? *states->es1 : SEs1State();
    SEs2State es2 = states && states->es2 ? *states->es2 : SEs2State();
    // By state kind, as the loader applies them: an extension call made on ES 2.0 changes the ES
    // 2.0 state here as it does in the frames' states and the state at a call.
    auto apply = [&](uint32_t j) {
        CApiCall* call = m_calls[j].call.get();
        const uint8_t kind = call ? call->GetStateKind() : uint8_t(kApiNone);
        if (IsEs1StateKind(kind))
            call->ApplyEffect(&es1, m_calls[j].frame);
        else if (IsEs2StateKind(kind))
            call->ApplyEffect(&es2, m_calls[j].frame);
    };
    for (uint32_t j = f ? f->statesAt : first; j < first; ++j)
        apply(j);
    for (uint32_t j = first; j < end; ++j) {
        visit(j, es1, es2);
        apply(j);
    }
    visit(end, es1, es2);
}
