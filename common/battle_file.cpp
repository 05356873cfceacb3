/*
 * Turns record numbers into byte positions and moves the count and the 100-byte records through
 * BinaryFile's positioned reads and writes. Nothing is cached between calls, and writing a record
 * leaves the count alone, so a caller that adds one must also write the count, as AppendRecord
 * does.
 */
#include "common/battle_file.h"

#include <algorithm>

#include "common/data_dir.h"
#include "common/fatal_error.h"

namespace kor {

BattleFile OpenBattleFile(const std::string& path) { return OpenBinaryFile(path, true); }

// An empty file counts 0, since read_at clears the buffer before reading. The word is signed:
// bytes FF FF give -1.
int16_t ReadCount(const BattleFile& f) {
    unsigned char b[2];
    f.read_at(0, b);
    return int16_t(uint16_t(b[0] | (b[1] << 8)));
}

RecordBytes ReadRecordBytes(const BattleFile& f, int32_t k) {
    RecordBytes b{};
    // Record 1 starts at offset 2; record 0 would give -98.
    if (k < 1) throw FatalError("Bad record number", f.path());
    f.read_at(RecordOffset(k), b);
    return b;
}

BattleRecord ReadRecord(const BattleFile& f, int32_t k) { return DecodeRecord(ReadRecordBytes(f, k)); }

void WriteCount(BattleFile& f, int16_t n) {
    const unsigned char b[2] = {static_cast<unsigned char>(uint16_t(n) & 0xFF),
                                static_cast<unsigned char>(uint16_t(n) >> 8)};
    f.write_at(0, b);
}

void WriteRecordBytes(BattleFile& f, int32_t k, const RecordBytes& b) {
    if (k < 1) throw FatalError("Bad record number", f.path());
    f.write_at(RecordOffset(k), b);
}

void WriteRecord(BattleFile& f, int32_t k, const BattleRecord& r) { WriteRecordBytes(f, k, EncodeRecord(r)); }

void CloseBattleFile(BattleFile& f) { f.close(); }

int32_t RecordsHeld(const BattleFile& f) {
    // A partial record at the end is dropped: 250 bytes give 248 / 100 = 2. An empty file gives -2
    // / 100, which truncates to 0.
    const int64_t records = (f.length() - 2) / 100;
    return records < 1 ? 0 : int32_t(std::min<int64_t>(records, kMaxCount));
}

std::string CountBeyondFileWarning(const std::string& name, const BattleFile& f, int16_t count) {
    if (count < 0) return name + " counts " + std::to_string(count) + " battles: a count below 0 reads as no battles";
    const int32_t held = RecordsHeld(f);
    if (count <= held) return {};
    const std::string missing = held + 1 == count ? "battle " + std::to_string(count) + " reads"
                                                  : "battles " + std::to_string(held + 1) + " to " +
                                                        std::to_string(count) + " read";
    return name + " counts " + std::to_string(count) + " battles but holds only " + std::to_string(held) + ": " +
           missing + " as zeros where the file ends";
}

void AppendRecord(const std::string& path, int32_t k, const BattleRecord& r) {
    if (k < 1) return;
    // Checked before opening, so a refused number creates no file. 32768 would wrap to -32768 in
    // the 16-bit count.
    if (k > kMaxCount) throw FatalError("Too many battles for one file (at most 32767)", ShownPath(path));
    BattleFile f = OpenBattleFile(path);
    WriteRecord(f, k, r);
    WriteCount(f, int16_t(k));
    CloseBattleFile(f);
}

}  // namespace kor
