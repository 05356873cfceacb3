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

    bool is_open() const { return fd_ >= 0; }
    bool writable() const { return writable_; }
    const std::string& path() const { return path_; }

    // Reads out.size() bytes at 0-based offset; what lies beyond the end is 0.
    void read_at(int64_t offset, std::span<unsigned char> out) const;
    // Writes at 0-based offset, lengthening the file when needed; never shortens it.
    void write_at(int64_t offset, std::span<const unsigned char> data);
    int64_t length() const;
    void close();

    friend BinaryFile OpenBinaryFile(const std::string& path, bool create_when_missing);
    friend BinaryFile OpenReadOnlyFile(const std::string& path);

private:
    int fd_ = -1;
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

}  // namespace kor

namespace kor {
// Replaces the whole file with the bytes (written beside it, then renamed into
// place, so a reader never sees half a file). Used by the demo kit.
void WriteWholeFile(const std::string& path, std::span<const unsigned char> data);
}  // namespace kor

namespace kor {
// Creates the directory of a path in the system's form, with any missing
// parents (components matched without regard to case); nothing when it
// exists. Stops with a FatalError naming the cause when it cannot be created
// or a component is a file.
void MakeDirectory(const std::string& path);
}  // namespace kor
