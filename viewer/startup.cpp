// The viewer's start-up: the module-level tables, the data directory, the
// screen with its start-up colours, the font, and the merge of the pair files
// into the show file.
#include "viewer/startup.h"

#include "common/battle_file.h"
#include "common/data_dir.h"
#include "common/fatal_error.h"

namespace kor {

void MergePairFiles(Viewer& v) {
    const std::string show_path = v.data_dir + kShowFileWriteName;
    // The show file is opened at its first record only, so a merge without any
    // battle leaves a show file of an earlier run (or its absence) as it was.
    BattleFile show;
    int32_t total = 0;  // 16-bit in the file; guarded below
    for (int a = 1; a <= 10; ++a) {
        for (int b = a + 1; b <= 11; ++b) {
            const std::string pair_path = v.data_dir + PairFileName(a, b);
            if (!FileExists(pair_path)) continue;
            BattleFile pair = OpenBattleFile(pair_path);
            const int16_t c = ReadCount(pair);
            for (int32_t i = 1; i <= c; ++i) {
                v.battle = ReadRecord(pair, i);
                if (total == kMaxCount) {
                    // One more would not fit the show file's 16-bit count: a
                    // wrapped count would hide every battle merged so far.
                    throw FatalError("Too many battles for one file (at most 32767)", show_path);
                }
                ++total;
                // The same bytes as one append per record, with the show file
                // kept open: record first, then the count that claims it.
                if (!show.is_open()) show = OpenBattleFile(show_path);
                WriteRecord(show, total, v.battle);
                WriteCount(show, int16_t(total));
            }
            CloseBattleFile(pair);
        }
    }
    if (show.is_open()) CloseBattleFile(show);
}

void StartViewer(Viewer& v, const std::string& command_line_text) {
    // The module-level tables, all zero. The window, key source and game
    // files that the caller chose stay as they are.
    v.battle = ZeroRecord();
    v.font = GlyphFont{};
    v.label_style = LabelStyle{};
    v.palette = PaletteTable{};
    v.left_colours = LeftColourCopy{};
    v.beam_spec = BeamSpec{};
    v.torp_spec = TorpSpec{};
    auto* trace = v.combat.trace;  // a test's record of draws, not viewer state
    v.combat = CombatState{};
    v.combat.trace = trace;
    v.torpedo_toggle = {};

    v.data_dir = DataDirFrom(command_line_text);
    open_screen(v.screen);
    ApplyStartColours(v.screen, v.palette);
    load_font(v.font, v.game_files);
    MergePairFiles(v);
}

}  // namespace kor
