#pragma once
// What the analysis keeps to itself and the loop tests look at: the analysis programs, the program an
// analysed draw put aside, whether the state copies are the frame's, and (for a test that changes a
// binding under it) the ES 2.0 copy; the playback windows' functions, for a test that pumps its own;
// the search for a replay's start.
#include "analysis/AnalysisPlayback.h"
#include "analysis/StartImages.h"

#include <algorithm>

struct SAnalysisProbe
{
    static uint32_t ComplexityProgram(const CAnalysisPlayback& a) { return a.m_complexityProgram; }
    static uint32_t HighlightProgram(const CAnalysisPlayback& a) { return a.m_highlightProgram; }
    static uint32_t SavedProgram(const CAnalysisPlayback& a) { return a.m_savedProgram; }
    static int DirtyCopies(const CAnalysisPlayback& a) { return a.m_eglDirty + a.m_es1Dirty + a.m_es2Dirty; }
    static uint8_t Es2Dirty(const CAnalysisPlayback& a) { return a.m_es2Dirty; }
    static SEs2State& Es2(CAnalysisPlayback& a) { return a.m_es2; }
    static SNativeWindowFuncs& Windows(CAnalysisPlayback& a) { return a.m_windows; }
    // The search for the start a replay of the frame plays from, as a restore makes it (no host
    // needed): the frame's start classified alone, then the frames before it.
    static SStartKnown ReplayStarts(CAnalysisPlayback& a, uint32_t frame)
    {
        SStartKnown known;
        known.frame = frame;
        a.StartImagesOf(frame);
        a.KnowReplayStarts(frame, known);
        return known;
    }
    // How many frames' starts the analysis classified.
    static size_t FramesClassified(const CAnalysisPlayback& a)
    {
        return size_t(std::count_if(a.m_startImages.begin(), a.m_startImages.end(),
                                    [](const SStartFacts& f) { return f.start != EStartImages{}; }));
    }
};
