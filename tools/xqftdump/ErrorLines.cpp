#include "ErrorLines.h"

#include "DumpCommand.h"

#include <unistd.h>

#include <cstring>

namespace {
constexpr char kPrefix[] = "ERROR: ";
constexpr size_t kPrefixLength = sizeof kPrefix - 1;

struct SLineCounter
{
    unsigned errors = 0;
    size_t column = 0;      // characters of the current line seen so far
    bool matching = true;   // the line so far is a prefix of "ERROR: "
};
SLineCounter g_counter;

// Writes are counted byte by byte: a line's prefix may come in several writes (fputs of "ERROR: "
// and then the message).
ssize_t WriteCounted(void*, const char* data, size_t size)
{
    // A write that begins with the prefix begins a line: the playback ends its lines on standard
    // output, which it may have sent to descriptor 2 past this stream (FramePlayback.h), so the line
    // before may look unended here.
    if (size >= kPrefixLength && std::memcmp(data, kPrefix, kPrefixLength) == 0) {
        g_counter.column = 0;
        g_counter.matching = true;
    }
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            g_counter.column = 0;
            g_counter.matching = true;
            continue;
        }
        if (g_counter.matching && g_counter.column < kPrefixLength) {
            g_counter.matching = data[i] == kPrefix[g_counter.column];
            if (g_counter.matching && g_counter.column + 1 == kPrefixLength)
                ++g_counter.errors;
        }
        ++g_counter.column;
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(2, data + done, size - done);
        if (n <= 0)
            return done ? ssize_t(done) : -1;
        done += size_t(n);
    }
    return ssize_t(size);
}
} // namespace

void CountErrorLines()
{
    FILE* counted = fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, &WriteCounted, nullptr, nullptr});
    if (!counted)
        return;  // the lines go uncounted: main's fallback line may then repeat one
    setvbuf(counted, nullptr, _IONBF, 0);
    stderr = counted;
}

unsigned ErrorLinesWritten()
{
    return g_counter.errors;
}

namespace {
unsigned g_commandStart = 0;
}

void StartCommandErrors()
{
    g_commandStart = g_counter.errors;
}

unsigned CommandErrorLines()
{
    return g_counter.errors - g_commandStart;
}

const char* ExitStatusText(int status)
{
    switch (status) {
    case kDumpUsage: return "bad arguments, or a file that cannot be opened or written";
    case kDumpBadHeader: return "the trace's header or a record's layout was rejected";
    case kDumpTruncated: return "a record runs past the end of the file";
    case kDumpMalformed: return "a record of the wrong size, or captured bytes gone (the file was cut or changed)";
    case kDumpPassFailed: return "the playback pass failed";
    case kDumpMemoryLimit: return "the load stopped at the memory limit";
    default: return "the command failed";
    }
}
