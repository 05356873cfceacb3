// Battles played without a window, from the state a new run of the viewer has
// when the user picks a battle in its browser.
#include "viewer/headless_show.h"

#include <utility>

#include "common/data_dir.h"
#include "viewer/browser/browser.h"
#include "viewer/startup.h"

namespace kor {

namespace {

// Any key ends the closing wait; a blank is one the show gives no meaning.
const std::string kClosingKey{" "};

}  // namespace

std::unique_ptr<Viewer> StartHeadlessViewer(const BattleRecord& battle, int16_t count,
                                            const std::string& resource_prefix) {
    return StartHeadlessViewer(battle, count, ReadOnlyGameFiles(resource_prefix));
}

std::unique_ptr<Viewer> StartHeadlessViewer(const BattleRecord& battle, int16_t count, GameFiles files) {
    // A new Viewer has every module-level table zero: weapon-table buffers,
    // torpedo toggles, fighter positions, palette table, label style.
    auto v = std::make_unique<Viewer>();
    v->game_files = std::move(files);

    // Start-up: the screen with its start-up colours and the font. The merge
    // of the pair files plays no part: the battle comes from the caller.
    ScreenSurface& s = v->screen;
    open_screen(s);
    ApplyStartColours(s, v->palette);
    load_font(v->font, v->game_files);

    // The browser's entry, up to its key loop: start-up colours again with the
    // green of attribute 10, the title screen and legend (which leave the label
    // style at text colour 12, frame kind 2, box kind 0).
    ApplyBrowserColours(*v);
    DrawBrowserScreen(*v, count);
    // The header of the chosen battle: it loads the record and prints in text
    // colour 10. Its cells are cleared by the show's set-up, so only the record
    // and the text colour remain of it.
    v->battle = battle;
    SetShowSeed(*v, battle.seed);
    set_text_colour(s, 10);
    return v;
}

void SetShowSeed(Viewer& v, int32_t seed) {
    // Nothing of the start-up draws on the free generator: only the show's
    // effects do, so its seed may be set last.
    v.battle.seed = seed;
    v.free_random.seed(uint64_t(uint32_t(seed)));
}

std::vector<std::string> GameFileWarnings(const std::string& resource_prefix) {
    struct Meaning {
        const char* name;
        const char* what_it_means;
    };
    static constexpr Meaning kMeanings[] = {
        {kFontFileName, "every letter is blank, as korview would draw it"},
        {kPictureFileName, "every picture is empty and every show stops with \"Illegal function call\", as in korview"},
        {kBeamSpecFileName, "every beam reads as zero, as korview would read it"},
        {kTorpSpecFileName, "every torpedo reads as zero, as korview would read it"},
    };
    const GameFiles files = GameFilesIn(resource_prefix);
    std::vector<std::string> lines;
    for (const Meaning& m : kMeanings) {
        const GameFileState state = StateOf(files, m.name);
        if (state == GameFileState::kPresent) continue;
        lines.push_back(files.PathOf(m.name) + (state == GameFileState::kMissing ? " is missing: " : " is empty: ") +
                        m.what_it_means);
    }
    return lines;
}

void SetUpShowScreen(Viewer& v) {
    SetUpArena(v);
    StartCombatState(v);
    DrawStatusPanel(v);
}

std::string HeadlessKeys::poll(bool waiting) { return waiting ? kClosingKey : std::string(); }

namespace {

ShowEnd PlayWithHeadlessKeys(Viewer& v, ShowObserver* observer, bool from_start) {
    HeadlessKeys keys;
    v.screen.keys = &keys;
    struct Detach {
        ScreenSurface& s;
        ~Detach() { s.keys = nullptr; }
    } detach{v.screen};
    return from_start ? RunCombatShow(v, observer) : ResumeCombatShow(v, observer);
}

}  // namespace

ShowEnd PlayHeadless(Viewer& v, ShowObserver* observer) {
    v.screen.clock.next_frame_ns = v.screen.clock.now_ns;
    return PlayWithHeadlessKeys(v, observer, true);
}

ShowEnd PlayOnHeadless(Viewer& v, ShowObserver* observer) { return PlayWithHeadlessKeys(v, observer, false); }

void StopAfterTick::tick_ended(const Viewer& v) {
    if (v.combat.tick >= tick_) request_stop();
}

void ClosingWaitTime::closing_wait(const Viewer& v) { ns = v.screen.clock.now_ns; }

}  // namespace kor
