#pragma once
// The viewer's own files: the font, the picture file and the two weapon
// tables, which it reads, and the picture scratch file "temp.jex", through
// which every picture passes. Where they lie, and how they are opened:
//  - korview opens them as the system does: for reading and writing, a
//    missing one created empty, the scratch file in the same directory;
//  - the tools that only report on battles (korsim, korgif) never change the
//    user's directory: the game files are opened for reading only, a missing
//    one reads as an empty one would (zeros), and each viewer's scratch round
//    trip goes to a private file of its own.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/binary_file.h"
#include "common/data_dir.h"

namespace kor {

// One game file open for one step of the show (a load, a picture): a file
// opened for the step, or one that the run keeps open, lent for it. Closing
// it closes a file opened for the step; a kept file stays open.
class GameFileHandle {
public:
    GameFileHandle() = default;
    explicit GameFileHandle(BinaryFile own) : own_(std::move(own)) {}
    explicit GameFileHandle(BinaryFile* kept) : kept_(kept) {}

    BinaryFile& file() { return kept_ ? *kept_ : own_; }
    const BinaryFile& file() const { return kept_ ? *kept_ : own_; }
    void read_at(int64_t offset, std::span<unsigned char> out) const { file().read_at(offset, out); }
    const std::string& path() const { return file().path(); }
    void close() {
        own_.close();
        kept_ = nullptr;
    }

private:
    BinaryFile own_;
    BinaryFile* kept_ = nullptr;
};

// Where one viewer's picture round trip goes. Two viewers, in one process or
// in two, never interleave their round trips. A copy of a viewer (a snapshot
// taken between ticks) shares the original's file, so a snapshot is played
// on the thread that owns the viewer it was taken from.
class ScratchFile {
public:
    // "temp.jex" beside the game files, opened and locked for each round trip.
    ScratchFile() = default;
    // A private unnamed file, for this viewer alone, open until it is dropped.
    static ScratchFile Private();
    // "temp.jex" beside the game files, opened (and locked) at the first round
    // trip and kept open until the viewer and its copies are dropped: for a
    // folder that no other program shares, where an opening by name is slow.
    static ScratchFile KeptOpen();

    bool is_private() const { return kept_ != nullptr && !named_; }

    // The file for one write-and-read-back, held (and, when shared, locked)
    // until the returned file is closed. `prefix`: where the game files lie.
    GameFileHandle open_round_trip(const std::string& prefix) const;

private:
    std::shared_ptr<BinaryFile> kept_;  // the private file, or the named one kept open
    bool named_ = false;                // kept_ is "temp.jex", empty until the first round trip
};

// Game files that a run keeps open, by name (kFontFileName, ...): each
// opening of one of them lends the open file instead of looking its path up
// again. The copies of a viewer share them.
using KeptGameFiles = std::map<std::string, BinaryFile, std::less<>>;

struct GameFiles {
    std::string prefix;      // empty: the current directory; otherwise ends in "/"
    bool read_only = false;  // the tools' way: nothing created or changed
    ScratchFile scratch;
    std::shared_ptr<KeptGameFiles> kept;  // none: every opening goes by name

    std::string PathOf(const char* name) const { return prefix + name; }
};

// Opens one of the game files by its name (kFontFileName, ...) in the way
// `files` says, or lends it when `files` keeps it open.
GameFileHandle OpenGameFile(const GameFiles& files, const char* name);

// Whether a game file is there to be read: a missing or empty one reads as
// zeros throughout.
enum class GameFileState { kPresent, kMissing, kEmpty };
GameFileState StateOf(const GameFiles& files, const char* name);

// The four game files a show reads, by the names the system gives them.
inline constexpr const char* kGameFileNames[] = {kFontFileName, kPictureFileName, kBeamSpecFileName,
                                                 kTorpSpecFileName};

// The game files that are there but are no plain file to read (a named pipe,
// a device, a socket), each named with what it is, for example
// "BEAMSPEC.DAT is a named pipe, not a regular file": the tools refuse them
// before the first battle, where a read could wait for ever. A directory of
// such a name is left to the show, which stops naming it, as korview's does.
std::vector<std::string> IrregularGameFiles(const GameFiles& files);

// The game files under `prefix` as korview opens them.
GameFiles GameFilesIn(const std::string& prefix);
// The game files under `prefix` as the tools open them: read only, with a
// private scratch file.
GameFiles ReadOnlyGameFiles(const std::string& prefix);

}  // namespace kor
