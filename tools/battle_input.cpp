/*
 * Turns the battle file and the battle numbers a user typed into checked values, and reports what
 * it refuses as a UsageError naming what is at fault. OpenBattleInput comes first: its BattleInput
 * carries the open file, the name and the count that the later steps share. ReadBattle itself
 * checks no range and hands n straight on, so numbers go through BattleNumber first.
 */
#include "tools/battle_input.h"

#include "common/binary_file.h"
#include "common/fatal_error.h"
#include "common/game_files.h"
#include "tools/report_warnings.h"

namespace kor::tools {

BattleInput OpenBattleInput(const std::string& name) {
    BattleInput input;
    input.name = name;
    try {
        input.file = OpenReadOnlyFile(name);
        input.count = ReadCount(input.file);
    } catch (const FatalError& e) {
        throw UsageError{"cannot read " + name + ": " + e.what()};
    }
    return input;
}

int32_t BattleNumber(const BattleInput& input, const std::string& what, const std::string& text) {
    const int16_t count = input.battles();
    const std::string holds = count < 1 ? std::string("the file holds no battles")
                                        : "the file holds battles 1 to " + std::to_string(count);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        throw UsageError{what + " must be a battle number, not \"" + text + "\": " + holds};
    // Any run of digits is a number; one of more digits than a count has is
    // beyond every file.
    const std::string digits = text.substr(std::min(text.find_first_not_of('0'), text.size() - 1));
    // Leading zeros are gone by here: 0000012 gives 12, and 000 keeps one digit and gives 0, which
    // the range check refuses. The length test keeps std::stoi from throwing on a number too large
    // for an int.
    const int32_t n = digits.size() > 5 ? kMaxCount + 1 : std::stoi(digits);
    if (n < 1 || n > count) throw UsageError{what + " " + text + " is out of range: " + holds};
    return n;
}

BattleRecord ReadBattle(const BattleInput& input, int32_t n) {
    try {
        return ReadRecord(input.file, n);
    } catch (const FatalError& e) {
        throw UsageError{"cannot read " + input.name + ": " + e.what()};
    }
}

void WarnAboutInput(const char* tool, const BattleInput& input) {
    WarnAboutGameFiles(tool);
    WarnAboutCount(tool, input.name, input.file, input.count);
}

void CheckRunSurroundings(bool private_scratch_file) {
    for (const std::string& line : IrregularGameFiles(GameFilesIn({})))
        throw UsageError{line + ": the game files must be plain files to read"};
    // A run without a scratch file ends here, so an unusable TMPDIR does not stop it.
    if (!private_scratch_file) return;
    if (const std::string why = PrivateFileProblem(); !why.empty())
        throw UsageError{"TMPDIR " + PrivateFileDirectory() + " cannot take a private scratch file (" + why +
                         "); set TMPDIR to a directory that can be written, or unset it"};
}

}  // namespace kor::tools
