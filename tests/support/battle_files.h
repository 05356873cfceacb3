#pragma once
// Battle records and battle files for the tests, all built in code. Whole
// battles come from the one battle builder the demo kit, the fuzz seeds and
// the benchmarks use as well (common/battle_builder.h):
//   Duel(seed, Ship("Left ship", 1, 0, 5, 99, 100).beams(4, 4).torps(3, 2, 30), ...)
#include <cstdint>
#include <vector>

#include "common/battle_builder.h"
#include "common/battle_file_bytes.h"
#include "common/battle_record.h"
#include "tests/support/scratch_files.h"

namespace kor::test {

// A record whose every byte depends on tag, with the two owners set; a
// 20-character name with no fill, so any change or shift of bytes shows.
inline BattleRecord MakeRecord(int16_t left_owner, int16_t right_owner, int tag) {
    RecordBytes b;
    for (int i = 0; i < 100; ++i) b[size_t(i)] = static_cast<unsigned char>(tag * 37 + i * 11 + 1);
    BattleRecord r = DecodeRecord(b);
    r.left.owner = left_owner;
    r.right.owner = right_owner;
    return r;
}

inline Bytes RecordBytesOf(const BattleRecord& r) {
    const RecordBytes b = EncodeRecord(r);
    return Bytes(b.begin(), b.end());
}

// A battle file: the count word, then the records as they stand.
using kor::BattleFileBytes;

inline Bytes CountBytes(int16_t count) { return BattleFileBytes(count, {}); }

}  // namespace kor::test
