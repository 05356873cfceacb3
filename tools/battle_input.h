#pragma once
// What korsim and korgif read before they play: the battle file FILE, opened
// for reading only, with its count and the battle numbers of the command
// line; and what must hold around the run before its first battle (the game
// files plain files, a TMPDIR that can take the private scratch file). Both
// tools open their input through here, so they take and refuse the same.
#include <cstdint>
#include <string>

#include "common/battle_file.h"
#include "tools/command_line.h"

namespace kor::tools {

struct BattleInput {
    BattleFile file;
    std::string name;   // as the user typed it
    int16_t count = 0;  // as the file says it; below 0 it holds no battles

    int16_t battles() const { return count < 0 ? int16_t(0) : count; }
};

// Opens FILE for reading only and reads its count. A file that cannot be
// read, or is no regular file (a directory, a named pipe, a device), is a
// UsageError "cannot read FILE: ...".
BattleInput OpenBattleInput(const std::string& name);

// A battle number of the input: decimal digits only, 1 to its count. `what`
// is the argument's name in the help (FIRST, N, ...). Any other text is a
// UsageError that says which battles the file holds.
int32_t BattleNumber(const BattleInput& input, const std::string& what, const std::string& text);

// Battle n of the input, read; a read that fails is a UsageError naming FILE.
BattleRecord ReadBattle(const BattleInput& input, int32_t n);

// The warnings of a run, each once on stderr before its first battle: a
// count that claims more battles than the file holds or is negative, and a
// game file that is missing or empty.
void WarnAboutInput(const char* tool, const BattleInput& input);

// What must hold before the first battle, else a UsageError that names it:
// no game file is a named pipe, a device or a socket, and, for a run whose
// pictures pass through a private scratch file, TMPDIR (or /tmp) can take
// one.
void CheckRunSurroundings(bool private_scratch_file);

}  // namespace kor::tools
