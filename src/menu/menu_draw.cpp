// Drawing the menu bar with its drop-downs and help, the page frame that
// all pages share, and the notices.
#include <ctime>
#include <string>
#include <vector>

#include "core/emu_thread.h"
#include "menu/canvas.h"
#include "menu/menu.h"
#include "menu/menu_layout.h"
#include "menu/menu_pages.h"

namespace {

constexpr uint32_t kDim = 0x78000000;
constexpr uint32_t kBar = 0xFF2B2B30;
constexpr uint32_t kLine = 0xFF5C5C66;
constexpr uint32_t kOpenTitle = 0xFF3C6EA8;
constexpr uint32_t kText = 0xFFF0F0F0;
constexpr uint32_t kGrey = 0xFF85858C;
constexpr uint32_t kDropBack = 0xFF34343A;
constexpr uint32_t kSeparator = 0xFF4A4A52;
// The delay used both for the bar's help box and for the page's Details text.
constexpr int kHelpDelayMs = 500;

// Splits a text into lines of at most `width` characters at spaces.
std::vector<std::string> wrap(const std::string& text, size_t width) {
    // Fills lines greedily. With width 5, "ab cd ef" gives "ab cd" (2 + 1 + 2 = 5 still fits) and
    // "ef". A word longer than the width is cut: "abcdefg" at width 3 gives "abc", "def", and "g"
    // starts the next line. Empty text gives no lines.
    std::vector<std::string> lines;
    std::string line;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text.find(' ', i);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(i, end - i);
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        while (word.size() > width) {
            lines.push_back(word.substr(0, width));
            word.erase(0, width);
        }
        line += (line.empty() ? "" : " ") + word;
        i = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

void draw_tick(Canvas& c, const MenuItem& it, Menu& m, int x, int y, uint32_t colour) {
    // A radio item gets its dot only when its state matches its argument; a radio item without a
    // state function gets nothing.
    if (it.kind == MENU_RADIO && it.state && it.state(m) == it.argument) {
        // A round dot.
        canvas_fill(c, x + 1, y, 4, 6, colour);
        canvas_fill(c, x, y + 1, 6, 4, colour);
    } else if (it.kind == MENU_CHECK) {
        // A check item always gets its box, and the tick only when its state is non-zero.
        canvas_outline(c, x - 2, y - 2, 10, 10, colour);
        if (it.state && it.state(m)) {
            // A tick: a short stroke down, then a long one up.
            for (int k = 0; k < 2; k++) canvas_fill(c, x + k, y + 2 + k, 1, 2, colour);
            for (int k = 0; k < 5; k++) canvas_fill(c, x + 2 + k, y + 3 - k + 1, 1, 2, colour);
        }
    }
}

void draw_drop(Menu& m, Canvas& c, int lv, const DropLayout& d) {
    const MenuItem* t = nullptr;
    int n = 0;
    t = menu_items(&n);
    canvas_fill(c, d.x, d.y, d.w, d.h, kDropBack);
    canvas_outline(c, d.x, d.y, d.w, d.h, kLine);
    for (int r = 0; r < d.count; r++) {
        const DropRow& row = d.rows[r];
        const MenuItem& it = t[row.item];
        if (it.kind == MENU_SEPARATOR) {
            canvas_fill(c, d.x + 8, row.y + 4, d.w - 16, 1, kSeparator);
            continue;
        }
        bool enabled = menu_item_enabled(m, row.item);
        // A row is lit when highlighted, and also when it owns the next open drop-down, so the
        // path to the deepest level stays lit.
        bool lit = m.level[lv].highlighted == row.item || (lv + 1 < m.depth && m.level[lv + 1].parent == row.item);
        if (lit) canvas_fill(c, d.x + 1, row.y, d.w - 2, row.h, kOpenTitle);
        uint32_t colour = enabled ? kText : kGrey;
        draw_tick(c, it, m, d.x + 11, row.y + 9, colour);
        // The confirmation suffix is part of the label here just as in layout_drop's width, so the
        // text fits its box.
        std::string label = menu_item_label(it) + confirm_suffix(m, row.item);
        draw_text(c, d.x + 28, row.y + 6, label, colour);
        if (it.kind == MENU_SUBMENU) draw_text(c, d.x + d.w - 20, row.y + 6, ">", colour);
    }
}

void draw_help_box(Menu& m, Canvas& c, const DropLayout& d) {
    // draw_menu_bar passes the deepest drop-down only, so help shows just for an item hovered
    // there, and only after kHelpDelayMs of steady hover.
    int item = m.hovered;
    bool in_drop = false;
    for (int r = 0; r < d.count; r++)
        if (d.rows[r].item == item) in_drop = true;
    if (!in_drop || m.now_ms - m.hovered_since < kHelpDelayMs) return;
    const char* help = menu_item_help(item);
    if (!help) return;
    std::vector<std::string> lines = wrap(help, 44);
    size_t longest = 0;
    for (const auto& l : lines) longest = l.size() > longest ? l.size() : longest;
    // About 9 pixels a character plus 16 of margin: 44 characters give 412 pixels.
    int w = static_cast<int>(longest) * 9 + 16, h = static_cast<int>(lines.size()) * 16 + 10;
    int y = d.y;
    for (int r = 0; r < d.count; r++)
        if (d.rows[r].item == item) y = d.rows[r].y;
    // Placed right of the drop-down, flipped to its left when it would pass the canvas edge, then
    // kept inside the canvas and below the bar.
    int x = d.x + d.w + 4;
    if (x + w > c.w) x = d.x - w - 4;
    if (x < 0) x = 0;
    if (y + h > c.h) y = c.h - h;
    if (y < kBarHeight) y = kBarHeight;
    canvas_fill(c, x, y, w, h, kBar);
    canvas_outline(c, x, y, w, h, kLine);
    for (size_t k = 0; k < lines.size(); k++) draw_plain_text(c, x + 8, y + 5 + static_cast<int>(k) * 16, lines[k], kText);
}

}  // namespace

const char* confirm_suffix(const Menu& m, int item) {
    // The suffix belongs only to the item waiting for or just given its second press; every other
    // item gets "".
    if (item != m.confirm_item) return "";
    if (m.confirm_state == 1) return " - again to confirm";
    if (m.confirm_state == 2) return " - done";
    return "";
}

void layout_titles(TitleLayout& t) {
    const MenuItem* items = nullptr;
    int n = 0;
    items = menu_items(&n);
    t.count = menu_titles(t.item, 16);
    // Titles are packed from x = 4. Each is its text width plus 24, which leaves the 12 pixels
    // draw_menu_bar adds before the text. At most 16 titles.
    int x = 4;
    for (int k = 0; k < t.count; k++) {
        t.x[k] = x;
        t.w[k] = text_width(items[t.item[k]].label) + 24;
        x += t.w[k];
    }
}

bool layout_drop(Menu& m, int lv, int canvas_w, int canvas_h, DropLayout& out) {
    // Only open levels have a layout. Deeper levels are placed from their parent's layout,
    // computed again recursively.
    if (lv >= m.depth) return false;
    const MenuItem* t = nullptr;
    int n = 0;
    t = menu_items(&n);
    int kids[kMaxRows];
    int count = menu_children(m, m.level[lv].parent, kids, kMaxRows);
    // Height starts at 2 for the one-pixel border above and below, matching rows that start at
    // out.y + 1.
    int widest = 0, h = 2;
    for (int k = 0; k < count; k++) {
        const MenuItem& it = t[kids[k]];
        if (it.kind != MENU_SEPARATOR) {
            int w = text_width(menu_item_label(it)) + text_width(confirm_suffix(m, kids[k]));
            if (w > widest) widest = w;
        }
        h += it.kind == MENU_SEPARATOR ? kSeparatorHeight : kItemHeight;
    }
    // At least 200 wide: with a widest label of 100 pixels, 164 is raised to 200.
    out.w = widest + 64 < 200 ? 200 : widest + 64;
    out.h = h;
    if (lv == 0) {
        TitleLayout tl;
        layout_titles(tl);
        out.x = 4;
        for (int k = 0; k < tl.count; k++)
            if (tl.item[k] == m.level[0].parent) out.x = tl.x[k];
        out.y = kBarHeight;
    } else {
        DropLayout parent;
        layout_drop(m, lv - 1, canvas_w, canvas_h, parent);
        // A nested drop-down overlaps its parent's right edge by 4 pixels and lines up with its
        // owning row, one pixel up. It flips to the parent's left side when there is no room on
        // the right.
        out.x = parent.x + parent.w - 4;
        out.y = parent.y;
        for (int r = 0; r < parent.count; r++)
            if (parent.rows[r].item == m.level[lv].parent) out.y = parent.rows[r].y - 1;
        if (out.x + out.w > canvas_w) out.x = parent.x - out.w + 4;
    }
    // Whatever the placement, the drop-down is then kept inside the canvas and never over the bar.
    if (out.x + out.w > canvas_w) out.x = canvas_w - out.w;
    if (out.x < 0) out.x = 0;
    if (out.y + out.h > canvas_h) out.y = canvas_h - out.h;
    if (out.y < kBarHeight) out.y = kBarHeight;
    out.count = 0;
    int y = out.y + 1;
    for (int k = 0; k < count; k++) {
        int rh = t[kids[k]].kind == MENU_SEPARATOR ? kSeparatorHeight : kItemHeight;
        out.rows[out.count++] = DropRow{kids[k], y, rh};
        y += rh;
    }
    return true;
}

int menu_bar_scale(int window_h) {
    // One step of scale for each 600 pixels of height: a 1440-high window gives 2, and anything
    // under 1200 gives 1.
    int s = window_h / 600;
    return s < 1 ? 1 : s;
}

void menu_bar_canvas_size(int window_w, int window_h, int* w, int* h) {
    int s = menu_bar_scale(window_h);
    // A 2560 by 1440 window at scale 2 gives a 1280 by 720 canvas. The canvas is then clamped to
    // between 64 and 2048 wide and 64 and 1280 high.
    int cw = window_w / s, ch = window_h / s;
    *w = cw < 64 ? 64 : cw > 2048 ? 2048 : cw;
    *h = ch < 64 ? 64 : ch > 1280 ? 1280 : ch;
}

int page_canvas_height(int window_w, int window_h) {
    if (window_w <= 0) return 720;
    // The page canvas is always 1440 wide and its height follows the window's shape: a 1920 by
    // 1080 window gives 810. The result is clamped to 720 through 1440. A long keeps the product
    // from overflowing, and a width of zero or less gives 720.
    long h = static_cast<long>(window_h) * 1440 / window_w;
    return h < 720 ? 720 : h > 1440 ? 1440 : static_cast<int>(h);
}

void draw_menu_bar(Menu& m, Canvas& c) {
    // The size is stored so that menu_mouse can lay out the drop-downs exactly as they were drawn.
    m.bar_w = c.w;
    m.bar_h = c.h;
    canvas_fill(c, 0, 0, c.w, c.h, kDim);
    canvas_fill(c, 0, 0, c.w, kBarHeight, kBar);
    canvas_fill(c, 0, kBarHeight - 1, c.w, 1, kLine);
    TitleLayout tl;
    layout_titles(tl);
    const MenuItem* t = nullptr;
    int n = 0;
    t = menu_items(&n);
    for (int k = 0; k < tl.count; k++) {
        // A title is lit only while its drop-down is open.
        if (tl.item[k] == m.title && m.depth > 0) canvas_fill(c, tl.x[k], 0, tl.w[k], kBarHeight - 1, kOpenTitle);
        draw_text(c, tl.x[k] + 12, 5, t[tl.item[k]].label, kText);
    }
    const char* hint = "Esc: back   F11: resume";
    int hx = c.w - 10 - text_width(hint);
    int last_end = tl.count ? tl.x[tl.count - 1] + tl.w[tl.count - 1] : 0;
    // The key hint is drawn only when it stays 20 pixels clear of the last title.
    if (hx >= last_end + 20) draw_text(c, hx, 5, hint, kGrey);
    DropLayout d;
    // Drawn from level 0 upward, so each nested drop-down covers its parent. The help box comes
    // last, on top of everything.
    for (int lv = 0; lv < m.depth; lv++) {
        if (!layout_drop(m, lv, c.w, c.h, d)) break;
        draw_drop(m, c, lv, d);
    }
    if (m.depth > 0 && layout_drop(m, m.depth - 1, c.w, c.h, d)) draw_help_box(m, c, d);
}

void draw_menu_page(Menu& m, Canvas& c) {
    // Stored for use outside the drawing, as the page's height.
    m.page_h = c.h;
    const PageRoutines& p = page_routines(m.page);
    canvas_fill(c, 0, 0, c.w, c.h, 0xFF202024);
    canvas_fill(c, 0, 0, c.w, 40, 0xFF2B2B30);
    canvas_fill(c, 0, 40, c.w, 1, 0xFF4A4A52);
    std::string title = p.title ? p.title : "";
    if (m.page == PAGE_SAVE_STATES && m.states.quit_mode) title = "Game > Quit VeltoNES";
    draw_plain_text(c, 16, 13, title, kGrey);
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d:%02d", local.tm_hour, local.tm_min);
    // Right-aligned before the Back button, which it would otherwise touch.
    draw_plain_text(c, 1336 - text_width(clock), 13, clock, kGrey);
    // The Back button occupies the same rectangle that menu_mouse tests.
    canvas_fill(c, 1344, 8, 80, 24, kColourButton);
    draw_plain_text(c, 1344 + (80 - text_width("Back")) / 2, 14, "Back", kText);
    // Panels.
    canvas_fill(c, 12, 52, 936, c.h - 52, 0xFF27272C);
    canvas_outline(c, 12, 52, 936, c.h - 52, 0xFF4A4A52);
    canvas_fill(c, 960, 52, 468, c.h - 52, 0xFF27272C);
    canvas_outline(c, 960, 52, 468, c.h - 52, 0xFF4A4A52);
    draw_plain_text(c, 976, 62, "Live preview", kGrey);
    canvas_outline(c, 975, 83, 438, 360, 0xFF5C5C66);
    // The preview box stays see-through: the game picture is drawn under it.
    if (menu_game_loaded(m)) {
        canvas_fill(c, 976, 84, 436, 358, 0x00000000);
    } else {
        canvas_fill(c, 976, 84, 436, 358, 0xFF101014);
        draw_plain_text(c, 976 + (436 - text_width("No game loaded")) / 2, 84 + 174, "No game loaded", kGrey);
    }
    draw_plain_text(c, 976, 454, "Details", kGrey);
    canvas_fill(c, 976, 473, 436, 1, 0xFF4A4A52);
    std::string name, text;
    if (m.page == PAGE_SAVE_STATES && m.states.quit_mode) {
        name = "Quit VeltoNES";
        text = "Save the game before closing? Pick a slot's Save button: the game is saved there and VeltoNES "
               "closes. Quit without saving closes it straight away; Cancel, Esc or B go back to the game. Game > "
               "Ask to save on quit switches this question off.";
    } else if (m.mouse_x >= 0 && !m.mouse_button_held && m.now_ms - m.mouse_still_since >= kHelpDelayMs) {
        if (m.mouse_x >= 1344 && m.mouse_x < 1424 && m.mouse_y >= 8 && m.mouse_y < 32) {
            name = "Back";
            text = "Back to the menu bar (Esc, pad B). Every change is already saved.";
        } else if (p.details) {
            p.details(m, m.mouse_x, m.mouse_y, name, text);
        }
    }
    if (!name.empty()) {
        draw_plain_text(c, 976, 482, name, kText);
        int y = 500;
        for (const auto& line : wrap(text, 48)) {
            draw_plain_text(c, 976, y, line, kColourHelpText);
            y += 16;
        }
    }
    // Status line.
    bool loaded = menu_game_loaded(m);
    int sy = c.h - 20;
    // The status line sits 20 pixels above the canvas foot, and its dot is lit only while a game
    // is loaded.
    canvas_fill(c, 16, sy + 2, 7, 7, loaded ? 0xFF3C6EA8 : kGrey);
    const char* status = !loaded ? "All saved.  No game loaded"
                         : m.emu->requests.paused.load() ? "All saved.  Paused"
                                                         : "All saved.  The game runs on (live preview)";
    draw_plain_text(c, 32, sy, status, kGrey);
    const char* keys = "F11: menu bar    Esc: back    Enter: select    hover: help";
    draw_plain_text(c, 1428 - text_width(keys), sy, keys, kGrey);
    // The page draws last, so its contents lie over the shared frame.
    if (p.draw) p.draw(m, c);
}

void draw_notice(Menu& m, Canvas& c) {
    std::string text = notice_text(m);
    if (text.empty()) return;
    std::vector<std::string> lines = wrap(text, 90);
    size_t longest = 0;
    for (const auto& l : lines) longest = l.size() > longest ? l.size() : longest;
    // The same 9 pixels a character as the help box, with 32 of margin: 20 characters give 212.
    int w = static_cast<int>(longest) * 9 + 32, h = static_cast<int>(lines.size()) * 16 + 20;
    // On a page the notice sits at the foot of the left panel.
    bool page = m.open && m.page != PAGE_NONE;
    // On a page the notice is centred over the left panel (x 12, width 936); a 212-wide notice
    // starts at x = 374. Elsewhere it is centred on the canvas.
    int x = page ? 12 + (936 - w) / 2 : (c.w - w) / 2;
    int y = c.h - h - (page ? 36 : 40);
    canvas_fill(c, x, y, w, h, 0xFF202024);
    canvas_outline(c, x, y, w, h, kLine);
    for (size_t k = 0; k < lines.size(); k++)
        draw_plain_text(c, x + 16, y + 10 + static_cast<int>(k) * 16, lines[k], kText);
}
