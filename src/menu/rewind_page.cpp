// The page "Game > Rewind": a time bar over the recorded history; the
// chosen moment shows in the preview, and the game continues from it or
// goes back to the present.
#include "menu/rewind_page.h"

#include <cstdio>

#include "core/emu_thread.h"
#include "core/region.h"
#include "menu/canvas.h"
#include "menu/menu_keys.h"
#include "menu/menu_pages.h"

namespace {

// Bar and button positions are layout coordinates. Mouse points go through layout_x and layout_y
// before they are compared, and drawing goes through the page helpers or page_x and page_y.
constexpr int kBarX = 20, kBarY = 413, kBarW = 600, kBarH = 19;
constexpr int kButtonsY = 436, kButtonW = 296;
constexpr int kContinueX = 20, kPresentX = 324;
constexpr int kShadeY = 388;
// The chosen moment's picture above the band (the preview box's shape).
constexpr int kPictureX = 236, kPictureY = 96, kPictureW = 487, kPictureH = 400;

const char kContinueHelp[] = "Carry on playing from the moment picked on the time bar (Enter).";
const char kPresentHelp[] = "Leave the time bar: the game carries on from where it was.";

// Darkens a box of the canvas: the colour laid over what is there at its alpha.
void shade(Canvas& c, int x, int y, int w, int h, uint32_t argb) {
    // The top byte is the alpha. Each of the three low channels moves from the pixel toward the
    // colour by alpha/255, and the result is opaque. With 0xE8101820 (alpha 232), a channel of 200
    // heading for 32 becomes 200 + (32 - 200) * 232 / 255 = 48.
    int a = static_cast<int>(argb >> 24);
    // Rows and columns are clipped to the canvas on both sides, so a box partly outside the canvas
    // only touches the part inside.
    for (int py = y < 0 ? 0 : y; py < y + h && py < c.h; py++)
        for (int px = x < 0 ? 0 : x; px < x + w && px < c.w; px++) {
            uint32_t& d = c.pixels[static_cast<size_t>(py) * c.w + px];
            uint32_t out = 0xFF000000u;
            for (int s = 0; s <= 16; s += 8) {
                int dc = static_cast<int>((d >> s) & 0xFF), cc = static_cast<int>((argb >> s) & 0xFF);
                out |= static_cast<uint32_t>(dc + (cc - dc) * a / 255) << s;
            }
            d = out;
        }
}

// The snapshot count comes from the emulator's rewind state through an acquire load. Every routine
// here asks through this instead of keeping a copy.
int recorded(const Menu& m) { return m.emu->rewind.shown_count.load(std::memory_order_acquire); }

// Moves the chosen moment (clamped to the history) and shows it.
void move_to(Menu& m, int position) {
    // Position 0 is the present and count - 1 is the oldest snapshot. With an empty history, the
    // first clamp gives -1 and the second lifts it to 0.
    int count = recorded(m);
    if (position > count - 1) position = count - 1;
    if (position < 0) position = 0;
    // An unchanged position posts nothing.
    if (position == m.rewind.position) return;
    m.rewind.position = position;
    EmulatorRequests& r = m.emu->requests;
    // The position is stored before show_position is raised, so it is already in place when the
    // flag is set.
    r.shown_position.store(position);
    r.show_position.store(true);
}

void continue_here(Menu& m) {
    EmulatorRequests& r = m.emu->requests;
    // With nothing recorded there is no moment to continue from, so only the menu closes.
    if (recorded(m) > 0) {
        r.continue_position.store(m.rewind.position);
        r.continue_from_position.store(true);
    }
    // Leaving the page this way is not a second continue.
    m.page = PAGE_NONE;
    // rewind_page_leave posts a continue only while the page is PAGE_REWIND, which the line above
    // has already cleared.
    menu_resume(m);
}

void back_to_present(Menu& m) {
    // Posts back_to_present and puts the chosen moment back at 0, the present, before returning to
    // the bar.
    m.emu->requests.back_to_present.store(true);
    m.rewind.position = 0;
    menu_back_to_bar(m);
}

bool rewind_key(Menu& m, int sc, int, bool) {
    // Higher positions are older. Left goes back one snapshot and Right forward one; PageUp and
    // PageDown move 100 snapshots, Home goes to the oldest and End to the present. By
    // rewind_time_text, 100 snapshots are 4.9 s on NTSC and 6.0 s otherwise. Unhandled keys return
    // false.
    int p = m.rewind.position;
    switch (sc) {
        case SC_LEFT: move_to(m, p + 1); return true;
        case SC_RIGHT: move_to(m, p - 1); return true;
        case SC_PAGEUP: move_to(m, p + 100); return true;
        case SC_PAGEDOWN: move_to(m, p - 100); return true;
        case SC_HOME: move_to(m, recorded(m) - 1); return true;
        case SC_END: move_to(m, 0); return true;
        case SC_RETURN:
        case SC_KP_ENTER: continue_here(m); return true;
        case SC_ESCAPE: back_to_present(m); return true;
        default: return false;
    }
}

void rewind_mouse(Menu& m, int kind, int x, int y, int button) {
    if (kind == MOUSE_WHEEL) {
        move_to(m, m.rewind.position + button);  // up goes back
        return;
    }
    // Beyond the wheel, only a left-button press is handled.
    if (kind != MOUSE_DOWN || button != MOUSE_LEFT) return;
    int lx = layout_x(x), ly = layout_y(y);
    // The bar's hit area is 2 pixels taller above and below and 4 pixels wider on each side than
    // the drawn bar. The offset is clamped, so those margins map to the bar's ends.
    if (ly >= kBarY - 2 && ly < kBarY + kBarH + 2 && lx >= kBarX - 4 && lx < kBarX + kBarW + 4) {
        int offset = lx - kBarX;
        offset = offset < 0 ? 0 : offset > kBarW ? kBarW : offset;
        int count = recorded(m);
        // The left end is the oldest snapshot and the right end the present. With 101 snapshots, a
        // click 300 pixels in gives 100 * (600 - 300) / 600 = 50.
        if (count > 0) move_to(m, (count - 1) * (kBarW - offset) / kBarW);
        return;
    }
    if (in_layout_box(lx, ly, kContinueX, kButtonsY, kButtonW, 19))
        continue_here(m);
    else if (in_layout_box(lx, ly, kPresentX, kButtonsY, kButtonW, 19))
        back_to_present(m);
}

// Hover help for the two buttons, using the same boxes as rewind_mouse; returns false anywhere
// else.
bool rewind_details(Menu&, int x, int y, std::string& name, std::string& text) {
    int lx = layout_x(x), ly = layout_y(y);
    if (in_layout_box(lx, ly, kContinueX, kButtonsY, kButtonW, 19)) {
        name = "Continue from here";
        text = kContinueHelp;
        return true;
    }
    if (in_layout_box(lx, ly, kPresentX, kButtonsY, kButtonW, 19)) {
        name = "Back to the present";
        text = kPresentHelp;
        return true;
    }
    return false;
}

void rewind_draw(Menu& m, Canvas& c) {
    int count = recorded(m);
    // If the history holds fewer snapshots than the position needs, the position is pulled back
    // into range; an empty history gives 0.
    if (m.rewind.position > count - 1) m.rewind.position = count > 0 ? count - 1 : 0;
    // The chosen moment shows large above; the controls sit on a dark band
    // that ends above the status line.
    if (menu_game_loaded(m)) {
        canvas_fill(c, 976, 84, 436, 358, 0xFF101014);
        canvas_fill(c, kPictureX, kPictureY, kPictureW, kPictureH, 0x00000000);
        canvas_outline(c, kPictureX - 1, kPictureY - 1, kPictureW + 2, kPictureH + 2, 0xFF5C5C66);
    }
    int top = page_y(kShadeY);
    // The band runs from kShadeY down to 26 pixels above the canvas bottom.
    shade(c, 13, top, 934, c.h - 26 - top, 0xE8101820);
    if (count == 0) {
        page_text(c, 20, row_y(21), "Nothing recorded yet - play for a moment, then come back.", kColourText);
    } else {
        int region = m.emu->console.region;
        char back[16], span[16], line[96];
        rewind_time_text(m.rewind.position, region, back, sizeof back);
        // The span uses count - 1 because times count the steps back from the present, which is
        // position 0.
        rewind_time_text(count - 1, region, span, sizeof span);
        if (m.rewind.position == 0)
            std::snprintf(line, sizeof line, "Position  now          Recorded  %ss", span);
        else
            std::snprintf(line, sizeof line, "Position  -%ss          Recorded  %ss", back, span);
        page_text(c, 20, row_y(20), line, kColourText);
        page_box(c, kBarX, kBarY, kBarW, kBarH, kColourRow);
        // A history of one snapshot (or none) is all "now": a full bar.
        int fill = count > 1 ? (count - 1 - m.rewind.position) * kBarW / (count - 1) : kBarW;
        if (fill > 0) page_box(c, kBarX, kBarY, fill, kBarH, kColourSelected);
        int mx = page_x(kBarX + fill);
        // The white marker is 3 pixels wide, centred on the fill's end, and reaches 2 pixels above
        // and below the 19-pixel bar.
        canvas_fill(c, mx - 1, page_y(kBarY) - 2, 3, 23, 0xFFFFFFFF);
    }
    page_button(c, kContinueX, kButtonsY, kButtonW, 19, "Continue from here", true);
    page_button(c, kPresentX, kButtonsY, kButtonW, 19, "Back to the present", false);
    page_text(c, 20, row_y(24), "Left/Right: step   PgUp/PgDn: 5 s   Home/End   click the bar   Enter: continue here",
              kColourDim);
}

void rewind_open_page(Menu& m) {
    m.rewind.position = 0;
    // The present becomes the newest snapshot.
    if (menu_game_loaded(m)) m.emu->requests.take_snapshot_now.store(true);
}

}  // namespace

void rewind_time_text(int snapshots, int region, char* out, int size) {
    // Snapshots become tenths of a second through integer division, rounding down: 100 snapshots
    // give 49 tenths on NTSC and 60 otherwise. The product is formed in long.
    long tenths = static_cast<long>(snapshots) * (region == REGION_NTSC ? 4992 : 6000) / 10000;
    // Printed as whole seconds and one decimal, so 49 tenths become "4.9".
    std::snprintf(out, static_cast<size_t>(size), "%ld.%ld", tenths / 10, tenths % 10);
}

void page_picture_box(const Menu& m, int* x, int* y, int* w, int* h) {
    // Outside the rewind page, the outputs are left as the caller set them.
    if (m.page != PAGE_REWIND) return;
    *x = kPictureX;
    *y = kPictureY;
    *w = kPictureW;
    *h = kPictureH;
}

void rewind_page_leave(Menu& m) {
    if (m.page != PAGE_REWIND) return;
    EmulatorRequests& r = m.emu->requests;
    // Posts the same continue as continue_here when something is recorded. After continue_here the
    // page is already PAGE_NONE, so the check above skips it.
    if (recorded(m) > 0) {
        r.continue_position.store(m.rewind.position);
        r.continue_from_position.store(true);
    }
}

void rewind_open(Menu& m) {
    // Without a loaded game, the page is not opened.
    if (!menu_game_loaded(m)) return;
    menu_open_page(m, PAGE_REWIND);
}

// The page's routines, in the order the PageRoutines table takes them; the last entry is left
// null.
const PageRoutines kRewindPage = {"Game > Rewind", rewind_open_page, rewind_key, rewind_mouse,
                                  rewind_draw, rewind_details, nullptr};
