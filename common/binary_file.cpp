#include "common/binary_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
    if (!resolved) throw FatalError("Path not found", path);
    return *resolved;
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
    std::memset(out.data(), 0, out.size());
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
    f.fd_ = ::open(f.path_.c_str(), O_RDONLY | O_CLOEXEC);
    f.writable_ = false;
    if (f.fd_ < 0) Fail(f.path_, errno);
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

BinaryFile OpenPrivateFile() {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string dir = tmpdir && *tmpdir ? tmpdir : "/tmp";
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

// Writes `data` beside `target` under a fresh name, then renames it into place.
void ReplaceWholeFile(const std::string& target, std::span<const unsigned char> data) {
    static std::atomic<int> serial = 0;  // tools may write from several threads
    std::string temp;
    int fd = -1;
    // A name no file has yet: an existing one is never overwritten on the way.
    for (int attempt = 0; fd < 0; ++attempt) {
        temp = target + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt > 100)) Fail(temp, errno);
    }
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            Fail(target, err);
        }
        done += size_t(n);
    }
    if (::close(fd) != 0 || ::rename(temp.c_str(), target.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        Fail(target, err);
    }
}

}  // namespace

void WriteWholeFile(const std::string& path, std::span<const unsigned char> data) {
    ReplaceWholeFile(ResolveOrFail(path), data);
}

void WriteOutputFile(const std::string& path, std::span<const unsigned char> data) {
    ReplaceWholeFile(path, data);
}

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
