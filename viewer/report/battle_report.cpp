// A battle's report: the outcome, the names, a JSON line, a row of the table.
#include "viewer/report/battle_report.h"

#include <cstdio>
#include <string_view>

#include "viewer/combat/combat_show.h"
#include "viewer/screen/screen_surface.h"
#include "viewer/text/utf8.h"

namespace kor::report {

namespace {

// The state a side ended in, after SideJson's names.
Json EndStateJson(const BattleRecord& b, Side side) {
    const Combatant& c = SideOf(b, side);
    Json j = SideJson(b, side);
    // The shields are fields of the record itself, not of the Combatant, so the side has to be
    // chosen here.
    j["shield"] = side == LEFT ? b.left_shield : b.right_shield;
    j["damage"] = c.damage;
    j["crew"] = c.crew;
    j["ammo"] = c.ammo;
    j["beam_type"] = c.beam_type;
    return j;
}

// The arguments go through C varargs, so strings must be passed as c_str(). Anything past 511
// bytes is cut, so text of unknown length is better appended outside, as TableErrorRow does with
// its message.
std::string Format(const char* fmt, auto... args) {
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

// UTF-8 text filled with blanks to `width` characters (bytes other than the
// continuation bytes 10xxxxxx each start one).
std::string PadRight(std::string text, size_t width) {
    // printf widths count bytes, which would push later columns left after a letter such as é, two
    // bytes in UTF-8. Counting characters keeps them in line. Longer text is not cut.
    size_t characters = 0;
    for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (characters < width) text.append(width - characters, ' ');
    return text;
}

// Battle number, both names and owners: the start of every row.
std::string RowStart(int32_t n, const BattleRecord& b, Charset charset) {
    std::string right = ShownName(b.right, charset);
    if (b.right_is_planet == 1) right += " (planet)";
    // The right column's 29 is the left's 20 plus the 9 characters of " (planet)". TableHeader
    // repeats these widths and must change with them.
    return Format("%6d  %s %5d  %s %5d  ", n, PadRight(ShownName(b.left, charset), 20).c_str(), b.left.owner,
                  PadRight(right, 29).c_str(), b.right.owner);
}

}  // namespace

// An empty fate means the side still fights, so the tick limit counts only when neither side has
// fallen. Equal fates become "both ...", and mixed ones name the left first. ParseWant accepts
// these exact words through ResultWords, so a change of wording must be made in both.
std::string OutcomeText(const Viewer& v) {
    auto fate = [&](Side side) -> std::string_view {
        switch (FateOf(v, side)) {
            case SideFate::destroyed: return "destroyed";
            case SideFate::captured: return "captured";
            case SideFate::fights_on: break;
        }
        return {};
    };
    const std::string_view left = fate(LEFT), right = fate(RIGHT);
    if (left.empty() && right.empty()) return v.combat.tick >= kTickLimit ? "tick limit" : "stopped";
    if (left == right) return "both " + std::string(left);
    if (right.empty()) return "left " + std::string(left);
    if (left.empty()) return "right " + std::string(right);
    return "left " + std::string(left) + ", right " + std::string(right);
}

std::string PlainName(const Combatant& c) {
    // The view takes the array's full size, so the name needs no closing zero. Blanks and zeros
    // are dropped only from the end; a zero inside the name becomes '?' below.
    std::string_view name(c.name, sizeof c.name);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);
    std::string out;
    for (const char byte : name) {
        const auto code = static_cast<unsigned char>(byte);
        if (code < 0x20 || code == 0x7F)
            out += '?';
        else
            AppendUtf8(out, UnicodeOfCp437(code));
    }
    return out;
}

// Works on the UTF-8 from PlainName, so for ASCII each character beyond it must shrink to a single
// '?'. Only its lead byte writes one and its continuation bytes are dropped.
std::string ShownName(const Combatant& c, Charset charset) {
    std::string name = PlainName(c);
    if (charset == Charset::kAscii) {
        std::string ascii;
        for (const char byte : name) {
            const auto code = static_cast<unsigned char>(byte);
            if (code < 0x80) ascii += byte;
            else if ((code & 0xC0) != 0x80) ascii += '?';  // the lead byte of one character
        }
        name = ascii;
    }
    return name;
}

Json SideJson(const BattleRecord& b, Side side) {
    const Combatant& c = SideOf(b, side);
    Json j;
    j["name"] = PlainName(c);
    j["owner"] = c.owner;
    // Only the right side can be a planet, so the left object has no such key.
    if (side == RIGHT) j["planet"] = b.right_is_planet == 1;
    return j;
}

Json ErrorJson(const std::string& message) { return Json{{"result", kErrorResult}, {"error", message}}; }

// With the replace handler, bytes that are not valid UTF-8, as an error message might hold, become
// U+FFFD instead of making dump throw. The indent of -1 keeps it all on one line.
std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string JsonLine(int32_t n, const Viewer& v) {
    const BattleRecord& b = v.battle;
    Json j;
    j["battle"] = n;
    j["ticks"] = v.combat.tick;
    j["draws"] = v.combat.draws;
    j["left"] = EndStateJson(b, LEFT);
    j["right"] = EndStateJson(b, RIGHT);
    j["result"] = OutcomeText(v);  // the words of the table's Result column
    return Dump(j);
}

// Gives names and owners but no ticks, draws or end state. The "result" key is there as in
// JsonLine, so a reader can tell the two kinds of line apart by it.
std::string JsonErrorLine(int32_t n, const BattleRecord& battle, const std::string& message) {
    Json j;
    j["battle"] = n;
    j["left"] = SideJson(battle, LEFT);
    j["right"] = SideJson(battle, RIGHT);
    j.update(ErrorJson(message));
    return Dump(j);
}

std::string TableHeader() {
    // The result column's 30 characters just fit the longest outcome, "left destroyed, right
    // captured".
    return Format("%6s  %-20s %5s  %-29s %5s  %-30s %5s  %6s %6s %5s  %6s %6s %5s", "Battle", "Left", "Owner",
                  "Right", "Owner", "Result", "Tick", "Shield", "Damage", "Crew", "Shield", "Damage", "Crew");
}

std::string TableRow(int32_t n, const Viewer& v, Charset charset) {
    const BattleRecord& b = v.battle;
    // These widths follow the header's from the Result column on; RowStart covers the columns
    // before it.
    return RowStart(n, b, charset) + Format("%-30s %5d  %6d %6d %5d  %6d %6d %5d", OutcomeText(v).c_str(),
                                            v.combat.tick, b.left_shield, b.left.damage, b.left.crew,
                                            b.right_shield, b.right.damage, b.right.crew);
}

std::string TableErrorRow(int32_t n, const BattleRecord& battle, const std::string& message, Charset charset) {
    return RowStart(n, battle, charset) + "error: " + message;
}

}  // namespace kor::report
