// The title and selection screen: the title, the key legend and one battle's
// header; the arrow keys page through the show file, a play key returns to the
// main loop with that battle as the current battle, Escape ends the program.
#include <string>

#include "common/battle_file.h"
#include "common/data_dir.h"
#include "viewer/browser/browser.h"
#include "viewer/pictures/colours.h"
#include "viewer/text/label.h"

namespace kor {

namespace {

void SetLabelStyle(LabelStyle& style, int16_t text_colour, int16_t frame_kind, int16_t box_kind) {
    // box_colour stays as it is.
    style.text_colour = text_colour;
    style.frame_kind = frame_kind;
    style.box_kind = box_kind;
}

}  // namespace

void ApplyBrowserColours(Viewer& v) {
    ApplyStartColours(v.screen, v.palette);
    // A brighter green for the header; the palette table keeps row 10 as it was.
    set_attribute_colour(v.screen, 10, PackColour(0, 60, 0));
}

void DrawBrowserScreen(Viewer& v, int16_t count) {
    ScreenSurface& s = v.screen;
    LabelStyle& style = v.label_style;
    clear_screen(s);
    fill_box(s, 1, 1, 639, 479, 8);
    fill_box(s, 100, 100, 539, 379, 0);
    draw_box(s, 100, 100, 539, 379, 7);

    // A black shadow 4 pixels right of and below the yellow title.
    SetLabelStyle(style, 0, 0, 0);
    draw_label(s, v.font, style, "KOR ( Clashreel )", 184, 14);
    draw_label(s, v.font, style, "Version 3.00", 214, 34);
    SetLabelStyle(style, 14, 0, 0);
    draw_label(s, v.font, style, "KOR ( Clashreel )", 180, 10);
    draw_label(s, v.font, style, "Version 3.00", 210, 30);

    SetLabelStyle(style, 12, 2, 0);
    draw_label(s, v.font, style, "< P = Play >", 10, 450);
    if (count > 1) {
        draw_label(s, v.font, style, "< | = Previous >", 152, 450);
        draw_label(s, v.font, style, "< ~ = Next >", 332, 450);
    }
    draw_label(s, v.font, style, "< ESC = Quit >", 484, 450);
}

void BrowseBattles(Viewer& v) {
    ScreenSurface& s = v.screen;
    ApplyBrowserColours(v);

    BattleFile show = OpenBattleFile(v.data_dir + kShowFileName);
    const int16_t count = ReadCount(show);
    CloseBattleFile(show);

    int16_t n = 1;
    DrawBrowserScreen(v, count);
    ShowBattleHeader(v, n);

    for (;;) {
        const std::string key = wait_key(s);
        if (key == kKeyEscape) {
            end_program(s);
        } else if (key == kKeyUp) {
            if (n > 1) {
                --n;
                ShowBattleHeader(v, n);
            }
        } else if (key == kKeyDown) {
            if (n < count) {
                ++n;
                ShowBattleHeader(v, n);
            }
        } else if (key == "p" || key == "P" || key == kKeyEnter) {
            return;
        }
    }
}

}  // namespace kor
