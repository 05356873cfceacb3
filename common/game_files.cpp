#include "common/game_files.h"

#include <sys/stat.h>

#include "common/data_dir.h"

namespace kor {

ScratchFile ScratchFile::Private() {
    ScratchFile s;
    s.kept_ = std::make_shared<BinaryFile>(OpenPrivateFile());
    return s;
}

ScratchFile ScratchFile::KeptOpen() {
    ScratchFile s;
    s.kept_ = std::make_shared<BinaryFile>();
    s.named_ = true;
    return s;
}

GameFileHandle ScratchFile::open_round_trip(const std::string& prefix) const {
    if (!kept_) return GameFileHandle(OpenLockedRegularFile(prefix + kPictureScratchFileName));
    // Opened at the first round trip, so that a scratch file that cannot be
    // had stops the show at the same step as when it is opened each time.
    if (named_ && !kept_->is_open()) *kept_ = OpenLockedRegularFile(prefix + kPictureScratchFileName);
    return GameFileHandle(kept_.get());
}

GameFileHandle OpenGameFile(const GameFiles& files, const char* name) {
    if (files.kept) {
        if (const auto k = files.kept->find(name); k != files.kept->end()) return GameFileHandle(&k->second);
    }
    const std::string path = files.PathOf(name);
    return GameFileHandle(files.read_only ? OpenReadOnlyOrAbsent(path) : OpenBinaryFile(path));
}

GameFileState StateOf(const GameFiles& files, const char* name) {
    const auto path = ResolvePath(files.PathOf(name));
    struct stat st;
    if (!path || ::stat(path->c_str(), &st) != 0) return GameFileState::kMissing;
    if (S_ISREG(st.st_mode) && st.st_size == 0) return GameFileState::kEmpty;
    return GameFileState::kPresent;  // a directory of the name stops the show, naming it
}

std::vector<std::string> IrregularGameFiles(const GameFiles& files) {
    std::vector<std::string> lines;
    for (const char* name : kGameFileNames) {
        const auto path = ResolvePath(files.PathOf(name));
        struct stat st;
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

}  // namespace kor
