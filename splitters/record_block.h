#pragma once
// Battle records held in memory as the bytes they have in a battle file. A
// splitter reads each source in one go into a block and writes each file it
// makes from one block, so a run costs a few reads and writes per file instead
// of an open-read-close for every record.
#include <cstdint>
#include <vector>

#include "common/battle_file.h"
#include "common/battle_record.h"

namespace kor {

constexpr int32_t kRecordSize = int32_t(sizeof(BattleRecord));

struct RecordBlock {
    std::vector<unsigned char> bytes;  // record 1 first, kRecordSize bytes each
};

inline int32_t RecordCount(const RecordBlock& b) { return int32_t(b.bytes.size() / kRecordSize); }

// The bytes of record k (1-based) of the block.
inline const unsigned char* RecordAt(const RecordBlock& b, int32_t k) {
    return b.bytes.data() + int64_t(k - 1) * kRecordSize;
}

// Adds a copy of the kRecordSize bytes at record to the end of the block.
void AddRecord(RecordBlock& b, const unsigned char* record);

// The owner of one side of the record whose bytes start at record.
int16_t OwnerOf(const unsigned char* record, Side s);

// Records 1 to count of an open battle file, read in one go; bytes beyond the
// end of the file are zeros, as every read of a battle file gives them.
RecordBlock ReadRecordBlock(const BattleFile& f, int16_t count);

// Makes the block records 1 to n of the open file and n its count. Whatever
// the file holds beyond record n stays in place, uncounted. The count on disk
// never claims a record that is not completely written: when the old count
// claims records, it is set to 0 before they are overwritten, and the new
// count is written only after the last record. Stops with "Overflow" before
// writing anything when the block holds more records than a count can say.
void StoreRecordBlock(BattleFile& f, const RecordBlock& b);

}  // namespace kor
