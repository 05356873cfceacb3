#pragma once
// One battle's report, in every form the tool set gives it: the outcome in
// words, a JSON line and a row of the table, with the combatants' names in
// UTF-8. korsim prints them; the web player hands the same lines to its page.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "common/battle_record.h"
#include "viewer/viewer.h"

namespace kor::report {

using Json = nlohmann::ordered_json;  // keys in the order written

// The result words of a show that stopped on a viewer error.
inline constexpr const char* kErrorResult = "error";

// The characters a table may use: UTF-8, or plain ASCII where the reader's
// character set is not UTF-8.
enum class Charset { kUtf8, kAscii };

// The end of a show in words: which sides were destroyed (damage at the
// side's limit) or captured (a ship's crew lost), or "tick limit".
std::string OutcomeText(const Viewer& v);

// A combatant's name as plain text, in UTF-8: the name's bytes are
// characters of code page 437; trailing blanks and zero bytes are dropped,
// and control codes (below 32, and 127) are shown as "?".
std::string PlainName(const Combatant& c);
// The same for a table in `charset`: in ASCII every other character is "?" too.
std::string ShownName(const Combatant& c, Charset charset);

// Who fought on a side, as every JSON line names them: {"name": UTF-8,
// "owner": N}, and for the right side "planet": true or false.
Json SideJson(const BattleRecord& b, Side side);
// A show that stopped on a viewer error, the same in every JSON line that
// tells one: {"result": "error", "error": MESSAGE}.
Json ErrorJson(const std::string& message);
// One line of JSON. Names and messages are the system's own bytes; any byte
// that is not UTF-8 is replaced rather than stopping the report.
std::string Dump(const Json& j);

// {"battle": N, "ticks": T, "draws": D, "left": {SideJson, "shield",
// "damage", "crew", "ammo", "beam_type"}, "right": {...}, "result": WORDS}
// from the viewer as the show left it.
std::string JsonLine(int32_t n, const Viewer& v);
// {"battle": N, "left": SideJson, "right": SideJson, "result": "error",
// "error": MESSAGE} for a show that stopped on a viewer error.
std::string JsonErrorLine(int32_t n, const BattleRecord& battle, const std::string& message);

// Battle, Left, Owner, Right, Owner, Result, Tick, then shield, damage and
// crew of each side.
std::string TableHeader();
std::string TableRow(int32_t n, const Viewer& v, Charset charset);
// The row of a battle the viewer stopped on; the start of the row shows the
// battle as recorded.
std::string TableErrorRow(int32_t n, const BattleRecord& battle, const std::string& message, Charset charset);

}  // namespace kor::report
