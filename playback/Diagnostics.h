#pragma once
// How playback reports: errors and warnings as "ERROR: " or "WARNING: " and the message on standard
// error, followed by a line end on standard output (the two streams may be one file, output.log);
// progress and information lines on standard output, each through PlaybackLine.
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <set>
#include <string>

// ERROR lines reported so far in this process: a caller that must know whether a stretch of
// playback went without one (a command's exit status) compares the count before and after it.
inline std::atomic<unsigned> g_playbackErrorLines{0};

inline unsigned PlaybackErrorCount()
{
    return g_playbackErrorLines.load();
}

// The ERROR lines said on this thread while a CErrorsSaidOnce is open; null while none is.
inline thread_local std::set<std::string>* t_errorsSaid = nullptr;

// While open, an ERROR line said already (the same text: the same call failing the same way) is
// counted again but not printed again. An analysis replays the same calls for one frame after
// another (each rebuilt from the trace's start replays its first frames): a call that fails there
// fails each pass, which counts it as its failure (PlaybackErrorCount), but one failure has one line.
class CErrorsSaidOnce
{
public:
    explicit CErrorsSaidOnce(std::set<std::string>& said) : m_outer(t_errorsSaid) { t_errorsSaid = &said; }
    ~CErrorsSaidOnce() { t_errorsSaid = m_outer; }
    CErrorsSaidOnce(const CErrorsSaidOnce&) = delete;
    CErrorsSaidOnce& operator=(const CErrorsSaidOnce&) = delete;

    // Beyond this many lines, new ones are printed and not kept: the memory stays bounded.
    static constexpr size_t kKeptLines = 4096;

private:
    std::set<std::string>* m_outer;
};

inline void PlaybackReport(const char* prefix, const char* format, va_list args)
{
    fputs(prefix, stderr);
    vfprintf(stderr, format, args);
    fflush(stderr);
    printf("\n");
}

// An ERROR line, unless a CErrorsSaidOnce open on this thread holds its text already. The line is
// counted either way.
inline void PlaybackErrorReport(const char* format, va_list args)
{
    ++g_playbackErrorLines;
    if (std::set<std::string>* said = t_errorsSaid) {
        va_list measure;
        va_copy(measure, args);
        const int length = vsnprintf(nullptr, 0, format, measure);
        va_end(measure);
        if (length >= 0) {
            std::string text(size_t(length) + 1, '\0');
            va_list copy;
            va_copy(copy, args);
            vsnprintf(text.data(), text.size(), format, copy);
            va_end(copy);
            text.pop_back();
            if (said->count(text))
                return;
            if (said->size() < CErrorsSaidOnce::kKeptLines)
                said->insert(std::move(text));
        }
    }
    PlaybackReport("ERROR: ", format, args);
}

[[gnu::format(printf, 1, 2)]] inline void PlaybackError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PlaybackErrorReport(format, args);
    va_end(args);
}

[[gnu::format(printf, 1, 2)]] inline void PlaybackWarning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PlaybackReport("WARNING: ", format, args);
    va_end(args);
}

// A line about what followed from a failure: a WARNING when an ERROR line said the failure since
// `errorsBefore` (PlaybackErrorCount), so that one failure is said once; else it is the ERROR line.
[[gnu::format(printf, 2, 3)]] inline void PlaybackConsequence(unsigned errorsBefore, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    if (PlaybackErrorCount() != errorsBefore)
        PlaybackReport("WARNING: ", format, args);
    else
        PlaybackErrorReport(format, args);
    va_end(args);
}

// An information line on standard output: the formatted text, then a line end.
[[gnu::format(printf, 1, 2)]] inline void PlaybackLine(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    printf("\n");
}
