// Frames, cursor and snapshots of the trace container, driven by small stand-in calls whose
// state effects are easy to see.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "apicall/ApiCall.h"
#include "apicall/CallInfo.h"
#include "data/TraceData.h"
#include "CallQueries.h"
#include "values/GlTokens.h"

namespace {
// A call of a given API kind and id whose effect bumps one visible field of its state record.
class CStubCall : public CApiCall
{
public:
    CStubCall(uint8_t kind, uint16_t id, uint32_t glError = 0, bool changes = true)
        : CApiCall(nullptr), m_changes(changes)
    {
        m_apiKind = kind;
        m_callId = id;
        m_error.value = glError;
    }
    const char* GetName() const override { return "stub"; }
    int GetId() const override { return m_callId; }
    const char* GetCategory() const override { return ""; }
    bool UpdateState(void* state, uint32_t frame) override
    {
        if (!m_changes)
            return false;
        switch (m_apiKind) {
        case kApiEgl: static_cast<SEglState*>(state)->displays[1].swapInterval += 1; break;
        case kApiEs1: static_cast<SEs1State*>(state)->lineWidth += 1; break;
        default: {
            auto* s = static_cast<SEs2State*>(state);
            s->viewport[2] += 1;
            s->buffers[1].usage = frame;  // records the frame number it was given
        }
        }
        return true;
    }

private:
    bool m_changes;
};

// An extension call made on ES 2.0: its API kind is the extensions', its state the ES 2.0 one.
class CEs2ExtStub : public CStubCall
{
public:
    CEs2ExtStub() : CStubCall(kApiExt, 3001) {}
    uint8_t GetStateKind() const override { return kApiEs2; }
};

// An ES 2.0 call that writes one byte into a large buffer (256 KiB unless said), as glBufferSubData
// does: the running state's block is copied whenever a snapshot shares it.
class CBufferWriteStub : public CStubCall
{
public:
    explicit CBufferWriteStub(uint32_t bytes = 256 << 10) : CStubCall(kApiEs2, 2001), m_bytes(bytes) {}
    bool UpdateState(void* state, uint32_t frame) override
    {
        SEs2Buffer& b = static_cast<SEs2State*>(state)->buffers[2];
        auto block = MutableCopy(b.data, b.capturedSize, m_bytes);
        block[frame] = uint8_t(frame);
        b.data = std::move(block);
        b.size = b.capturedSize = m_bytes;
        return true;
    }

private:
    uint32_t m_bytes;
};

constexpr uint16_t kSwap = CallIdOf(ECallFamily::Egl, "eglSwapBuffers");
CApiCall* Es2(uint32_t err = 0) { return new CStubCall(kApiEs2, 2001, err); }
CApiCall* Egl(bool changes = true) { return new CStubCall(kApiEgl, 1029, 0, changes); }
CApiCall* Swap() { return new CStubCall(kApiEgl, kSwap, 0, false); }
CApiCall* Es2Ext() { return new CEs2ExtStub; }
CApiCall* Es1() { return new CStubCall(kApiEs1, CallIdOf(ECallFamily::Es1, "glLineWidth")); }
}  // namespace

TEST(TraceData, EmptyAndSingleSwapTraces)
{
    CTraceData data;
    EXPECT_EQ(data.GetFrameCount(), 0);
    EXPECT_EQ(data.GetCall(1), nullptr);
    EXPECT_EQ(data.GetFrame(0), nullptr);
    EXPECT_EQ(data.GetNextCall(), nullptr);
    data.AddCall(nullptr, 0, 0);
    data.AddCall(Swap(), 0, 0);
    EXPECT_EQ(data.GetFrameRecordCount(), 2u);
    EXPECT_EQ(data.GetFrameCount(), 1);
    EXPECT_EQ(data.GetFrame(2)->firstCall, 1u);
    EXPECT_EQ(data.GetFrame(2)->endCall, STraceFrame::kOpenEnd);
}

TEST(TraceData, SnapshotsAreSharedUntilTheirStateChanges)
{
    CTraceData data;
    data.AddCall(Egl(), 0, 0);  // frame 1 changes EGL
    data.AddCall(Swap(), 0, 0);
    data.AddCall(Es2(), 0, 0);  // frame 2 changes only ES2
    data.AddCall(Egl(false), 0, 0);  // an EGL call that changes nothing
    data.AddCall(Swap(), 0, 0);
    data.AddCall(Egl(), 0, 0);  // frame 3 changes EGL again
    data.AddCall(Swap(), 0, 0);
    ASSERT_EQ(data.GetFrameRecordCount(), 4u);
    const SFrameStates* f[5] = {};
    for (uint32_t n = 1; n <= 4; ++n)
        ASSERT_TRUE(f[n] = data.GetKeptStates(n)) << "frame " << n;
    EXPECT_NE(f[2]->egl, f[1]->egl);
    EXPECT_EQ(f[3]->egl, f[2]->egl);  // shared while no EGL call changed it
    EXPECT_NE(f[4]->egl, f[3]->egl);
    EXPECT_EQ(f[2]->es2, f[1]->es2);
    EXPECT_NE(f[3]->es2, f[2]->es2);
    EXPECT_EQ(f[4]->es2, f[3]->es2);
    EXPECT_EQ(f[4]->es1, f[1]->es1);

    SEglState egl;
    ASSERT_TRUE(data.GetFrameEglState(4, &egl));
    EXPECT_EQ(egl.displays[1].swapInterval, 3u);  // 1, then two changes
    SEs2State es2;
    ASSERT_TRUE(data.GetFrameEs2State(3, &es2));
    EXPECT_EQ(es2.viewport[2], 1);
    EXPECT_FALSE(data.GetFrameEs2State(5, &es2));
    SEs1State es1;
    EXPECT_FALSE(data.GetFrameEs1State(1, &es1));  // no ES 1.1 call in the trace
    EXPECT_FALSE(data.GetEs1StateAtCall(0, &es1));
}

TEST(TraceData, CursorWalksOneFrameAtATime)
{
    CTraceData data;
    for (int frame = 0; frame < 3; ++frame) {
        data.AddCall(Es2(), 0, 0);
        data.AddCall(Es2(), 0, 1);
        data.AddCall(Swap(), 0, 0);
    }
    EXPECT_EQ(data.GetFrameCount(), 3);
    EXPECT_EQ(data.GetCall(2)->flags & 1, 0);  // read inside a marker section
    EXPECT_EQ(data.GetCall(1)->flags & 1, 1);
    data.Rewind();
    int seen = 0;
    while (data.GetNextCall())
        ++seen;
    EXPECT_EQ(seen, 3);  // stops at the end of frame 1 although frames 2 and 3 follow
    EXPECT_EQ(data.GetCurrentCallNumber(), 3);
    ASSERT_TRUE(data.SetCurrentFrame(2, true));
    EXPECT_FALSE(data.SetCurrentFrame(2, false));
    // Frame 4, opened by the last swap, holds no call: never current, the cursor stays.
    EXPECT_FALSE(data.SetCurrentFrame(4, true));
    EXPECT_FALSE(data.SetCurrentFrame(5, true));
    EXPECT_EQ(data.GetCurrentFrameNumber(), 2);
    EXPECT_EQ(data.GetCurrentFrameCallCount(), 3u);
    EXPECT_EQ(data.GetNextCall(), data.GetCall(4));
}

TEST(TraceData, StateAtACall)
{
    CTraceData data;
    data.AddCall(Es2(), 0, 0);     // index 0
    data.AddCall(Swap(), 0, 0);    // index 1
    data.AddCall(Es2(), 0, 0);     // index 2, frame 2
    data.AddCall(Es2(0x0500), 0, 0);  // index 3: recorded GL_INVALID_ENUM, no effect
    data.AddCall(Es2(), 0, 0);     // index 4
    data.AddCall(Swap(), 0, 0);    // index 5

    SEs2State snapshot, at;
    ASSERT_TRUE(data.GetFrameEs2State(2, &snapshot));
    ASSERT_TRUE(data.GetEs2StateAtCall(2, &at));  // first call of frame 2
    EXPECT_EQ(at.viewport[2], snapshot.viewport[2]);
    EXPECT_EQ(at.buffers.Count(), snapshot.buffers.Count());

    // The cursor is where it was after the query.
    data.SetCurrentFrame(2, true);
    ASSERT_EQ(data.GetNextCall(), data.GetCall(3));
    ASSERT_TRUE(data.GetEs2StateAtCall(5, &at));
    EXPECT_EQ(at.viewport[2], 3);  // index 0, 2 and 4; not the one with an error
    EXPECT_EQ(at.buffers[1].usage, 2u);  // replayed with its own frame number
    EXPECT_EQ(data.GetCurrentFrameNumber(), 2);
    EXPECT_EQ(data.GetNextCall(), data.GetCall(4));

    SEs2State frame3;
    ASSERT_TRUE(data.GetFrameEs2State(3, &frame3));
    EXPECT_EQ(frame3.viewport[2], 3);  // the error call changed nothing at load either

    EXPECT_FALSE(data.GetEs2StateAtCall(6, &at));  // past the last call
    EXPECT_FALSE(data.GetEs2StateAtCall(-1, &at));
    EXPECT_FALSE(data.GetEs2StateAtCall(1 << 30, &at));
}

TEST(TraceData, WalkingStatesAppliesExtensionCallsAsTheLoadDoes)
{
    CTraceData data;
    data.AddCall(Es2(), 0, 0);
    data.AddCall(Es2Ext(), 0, 0);
    data.AddCall(Es2(), 0, 0);
    data.AddCall(Swap(), 0, 0);
    data.AddCall(Es2(), 0, 0);
    std::vector<int32_t> widths;
    data.WalkStates(0, 5, [&](uint32_t, const SEs1State&, const SEs2State& es2) { widths.push_back(es2.viewport[2]); });
    EXPECT_EQ(widths, (std::vector<int32_t>{0, 1, 2, 3, 3, 4}));
    SEs2State at;
    ASSERT_TRUE(data.GetEs2StateAtCall(3, &at));
    EXPECT_EQ(at.viewport[2], widths[3]);
    ASSERT_TRUE(data.GetFrameEs2State(2, &at));
    EXPECT_EQ(at.viewport[2], widths[4]);
}

TEST(TraceData, ShortFramesReplayTheirStatesFromSharedSnapshots)
{
    // 600 frames of four calls that change every state: far more snapshots than these few calls
    // pay for, so most frames make their states from an earlier frame's set.
    CTraceData data;
    struct SSeen
    {
        uint32_t egl;
        float es1;
        int32_t es2;
    };
    auto interval = [](const SEglState& s) { return s.displays.Contains(1) ? s.displays.Get(1)->swapInterval : 0u; };
    std::vector<SSeen> atStart = {{0, 1.0f, 0}};  // frame 1's states
    for (int frame = 1; frame <= 600; ++frame) {
        data.AddCall(Es1(), 0, 0);
        data.AddCall(Es2(), 0, 0);
        if (frame % 3 == 0)
            data.AddCall(Egl(), 0, 0);
        data.AddCall(Swap(), 0, 0);
        atStart.push_back({interval(data.RunningEglState()), data.RunningEs1State().lineWidth,
                           data.RunningEs2State().viewport[2]});
    }
    uint32_t ownSets = 0;
    for (uint32_t frame = 1; frame <= 601; ++frame) {
        SCOPED_TRACE(frame);
        const STraceFrame* f = data.GetFrame(frame);
        const bool own = f->statesAt == f->firstCall;
        ownSets += own ? 1 : 0;
        // A frame that owns a set finds its own states there, not a neighbour's.
        const SFrameStates* kept = data.GetKeptStates(frame);
        ASSERT_EQ(kept && kept->es2, own);
        if (kept) {
            EXPECT_EQ(kept->es2->viewport[2], atStart[frame - 1].es2);
        }
        SEglState egl;
        SEs1State es1;
        SEs2State es2;
        ASSERT_TRUE(data.GetFrameEglState(frame, &egl));
        ASSERT_TRUE(data.GetFrameEs1State(frame, &es1));
        ASSERT_TRUE(data.GetFrameEs2State(frame, &es2));
        const SSeen& seen = atStart[frame - 1];
        EXPECT_EQ(interval(egl), seen.egl);
        EXPECT_EQ(es1.lineWidth, seen.es1);
        EXPECT_EQ(es2.viewport[2], seen.es2);
        if (frame > 1) {
            EXPECT_EQ(es2.buffers.Get(1)->usage, frame - 1);  // replayed with each call's own frame
        }
        if (frame <= 600) {
            ASSERT_TRUE(data.GetEs1StateAtCall(int32_t(f->firstCall + 1), &es1));  // after the ES 1.1 call
            EXPECT_EQ(es1.lineWidth, seen.es1 + 1);
            int32_t walked = -1;
            data.WalkStates(f->firstCall, f->firstCall + 1,
                            [&](uint32_t index, const SEs1State&, const SEs2State& s) {
                                if (index == f->firstCall)
                                    walked = s.viewport[2];
                            });
            EXPECT_EQ(walked, seen.es2);
        }
    }
    EXPECT_GT(ownSets, 1u);
    EXPECT_LT(ownSets, 100u);

    // A drop inside a stretch of replayed frames rebuilds the running states from the kept calls,
    // and frames added after it start from them.
    ASSERT_FALSE(data.GetKeptStates(500));
    ASSERT_TRUE(data.DropFramesFrom(500));
    EXPECT_EQ(data.RunningEs2State().viewport[2], atStart[499].es2);
    EXPECT_EQ(data.RunningEs1State().lineWidth, atStart[499].es1);
    data.AddCall(Swap(), 0, 0);
    data.AddCall(Es2(), 0, 0);
    data.AddCall(Egl(), 0, 0);  // in place of a dropped call: the EGL states see it, not the dropped one
    data.AddCall(Swap(), 0, 0);
    SEs2State es2;
    ASSERT_TRUE(data.GetFrameEs2State(501, &es2));
    EXPECT_EQ(es2.viewport[2], atStart[499].es2 + 1);
    // The frames added after it find their EGL calls, not the dropped ones at the same places.
    std::vector<uint32_t> eglAt = {atStart[499].egl, interval(data.RunningEglState())};
    for (int frame = 501; frame <= 539; ++frame) {
        data.AddCall(Es2(), 0, 0);
        if (frame % 2 == 0)
            data.AddCall(Egl(), 0, 0);
        data.AddCall(Swap(), 0, 0);
        eglAt.push_back(interval(data.RunningEglState()));
    }
    for (uint32_t frame = 500; frame <= 540; ++frame) {
        SEglState egl;
        ASSERT_TRUE(data.GetFrameEglState(frame, &egl));
        EXPECT_EQ(interval(egl), eglAt[frame - 500]) << frame;
    }
}

TEST(TraceData, SnapshotsPayForTheBytesAWriteCopies)
{
    // Each frame writes into a 256 KiB buffer: a set taken at a cut keeps that frame's copy of the
    // whole block, far more than the calls pay for, so the frames replay the writes from few sets.
    CTraceData data;
    for (int frame = 1; frame <= 100; ++frame) {
        data.AddCall(new CBufferWriteStub, 0, 0);
        data.AddCall(Swap(), 0, 0);
    }
    std::set<const uint8_t*> blocks;
    for (uint32_t frame = 1; frame <= 101; ++frame) {
        SCOPED_TRACE(frame);
        const SFrameStates* kept = data.GetKeptStates(frame);
        if (kept && kept->es2->buffers.Contains(2))
            blocks.insert(kept->es2->buffers.Get(2)->data.get());
        SEs2State es2;
        ASSERT_TRUE(data.GetFrameEs2State(frame, &es2));
        if (frame > 1) {
            EXPECT_EQ(es2.buffers.Get(2)->data[frame - 1], uint8_t(frame - 1));  // the last frame's write
        }
    }
    EXPECT_LE(blocks.size(), 2u) << "blocks of 256 KiB kept by the frames' own sets";
}

TEST(TraceData, ACostlySetWaitsForTheCallsReplayedToPayForIt)
{
    // Frames of 40 calls, each writing into the 256 KiB buffer once: a set every 4,096 calls would
    // keep a copy of it per 4,096 calls. Sets come further apart, as the calls since pay for them,
    // yet a frame never replays more than 65,536 calls, and each frame's states stay right.
    CTraceData data;
    constexpr int kFrames = 1500;
    for (int frame = 1; frame <= kFrames; ++frame) {
        data.AddCall(new CBufferWriteStub, 0, 0);
        for (int i = 0; i < 38; ++i)
            data.AddCall(Es2(), 0, 0);
        data.AddCall(Swap(), 0, 0);
    }
    uint32_t ownSets = 0, mostReplayed = 0;
    for (uint32_t frame = 1; frame <= kFrames + 1; ++frame) {
        const STraceFrame* f = data.GetFrame(frame);
        ownSets += data.GetKeptStates(frame) ? 1 : 0;
        mostReplayed = std::max(mostReplayed, f->firstCall - f->statesAt);
    }
    EXPECT_LE(ownSets, 8u) << "sets of a costly state taken every 4,096 calls";
    EXPECT_GT(mostReplayed, 4096u);
    EXPECT_LE(mostReplayed, 65536u);
    for (uint32_t frame : {2u, 700u, 1200u, uint32_t(kFrames + 1)}) {
        SCOPED_TRACE(frame);
        SEs2State es2;
        ASSERT_TRUE(data.GetFrameEs2State(frame, &es2));
        EXPECT_EQ(es2.buffers.Get(2)->data[frame - 1], uint8_t(frame - 1));
        EXPECT_EQ(es2.viewport[2], int32_t((frame - 1) * 38));
    }
}

TEST(TraceData, ASetTakenWhateverItCostLeavesNoDebt)
{
    // Frame 2 copies a 4 MiB block the first set shares: more than 65,536 calls pay for. The frames
    // after it change only the viewport, so the set at 65,536 calls is taken whatever it costs; what
    // it lacked is not owed by the next set, which comes as soon as the calls since pay for a cheap
    // one, not 65,536 calls later again.
    CTraceData data;
    data.AddCall(new CBufferWriteStub(4 << 20), 0, 0);
    data.AddCall(Swap(), 0, 0);
    data.AddCall(new CBufferWriteStub(4 << 20), 0, 0);
    data.AddCall(Swap(), 0, 0);
    constexpr uint32_t kFrames = 4000;  // of 40 calls: 160,000 in all
    for (uint32_t frame = 3; frame <= kFrames; ++frame) {
        for (int i = 0; i < 39; ++i)
            data.AddCall(Es2(), 0, 0);
        data.AddCall(Swap(), 0, 0);
    }
    uint32_t forced = 0, mostAfter = 0;
    for (uint32_t frame = 3; frame <= kFrames + 1; ++frame) {
        const STraceFrame* f = data.GetFrame(frame);
        const uint32_t replayed = f->firstCall - f->statesAt;
        if (!forced && data.GetKeptStates(frame)) {
            forced = frame;
            continue;
        }
        if (forced)
            mostAfter = std::max(mostAfter, replayed);
        ASSERT_LE(replayed, 65536u) << "frame " << frame;
    }
    ASSERT_NE(forced, 0u);
    EXPECT_GT(data.GetFrame(forced - 1)->firstCall - data.GetFrame(forced - 1)->statesAt, 65000u)
        << "the first set after the copy comes only when 65,536 calls lie past the last";
    EXPECT_LE(mostAfter, 4096u + 80u) << "the sets after a forced one are paced as if it had cost nothing";
    SEs2State es2;
    ASSERT_TRUE(data.GetFrameEs2State(kFrames + 1, &es2));
    EXPECT_EQ(es2.viewport[2], int32_t((kFrames - 2) * 39));
    EXPECT_EQ(es2.buffers.Get(2)->data[2], 2u);
}

TEST(TraceData, DroppingFramesKeepsTheFirstFrameAndConsistentCounts)
{
    CTraceData data;
    data.AddCall(Es2(), 0, 0);
    data.AddCall(Swap(), 0, 0);
    data.AddCall(Es2(), 0, 0);
    data.AddCall(Es2(), 0, 0);
    EXPECT_EQ(data.GetFrameCount(), 2);
    EXPECT_FALSE(data.DropFramesFrom(0));
    EXPECT_FALSE(data.DropFramesFrom(1));  // the first frame always stays
    EXPECT_FALSE(data.DropFramesFrom(3));
    EXPECT_EQ(data.GetCallCount(), 4u);
    data.SetCurrentFrame(2, true);
    ASSERT_TRUE(data.DropFramesFrom(2));
    EXPECT_EQ(data.GetFrameCount(), 1);
    EXPECT_EQ(data.GetCallCount(), 2u);
    EXPECT_EQ(data.GetCall(3), nullptr);
    EXPECT_EQ(data.GetCurrentFrameNumber(), 1);
    EXPECT_EQ(data.GetFrame(1)->endCall, 2u);
    EXPECT_EQ(data.RunningEs2State().viewport[2], 1);  // the dropped calls' effects are gone
    data.Rewind();
    int seen = 0;
    while (data.GetNextCall())
        ++seen;
    EXPECT_EQ(seen, 2);
}

TEST(TraceData, DescriptionsAreMadeOnceAndStayWithTheirCalls)
{
    CTraceData data;
    data.AddCall(Es2(), 0, 0);
    CApiCall* first = data.GetCall(1)->call.get();
    CGenCallInfo* info = data.GetCall(1)->GetCallInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(data.GetCall(1)->GetCallInfo(), info);
    for (int i = 0; i < 1000; ++i)  // the entries move as the list grows
        data.AddCall(Swap(), 0, 0);
    STraceCall* entry = data.GetCall(1);
    EXPECT_EQ(entry->GetCallInfo(), info);
    EXPECT_EQ(entry->call.get(), first);
    EXPECT_STREQ(entry->call->GetName(), "stub");
    EXPECT_EQ(entry->call->GetApiKind(), kApiEs2);
    ASSERT_NE(data.GetCall(500)->GetCallInfo(), nullptr);
    ASSERT_TRUE(data.DropFramesFrom(2));  // described and plain calls go with their frames
    EXPECT_EQ(data.GetCallCount(), 2u);
    EXPECT_EQ(data.GetCall(1)->GetCallInfo(), info);
    entry = data.GetCall(2);
    entry->call.reset();
    EXPECT_FALSE(entry->call);
    EXPECT_EQ(entry->GetCallInfo(), nullptr);
}

namespace {
// An EGL call that makes, makes current or destroys a context (handle 0 current: none).
class CContextStub : public CStubCall
{
public:
    enum EAction { kCreate, kMakeCurrent, kDestroy };
    CContextStub(EAction action, uint64_t context, uint64_t share = 0)
        : CStubCall(kApiEgl, 1029), m_action(action), m_context(context), m_share(share)
    {}
    bool UpdateState(void* state, uint32_t) override
    {
        auto* egl = static_cast<SEglState*>(state);
        if (m_action == kCreate) {
            const uint32_t es2[] = {0x3098, 2, 0x3038};
            const uint64_t group = EglNewContextGroup(*egl, m_context, m_share);
            egl->contexts[m_context] = {m_context, 1, 1, m_share, SEglAttribArray(es2, 3), group};
        } else if (m_action == kMakeCurrent) {
            egl->currentContext = m_context;
        } else {
            egl->contexts.Remove(m_context);
        }
        return true;
    }

private:
    EAction m_action;
    uint64_t m_context, m_share;
};
CApiCall* Create(uint64_t context, uint64_t share = 0) { return new CContextStub(CContextStub::kCreate, context, share); }
CApiCall* MakeCurrent(uint64_t context) { return new CContextStub(CContextStub::kMakeCurrent, context); }
CApiCall* Destroy(uint64_t context) { return new CContextStub(CContextStub::kDestroy, context); }
}  // namespace

TEST(TraceData, EachContextKeepsItsStateAndSharesItsGroupsObjects)
{
    // Context 0xB shares 0xA's objects, 0xC shares nothing. The stand-in ES 2.0 call widens the
    // viewport (a context's own) and writes the frame number into buffer 1 (a share group's).
    CTraceData data;
    const std::vector<CApiCall*> calls = {
        Create(0xA), Create(0xB, 0xA), Create(0xC), MakeCurrent(0xA), Es2(), Swap(),  // 0-5
        MakeCurrent(0xB), Es2(), Es2(), MakeCurrent(0xC), Es2(), MakeCurrent(0xA), Swap(),  // 6-12, frame 2
        Destroy(0xC), MakeCurrent(0), Es2(), Swap(),  // 13-16, frame 3
    };
    for (CApiCall* call : calls)
        data.AddCall(call, 0, 0);
    EXPECT_TRUE(data.HasContextSwitches());

    // Before each call: the viewport width and buffer 1's frame (-1: no buffer 1).
    struct SAt
    {
        int32_t index, width, bufferFrame;
    };
    for (const SAt& at : {SAt{4, 0, -1}, SAt{5, 1, 1}, SAt{7, 0, 1}, SAt{9, 2, 2}, SAt{10, 0, -1}, SAt{11, 1, 2},
                          SAt{12, 1, 2}, SAt{16, 2, 3}}) {
        SCOPED_TRACE(at.index);
        SEs2State s;
        ASSERT_TRUE(data.GetEs2StateAtCall(at.index, &s));
        EXPECT_EQ(s.viewport[2], at.width);
        const SEs2Buffer* buffer = s.buffers.Get(1);
        EXPECT_EQ(buffer ? int32_t(buffer->usage) : -1, at.bufferFrame);
    }
    std::vector<int32_t> widths;
    data.WalkStates(6, 12, [&](uint32_t, const SEs1State&, const SEs2State& es2) { widths.push_back(es2.viewport[2]); });
    EXPECT_EQ(widths, (std::vector<int32_t>{1, 0, 1, 2, 0, 1, 1}));

    // Frame 3 starts on 0xA with the others stored; 0xB's state has the tables 0xA runs with.
    STrackedStates start;
    ASSERT_TRUE(data.GetFrameStates(3, &start));
    EXPECT_EQ(start.contexts.es2Context, 0xAu);
    SEs2State b, c;
    ASSERT_TRUE(start.ContextEs2State(0xB, &b));
    ASSERT_TRUE(start.ContextEs2State(0xC, &c));
    EXPECT_EQ(b.viewport[2], 2);
    EXPECT_EQ(c.viewport[2], 1);
    ASSERT_NE(b.buffers.Get(1), nullptr);
    EXPECT_EQ(b.buffers.Get(1)->usage, 2u);
    EXPECT_EQ(c.buffers.Get(1)->usage, 2u);
    // A destroyed context drops its state; one released from current keeps its state running.
    ASSERT_TRUE(data.GetFrameStates(4, &start));
    EXPECT_FALSE(start.ContextEs2State(0xC, &c));
    EXPECT_EQ(start.contexts.stored.size(), 1u);
    EXPECT_EQ(start.es2.viewport[2], 2);
    EXPECT_EQ(data.RunningEs2State().viewport[2], 2);
}

TEST(TraceData, HandOversBetweenContextsDoNotHoldBackTheSets)
{
    // Two contexts of one group take turns every frame, each writing a group object. Each hand-over
    // leaves the running state sharing its tables with the stored one, so every write copies them
    // again: copies the newest set holds nothing of, which must not be charged to the sets. Charged,
    // they outrun the credit the calls bring and the frames replay tens of thousands of calls.
    CTraceData data;
    data.AddCall(Create(0xA), 0, 0);
    data.AddCall(Create(0xB, 0xA), 0, 0);
    constexpr uint32_t kFrames = 6000;  // of 5 calls: 30,000 in all
    for (uint32_t frame = 1; frame <= kFrames; ++frame) {
        for (const uint64_t context : {0xAu, 0xBu}) {
            data.AddCall(MakeCurrent(context), 0, 0);
            data.AddCall(Es2(), 0, 0);
        }
        data.AddCall(Swap(), 0, 0);
    }
    uint32_t mostReplayed = 0;
    for (uint32_t frame = 1; frame <= kFrames + 1; ++frame) {
        const STraceFrame* f = data.GetFrame(frame);
        mostReplayed = std::max(mostReplayed, f->firstCall - f->statesAt);
    }
    EXPECT_LE(mostReplayed, 4096u + 8u) << "a set comes at the latest once 4,096 calls lie past the last";
    STrackedStates end;
    ASSERT_TRUE(data.GetFrameStates(kFrames + 1, &end));
    SEs2State a;
    ASSERT_TRUE(end.ContextEs2State(0xA, &a));
    EXPECT_EQ(a.viewport[2], int32_t(kFrames));
    ASSERT_NE(a.buffers.Get(1), nullptr);
    EXPECT_EQ(a.buffers.Get(1)->usage, kFrames);
}

// A live context no ES 2.0 call ran in holds no state of its own; asked for a fresh one, it has the
// defaults over its group's objects (a restore puts a host copy an earlier pass used back to them).
TEST(TraceData, AContextNoCallRanInHasTheDefaultsOverItsGroupsObjectsWhenAskedFresh)
{
    CTraceData data;
    for (CApiCall* call : {Create(0xA), Create(0xD, 0xA), Create(0xE), MakeCurrent(0xA), Es2(), Swap(), Swap()})
        data.AddCall(call, 0, 0);
    STrackedStates start;
    ASSERT_TRUE(data.GetFrameStates(2, &start));
    SEs2State d, e;
    EXPECT_FALSE(start.ContextEs2State(0xD, &d));
    ASSERT_TRUE(start.ContextEs2State(0xD, &d, true));
    EXPECT_EQ(d.viewport[2], 0);
    ASSERT_NE(d.buffers.Get(1), nullptr) << "the group's buffer";
    ASSERT_TRUE(start.ContextEs2State(0xE, &e, true));
    EXPECT_EQ(e.buffers.Get(1), nullptr) << "a context sharing nothing";
    EXPECT_FALSE(start.ContextEs2State(0xF, &e, true)) << "no such context";
}

TEST(TraceData, ContextsOfOneGroupSeeEachOthersObjectsInAnyOrder)
{
    // 0xB shares 0xA, 0xC shares 0xB: one group, which outlives 0xB. Each ES 2.0 stub call writes
    // its frame into buffer 1; whichever member runs next, alone or after a detour through 0xD
    // (sharing nothing), sees the newest write, as does a stored member asked for its state.
    CTraceData data;
    const std::vector<CApiCall*> calls = {
        Create(0xA), Create(0xB, 0xA), Create(0xC, 0xB), Create(0xD), Destroy(0xB),  // 0-4
        MakeCurrent(0xA), Es2(), Swap(),                                             // 5-7
        MakeCurrent(0xC), Es2(), MakeCurrent(0xD), Es2(), Swap(),                    // 8-12, frame 2
        MakeCurrent(0xA), Es2(), MakeCurrent(0xC), Swap(),                           // 13-16, frame 3
        Es2(), MakeCurrent(0xD), Swap(),                                             // 17-19, frame 4
    };
    for (CApiCall* call : calls)
        data.AddCall(call, 0, 0);
    // Buffer 1's frame before each call (-1: none).
    for (const auto& [index, bufferFrame] : std::vector<std::pair<int32_t, int32_t>>{
             {9, 1}, {11, -1}, {12, 2}, {14, 2}, {16, 3}}) {
        SCOPED_TRACE(index);
        SEs2State s;
        ASSERT_TRUE(data.GetEs2StateAtCall(index, &s));
        const SEs2Buffer* buffer = s.buffers.Get(1);
        EXPECT_EQ(buffer ? int32_t(buffer->usage) : -1, bufferFrame);
    }
    // Frame 4 starts on 0xC; frame 5 on 0xD with both members of the group stored, 0xA's state
    // from before 0xC's last write.
    for (uint32_t frame : {4u, 5u}) {
        STrackedStates start;
        ASSERT_TRUE(data.GetFrameStates(frame, &start));
        for (uint64_t member : {0xAull, 0xCull}) {
            SCOPED_TRACE(testing::Message() << "frame " << frame << " context " << member);
            SEs2State s;
            ASSERT_TRUE(start.ContextEs2State(member, &s));
            ASSERT_NE(s.buffers.Get(1), nullptr);
            EXPECT_EQ(s.buffers.Get(1)->usage, frame - 1);
        }
    }
}

TEST(TraceData, AContextMadeAfterItsPredecessorWasDestroyedStartsAfresh)
{
    // One context at a time: destroyed after release, the next starts with GL's defaults, also under
    // the same handle (a driver reuses the address). One destroyed while current draws on until
    // released. Each row's calls lie in one frame, so the state at a call is walked through them.
    struct SCase {
        const char* what;
        std::vector<CApiCall*> calls;
        int32_t atCall, viewportThere, runningViewport;
    };
    const SCase cases[] = {
        {"another handle",
         {Create(0xA), MakeCurrent(0xA), Es2(), MakeCurrent(0), Destroy(0xA), Create(0xB), MakeCurrent(0xB), Es2(),
          Swap()},
         7, 0, 1},
        {"the same handle",
         {Create(0xA), MakeCurrent(0xA), Es2(), MakeCurrent(0), Destroy(0xA), Create(0xA), MakeCurrent(0xA), Es2(),
          Swap()},
         7, 0, 1},
        {"destroyed while current", {Create(0xA), MakeCurrent(0xA), Es2(), Destroy(0xA), Es2(), Swap()}, 4, 1, 2},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CTraceData data;
        for (CApiCall* call : c.calls)
            data.AddCall(call, 0, 0);
        EXPECT_TRUE(data.RunningContextStates().stored.empty());
        SEs2State s;
        ASSERT_TRUE(data.GetEs2StateAtCall(c.atCall, &s));
        EXPECT_EQ(s.viewport[2], c.viewportThere);
        EXPECT_EQ(data.RunningEs2State().viewport[2], c.runningViewport);
    }
}

namespace {
// eglBindTexImage of an 8 x 8 RGBA pbuffer (handle 7): its effect names the pbuffer, and the step
// that applied it gives the current ES 2.0 context's bound texture the pbuffer's colour.
class CBindTexImageStub : public CStubCall
{
public:
    CBindTexImageStub() : CStubCall(kApiEgl, CallIdOf(ECallFamily::Egl, "eglBindTexImage")) {}
    bool UpdateState(void* state, uint32_t) override
    {
        auto* egl = static_cast<SEglState*>(state);
        egl->pbuffers[7] = SEglPbuffer{7, 8, 8, gltoken::RGBA};
        egl->texImageBound = 7;
        return true;
    }
};

bool HoldsSurfaceImage(const SEs2State& s)
{
    const auto* levels = s.textures.Get(0);
    const auto* faces = levels ? levels->Get(0) : nullptr;
    const STexImage* image = faces ? faces->Get(0) : nullptr;
    return image && image->gpuMade && image->width == 8;
}
}  // namespace

TEST(TraceData, ReplaysWithinAFrameTakeThePbufferColourABindGaveATexture)
{
    // One context, so that the states at calls, the walks and the frames whose set is an earlier
    // frame's replay calls of one API: the bind is an EGL call whose effect lands in the ES state.
    CTraceData data;
    for (CApiCall* call : {Create(0xA), MakeCurrent(0xA), Es2(), Swap()})
        data.AddCall(call, 0, 0);
    uint32_t bind = 0;
    for (int frame = 2; frame <= 400; ++frame) {
        data.AddCall(Es2(), 0, 0);
        if (frame == 300) {
            bind = data.GetCallCount();
            data.AddCall(new CBindTexImageStub, 0, 0);
            data.AddCall(Es2(), 0, 0);
        }
        data.AddCall(Swap(), 0, 0);
    }
    ASSERT_FALSE(data.HasContextSwitches());
    ASSERT_TRUE(HoldsSurfaceImage(data.RunningEs2State()));
    SEs2State s;
    ASSERT_TRUE(data.GetEs2StateAtCall(int32_t(bind), &s));
    EXPECT_FALSE(HoldsSurfaceImage(s));
    ASSERT_TRUE(data.GetEs2StateAtCall(int32_t(bind + 1), &s));
    EXPECT_TRUE(HoldsSurfaceImage(s));
    std::vector<bool> walked;
    data.WalkStates(bind, bind + 2,
                    [&](uint32_t, const SEs1State&, const SEs2State& es2) { walked.push_back(HoldsSurfaceImage(es2)); });
    EXPECT_EQ(walked, (std::vector<bool>{false, true, true}));
    uint32_t replayedOverTheBind = 0;
    for (uint32_t frame = 301; frame <= 401; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(data.GetFrameEs2State(frame, &s));
        EXPECT_TRUE(HoldsSurfaceImage(s));
        replayedOverTheBind += data.GetFrame(frame)->statesAt <= bind ? 1 : 0;
    }
    EXPECT_GT(replayedOverTheBind, 0u);
}
