#pragma once
// The battles a korsim run plays: records of its battle file, each changed by
// the run's --set settings before it is played. The file itself is only read.
#include <cstdint>
#include <string>
#include <vector>

#include "common/battle_file.h"
#include "common/fatal_error.h"
#include "tools/record_fields.h"

namespace korsim {

// The battle file failed to deliver a record: the run cannot go on.
struct UnreadableFile {
    std::string message;
};

struct BattleSource {
    const kor::BattleFile& file;
    std::string path;  // as the user named it
    int16_t count;  // the file's count, which the viewer's browser shows
    std::vector<kor::tools::FieldSetting> settings;

    // Battle n as it is played. Safe on any thread: a read is one positioned
    // read of the open file. Throws UnreadableFile.
    kor::BattleRecord Read(int32_t n) const {
        try {
            return kor::tools::WithSettings(kor::ReadRecord(file, n), settings);
        } catch (const kor::FatalError& e) {
            throw UnreadableFile{e.what()};
        }
    }
};

}  // namespace korsim
