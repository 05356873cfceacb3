#pragma once
// The files a player hands the page, as one game folder: which battle file
// the viewer shows (pair files merged as the viewer's start-up merges them,
// else a show, host or player file, else a single file of any name), which of
// the game's own files are missing, and every battle's result as korsim
// reports it.
#include <cstdint>
#include <string>
#include <vector>

namespace korweb {

struct GameFolder {
    std::string dir;                   // "/game/": the folder, ending in "/"
    std::string battle_file;           // the path of the battle file shown; empty: none
    int16_t count = 0;                 // its battles
    std::vector<std::string> warnings; // one for each game file missing or empty: it reads as zeros
    std::string error;                 // why there is nothing to show
};

// Chooses the battle file among `names` (the files given, as spelled) in `dir`.
GameFolder OpenGameFolder(const std::string& dir, const std::vector<std::string>& names);

// One battle of the list: korsim's JSON line and the page's row (JSON).
struct BattleSummary {
    std::string korsim_json;
    std::string row_json;
};

// Plays battle n headless, as korsim plays it, and sums it up.
BattleSummary SumUpBattle(const GameFolder& g, int32_t n);

}  // namespace korweb
