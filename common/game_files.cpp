#include "common/game_files.h"

#include <sys/stat.h>

#include "common/data_dir.h"

namespace kor {

ScratchFile ScratchFile::Private() {
    ScratchFile s;
    s.private_file_ = std::make_shared<const BinaryFile>(OpenPrivateFile());
    return s;
}

BinaryFile ScratchFile::open_round_trip(const std::string& prefix) const {
    if (is_private()) return private_file_->duplicate();
    return OpenLockedRegularFile(prefix + kPictureScratchFileName);
}

BinaryFile OpenGameFile(const GameFiles& files, const char* name) {
    const std::string path = files.PathOf(name);
    return files.read_only ? OpenReadOnlyOrAbsent(path) : OpenBinaryFile(path);
}

GameFileState StateOf(const GameFiles& files, const char* name) {
    const auto path = ResolvePath(files.PathOf(name));
    struct stat st;
    if (!path || ::stat(path->c_str(), &st) != 0) return GameFileState::kMissing;
    if (S_ISREG(st.st_mode) && st.st_size == 0) return GameFileState::kEmpty;
    return GameFileState::kPresent;  // a directory of the name stops the show, naming it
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
