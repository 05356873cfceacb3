#pragma once
// What the fuzz targets share: a scratch directory per process, whole-file
// reads and writes, the check that stops a run when a result is wrong, and
// game files (font, pictures, weapon tables) made by our own code.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/data_dir.h"
#include "tests/support/game_files.h"

namespace kor::fuzz {

using Bytes = std::vector<unsigned char>;

// A directory of this process's own under $TMPDIR (or /tmp), created at the
// first call and removed when the process exits normally (a TempDir). Several fuzzing
// processes side by side never share one.
const std::string& ScratchDir();
// Removes everything inside the scratch directory, leaving it empty.
void EmptyScratchDir();

// The bytes of a file (empty when it cannot be read), and a file replaced by
// bytes. These go straight to the host file system: they set up and inspect
// what the code under test sees, and are not part of it.
Bytes ReadHostFile(const std::string& path);
void WriteHostFile(const std::string& path, const Bytes& bytes);

// Prints the message and aborts, so the fuzzer keeps the input as a finding:
// used where a result breaks a rule of the system, even without a crash.
[[noreturn]] void Fail(const std::string& what);
inline void Check(bool ok, const std::string& what) {
    if (!ok) Fail(what);
}

// Whether KOR_FUZZ_VERBOSE is set: the targets then say what each input did
// (for looking at a corpus with a replay program; never while fuzzing).
bool Verbose();
void Say(const std::string& what);

// Checks that two screens' pixels (640 x 480 attributes, row by row) differ
// only inside the rectangle x0..x1, y0..y1 (bounds included; it may reach
// past the screen), and names the first pixel that breaks it.
void CheckChangedOnlyWithin(const unsigned char* before, const unsigned char* after, int64_t x0, int64_t y0,
                            int64_t x1, int64_t y1, const std::string& what);

// Little-endian words of an input, 0 beyond its end.
int16_t Word(const uint8_t* data, size_t size, size_t at);
void PutWord(Bytes& out, size_t at, int16_t v);

// The battle files of the battle_files target's input, by number: the host
// file, pairplay's scratch file, the show file, the player files 1 to 11 and
// the pair files in pair order (69 names in all).
constexpr int kHostName = 0, kPlayerScratchName = 1, kShowName = 2;
constexpr int kFirstPlayerName = 3;  // KOR1.DAT; KOR11.DAT is 13
constexpr int kFirstPairName = kFirstPlayerName + kPlayerCount;  // 1vs2.svr; 10vs11.svr is 68
constexpr int kBattleFileNames = kFirstPairName + kPairCount;
static_assert(kBattleFileNames == 69, "the input layout numbers 69 names");
constexpr int PlayerName(int n) { return kFirstPlayerName + n - 1; }
constexpr int PairName(int a, int b) {
    for (int i = 0; i < kPairCount; ++i)
        if (kPlayerPairs[size_t(i)].a == a && kPlayerPairs[size_t(i)].b == b) return kFirstPairName + i;
    return -1;
}

// Game files of our own making, as tests/support/game_files.h writes them:
// glyphs of many different widths and heights, pictures of many sizes, and
// weapon tables named "Weapon mark k" with kill and damage words 3k and 5k.
inline Bytes MakeFont() { return test::FontBytes({.varied = true}); }
inline Bytes MakePictures() { return test::PictureFileBytes({.varied = true}); }
inline Bytes MakeBeamTable() { return test::BeamTableBytes(test::RisingWords(3, 5), "Weapon mark"); }
inline Bytes MakeTorpTable() { return test::TorpTableBytes(test::RisingWords(3, 5), "Weapon mark"); }

}  // namespace kor::fuzz
