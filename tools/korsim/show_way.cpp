#include "tools/korsim/show_way.h"

#include <cstdlib>
#include <cstring>

#include "viewer/combat/combat_show.h"
#include "viewer/headless_show.h"
#include "viewer/odds/odds.h"

namespace korsim {

ShowWay ShowWayOfThisRun() {
    ShowWay way;
    const char* drawing = std::getenv("KORSIM_DRAWING_SHOW");
    way.drawing = drawing != nullptr && std::strcmp(drawing, "1") == 0;
    if (!way.drawing) way.files = kor::ReadGameFilesOnce({});
    return way;
}

std::unique_ptr<kor::Viewer> StartViewer(const ShowWay& way, const kor::BattleRecord& battle, int16_t count) {
    if (way.drawing) return kor::StartHeadlessViewer(battle, count);
    return kor::odds::StartQuietViewer(battle, count, way.files);
}

}  // namespace korsim
