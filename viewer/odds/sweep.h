#pragma once
// A sweep: the odds of a battle for every value of one number field of its
// record over a range, and the least value at which a wanted result comes
// often enough. korsim --sweep prints its lines, and the web page asks for
// them one value at a time; both make them here.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/battle_record.h"
#include "viewer/odds/odds.h"
#include "viewer/odds/record_fields.h"

namespace kor::odds {

// The most values one sweep plays (each of them 119 shows).
constexpr int64_t kMostSweepValues = 1000;

// FIELD=A..B[:STEP]: A, A + STEP, ... up to B.
struct SweepRange {
    std::string name;  // the field as it was typed ("left.shield" or "left_shield")
    const RecordField* field = nullptr;
    int32_t from = 0, to = 0, step = 1;

    std::vector<int32_t> Values() const;
    // The width of the widest FIELD=VALUE of the range, which its table rows start with.
    size_t LabelWidth() const;
    // The setting that gives the field `value`.
    FieldSetting SettingOf(int32_t value) const;
};

// Reads FIELD=A..B[:STEP]: a number field, A and B within its range with A
// at most B, STEP from 1 up (1 when left out), at most kMostSweepValues
// values. Throws FieldSettingError, with the field's own messages for a
// field or a value it cannot hold.
SweepRange ParseSweepRange(const std::string& text);

// A field of that name that a sweep can run over and `value` in it, as
// ParseFieldSetting reads FIELD=VALUE; a name is refused as in a range.
FieldSetting ParseSweepValue(const std::string& field, const std::string& value);

// The line of one value: {"field": F, "value": V, then the odds' JSON line's
// keys}, or FIELD=VALUE (filled up to `label_width`) before the odds' table row.
std::string SweepJsonLine(const std::string& field, int32_t value, int32_t n, const BattleRecord& record,
                          const BattleOdds& odds);
std::string SweepTableRow(const std::string& field, int32_t value, size_t label_width, int32_t n,
                          const BattleRecord& record, const BattleOdds& odds, report::Charset charset);

// Every result words a show can end in.
const std::vector<std::string>& ResultWords();

// RESULT>=K: a result (ResultWords) that comes in at least K of the 119
// starts, K from 1 to 119.
struct Want {
    std::string result;
    int at_least = 1;
};
// Throws FieldSettingError for a text of another form, a result no show ends
// in (naming those there are) or a K out of range.
Want ParseWant(const std::string& text);

// What a sweep found for a wanted result: the least value that brings it (or
// none), the most often it came and where, and whether its count rises and
// falls more than once over the range (so that values above the least one
// may bring it less often again).
struct WantFound {
    std::optional<int32_t> least;
    int count_at_least = 0;  // its count there
    int most = 0;            // the highest count over the range
    int32_t most_at = 0;     // the first value with it
    bool rises_and_falls = false;
};
// `counts[i]`: the result's count at values[i].
WantFound FindLeast(const Want& want, const std::vector<int32_t>& values, const std::vector<int>& counts);

// The line that ends a battle's sweep: in words, or
// {"battle": N, "field": F, "want": {"result", "at_least"}, "least": V or
// null, "count": C or null, "most": {"count", "value"}, "rises_and_falls": B}.
std::string WantJsonLine(int32_t n, const SweepRange& sweep, const Want& want, const WantFound& found);
std::string WantTableRow(int32_t n, const SweepRange& sweep, const Want& want, const WantFound& found);

}  // namespace kor::odds
