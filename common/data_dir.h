#pragma once
// The data directory taken from the command line, the names of the battle
// files, and the mapping of the system's case-blind, "\"-separated names onto
// the Linux file system.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kor {

// The command-line text: the program's arguments joined by single blanks.
std::string CommandLineText(int argc, char** argv);

// DataDir from the command-line text: leading blanks dropped, a-z upper-cased,
// trailing blanks dropped, and "\" appended to a non-empty text that lacks one.
// A directory that exists exactly as typed keeps the typed spelling (no
// upper-casing), so that of cc/a and cc/A the one typed is the one used; the
// upper-cased text, matched without regard to case, finds any other.
std::string DataDirFrom(const std::string& command_line_text);

// The decimal digits of n, "-" first when negative, no blanks.
std::string NumberText(int16_t n);

// Pair file name a + "vs" + b + ".svr".
std::string PairFileName(int a, int b);

// Player file name "KOR" + n + ".DAT".
std::string PlayerFileName(int n);

// The players of a game, numbered 1 to kPlayerCount: one player file each,
// one pair file for each pair of them.
constexpr int kPlayerCount = 11;

// Two players a < b, as a pair file names them.
struct PlayerPair {
    int a, b;
};

// Every pair in pair order, the order in which the splitters write the pair
// files and the viewer merges them: 1vs2, 1vs3, ... 1vs11, 2vs3, ... 10vs11.
constexpr int kPairCount = kPlayerCount * (kPlayerCount - 1) / 2;
inline constexpr std::array<PlayerPair, kPairCount> kPlayerPairs = [] {
    std::array<PlayerPair, kPairCount> pairs{};
    size_t i = 0;
    for (int a = 1; a < kPlayerCount; ++a)
        for (int b = a + 1; b <= kPlayerCount; ++b) pairs[i++] = {a, b};
    return pairs;
}();

// The other files of the system, by the names it gives them. Battle files lie
// in DataDir; the viewer's own files (font, pictures, weapon tables and the
// picture scratch file) lie beside the viewer, in the current directory.
constexpr const char* kHostFileName = "KOR.HST";
constexpr const char* kPlayerScratchFileName = "KOR.TMP";  // pairplay's gathered player files
constexpr const char* kShowFileName = "KOR.SVR";           // read by the browser under this name
constexpr const char* kShowFileWriteName = "kor.svr";      // written by the merge under this one
constexpr const char* kFontFileName = "TECH.MOF";
constexpr const char* kPictureFileName = "RESOURCE.JEX";
constexpr const char* kPictureScratchFileName = "temp.jex";
constexpr const char* kBeamSpecFileName = "BEAMSPEC.DAT";
constexpr const char* kTorpSpecFileName = "TORPSPEC.DAT";

// Maps a system path onto the disk: "\" and "/" both separate components and
// every component is matched without regard to case against what is there
// (the spelling as given wins, then the first match in byte order). The last
// component, when nothing matches it, keeps the spelling given. Returns nothing
// when a directory component does not exist.
std::optional<std::string> ResolvePath(const std::string& system_path);

// The path as spelled, with "/" for every "\": what ResolvePath returns for a
// file that exists exactly so (the exact spelling wins at every component).
// Empty for an empty path or one that ends in a separator.
std::string ExactSpelling(const std::string& system_path);

// Whether the file at `path` (a POSIX path as typed, no case rule) exists
// and is the very file that `system_path` names, under any name or link.
bool IsSameFile(const std::string& path, const std::string& system_path);

// Whether the case-blind rule could take `path` (a POSIX path as typed, no
// case rule) for the file `system_path` names, now or once `path` is
// written: the very same file (IsSameFile), or, after any symbolic links of
// `path` are followed, a name in the same directory that differs from the
// system's name only in case, whether either file exists yet or not. A tool
// that writes `path` would change what the system reads under its name.
bool CaseBlindlySameFile(const std::string& path, const std::string& system_path);

// The file a POSIX path leads to once the symbolic links of its last
// component are followed (at most 40): the path itself when it is no link,
// the link's target (existing or not) otherwise. A relative target is taken
// from the link's directory. Empty for a loop of links.
std::string FollowLinks(const std::string& path);

// A system path as it is named to the user: the file as found on disk, or,
// where a part of it is missing, as given with "/" for every "".
std::string ShownPath(const std::string& system_path);

// Whether an ordinary file of that name exists (no for directories, for
// missing names and for a missing directory part). Opens and creates nothing.
bool FileExists(const std::string& system_path);

// Why the data directory of the command-line text cannot be used, in the
// user's terms: the first component that is missing or is a file, named as
// typed and, where the disk spells it otherwise, as found there, e.g.
// "KOR.HST/ is a file, not a directory", "games/nowhere/ does not exist".
// Empty when the directory is there (or the text is empty: the current one).
std::string DataDirProblem(const std::string& command_line_text);

}  // namespace kor
