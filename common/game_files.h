#pragma once
// The viewer's own files: the font, the picture file and the two weapon
// tables, which it reads, and the picture scratch file "temp.jex", through
// which every picture passes. Where they lie, and how they are opened:
//  - korview opens them as the system does: for reading and writing, a
//    missing one created empty, opened anew for every load, the scratch file
//    in the same directory;
//  - the tools that only report on battles (korsim, korgif) never change the
//    user's directory: the game files are opened for reading only, a missing
//    one reads as an empty one would (zeros). They read each file once per
//    run into memory (ReadGameFilesOnce), and a picture's round trip through
//    the scratch file stays in memory too; the older way of theirs, each load
//    from disk and each round trip through a private file of the viewer's
//    own (ReadOnlyGameFiles), stays as the reference that the benchmark
//    compares against.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/binary_file.h"
#include "common/data_dir.h"

namespace kor {

// One write-and-read-back of the scratch file: a file on disk, held (and,
// when shared, locked) until it is dropped, or a buffer of its own.
class ScratchRoundTrip {
public:
    explicit ScratchRoundTrip(BinaryFile file) : file_(std::move(file)), on_disk_(true) {}
    // In memory: nothing to open, nothing another viewer could meet.
    ScratchRoundTrip() = default;

    void write_at(int64_t offset, std::span<const unsigned char> data);
    // Bytes beyond what was written read as 0.
    void read_at(int64_t offset, std::span<unsigned char> out) const;
    int64_t length() const;
    // What error messages name.
    std::string path() const;

private:
    BinaryFile file_;
    bool on_disk_ = false;
    std::vector<unsigned char> bytes_;
};

// Where one viewer's picture round trip goes. Two viewers, in one process or
// in two, never interleave their round trips. A copy of a viewer (a snapshot
// taken between ticks) shares the original's private file, so a snapshot is
// played on the thread that owns the viewer it was taken from; a round trip
// in memory belongs to no file at all, and copies go anywhere.
class ScratchFile {
public:
    // "temp.jex" beside the game files, opened and locked for each round trip.
    ScratchFile() = default;
    // A private unnamed file, for this viewer alone, open until it is dropped.
    static ScratchFile Private();
    // No file: each round trip in a buffer of its own.
    static ScratchFile InMemory();

    bool is_private() const { return private_file_ != nullptr; }
    bool in_memory() const { return in_memory_; }

    // The file for one write-and-read-back, held (and, when shared, locked)
    // until the returned round trip is dropped. `prefix`: where the game
    // files lie.
    ScratchRoundTrip open_round_trip(const std::string& prefix) const;

private:
    std::shared_ptr<const BinaryFile> private_file_;
    bool in_memory_ = false;
};

// The game files of a run as read once at its start: for each, its bytes, or
// the error that opening or reading it gave, told again at every use.
struct GameFileCopies;

struct GameFiles {
    std::string prefix;      // empty: the current directory; otherwise ends in "/"
    bool read_only = false;  // the tools' way: nothing created or changed
    ScratchFile scratch;
    // Set: every read comes from these copies, made once; none: each load
    // opens its file.
    std::shared_ptr<const GameFileCopies> copies;

    std::string PathOf(const char* name) const { return prefix + name; }
};

// One game file opened for a load: on disk, or the run's copy of it.
struct GameFileCopy;
class GameFile {
public:
    explicit GameFile(BinaryFile file) : file_(std::move(file)) {}
    explicit GameFile(const GameFileCopy& copy) : copy_(&copy) {}

    // Reads out.size() bytes at 0-based offset; what lies beyond the end is 0.
    void read_at(int64_t offset, std::span<unsigned char> out) const;
    const std::string& path() const;
    void close() { file_.close(); }

private:
    BinaryFile file_;
    const GameFileCopy* copy_ = nullptr;
};

// Opens one of the game files by its name (kFontFileName, ...) in the way
// `files` says.
GameFile OpenGameFile(const GameFiles& files, const char* name);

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
// The game files under `prefix` as the tools opened them before they read
// them once: read only, each load from disk, with a private scratch file.
GameFiles ReadOnlyGameFiles(const std::string& prefix);
// The game files under `prefix` as the tools read them: each read once, now,
// for reading only (a missing one as an empty one), every later load and
// picture round trip in memory. Copies of the result share the bytes; any
// number of threads may read through them.
GameFiles ReadGameFilesOnce(const std::string& prefix);

}  // namespace kor
