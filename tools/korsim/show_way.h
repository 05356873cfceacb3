#pragma once
// How korsim plays its shows. Nobody watches them, so by default they cost
// only what the play needs: the game files are read once per run into memory
// (a picture's round trip through the scratch file stays there too), the
// screen keeps only the pixels the show reads back (the picture panels whose
// colours it sorts; every other operation is counted, not drawn), and --odds
// starts the viewer once per battle and copies it for each start.
//
// The drawing show stays the reference: with KORSIM_DRAWING_SHOW=1 in the
// environment (meant for the benchmark, which compares the two in one
// binary) every show is played as before, drawn in full by a fresh viewer
// that opens the game files at every load and passes its pictures through a
// private scratch file. The reports are the same byte for byte.
#include <cstdint>
#include <memory>
#include <string>

#include "common/battle_record.h"
#include "common/game_files.h"
#include "viewer/viewer.h"

namespace korsim {

struct ShowWay {
    bool drawing = false;  // the reference: every pixel drawn, files from disk
    std::string prefix;    // where the game files lie (empty: the current directory)
    kor::GameFiles files;  // the run's copies of the game files, unless drawing
};

// The way of a run over the game files under `prefix`, read once now unless
// `drawing`.
ShowWay ShowWayOf(bool drawing, const std::string& prefix = {});
// The way of this run: the environment's KORSIM_DRAWING_SHOW, and the game
// files of the current directory.
ShowWay ShowWayOfThisRun();
// Whether this run's environment asks for the drawing show.
bool DrawingShowAsked();

// A viewer started for `battle` as a new korview run starts it, in this way.
// FatalError from the start passes through.
std::unique_ptr<kor::Viewer> StartViewer(const ShowWay& way, const kor::BattleRecord& battle, int16_t count);

}  // namespace korsim
