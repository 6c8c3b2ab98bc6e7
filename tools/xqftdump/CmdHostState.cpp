// host-state FILE --frame N: restores frame N's recorded state on the host library and prints the
// host's OpenGL ES 2.0 or ES 1.1 state (by the API of the context current at the frame's start, or by
// the frame's API where the host cannot tell) as the record-and-replay state probe describes it. A
// trace recorded without data is not restored: one ERROR line, exit status 5.
// Exit status 5 (kDumpPassFailed) when the restore reported an ERROR line (something
// of the frame could not be rebuilt: the state printed is not the frame's) or threw, or left no
// context current (nothing is printed then).
#include "DumpCommand.h"
#include "FramePlayback.h"

#include "apicall/EsVersion.h"
#include "host/HostCurrent.h"
#include "probe/StateProbe.h"

#include <EGL/egl.h>

namespace {
void* HostProc(const char* name)
{
    return reinterpret_cast<void*>(XQF_HOST(*SEglHost::Instance(), eglGetProcAddress)(name));
}

int Run(const std::vector<std::string>& args)
{
    std::string path;
    long frame = 0;
    if (!ParseFileAndNumber(args, "--frame", "host-state FILE --frame N", path, frame))
        return kDumpUsage;
    CLoadedTrace trace(path, 0, uint32_t(frame));
    CAnalysisPlayback& playback = CommandPlayback();
    playback.SetWholeStarts(true);  // the state printed is the start's, images the frame rewrites included
    std::string state;
    const CPassErrors errors;
    {
        CDiagnosticsToStderr diagnostics;  // the playback's lines go to standard error
        if (const int restored = RestoreFrame(trace, playback, frame, path))
            return restored;
        // Without a context (a trace with no EGL set-up, or a frame before it) the host has no state
        // of the frame: its queries would answer zeros.
        // After a restore that said why it failed, that is what follows from it: a WARNING.
        if (XQF_HOST(*SEglHost::Instance(), eglGetCurrentContext)() == EGL_NO_CONTEXT) {
            fprintf(stderr, "%s: %s: no context is current on the host at the start of frame %ld; there is "
                            "no state to probe\n", errors.Any() ? "WARNING" : "ERROR", PathText(path).c_str(), frame);
            return kDumpPassFailed;
        }
        // A trace may draw with contexts of both APIs: the one current is the one probed.
        NoteHostCurrentContext();
        const int version = HostCurrentClientVersion();
        SEs1State es1;
        if (version == kEsVersion1 || (version != kEsVersion2 && trace.Data()->GetFrameEs1State(uint32_t(frame), &es1)))
            state = ProbeEs1State(SEs1Host::Instance()->entries, &HostProc);
        else
            state = ProbeEs2State(SProbeGl{SEs2Host::Instance()->entries, &HostProc});
    }
    fputs(state.c_str(), stdout);
    if (!CapturedBytesStillThere(trace.Data()))
        return kDumpMalformed;
    return errors.Any() ? kDumpPassFailed : kDumpOk;
}
} // namespace

XQFT_DUMP_COMMAND("host-state", "FILE --frame N", Run);
