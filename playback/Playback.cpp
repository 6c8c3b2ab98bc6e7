#include "Playback.h"

#include "CallQueries.h"
#include "Diagnostics.h"
#include "PassFileChange.h"
#include "Refusal.h"
#include "apicall/ApiCall.h"
#include "data/TraceData.h"
#include "data/TraceReader.h"
#include "host/HostCurrent.h"
#include "host/ShaderRunCost.h"

#include <chrono>

namespace {
// The players by id range; the first range holding an id wins.
struct SPlayerRange
{
    uint16_t first;
    uint16_t last;
    bool (CPlayback::*play)(STraceCall*, bool);
    bool errorChecks;  // EGL calls are always played without them
};
constexpr SPlayerRange Range(ECallFamily family, bool (CPlayback::*play)(STraceCall*, bool), bool errorChecks)
{
    return {CallFamilyRange(family).first, CallFamilyRange(family).last, play, errorChecks};
}
// The EGL player takes the EGL 1.4 functions, up to eglWaitClient, not the extensions after it.
constexpr SPlayerRange kPlayers[] = {
    {CallFamilyRange(ECallFamily::Egl).first, CallIdOf(ECallFamily::Egl, "eglWaitClient"), &CPlayback::PlayEglCall,
     false},
    Range(ECallFamily::Es1, &CPlayback::PlayEs1Call, true),
    Range(ECallFamily::Es2, &CPlayback::PlayEs2Call, true),
    Range(ECallFamily::Ext, &CPlayback::PlayExtCall, true),
};
// The trace whose file a pass found cut or changed, said on that pass's ERROR line.
const CTraceData* s_fileChangeSaidFor = nullptr;

// Whether the trace's file is still the one loaded. A look costs a system call, which a state call
// played in well under a microsecond cannot afford each time: the calls of the next millisecond go
// on a look that found it so (a fault reading a cut page shows at the next look).
bool FileStillLoaded(CTraceData* trace)
{
    using Clock = std::chrono::steady_clock;
    thread_local const CTraceData* lookedFor = nullptr;
    thread_local Clock::time_point lookedAt;
    const Clock::time_point now = Clock::now();
    if (trace == lookedFor && now - lookedAt < std::chrono::milliseconds(1))
        return true;
    if (!trace->CapturedBytesIntact())
        return false;
    lookedFor = trace;
    lookedAt = now;
    return true;
}
} // namespace

bool PassSaidFileChange(const CTraceData* trace)
{
    return trace && s_fileChangeSaidFor == trace;
}

CPlayback::CPlayback() : m_drawRunMillions(kDrawRunMillions) { InitNativeWindowFunctions(m_windows); }

CPlayback::~CPlayback() = default;

void CPlayback::BindTrace(CTraceData* trace)
{
    ResetNameMaps();
    m_nativeWindow = 0;
    m_trace = trace;
}

uint64_t CPlayback::GetNativeWindow()
{
    if (m_nativeWindow == 0)
        m_nativeWindow = GetPlaybackWindow(kFirstPlaybackWindow);
    return m_nativeWindow;
}

bool CPlayback::PlayCall(STraceCall* call, bool checkErrors)
{
    m_checkErrors = checkErrors;
    CApiCall* api = call ? call->call.get() : nullptr;
    if (!api) {
        PlaybackError("PlayCall Error: Unrecognized/Error call\n");
        return false;
    }
    m_callNumber = m_trace ? m_trace->NumberOf(call) : 0;
    // A call is played only while the trace's file is the one loaded: once it was cut or rewritten,
    // the bytes the call would send (and those of the calls after it) are zeros or another file's.
    // The pass stops there, said once: what the calls would have made of them is no failure of theirs.
    CTraceReader& reader = CTraceReader::Instance();
    const bool loadSaid = m_trace && reader.StoppedAtChangedFile() && reader.GetTraceData() == m_trace;
    if (m_trace && (loadSaid || !FileStillLoaded(m_trace))) {
        if (!loadSaid && s_fileChangeSaidFor != m_trace) {
            s_fileChangeSaidFor = m_trace;
            PlaybackError("captured bytes unavailable: the trace file was cut or changed while it was played: "
                          "the pass stopped before call %u",
                          m_callNumber);
        }
        return false;
    }
    const uint16_t id = uint16_t(api->GetId());
    if (id >= 2 && id <= 4)
        return true;
    const SRefusedCall named(m_callNumber, api->GetName());
    const unsigned errorsBefore = PlaybackErrorCount();
    m_lastHostError = 0;
    bool result = false;
    for (const SPlayerRange& range : kPlayers)
        if (id >= range.first && id <= range.last) {
            m_checkErrors = range.errorChecks && checkErrors;
            // A GL call with no context current reaches nothing on the host: said once, where it
            // happens, not by what the calls after it would make of a missing context (a trace
            // without EGL set-up never has one).
            // The other API's host context takes few of these calls, and says so for some only.
            const int version = range.play == &CPlayback::PlayEs1Call   ? 1
                                : range.play == &CPlayback::PlayEs2Call ? 2
                                                                        : 0;
            if (range.play != &CPlayback::PlayEglCall && (!s_hostEglInitialised || !HostCurrentContext()))
                Refuse(named, nullptr, "no context is current on the host");
            else if (version && HostCurrentClientVersion() && HostCurrentClientVersion() != version)
                Refuse(named, nullptr, "an OpenGL ES %s call on a context made for OpenGL ES %s",
                       version == 1 ? "1.1" : "2.0", version == 1 ? "2.0" : "1.1");
            else
                result = (this->*range.play)(call, m_checkErrors);
            break;
        }
    if (!result) {
        PlaybackLine("Error call:%s %d", api->GetName(), id);
        // Every failed call ends the pass with one ERROR line: a player that refused said why, a host
        // error is said here.
        if (PlaybackErrorCount() == errorsBefore) {
            if (m_lastHostError)
                CallFailed(named, "the host answered with error 0x%x", m_lastHostError);
            else
                CallFailed(named, "the host could not play it");
        }
    }
    return result;
}
