#include "AnalysisSequence.h"

#include "Diagnostics.h"
#include "PlaybackInterface.h"
#include "analysis/AnalysisPlayback.h"

SAnalysisOutcome RunAnalysisSequence(CAnalysisInterface& analysis, const SAnalysisRequest& request,
                                     const std::function<int32_t()>& pass, const std::function<bool()>& goOn)
{
    SAnalysisOutcome outcome;
    if (!analysis.Analysis())
        return outcome;
    // Each pass counts the ERROR lines its playback reports; one failure met again in a later pass
    // (the same early call replayed) is counted there but printed once.
    const CErrorsSaidOnce once(analysis.Analysis()->ErrorsSaid());
    const unsigned errorsBefore = PlaybackErrorCount();
    auto runPass = [&] { return pass ? pass() : analysis.Analyse(0); };
    // Each restore here is followed by a pass: a frame's host check is made by the pass that draws it.
    CAnalysisPlayback& playback = *analysis.Analysis();
    playback.SetCheckCoverInPass(true);
    const struct SCheckInPass
    {
        CAnalysisPlayback& playback;
        ~SCheckInPass() { playback.SetCheckCoverInPass(false); }
    } checkInPass{playback};
    // The whole of a frame without draws is its clears and the like, up to its swap: a budget of no
    // draw would stop before its first call.
    const uint32_t budget = request.frameDraws == 0 && request.drawBudget == 0 ? UINT32_MAX : request.drawBudget;
    if (!analysis.GoToFrame(request.frame, budget)) {
        outcome.frameKnown = false;
        return outcome;
    }
    SAnalysisOptions options = request.options;
    const bool highlight = options.m_highlight != 0;
    if (highlight) {
        // The whole frame first, without highlight: the highlighted pass draws over its image.
        options.m_highlight = 0;
        options.m_rangeMode = 0;
    }
    playback.SetOptions(options);
    if (request.skipCalls && request.skipIds)
        analysis.SetCallFilters(*request.skipCalls, *request.skipIds);
    if (highlight) {
        analysis.SetRange(1, request.frameDraws, 1);
        playback.KeepSurfacePass(true);
        outcome.result = runPass();
        playback.KeepSurfacePass(false);
        if (!(outcome.result == 1 || outcome.result == 2)) {
            outcome.errorLines = PlaybackErrorCount() != errorsBefore;
            return outcome;
        }
        if (goOn && !goOn()) {
            outcome.result = 3;
            outcome.errorLines = PlaybackErrorCount() != errorsBefore;
            return outcome;
        }
        playback.SetOptions(request.options);
    }
    analysis.SetRange(request.firstDraw, request.lastDraw, 1);
    outcome.result = runPass();
    outcome.errorLines = PlaybackErrorCount() != errorsBefore;
    return outcome;
}
