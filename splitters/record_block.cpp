/*
 * Moves battle records between files and one contiguous byte buffer. Loading sizes the buffer from
 * the given count; storing derives the count from the buffer's size. Owners are read from the raw
 * bytes.
 */
#include "splitters/record_block.h"

#include <cstddef>
#include <cstring>
#include <span>
#include <string>

#include "common/fatal_error.h"

namespace kor {

void AddRecord(RecordBlock& b, const unsigned char* record) {
    b.bytes.insert(b.bytes.end(), record, record + kRecordSize);
}

int16_t OwnerOf(const unsigned char* record, Side s) {
    const std::size_t at = (s == LEFT ? offsetof(BattleRecord, left) : offsetof(BattleRecord, right)) +
                           offsetof(Combatant, owner);
    int16_t owner;
    // Copying bytes works whatever the record's alignment in the buffer.
    std::memcpy(&owner, record + at, sizeof owner);
    return owner;
}

RecordBlock ReadRecordBlock(const BattleFile& f, int16_t count) {
    RecordBlock b;
    // A negative count would become a huge size_t below.
    if (count <= 0) return b;
    b.bytes.resize(std::size_t(count) * kRecordSize);
    f.read_at(RecordOffset(1), b.bytes);
    return b;
}

void StoreRecordBlock(BattleFile& f, const RecordBlock& b) {
    const int32_t n = RecordCount(b);
    // Checked in 32 bits, since 32768 would not fit the int16_t cast below.
    if (n > kMaxCount) {
        throw FatalError("Overflow", f.path() + " (" + std::to_string(n) + " battles; a battle file holds at most " +
                                         std::to_string(kMaxCount) + ")");
    }
    if (n > 0) {
        // The old count may claim records that are about to be overwritten;
        // while they are, the file claims none.
        if (ReadCount(f) > 0) WriteCount(f, 0);
        f.write_at(RecordOffset(1), std::span<const unsigned char>(b.bytes));
    }
    // An empty block comes straight here, so only the count changes, to 0.
    WriteCount(f, int16_t(n));
}

}  // namespace kor
