#pragma once
// What the reliability tests share beyond tests/support: battle files and
// game files as these tests make them, and the ways a test takes write access
// or disk space away (an immutable file, a read-only mount, a small tmpfs),
// each undone when the test ends.
#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/battle_builder.h"
#include "common/battle_record.h"
#include "common/fatal_error.h"
#include "tests/support/battle_files.h"
#include "tests/support/game_files.h"
#include "tests/support/run_program.h"
#include "viewer/pictures/picture.h"

namespace kor::reliability {

using test::BinPath;
using test::Bytes;
using test::ProgramRun;
using test::ReadBytes;
using test::RunIn;
using test::RunProgram;
using test::Surroundings;
using test::Prepared;
using test::StdoutAPipe;
using test::StderrAClosedPipe;
using test::TempDir;
using test::WriteBytes;
namespace fs = std::filesystem;

inline bool Mentions(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// ---- battle files ----

// A record whose bytes all depend on the tag, with the two owners set: any
// shift, tear or change of its bytes shows.
inline BattleRecord Tagged(int16_t left_owner, int16_t right_owner, int tag) {
    return test::MakeRecord(left_owner, right_owner, tag);
}

inline int16_t CountOf(const Bytes& file) {
    return file.size() < 2 ? int16_t(file.empty() ? 0 : file[0]) : int16_t(uint16_t(file[0] | file[1] << 8));
}

inline Bytes RecordIn(const Bytes& file, int k) {
    Bytes r(100, 0);
    const size_t at = 2 + 100 * size_t(k - 1);
    for (size_t i = 0; i < 100 && at + i < file.size(); ++i) r[i] = file[at + i];
    return r;
}

// ---- game files ----

inline void PutWord(Bytes& out, size_t at, int v) {
    if (out.size() < at + 2) out.resize(at + 2, 0);
    out[at] = uint8_t(unsigned(v) & 0xFF);
    out[at + 1] = uint8_t((unsigned(v) >> 8) & 0xFF);
}

// Glyphs of solid 5 x 9 blocks, pictures of 80 x 60 (51 is the wreck),
// weapon type k with kill and damage values 2k and 3k.
inline test::GameFiles ReliabilityGameFiles() {
    test::GameFiles files;
    files.beams = files.torpedoes = test::RisingWords(2, 3);
    files.glyphs = {.width = 5, .first_row = 4, .height = 9};
    files.pictures = {.width = 80, .height = 60};
    return files;
}

inline Bytes FontFile() { return test::FontBytes(ReliabilityGameFiles().glyphs); }
inline Bytes PictureFile() { return test::PictureFileBytes(ReliabilityGameFiles().pictures); }
inline Bytes WeaponTable(size_t size) { return test::WeaponTableBytes(size, ReliabilityGameFiles().beams, "Weapon"); }
using test::PictureRecord;

inline std::array<ColourTriple, 5> GoodColours() {
    return {{{10, 20, 30}, {40, 0, 0}, {0, 40, 0}, {0, 0, 40}, {63, 63, 63}}};
}

// The four game files the viewer reads from its current directory.
inline void WriteGameFiles(const fs::path& dir) { test::WriteGameFiles(dir, ReliabilityGameFiles()); }

// What korview's first picture stops with in `dir` (empty: it was drawn):
// korview keeps the game files and temp.jex in its current directory.
inline std::string KorviewPictureStop(const fs::path& dir, int picture = 1) {
    auto screen = std::make_unique<ScreenSurface>();
    open_screen(*screen);
    PaletteTable palette{};
    try {
        draw_picture(*screen, palette, GameFilesIn(dir.string() + "/"), 10, 250, picture, false);
    } catch (const FatalError& e) {
        return e.what();
    }
    return "";
}

// A plain battle between two armed ships, pictures 1 and 2.
inline BattleRecord ShipBattle(int32_t seed) {
    return Duel(seed, Ship("Left ship", 1, 0, 1, 150, 150).beams(4, 5).torps(3, 3, 20),
                Ship("Right ship", 2, 0, 2, 200, 150).beams(4, 5).torps(3, 3, 20));
}

// ---- taking write access and disk space away ----

// Sets the immutable attribute on a file (not even root may then write it)
// and clears it again at the end. Empty reason when it worked.
class Immutable {
public:
    explicit Immutable(const fs::path& p) : path_(p) { reason_ = Set(true); }
    ~Immutable() {
        if (reason_.empty()) Set(false);
    }
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;
    const std::string& failure() const { return reason_; }

private:
    std::string Set(bool on) {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) return std::string("cannot open ") + path_.string() + ": " + std::strerror(errno);
        int flags = 0;
        std::string why;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
            why = std::string("the file system keeps no file attributes: ") + std::strerror(errno);
        } else {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0)
                why = std::string("cannot set the immutable attribute: ") + std::strerror(errno);
        }
        ::close(fd);
        return why;
    }
    fs::path path_;
    std::string reason_;
};

// Gives this test process a mount namespace of its own, once, so the mounts
// it makes vanish with it and are never seen outside. Empty when it worked.
inline std::string PrivateMounts() {
    static const std::string reason = [] {
        if (::unshare(CLONE_NEWNS) != 0) return std::string("mounts not permitted: unshare: ") + std::strerror(errno);
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("mounts not permitted: ") + std::strerror(errno);
        return std::string();
    }();
    return reason;
}

// A mount over a directory, undone at the end: a tmpfs of a given size, or
// the directory itself bound read-only.
class Mount {
public:
    static Mount Tmpfs(const fs::path& dir, const std::string& size) {
        Mount m(dir);
        if (!m.reason_.empty()) return m;
        const std::string options = "size=" + size;
        if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0)
            m.reason_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
        return m;
    }
    static Mount ReadOnly(const fs::path& dir) {
        Mount m(dir);
        if (!m.reason_.empty()) return m;
        if (::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, dir.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            m.reason_ = std::string("cannot bind a read-only mount: ") + std::strerror(errno);
            ::umount2(dir.c_str(), MNT_DETACH);
        }
        return m;
    }
    Mount(Mount&& o) noexcept : dir_(std::move(o.dir_)), reason_(std::move(o.reason_)) { o.reason_ = "moved"; }
    ~Mount() {
        if (reason_.empty()) ::umount2(dir_.c_str(), MNT_DETACH);
    }
    const std::string& failure() const { return reason_; }

private:
    explicit Mount(const fs::path& dir) : dir_(dir), reason_(PrivateMounts()) {}
    fs::path dir_;
    std::string reason_;
};

}  // namespace kor::reliability
