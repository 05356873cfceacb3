// The header of one battle of the show file, printed in text cells inside the
// browser's box: number, both names, both owners, and the planet mark.
#include <string>
#include <string_view>

#include "common/battle_file.h"
#include "common/data_dir.h"
#include "viewer/browser/browser.h"

namespace kor {

namespace {

// An owner as the header shows it: a blank (a minus sign when negative), then
// the digits, and no blank after them.
std::string OwnerText(int16_t owner) {
    std::string text = owner < 0 ? "" : " ";
    text += NumberText(owner);
    return text;
}

// All 20 characters as stored: a name has no terminator.
std::string_view NameText(const Combatant& c) { return {c.name, sizeof c.name}; }

}  // namespace

void ShowBattleHeader(Viewer& v, int16_t n) {
    BattleFile show = OpenBattleFile(v.data_dir + kShowFileName);
    v.battle = ReadRecord(show, n);
    CloseBattleFile(show);

    ScreenSurface& s = v.screen;
    set_text_colour(s, 10);

    set_text_position(s, 10, 20);
    print_text(s, "Battle #");
    print_number(s, n);
    print_text(s, "  ");

    set_text_position(s, 11, 20);
    print_text(s, NameText(v.battle.left));
    print_text(s, "   ");
    set_text_position(s, 11, 50);
    print_text(s, "( Player ");
    print_text(s, OwnerText(v.battle.left.owner));
    print_text(s, " ) ");

    set_text_position(s, 12, 23);
    print_text(s, "versus");

    // The trailing blanks wipe what a longer header of another battle left
    // here; a planet's 20th character lies under the owner text that follows.
    set_text_position(s, 13, 20);
    if (v.battle.right_is_planet == 1) print_text(s, "The planet ");
    print_text(s, NameText(v.battle.right));
    print_text(s, "    ");
    set_text_position(s, 13, 50);
    print_text(s, "( Player ");
    print_text(s, OwnerText(v.battle.right.owner));
    print_text(s, " ) ");
    // The browser shows no picture of the battle.
}

}  // namespace kor
