#pragma once
// What the analysis keeps to itself and the loop tests look at: the analysis programs, the program an
// analysed draw put aside, whether the state copies are the frame's, and (for a test that changes a
// binding under it) the ES 2.0 copy; the playback windows' functions, for a test that pumps its own.
#include "analysis/AnalysisPlayback.h"

struct SAnalysisProbe
{
    static uint32_t ComplexityProgram(const CAnalysisPlayback& a) { return a.m_complexityProgram; }
    static uint32_t HighlightProgram(const CAnalysisPlayback& a) { return a.m_highlightProgram; }
    static uint32_t SavedProgram(const CAnalysisPlayback& a) { return a.m_savedProgram; }
    static int DirtyCopies(const CAnalysisPlayback& a) { return a.m_eglDirty + a.m_es1Dirty + a.m_es2Dirty; }
    static uint8_t Es2Dirty(const CAnalysisPlayback& a) { return a.m_es2Dirty; }
    static SEs2State& Es2(CAnalysisPlayback& a) { return a.m_es2; }
    static SNativeWindowFuncs& Windows(CAnalysisPlayback& a) { return a.m_windows; }
};
