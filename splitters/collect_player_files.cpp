#include "splitters/collect_player_files.h"

#include <string>

#include "common/battle_file.h"
#include "common/data_dir.h"
#include "common/fatal_error.h"
#include "splitters/record_block.h"

namespace kor {

int16_t CollectPlayerFiles(const std::string& data_dir, std::ostream* warnings) {
    // The scratch file is opened first: a data directory that does not exist
    // stops the run here, before any player file is looked at.
    BattleFile scratch = OpenBattleFile(data_dir + kPlayerScratchFileName);
    WriteCount(scratch, 0);

    RecordBlock gathered;
    for (int16_t n = 1; n <= kPlayerCount; ++n) {
        const std::string path = data_dir + PlayerFileName(n);
        if (!FileExists(path)) continue;
        // Player files are only read, so they are opened for reading only.
        BattleFile player = OpenReadOnlyFile(path);
        const int16_t count = ReadCount(player);
        if (const std::string warning = CountBeyondFileWarning(player.path(), player, count); warnings && !warning.empty())
            *warnings << "pairplay: warning: " << warning << "\n";
        const RecordBlock records = ReadRecordBlock(player, count);
        CloseBattleFile(player);

        // A battle between x < y stands in both their files; only file x has
        // both owners at or above its number, so the battle is taken once.
        for (int32_t i = 1; i <= RecordCount(records); ++i) {
            const unsigned char* r = RecordAt(records, i);
            if (n <= OwnerOf(r, LEFT) && n <= OwnerOf(r, RIGHT)) {
                if (RecordCount(gathered) == kMaxCount) {
                    throw FatalError("Overflow", scratch.path() + " (more than " + std::to_string(kMaxCount) +
                                                     " battles to gather; at " + path + ")");
                }
                AddRecord(gathered, r);
            }
        }
    }

    StoreRecordBlock(scratch, gathered);
    CloseBattleFile(scratch);
    return int16_t(RecordCount(gathered));
}

}  // namespace kor
