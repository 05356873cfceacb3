#include "common/binary_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/data_dir.h"
#include "common/fatal_error.h"

namespace kor {

namespace {

[[noreturn]] void Fail(const std::string& path, int err) {
    if (err == ENOENT || err == ENOTDIR) throw FatalError("Path not found", path);
    throw FatalError(std::strerror(err), path);
}

std::string ResolveOrFail(const std::string& path) {
    auto resolved = ResolvePath(path);
    if (!resolved) throw FatalError("Path not found", ShownPath(path));
    return *resolved;
}

// What kind of file it is, in a few words.
const char* KindOf(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return "a regular file";
    if (S_ISDIR(st.st_mode)) return "a directory";
    if (S_ISFIFO(st.st_mode)) return "a named pipe";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    if (S_ISBLK(st.st_mode)) return "a block device";
    if (S_ISCHR(st.st_mode)) return "a character device";
    return "a special file";
}

}  // namespace

BinaryFile::BinaryFile(BinaryFile&& o) noexcept
    : fd_(o.fd_), absent_(o.absent_), writable_(o.writable_), write_refused_(o.write_refused_),
      path_(std::move(o.path_)) {
    o.fd_ = -1;
    o.absent_ = false;
}

BinaryFile& BinaryFile::operator=(BinaryFile&& o) noexcept {
    if (this != &o) {
        close();
        fd_ = o.fd_;
        absent_ = o.absent_;
        writable_ = o.writable_;
        write_refused_ = o.write_refused_;
        path_ = std::move(o.path_);
        o.fd_ = -1;
        o.absent_ = false;
    }
    return *this;
}

BinaryFile::~BinaryFile() { close(); }

void BinaryFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    absent_ = false;
}

BinaryFile BinaryFile::duplicate() const {
    BinaryFile f;
    f.absent_ = absent_;
    f.writable_ = writable_;
    f.write_refused_ = write_refused_;
    f.path_ = path_;
    if (fd_ >= 0) {
        f.fd_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
        if (f.fd_ < 0) Fail(path_, errno);
    }
    return f;
}

void BinaryFile::read_at(int64_t offset, std::span<unsigned char> out) const {
    std::fill(out.begin(), out.end(), 0);
    if (offset < 0) throw FatalError("Bad record number", path_);
    if (absent_) return;
    size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, off_t(offset + int64_t(done)));
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(path_, errno);
        }
        if (n == 0) break;  // the end of the file: the rest stays 0
        done += size_t(n);
    }
}

void BinaryFile::write_at(int64_t offset, std::span<const unsigned char> data) {
    if (offset < 0) throw FatalError("Bad record number", path_);
    // The cause the system gave when it refused to open the file for writing
    // ("Permission denied", "Read-only file system", ...).
    if (!writable_) throw FatalError(std::strerror(write_refused_), path_);
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::pwrite(fd_, data.data() + done, data.size() - done, off_t(offset + int64_t(done)));
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(path_, errno);
        }
        done += size_t(n);
    }
}

int64_t BinaryFile::length() const {
    if (absent_) return 0;
    struct stat st;
    if (::fstat(fd_, &st) != 0) Fail(path_, errno);
    return int64_t(st.st_size);
}

BinaryFile OpenBinaryFile(const std::string& path, bool create_when_missing) {
    BinaryFile f;
    // A file that exists exactly as spelled is the one resolution finds (the
    // exact spelling wins): opened at once, it needs no look-up. The viewer
    // opens its weapon tables for every shot, so this is the common case.
    if (std::string direct = ExactSpelling(path); !direct.empty()) {
        f.fd_ = ::open(direct.c_str(), O_RDWR | O_CLOEXEC);
        if (f.fd_ >= 0) {
            f.path_ = std::move(direct);
            f.writable_ = true;
            return f;
        }
    }
    f.path_ = ResolveOrFail(path);
    // A directory cannot be opened for writing: that says "Is a directory"
    // before any question of access rights.
    int flags = O_RDWR | O_CLOEXEC | (create_when_missing ? O_CREAT : 0);
    f.fd_ = ::open(f.path_.c_str(), flags, 0666);
    f.writable_ = true;
    if (f.fd_ < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        // A write-protected file is still read; only a write to it fails.
        // When there is no file to read either (it could not be created in a
        // write-protected directory), the cause is the refused creation.
        const int refused = errno;
        f.fd_ = ::open(f.path_.c_str(), O_RDONLY | O_CLOEXEC);
        f.writable_ = false;
        f.write_refused_ = refused;
        if (f.fd_ < 0) Fail(f.path_, errno == ENOENT ? refused : errno);
    }
    if (f.fd_ < 0) Fail(f.path_, errno);
    return f;
}

BinaryFile OpenReadOnlyFile(const std::string& path) {
    BinaryFile f;
    f.path_ = ResolveOrFail(path);
    struct stat st;
    if (::stat(f.path_.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        throw FatalError("Is a directory", f.path_);
    // O_NONBLOCK: a pipe without a writer cannot hold the open; the check
    // below refuses it and every other kind of file that is not a plain one.
    f.fd_ = ::open(f.path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    f.writable_ = false;
    if (f.fd_ < 0) Fail(f.path_, errno);
    if (::fstat(f.fd_, &st) != 0) Fail(f.path_, errno);
    if (!S_ISREG(st.st_mode)) throw FatalError(std::string("Not a regular file (") + KindOf(st) + ")", f.path_);
    ::fcntl(f.fd_, F_SETFL, ::fcntl(f.fd_, F_GETFL) & ~O_NONBLOCK);
    return f;
}

BinaryFile OpenReadOnlyOrAbsent(const std::string& path) {
    BinaryFile f;
    f.path_ = ResolveOrFail(path);
    struct stat st;
    if (::stat(f.path_.c_str(), &st) != 0 && errno == ENOENT) {
        f.absent_ = true;
        f.write_refused_ = EROFS;
        return f;
    }
    return OpenReadOnlyFile(path);
}

BinaryFile OpenLockedRegularFile(const std::string& path) {
    BinaryFile f;
    f.path_ = ResolveOrFail(path);
    // O_NOFOLLOW: a symbolic link of that name is refused, not written
    // through. O_NONBLOCK: a pipe of that name cannot hold the open; the
    // check below refuses it.
    f.fd_ = ::open(f.path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (f.fd_ < 0) {
        const int err = errno;
        struct stat st;
        if (err == ELOOP || (::lstat(f.path_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)))
            throw FatalError("Not a regular file (a symbolic link, never written through)", f.path_);
        Fail(f.path_, err);
    }
    struct stat st;
    if (::fstat(f.fd_, &st) != 0) Fail(f.path_, errno);
    if (!S_ISREG(st.st_mode)) throw FatalError("Not a regular file", f.path_);
    ::fcntl(f.fd_, F_SETFL, ::fcntl(f.fd_, F_GETFL) & ~O_NONBLOCK);
    while (::flock(f.fd_, LOCK_EX) != 0) {
        if (errno != EINTR) Fail(f.path_, errno);
    }
    f.writable_ = true;
    return f;
}

std::string PrivateFileDirectory() {
    const char* tmpdir = std::getenv("TMPDIR");
    return tmpdir && *tmpdir ? tmpdir : "/tmp";
}

std::string PrivateFileProblem() {
    try {
        OpenPrivateFile();
        return {};
    } catch (const FatalError& e) {
        return e.message;
    }
}

BinaryFile OpenPrivateFile() {
    const std::string dir = PrivateFileDirectory();
    BinaryFile f;
    f.path_ = dir + " (a private unnamed file)";
    f.fd_ = ::open(dir.c_str(), O_RDWR | O_TMPFILE | O_EXCL | O_CLOEXEC, 0600);
    if (f.fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without unnamed files: a named one, removed at once.
        std::string name = dir + "/kor-scratch-XXXXXX";
        f.fd_ = ::mkostemp(name.data(), O_CLOEXEC);
        if (f.fd_ >= 0) ::unlink(name.c_str());
    }
    if (f.fd_ < 0) Fail(f.path_, errno);
    f.writable_ = true;
    return f;
}

namespace {

// Character devices that take any stream of bytes without a side effect:
// the data sinks (/dev/null 1:3, /dev/zero 1:5, /dev/full 1:7) and
// terminals (the virtual consoles and serial lines of major 4, /dev/tty,
// /dev/console and /dev/ptmx of major 5, the pseudo-terminals of majors 136
// to 143). Another device (memory, a disk's raw node, a watchdog) may act
// on what it is sent, so no output goes there.
bool TakesAStream(dev_t device) {
    const unsigned kind = major(device), unit = minor(device);
    if (kind == 1) return unit == 3 || unit == 5 || unit == 7;
    return kind == 4 || kind == 5 || (kind >= 136 && kind <= 143);
}

// How an output's bytes go where its name says.
struct OutputPlan {
    enum Kind { kRefused, kNewFile, kReplace, kInPlace, kStream } kind = kRefused;
    std::string target;  // the file written (a link's target), or the stream opened
    std::string problem;  // kRefused: why, in words that follow the name
    struct stat st {};  // kReplace: the file replaced
};

OutputPlan PlanOutput(const std::string& path) {
    OutputPlan plan;
    if (path.empty()) {
        plan.problem = "is an empty name";
        return plan;
    }
    if (path == "-") {
        plan.kind = OutputPlan::kStream;
        return plan;
    }
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            plan.problem = std::string("cannot be reached: ") + std::strerror(errno);
            return plan;
        }
        // A new name, or a link to a name not there yet: its target is made.
        plan.target = FollowLinks(path);
        const size_t slash = plan.target.rfind('/');
        const std::string dir = slash == std::string::npos ? "." : plan.target.substr(0, slash + 1);
        struct stat d;
        if (plan.target.empty()) plan.problem = "is a loop of symbolic links";
        else if (::stat(dir.c_str(), &d) != 0 || !S_ISDIR(d.st_mode))
            plan.problem = "lies in a directory that does not exist (" + dir + ")";
        else plan.kind = OutputPlan::kNewFile;
        return plan;
    }
    if (S_ISREG(st.st_mode)) {
        plan.st = st;
        plan.target = FollowLinks(path);
        // A name reached through /proc (/dev/stdout redirected into a file)
        // may not lead to a name on disk: such a file is written in place.
        struct stat target;
        const bool same = !plan.target.empty() && ::stat(plan.target.c_str(), &target) == 0 &&
                          target.st_dev == st.st_dev && target.st_ino == st.st_ino;
        if (!same) plan.target = path;
        plan.kind = same && st.st_nlink == 1 ? OutputPlan::kReplace : OutputPlan::kInPlace;
        return plan;
    }
    if (S_ISFIFO(st.st_mode) || (S_ISCHR(st.st_mode) && TakesAStream(st.st_rdev))) {
        plan.kind = OutputPlan::kStream;
        plan.target = path;
        return plan;
    }
    plan.problem = std::string("is ") + KindOf(st) + ", which takes no picture";
    if (S_ISDIR(st.st_mode)) plan.problem = "is a directory";
    return plan;
}

// Writes all of `data` to `fd`; the errno of a failed write, or 0.
int WriteAll(int fd, std::span<const unsigned char> data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += size_t(n);
    }
    return 0;
}

// Writes `data` beside `target` under a fresh name, then renames it into
// place; `shown` is the name the messages give. With `keep`, the new file
// gets the mode and owner of the file it replaces.
void ReplaceWholeFile(const std::string& target, const std::string& shown, std::span<const unsigned char> data,
                      const struct stat* keep = nullptr) {
    static std::atomic<int> serial = 0;  // tools may write from several threads
    std::string temp;
    int fd = -1;
    // A name no file has yet: an existing one is never overwritten on the way.
    for (int attempt = 0; fd < 0; ++attempt) {
        temp = target + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt > 100)) Fail(shown, errno);
    }
    int err = WriteAll(fd, data);
    if (err == 0 && keep) {
        // The owner first: a change of owner clears the set-id bits that the
        // mode then restores. Only root may give a file away; for anyone
        // else the file is theirs already, or stays theirs.
        if (::fchown(fd, keep->st_uid, keep->st_gid) != 0 && errno != EPERM) err = errno;
        if (err == 0 && ::fchmod(fd, keep->st_mode & 07777) != 0) err = errno;
    }
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(temp.c_str());
        Fail(shown, err);
    }
}

// Writes `data` into an open stream or an existing file, from its start.
void WriteThrough(const std::string& target, const std::string& shown, std::span<const unsigned char> data,
                  bool truncate) {
    const int fd = target.empty() ? STDOUT_FILENO
                                  : ::open(target.c_str(), O_WRONLY | O_CLOEXEC | (truncate ? O_TRUNC : 0));
    if (fd < 0) Fail(shown, errno);
    int err = WriteAll(fd, data);
    if (fd != STDOUT_FILENO && ::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) Fail(shown, err);
}

}  // namespace

void WriteWholeFile(const std::string& path, std::span<const unsigned char> data) {
    const std::string target = ResolveOrFail(path);
    ReplaceWholeFile(target, target, data);
}

void WriteOutputFile(const std::string& path, std::span<const unsigned char> data) {
    const OutputPlan plan = PlanOutput(path);
    switch (plan.kind) {
        case OutputPlan::kRefused: throw FatalError(path + " " + plan.problem);
        case OutputPlan::kNewFile: return ReplaceWholeFile(plan.target, path, data);
        case OutputPlan::kReplace: return ReplaceWholeFile(plan.target, path, data, &plan.st);
        case OutputPlan::kInPlace: return WriteThrough(plan.target, path, data, true);
        case OutputPlan::kStream: return WriteThrough(plan.target, path, data, false);
    }
}

std::string OutputProblem(const std::string& path) { return PlanOutput(path).problem; }

bool OutputIsStream(const std::string& path) { return PlanOutput(path).kind == OutputPlan::kStream; }

}  // namespace kor

namespace kor {

void MakeDirectory(const std::string& path) {
    // Walk the components, creating each that is missing.
    std::string prefix;
    size_t i = 0;
    if (!path.empty() && (path[0] == '/' || path[0] == '\\')) {
        prefix.push_back('/');  // (an assignment here trips a false -Wrestrict in g++ 12)
        i = 1;
    }
    while (i <= path.size()) {
        size_t end = path.find_first_of("/\\", i);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(i, end - i);
        i = end + 1;
        if (part.empty()) continue;
        std::string wanted = prefix + part;
        auto resolved = ResolvePath(wanted);
        if (!resolved) throw FatalError("Path not found", wanted);
        struct stat st;
        if (::stat(resolved->c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) throw FatalError("Not a directory", *resolved);
        } else if (::mkdir(resolved->c_str(), 0777) != 0 && errno != EEXIST) {
            Fail(*resolved, errno);
        }
        prefix = *resolved + "/";
    }
}

}  // namespace kor
