// The viewer's endless loop: the browser and the combat show take turns.
#include "viewer/browser/browser.h"
#include "viewer/combat/combat_show.h"
#include "viewer/startup.h"

namespace kor {

void RunMainLoop(Viewer& v) {
    // The only regular way out is Escape in the browser (EndProgram).
    for (;;) {
        BrowseBattles(v);
        RunCombatShow(v);
    }
}

}  // namespace kor
