// The battle record's fields by name, and --set's way of changing one.
#include "viewer/odds/record_fields.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "viewer/text/cp437_text.h"

namespace kor::odds {

namespace {

using Kind = RecordField::Kind;

// Every field in record order; each side's block is "left." or "right." +
// the combatant's field.
std::vector<RecordField> MakeFields() {
    // The kind must match the width of the member, because ApplyFieldSetting copies two or four
    // bytes by it. The offsets are those of the struct but are used on the bytes of EncodeRecord,
    // so both must have the same layout.
    std::vector<RecordField> fields = {
        {"seed", offsetof(BattleRecord, seed), Kind::i32},
        {"planet_shade", offsetof(BattleRecord, planet_shade), Kind::i16},
        {"right_is_planet", offsetof(BattleRecord, right_is_planet), Kind::i16},
        {"left_mass", offsetof(BattleRecord, left_mass), Kind::i16},
        {"right_mass", offsetof(BattleRecord, right_mass), Kind::i16},
    };
    // These offsets count from the start of a Combatant, not of the record; the loop below adds
    // where each side's block begins.
    const RecordField kSideFields[] = {
        {"name", offsetof(Combatant, name), Kind::text},
        {"damage", offsetof(Combatant, damage), Kind::i16},
        {"crew", offsetof(Combatant, crew), Kind::i16},
        {"id", offsetof(Combatant, id), Kind::i16},
        {"owner", offsetof(Combatant, owner), Kind::i16},
        {"picture", offsetof(Combatant, picture), Kind::i16},
        {"beam_type", offsetof(Combatant, beam_type), Kind::i16},
        {"beam_count", offsetof(Combatant, beam_count), Kind::i16},
        {"bay_count", offsetof(Combatant, bay_count), Kind::i16},
        {"torp_type", offsetof(Combatant, torp_type), Kind::i16},
        {"ammo", offsetof(Combatant, ammo), Kind::i16},
        {"tube_count", offsetof(Combatant, tube_count), Kind::i16},
    };
    // For example, "crew" becomes "left.crew" at the offset of `left` plus the offset of `crew`
    // within it, and "right.crew" likewise from `right`.
    for (const auto& [side, base] : {std::pair{"left.", offsetof(BattleRecord, left)},
                                     std::pair{"right.", offsetof(BattleRecord, right)}})
        for (const RecordField& f : kSideFields) fields.push_back({side + f.name, base + f.offset, f.kind});
    fields.push_back({"left_shield", offsetof(BattleRecord, left_shield), Kind::i16, "left.shield"});
    fields.push_back({"right_shield", offsetof(BattleRecord, right_shield), Kind::i16, "right.shield"});
    return fields;
}

// The name's size is taken from the struct, while the 20 in the text of ValuesOf is written out by
// hand: if the one changes, the other must follow.
constexpr size_t kNameSize = sizeof(Combatant::name);

// The wording has to fit two places: after the field's name in the list, and after "holds" in the
// error messages.
const char* ValuesOf(Kind kind) {
    switch (kind) {
    case Kind::i16: return "a number from -32768 to 32767";
    case Kind::i32: return "a number from -2147483648 to 2147483647";
    case Kind::text: return "up to 20 characters, filled up with blanks";
    }
    return "";
}

// The limits are 64 bits wide so that a parsed number can be compared before it is narrowed. A
// text field would get the 16-bit limits, but ParseFieldSetting returns before it asks for them.
int64_t Lowest(Kind kind) {
    return kind == Kind::i32 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int16_t>::min();
}
int64_t Highest(Kind kind) {
    return kind == Kind::i32 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int16_t>::max();
}

}  // namespace

const std::vector<RecordField>& RecordFields() {
    // Every FieldSetting points to an element of this vector, so it must live as long as the
    // program and must not grow, which would move its elements.
    static const std::vector<RecordField> fields = MakeFields();  // made once, never changed
    return fields;
}

std::string RecordFieldList() {
    std::string list = "The fields of a battle record and the values they take:\n";
    for (const RecordField& f : RecordFields()) {
        std::string line = "  " + f.name + (f.json_name.empty() ? "" : " or " + f.json_name);
        // The values start in column 34 at the earliest, and at least two blanks part them from
        // the name. "  left_shield or left.shield" is 28 characters long and gets six blanks.
        line.resize(std::max<size_t>(line.size() + 2, 34), ' ');
        list += line + ValuesOf(f.kind) + "\n";
    }
    return list;
}

FieldSetting ParseFieldSetting(const std::string& text) {
    // The text is split at the first equals sign, so a name may hold others: "left.name=A=B" sets
    // the name "A=B".
    const size_t equals = text.find('=');
    if (equals == std::string::npos)
        throw FieldSettingError{"\"" + text + "\" is not FIELD=VALUE"};
    const std::string name = text.substr(0, equals), value = text.substr(equals + 1);

    FieldSetting s;
    // Names match exactly, with regard to case. The test for an empty json_name matters: without
    // it, the empty name in "=5" would match every field that has no second name.
    for (const RecordField& f : RecordFields())
        if (name == f.name || (!f.json_name.empty() && name == f.json_name)) s.field = &f;
    if (s.field == nullptr) throw FieldSettingError{"a battle record has no field \"" + name + "\""};

    if (s.field->kind == Kind::text) {
        // The name is typed in UTF-8 and held in code page 437, one byte a
        // character: the limit counts characters.
        try {
            s.text = Cp437OfUtf8(value);
        } catch (const Cp437Error& e) {
            throw FieldSettingError{name + " holds up to " + std::to_string(kNameSize) +
                                    " characters of code page 437, typed in UTF-8: " + e.message};
        }
        // An empty value passes for a name and later gives a field full of blanks.
        if (s.text.size() > kNameSize)
            throw FieldSettingError{name + " holds " + ValuesOf(Kind::text) + ", not " +
                                    std::to_string(s.text.size())};
        return s;
    }
    // Decimal digits with an optional minus sign, and nothing after them.
    int64_t number = 0;
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, number);
    // from_chars takes no leading blank or plus sign, so " 5" and "+5" fail. "12x" parses as 12
    // but stops before the end, and a number too large for 64 bits comes back as an error. "40000"
    // parses well and fails only on the range of a 16-bit field.
    if (value.empty() || error != std::errc{} || stop != end || number < Lowest(s.field->kind) ||
        number > Highest(s.field->kind))
        throw FieldSettingError{name + " holds " + ValuesOf(s.field->kind) + ", not \"" + value + "\""};
    s.number = static_cast<int32_t>(number);
    return s;
}

// The setting must have a field, as those from ParseFieldSetting do; a default one holds a null
// pointer, which is followed here without a test.
void ApplyFieldSetting(BattleRecord& record, const FieldSetting& setting) {
    // The value goes into the field's own bytes, little-endian as the record
    // holds it; nothing else of the record is touched.
    RecordBytes bytes = EncodeRecord(record);
    unsigned char* at = bytes.data() + setting.field->offset;
    switch (setting.field->kind) {
    case Kind::i16: {
        const auto v = static_cast<int16_t>(setting.number);
        std::memcpy(at, &v, sizeof v);
        break;
    }
    case Kind::i32: std::memcpy(at, &setting.number, sizeof setting.number); break;
    case Kind::text:
        // The blanks go in first: writing "ABC" over a longer name would otherwise leave the old
        // name's tail behind. The copy after it relies on ParseFieldSetting having held the text
        // to kNameSize, as a longer one would run into the bytes behind the name.
        std::memset(at, ' ', kNameSize);
        std::memcpy(at, setting.text.data(), setting.text.size());
        break;
    }
    record = DecodeRecord(bytes);
}

// The record comes in by value, so the caller's own stays as it was. With "seed=5" followed by
// "seed=7" the result has seed 7.
BattleRecord WithSettings(BattleRecord record, const std::vector<FieldSetting>& settings) {
    for (const FieldSetting& s : settings) ApplyFieldSetting(record, s);
    return record;
}

}  // namespace kor::odds
