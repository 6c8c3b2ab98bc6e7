// xqft-dump COMMAND ARGS...: one registered command per Cmd*.cpp file.
#include "DumpCommand.h"
#include "DumpTraceArgs.h"
#include "ErrorLines.h"

#include "XQFTFile.h"
#include "data/MemoryGuard.h"
#include "data/TraceReader.h"
#include "stream/IOManager.h"
#include "stream/TraceHeader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

std::vector<SDumpCommand>& DumpCommands()
{
    static std::vector<SDumpCommand> commands;
    return commands;
}

int OpenTrace(const std::string& path, STraceHeader& header)
{
    IOManager& io = IOManager::Instance();
    if (!io.Open(CXQFTString(path.c_str()))) {
        fprintf(stderr, "ERROR: cannot open %s: %s\n", PathText(path).c_str(), io.LastError());
        return kDumpUsage;
    }
    EHeaderStatus status = ReadTraceHeader(io, header);
    if (status != kHeaderOk) {
        fprintf(stderr, "ERROR: %s: %s", PathText(path).c_str(), HeaderStatusText(status));
        io.Close();
        return kDumpBadHeader;
    }
    return kDumpOk;
}

bool OutputOverInput(const std::string& input, const std::vector<std::string>& outputs)
{
    struct stat in{};
    if (stat(input.c_str(), &in) != 0)
        return false;
    for (const std::string& out : outputs) {
        struct stat o{};
        if (stat(out.c_str(), &o) == 0 && o.st_dev == in.st_dev && o.st_ino == in.st_ino) {
            fprintf(stderr, "ERROR: %s is the trace being read (%s): nothing is written over it\n",
                    PathText(out).c_str(), PathText(input).c_str());
            return true;
        }
    }
    return false;
}

std::string PathText(const std::string& path)
{
    return XQFTPrintable(path.c_str()).CStr();
}

FILE* OpenOutput(const std::string& path)
{
    int error = 0;
    return XQFTOpenOutputFile(path.c_str(), "wb", &error);
}

void SayCannotWrite(const std::string& path)
{
    const int error = XQFTTakeOutputError();
    if (error)
        fprintf(stderr, "ERROR: cannot write %s: %s\n", PathText(path).c_str(), XQFTOutputErrorText(error));
    else
        fprintf(stderr, "ERROR: cannot write %s\n", PathText(path).c_str());
}

void SayCannotWriteFiles(size_t count, const char* what, const std::string& folder, const std::string& first)
{
    const int error = XQFTTakeOutputError();
    fprintf(stderr, "ERROR: cannot write %zu %s into %s (the first: %s)%s%s\n", count, what, PathText(folder).c_str(),
            PathText(first).c_str(), error ? ": " : "", error ? XQFTOutputErrorText(error) : "");
}

bool ReadCommandFile(const std::string& path, std::string& text)
{
    char* data = nullptr;
    size_t size = 0;
    int error = 0;
    const EXQFTReadFile read = XQFTReadRegularFile(path.c_str(), kXQFTMaxWholeFileSize, &data, &size, &error);
    if (read != EXQFTReadFile::Ok) {
        const char* why = error == EISDIR ? "not a regular file (a folder)"
                          : error == EINVAL ? "not a regular file"
                          : error ? strerror(error) : "too large or unreadable";
        fprintf(stderr, "ERROR: cannot %s %s: %s\n", read == EXQFTReadFile::OpenFailed ? "open" : "read",
                PathText(path).c_str(), why);
        return false;
    }
    text.assign(data, size);
    free(data);
    return true;
}

// For tests: XQFT_DUMP_CUT_AFTER_LOAD=N cuts the file a load has just read to N bytes, as a writer
// may while a trace is open, so that the commands meet a trace whose captured bytes are gone.
// XQFT_DUMP_CUT_DURING_LOAD=N cuts it at the walk's first progress report instead (a trace long
// enough to report progress midway), so that the load itself meets the cut.
// XQFT_DUMP_ZERO_DURING_LOAD=1 writes zeros over the whole file there instead, its size kept.
namespace {
bool ZeroInPlace(const char* path)
{
    const int fd = open(path, O_WRONLY);
    struct stat info{};
    bool done = fd >= 0 && fstat(fd, &info) == 0;
    static const char zeros[1 << 16] = {};
    for (off_t at = 0; done && at < info.st_size;) {
        const ssize_t n = pwrite(fd, zeros, size_t(std::min<off_t>(info.st_size - at, sizeof zeros)), at);
        done = n > 0;
        at += n;
    }
    if (fd >= 0)
        close(fd);
    return done;
}

class CCutAfterLoad : public CBasicEvent
{
public:
    CCutAfterLoad(long long bytes, bool duringLoad, bool zero = false)
        : m_bytes(bytes), m_duringLoad(duringLoad), m_zero(zero)
    {
    }
    void OnEvent(uint32_t, void* argument) override
    {
        const CXQFTString& status = static_cast<CTraceReader*>(argument)->GetStatusText();
        const bool walking = std::strncmp(status.CStr(), "Frame:", 6) == 0;
        const bool ended = status == "Trace Processed" || status == "Trace Error";
        if (m_done || !(m_duringLoad ? walking : ended))
            return;
        m_done = m_duringLoad;
        const char* path = MemoryManager::Instance().Path().CStr();
        if (m_zero ? !ZeroInPlace(path) : truncate(path, off_t(m_bytes)) != 0)
            fprintf(stderr, "ERROR: cannot cut %s: %s\n", path, strerror(errno));
    }

private:
    long long m_bytes;
    bool m_duringLoad;
    bool m_zero;
    bool m_done = false;
};
} // namespace

// For tests: XQFT_DUMP_MEMORY_LIMIT_KIB=N makes the loader's guard stop at N KiB committed instead of
// its own limit, so that a small trace meets it.
static void LowerMemoryLimit(const char* kib)
{
    const int64_t limit = std::atoll(kib);
    CTraceReader::Instance().SetMemoryProbe([limit] { return CommittedMemoryKiB() - limit + kMemoryLimitKiB; });
}

// A loaded trace is hundreds of thousands of call objects: freeing them one by one at exit took
// longer than a command's own work. A command's files are closed when it returns, so the process
// leaves at once with its streams flushed. Sanitizer builds take the long way, for the leak check.
#if defined(__SANITIZE_ADDRESS__)
#define XQFT_DUMP_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define XQFT_DUMP_LEAK_CHECK 1
#endif
#endif
[[noreturn]] static void Leave(int status)
{
#ifdef XQFT_DUMP_LEAK_CHECK
    std::exit(status);
#else
    std::fflush(nullptr);
    std::_Exit(status);
#endif
}

static void Usage()
{
    auto commands = DumpCommands();
    std::sort(commands.begin(), commands.end(),
              [](const SDumpCommand& a, const SDumpCommand& b) { return strcmp(a.name, b.name) < 0; });
    fputs("usage: xqft-dump COMMAND ARGS...\n", stderr);
    for (const auto& c : commands)
        fprintf(stderr, "  xqft-dump %s %s\n", c.name, c.usage);
}

// The line a failed command owes when nothing it ran said why: the load's own reason where the load
// decided the status.
static void SayWhyFailed(int status)
{
    CTraceReader& reader = CTraceReader::Instance();
    const int loaded = LastLoadResult() < 0 ? kDumpOk : LoadExitStatus(LastLoadResult(), reader.GetTraceData());
    if (loaded == status && !reader.GetLastError().IsEmpty())
        fprintf(stderr, "ERROR: %s\n", reader.GetLastError().CStr());
    else
        fprintf(stderr, "ERROR: %s\n", ExitStatusText(status));
}

const SDumpCommand* FindDumpCommand(const std::string& name)
{
    for (const SDumpCommand& c : DumpCommands())
        if (name == c.name)
            return &c;
    return nullptr;
}

int RunDumpCommand(const SDumpCommand& command, const std::vector<std::string>& args)
{
    const unsigned before = ErrorLinesWritten();
    StartCommandErrors();
    CutSaidSlot() = false;
    int status = kDumpUsage;
    try {
        status = command.run(args);
        status = CommandExitStatus(status, ErrorLinesWritten() - before);
    } catch (const IOManagerException& e) {
        fprintf(stderr, "ERROR: %s\n", StreamErrorText(e.Code()));
    } catch (const MemoryManagerException& e) {
        fprintf(stderr, "ERROR: %s\n", StreamErrorText(e.Code()));
    } catch (const std::exception& e) {
        fprintf(stderr, "ERROR: %s\n", e.what());
    }
    if (status != kDumpOk && ErrorLinesWritten() == before)
        SayWhyFailed(status);
    return status;
}

int main(int argc, char** argv)
{
    CountErrorLines();
    if (argc < 2) {
        fputs("ERROR: no command given\n", stderr);
        Usage();
        return kDumpUsage;
    }
    static std::unique_ptr<CCutAfterLoad> cut;
    const char* cutAfter = std::getenv("XQFT_DUMP_CUT_AFTER_LOAD");
    const char* cutDuring = std::getenv("XQFT_DUMP_CUT_DURING_LOAD");
    const char* zeroDuring = std::getenv("XQFT_DUMP_ZERO_DURING_LOAD");
    if (zeroDuring) {
        cut = std::make_unique<CCutAfterLoad>(0, true, true);
        CTraceReader::Instance().AddListener(CTraceReader::kProgressEvent, cut.get());
    } else if (cutAfter || cutDuring) {
        cut = std::make_unique<CCutAfterLoad>(std::atoll(cutDuring ? cutDuring : cutAfter), cutDuring != nullptr);
        CTraceReader::Instance().AddListener(CTraceReader::kProgressEvent, cut.get());
    }
    if (const char* kib = std::getenv("XQFT_DUMP_MEMORY_LIMIT_KIB"))
        LowerMemoryLimit(kib);
    if (const SDumpCommand* c = FindDumpCommand(argv[1]))
        Leave(RunDumpCommand(*c, std::vector<std::string>(argv + 2, argv + argc)));
    fprintf(stderr, "ERROR: unknown command '%s'\n", argv[1]);
    Usage();
    return kDumpUsage;
}
