// --set FIELD=VALUE: a battle's fields by name, each changed alone, the file
// never; the same option in korsim and korgif.
#include <sys/stat.h>

#include <cstring>
#include <nlohmann/json.hpp>

#include "tests/tools/tools_fixture.h"
#include "viewer/odds/record_fields.h"
#include "viewer/report/battle_report.h"

namespace tools_test {
namespace {

using kor::odds::FieldSettingError;
using kor::odds::ParseFieldSetting;
using kor::odds::RecordField;
using kor::odds::RecordFields;

// Checks that a setting text such as left.crew=5 changes exactly the bytes of its field in a
// 100-byte battle record, first in the library and then through korsim and korgif. The library
// tests walk the table from RecordFields(), parse a setting, apply it to a copy and compare
// encoded bytes with bytes built by hand. The program tests compare a run with settings against a
// run on a file that already holds the changed record. SizeOf gives the walk the width of each
// kind.
size_t SizeOf(RecordField::Kind kind) {
    switch (kind) {
    case RecordField::Kind::i16: return 2;
    case RecordField::Kind::i32: return 4;
    case RecordField::Kind::text: return 20;
    }
    // A kind without a case gets width 0, so the offset check of the field after it would fail.
    return 0;
}

TEST(RecordFields, CoverTheRecordOnceInOrderUnderTheNamesOfTheRecordAndTheJson) {
    // Every byte of the 100 belongs to exactly one field, the fields in
    // record order.
    size_t next = 0;
    for (const RecordField& f : RecordFields()) {
        // A gap between fields makes the offset larger than next, an overlap makes it smaller. The
        // seed, 4 bytes at offset 0, sets next to 4, where the second field has to start.
        EXPECT_EQ(f.offset, next) << f.name;
        next = f.offset + SizeOf(f.kind);
    }
    EXPECT_EQ(next, sizeof(kor::BattleRecord));
    // Five fields, 12 bytes, stand before the sides; each side is a name and 11 words, 20 + 22 =
    // 42 bytes; two shields end the record: 12 + 2 * 42 + 4 = 100.
    EXPECT_EQ(RecordFields().size(), 5u + 2 * 12 + 2);

    // The names the record and korsim's JSON use, at their offsets.
    const struct {
        const char* name;
        size_t offset;
    } kNamed[] = {
        {"seed", 0},          {"right_is_planet", 6},   {"left_mass", 8},   {"left.name", 12},
        {"left.crew", 34},    {"left.beam_type", 42},   {"right.name", 54}, {"right.beam_count", 86},
        {"right.tube_count", 94}, {"left_shield", 96},  {"left.shield", 96}, {"right.shield", 98},
    };
    // The value 1 is valid for numbers and names alike. left_shield and left.shield must both lead
    // to offset 96, while the count above leaves room for one entry per shield: one spelling is an
    // alias.
    for (const auto& n : kNamed) {
        const kor::odds::FieldSetting s = ParseFieldSetting(std::string(n.name) + "=1");
        EXPECT_EQ(s.field->offset, n.offset) << n.name;
    }
    const std::string list = kor::odds::RecordFieldList();
    for (const RecordField& f : RecordFields()) EXPECT_NE(list.find("  " + f.name + " "), std::string::npos) << f.name;
}

TEST(RecordFields, ASettingChangesItsFieldAndNothingElse) {
    // A record whose every byte differs from its neighbours', so a write one
    // byte off, or too wide, shows.
    const kor::BattleRecord original = kor::test::MakeRecord(3, 4, 7);
    const kor::RecordBytes before = kor::EncodeRecord(original);
    for (const RecordField& f : RecordFields()) {
        const bool text = f.kind == RecordField::Kind::text;
        // -12345 is 0xCFC7 and -123456789 is 0xF8A432EB: the bytes within each are nonzero and
        // differ, so a half-written or byte-swapped number shows.
        const std::string value = text ? "NEW NAME" : f.kind == RecordField::Kind::i32 ? "-123456789" : "-12345";
        kor::BattleRecord r = original;
        kor::odds::ApplyFieldSetting(r, ParseFieldSetting(f.name + "=" + value));
        const kor::RecordBytes after = kor::EncodeRecord(r);

        // The expected bytes are placed by the offset in the field table and not through the
        // struct's members, which ties the table to the layout EncodeRecord writes.
        kor::RecordBytes expected = before;
        if (text) {
            std::memset(expected.data() + f.offset, ' ', 20);  // a shorter name is filled up with blanks
            std::memcpy(expected.data() + f.offset, value.data(), value.size());
        } else if (f.kind == RecordField::Kind::i32) {
            const int32_t v = -123456789;
            std::memcpy(expected.data() + f.offset, &v, 4);
        } else {
            const int16_t v = -12345;
            std::memcpy(expected.data() + f.offset, &v, 2);
        }
        EXPECT_EQ(after, expected) << f.name;
    }

    // Settings apply in order: a later one of the same field wins, others add up.
    const kor::BattleRecord r = kor::odds::WithSettings(
        original, {ParseFieldSetting("left.crew=5"), ParseFieldSetting("right.ammo=9"),
                   ParseFieldSetting("left.crew=6")});
    kor::BattleRecord expected = original;
    expected.left.crew = 6;
    expected.right.ammo = 9;
    EXPECT_EQ(kor::EncodeRecord(r), kor::EncodeRecord(expected));
}

TEST(RecordFields, ValuesAtAndBeyondTheEdgesOfTheirType) {
    struct Case {
        const char* text;
        bool valid;
        int32_t number;
    };
    // The extremes of each width are taken and the next number out is refused, so nothing wraps:
    // 32768 must not become -32768. Digits with an optional minus are the accepted form; a plus, a
    // blank, a 0x prefix or a trailing letter is refused. Field names need their exact case and
    // their side in front.
    const Case kCases[] = {
        {"left.crew=32767", true, 32767},
        {"left.crew=-32768", true, -32768},
        {"left.crew=0", true, 0},
        {"seed=2147483647", true, 2147483647},
        {"seed=-2147483648", true, INT32_MIN},
        {"left.crew=32768", false, 0},
        {"left.crew=-32769", false, 0},
        {"seed=2147483648", false, 0},
        {"seed=99999999999999999999999", false, 0},
        {"left.crew=", false, 0},
        {"left.crew=12x", false, 0},
        {"left.crew=+5", false, 0},
        {"left.crew= 5", false, 0},
        {"left.crew=0x10", false, 0},
        {"left.crw=5", false, 0},
        {"LEFT.CREW=5", false, 0},
        {"crew=5", false, 0},
        {"left.crew", false, 0},
        {"=5", false, 0},
        {"left.name=ABCDEFGHIJKLMNOPQRSTU", false, 0},  // 21 characters
    };
    for (const Case& c : kCases) {
        if (c.valid) {
            EXPECT_EQ(ParseFieldSetting(c.text).number, c.number) << c.text;
        } else {
            EXPECT_THROW(ParseFieldSetting(c.text), FieldSettingError) << c.text;
        }
    }
    // A name of exactly 20 characters has no fill; an empty one is all blanks.
    kor::BattleRecord r = kor::ZeroRecord();
    kor::odds::ApplyFieldSetting(r, ParseFieldSetting("right.name=ABCDEFGHIJKLMNOPQRST"));
    EXPECT_EQ(std::string(r.right.name, 20), "ABCDEFGHIJKLMNOPQRST");
    // The record still holds the 20 letters from above, so the empty name has to blank every one
    // of them.
    kor::odds::ApplyFieldSetting(r, ParseFieldSetting("right.name="));
    EXPECT_EQ(std::string(r.right.name, 20), std::string(20, ' '));
    // Twenty characters leave no room for a closing zero in the name; the damage of the same side
    // must still hold the 0 of ZeroRecord.
    EXPECT_EQ(r.right.damage, 0);
}

// A name is typed in UTF-8 and held in code page 437, the game's character
// set: one byte a character, so the limit of 20 counts characters; a
// character the set lacks, or a byte that is not UTF-8, is refused by name.
TEST(RecordFields, NamesAreTypedInUtf8AndHeldInCodePage437) {
    // This character takes two bytes in UTF-8, so a limit that counted typed bytes would refuse
    // the name.
    const std::string twenty_u = [] {
        std::string s;
        for (int i = 0; i < 20; ++i) s += "\u00dc";
        return s;
    }();
    struct Case {
        std::string value;
        std::string held;     // the name's bytes in the record, before the fill
        const char* refused;  // nullptr: taken
    };
    // A well-formed character outside the accepted set is reported by its code point. Malformed
    // input is reported by the first byte of the bad sequence: a lead byte with nothing after it
    // (0xDC, 0xC3), an overlong form, a surrogate, a continuation byte without a lead. 0x9A is
    // refused when typed alone, although it is the held form of the first row's character.
    const Case kCases[] = {
        {"\u00dc", "\x9a", nullptr},
        {"Caf\u00e9 \u00f1o\u00f1o \u00a3\u03c0", "Caf\x82 \xa4o\xa4o \x9c\xe3", nullptr},
        {"\u2591\u2588", "\xb0\xdb", nullptr},
        {twenty_u, std::string(20, '\x9a'), nullptr},  // 40 bytes, 20 characters
        {twenty_u + "\u00dc", "", "not 21"},
        {"Euro \u20ac", "", "\"\u20ac\" (U+20AC) is not a character of code page 437"},
        {"\U0001F680", "", "(U+1F680) is not a character of code page 437"},
        {"tab\there", "", "(U+0009) is not a character of code page 437"},
        {"\u263a", "", "(U+263A) is not a character of code page 437"},  // code 1's picture
        {"Latin-1 \xdc", "", "byte 0xDC is not UTF-8"},
        {"cut \xc3", "", "byte 0xC3 is not UTF-8"},
        {"overlong \xc0\xaf", "", "byte 0xC0 is not UTF-8"},
        {"surrogate \xed\xa0\x80", "", "byte 0xED is not UTF-8"},
        {"stray \x9a", "", "byte 0x9A is not UTF-8"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.value);
        if (c.refused != nullptr) {
            try {
                ParseFieldSetting("left.name=" + c.value);
                ADD_FAILURE() << "taken";
            } catch (const FieldSettingError& e) {
                EXPECT_NE(e.message.find(c.refused), std::string::npos) << e.message;
                // A result of 0 means the message begins with this text: field and limit come
                // first, then the particular reason.
                EXPECT_EQ(e.message.rfind("left.name holds up to 20 characters", 0), 0u) << e.message;
            }
            continue;
        }
        kor::BattleRecord r = kor::ZeroRecord();
        kor::odds::ApplyFieldSetting(r, ParseFieldSetting("left.name=" + c.value));
        EXPECT_EQ(std::string(r.left.name, 20), c.held + std::string(20 - c.held.size(), ' '));
        // Shown again, the name reads as it was typed.
        EXPECT_EQ(kor::report::PlainName(r.left), c.value);
    }
}

class SetOption : public ToolDir {};

TEST_F(SetOption, KorsimPlaysTheChangedBattleAndNeverTheFile) {
    kor::Combatant a = Warship("ALPHA", 3), b = Warship("BRAVO", 4);
    const fs::path file = dir_ / "battles.dat";
    // The second battle exchanges the sides, so a setting for the left side meets ALPHA in battle
    // 1 and BRAVO in battle 2.
    WriteBattleFile(file, {Battle(40, a, b), Battle(41, b, a)});
    ::chmod(file.c_str(), 0444);
    // The read-only mode does not bind root, so the contents are kept for a comparison at the end
    // as well.
    const Bytes bytes = ReadBytes(file);

    // What --set plays is exactly the battle a file with the changed record
    // holds, in every mode.
    kor::Combatant weak = a;
    weak.crew = 7;
    weak.beam_type = 1;
    const fs::path changed = dir_ / "changed.dat";
    // The first record is battle 1 with the three settings made by hand; the second keeps the
    // count at two. Its left side still has a crew of 300, so this file matches the --set run for
    // battle 1 alone.
    WriteBattleFile(changed, {Battle(12, weak, b), Battle(12, b, a)});
    const std::vector<std::string> entries = kor::test::Entries(dir_);
    const std::vector<std::string> set = {"--set", "left.crew=7", "--set", "seed=12", "--set", "left.beam_type=1"};
    for (const std::vector<std::string>& mode : std::vector<std::vector<std::string>>{
             {}, {"--json"}, {"--odds", "--json", "--jobs", "2"}}) {
        std::vector<std::string> args = mode;
        args.insert(args.end(), set.begin(), set.end());
        args.insert(args.end(), {file.string(), "1", "1"});
        const RunResult r = RunTool(dir_, "korsim", args);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> plain = mode;
        plain.insert(plain.end(), {changed.string(), "1", "1"});
        // The argument count tells the modes apart in a failure: 9 for the plain run, 10 for
        // --json, 13 for --odds.
        EXPECT_EQ(r.out, RunTool(dir_, "korsim", plain).out) << args.size();
    }
    // It applies to every battle of the run: battle 2's left side is BRAVO.
    const RunResult both = RunTool(dir_, "korsim", {"--json", "--set", "left.crew=7", file.string()});
    ASSERT_EQ(Lines(both.out).size(), 2u);
    // BRAVO has a crew of 300 in the file. The check is an upper bound, so that a crew lowered by
    // the battle passes too.
    EXPECT_LE(nlohmann::json::parse(Lines(both.out)[1])["left"]["crew"].get<int>(), 7);

    EXPECT_EQ(ReadBytes(file), bytes);
    EXPECT_EQ(kor::test::Entries(dir_), entries);  // nothing created beside it
}

TEST_F(SetOption, KorgifRecordsTheChangedBattle) {
    kor::Combatant a = Warship("ALPHA", 3), b = Warship("BRAVO", 4);
    const fs::path file = dir_ / "battles.dat";
    WriteBattleFile(file, {Battle(40, a, b)});
    const Bytes bytes = ReadBytes(file);
    kor::Combatant renamed = b;
    // The record's name has no closing zero, so its ten blanks are written out here; the option
    // below has to fill up the short name itself.
    std::memcpy(renamed.name, "OTHER NAME          ", 20);
    renamed.crew = 3;
    const fs::path changed = dir_ / "changed.dat";
    WriteBattleFile(changed, {Battle(40, a, renamed)});

    const RunResult set = RunTool(dir_, "korgif", {"--still", "end", "--set", "right.name=OTHER NAME", "--set",
                                                   "right.crew=3", file.string(), "1", "set.png"});
    ASSERT_EQ(set.status, 0) << set.err;
    const RunResult plain = RunTool(dir_, "korgif", {"--still", "end", changed.string(), "1", "plain.png"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(ReadBytes(dir_ / "set.png"), ReadBytes(dir_ / "plain.png"));
    const RunResult unset = RunTool(dir_, "korgif", {"--still", "end", file.string(), "1", "unset.png"});
    // The counter-check: without the settings the picture has to differ, or the equality above
    // would say nothing about them.
    EXPECT_NE(ReadBytes(dir_ / "unset.png"), ReadBytes(dir_ / "plain.png"));
    EXPECT_EQ(ReadBytes(file), bytes);
}

TEST_F(SetOption, ABadSettingIsAUsageErrorThatListsTheFields) {
    const fs::path file = dir_ / "battles.dat";
    WriteBattleFile(file, {Battle(40, Ship("A", 3), Ship("B", 4))});
    // Each message is a fragment of the expected error text: an unknown field, a number out of
    // range (40000 is above 32767), a text without an equals sign, a value that is no number.
    const struct {
        const char* program;
        std::vector<std::string> args;
        const char* message;
    } kCases[] = {
        {"korsim", {"--set", "left.crw=3", file.string()}, "no field \"left.crw\""},
        {"korsim", {"--odds", "--set", "left.crew=40000", file.string()}, "left.crew holds a number from -32768"},
        {"korsim", {"--set", "seed", file.string()}, "is not FIELD=VALUE"},
        {"korgif", {"--set", "right.beam_type=x", file.string(), "1", "out.gif"}, "right.beam_type holds a number"},
        {"korgif", {"--still", "end", "--set", "nothing=1", file.string(), "1", "out.png"}, "no field \"nothing\""},
    };
    for (const auto& c : kCases) {
        const RunResult r = RunTool(dir_, c.program, c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        for (const RecordField& f : RecordFields()) EXPECT_NE(r.err.find("  " + f.name), std::string::npos) << f.name;
    }
    // A refused setting must stop korgif before it creates its output file.
    EXPECT_FALSE(fs::exists(dir_ / "out.gif"));
    EXPECT_FALSE(fs::exists(dir_ / "out.png"));
}

}  // namespace
}  // namespace tools_test
