#pragma once
// Opening and reading files that come from outside: only regular files are accepted, so a
// directory, a device or a FIFO in a file's place gives an error instead of a hang or an
// endless read, and whole-file reads refuse sizes no caller could hold.
#include "XQFTString.h"

#include <cstddef>
#include <cstdio>

// The largest file any reader loads whole (shader sources, compiler outputs, effect files).
inline constexpr size_t kXQFTMaxWholeFileSize = size_t(256) << 20;

// open(2) with flags (O_CLOEXEC added), then fdopen with mode. Refuses anything but a regular
// file: error is EISDIR for a directory, EINVAL for other special files, else errno. O_NONBLOCK
// keeps a FIFO in the file's place from blocking the open until its other end is opened.
FILE* XQFTOpenRegularFile(const char* path, int flags, const char* mode, int* error);

enum class EXQFTReadFile
{
    Ok,
    OpenFailed,  // error holds the reason
    TooLarge,    // more than the limit
    NoMemory,
    ShortRead,   // fewer bytes than the file's size arrived
};

// Reads a whole regular file into a malloc'd buffer of size + 1 bytes (a zero byte after the
// data, so text can be used as a C string). On anything but Ok, *data is untouched and *size 0.
EXQFTReadFile XQFTReadRegularFile(const char* path, size_t limit, char** data, size_t* size,
                                  int* error);

// The files this process reads as its input (the trace it opened, kept by device and inode): what a
// command writes must never land on one of them, whatever name leads there (a link, symbolic or
// hard, in an output folder, /proc/self/fd/N, another mount of the same file). Kept for the life of
// the process: a trace once read stays protected from this process's outputs.
void XQFTNoteInputFile(int fd);

// The errors XQFTOpenOutputFile gives beside errno values: an output that is one of the inputs, a
// FIFO that no program has open for reading.
inline constexpr int kXQFTErrorOutputIsInput = -1;
inline constexpr int kXQFTErrorFifoWithoutReader = -2;

// Opens path for writing an output, as fopen(path, mode) with "w" would, but checks the file opened
// (not only the name given) first: one of the inputs is refused (error kXQFTErrorOutputIsInput)
// before a byte of it changes, as the truncation comes after the check. A FIFO without a reader is
// refused (kXQFTErrorFifoWithoutReader) rather than waited on; devices and pipes are written as they
// are, not truncated.
FILE* XQFTOpenOutputFile(const char* path, const char* mode, int* error);

// Why an output could not be opened, for an error line: strerror, or that it is the trace read.
const char* XQFTOutputErrorText(int error);
// The error of this thread's first XQFTOpenOutputFile that failed since the last call: 0 when none
// did. For the writers that answer only whether they wrote (and go on to the next file), so that
// their callers can say why the first failed.
int XQFTTakeOutputError();

// text with every control character (a newline in a file name) written as \n, \t or \xHH, so that
// a line naming it stays one line.
CXQFTString XQFTPrintable(const char* text);
