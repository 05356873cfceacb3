// The odds library's own rules: sweep ranges and wanted results as typed,
// the least value a sweep finds, where two courses part, and the battle in
// a share link, refused whole when damaged or cut.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/tools/tools_fixture.h"
#include "viewer/headless_show.h"
#include "viewer/odds/odds.h"
#include "viewer/odds/parting.h"
#include "viewer/odds/share_link.h"
#include "viewer/odds/sweep.h"

namespace {

using kor::odds::FieldSettingError;

// Only FieldSettingError is caught, so any other exception leaves through here and fails the
// calling test. What parse returns is dropped. An empty answer means the text was accepted, which
// is why an expected refusal must never have an empty message.
std::string MessageOf(auto parse, const std::string& text) {
    try {
        parse(text);
    } catch (const FieldSettingError& e) {
        return e.message;
    }
    return "";
}

// The walk starts at A, adds the step (1 when none is typed) and ends before it would pass B, so
// both ends are inclusive but B appears only if a step lands on it.
TEST(SweepRange, ValuesFromATowardsBInSteps) {
    struct Case {
        std::string text;
        std::vector<int32_t> values;
    } cases[] = {
        {"left.crew=3..7", {3, 4, 5, 6, 7}},
        {"left.crew=0..10:4", {0, 4, 8}},  // B need not be reached
        {"right.shield=-2..-2", {-2}},     // the JSON name; one value
        {"seed=2147483640..2147483647:5", {2147483640, 2147483645}},
        {"left_mass=-32768..32767:32767", {-32768, -1, 32766}},
    };
    // The last two cases sit at the edges of their number types: after 2147483645 another step of
    // 5 would pass the 32-bit maximum, and after 32766 another 32767 would give 65533. The walk
    // has to end there instead of wrapping round to negative values.
    for (const Case& c : cases) {
        const kor::odds::SweepRange r = kor::odds::ParseSweepRange(c.text);
        EXPECT_EQ(r.Values(), c.values) << c.text;
        // The name is kept exactly as typed, in whichever spelling the field was given.
        EXPECT_EQ(r.name, c.text.substr(0, c.text.find('='))) << c.text;
    }
    // Both ends count, so 0..999 is 1000 values, the largest sweep accepted. 0..1000 is one too
    // many and is refused in the next test.
    EXPECT_EQ(kor::odds::ParseSweepRange("left.crew=0..999").Values().size(), 1000u);
}

// Whole messages are compared, so a change of wording in the parser must be made here too. An
// empty A or step is reported as a bad number, not as a bad form. The full seed range has
// 4294967296 values, a count that does not fit in 32 bits, so it must be worked out in a wider
// type before it is compared with 1000.
TEST(SweepRange, BadRangesAreRefusedSayingWhy) {
    struct Case {
        std::string text, message;
    } cases[] = {
        {"left.crew", "\"left.crew\" is not FIELD=A..B[:STEP]"},
        {"left.crow=1..2", "a battle record has no field \"left.crow\""},
        {"left.name=1..2", "left.name holds a name: a sweep runs over a number field"},
        {"left.crew=1:5", "\"1:5\" is not a range A..B[:STEP]"},
        {"left.crew=1..x", "left.crew holds a number from -32768 to 32767, not \"x\""},
        {"left.crew=..5", "left.crew holds a number from -32768 to 32767, not \"\""},
        {"left.crew=0..40000", "left.crew holds a number from -32768 to 32767, not \"40000\""},
        {"left.crew=5..1", "the range left.crew=5..1 runs down: its first value 5 is above its last 1"},
        {"left.crew=1..5:0", "the step of a range is a number from 1 to 2147483647, not \"0\""},
        {"left.crew=1..5:-1", "the step of a range is a number from 1 to 2147483647, not \"-1\""},
        {"left.crew=1..5:", "the step of a range is a number from 1 to 2147483647, not \"\""},
        {"left.crew=0..1000", "the range left.crew=0..1000 has 1001 values; a sweep plays at most 1000"},
        {"seed=-2147483648..2147483647", "the range seed=-2147483648..2147483647 has 4294967296 values; a sweep plays at most 1000"},
    };
    for (const Case& c : cases) EXPECT_EQ(MessageOf(kor::odds::ParseSweepRange, c.text), c.message) << c.text;
    // ParseSweepValue takes the field and the value apart, so a lambda fixes the field to fit
    // MessageOf. The value "7" is a good number: the refusal comes from the kind of field alone.
    EXPECT_EQ(MessageOf([](const std::string& v) { kor::odds::ParseSweepValue("right.name", v); }, "7"),
              "right.name holds a name: a sweep runs over a number field");
}

// The result itself may hold a comma and spaces, so the text is divided at ">=" and not at the
// first blank or comma. K runs from 1 to 119, and both ends are accepted here.
TEST(Want, AResultOfAShowAndACountOfStarts) {
    const kor::odds::Want w = kor::odds::ParseWant("left destroyed, right captured>=119");
    EXPECT_EQ(w.result, "left destroyed, right captured");
    EXPECT_EQ(w.at_least, 119);
    EXPECT_EQ(kor::odds::ParseWant("tick limit>=1").at_least, 1);
    struct Case {
        // Only the start of the message is given, because the refusal of an unknown result goes on
        // to list further results.
        std::string text, message_start;
    } cases[] = {
        {"right destroyed", "\"right destroyed\" is not RESULT>=K"},
        {"right destroy>=3", "no show ends in \"right destroy\"; the results are \"left destroyed\", "},
        {"right destroyed>=0", "K in RESULT>=K is a count of starts from 1 to 119, not \"0\""},
        {"right destroyed>=120", "K in RESULT>=K is a count of starts from 1 to 119, not \"120\""},
        {"right destroyed>= 5", "K in RESULT>=K is a count of starts from 1 to 119, not \" 5\""},
    };
    // An accepted text yields an empty message, which starts with none of these strings, so
    // wrongly accepting a case fails as well.
    for (const Case& c : cases)
        EXPECT_TRUE(MessageOf(kor::odds::ParseWant, c.text).starts_with(c.message_start))
            << c.text << ": " << MessageOf(kor::odds::ParseWant, c.text);
}

// The least value is the first one whose count reaches at_least, even if later counts drop below
// it again. For counts 0, 70, 20, 80 and a want of 60 that is 20, the second value. The flag is
// set because the counts turn at 20 and again at 30. One turn leaves it false, and equal
// neighbours are no turn.
TEST(FindLeast, TheFirstValueThatBringsTheCountAndWhetherItTurnsTwice) {
    struct Case {
        std::vector<int> counts;
        int at_least;
        // Empty when no count reaches at_least; most and most_at are still filled in then.
        std::optional<int32_t> least;
        int most;
        // On a tie this is the first value with the highest count: four counts of 5 give 10.
        int32_t most_at;
        bool rises_and_falls;
    } cases[] = {
        {{0, 10, 60, 90}, 60, 30, 90, 40, false},     // rising
        {{90, 60, 10, 0}, 60, 10, 90, 10, false},     // falling: the first value already
        {{5, 5, 5, 5}, 60, std::nullopt, 5, 10, false},
        {{0, 70, 70, 20}, 60, 20, 70, 20, false},     // up then down: once
        {{0, 70, 20, 80}, 60, 20, 80, 40, true},      // up, down, up
        {{50, 40, 40, 55, 50}, 60, std::nullopt, 55, 40, true},
        {{119}, 119, 10, 119, 10, false},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> values;
        // The values are 10, 20, 30 and so on, one for each count at the same index, so a returned
        // index could not be mistaken for a value.
        for (size_t i = 0; i < c.counts.size(); ++i) values.push_back(int32_t(10 * (i + 1)));
        const kor::odds::WantFound f = kor::odds::FindLeast({"right destroyed", c.at_least}, values, c.counts);
        EXPECT_EQ(f.least, c.least) << ::testing::PrintToString(c.counts);
        EXPECT_EQ(f.most, c.most) << ::testing::PrintToString(c.counts);
        EXPECT_EQ(f.most_at, c.most_at) << ::testing::PrintToString(c.counts);
        EXPECT_EQ(f.rises_and_falls, c.rises_and_falls) << ::testing::PrintToString(c.counts);
    }
}

class Courses : public tools_test::ToolDir {};

TEST_F(Courses, TheSameCourseNeverPartsAndOthersPartWhereTheirShipsFirstDiffer) {
    kor::BattleRecord r = tools_test::Battle(40, tools_test::Warship("ALPHA", 3), tools_test::Warship("BRAVO", 4));
    r.right.crew = 180;
    // One started viewer serves every comparison below, so PartingTick has to leave it fit for the
    // next call.
    auto started = kor::odds::StartQuietViewer(r, 1, kor::ReadGameFilesOnce(Prefix()));
    // A seed below -1 plays as the start 119 above it, 119 and up as 0.
    EXPECT_EQ(kor::odds::PartingTick(*started, 5, 5), std::nullopt);
    // 5 - 119 is -114, and 119 above that is start 5 again.
    EXPECT_EQ(kor::odds::PartingTick(*started, 5, 5 - 119), std::nullopt);
    EXPECT_EQ(kor::odds::PartingTick(*started, 0, 119), std::nullopt);

    // Another start parts at some tick of the fight, the same either way
    // round; up to it both play the same draws.
    const std::optional<int> parts = kor::odds::PartingTick(*started, 5, 6);
    ASSERT_TRUE(parts.has_value());
    EXPECT_GT(*parts, 0);
    EXPECT_EQ(kor::odds::PartingTick(*started, 6, 5), parts);
    // Plays a copy, so each seed begins from the same started state and the shared viewer stays
    // unplayed. The seed must be set before the show runs.
    auto ticks_of = [&](int32_t seed) {
        kor::Viewer v = *started;
        kor::SetShowSeed(v, seed);
        kor::PlayHeadless(v);
        return int(v.combat.tick);
    };
    // The courses may part at the latest one tick after the shorter show has ended, hence the 1.
    EXPECT_LE(*parts, std::min(ticks_of(5), ticks_of(6)) + 1);
}

class ShareLink : public tools_test::ToolDir {
protected:
    // Builds an equal record on each call, so a test can share one and compare the decoded battle
    // with another.
    kor::BattleRecord Record() {
        kor::BattleRecord r = tools_test::Battle(77, tools_test::Warship("ALPHA", 3), tools_test::Warship("BRAVO", 4));
        // The left ship keeps the beam type Warship gave it, so the two ships need two different
        // beam records.
        r.right.beam_type = 9;
        r.right.torp_type = 0;  // none: no torpedo record
        r.left.torp_type = 11;  // beyond the table: none either
        return r;
    }
};

TEST_F(ShareLink, HoldsTheRecordAndTheWeaponRecordsItsShowReads) {
    const kor::GameFiles files = kor::ReadGameFilesOnce(Prefix());
    const kor::odds::SharedBattle shared = kor::odds::ShareBattle(Record(), files);
    EXPECT_EQ(shared.beams.size(), 2u);  // types 6 and 9
    EXPECT_EQ(shared.torpedoes.size(), 0u);
    const std::string text = kor::odds::ShareLinkText(shared);
    // These are the 64 characters of URL-safe base64. Nothing else may appear, not even "="
    // padding, so the text can stand in a link without escaping.
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    const kor::odds::SharedBattle back = kor::odds::ReadShareLink(text);
    // The records are compared in their encoded form, byte for byte.
    EXPECT_EQ(kor::EncodeRecord(back.record), kor::EncodeRecord(Record()));
    EXPECT_EQ(back.beams, shared.beams);
    // The tables rebuilt from the link hold those records where the show
    // reads them: a show reads the same weapon words from them.
    const std::vector<unsigned char> beams = kor::odds::BeamTableBytes(back);
    // Ten records of 36 bytes. Type t starts at (t - 1) * 36, so type 6 fills bytes 180 to 215 and
    // type 9 bytes 288 to 323.
    ASSERT_EQ(beams.size(), 360u);
    const kor::test::Bytes original = kor::test::ReadBytes(dir_ / "BEAMSPEC.DAT");
    for (const int type : {6, 9})
        EXPECT_TRUE(std::equal(beams.begin() + (type - 1) * 36, beams.begin() + type * 36,
                               original.begin() + (type - 1) * 36)) << type;
    // The link carries no record for type 1, so its place in the rebuilt table is left zero.
    EXPECT_EQ(beams[0], 0);
}

TEST_F(ShareLink, ADamagedOrCutLinkIsRefusedWhole) {
    const std::string text = kor::odds::ShareLinkText(kor::odds::ShareBattle(Record(), kor::ReadGameFilesOnce(Prefix())));
    // True only for a ShareLinkError that says something. A different exception is not a refusal
    // and fails the test.
    auto refused = [](const std::string& t) {
        try {
            kor::odds::ReadShareLink(t);
        } catch (const kor::odds::ShareLinkError& e) {
            return !e.message.empty();
        }
        return false;
    };
    // Cuts run from the empty text up to one character short of the whole.
    for (size_t cut = 0; cut < text.size(); ++cut) EXPECT_TRUE(refused(text.substr(0, cut))) << cut;
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    for (size_t at = 0; at < text.size(); ++at) {
        std::string damaged = text;
        // The character moves 1 to 60 places along the alphabet, wrapping at 64. The shift is
        // never 0 or 64, so the result always differs from the original and is still a legal
        // character: only the content can give the damage away.
        damaged[at] = alphabet[(alphabet.find(text[at]) + 1 + at % 60) % 64];
        // The last character's low bits lie past the bytes: a change there
        // alone leaves the same battle.
        if (at + 1 == text.size() && !refused(damaged)) {
            EXPECT_EQ(kor::EncodeRecord(kor::odds::ReadShareLink(damaged).record), kor::EncodeRecord(Record()));
            continue;
        }
        EXPECT_TRUE(refused(damaged)) << at;
    }
    // Added characters are refused even though the text before them is complete.
    EXPECT_TRUE(refused(text + "A"));
    EXPECT_TRUE(refused(text + "AA"));
    // The reader wants the bare text, so a caller holding a link fragment has to strip its prefix
    // first.
    EXPECT_TRUE(refused("#b=" + text));
}

}  // namespace
