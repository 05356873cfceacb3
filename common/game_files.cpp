/*
 * Serves game files and picture round trips either from disk at each use or from memory.
 * ReadGameFilesOnce loads every file through ReadCopy, which stores a FatalError instead of
 * letting it escape. OpenGameFile later throws a stored open failure and GameFile::read_at a
 * stored read failure, so each error surfaces at the step where disk access would have raised it.
 * ScratchRoundTrip makes the same choice between disk and buffer through on_disk_.
 */
#include "common/game_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "common/data_dir.h"
#include "common/fatal_error.h"

namespace kor {

// What opening or reading a game file gave when the run read it: told again,
// word for word, wherever a load from disk would have met it.
struct GameFileFailure {
    std::string message, detail;
    [[noreturn]] void Throw() const { throw FatalError(message, detail); }
};

struct GameFileCopy {
    const char* name = nullptr;
    std::string path;  // as resolved on disk
    std::vector<unsigned char> bytes;
    std::optional<GameFileFailure> open_failure, read_failure;
};

// Filled in the order of kGameFileNames, one slot per name: a fifth name there needs a larger
// array here, or the loop in ReadGameFilesOnce writes past the end.
struct GameFileCopies {
    std::array<GameFileCopy, 4> files;
};

namespace {

BinaryFile OpenOnDisk(const GameFiles& files, const char* name) {
    const std::string path = files.PathOf(name);
    return files.read_only ? OpenReadOnlyOrAbsent(path) : OpenBinaryFile(path);
}

GameFileCopy ReadCopy(const GameFiles& on_disk, const char* name) {
    GameFileCopy copy;
    copy.name = name;
    BinaryFile f;
    try {
        f = OpenOnDisk(on_disk, name);
    } catch (const FatalError& e) {
        // With a failed open, path and bytes stay empty; OpenGameFile throws before anyone can use
        // them.
        copy.open_failure = GameFileFailure{e.message, e.detail};
        return copy;
    }
    copy.path = f.path();
    try {
        // The clamp keeps a negative length from becoming a huge size_t.
        copy.bytes.resize(size_t(std::max<int64_t>(f.length(), 0)));
        f.read_at(0, copy.bytes);
    } catch (const FatalError& e) {
        copy.bytes.clear();
        copy.read_failure = GameFileFailure{e.message, e.detail};
    }
    return copy;
}

}  // namespace

void ScratchRoundTrip::write_at(int64_t offset, std::span<const unsigned char> data) {
    if (on_disk_) {
        file_.write_at(offset, data);
        return;
    }
    if (offset < 0) throw FatalError("Bad record number", path());
    const size_t end = size_t(offset) + data.size();
    // The buffer only grows, and a gap is filled with zeros: 3 bytes written at offset 5 of an
    // empty buffer make 8 bytes, the first five 0.
    if (bytes_.size() < end) bytes_.resize(end);
    std::copy(data.begin(), data.end(), bytes_.begin() + offset);
}

void ScratchRoundTrip::read_at(int64_t offset, std::span<unsigned char> out) const {
    if (on_disk_) {
        file_.read_at(offset, out);
        return;
    }
    std::fill(out.begin(), out.end(), 0);
    if (offset < 0) throw FatalError("Bad record number", path());
    if (size_t(offset) >= bytes_.size()) return;
    // With 10 bytes held, a read of 8 at offset 6 copies 4; the other 4 keep the zeros set above.
    const size_t n = std::min(out.size(), bytes_.size() - size_t(offset));
    std::copy_n(bytes_.begin() + offset, n, out.begin());
}

int64_t ScratchRoundTrip::length() const { return on_disk_ ? file_.length() : int64_t(bytes_.size()); }

std::string ScratchRoundTrip::path() const {
    return on_disk_ ? file_.path() : std::string(kPictureScratchFileName) + " (in memory)";
}

ScratchFile ScratchFile::Private() {
    ScratchFile s;
    s.private_file_ = std::make_shared<const BinaryFile>(OpenPrivateFile());
    return s;
}

ScratchFile ScratchFile::InMemory() {
    ScratchFile s;
    s.in_memory_ = true;
    return s;
}

ScratchRoundTrip ScratchFile::open_round_trip(const std::string& prefix) const {
    if (in_memory_) return ScratchRoundTrip();
    // Each round trip owns a duplicate, so dropping it leaves private_file_ open for the next one.
    if (is_private()) return ScratchRoundTrip(private_file_->duplicate());
    return ScratchRoundTrip(OpenLockedRegularFile(prefix + kPictureScratchFileName));
}

void GameFile::read_at(int64_t offset, std::span<unsigned char> out) const {
    if (copy_ == nullptr) {
        file_.read_at(offset, out);
        return;
    }
    // The order of a read from disk: the offset first, then the file.
    std::fill(out.begin(), out.end(), 0);
    if (offset < 0) throw FatalError("Bad record number", copy_->path);
    // An empty read succeeds even on a copy with a stored read failure, but a negative offset has
    // already thrown.
    if (out.empty()) return;
    if (copy_->read_failure) copy_->read_failure->Throw();
    const std::vector<unsigned char>& bytes = copy_->bytes;
    if (uint64_t(offset) >= bytes.size()) return;
    const size_t n = std::min(out.size(), bytes.size() - size_t(offset));
    std::copy_n(bytes.begin() + offset, n, out.begin());
}

const std::string& GameFile::path() const { return copy_ != nullptr ? copy_->path : file_.path(); }

GameFile OpenGameFile(const GameFiles& files, const char* name) {
    if (files.copies == nullptr) return GameFile(OpenOnDisk(files, name));
    for (const GameFileCopy& copy : files.copies->files) {
        if (std::strcmp(copy.name, name) != 0) continue;
        if (copy.open_failure) copy.open_failure->Throw();
        // The GameFile keeps only a pointer to this copy, so files.copies must outlive it.
        return GameFile(copy);
    }
    // A logic_error, not a FatalError: the name comes from the calling code, so a wrong one is a
    // programming mistake and no fault of the user's files.
    throw std::logic_error(std::string("OpenGameFile: ") + name + " is none of the game files");
}

GameFileState StateOf(const GameFiles& files, const char* name) {
    const auto path = ResolvePath(files.PathOf(name));
    struct stat st;
    if (!path || ::stat(path->c_str(), &st) != 0) return GameFileState::kMissing;
    // The size counts only for regular files, since a pipe or device may also report 0 and would
    // otherwise pass as empty.
    if (S_ISREG(st.st_mode) && st.st_size == 0) return GameFileState::kEmpty;
    return GameFileState::kPresent;  // a directory of the name stops the show, naming it
}

std::vector<std::string> IrregularGameFiles(const GameFiles& files) {
    std::vector<std::string> lines;
    for (const char* name : kGameFileNames) {
        const auto path = ResolvePath(files.PathOf(name));
        struct stat st;
        // stat looks at the entry without opening it, so a named pipe can't block here. Missing
        // names and directories are passed over.
        if (!path || ::stat(path->c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) continue;
        const char* kind = S_ISFIFO(st.st_mode)   ? "a named pipe"
                           : S_ISSOCK(st.st_mode) ? "a socket"
                           : S_ISBLK(st.st_mode)  ? "a block device"
                           : S_ISCHR(st.st_mode)  ? "a character device"
                                                  : "a special file";
        lines.push_back(ShownPath(files.PathOf(name)) + " is " + kind + ", not a regular file");
    }
    return lines;
}

GameFiles GameFilesIn(const std::string& prefix) {
    GameFiles files;
    files.prefix = prefix;
    return files;
}

GameFiles ReadOnlyGameFiles(const std::string& prefix) {
    GameFiles files;
    files.prefix = prefix;
    files.read_only = true;
    files.scratch = ScratchFile::Private();
    return files;
}

GameFiles ReadGameFilesOnce(const std::string& prefix) {
    GameFiles files;
    files.prefix = prefix;
    // Must be set before the loop: ReadCopy opens through OpenOnDisk, which without it would take
    // the read-write way that creates missing files.
    files.read_only = true;
    auto copies = std::make_shared<GameFileCopies>();
    for (size_t k = 0; k < std::size(kGameFileNames); ++k) copies->files[k] = ReadCopy(files, kGameFileNames[k]);
    files.copies = std::move(copies);
    files.scratch = ScratchFile::InMemory();
    return files;
}

}  // namespace kor
