/*
 * Turns stat results into comparable stamps. A path and an open descriptor both go through
 * FromStat, so the same unchanged file gives equal stamps either way. Anything but a regular file
 * yields none.
 */
#include "common/file_stamp.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>

#include "common/data_dir.h"

namespace kor {

namespace {

int64_t Ns(const struct timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

std::optional<FileStamp> FromStat(const struct stat& st) {
    if (!S_ISREG(st.st_mode)) return std::nullopt;
    return FileStamp{uint64_t(st.st_dev), uint64_t(st.st_ino), int64_t(st.st_size), Ns(st.st_mtim), Ns(st.st_ctim)};
}

}  // namespace

std::optional<FileStamp> StampOfFile(const std::string& system_path) {
    struct stat st;
    // A name that exists exactly as spelled is the one resolution finds.
    std::string direct = system_path;
    std::replace(direct.begin(), direct.end(), '\\', '/');
    // Once this stat succeeds the answer is final: a directory of that exact spelling gives none,
    // and ResolvePath isn't tried.
    if (!direct.empty() && direct.back() != '/' && ::stat(direct.c_str(), &st) == 0) return FromStat(st);
    const auto resolved = ResolvePath(system_path);
    if (!resolved || ::stat(resolved->c_str(), &st) != 0) return std::nullopt;
    return FromStat(st);
}

std::optional<FileStamp> StampOfOpenFile(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return FromStat(st);
}

bool SettledBefore(const FileStamp& stamp, int64_t now_ns) {
    constexpr int64_t kMargin = 2'000'000'000;
    // Modified at 10 s, a file is settled from 12 s on; a modification time in the future never
    // counts as settled.
    return stamp.modified_ns <= now_ns - kMargin;
}

int64_t RealTimeNs() {
    struct timespec t;
    ::clock_gettime(CLOCK_REALTIME, &t);
    return Ns(t);
}

}  // namespace kor
