#pragma once
// The analysis context: a playback that keeps its own copies of the EGL, ES 1.1 and ES 2.0 state the
// host has been brought to, moves to a frame by restoring that frame's recorded state on the host,
// and holds the analysis options, the draw range and budget, the call filters and the frame image
// read back from the host.
#include "AnalysisOptions.h"
#include "DeadWork.h"
#include "FixedDrawSaved.h"
#include "KeepPacing.h"
#include "KeptImages.h"
#include "Playback.h"
#include "Refusal.h"
#include "StartImages.h"
#include "StartPlan.h"
#include "data/TraceData.h"
#include "state/EglState.h"
#include "state/Es1State.h"
#include "state/Es2State.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The most bytes a read-back of the playback surface may take (RGBA: 8192 x 8192).
inline constexpr uint64_t kMaxReadBackBytes = uint64_t(256) << 20;

class CCoverCheck;
struct SEs2Host;

// What a pass plays under: the analysis options and the calls it leaves out (positions, 1-based, and
// call ids).
struct SPassOptions : SAnalysisOptions
{
    std::set<uint32_t> m_skipPositions, m_skipIds;
};

// The options a pass runs under are the analysis's own fields (its SPassOptions), read by the pass
// under their own names; callers set the next pass's through SetOption, SetOptions and SetCallFilters,
// and the pass takes them when it starts.
struct SEs2Host;

class CAnalysisPlayback : protected CPlayback, private SPassOptions
{
public:
    CAnalysisPlayback();
    using CPlayback::BindTrace;
    // The playback windows' functions (a benchmark times its own pump).
    using CPlayback::Windows;
    // Starts over (StartOver) when a trace was bound.
    ~CAnalysisPlayback();

    // Selects a frame (1 to the trace's count; false otherwise, nothing changed): marks every state
    // dirty, restores when `restore` is 1, and sets the draw range to 1..drawBudget.
    bool GoToFrame(uint32_t frame, uint8_t restore, uint32_t drawBudget);
    // Restores the current frame on the host, then sets the draw range.
    bool SetRange(uint32_t firstDraw, uint32_t lastDraw, uint8_t flag);
    // Rebuilds the frame's EGL state (when dirty) and its ES 1.1 or ES 2.0 state on the host. A
    // restore that throws starts over (StartOver) before the exception goes on.
    bool RestoreStateAtFrame(uint32_t frame);
    // Brings the analysis back to what a new one is, keeping its options, range, filters and frame:
    // nothing current, the host contexts and surfaces of the maps destroyed, every name map and per-context cache
    // emptied, the state copies at their defaults and dirty, the analysis programs and the read-back forgotten. A
    // failed pass ends with it: after a call failed half-way, the copies no longer say what the host holds.
    void StartOver();
    // Sets the option of that key (an EAnalysisOption); false, nothing changed, for a key no option
    // has or a value above the option's largest.
    bool SetOption(uint32_t key, uint32_t value);
    // The same with the value as one byte (what the dock's value box gives).
    bool SetOptionValue(uint32_t key, const uint8_t* value);
    // Every option at once, each as SetOption sets it; false when one was refused.
    bool SetOptions(const SAnalysisOptions& options);
    void SetCallFilters(const std::set<uint32_t>& skipPositions, const std::set<uint32_t>& skipIds);
    // What the next pass plays under: the options and filters set so far. A restore plans for them;
    // a pass takes them when it starts, and a frame whose plan they no longer fit is brought again.
    const SPassOptions& NextPass() const { return m_next; }
    void Abort() { m_abort = true; }
    // The frame's last call as its closing call: true when it is the frame end (eglSwapBuffers).
    bool FindSwapCall();
    // Reads the playback surface back (RGBA, rows bottom-up); a surface above kMaxReadBackBytes is
    // not read (an ERROR line), and the read-back holds zeros of its size. False, with an ERROR line
    // and an image of zeros, when the surface's size now is not the frame's (the size it had at
    // make-current) or not the size its window was made for: the pixels read would not be the frame.
    bool ReadFrameBuffer();
    // Reads the frame as its eglSwapBuffers shows it: the surface, whatever framebuffer object the
    // frame's calls left bound after their last draw (it is bound again after the read); otherwise
    // as ReadFrameBuffer.
    bool ReadSwappedFrame();
    // The read-back as RGB, packed from the RGBA one on the first ask after a read.
    bool GetFrameBuffer(uint8_t** rgb, uint32_t* width, uint32_t* height);
    // The read-back as read (RGBA): a viewer converting it to its own format skips the RGB packing.
    bool GetFrameBufferRgba(const uint8_t** rgba, uint32_t* width, uint32_t* height) const;

    // Replays the current frame's calls under the analysis options: 0 error, 1 stopped by the draw
    // budget, 2 reached the frame's eglSwapBuffers, 3 aborted. With showWindow 0 the frame is read
    // back; otherwise the playback window is shown and the swap call played. After an error the
    // analysis has started over (StartOver): no read-back, and the next frame as in a fresh process.
    int32_t Analyse(uint8_t showWindow);
    // While set, each pass that reads its image from the surface keeps it for a highlight pass of
    // the same frame after it (the analysis sequence's first pass).
    void KeepSurfacePass(bool keep)
    {
        m_keepSurfacePass = keep;
        if (keep)
            m_surfacePass = SSurfacePass();
    }
    // Plays the current frame's calls as recorded (error checks on, no analysis option), from call
    // number `n` (1-based) up to the frame's end: what the replay command draws. A host check the
    // restore left to the pass (m_checkCoverInPass) is made as the calls play; a marker left
    // rebuilds the frame and plays it again. False when a call failed (`n` is then that call) or
    // the rebuild's restore failed (m_restoreFailed).
    bool PlayFrameCalls(uint32_t& n);
    // Calls PlayFrameCalls is not to send to the host (FindDeadWork): the replay from the trace's
    // start leaves out the work nothing it reads back needs. Their effects on the copies are followed
    // as if played. None: every call is sent. Where programs are left unbuilt the host lacks what the
    // copies hold after the pass: the next restore starts from nothing.
    void SetUnsentCalls(SDeadWork dead)
    {
        m_copiesStale = m_copiesStale || dead.programCalls != 0;
        m_unsent = std::move(dead.unsent);
    }
    // Reads every GL error the host holds, each reported as "[call N ]WHAT: GL error 0x..", so that
    // none is charged to a later call: as ERROR lines when `failing`, else as warnings.
    void DrainHostErrors(SRefusedCall who, bool failing = false);
    // Makes the complexity and highlight programs (a fragment shader each, no link) when the host
    // has none. True.
    bool BuildAnalysisPrograms();
    // Puts the application's vertex shader, attribute bindings and uniform values under the analysis
    // fragment shader and makes that program current: mode 1 complexity, 2 highlight, else nothing.
    void PatchComplexityShader(uint32_t mode);

    // The GPU-made images kept from the frame starts rebuilds passed (budget: SetOptionValue).
    const CKeptImages& KeptImages() const { return m_kept; }
    // The ERROR lines the analysis of the bound trace said (CErrorsSaidOnce): its passes replay the
    // same calls again, and a call failing again the same way is not said again.
    std::set<std::string>& ErrorsSaid()
    {
        if (m_errorsSaidTrace != m_trace) {
            m_errorsSaid.clear();
            m_errorsSaidTrace = m_trace;
        }
        return m_errorsSaid;
    }
    // Set while every restore is followed by a pass through Analyse or PlayFrameCalls (the dock's
    // sequence, the replay command): the host check of a frame whose draws cover the GPU-made images
    // they write first is then made by that pass as it draws the frame, instead of by playing the
    // frame once more before it.
    void SetCheckCoverInPass(bool inPass) { m_checkCoverInPass = inPass; }
    // Set while the restores are to bring each frame's start whole, every GPU-made image as the
    // application made it, for what reads the host's state there (host-state) rather than a frame
    // drawn from it: a frame that rewrites its images, or leaves them unread, is rebuilt then too.
    void SetWholeStarts(bool whole) { m_wholeStarts = whole; }
    // Set while each restore is followed by PlayFrameCalls over the whole frame and by nothing but
    // the frame's read-back (the replay command alone): a rebuild then leaves out, as a replay from
    // the start does, what the frame rewrites before reading it, and keeps no image for a step
    // back. The start it brings is not whole.
    void SetLoneFramePlay(bool lone) { m_loneFramePlay = lone; }
    // Told how a rebuild goes before each call it replays: the frame rebuilt, the frame it replays
    // from, the calls played and the calls it plays in all. False cancels the rebuild: the analysis
    // starts over (the images kept so far stay), and the pass that follows ends aborted (3).
    using TRebuildProgress = std::function<bool(uint32_t frame, uint32_t from, uint32_t played, uint32_t total)>;
    void SetRebuildProgress(TRebuildProgress progress) { m_rebuildProgress = std::move(progress); }

    // The selected frame, its calls (the first's 0-based index, one past the last) and its closing
    // call once FindSwapCall found it; the draw range and budget.
    uint32_t CurrentFrame() const { return m_currentFrame; }
    uint32_t FirstCall() const { return m_firstCall; }
    uint32_t EndCall() const { return m_endCall; }
    const STraceCall* SwapCall() const { return m_swapCall; }
    uint32_t FirstDraw() const { return m_firstDraw; }
    uint32_t LastDraw() const { return m_lastDraw; }
    // What the copies say the host holds.
    const SEglState& Egl() const { return m_egl; }
    const SEs1State& Es1() const { return m_es1; }
    const SEs2State& Es2() const { return m_es2; }
    // The last restore could not bring the host to its frame (an unknown EGL handle, a rebuild whose
    // replay failed): the pass that follows fails.
    bool RestoreFailed() const { return m_restoreFailed; }

private:
    // The loop tests look at the analysis programs, the saved render state and the state copies.
    friend struct SAnalysisProbe;

    uint32_t m_firstCall = 0;  // 0-based index of the current frame's first call
    uint32_t m_endCall = 0;    // one past its last call
    SEglState m_egl;
    SEs1State m_es1;
    SEs2State m_es2;
    // The other contexts' copies and which context m_es1 and m_es2 are of, as the trace tracks them.
    SContextStates m_heldContexts;
    uint32_t m_complexityProgram = 0, m_complexityShader = 0, m_highlightProgram = 0, m_highlightShader = 0;
    uint8_t m_programsBuilt = 0;
    // A vertex shader of the source the application's program was last linked with, for the
    // analysis programs when the program's own vertex shader holds another source since.
    uint32_t m_linkedVertexShader = 0;
    const char* m_linkedVertexSource = nullptr;
    // The analysis's vertex shader of `source` (made again when the source is another); 0 when the
    // source may not be compiled.
    uint32_t LinkedVertexShader(SEs2Host& gl, const char* source);
    uint32_t m_firstDraw = 0, m_lastDraw = 0, m_drawBudget = 0;
    STraceCall* m_swapCall = nullptr;
    uint32_t m_currentFrame = 1;
    uint32_t m_rangeFlag = 1;
    std::unique_ptr<uint8_t[]> m_readBack;  // RGBA
    std::unique_ptr<uint8_t[]> m_readBackRgb;  // packed on demand; stale while m_rgbStale
    bool m_rgbStale = true;
    uint32_t m_readWidth = 0, m_readHeight = 0;
    uint8_t m_highlightThisDraw = 0;
    uint32_t m_drawCounter = 0;
    uint8_t m_eglDirty = 0, m_es1Dirty = 0, m_es2Dirty = 0;
    SEs1ExtensionState m_analysisEs1;
    bool m_analysisCheckErrors = true;
    // The host render state an analysed ES 2.0 draw changes, saved around it: the blending whole
    // (the colour and alpha factors and equations apart), the depth and stencil tests, the program.
    struct SDrawSaved
    {
        bool blend = false, depthTest = false, stencilTest = false;
        int32_t blendSrcRgb = 0, blendDstRgb = 0, blendSrcAlpha = 0, blendDstAlpha = 0;
        int32_t blendEquationRgb = 0, blendEquationAlpha = 0, depthFunc = 0;
    };
    SDrawSaved m_drawSaved;
    void SaveDrawState(SEs2Host& gl);
    void RestoreDrawState(SEs2Host& gl);
    uint32_t m_savedProgram = 0;
    // The ES 1.1 analysis draw: its mode (0 none, 1 counting, 2 highlight) and what it changed; a
    // clear colour put aside while a clear clears to black; whether the pass counted draws, whose
    // counts the read-back then maps to the overdraw ramp.
    uint8_t m_fixedMode = 0;
    SFixedDrawSaved m_fixedSaved;
    uint8_t m_clearColorSaved = 0;
    float m_savedClearColor[4] = {};
    uint8_t m_countedDraws = 0;
    bool m_restoreFailed = false;  // see RestoreFailed
    unsigned m_restoreErrors = 0;  // PlaybackErrorCount when the last restore began
    TRebuildProgress m_rebuildProgress;
    // The last restore's rebuild was cancelled (by the progress hook, or a quit in a playback window).
    bool m_restoreCancelled = false;

    std::vector<bool> m_unsent;  // see SetUnsentCalls
    // See SetCheckCoverInPass and SetWholeStarts.
    bool m_checkCoverInPass = false;
    bool m_wholeStarts = false;
    bool m_loneFramePlay = false;
    // The copies of the host do not hold what it holds (RestoreFrame starts the next restore from
    // nothing): a pass left out programs no sent draw used, or a lone play's rebuild left them unknown.
    bool m_copiesStale = false;
    // What the next pass plays under (NextPass).
    SPassOptions m_next;

    // The abort check before a call: the playback windows' messages served, then the flag read.
    bool Aborted();
    // Plays one call with the analysis set-up around a draw and applies its state update to the
    // copy of its API; false on failure (an exception from the player included).
    bool PlayAnalysedCall(STraceCall* call, bool isDraw);
    // Applies a played call's effect to the copy of its API (the loader's rule: never for a call
    // that recorded an error; a context switch stores the outgoing context's copy and loads the
    // incoming one's) and marks that copy as changed since the last restore.
    void FollowPlayedCall(const STraceCall* call);
    // Marks the copy of the API of a call of state kind `kind` as changed since the last restore.
    void MarkCopyDirty(uint8_t kind);
    // Sets the host up for an analysed draw; true when the call is not to be played (a glClear
    // while highlighting).
    bool SetUpAnalysedDraw(STraceCall* call, bool isDraw);
    // Puts back what SetUpAnalysedDraw changed. True.
    bool RestoreAfterDraw(STraceCall* call, bool isDraw);
    // The same for the calls of an ES 1.1 context, whose draws are counted or highlighted through
    // the fixed-function pipeline (AnalysisFixed.cpp); while counting, its clears clear to black.
    bool SetUpEs1AnalysedCall(STraceCall* call, bool isDraw);
    bool RestoreAfterEs1Call(STraceCall* call, bool isDraw);
    // Whether the current read surface has the frame's size and the size its window was made for;
    // an ERROR line when not.
    bool SurfaceHoldsTheFrame() const;
    // Whether the last read-back read the surface (framebuffer 0).
    bool m_readFromSurface = false;
    // The image of the last whole pass kept for the highlight (KeepSurfacePass), which puts it back
    // on the surface before drawing over it: the restore before the highlight pass may have played
    // earlier frames into the surface.
    struct SSurfacePass
    {
        uint32_t frame = 0;
        const CTraceData* trace = nullptr;
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> rgba;
    };
    SSurfacePass m_surfacePass;
    bool m_keepSurfacePass = false;
    // The highlight pass's frame starts without a surface: its first pass's image goes on the one it
    // makes current (after its eglMakeCurrent).
    bool m_surfacePaintOwed = false;
    // The last pass terminated the host display: the next restore starts over.
    bool m_startOverDue = false;
    // Brings the host to the frame's start the way PlanStart decides (StartBring.cpp).
    bool RestoreFrame(uint32_t frame);
    // Restores the frame's recorded state as it stands (what RestoreFrame does for a frame whose
    // textures all come from the trace).
    bool RestoreRecordedState(uint32_t frame);
    // In a trace with contexts of both APIs: the state of the API the frame's current context is not
    // of, restored into a context of that API the frame's start has (made current without surfaces
    // for it), the current one made current again after.
    void RestoreOtherApiState(uint32_t frame, const SEglState& egl, int api, uint32_t call,
                              const std::string& restoreOfFrame);
    // In a trace whose contexts switch: every live context's state restored into its host context
    // (made current without surfaces), each share group's objects sent once, the frame's current
    // context last and current again after.
    void RestoreContextStates(uint32_t frame, uint32_t call, const std::string& restoreOfFrame);
public:
    struct SContextRestore;  // what its steps share (ContextRestore.cpp)
private:
    // Its steps: one context's state restored with its host context current; each other live
    // context made current in turn for `each`, the host's current one made current again after; the
    // orphan and deleted-program names a context's state leaves let go once every context is restored.
    void RestoreOneContext(SContextRestore& r, uint64_t recorded);
    void ForOtherContexts(SContextRestore& r, const std::function<void(uint64_t)>& each);
    void UnnameLeftovers(SContextRestore& r, uint64_t recorded);
    // Restores a Covered frame (StartImages.h) after checking on the host that its draws cover the
    // GPU-made images they write first: the frame's start restored, the images filled with a marker,
    // the frame played up to its last such draw and each read back after its draw, then the start
    // restored again (only what the calls changed is sent). False, with the host anywhere, when a
    // marker was left or the check could not be made: the frame is then rebuilt. The verdict is kept
    // per frame.
    bool RestoreCovered(uint32_t frame);
    // The same check left to the pass to come (m_checkCoverInPass): the frame's start restored and
    // the images filled with the marker; false when the check cannot be started that way.
    bool StartCheckInPass(uint32_t frame);
    // After call `number` of a pass that makes the check: false when a marker was left (the frame
    // is then to be rebuilt); at the check's last draw the verdict is kept and the Output told.
    bool PassCheckAfter(uint32_t number);
    // Whether the pass to come plays the frame's calls as recorded, so that draws the host found
    // covering their images cover them in the pass too: no option that changes what a draw writes,
    // no draw left out before the range, no call of the frame skipped (by `pass`: the next pass's
    // options, or the running one's).
    bool PassDrawsAsRecorded(uint32_t frame, const SPassOptions& pass) const;
    // Whether `pass` plays every call of the frame: none skipped by position or function, none left
    // after the draw budget ends the pass.
    bool PassPlaysEveryCall(uint32_t frame, const SPassOptions& pass) const;

    // How bringing a frame's start went: brought, refused by the host (the way is planned no more),
    // or failed (the restore fails).
    enum class EBrought : uint8_t
    {
        Brought,
        Refused,
        Failed,
    };
    // What is known before the frame plays (StartPlan.h): the frame's own facts, and the starts of
    // the frames before it that a replay could start from.
    void KnowStart(uint32_t frame, SStartKnown& known);
    void KnowReplayStarts(uint32_t frame, SStartKnown& known);
    // Carries the plan out; the Output is told how the frame came once it did.
    EBrought BringStart(uint32_t frame, const SStartPlan& plan, const SStartKnown& known);
    // The Output's line on how `frame` came, once per frame: a restore of the frame the last line
    // named says nothing.
    void SayHowBrought(uint32_t frame, const SStartPlan& plan);
    // The host check's verdict on a Covered frame: 0 not made, 1 its draws covered their images, 2 not.
    uint8_t Verdict(uint32_t frame) const;
    // What the frame does with the GPU-made images it starts with (StartImages.h), worked out once;
    // Read for a frame drawn into a pbuffer (SurfacesRestored false).
    EStartImages StartImagesOf(uint32_t frame);
    // The tracked states at the frame's start, replayed from the frame's set once for the walks of the
    // frame a restore makes (its start facts, the near start's); null for no such frame.
    const STrackedStates* FrameStartStates(uint32_t frame);
    // FrameStartStates where a walk of the frame's calls takes them (a trace with context switches).
    const STrackedStates* WalkStartStates(uint32_t frame);
    // Whether frame `frame`'s start may be restored over the host's contexts as they stand: the host
    // holds the contexts the start holds (a pass left them), and the start's one surface is the one
    // its current context draws into and reads (the restore gives that alone what a new one holds).
    bool HostContextsServe(uint32_t frame);
    // Whether the tracked state holds the frame's current surfaces (not a pbuffer).
    bool SurfacesRestored(uint32_t frame);
    // Whether a replay from frame `from` up to `frame` makes every surface it makes current: none of
    // those frames makes current a pbuffer made before `from` (UnheldSurfaces.h).
    bool ReplayReaches(uint32_t from, uint32_t frame);
    // The latest frame after `low` and before `frame` whose start the restore gives whole as the
    // application had it (it holds no GPU-made image, or rewrites each before reading it, or its
    // draws were found covering them, and no pbuffer is current); `low` when there is none.
    // Replaying from its start up to `frame` makes the images as the application made them. Only
    // frames before `below` are asked about.
    uint32_t SoundStart(uint32_t frame, uint32_t low, uint32_t below);
    // SStartFacts::readMadeIn of the frame, where its start was classified alone (0: not known).
    uint32_t ReadMadeIn(uint32_t frame) const;
    // The nearest start after known.sound a replay of the frame may play from though its start is not
    // whole (FindNearStart); none where the trace shows an image under two names.
    SNearStart NearStartOf(uint32_t frame, const SStartKnown& known);
    // The latest frame after `low` and before `frame` whose covering draws are not checked yet; 0
    // when there is none.
    uint32_t UncheckedStart(uint32_t frame, uint32_t low);
    // How a replay of recorded calls ended.
    enum class EReplay : uint8_t
    {
        Done,
        Stopped,  // `before` or `after` said so
        Failed,   // a call missing or failed
    };
    // The one loop every way that replays plays recorded calls with: calls `first` to `last` played
    // as recorded, their effects applied to the copies given; before(n, call) is asked before each
    // and after(n, call) after it.
    // Calls `unsent` marks are not sent, their effects on the copies followed all the same. Without
    // `follow` the copies are left as they were (the caller takes the recorded states at the end).
    template <class Before, class After>
    EReplay ReplayCalls(uint32_t first, uint32_t last, SEglState& egl, SEs1State& es1, SEs2State& es2,
                        SContextStates& contexts, Before&& before, After&& after,
                        const std::vector<bool>* unsent = nullptr, bool follow = true);
    // Brings the host to `frame` by restoring frame `from` and playing every call from there up to
    // `frame`'s first: in a fresh analysis, or (fromKept) over what the host holds with the images
    // kept at `from` sent (Refused, and they are dropped, when the host refuses them). Keeps the
    // images of the frame starts it passes. Failed when a call failed (the analysis then starts over).
    // From a near start (`near`), the draws it lists are checked covering as they play (Refused
    // when one does not, and it is known as not covering), and no start is kept but the frame's own
    // when the replay left nothing of it unfilled.
    EBrought RebuildByReplay(uint32_t from, bool fromKept, uint32_t frame, const SNearStart* near = nullptr);
    // Brings the host to `frame` from where the pass before left it: that pass played frame - 1 as
    // recorded up to call `passEnd`, so only the calls from there to this frame's first are played,
    // and nothing is restored. Refused when one failed (the analysis then starts over).
    EBrought ContinueFromPass(uint32_t frame, uint32_t passEnd);
    // The API of the frame's current context by its client version (1: ES 1.1, 2: ES 2.0); 0 when the
    // snapshot has no current context or its context names no version.
    static int FrameApi(const SEglState& egl);
    // Between two calls of a rebuild: serves the playback windows and asks the progress hook; false
    // when the rebuild is to stop (m_restoreCancelled is then set).
    bool RebuildGoesOn(uint32_t frame, uint32_t from, uint32_t played, uint32_t total);
    // Reads back and keeps the GPU-made images at frame k's start (states: the tracked ones there):
    // always at the rebuilt frame's own start (`last`), before it when the pacing, after `replayed`
    // seconds of replay over `played` calls, has room for the read. The bytes read; 0 when none.
    size_t KeepImagesAt(uint32_t k, bool last, const CKeepPacing& pacing, double replayed, uint32_t played,
                        const STrackedStates& tracked);

    // Forgets what the ES copies say the host contexts hold (they are made dirty): with `es1`, the
    // ES 1.1 copy, its vertex-array names and the draws' cached index ranges; with `es2`, the ES 2.0
    // copy and the analysis programs. (The other name maps go with their contexts' share groups.)
    void ForgetContextObjects(bool es1, bool es2);
    // One pass over the current frame (Analyse's result codes); `markerLeft` when the host check it
    // made found a marker left, and the pass stopped there (result 0) to be made again.
    int32_t AnalyseFrame(uint8_t showWindow, bool& markerLeft);
    // Whether the pass plays the next draw, counted, under the range and the options; the budget
    // `remaining` taken down.
    bool DrawPlays(uint32_t& remaining);
    // The pass's end at `result`: the read-back, or the window shown and the swap played.
    int32_t EndPass(uint8_t showWindow, int32_t result);
    // After the pass's host check found a marker left (or did not finish): the frame restored again
    // the other way (rebuilt, or checked before the pass), for the pass to be made again.
    void RestoreAfterPassCheck();

    // What an analysis program was last linked with: relinking costs far more than a draw, so it
    // is linked again only when the vertex shader (its name or its source) or the attribute
    // bindings differ.
    struct SLinkedWith
    {
        bool valid = false;
        uint32_t vertexShader = 0;
        const char* source = nullptr;
        std::vector<std::pair<uint32_t, std::string>> bindings;
        const void* context = nullptr;  // the host context that linked it
        bool operator==(const SLinkedWith&) const = default;
    };
    SLinkedWith m_linkedWith[2];  // complexity, highlight
    // The analysis programs and shaders above are objects of one share group, m_programsGroup: a name
    // of one group may name an application's program in another. Those of the other groups the
    // analysis drew in wait here.
    struct SGroupPrograms
    {
        uint32_t complexityProgram = 0, complexityShader = 0, highlightProgram = 0, highlightShader = 0;
        uint8_t built = 0;
        uint32_t linkedVertexShader = 0;
        const char* linkedVertexSource = nullptr;
        SLinkedWith linkedWith[2];
    };
    std::map<const void*, SGroupPrograms> m_groupPrograms;
    const void* m_programsGroup = nullptr;
    // Brings the analysis programs above to those of the current host context's share group.
    void EnterProgramsGroup();
    // Per frame of m_startImagesTrace: what the walk over its calls found (start 0: not walked yet).
    std::vector<SStartFacts> m_startImages;
    // Per frame of m_startImagesTrace: 0 not checked yet, 1 its draws covered their images, 2 not.
    std::vector<uint8_t> m_covered;
    const CTraceData* m_startImagesTrace = nullptr;
    // UnheldSurfaceMakers of m_unheldTrace when it held m_unheldCalls calls.
    std::vector<uint32_t> m_unheldMakers;
    const CTraceData* m_unheldTrace = nullptr;
    uint32_t m_unheldCalls = 0;
    CKeptImages m_kept;
    std::set<std::string> m_errorsSaid;
    const CTraceData* m_errorsSaidTrace = nullptr;
    // The first call the last pass did not play; 0 when it changed the host otherwise than the
    // calls before it would (it cleared a frame without draws).
    uint32_t m_passEnd = 0;
    // What the last pass left on the host, and its trace; the next restore reads and clears it.
    SPassLeft m_passLeft;
    const CTraceData* m_passLeftTrace = nullptr;
    // The last plan carried out; the current frame's start on the host holds every GPU-made image as
    // the application made it (none restored unfilled), which the next frame's plan asks of this
    // frame's pass; and the frame whose plan holds only while the pass draws as recorded, or plays
    // every call (0: none), checked when the pass starts.
    SStartPlan m_plan;
    bool m_startWhole = false;
    uint32_t m_guardFrame = 0;
    // The check the pass to come makes, and its frame; null when none is pending.
    std::unique_ptr<CCoverCheck> m_passCheck;
    uint32_t m_passCheckFrame = 0;
    bool m_passCheckNear = false;  // the check is of the draws over what a replay from a near start left
    // The last near start found (KnowReplayStarts), and the draws of m_startImagesTrace the host found
    // not covering the image a near start's replay took them to rewrite.
    SNearStart m_near;
    std::vector<uint32_t> m_uncovering;
    // The first call of m_aliasingTrace (when it held m_aliasingCalls calls) that shows an image
    // under two names (FirstAliasingCall); 0 when none does.
    uint32_t m_firstAliasing = 0;
    const CTraceData* m_aliasingTrace = nullptr;
    uint32_t m_aliasingCalls = 0;
    // FrameStartStates' last frame, of m_frameStartTrace when it held m_frameStartCalls calls.
    STrackedStates m_frameStart;
    uint32_t m_frameStartFrame = 0;
    const CTraceData* m_frameStartTrace = nullptr;
    uint32_t m_frameStartCalls = 0;
    // What a byte of the kept images' read-back cost in the last rebuild that read one; 0 before.
    double m_keptSecondsPerByte = 0;
    // The frame the Output last said the way of restore for, and its trace.
    uint32_t m_saidFrame = 0;
    const CTraceData* m_saidTrace = nullptr;
};
