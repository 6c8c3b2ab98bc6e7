/*
 * Keeps the views' playback objects bound to one trace. SetTrace makes the plain playback once and
 * rebinds it for each later trace, while SetTraceForAnalysis replaces the analysis object and
 * makes a new one only for a trace TracePlayable accepts. Each analysis wrapper forwards to that
 * object and returns false, 0 or nothing when there is none.
 */
#include "PlaybackInterface.h"

#include "Diagnostics.h"
#include "PlayableTrace.h"
#include "Playback.h"
#include "analysis/AnalysisPlayback.h"

#include "data/TraceData.h"
#include "data/TraceReader.h"

#include <cstdio>
#include <utility>

PlaybackInterface::PlaybackInterface() = default;

PlaybackInterface::~PlaybackInterface()
{
    m_playback.reset();
    CTraceReader::Instance().Close();
}

void PlaybackInterface::SetTrace(CTraceData* trace)
{
    m_trace = trace;
    // The playback outlives a change of trace; BindTrace resets its name maps and native window,
    // so nothing from the previous trace carries over.
    if (!m_playback)
        m_playback = std::make_unique<CPlayback>();
    m_playback->BindTrace(trace);
}

void PlaybackInterface::Release()
{
    m_playback.reset();
    if (m_trace)
        m_trace->Rewind();
}

CAnalysisInterface::CAnalysisInterface() = default;

CAnalysisInterface::~CAnalysisInterface()
{
    m_analysis.reset();  // before the base closes the trace it points into
}

void CAnalysisInterface::Release()
{
    PlaybackInterface::Release();
    // The base Release rewinds the trace but leaves m_trace set, so analysing again needs another
    // SetTraceForAnalysis.
    m_analysis.reset();
}

void CAnalysisInterface::SetTraceForAnalysis(CTraceData* trace)
{
    m_trace = trace;
    // The old analysis is dropped before any check, so a null or unplayable trace leaves no
    // analysis object.
    m_analysis.reset();
    if (!trace)
        return;
    if (!TracePlayable(*trace)) {
        PlaybackError("%s\n", kRecordedWithoutData);
        return;
    }
    m_analysis = std::make_unique<CAnalysisPlayback>();
    m_analysis->BindTrace(trace);
    // The stored callback is handed over here, so one set before a trace was bound still reaches
    // the new analysis; SetRebuildProgress forwards later changes.
    m_analysis->SetRebuildProgress(m_rebuildProgress);
}

void CAnalysisInterface::SetRebuildProgress(TRebuildProgress progress)
{
    m_rebuildProgress = std::move(progress);
    if (m_analysis)
        m_analysis->SetRebuildProgress(m_rebuildProgress);
}

bool CAnalysisInterface::GoToFrame(uint32_t frame, uint32_t drawBudget)
{
    return m_analysis && m_analysis->GoToFrame(frame, 0, drawBudget);
}

bool CAnalysisInterface::SetRange(uint32_t firstDraw, uint32_t lastDraw, uint8_t flag)
{
    return m_analysis && m_analysis->SetRange(firstDraw, lastDraw, flag);
}

bool CAnalysisInterface::SetOption(uint32_t key, uint32_t value)
{
    return m_analysis && m_analysis->SetOption(key, value);
}

bool CAnalysisInterface::SetOptionValue(uint32_t key, const uint8_t* value)
{
    return m_analysis && m_analysis->SetOptionValue(key, value);
}

void CAnalysisInterface::SetCallFilters(const std::set<uint32_t>& skipPositions, const std::set<uint32_t>& skipIds)
{
    if (m_analysis)
        m_analysis->SetCallFilters(skipPositions, skipIds);
}

int32_t CAnalysisInterface::Analyse(uint8_t showWindow)
{
    return m_analysis ? m_analysis->Analyse(showWindow) : 0;
}

void CAnalysisInterface::Abort()
{
    if (m_analysis)
        m_analysis->Abort();
}

bool CAnalysisInterface::GetFrameBuffer(uint8_t** rgb, uint32_t* width, uint32_t* height)
{
    return m_analysis && m_analysis->GetFrameBuffer(rgb, width, height);
}

bool CAnalysisInterface::GetFrameBufferRgba(const uint8_t** rgba, uint32_t* width, uint32_t* height) const
{
    return m_analysis && m_analysis->GetFrameBufferRgba(rgba, width, height);
}
