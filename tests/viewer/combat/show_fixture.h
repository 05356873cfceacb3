#pragma once
// A viewer for whole shows played headless: weapon tables, pictures and a
// font written into a fresh directory, a record built in code, and a key
// source that looks at the show at every tick's key poll (the last step of a
// tick) and answers the closing wait.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/binary_file.h"
#include "tests/support/game_files.h"
#include "viewer/combat/combat_show.h"
#include "viewer/pictures/picture_codec.h"
#include "viewer/startup.h"
#include "viewer/text/label.h"

namespace kor::test {

// What the key source saw at the end of a tick.
struct TickView {
    int16_t tick;
    int16_t left_x, right_x, distance;
    size_t draws_before;  // trace length at the start of the tick
    size_t draws_after;   // at its key poll
    CombatState combat;   // without its trace
    BattleRecord battle;
    int64_t clock_ns;
};

// The key source of the show: at every tick's key poll it records the tick and
// answers with the key that `key_at` gives for that tick ("" for none); the
// closing wait is answered with a blank.
class TickProbe : public KeySource {
public:
    explicit TickProbe(const Viewer& v) : v_(v) {}
    std::function<std::string(const Viewer& v, int16_t tick)> key_at;
    std::vector<TickView> ticks;
    bool closing_wait = false;
    int64_t closing_wait_ns = 0;

    std::string poll(bool waiting) override {
        if (waiting) {
            closing_wait = true;
            closing_wait_ns = v_.screen.clock.now_ns;
            return " ";
        }
        const CombatState& st = v_.combat;
        const size_t now = st.trace ? st.trace->size() : size_t(st.draws);
        TickView t{st.tick, st.left_x, st.right_x, st.distance, last_draws_, now, st, v_.battle,
                   v_.screen.clock.now_ns};
        t.combat.trace = nullptr;
        last_draws_ = now;
        ticks.push_back(t);
        return key_at ? key_at(v_, st.tick) : std::string();
    }

private:
    const Viewer& v_;
    size_t last_draws_ = 0;
};

// A new viewer over a battle: the screen opened with the start-up colours,
// the font read, and the weapon and picture files in `dir`.
inline std::unique_ptr<Viewer> NewShowViewer(const std::string& dir, const BattleRecord& battle) {
    auto v = std::make_unique<Viewer>();
    v->game_files.prefix = dir + "/";
    v->free_random.seed(7);
    open_screen(v->screen);
    ApplyStartColours(v->screen, v->palette);
    load_font(v->font, v->game_files);
    v->battle = battle;
    return v;
}

// A record of two ships 580 apart: no weapons, crews of 100, masses 99,
// shields 0, seed 0. Scenarios change what they need.
inline BattleRecord TwoShips() {
    BattleRecord b = ZeroRecord();
    std::memcpy(b.left.name, "Left ship           ", 20);
    std::memcpy(b.right.name, "Right ship          ", 20);
    b.left_mass = b.right_mass = 99;
    b.left.crew = b.right.crew = 100;
    b.left.owner = 1;
    b.right.owner = 3;
    b.left.picture = 5;
    b.right.picture = 6;
    return b;
}

using KeyAt = std::function<std::string(const Viewer& v, int16_t tick)>;

// Escape after tick `last`: a show cut short where a test has seen enough.
inline KeyAt EscapeAfter(int16_t last) {
    return [last](const Viewer&, int16_t t) { return t >= last ? kKeyEscape : std::string(); };
}

// One whole show with the trace on.
struct PlayedShow {
    TempDir dir;
    std::unique_ptr<Viewer> v;
    std::vector<std::pair<int16_t, int16_t>> trace;
    std::unique_ptr<TickProbe> probe;
    ShowEnd end = ShowEnd::outcome;

    void run(Presenter* presenter = nullptr, ShowObserver* observer = nullptr) {
        v->combat.trace = &trace;
        v->screen.keys = probe.get();
        v->screen.presenter = presenter;
        end = RunCombatShow(*v, observer);
        v->combat.trace = nullptr;
        v->screen.presenter = nullptr;
        v->screen.keys = nullptr;
    }

    // The draws of tick t (1-based), as recorded by the probe.
    std::vector<std::pair<int16_t, int16_t>> draws_of_tick(int16_t t) const {
        const TickView& k = at(t);
        return {trace.begin() + long(k.draws_before), trace.begin() + long(k.draws_after)};
    }
    // The draws after the last tick: the closing explosions'. The set-up
    // makes none, so with no tick at all they are the whole trace.
    std::vector<std::pair<int16_t, int16_t>> draws_after_loop() const {
        const size_t from = probe->ticks.empty() ? 0 : probe->ticks.back().draws_after;
        return {trace.begin() + long(from), trace.end()};
    }
    // The clock at the last tick's key poll: every operation of the outcome
    // comes later. -1 when no tick was played.
    int64_t loop_end_ns() const { return probe->ticks.empty() ? -1 : probe->ticks.back().clock_ns; }
    const TickView& at(int16_t t) const {
        for (const TickView& k : probe->ticks)
            if (k.tick == t) return k;
        throw std::runtime_error("tick " + std::to_string(t) + " not recorded");
    }
};

inline std::unique_ptr<PlayedShow> PrepareShow(const BattleRecord& b, const GameFiles& files = {}) {
    auto show = std::make_unique<PlayedShow>();
    WriteGameFiles(show->dir.path(), files);
    show->v = NewShowViewer(show->dir.path(), b);
    show->probe = std::make_unique<TickProbe>(*show->v);
    return show;
}

inline std::unique_ptr<PlayedShow> PlayShow(const BattleRecord& b, const GameFiles& files = {}, KeyAt key_at = {},
                                            Presenter* presenter = nullptr) {
    auto show = PrepareShow(b, files);
    show->probe->key_at = std::move(key_at);
    show->run(presenter);
    return show;
}

// Forces a presentation after every drawing operation that costs time, so a
// test sees the surface after each of them (pen, pixels, clock).
class EveryOperation : public Presenter {
public:
    EveryOperation(ScreenSurface& s, std::function<void(const ScreenSurface&)> f) : s_(s), f_(std::move(f)) {}
    void present(const ScreenSurface& s, int64_t) override {
        s_.clock.next_frame_ns = s_.clock.now_ns + 1;
        f_(s);
    }

private:
    ScreenSurface& s_;
    std::function<void(const ScreenSurface&)> f_;
};

// A viewer with the show's screen set up over a record (arena, starting
// state, status panel), the tables in place and the trace on: for the action
// operations called one at a time.
struct Arena {
    TempDir dir;
    std::unique_ptr<Viewer> v;
    std::vector<std::pair<int16_t, int16_t>> trace;

    explicit Arena(const BattleRecord& b, const GameFiles& files = {}) {
        WriteGameFiles(dir.path(), files);
        v = NewShowViewer(dir.path(), b);
        SetUpArena(*v);
        StartCombatState(*v);
        DrawStatusPanel(*v);
        v->combat.trace = &trace;
    }
    // Makes the next CombatRandom draw use table entry `entry`.
    void next_entry(int entry) { v->combat.random_index = entry - 1; }
};

}  // namespace kor::test
