#pragma once
// What tells one version of a file's content from another without reading
// it: device and inode, size, and the modification and change times. A copy
// of a file taken with its stamp can be served again while the stamp is
// unchanged; a file changed within the timestamps' granularity of its last
// change could keep its stamp, so only a file whose last change lies well
// before the copy was taken counts as settled.
#include <cstdint>
#include <optional>
#include <string>

namespace kor {

struct FileStamp {
    uint64_t device = 0, inode = 0;
    int64_t size = 0;
    int64_t modified_ns = 0, changed_ns = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of the regular file at a path of the system's form (resolved as
// OpenBinaryFile resolves it); none when there is no such file.
std::optional<FileStamp> StampOfFile(const std::string& system_path);

// The stamp of an open file descriptor; none when it cannot be taken.
std::optional<FileStamp> StampOfOpenFile(int fd);

// True when the file's content was last modified at least two seconds before
// `now_ns` (real time): long enough for any file system's timestamps, down
// to the two-second steps of FAT, to tell a later change from it.
bool SettledBefore(const FileStamp& stamp, int64_t now_ns);

// The real time now, in nanoseconds.
int64_t RealTimeNs();

}  // namespace kor
