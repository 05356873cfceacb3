#pragma once
// What korsim prints for one battle: a JSON line or a row of the table.
#include <cstdint>
#include <string>

#include "viewer/viewer.h"

namespace korsim {

// {"battle": N, "ticks": T, "draws": D, "left": {...}, "right": {...}} from
// the viewer as the show left it.
std::string JsonLine(int32_t n, const kor::Viewer& v);
// {"battle": N, "error": MESSAGE}
std::string JsonErrorLine(int32_t n, const std::string& message);

std::string TableHeader();
std::string TableRow(int32_t n, const kor::Viewer& v);
// The row of a battle the viewer stopped on; the start of the row shows the
// battle as recorded.
std::string TableErrorRow(int32_t n, const kor::BattleRecord& battle, const std::string& message);

}  // namespace korsim
