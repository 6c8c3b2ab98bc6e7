#pragma once
// Command registry of xqft-dump. A command is one Cmd*.cpp file in this folder holding
//     static int Run(const std::vector<std::string>& args) { ... }
//     XQFT_DUMP_COMMAND("name", "ARGS", Run);
// args are the words after the command name; the result is the exit status.
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

using DumpCommandFn = int (*)(const std::vector<std::string>& args);

struct SDumpCommand
{
    const char* name;
    const char* usage;
    DumpCommandFn run;
};

std::vector<SDumpCommand>& DumpCommands();

// The command of that name; nullptr when there is none.
const SDumpCommand* FindDumpCommand(const std::string& name);

// Runs a command as main does: its status mapped through what the load met (CommandExitStatus), an
// exception turned into an ERROR line, and a failure that printed no ERROR line given one.
int RunDumpCommand(const SDumpCommand& command, const std::vector<std::string>& args);

struct CDumpCommandRegistrar
{
    CDumpCommandRegistrar(const char* name, const char* usage, DumpCommandFn run)
    {
        DumpCommands().push_back({name, usage, run});
    }
};

#define XQFT_DUMP_CONCAT2(a, b) a##b
#define XQFT_DUMP_CONCAT(a, b) XQFT_DUMP_CONCAT2(a, b)
#define XQFT_DUMP_COMMAND(name, usage, fn) \
    static CDumpCommandRegistrar XQFT_DUMP_CONCAT(s_dumpCommand, __LINE__)(name, usage, fn)

// Exit statuses shared by the commands.
enum EDumpExit
{
    kDumpOk = 0,
    kDumpUsage = 1,       // bad arguments, or the file cannot be opened
    kDumpBadHeader = 2,   // the header is rejected
    kDumpTruncated = 3,   // a record runs past the end of the file
    kDumpMalformed = 4,   // a fixed-size record with another size
    kDumpPassFailed = 5,  // a playback pass failed: a call refused or failed, or an ERROR line
    kDumpMemoryLimit = 6, // the load stopped at the memory limit (or ran out of memory)
};

struct STraceHeader;

// Opens path on the record stream and checks its header; prints the diagnostic on failure.
// Returns kDumpOk (the stream stays open at the first record) or the exit status.
int OpenTrace(const std::string& path, STraceHeader& header);

// True, after one ERROR line, when one of `outputs` names the file `input` (the same file, also
// through a link or another path to it, compared by device and inode): writing it would destroy the
// trace being read. Commands check before they load or write anything. An output that does not
// exist yet is never the input.
bool OutputOverInput(const std::string& input, const std::vector<std::string>& outputs);

// A path as an ERROR line names it: control characters (a newline in a file name) escaped, so that
// the line stays one line.
std::string PathText(const std::string& path);

// Opens an output file through XQFTOpenOutputFile: an output that turns out to be the trace read (a
// link to it in an output folder, a hard link, /proc/self/fd/N) is refused before a byte of it is
// written. Null when it does not open; SayCannotWrite then gives the reason.
FILE* OpenOutput(const std::string& path);

// The one ERROR line for an output that could not be written, with why its open failed.
void SayCannotWrite(const std::string& path);
// The one ERROR line for `count` files of a folder that could not be written (a folder that is not
// there fails each), naming the first and why its open failed.
void SayCannotWriteFiles(size_t count, const char* what, const std::string& folder, const std::string& first);

// Reads a whole regular file (at most 256 MiB) for a command; prints the diagnostic and returns
// false when it cannot.
bool ReadCommandFile(const std::string& path, std::string& text);
