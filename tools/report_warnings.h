#pragma once
// The warnings of the tools that report on battles (korsim, korgif): told once
// per run on stderr, before the first battle, for what reads as zeros without
// a word from the viewer itself.
#include <iostream>
#include <string>

#include "common/battle_file.h"
#include "viewer/headless_show.h"

namespace kor::tools {

// One line for each game file that is missing or empty.
inline void WarnAboutGameFiles(const char* tool) {
    for (const std::string& warning : GameFileWarnings()) std::cerr << tool << ": warning: " << warning << "\n";
}

// A count that claims more battles than the file holds: the battles beyond
// its end read as zeros, as the viewer reads them.
inline void WarnAboutCount(const char* tool, const std::string& name, const BattleFile& f, int16_t count) {
    const std::string warning = CountBeyondFileWarning(name, f, count);
    if (!warning.empty()) std::cerr << tool << ": warning: " << warning << ", as in korview\n";
}

}  // namespace kor::tools
