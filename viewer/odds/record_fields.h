#pragma once
// The fields of a battle record by name, for the tools' --set FIELD=VALUE
// and the web page's what-if editor: a what-if changes the record in memory
// before it is played, one field at a time, and never the file it came from. The names are those of the record
// and of korsim's JSON: seed, left_mass, left.crew, right.beam_type, ...
#include <cstddef>
#include <string>
#include <vector>

#include "common/battle_record.h"

namespace kor::odds {

// One field: where its bytes lie in the record and what they hold.
struct RecordField {
    enum class Kind { i16, i32, text };
    std::string name;
    size_t offset;  // from the start of the record
    Kind kind;
    std::string json_name = {};  // korsim's JSON name where it differs ("left.shield"); also taken
};

// Every field in record order, each side's block spelled out.
const std::vector<RecordField>& RecordFields();

// The fields and the values each one takes, one field a line, for the message
// of a --set that names no field or a value the field cannot hold.
std::string RecordFieldList();

// A --set that cannot be applied: what is wrong with it.
struct FieldSettingError {
    std::string message;
};

// One parsed FIELD=VALUE, ready to be applied to any record.
struct FieldSetting {
    const RecordField* field = nullptr;
    int32_t number = 0;  // the value of a number field
    std::string text;    // the value of a text field, in code page 437
};

// Reads "FIELD=VALUE". A number field takes decimal digits with an optional
// minus sign, within the field's range; a name takes up to 20 characters in
// UTF-8, each one that code page 437 holds (the record's character set).
// Throws FieldSettingError otherwise, naming the character it lacks.
FieldSetting ParseFieldSetting(const std::string& text);

// Writes the value into its field and leaves every other byte of the record
// as it was; a shorter name is filled up with blanks, as the game fills it.
void ApplyFieldSetting(BattleRecord& record, const FieldSetting& setting);

// The record with every setting applied in order (a later one of the same
// field wins).
BattleRecord WithSettings(BattleRecord record, const std::vector<FieldSetting>& settings);

}  // namespace kor::odds
