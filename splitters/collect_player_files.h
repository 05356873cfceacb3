#pragma once
// The gathering of pairplay: the records of the player files KOR1.DAT to
// KOR11.DAT collected into the scratch file "KOR.TMP".
#include <cstdint>
#include <ostream>
#include <string>

namespace kor {

// Writes into data_dir + "KOR.TMP" every record of player file n (n = 1 to 11,
// in this order; a missing file is skipped) whose two owners are both n or
// higher, in record order, and returns how many there are. The scratch file's
// count reads 0 until the gathering is complete. Stops with "Overflow" before
// writing any record when more than 32767 would be gathered. The player files
// are only read. A player file whose count claims more records than it holds
// is named in one line on `warnings`, when given; nothing else is printed.
int16_t CollectPlayerFiles(const std::string& data_dir, std::ostream* warnings = nullptr);

}  // namespace kor
