#pragma once
// A battle in a link: its record (with any what-if edits) and the records of
// the weapon tables its show reads, as text for the address after "#b=".
//
// The bytes: a version byte (1); the 100-byte record; the beam records, a
// count byte and for each its type byte and 36 bytes; the torpedo records
// the same with 38 bytes each; and a CRC-32 of everything before it, four
// bytes little-endian. The text is those bytes in base64url, unpadded.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/battle_record.h"
#include "common/game_files.h"

namespace kor::odds {

constexpr unsigned char kShareLinkVersion = 1;

struct SharedBattle {
    BattleRecord record = ZeroRecord();
    // The weapon records the show reads, by type (1 to 10).
    std::map<int, std::vector<unsigned char>> beams, torpedoes;
};

// The record and the weapon records its show reads (each side's beam and
// torpedo type from 1 to 10), read from `files` as a show reads them.
SharedBattle ShareBattle(const BattleRecord& record, const GameFiles& files);

std::string ShareLinkText(const SharedBattle& battle);

// A link that is damaged or cut short.
struct ShareLinkError {
    std::string message;
};
// Throws ShareLinkError for anything but the text ShareLinkText made.
SharedBattle ReadShareLink(const std::string& text);

// The weapon table files of the shared battle: each record at its place,
// every other record zero.
std::vector<unsigned char> BeamTableBytes(const SharedBattle& battle);
std::vector<unsigned char> TorpedoTableBytes(const SharedBattle& battle);

}  // namespace kor::odds
