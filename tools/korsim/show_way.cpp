/*
 * Settles how viewers are started in a ShowWay, which StartViewer then consults for each battle to
 * pick the drawing or the quiet start.
 */
#include "tools/korsim/show_way.h"

#include <cstdlib>
#include <cstring>

#include "viewer/combat/combat_show.h"
#include "viewer/headless_show.h"
#include "viewer/odds/odds.h"

namespace korsim {

ShowWay ShowWayOf(bool drawing, const std::string& prefix) {
    ShowWay way;
    way.drawing = drawing;
    way.prefix = prefix;
    // A drawing way leaves `files` empty, so StartViewer must hand on only the prefix there.
    if (!drawing) way.files = kor::ReadGameFilesOnce(prefix);
    return way;
}

bool DrawingShowAsked() {
    const char* drawing = std::getenv("KORSIM_DRAWING_SHOW");
    // Exactly "1" counts: unset, empty, "0" or "true" all give the quiet show.
    return drawing != nullptr && std::strcmp(drawing, "1") == 0;
}

ShowWay ShowWayOfThisRun() { return ShowWayOf(DrawingShowAsked()); }

std::unique_ptr<kor::Viewer> StartViewer(const ShowWay& way, const kor::BattleRecord& battle, int16_t count) {
    if (way.drawing) return kor::StartHeadlessViewer(battle, count, way.prefix);
    return kor::odds::StartQuietViewer(battle, count, way.files);
}

}  // namespace korsim
