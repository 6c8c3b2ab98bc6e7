// batch LIST: runs the commands LIST names, one a line (its words separated by tabs, the command's
// name first), in this one process, one after the other; an empty line is skipped. Each command's
// standard output and standard error are kept apart from the others': after it ends, one line
//     batch-command=K status=S stdout=A stderr=B
// (K counting the commands from 1, S the exit status the command would have had alone) is printed,
// followed by the A bytes it wrote to standard output and the B bytes it wrote to standard error.
// Between two commands the host keeps nothing of a playback: the replay's playback is taken apart
// (its contexts and surfaces destroyed) and each command loads its trace anew. What a process keeps
// whatever its commands do (the host libraries loaded, their displays initialised, the playback
// windows made) stays; a script checking many frames of a trace runs them here in one process
// rather than one process each.
// Exit status 0 once every command ran (whatever their statuses); 1 for a list that cannot be read
// or names an unknown command (nothing is run then).
#include "DumpCommand.h"
#include "FramePlayback.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The commands of the list, each its words; false (with an ERROR line) for an unknown command.
bool ReadList(const std::string& text, std::vector<std::vector<std::string>>& commands)
{
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        std::vector<std::string> words;
        for (size_t at = from; at < end;) {
            size_t tab = text.find('\t', at);
            if (tab == std::string::npos || tab > end)
                tab = end;
            words.push_back(text.substr(at, tab - at));
            at = tab + 1;
        }
        from = end + 1;
        if (words.empty() || (words.size() == 1 && words[0].empty()))
            continue;
        if (words[0] == "batch" || !FindDumpCommand(words[0])) {
            fprintf(stderr, "ERROR: batch: no command '%s' to run in a batch\n", words[0].c_str());
            return false;
        }
        commands.push_back(std::move(words));
    }
    return true;
}

// What was written to descriptor fd (a memory file) since it was made.
std::string ReadBack(int fd)
{
    std::string text;
    char buffer[1 << 14];
    lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    return text;
}

// Descriptors 1 and 2 sent into memory files while it lives; Take gives back what was written.
class CCaptured
{
public:
    CCaptured()
    {
        fflush(stdout);
        fflush(stderr);
        m_saved[0] = dup(1);
        m_saved[1] = dup(2);
        m_files[0] = memfd_create("batch-stdout", 0);
        m_files[1] = memfd_create("batch-stderr", 0);
        m_ok = m_saved[0] >= 0 && m_saved[1] >= 0 && m_files[0] >= 0 && m_files[1] >= 0 && dup2(m_files[0], 1) >= 0 &&
               dup2(m_files[1], 2) >= 0;
    }
    ~CCaptured()
    {
        Restore();
        for (int fd : m_files)
            if (fd >= 0)
                close(fd);
    }
    CCaptured(const CCaptured&) = delete;
    CCaptured& operator=(const CCaptured&) = delete;

    bool Ok() const { return m_ok; }
    // Puts the descriptors back and returns what the command wrote to each.
    void Take(std::string& out, std::string& err)
    {
        Restore();
        out = m_files[0] >= 0 ? ReadBack(m_files[0]) : std::string();
        err = m_files[1] >= 0 ? ReadBack(m_files[1]) : std::string();
    }

private:
    void Restore()
    {
        if (m_restored)
            return;
        m_restored = true;
        fflush(stdout);
        fflush(stderr);
        for (int i = 0; i < 2; ++i)
            if (m_saved[i] >= 0) {
                dup2(m_saved[i], i + 1);
                close(m_saved[i]);
            }
    }

    int m_saved[2] = {-1, -1};
    int m_files[2] = {-1, -1};
    bool m_ok = false;
    bool m_restored = false;
};

int Run(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        fprintf(stderr, "usage: xqft-dump batch LIST\n");
        return kDumpUsage;
    }
    std::string text;
    if (!ReadCommandFile(args[0], text))
        return kDumpUsage;
    std::vector<std::vector<std::string>> commands;
    if (!ReadList(text, commands))
        return kDumpUsage;
    for (size_t k = 0; k < commands.size(); ++k) {
        const std::vector<std::string>& words = commands[k];
        std::string out, err;
        int status = kDumpUsage;
        {
            CCaptured captured;
            if (!captured.Ok()) {
                captured.Take(out, err);
                fprintf(stderr, "ERROR: batch: cannot keep the output of command %zu apart\n", k + 1);
                return kDumpUsage;
            }
            LastLoadResult() = -1;  // what this command's load meets, not the one before's
            status = RunDumpCommand(*FindDumpCommand(words[0]), std::vector<std::string>(words.begin() + 1, words.end()));
            captured.Take(out, err);
        }
        {
            // What taking the playback apart says is the batch's, not the command's.
            CDiagnosticsToStderr diagnostics;
            EndCommandPlayback();
        }
        printf("batch-command=%zu status=%d stdout=%zu stderr=%zu\n", k + 1, status, out.size(), err.size());
        fwrite(out.data(), 1, out.size(), stdout);
        fwrite(err.data(), 1, err.size(), stdout);
        fflush(stdout);
    }
    LastLoadResult() = -1;  // the last command's load decides its own status, not the batch's
    return kDumpOk;
}
} // namespace

XQFT_DUMP_COMMAND("batch", "LIST", Run);
