// Fuzz target: what a page's address or a command line hands the odds
// library: a share link, a FIELD=VALUE setting, a sweep's range and a wanted
// result, each of any text.
//
// Input: any bytes, read as each of the four texts in turn.
//
// Checked: a link is refused with a message, or read into a battle whose own
// link reads back the same battle; a setting is refused, or changes its
// field's bytes of a record and no other; a range is refused, or holds 1 to
// 1000 values in order, from its first to at most its last; a wanted result
// is refused, or names a result of a show and a count of 1 to 119.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "viewer/odds/record_fields.h"
#include "viewer/odds/share_link.h"
#include "viewer/odds/sweep.h"

namespace {

using kor::fuzz::Check;

void CheckLink(const std::string& text) {
    kor::odds::SharedBattle battle;
    try {
        battle = kor::odds::ReadShareLink(text);
    } catch (const kor::odds::ShareLinkError& e) {
        Check(!e.message.empty(), "a link was refused without a message");
        return;
    }
    const kor::odds::SharedBattle again = kor::odds::ReadShareLink(kor::odds::ShareLinkText(battle));
    Check(kor::EncodeRecord(again.record) == kor::EncodeRecord(battle.record) && again.beams == battle.beams &&
              again.torpedoes == battle.torpedoes,
          "a link read back as another battle");
    for (const auto* records : {&battle.beams, &battle.torpedoes})
        for (const auto& [type, bytes] : *records) Check(type >= 1 && type <= 10, "a link held a weapon type outside 1 to 10");
    Check(kor::odds::BeamTableBytes(battle).size() == 360 && kor::odds::TorpedoTableBytes(battle).size() == 380,
          "a link's weapon tables are not ten records each");
}

void CheckSetting(const std::string& text) {
    kor::odds::FieldSetting s;
    try {
        s = kor::odds::ParseFieldSetting(text);
    } catch (const kor::odds::FieldSettingError& e) {
        Check(!e.message.empty(), "a setting was refused without a message");
        return;
    }
    kor::RecordBytes before{};
    for (size_t i = 0; i < before.size(); ++i) before[i] = static_cast<unsigned char>(i * 7 + 1);
    const kor::RecordBytes after = kor::EncodeRecord(kor::odds::WithSettings(kor::DecodeRecord(before), {s}));
    const size_t size = s.field->kind == kor::odds::RecordField::Kind::text ? 20
                        : s.field->kind == kor::odds::RecordField::Kind::i32 ? 4
                                                                              : 2;
    for (size_t i = 0; i < before.size(); ++i)
        if (i < s.field->offset || i >= s.field->offset + size)
            Check(after[i] == before[i], "a setting of " + s.field->name + " changed another field's byte");
}

void CheckRange(const std::string& text) {
    kor::odds::SweepRange r;
    try {
        r = kor::odds::ParseSweepRange(text);
    } catch (const kor::odds::FieldSettingError& e) {
        Check(!e.message.empty(), "a range was refused without a message");
        return;
    }
    const std::vector<int32_t> values = r.Values();
    Check(!values.empty() && int64_t(values.size()) <= kor::odds::kMostSweepValues, "a range holds no or too many values");
    Check(values.front() == r.from && values.back() <= r.to && std::is_sorted(values.begin(), values.end()),
          "a range's values run outside it or out of order");
}

void CheckWant(const std::string& text) {
    try {
        const kor::odds::Want w = kor::odds::ParseWant(text);
        const auto& words = kor::odds::ResultWords();
        Check(std::find(words.begin(), words.end(), w.result) != words.end() && w.at_least >= 1 && w.at_least <= 119,
              "a wanted result names no result or a count outside 1 to 119");
    } catch (const kor::odds::FieldSettingError& e) {
        Check(!e.message.empty(), "a wanted result was refused without a message");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckLink(text);
    CheckSetting(text);
    CheckRange(text);
    CheckWant(text);
    return 0;
}
