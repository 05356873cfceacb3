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

}  // namespace kor

namespace kor {
// Replaces the whole file with the bytes (written beside it under a name of
// its own, then renamed into place, so a reader never sees half a file and
// no other file is touched). Used by the demo kit.
void WriteWholeFile(const std::string& path, std::span<const unsigned char> data);

// The same for a tool's output file, named exactly as typed: a POSIX path,
// no case rule (shot.png never replaces Shot.png).
void WriteOutputFile(const std::string& path, std::span<const unsigned char> data);
}  // namespace kor

namespace kor {
// Creates the directory of a path in the system's form, with any missing
// parents (components matched without regard to case); nothing when it
// exists. Stops with a FatalError naming the cause when it cannot be created
// or a component is a file.
void MakeDirectory(const std::string& path);
}  // namespace kor
