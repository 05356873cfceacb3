#pragma once
// Battle files: a 16-bit record count at byte position 1 and record k at byte
// position (k - 1) * 100 + 3. Player files, the host file, the scratch file,
// pair files and the show file all have this layout.
#include <cstdint>
#include <string>

#include "common/battle_record.h"
#include "common/binary_file.h"

namespace kor {

constexpr int kMaxCount = 32767;

using BattleFile = BinaryFile;

inline int64_t RecordOffset(int32_t k) { return int64_t(k - 1) * 100 + 2; }

BattleFile OpenBattleFile(const std::string& path);  // created empty when missing
int16_t ReadCount(const BattleFile& f);
BattleRecord ReadRecord(const BattleFile& f, int32_t k);
RecordBytes ReadRecordBytes(const BattleFile& f, int32_t k);
void WriteCount(BattleFile& f, int16_t n);
void WriteRecord(BattleFile& f, int32_t k, const BattleRecord& r);
void WriteRecordBytes(BattleFile& f, int32_t k, const RecordBytes& b);
void CloseBattleFile(BattleFile& f);

// How many whole records the file holds after its count (0 when it is
// shorter than one record).
int32_t RecordsHeld(const BattleFile& f);

// When `count` claims more records than the file holds, the warning that says
// so: "NAME counts 5 battles but holds only 0: battles 1 to 5 read as zeros
// where the file ends" ("battle 5 reads" for one); for a negative count,
// "NAME counts -3 battles: a count below 0 reads as no battles". Empty
// otherwise. Every program of the system still reads the file so: the
// battles beyond the end as zeros, a negative count as none.
std::string CountBeyondFileWarning(const std::string& name, const BattleFile& f, int16_t count);

// Makes the record number k of the file and k its count, in one
// open-write-close cycle; nothing for k below 1. The record is written before
// the count, so an interrupted append never leaves a count that claims a
// record not yet in place.
void AppendRecord(const std::string& path, int32_t k, const BattleRecord& r);

}  // namespace kor
