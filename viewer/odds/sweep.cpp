// One field of a record over a range of values, and the least value at which
// a wanted result comes often enough.
#include "viewer/odds/sweep.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace kor::odds {

namespace {

using report::Json;

// Decimal digits, and nothing after them, within [low, high].
std::optional<int64_t> Decimal(const std::string& text, int64_t low, int64_t high) {
    int64_t number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    // from_chars skips no leading blank and takes no plus sign, and a number too big for 64 bits
    // sets the error. The stop check refuses a tail, as in "5x". Reading into 64 bits lets
    // 2147483648 parse and then fail the range test.
    if (text.empty() || error != std::errc{} || stop != end || number < low || number > high) return std::nullopt;
    return number;
}

// Looks the field up by parsing a throwaway setting of 0, so an unknown name fails there. The
// reference returned is to what the setting's field pointer points at, not to the local probe.
const RecordField& NumberField(const std::string& name) {
    // The field's own messages for a name no record has.
    const FieldSetting probe = ParseFieldSetting(name + "=0");
    if (probe.field->kind == RecordField::Kind::text)
        throw FieldSettingError{name + " holds a name: a sweep runs over a number field"};
    return *probe.field;
}

}  // namespace

std::vector<int32_t> SweepRange::Values() const {
    std::vector<int32_t> values;
    // The counter has 64 bits because the last step may pass the 32-bit limit: with `to` at
    // 2147483647 it reaches 2147483648 and the loop ends. The step must be at least 1, which
    // ParseSweepRange ensures. The range 1..10:4 gives 1, 5 and 9; `to` itself is left out when no
    // step lands on it.
    for (int64_t v = from; v <= to; v += step) values.push_back(static_cast<int32_t>(v));
    return values;
}

size_t SweepRange::LabelWidth() const {
    // Measuring the two ends is enough, since no value between them is written longer than the
    // longer end: -100..5 needs four characters, for "-100". The 1 is the equals sign.
    return name.size() + 1 + std::max(std::to_string(from).size(), std::to_string(to).size());
}

// Checks nothing: a value from Values() lies between two ends that ParseSweepRange has already
// read as settings of this field.
FieldSetting SweepRange::SettingOf(int32_t value) const {
    FieldSetting s;
    s.field = field;
    s.number = value;
    return s;
}

SweepRange ParseSweepRange(const std::string& text) {
    const size_t equals = text.find('=');
    if (equals == std::string::npos) throw FieldSettingError{"\"" + text + "\" is not FIELD=A..B[:STEP]"};
    SweepRange r;
    r.name = text.substr(0, equals);
    // The field is settled before the range is looked at, so a text with both wrong reports the
    // field.
    r.field = &NumberField(r.name);
    const std::string range = text.substr(equals + 1);
    const size_t dots = range.find("..");
    if (dots == std::string::npos) throw FieldSettingError{"\"" + range + "\" is not a range A..B[:STEP]"};
    const size_t colon = range.find(':', dots);
    const std::string a = range.substr(0, dots);
    // The colon is searched for from the dots on, so it can only end B. In "10..50:5" the dots are
    // at 2 and the colon at 6, so B is the 6 - 2 - 2 = 2 characters from 4, "50". Without a colon
    // B runs to the end of the text.
    const std::string b = range.substr(dots + 2, colon == std::string::npos ? std::string::npos : colon - dots - 2);
    // Each end is a value the field holds, read as --set reads it.
    r.from = ParseFieldSetting(r.name + "=" + a).number;
    r.to = ParseFieldSetting(r.name + "=" + b).number;
    if (colon != std::string::npos) {
        const std::string step = range.substr(colon + 1);
        const auto s = Decimal(step, 1, std::numeric_limits<int32_t>::max());
        if (!s) throw FieldSettingError{"the step of a range is a number from 1 to 2147483647, not \"" + step + "\""};
        r.step = static_cast<int32_t>(*s);
    }
    if (r.from > r.to)
        throw FieldSettingError{"the range " + text + " runs down: its first value " + a + " is above its last " + b};
    // The subtraction is done in 64 bits because the distance between two 32-bit ends may not fit
    // in 32. It follows the check for a falling range, so the count is at least 1: 1..10:4 gives 9
    // / 4 + 1 = 3. With step 1, 0..999 is just allowed and 0..1000 is refused.
    const int64_t count = (int64_t{r.to} - r.from) / r.step + 1;
    if (count > kMostSweepValues)
        throw FieldSettingError{"the range " + text + " has " + std::to_string(count) + " values; a sweep plays at most " +
                                std::to_string(kMostSweepValues)};
    return r;
}

FieldSetting ParseSweepValue(const std::string& field, const std::string& value) {
    // Called only for its throw on a text field; the field it returns is not needed.
    NumberField(field);
    return ParseFieldSetting(field + "=" + value);
}

std::string SweepJsonLine(const std::string& field, int32_t value, int32_t n, const BattleRecord& record,
                          const BattleOdds& odds) {
    Json j;
    j["field"] = field;
    j["value"] = value;
    j.update(OddsJson(n, record, odds));
    return report::Dump(j);
}

std::string SweepTableRow(const std::string& field, int32_t value, size_t label_width, int32_t n,
                          const BattleRecord& record, const BattleOdds& odds, report::Charset charset) {
    std::string label = field + "=" + std::to_string(value);
    // Taking the larger width means a label longer than `label_width` is kept whole, where a plain
    // resize would cut it.
    label.resize(std::max(label.size(), label_width), ' ');
    return label + OddsTableRow(n, record, odds, charset);
}

const std::vector<std::string>& ResultWords() {
    // ParseWant compares against these strings exactly, so they must stay letter for letter what
    // report::OutcomeText builds. A new outcome there needs an entry here before it can be wanted.
    static const std::vector<std::string> words = {
        "left destroyed", "left captured", "right destroyed", "right captured",
        "both destroyed", "both captured", "left destroyed, right captured", "left captured, right destroyed",
        "tick limit", "stopped", report::kErrorResult,
    };
    return words;
}

Want ParseWant(const std::string& text) {
    const size_t at = text.rfind(">=");
    if (at == std::string::npos) throw FieldSettingError{"\"" + text + "\" is not RESULT>=K"};
    Want w;
    // Nothing is trimmed, so "left destroyed >= 60" is refused for the blank left at the end of
    // the result.
    w.result = text.substr(0, at);
    const auto& words = ResultWords();
    if (std::find(words.begin(), words.end(), w.result) == words.end()) {
        std::string known;
        for (const std::string& r : words) known += (known.empty() ? "\"" : ", \"") + r + "\"";
        throw FieldSettingError{"no show ends in \"" + w.result + "\"; the results are " + known};
    }
    const std::string k = text.substr(at + 2);
    // K starts at 1 because a count of 0 would be met by every value, even one that never brings
    // the result.
    const auto count = Decimal(k, 1, kStarts);
    if (!count)
        throw FieldSettingError{"K in RESULT>=K is a count of starts from 1 to " + std::to_string(kStarts) + ", not \"" +
                                k + "\""};
    w.at_least = static_cast<int>(*count);
    return w;
}

WantFound FindLeast(const Want& want, const std::vector<int32_t>& values, const std::vector<int>& counts) {
    WantFound f;
    int turns = 0, direction = 0;  // turns: where the count, rising, starts to fall, or falling starts to rise
    for (size_t i = 0; i < counts.size(); ++i) {
        // The first value that meets the want is the least only because `values` ascend, as
        // Values() makes them. `values` must be at least as long as `counts`, which drives the
        // loop.
        if (!f.least && counts[i] >= want.at_least) {
            f.least = values[i];
            f.count_at_least = counts[i];
        }
        // The first entry sets the start, so a result that never comes reports 0 at the first
        // value. A tie keeps the earlier value.
        if (i == 0 || counts[i] > f.most) {
            f.most = counts[i];
            f.most_at = values[i];
        }
        // Equal neighbours are skipped, so a level stretch is not a turn and the last direction
        // survives it. Counts 10, 40, 40, 20, 30 rise, fall (one turn) and rise again (two turns),
        // which sets rises_and_falls.
        if (i > 0 && counts[i] != counts[i - 1]) {
            const int now = counts[i] > counts[i - 1] ? 1 : -1;
            if (direction != 0 && now != direction) ++turns;
            direction = now;
        }
    }
    // Rising then falling is once; a second turn is more than once.
    f.rises_and_falls = turns >= 2;
    return f;
}

std::string WantJsonLine(int32_t n, const SweepRange& sweep, const Want& want, const WantFound& found) {
    Json j;
    j["battle"] = n;
    j["field"] = sweep.name;
    j["want"] = Json{{"result", want.result}, {"at_least", want.at_least}};
    // Both keys are written as null when no value is enough, since the 0 held in count_at_least
    // then means nothing.
    j["least"] = found.least ? Json(*found.least) : Json(nullptr);
    j["count"] = found.least ? Json(found.count_at_least) : Json(nullptr);
    j["most"] = Json{{"count", found.most}, {"value", found.most_at}};
    j["rises_and_falls"] = found.rises_and_falls;
    return report::Dump(j);
}

std::string WantTableRow(int32_t n, const SweepRange& sweep, const Want& want, const WantFound& found) {
    const std::string wanted = want.result + " in at least " + std::to_string(want.at_least) + " of " +
                               std::to_string(kStarts) + " starts";
    std::string row = "battle " + std::to_string(n) + ": ";
    if (found.least) {
        row += "the least " + sweep.name + " for " + wanted + " is " + std::to_string(*found.least) + " (" +
               std::to_string(found.count_at_least) + " of " + std::to_string(kStarts) + ")";
    } else {
        // With no value found, the highest count is given instead, to show how near the range
        // came.
        row += "no " + sweep.name + " from " + std::to_string(sweep.from) + " to " + std::to_string(sweep.to) +
               " gives " + wanted + " (at most " + std::to_string(found.most) + ", at " + std::to_string(found.most_at) +
               ")";
    }
    if (found.rises_and_falls) {
        row += "; the count of " + want.result + " rises and falls more than once over the range";
        // The warning needs a least value to name, so it is left out when none was found.
        if (found.least) row += ", so it is no threshold: above " + std::to_string(*found.least) + " it may come less often again";
    }
    return row;
}

}  // namespace kor::odds
