// A battle and the weapon records it needs, in a link and back.
#include "viewer/odds/share_link.h"

#include <array>
#include <cstring>
#include <span>

#include "common/data_dir.h"
#include "common/fatal_error.h"
#include "viewer/combat/weapon_tables.h"

namespace kor::odds {

namespace {

// This is both the highest weapon type a link may name and the number of records in a rebuilt
// table.
constexpr int kWeaponTypes = 10;
// A character's place in this string is its 6-bit value, from A for 0 to _ for 63. Writing and
// reading both use it, so a changed order would make existing links unreadable.
constexpr const char* kBase64Url = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

uint32_t Crc32(std::span<const unsigned char> bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char b : bytes) {
        crc ^= b;
        // 0 - (crc & 1) is all ones when the lowest bit is set and 0 otherwise, so the polynomial
        // is mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Three bytes become four characters; a rest of two becomes three and a rest of one becomes two,
// with no padding signs. The single byte 1 gives the group 0x010000, whose top two 6-bit values
// are 0 and 16: "AQ".
std::string Base64Url(const std::vector<unsigned char>& bytes) {
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t group = uint32_t(bytes[i]) << 16;
        if (n > 1) group |= uint32_t(bytes[i + 1]) << 8;
        if (n > 2) group |= bytes[i + 2];
        for (size_t k = 0; k < n + 1; ++k) text += kBase64Url[(group >> (18 - 6 * k)) & 63];
    }
    return text;
}

std::vector<unsigned char> FromBase64Url(const std::string& text) {
    // A last group of one character carries 6 bits, too few for a byte, so no text written by
    // Base64Url has such a length.
    if (text.size() % 4 == 1) throw ShareLinkError{"the link is cut short"};
    std::vector<unsigned char> bytes;
    uint32_t group = 0;
    int bits = 0;
    for (const char c : text) {
        const char* at = std::strchr(kBase64Url, c);
        // strchr also finds the terminating null of the alphabet, so a null character in the text
        // needs its own test; it would otherwise count as the value 64.
        if (c == '\0' || at == nullptr)
            throw ShareLinkError{"the link holds a character that no link of this page has: \"" + std::string(1, c) +
                                 "\""};
        group = (group << 6) | uint32_t(at - kBase64Url);
        bits += 6;
        // Reading "AQ" gives 12 bits with the value 16: the upper eight make the byte 1, and the
        // four left over stay in `group` and are dropped at the end of the text.
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<unsigned char>(group >> bits));
            group &= (1u << bits) - 1;
        }
    }
    return bytes;
}

// The records lie one after another and types count from 1, so type 3 starts at twice `size`. The
// caller has to check the type first, as 0 would give a negative position.
std::vector<unsigned char> ReadWeaponRecord(const GameFiles& files, const char* name, int type, size_t size) {
    std::vector<unsigned char> bytes(size);
    OpenGameFile(files, name).read_at(int64_t{type - 1} * int64_t(size), bytes);
    return bytes;
}

bool IsAWeaponType(int16_t type) { return type >= 1 && type <= kWeaponTypes; }

// Reads the bytes of a link in order, refusing to read past their end.
class LinkReader {
public:
    // The reader keeps only a view, so the bytes must outlive it.
    explicit LinkReader(std::span<const unsigned char> bytes) : bytes_(bytes) {}
    std::span<const unsigned char> take(size_t n) {
        // at_ never passes the end, so the subtraction cannot wrap, whereas at_ + n could for a
        // huge n. A refused take leaves the position unchanged.
        if (bytes_.size() - at_ < n) throw ShareLinkError{"the link is cut short"};
        const auto part = bytes_.subspan(at_, n);
        at_ += n;
        return part;
    }
    bool at_end() const { return at_ == bytes_.size(); }

private:
    std::span<const unsigned char> bytes_;
    size_t at_ = 0;
};

// A count byte comes first, then for each record its type in one byte and its bytes. The map hands
// them out by ascending type, so the same battle always gives the same text.
void PutRecords(std::vector<unsigned char>& out, const std::map<int, std::vector<unsigned char>>& records) {
    out.push_back(static_cast<unsigned char>(records.size()));
    for (const auto& [type, bytes] : records) {
        out.push_back(static_cast<unsigned char>(type));
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
}

std::map<int, std::vector<unsigned char>> TakeRecords(LinkReader& in, size_t size) {
    std::map<int, std::vector<unsigned char>> records;
    const int count = in.take(1)[0];
    for (int k = 0; k < count; ++k) {
        const int type = in.take(1)[0];
        // A type outside 1 to 10 would make TableBytes write outside its table. As a repeated type
        // is refused too, at most ten records are taken, whatever the count byte says.
        if (type < 1 || type > kWeaponTypes || records.contains(type))
            throw ShareLinkError{"the link is damaged: it names weapon type " + std::to_string(type)};
        const auto bytes = in.take(size);
        records[type].assign(bytes.begin(), bytes.end());
    }
    return records;
}

// The table has the layout ReadWeaponRecord reads: type t at (t - 1) * size. Types that the battle
// did not bring along stay zero, and each record must be `size` bytes long.
std::vector<unsigned char> TableBytes(const std::map<int, std::vector<unsigned char>>& records, size_t size) {
    std::vector<unsigned char> table(kWeaponTypes * size, 0);
    for (const auto& [type, bytes] : records) std::memcpy(table.data() + (type - 1) * size, bytes.data(), size);
    return table;
}

}  // namespace

SharedBattle ShareBattle(const BattleRecord& record, const GameFiles& files) {
    SharedBattle s;
    s.record = record;
    // Two ships with the same weapon type share one entry, as the maps are keyed by type. A type
    // outside 1 to 10 has no record in the tables and is left out.
    for (const Combatant* c : {&record.left, &record.right}) {
        if (IsAWeaponType(c->beam_type))
            s.beams[c->beam_type] = ReadWeaponRecord(files, kBeamSpecFileName, c->beam_type, sizeof(BeamSpec));
        if (IsAWeaponType(c->torp_type))
            s.torpedoes[c->torp_type] = ReadWeaponRecord(files, kTorpSpecFileName, c->torp_type, sizeof(TorpSpec));
    }
    return s;
}

std::string ShareLinkText(const SharedBattle& battle) {
    std::vector<unsigned char> bytes{kShareLinkVersion};
    const RecordBytes record = EncodeRecord(battle.record);
    bytes.insert(bytes.end(), record.begin(), record.end());
    PutRecords(bytes, battle.beams);
    PutRecords(bytes, battle.torpedoes);
    // The checksum covers everything so far, the version byte included, and must be taken before
    // its own four bytes are added, lowest byte first.
    const uint32_t crc = Crc32(bytes);
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<unsigned char>(crc >> (8 * k)));
    return Base64Url(bytes);
}

SharedBattle ReadShareLink(const std::string& text) {
    if (text.empty()) throw ShareLinkError{"the link holds no battle"};
    const std::vector<unsigned char> bytes = FromBase64Url(text);
    // The shortest link has the version byte, the record, two count bytes of 0 and four checksum
    // bytes. This test must come before the version is read and before 4 is taken from the size.
    if (bytes.size() < 1 + sizeof(BattleRecord) + 2 + 4) throw ShareLinkError{"the link is cut short"};
    // The version is compared before the checksum, so that a link of another version is reported
    // as such and not as damaged.
    if (bytes[0] != kShareLinkVersion)
        throw ShareLinkError{"the link is of another version (" + std::to_string(bytes[0]) + ") than this page reads (" +
                             std::to_string(kShareLinkVersion) + ")"};
    const std::span<const unsigned char> body(bytes.data(), bytes.size() - 4);
    uint32_t crc = 0;
    for (int k = 0; k < 4; ++k) crc |= uint32_t(bytes[bytes.size() - 4 + k]) << (8 * k);
    if (Crc32(body) != crc) throw ShareLinkError{"the link is damaged or cut short: its checksum does not match"};

    LinkReader in(body.subspan(1));
    SharedBattle s;
    RecordBytes record;
    const auto record_bytes = in.take(record.size());
    std::copy(record_bytes.begin(), record_bytes.end(), record.begin());
    s.record = DecodeRecord(record);
    s.beams = TakeRecords(in, sizeof(BeamSpec));
    s.torpedoes = TakeRecords(in, sizeof(TorpSpec));
    // The reader's span leaves out the version byte and the checksum, so it must end exactly after
    // the torpedo records.
    if (!in.at_end()) throw ShareLinkError{"the link is damaged: it holds more than a battle"};
    return s;
}

std::vector<unsigned char> BeamTableBytes(const SharedBattle& battle) { return TableBytes(battle.beams, sizeof(BeamSpec)); }
std::vector<unsigned char> TorpedoTableBytes(const SharedBattle& battle) {
    return TableBytes(battle.torpedoes, sizeof(TorpSpec));
}

}  // namespace kor::odds
