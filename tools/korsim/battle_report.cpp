// korsim's two forms of a battle's result: one JSON object per line, or one
// row of an aligned table.
#include "tools/korsim/battle_report.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "viewer/headless_show.h"

namespace korsim {

namespace {

using Json = nlohmann::ordered_json;  // keys in the order written

Json SideJson(const kor::Combatant& c, int16_t shield) {
    Json j;
    j["shield"] = shield;
    j["damage"] = c.damage;
    j["crew"] = c.crew;
    j["ammo"] = c.ammo;
    j["beam_type"] = c.beam_type;
    return j;
}

std::string Format(const char* fmt, auto... args) {
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

// UTF-8 text filled with blanks to `width` characters (bytes other than the
// continuation bytes 10xxxxxx each start one).
std::string PadRight(std::string text, size_t width) {
    size_t characters = 0;
    for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (characters < width) text.append(width - characters, ' ');
    return text;
}

// Battle number, both names and owners: the start of every row.
std::string RowStart(int32_t n, const kor::BattleRecord& b) {
    std::string right = kor::PlainName(b.right);
    if (b.right_is_planet == 1) right += " (planet)";
    return Format("%6d  %s %5d  %s %5d  ", n, PadRight(kor::PlainName(b.left), 20).c_str(), b.left.owner,
                  PadRight(right, 29).c_str(), b.right.owner);
}

}  // namespace

std::string JsonLine(int32_t n, const kor::Viewer& v) {
    const kor::BattleRecord& b = v.battle;
    Json j;
    j["battle"] = n;
    j["ticks"] = v.combat.tick;
    j["draws"] = v.combat.draws;
    j["left"] = SideJson(b.left, b.left_shield);
    j["right"] = SideJson(b.right, b.right_shield);
    j["result"] = kor::OutcomeText(v);  // the words of the table's Result column
    return j.dump();
}

std::string JsonErrorLine(int32_t n, const std::string& message) {
    Json j;
    j["battle"] = n;
    // Messages are the system's own words; any byte that is not UTF-8 is
    // replaced rather than stopping the report.
    j["error"] = message;
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string TableHeader() {
    return Format("%6s  %-20s %5s  %-29s %5s  %-30s %5s  %6s %6s %5s  %6s %6s %5s", "Battle", "Left", "Owner",
                  "Right", "Owner", "Result", "Tick", "Shield", "Damage", "Crew", "Shield", "Damage", "Crew");
}

std::string TableRow(int32_t n, const kor::Viewer& v) {
    const kor::BattleRecord& b = v.battle;
    return RowStart(n, b) + Format("%-30s %5d  %6d %6d %5d  %6d %6d %5d", kor::OutcomeText(v).c_str(),
                                   v.combat.tick, b.left_shield, b.left.damage, b.left.crew, b.right_shield,
                                   b.right.damage, b.right.crew);
}

std::string TableErrorRow(int32_t n, const kor::BattleRecord& battle, const std::string& message) {
    return RowStart(n, battle) + "error: " + message;
}

}  // namespace korsim
