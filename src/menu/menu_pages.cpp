// The table of pages and the drawing helpers of their own layout grid.
#include "menu/menu_pages.h"

#include "menu/canvas.h"

// Text is placed at the mapped layout point and is not scaled; only its position follows the page
// grid.
void page_text(Canvas& c, int x, int y, const std::string& text, uint32_t argb) {
    draw_plain_text(c, page_x(x), page_y(y), text, argb);
}

void page_box(Canvas& c, int x, int y, int w, int h, uint32_t argb) {
    int x0 = page_x(x), y0 = page_y(y);
    // The width and height come from mapping both corners, so adjacent boxes meet without gaps.
    // For example, x 20 to 30 maps to 30 to 45, which is 15 pixels wide.
    canvas_fill(c, x0, y0, page_x(x + w) - x0, page_y(y + h) - y0, argb);
}

void page_button(Canvas& c, int x, int y, int w, int h, const char* label, bool selected) {
    page_box(c, x, y, w, h, selected ? kColourSelected : kColourButton);
    int cx = page_x(x), cw = page_x(x + w) - cx;
    int cy = page_y(y), ch = page_y(y + h) - cy;
    // The label is centred across the mapped box and centred down it, treating the text as 11
    // pixels tall.
    draw_plain_text(c, cx + (cw - text_width(label)) / 2, cy + (ch - 11) / 2, label, kColourText);
}

bool in_layout_box(int lx, int ly, int x, int y, int w, int h) {
    // The box is half-open: a point on the right or bottom edge is outside.
    return lx >= x && lx < x + w && ly >= y && ly < y + h;
}

const PageRoutines& page_routines(int page) {
    // kNone is value-initialised, so its title and every routine pointer are null.
    static const PageRoutines kNone{};
    switch (page) {
        case PAGE_LOAD_GAME: return kGameListPage;
        case PAGE_CONTROLS: return kControlsPage;
        case PAGE_SAVE_STATES: return kSaveStatesPage;
        case PAGE_VIDEO_FILTERS: return kVideoFiltersPage;
        case PAGE_REWIND: return kRewindPage;
        case PAGE_CHEATS: return kCheatsPage;
        case PAGE_ACCESSORY_NOTES: return kAccessoryPage;
        case PAGE_DISK_TAPE: return kDiskTapePage;
        default: return kNone;
    }
}
