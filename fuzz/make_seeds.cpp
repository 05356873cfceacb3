// Writes the seed inputs of every fuzz target, all made by our own code:
//
//   fuzz_make_seeds DIR
//
// makes DIR/<target>/ for each target and fills it with a few inputs in that
// target's input layout (see the comment at the top of each fuzz_*.cpp). The
// committed corpus fuzz/corpus/ is this program's output; the fuzz script runs
// it afresh so the fuzzers always start from seeds the current code makes.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/battle_builder.h"
#include "common/battle_file_bytes.h"
#include "common/battle_record.h"
#include "fuzz/fuzz_support.h"
#include "viewer/odds/share_link.h"
#include "viewer/pictures/picture_codec.h"

namespace {

using kor::fuzz::Bytes;
using kor::fuzz::PutWord;

// Set by main before the first seed is written; Seed builds each path from it.
std::filesystem::path g_out;

// A seed of the same name is replaced, but nothing is deleted, so a seed dropped from this program
// stays in a DIR that already held it.
void Seed(const std::string& target, const std::string& name, const Bytes& bytes) {
    const std::filesystem::path dir = g_out / target;
    std::filesystem::create_directories(dir);
    kor::fuzz::WriteHostFile((dir / name).string(), bytes);
}

void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

Bytes Word(int16_t v) {
    Bytes b;
    PutWord(b, 0, v);
    return b;
}

// Copies by length, so a zero byte inside the text is kept.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// ---- battle files ----

// A record whose bytes all depend on the tag, with the two owners set.
kor::BattleRecord TaggedRecord(int16_t left_owner, int16_t right_owner, int tag) {
    kor::RecordBytes b;
    // The sum wraps modulo 256. With tag 1 the bytes start 38, 49, 60; the next tag shifts each by
    // 37, and as 37 is odd, no two tags less than 256 apart give the same bytes.
    for (int i = 0; i < 100; ++i) b[size_t(i)] = uint8_t(tag * 37 + i * 11 + 1);
    kor::BattleRecord r = kor::DecodeRecord(b);
    r.left.owner = left_owner;
    r.right.owner = right_owner;
    return r;
}

struct Owners {
    int16_t left, right;
};

// The count goes into the file as given and need not match the number of records, which is how the
// seeds with wrong counts are made. The tag rises by one per record, so each record in a file
// differs even between equal owners.
Bytes BattleFile(int16_t count, const std::vector<Owners>& owners, int tag) {
    std::vector<kor::BattleRecord> records;
    for (const Owners& o : owners) records.push_back(TaggedRecord(o.left, o.right, tag++));
    return kor::BattleFileBytes(count, records);
}
Bytes BattleFile(const std::vector<Owners>& owners, int tag) { return BattleFile(int16_t(owners.size()), owners, tag); }

using kor::fuzz::PairName;
using kor::fuzz::PlayerName;

// Three fixed bytes open a section, then one byte packs the name number, the case and the
// directory flag. The show file (2) as a directory in the other case gives 2 + 69 = 71, and 71 * 2
// + 1 = 143. The tag must stay below 128 to fit, so a name in the other case can be numbered 58 at
// most.
Bytes Section(int name, bool directory, bool other_case, const Bytes& content = {}) {
    const int tag = name + (other_case ? kor::fuzz::kBattleFileNames : 0);
    Bytes out{0xFE, 'K', 'F', uint8_t((tag << 1) | (directory ? 1 : 0))};
    Append(out, content);
    return out;
}

// The starting tags are spaced so that no two records made here share one, which keeps a record
// recognisable wherever it ends up. Keep the ranges apart when adding files: a file of nine
// records from tag 110 uses 110 to 118.
void BattleFileSeeds() {
    // Holds one pair in both orders (3 and 7), equal owners (4 and 4), and owners 0 and 12, which
    // lie just outside players 1 to 11.
    const std::vector<Owners> mixed = {{3, 7}, {7, 3}, {2, 5}, {4, 4}, {0, 1}, {12, 1}, {1, 11}, {10, 11}, {5, 2}};
    std::vector<Owners> twelve(12, Owners{2, 5});
    twelve.push_back({5, 2});

    // The first byte is 0 in the host seeds and 1 in the players seeds; the file bytes and
    // sections follow it.
    Bytes host{0};
    Append(host, BattleFile(mixed, 1));
    Seed("battle_files", "host-mixed", host);

    Bytes host12{0};
    Append(host12, BattleFile(twelve, 20));
    Seed("battle_files", "host-twelve-of-one-pair", host12);

    Bytes negative{0};
    // The count says -1 although two records follow.
    Append(negative, BattleFile(-1, {{1, 2}, {3, 4}}, 40));
    Seed("battle_files", "host-negative-count", negative);

    Bytes overlong{0};
    // The count promises 200 records where the file ends after three.
    Append(overlong, BattleFile(200, {{1, 2}, {6, 9}, {9, 6}}, 50));
    Seed("battle_files", "host-count-beyond-end", overlong);

    Bytes truncated{0};
    // The count still says 3 after the cut, so the last record is promised but incomplete.
    Bytes t = BattleFile({{1, 2}, {3, 4}, {5, 6}}, 60);
    t.erase(t.end() - 30, t.end());  // the last record loses its right owner
    Append(truncated, t);
    Seed("battle_files", "host-truncated", truncated);

    Seed("battle_files", "host-missing", Bytes{0});

    // An earlier run left longer pair and show files, one in the other case.
    Bytes leftovers{0};
    Append(leftovers, BattleFile({{1, 2}, {2, 1}}, 70));
    // Five old records stand where the new host file has two battles for this pair, so leftovers
    // at the end would show if the old file were not cut.
    Append(leftovers, Section(PairName(1, 2), false, true, BattleFile({{1, 2}, {1, 2}, {1, 2}, {2, 1}, {1, 2}}, 80)));
    Append(leftovers, Section(PairName(4, 9), false, false, BattleFile({{4, 9}}, 90)));
    Append(leftovers,
           Section(kor::fuzz::kShowName, false, true, BattleFile(std::vector<Owners>(8, Owners{3, 3}), 100)));
    Seed("battle_files", "host-over-earlier-run", leftovers);

    // Directories where the programs want files.
    Bytes in_the_way{0};
    Append(in_the_way, BattleFile(mixed, 110));
    // The mixed host file has battles between 3 and 7, so this directory sits on a name that its
    // battles call for.
    Append(in_the_way, Section(PairName(3, 7), true, false));
    Seed("battle_files", "host-pair-name-taken", in_the_way);

    Bytes show_taken{0};
    Append(show_taken, BattleFile(mixed, 120));
    Append(show_taken, Section(kor::fuzz::kShowName, true, true));
    Seed("battle_files", "host-show-name-taken", show_taken);

    Bytes host_taken{0};
    // No host bytes come before the first section here, as the host name itself is to be a
    // directory.
    Append(host_taken, Section(kor::fuzz::kHostName, true, false));
    Append(host_taken, Section(PairName(2, 3), false, false, BattleFile({{2, 3}}, 130)));
    Seed("battle_files", "host-name-taken", host_taken);

    // pairplay: a battle in both players' files, one only in the higher one's,
    // one between two higher players, equal owners, and a missing file.
    Bytes players{1};
    Append(players, Section(PlayerName(1), false, false, BattleFile({{1, 4}, {4, 1}, {2, 3}}, 140)));
    Append(players, Section(PlayerName(4), false, true, BattleFile({{1, 4}, {4, 4}, {2, 4}, {4, 6}}, 150)));
    Append(players, Section(PlayerName(2), false, false, BattleFile({{5, 9}, {0, 2}}, 160)));
    Append(players, Section(PlayerName(11), false, false, BattleFile({{11, 10}, {11, 11}}, 170)));
    // A negative count again, this time in a player's file that does hold a record.
    Append(players, Section(PlayerName(7), false, false, BattleFile(-5, {{7, 8}}, 180)));
    Seed("battle_files", "players-mixed", players);

    Bytes scratch_taken{1};
    Append(scratch_taken, Section(PlayerName(3), false, false, BattleFile({{3, 4}}, 190)));
    Append(scratch_taken, Section(kor::fuzz::kPlayerScratchName, true, false));
    Seed("battle_files", "players-scratch-name-taken", scratch_taken);

    Bytes player_dir{1};
    Append(player_dir, Section(PlayerName(1), true, false));
    Append(player_dir, Section(PlayerName(2), false, false, BattleFile({{2, 3}, {3, 2}}, 200)));
    // Six old records fill the scratch file, more than the two in player 2's file, while player
    // 1's name is a directory.
    Append(player_dir, Section(kor::fuzz::kPlayerScratchName, false, false,
                               BattleFile(std::vector<Owners>(6, Owners{1, 2}), 210)));
    Seed("battle_files", "players-over-old-scratch", player_dir);
}

// ---- draw strings ----

Bytes DrawInput(int16_t x, int16_t y, int colour, const std::string& s) {
    Bytes out = Word(x);
    Append(out, Word(y));
    out.push_back(uint8_t(colour));
    Append(out, Text(s));
    return out;
}

void DrawStringSeeds() {
    const std::vector<std::string> viewer_strings = {
        "c11u20f10g10", "c0u20f10g10", "c14u20g10f10", "c11u6g3f3", "c14u6f3g3",
        "c14nu15nd15nr15nl15ne10nf10ng10nh10", "c12nu7nd7nl7nr7c15ne3nf3ng3nh3", "c0nu7nd7nl7nr7ne3nf3ng3nh3",
        "c12ne5nf5ng5nh5c15nu3nd3nl3nr3",
    };
    // Names come from the position in the list, viewer-1 to viewer-9, so a string inserted in the
    // middle renames the seeds after it.
    int i = 0;
    for (const std::string& s : viewer_strings) Seed("draw_string", "viewer-" + std::to_string(++i), DrawInput(100, 100, 15, s));
    Seed("draw_string", "edge-top-left", DrawInput(0, 0, 3, "c14nu15nd15nr15nl15ne10nf10ng10nh10"));
    // 639, 479 is the last pixel of the 640 x 480 screen.
    Seed("draw_string", "edge-bottom-right", DrawInput(639, 479, 3, "c11u20f10g10"));
    // The pen starts at both ends of the 16-bit range, and 40000 is itself more than a signed word
    // holds.
    Seed("draw_string", "far-off-pen", DrawInput(32767, -32768, 9, "c9h40000e40000r1"));
    Seed("draw_string", "upper-case", DrawInput(320, 240, 5, "C12NU7ND7NL7NR7"));
    Seed("draw_string", "no-colour-number", DrawInput(320, 240, 5, "cu5"));
    Seed("draw_string", "not-a-command", DrawInput(320, 240, 5, "c4u5x3"));
    // Both numbers are too large for 32 bits, so reading the digits must cope with overflow.
    Seed("draw_string", "huge-number", DrawInput(320, 240, 5, "c99999999999u99999999999999"));
}

// ---- font and labels ----

Bytes FontInput(int16_t x, int16_t y, int colour, int frame, const Bytes& font, const std::string& text) {
    Bytes out = Word(x);
    Append(out, Word(y));
    // Colour in bits 0 to 3, frame kind in bits 4 and 5: colour 12 with frame 2 gives 12 + 32 =
    // 44.
    out.push_back(uint8_t((colour & 15) | (frame & 3) << 4));
    // The target takes this length modulo 8192, so the font must be shorter than that; otherwise
    // part of it would be read as label text.
    Append(out, Word(int16_t(font.size())));
    Append(out, font);
    Append(out, Text(text));
    return out;
}

void FontSeeds() {
    const Bytes font = kor::fuzz::MakeFont();
    Seed("font", "title", FontInput(180, 10, 14, 0, font, "KOR ( Clashreel )"));
    Seed("font", "framed-legend", FontInput(10, 450, 12, 2, font, "< P = Play >"));
    Seed("font", "one-character", FontInput(300, 200, 11, 2, font, "W"));
    // The loader must treat the bytes missing after the first 700 as zeros.
    Seed("font", "short-file", FontInput(50, 50, 15, 2, Bytes(font.begin(), font.begin() + 700), "Short font"));
    Seed("font", "empty-file", FontInput(50, 50, 15, 2, {}, "No letters"));
    Bytes longer = font;
    // The loader is to ignore bytes beyond 3072; FF there would show as ink if it did not.
    longer.resize(3500, 0xFF);
    // Codes 127 and 128 are the last with a glyph; 129, 31, 1 and 0 have none. The zero is added
    // as a character because a string built from a literal would end before it.
    Seed("font", "long-file", FontInput(50, 50, 15, 2, longer, std::string("codes \x7F\x80\x81\x1F\x01 ") + '\0'));
    Seed("font", "off-screen", FontInput(-30, 470, 9, 2, font, "Falls off the edge of the screen"));
    Seed("font", "empty-text", FontInput(5, 5, 9, 2, font, ""));
}

// ---- pictures ----

Bytes PictureRecord(int w, int h, const std::array<kor::ColourTriple, 5>& colours) {
    std::vector<uint8_t> attrs(size_t(w) * size_t(h));
    // Attributes run 0 to 5, the background and the picture's five colours, and each row starts
    // two further on: row 1 reads 2, 3, 4, 5, 0, 1. Neighbouring pixels therefore differ, so a
    // shifted row or column shows.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) attrs[size_t(y) * size_t(w) + size_t(x)] = uint8_t((x + 2 * y) % 6);
    return kor::PictureRecordBytes(kor::EncodePlanarImage(w, h, attrs), colours);
}

Bytes PictureInput(int16_t x, int16_t y, int16_t n, bool apply, const Bytes& file) {
    Bytes out = Word(x);
    Append(out, Word(y));
    Append(out, Word(n));
    out.push_back(apply ? 1 : 0);
    Append(out, file);
    return out;
}

void PictureSeeds() {
    const std::array<kor::ColourTriple, 5> good = {{{10, 20, 30}, {63, 0, 0}, {0, 63, 0}, {0, 0, 63}, {33, 33, 33}}};
    std::array<kor::ColourTriple, 5> bright = good;
    // 64 is one past the highest colour value that can be shown, and 300 needs more than one byte.
    bright[2] = kor::ColourTriple{64, 0, 300};
    Bytes two = PictureRecord(105, 93, good);
    Append(two, PictureRecord(40, 12, good));
    Seed("picture", "left-ship", PictureInput(10, 250, 1, false, two));
    Seed("picture", "right-ship-applied", PictureInput(330, 250, 2, true, two));
    // The file holds pictures 1 and 2, so 3 reads as an empty record, while 0 in the next seed is
    // below the first valid number.
    Seed("picture", "record-beyond-end", PictureInput(10, 250, 3, false, two));
    Seed("picture", "record-zero", PictureInput(10, 250, 0, false, two));
    // The same record is used twice: the colour words stop the drawing when applied, but may be
    // stored in the palette table when not.
    Seed("picture", "colour-above-63-applied", PictureInput(10, 250, 1, true, PictureRecord(30, 30, bright)));
    Seed("picture", "colour-above-63-stored", PictureInput(10, 250, 1, false, PictureRecord(30, 30, bright)));
    // 535 + 105 = 640 and 387 + 93 = 480, an exact fit in the corner; x = 536 in the next seed is
    // one column too far.
    Seed("picture", "fits-right-edge", PictureInput(535, 387, 1, false, PictureRecord(105, 93, good)));
    Seed("picture", "past-right-edge", PictureInput(536, 250, 1, false, PictureRecord(105, 93, good)));
    // A row of 640 pixels takes 4 * 80 = 320 bytes, so 16 rows and the 4 size bytes make 5124,
    // within the 5330 read. A 17th row would need 5444.
    Seed("picture", "screen-wide", PictureInput(0, 0, 1, false, PictureRecord(640, 16, good)));
    // Encoded with one row, then the height word at byte 2 is overwritten with 0, so just the
    // header is wrong.
    Bytes zero_height = PictureRecord(50, 1, good);
    PutWord(zero_height, 2, 0);
    Seed("picture", "zero-height", PictureInput(10, 250, 1, false, zero_height));
    Bytes huge = PictureRecord(105, 93, good);
    // 600 x 400 fits the screen at 0, 0 but would need 4 + 400 * 4 * 75 = 120004 bytes, so it is
    // the length of the image that must stop it, not its position.
    PutWord(huge, 0, int16_t(600));
    PutWord(huge, 2, int16_t(400));
    Seed("picture", "huge-size", PictureInput(0, 0, 1, false, huge));
}

// ---- combat shows ----

// The seeds' sides, built where they stand: a left side of mass 180 and id
// 101, a right one of mass 240 and id 202, a planet of mass 100 and id 7.
kor::BattleSide Cruiser(int16_t id, int16_t mass) {
    return kor::Ship("Heavy Cruiser Anvil", 3, id, 12, mass, 200).beams(5, 6).torps(4, 4, 40);
}
kor::BattleSide Raider(int16_t id, int16_t mass) {
    return kor::Ship("Raider Nine", 7, id, 30, mass, 120).beams(8, 4).torps(6, 3, 20).damaged(10);
}
kor::BattleSide Carrier(int16_t id, int16_t mass) {
    return kor::Ship("Carrier Bastion", 2, id, 44, mass, 900).beams(4, 2).bays(8, 60);
}
kor::BattleSide Destroyer(int16_t id, int16_t mass) {
    return kor::Ship("Destroyer Quill", 5, id, 21, mass, 90).beams(9, 10).torps(10, 10, 60).damaged(20);
}
// Beam and torpedo types, but neither beams nor launchers.
kor::BattleSide Unarmed(const char* name, int16_t id, int16_t mass) {
    return kor::Ship(name, 1, id, 1, mass, 200).beams(5, 0).torps(4, 0, 40);
}

// The beam table carries its length, which the target takes modulo 1024; the torpedo table has
// none and runs to the end of the input.
Bytes ShowInput(const kor::BattleRecord& r, const Bytes& beams, const Bytes& torps) {
    const kor::RecordBytes b = kor::EncodeRecord(r);
    Bytes out(b.begin(), b.end());
    Append(out, Word(int16_t(beams.size())));
    Append(out, beams);
    Append(out, torps);
    return out;
}

void CombatShowSeeds() {
    const Bytes beams = kor::fuzz::MakeBeamTable(), torps = kor::fuzz::MakeTorpTable();
    Seed("combat_show", "ships", ShowInput(kor::Duel(17, Cruiser(101, 180), Raider(202, 240)), beams, torps));
    Seed("combat_show", "carrier-owner-2",
         ShowInput(kor::Duel(-1, Carrier(101, 180), Destroyer(202, 240)), beams, torps));
    const kor::BattleSide planet = kor::Planet("Outpost Ceres", 9, 7, 100, 0).beams(10, 10).bays(5, 0);
    Seed("combat_show", "planet", ShowInput(kor::Siege(118, Cruiser(101, 180), planet, 55), beams, torps));
    const kor::BattleRecord capped = kor::Duel(INT32_MAX, Raider(101, 180).shields(40), Carrier(202, 240).damaged(90));
    // 50 bytes hold one whole 36-byte beam record and 14 bytes of the second, and the torpedo
    // table is empty.
    Seed("combat_show", "damaged-seed-max", ShowInput(capped, Bytes(beams.begin(), beams.begin() + 50), {}));
    const kor::BattleRecord bare =
        kor::Duel(INT32_MIN, Unarmed("Unarmed", 101, 180), Unarmed("Also unarmed", 202, 240));
    Seed("combat_show", "no-weapons-seed-min", ShowInput(bare, {}, {}));
}

// ---- what-ifs: share links, settings, ranges, wanted results ----

void WhatIfSeeds() {
    kor::odds::SharedBattle shared;
    shared.record = kor::Duel(17, Cruiser(101, 180), Raider(202, 240));
    const Bytes beams = kor::fuzz::MakeBeamTable(), torps = kor::fuzz::MakeTorpTable();
    // Each side adds the table records of its own weapon types, as a link carries weapons by type.
    // Types count from 1: beam type 5 is bytes 144 to 179, torpedo type 4 bytes 114 to 151. The
    // test for 1 to 10 keeps the copy inside the ten-record tables; sides with the same type write
    // the same bytes twice.
    for (const kor::Combatant* c : {&shared.record.left, &shared.record.right}) {
        if (c->beam_type >= 1 && c->beam_type <= 10)
            shared.beams[c->beam_type].assign(beams.begin() + (c->beam_type - 1) * 36, beams.begin() + c->beam_type * 36);
        if (c->torp_type >= 1 && c->torp_type <= 10)
            shared.torpedoes[c->torp_type].assign(torps.begin() + (c->torp_type - 1) * 38, torps.begin() + c->torp_type * 38);
    }
    const std::string link = kor::odds::ShareLinkText(shared);
    Seed("what_if", "link", Text(link));
    Seed("what_if", "link-cut", Text(link.substr(0, link.size() - 5)));
    // The record stays as it was, so this link names the same battle with no weapon records of its
    // own.
    shared.beams.clear();
    shared.torpedoes.clear();
    Seed("what_if", "link-without-weapons", Text(kor::odds::ShareLinkText(shared)));
    Seed("what_if", "setting", Text("left.crew=700"));
    Seed("what_if", "setting-name", Text("right.name=\u00dcbermut"));
    Seed("what_if", "range", Text("right_shield=0..100:5"));
    // This spans all 4294967296 values of a 32-bit seed, far over the 1000 a range may hold, so it
    // must be refused before a list is built.
    Seed("what_if", "range-too-long", Text("seed=-2147483648..2147483647"));
    Seed("what_if", "want", Text("left destroyed, right captured>=60"));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    // Has to come before the calls below, which write through it. Their own order does not matter,
    // as each fills a different target's directory.
    g_out = argv[1];
    BattleFileSeeds();
    DrawStringSeeds();
    FontSeeds();
    PictureSeeds();
    CombatShowSeeds();
    WhatIfSeeds();
    return 0;
}
