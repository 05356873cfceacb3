// Choosing the battle file of a game folder, and the battle list's rows.
#include "web/game_folder.h"

#include <algorithm>
#include <cctype>

#include <dirent.h>

#include "common/battle_file.h"
#include "common/data_dir.h"
#include "common/fatal_error.h"
#include "viewer/headless_show.h"
#include "viewer/report/battle_report.h"
#include "viewer/startup.h"
#include "web/page_files.h"

namespace korweb {

namespace {

using kor::report::Json;

std::string Upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Whether the folder holds a pair file, in any spelling: the folder is read
// once and each of its names is looked for among the pairs' (not the other
// way round, which would read it again for every pair it lacks).
bool AnyPairFile(const std::string& dir) {
    std::vector<std::string> pairs;
    for (const kor::PlayerPair& p : kor::kPlayerPairs) pairs.push_back(Upper(kor::PairFileName(p.a, p.b)));
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return false;
    bool any = false;
    while (const dirent* e = ::readdir(d)) {
        any = std::find(pairs.begin(), pairs.end(), Upper(e->d_name)) != pairs.end() && kor::FileExists(dir + e->d_name);
        if (any) break;
    }
    ::closedir(d);
    return any;
}

// The battle file the viewer would show, or empty.
std::string ChooseBattleFile(GameFolder& g, const std::vector<std::string>& names) {
    // 1. Pair files, merged into the show file in pair order.
    if (AnyPairFile(g.dir)) {
        kor::Viewer merger;
        merger.data_dir = g.dir;
        kor::MergePairFiles(merger);
        return g.dir + kor::kShowFileWriteName;
    }
    // 2. A show file, the host file, a player file.
    std::vector<std::string> known{kor::kShowFileName, kor::kHostFileName};
    for (int p = 1; p <= kor::kPlayerCount; ++p) known.push_back(kor::PlayerFileName(p));
    for (const std::string& name : known)
        if (kor::FileExists(g.dir + name)) return g.dir + name;
    // 3. A single file that is none of the game's own (nor the pictures'
    // scratch file a viewer leaves behind): a battle file of any name.
    const std::string not_battles[] = {kor::kFontFileName, kor::kPictureFileName, kor::kBeamSpecFileName,
                                       kor::kTorpSpecFileName, Upper(kor::kPictureScratchFileName)};
    std::vector<std::string> others;
    for (const std::string& name : names) {
        if (std::find(std::begin(not_battles), std::end(not_battles), Upper(name)) == std::end(not_battles))
            others.push_back(name);
    }
    if (others.size() == 1) return g.dir + others.front();
    return {};
}

// Battle number, both sides: the start of every row.
Json RowStart(int32_t n, const kor::BattleRecord& b) {
    Json j;
    j["battle"] = n;
    j["left"] = kor::report::SideJson(b, kor::LEFT);
    j["right"] = kor::report::SideJson(b, kor::RIGHT);
    return j;
}

}  // namespace

GameFolder OpenGameFolder(const std::string& dir, const std::vector<std::string>& names) {
    GameFolder g;
    g.dir = dir;
    // The warnings name the files as the player gave them, without the folder.
    for (std::string w : kor::GameFileWarnings(dir)) g.warnings.push_back(w.starts_with(dir) ? w.substr(dir.size()) : w);
    try {
        g.battle_file = ChooseBattleFile(g, names);
        if (const auto on_disk = kor::ResolvePath(g.battle_file); on_disk && !g.battle_file.empty())
            g.battle_file = *on_disk;
        if (g.battle_file.empty()) {
            g.error = "No battle file among the files given (a show, pair, host or player file)";
            return g;
        }
        const std::string shown = g.battle_file.substr(dir.size());
        g.count = kor::ReadCount(kor::OpenReadOnlyFile(g.battle_file));
        if (g.count < 1) g.error = shown + " holds no battles";
    } catch (const kor::FatalError& e) {
        g.error = e.what();
    }
    if (!g.error.empty()) g.count = 0;
    return g;
}

BattleSummary SumUpBattle(const GameFolder& g, int32_t n) {
    const kor::BattleRecord record = kor::ReadRecord(kor::OpenReadOnlyFile(g.battle_file), n);
    BattleSummary s;
    Json row = RowStart(n, record);
    try {
        auto v = kor::StartHeadlessViewer(record, g.count, PageGameFiles(g.dir));
        kor::PlayHeadless(*v);
        s.korsim_json = kor::report::JsonLine(n, *v);
        row["result"] = kor::report::OutcomeText(*v);
        row["ticks"] = v->combat.tick;
    } catch (const kor::FatalError& e) {
        s.korsim_json = kor::report::JsonErrorLine(n, record, e.message);
        row["error"] = e.message;
    }
    s.row_json = kor::report::Dump(row);
    return s;
}

}  // namespace korweb
