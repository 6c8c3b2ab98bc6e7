/*
 * Opens and reads files only when they turn out to be regular, and opens outputs only after the
 * opened file, by device and inode, proves not to be a noted input; only then is it truncated.
 * Inputs live in one process-wide vector under a mutex: XQFTNoteInputFile adds to it and
 * OpenOutput checks against it. Each thread keeps its first failed output open until
 * XQFTTakeOutputError takes it. XQFTPrintable escapes control characters for one-line messages.
 */
#include "XQFTFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file opened without blocking (a FIFO nobody reads or writes must not hang the open), as a
// blocking stream; the descriptor is closed when the stream cannot be made.
FILE* BlockingStream(int fd, const char* mode, int* error)
{
    // The open used O_NONBLOCK; clearing it here makes later reads and writes on the stream block
    // as usual.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* f = fdopen(fd, mode);
    if (!f) {
        *error = errno;
        close(fd);
    }
    return f;
}

} // namespace

FILE* XQFTOpenRegularFile(const char* path, int flags, const char* mode, int* error)
{
    int fd = open(path, flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = errno;
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *error = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        close(fd);
        return nullptr;
    }
    return BlockingStream(fd, mode, error);
}

EXQFTReadFile XQFTReadRegularFile(const char* path, size_t limit, char** data, size_t* size,
                                  int* error)
{
    *size = 0;
    *error = 0;
    FILE* f = XQFTOpenRegularFile(path, O_RDONLY, "rb", error);
    if (!f)
        return EXQFTReadFile::OpenFailed;
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || st.st_size < 0) {
        *error = errno ? errno : EIO;
        fclose(f);
        return EXQFTReadFile::OpenFailed;
    }
    // Checked before allocating: with limit kXQFTMaxWholeFileSize (256 MiB), a 300 MiB file
    // returns TooLarge without reading a byte.
    if (uint64_t(st.st_size) > limit) {
        fclose(f);
        return EXQFTReadFile::TooLarge;
    }
    size_t length = size_t(st.st_size);
    char* buffer = static_cast<char*>(malloc(length + 1));
    if (!buffer) {
        fclose(f);
        return EXQFTReadFile::NoMemory;
    }
    // An empty file skips fread; its one-byte buffer holds only the terminator, and the result is
    // Ok with size 0.
    size_t got = length ? fread(buffer, 1, length, f) : 0;
    fclose(f);
    if (got != length) {
        free(buffer);
        return EXQFTReadFile::ShortRead;
    }
    buffer[length] = '\0';
    *data = buffer;
    *size = length;
    return EXQFTReadFile::Ok;
}

namespace {
struct SFileId
{
    dev_t device;
    ino_t inode;
};

std::mutex& InputsLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<SFileId>& Inputs()
{
    static std::vector<SFileId> inputs;
    return inputs;
}

bool IsInput(const struct stat& st)
{
    const std::lock_guard<std::mutex> hold(InputsLock());
    for (const SFileId& id : Inputs())
        if (id.device == st.st_dev && id.inode == st.st_ino)
            return true;
    return false;
}
} // namespace

void XQFTNoteInputFile(int fd)
{
    struct stat st;
    // A file already listed is not added twice, and one whose fstat fails is not listed at all.
    if (fstat(fd, &st) != 0 || IsInput(st))
        return;
    const std::lock_guard<std::mutex> hold(InputsLock());
    Inputs().push_back({st.st_dev, st.st_ino});
}

namespace {
thread_local int t_firstOutputError = 0;

FILE* OpenOutput(const char* path, const char* mode, int* error)
{
    // No O_TRUNC here: the file is cut only once it is known not to be an input.
    const int fd = open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = errno;
        struct stat st;
        // A write-only non-blocking open of a FIFO with no reader fails with ENXIO; stat on the
        // path confirms a FIFO before the error is replaced.
        if (*error == ENXIO && stat(path, &st) == 0 && S_ISFIFO(st.st_mode))
            *error = kXQFTErrorFifoWithoutReader;
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        *error = errno;
        close(fd);
        return nullptr;
    }
    if (IsInput(st)) {
        *error = kXQFTErrorOutputIsInput;
        close(fd);
        return nullptr;
    }
    // Only regular files are cut; FIFOs and devices keep their contents and are written as they
    // are.
    if (S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0) {
        *error = errno;
        close(fd);
        return nullptr;
    }
    return BlockingStream(fd, mode, error);
}

} // namespace

FILE* XQFTOpenOutputFile(const char* path, const char* mode, int* error)
{
    *error = 0;
    FILE* f = OpenOutput(path, mode, error);
    // Later failures leave the first error in place until XQFTTakeOutputError resets it to 0.
    if (!f && t_firstOutputError == 0)
        t_firstOutputError = *error;
    return f;
}

int XQFTTakeOutputError()
{
    return std::exchange(t_firstOutputError, 0);
}

const char* XQFTOutputErrorText(int error)
{
    if (error == kXQFTErrorOutputIsInput)
        return "it is the trace being read: nothing is written over it";
    if (error == kXQFTErrorFifoWithoutReader)
        return "a FIFO that no program reads";
    return strerror(error);
}

CXQFTString XQFTPrintable(const char* text)
{
    CXQFTString out;
    // A null text gives an empty string.
    for (const char* c = text; c && *c; ++c) {
        const unsigned char u = static_cast<unsigned char>(*c);
        if (u == '\n')
            out.Append("\\n");
        else if (u == '\t')
            out.Append("\\t");
        else if (u == '\r')
            out.Append("\\r");
        else if (u < 0x20 || u == 0x7F)
            out.Append(StringFromFormat("\\x%02X", u));
        else
            out.PushBack(*c);
    }
    return out;
}
