#pragma once
// A file opened for reading and writing at byte positions, created empty when
// it is missing. Reads never fail on a short file: bytes beyond the end are
// delivered as 0 and the file is left as it is. Errors stop with FatalError.
#include <cerrno>
#include <cstdint>
#include <span>
#include <string>

namespace kor {

class BinaryFile {
public:
    BinaryFile() = default;
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;
    BinaryFile(BinaryFile&& o) noexcept;
    BinaryFile& operator=(BinaryFile&& o) noexcept;
    ~BinaryFile();

    // An absent file (see OpenReadOnlyOrAbsent) counts as open: it reads as
    // zeros and has length 0.
    bool is_open() const { return fd_ >= 0 || absent_; }
    bool writable() const { return writable_; }
    const std::string& path() const { return path_; }

    // Reads out.size() bytes at 0-based offset; what lies beyond the end is 0.
    void read_at(int64_t offset, std::span<unsigned char> out) const;
    // Writes at 0-based offset, lengthening the file when needed; never shortens it.
    void write_at(int64_t offset, std::span<const unsigned char> data);
    int64_t length() const;
    void close();

    // The same open file under a second descriptor, closed on its own.
    BinaryFile duplicate() const;

    friend BinaryFile OpenBinaryFile(const std::string& path, bool create_when_missing);
    friend BinaryFile OpenReadOnlyFile(const std::string& path);
    friend BinaryFile OpenReadOnlyOrAbsent(const std::string& path);
    friend BinaryFile OpenLockedRegularFile(const std::string& path);
    friend BinaryFile OpenPrivateFile();

private:
    int fd_ = -1;
    bool absent_ = false;  // no file on disk: every read delivers zeros
    bool writable_ = false;
    int write_refused_ = EACCES;  // why it was opened for reading only: the refused opening's errno
    std::string path_;  // the path on disk, as resolved
};

// Opens a file of the system's path (a DataDir prefix with "\" separators, or a
// bare name in the current directory) for reading and writing, resolving every
// component without regard to case. A missing file is created empty (length 0)
// under the spelling the system gives it. A write-protected file is opened for
// reading only; a later write to it stops with a FatalError.
// Stops with FatalError("Path not found", path) when the directory part does
// not exist, and with a message naming the cause for any other failure.
BinaryFile OpenBinaryFile(const std::string& path, bool create_when_missing = true);

// Opens an existing file for reading only; never creates or changes anything.
// Anything but a regular file (a directory, a pipe, a device, a socket) is
// refused with a FatalError naming it, before it could hold the open or a
// read: a pipe without a writer never makes the run wait.
BinaryFile OpenReadOnlyFile(const std::string& path);

// Opens a file for reading only, as OpenReadOnlyFile; a missing file is read
// as an empty one (every byte 0), exactly as OpenBinaryFile's new empty file
// would be, but nothing is created.
BinaryFile OpenReadOnlyOrAbsent(const std::string& path);

// Opens (creating when missing) a file for reading and writing that must be a
// regular file of its own: a symbolic link is never followed, and a directory,
// pipe, device or socket of that name is refused, each with a FatalError
// naming it. The file is locked (flock, exclusive) until it is closed, so that
// processes that share it take turns.
BinaryFile OpenLockedRegularFile(const std::string& path);

// A new unnamed file for reading and writing that no other process can reach,
// in $TMPDIR (or /tmp); it vanishes when closed.
BinaryFile OpenPrivateFile();

// Where OpenPrivateFile makes its files ($TMPDIR, or /tmp when unset), and
// why it cannot make one there (empty when it can): tried once, so that a
// tool tells an unusable TMPDIR before its first battle, not in every one.
std::string PrivateFileDirectory();
std::string PrivateFileProblem();

}  // namespace kor

namespace kor {
// Replaces the whole file with the bytes (written beside it under a name of
// its own, then renamed into place, so a reader never sees half a file and
// no other file is touched). Used by the demo kit.
void WriteWholeFile(const std::string& path, std::span<const unsigned char> data);

// A tool's output file, named exactly as typed: a POSIX path, no case rule
// (shot.png never replaces Shot.png). What the name stands for is never
// harmed:
//  - a new name, or a regular file, is replaced whole as WriteWholeFile does,
//    keeping the mode (and, where permitted, the owner) of the file it
//    replaces; a file with other hard links is rewritten in place instead,
//    so that every name of it keeps seeing the one file;
//  - a symbolic link is followed, and its target replaced (or made) so;
//  - "-" is standard output, and a pipe, a terminal or a data sink
//    (/dev/null, /dev/zero, /dev/full) is written straight through as a
//    stream, /dev/stdout among them;
//  - anything else (a directory, a socket, a block device, any other device)
//    is refused: OutputProblem says why before anything is written.
// Messages name the path as given, never the partial file beside it.
void WriteOutputFile(const std::string& path, std::span<const unsigned char> data);

// Why WriteOutputFile would refuse the name ("is a directory", "is a block
// device", ...), in words that follow the name; empty when it can be written.
std::string OutputProblem(const std::string& path);

// Whether the output goes out as a stream (standard output, a pipe, a
// terminal or a data sink) rather than into a file.
bool OutputIsStream(const std::string& path);
}  // namespace kor

namespace kor {
// Creates the directory of a path in the system's form, with any missing
// parents (components matched without regard to case); nothing when it
// exists. Stops with a FatalError naming the cause when it cannot be created
// or a component is a file.
void MakeDirectory(const std::string& path);
}  // namespace kor
