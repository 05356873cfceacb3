// kordemo: writes a complete sample game directory of our own making: font,
// pictures, weapon tables, the host file and the eleven player files.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "common/battle_file.h"
#include "common/binary_file.h"
#include "common/data_dir.h"
#include "common/fatal_error.h"
#include "tools/kordemo/demo.h"

namespace {

// Goes to standard output for --help and follows the error line on stderr for most argument
// mistakes.
const char kUsage[] =
    "Usage: kordemo DIR\n"
    "  or:  kordemo --contact-sheet OUT.ppm\n"
    "Writes a sample game directory of our own making into DIR (created when\n"
    "missing): the font TECH.MOF, the pictures RESOURCE.JEX, the weapon tables\n"
    "BEAMSPEC.DAT and TORPSPEC.DAT, the host file KOR.HST and the player files\n"
    "KOR1.DAT to KOR11.DAT. Every run writes the same bytes, replacing what was\n"
    "there. Run the splitters on DIR, then korview from DIR, to see the battles.\n"
    "\n"
    "Options:\n"
    "      --contact-sheet OUT.ppm  draw the demo's pictures and font on one preview\n"
    "                               image (binary PPM) and write nothing else; a DIR\n"
    "                               given as well is left untouched; - for standard\n"
    "                               output\n"
    "      --help                   show this help and exit\n"
    "      --version                show the version and exit\n";

// A directory that already ends in a slash or backslash gets no second separator, and an empty one
// yields the bare name.
std::string Join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    char last = dir.back();
    return last == '/' || last == '\\' ? dir + name : dir + "/" + name;
}

// The line is printed only after WriteWholeFile returns, so a write that throws is not reported as
// done.
void Write(const std::string& path, const kor::demo::Bytes& bytes, const std::string& what) {
    kor::WriteWholeFile(path, bytes);
    std::printf("wrote %s: %s (%zu bytes)\n", path.c_str(), what.c_str(), bytes.size());
}

// The contact sheet goes where its name says (WriteOutputFile); when that is
// a stream, standard output among them, the line about it goes to stderr.
void WriteSheet(const std::string& path) {
    const kor::demo::Bytes bytes = kor::demo::MakeContactSheet(kor::demo::MakePictures(), kor::demo::MakeFont());
    const bool stream = kor::OutputIsStream(path);
    try {
        kor::WriteOutputFile(path, bytes);
    } catch (const kor::FatalError& e) {
        // Adds the path to the message and keeps the type, so main's FatalError handler prints it.
        // Other exceptions pass through unchanged.
        throw kor::FatalError("cannot write " + path + ": " + e.message);
    }
    // When the image itself goes to standard output, this text would end up inside the PPM data,
    // hence stderr.
    std::fprintf(stream ? stderr : stdout, "wrote %s: contact sheet (%zu bytes)\n", path.c_str(), bytes.size());
}

// 0 when everything printed got out, else 1 with a line on stderr.
int FinishStandardOutput() {
    // Cleared so that an old error code is not printed as the reason. If the flush succeeds but an
    // earlier write had failed, errno can stay 0 and the message then gives no reason.
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "kordemo: cannot write to standard output%s%s\n", errno ? ": " : "",
                 errno ? std::strerror(errno) : "");
    return 1;
}

// The field is taken at its full 20 characters because it is padded with spaces rather than ended
// by a null. A field of spaces alone gives an empty string.
std::string Name(const char (&name)[20]) {
    std::string s(name, 20);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

void WriteDemo(const std::string& dir) {
    using namespace kor::demo;
    // Comes first because the writes below all go into this directory.
    kor::MakeDirectory(dir);
    Write(Join(dir, kor::kFontFileName), MakeFont(), "font, 96 glyphs");
    Write(Join(dir, kor::kPictureFileName), MakePictures(), std::to_string(PictureCount()) + " pictures");
    Write(Join(dir, kor::kBeamSpecFileName), MakeBeamTable(), "10 beam weapons");
    Write(Join(dir, kor::kTorpSpecFileName), MakeTorpTable(), "10 torpedo types");

    std::vector<DemoBattle> battles = MakeBattles();
    std::vector<kor::BattleRecord> all;
    // The files need bare records, while the kind texts in battles are used only for the listing
    // at the end.
    for (const DemoBattle& b : battles) all.push_back(b.record);
    Write(Join(dir, kor::kHostFileName), BattleFileBytes(all), std::to_string(all.size()) + " battles");
    for (int player = 1; player <= kor::kPlayerCount; ++player) {
        // A battle goes to the files of both owners, so one between players 2 and 5 lands in both,
        // and just once when a single player owns both sides. Records keep the host file's order,
        // and a player without battles still gets a file, built from an empty list.
        std::vector<kor::BattleRecord> own;
        for (const kor::BattleRecord& r : all)
            if (r.left.owner == player || r.right.owner == player) own.push_back(r);
        Write(Join(dir, kor::PlayerFileName(player)), BattleFileBytes(own),
              std::to_string(own.size()) + " battles of player " + std::to_string(player));
    }
    std::printf("\nbattles (in the host file's order):\n");
    for (size_t i = 0; i < battles.size(); ++i) {
        const kor::BattleRecord& r = battles[i].record;
        const std::string right = (r.right_is_planet == 1 ? "planet " : "") + Name(r.right.name);
        // The right column is 27 wide to hold "planet " (7 characters) and a full 20-character
        // name.
        std::printf("%3zu  %-20s (%2d) vs %-27s (%2d)  %s\n", i + 1, Name(r.left.name).c_str(), r.left.owner,
                    right.c_str(), r.right.owner, battles[i].kind);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // A file size limit that a file meets is a write that fails, told, with
    // its partial file removed.
    std::signal(SIGXFSZ, SIG_IGN);
    // Arguments are handled strictly in order, so --help or --version ends the run at once, but an
    // error in an earlier argument wins. Nothing is written until all of them have been read. Exit
    // status 2 marks a bad command line, 1 a failure while working.
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string dir, sheet;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::fputs(kUsage, stdout);
            return FinishStandardOutput();
        }
        if (args[i] == "--version") {
            std::printf("kordemo %s\n", KOR_VERSION);
            return FinishStandardOutput();
        }
        if (args[i] == "--contact-sheet") {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "kordemo: --contact-sheet needs a file name\n%s", kUsage);
                return 2;
            }
            // The next argument is taken as it stands, even when it starts with a dash; that is
            // how - can name standard output. A repeated option replaces the earlier name.
            sheet = args[++i];
            if (sheet.empty()) {
                std::fprintf(stderr, "kordemo: --contact-sheet needs a file name, not an empty one\n%s", kUsage);
                return 2;
            }
        } else if (!args[i].empty() && args[i][0] == '-') {
            // A lone - outside --contact-sheet also ends here, so it cannot serve as the
            // directory.
            std::fprintf(stderr, "kordemo: unknown option %s\n%s", args[i].c_str(), kUsage);
            return 2;
        } else if (dir.empty()) {
            // An empty argument leaves dir empty, so it counts as no directory given, and a later
            // argument can still fill it.
            dir = args[i];
        } else {
            std::fprintf(stderr, "kordemo: one directory only\n%s", kUsage);
            return 2;
        }
    }
    if (dir.empty() && sheet.empty()) {
        std::fprintf(stderr, "kordemo: no directory given\n%s", kUsage);
        return 2;
    }
    // Asked before any picture is drawn, so an unusable output name is reported as an argument
    // error. An empty answer means no problem was found.
    if (const std::string why = sheet.empty() ? "" : kor::OutputProblem(sheet); !why.empty()) {
        std::fprintf(stderr, "kordemo: --contact-sheet %s %s\n", sheet.c_str(), why.c_str());
        return 2;
    }
    try {
        // The contact sheet is a look at the demo's own pictures: it draws
        // and writes nothing else, whatever DIR holds.
        if (sheet.empty()) WriteDemo(dir);
        else WriteSheet(sheet);
    } catch (const kor::FatalError& e) {
        std::fprintf(stderr, "kordemo: %s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kordemo: %s\n", e.what());
        return 1;
    }
    // Printed lines may still sit in the buffer here, so a failure to deliver them turns an
    // otherwise good run into exit status 1.
    return FinishStandardOutput();
}
