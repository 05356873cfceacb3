#pragma once
// A whole battle file as bytes, in the layout battle_file.h reads and writes:
// the 16-bit count, then the records one after the other. For sample files,
// fuzzing, benchmarks and tests; the programs themselves go through
// BattleFile.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/battle_file.h"

namespace kor {

// The count as given (it may claim more or fewer records than follow), then
// the records as they stand.
inline std::vector<unsigned char> BattleFileBytes(int16_t count, const std::vector<BattleRecord>& records) {
    std::vector<unsigned char> out(size_t(RecordOffset(int32_t(records.size()) + 1)), 0);
    out[0] = static_cast<unsigned char>(uint16_t(count) & 0xFF);
    out[1] = static_cast<unsigned char>(uint16_t(count) >> 8);
    for (size_t i = 0; i < records.size(); ++i) {
        const RecordBytes b = EncodeRecord(records[i]);
        std::copy(b.begin(), b.end(), out.begin() + RecordOffset(int32_t(i) + 1));
    }
    return out;
}

// A battle file whose count is the number of its records.
inline std::vector<unsigned char> BattleFileBytes(const std::vector<BattleRecord>& records) {
    return BattleFileBytes(int16_t(records.size()), records);
}

}  // namespace kor
