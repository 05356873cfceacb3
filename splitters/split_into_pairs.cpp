#include "splitters/split_into_pairs.h"

#include <algorithm>
#include <array>
#include <vector>

#include "common/battle_file.h"
#include "common/data_dir.h"
#include "splitters/record_block.h"

namespace kor {

std::string ConsoleNumber(int16_t n) {
    std::string text = n < 0 ? "" : " ";
    text += NumberText(n);
    text += ' ';
    return text;
}

std::string ProgressLine(const std::string& pair_file_name, int16_t written) {
    return "saving. . . " + pair_file_name + "   #" + ConsoleNumber(written) + "\n";
}

void SplitIntoPairs(const std::string& data_dir, const std::string& source_path, int16_t count,
                    std::ostream& console) {
    if (count <= 0) return;

    RecordBlock source;
    {
        BattleFile f = OpenBattleFile(source_path);
        source = ReadRecordBlock(f, count);
        CloseBattleFile(f);
    }

    // The source records of each pair a < b, in source order. A record with
    // owners a and b in either order belongs to the pair; equal owners or an
    // owner outside 1 to 11 (records beyond the end of the source have 0)
    // belong to none.
    std::array<std::array<std::vector<int32_t>, kPlayerCount + 1>, kPlayerCount + 1> members;
    for (int32_t i = 1; i <= RecordCount(source); ++i) {
        const int16_t left = OwnerOf(RecordAt(source, i), LEFT);
        const int16_t right = OwnerOf(RecordAt(source, i), RIGHT);
        const int16_t a = std::min(left, right);
        const int16_t b = std::max(left, right);
        if (a >= 1 && a < b && b <= kPlayerCount) members[a][b].push_back(i);
    }

    for (const PlayerPair& p : kPlayerPairs) {
        const std::vector<int32_t>& chosen = members[p.a][p.b];
        if (chosen.empty()) continue;
        const std::string name = PairFileName(p.a, p.b);

        RecordBlock pair;
        pair.bytes.reserve(chosen.size() * kRecordSize);
        for (int32_t i : chosen) AddRecord(pair, RecordAt(source, i));

        BattleFile f = OpenBattleFile(data_dir + name);
        StoreRecordBlock(f, pair);
        CloseBattleFile(f);

        // StoreRecordBlock took no more than kMaxCount records, so written
        // fits in 16 bits.
        std::string lines;
        for (int32_t written = 1; written <= RecordCount(pair); ++written) {
            lines += ProgressLine(name, int16_t(written));
        }
        console.write(lines.data(), std::streamsize(lines.size()));
        console.flush();
    }
}

}  // namespace kor
