// The page "Input > Controller setup": the bindings of both players as a
// table, capturing a key or a pad button into a cell, Define all, the port
// swap, the turbo speed, the defaults, and the controller picture with its
// live button test. Every change is written to the settings file at once.
#include <cstdio>

#include "input/bindings.h"
#include "menu/canvas.h"
#include "menu/menu_keys.h"
#include "menu/menu_pages.h"

namespace {

constexpr int kRowSwap = 16, kRowDefineKeys = 17, kRowDefinePads = 18, kRowTurbo = 19, kRowDefaults = 20;
constexpr int kTableY = 52, kRowH = 19;
const int kColumnX[4] = {128, 248, 368, 488};

// Top pixel of a table row. The setup rows from kRowSwap on get 6 extra pixels as a gap below the
// action rows. For example, row 2 starts at 52 + 38 = 90 and row 16 starts at 52 + 304 + 6 = 362.
int row_top(int row) { return kTableY + row * kRowH + (row >= kRowSwap ? 6 : 0); }

// Every read and write on this page goes straight to the live bindings in input_settings(). A
// change is therefore in force at once, and changed() then writes it to the file.
Bindings& B() { return input_settings().bindings; }

// Columns alternate key, pad, key, pad. So column 3 is odd, which makes it a pad column, and 3 / 2
// = 1 selects player 2.
bool key_column(int column) { return column % 2 == 0; }
int column_player(int column) { return column / 2; }

// Returns a reference, so callers can assign a new binding or kUnbound into the table directly.
// The row is the action index and must be below kActionCount.
int32_t& cell(int row, int column) {
    Bindings& b = B();
    return key_column(column) ? b.key[column_player(column)][row] : b.pad[column_player(column)][row];
}

// An invalid binding shows as "-". Otherwise the platform's key name is used, falling back to "Key
// N" when there is no name hook or it returns an empty name.
std::string key_text(Menu& m, int32_t key) {
    if (!key_binding_valid(key)) return "-";
    if (m.platform.key_name) {
        std::string n = m.platform.key_name(key);
        if (!n.empty()) return n;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "Key %d", key);
    return buf;
}

// The cell being captured shows a prompt in place of its binding.
std::string cell_text(Menu& m, int row, int column) {
    const ControlsPage& p = m.controls;
    if (p.capturing && p.row == row && p.column == column)
        return key_column(column) ? "press a key..." : "press a button...";
    int32_t v = cell(row, column);
    return key_column(column) ? key_text(m, v) : pad_button_name(v);
}

void changed(Menu& m) { menu_settings_changed(m); }

// Only sets the flag. The selected row and column stay as they are, so the next key reaches
// capture_key and the next pad button reaches controls_pad, and either fills that cell.
void start_capture(Menu& m) {
    m.controls.capturing = true;
    m.redraw = true;
}

// A cell got its value (or was skipped): the next one during Define all.
void capture_done(Menu& m) {
    // During Define all, each filled or skipped cell moves down one action. After the last action,
    // with p.row equal to kActionCount - 1, the row returns to where Define all was started and
    // the capture ends.
    ControlsPage& p = m.controls;
    if (p.define_all && p.row < kActionCount - 1) {
        p.row++;
        return;
    }
    if (p.define_all) p.row = p.define_start_row;
    p.define_all = false;
    p.capturing = false;
}

// Ends the whole Define all walk, not just the current cell. The selection goes back to the row it
// was started from.
void stop_capture(Menu& m) {
    ControlsPage& p = m.controls;
    if (p.define_all) p.row = p.define_start_row;
    p.capturing = false;
    p.define_all = false;
}

// define_player chooses the column. For example, pads for player 2 gives column 2 + 1 = 3. The
// walk starts at action 0, and the start row is remembered so the selection can return to it.
void start_define_all(Menu& m, bool pads) {
    ControlsPage& p = m.controls;
    int player = p.define_player[pads ? 1 : 0];
    p.define_start_row = p.row;
    p.column = player * 2 + (pads ? 1 : 0);
    p.row = 0;
    p.define_all = true;
    p.capturing = true;
}

// The divisor falls by direction and wraps within 1 to 5. For example, d = 1 with direction 1
// becomes 0 and wraps to 5, and d = 5 with direction -1 becomes 6 and wraps to 1.
void faster_turbo(Menu& m, int direction) {
    int& d = B().turbo_divisor;
    d -= direction;
    if (d < 1) d = 5;
    if (d > 5) d = 1;
    changed(m);
}

void enter_row(Menu& m) {
    ControlsPage& p = m.controls;
    if (p.row < kActionCount) {
        start_capture(m);
    } else if (p.row == kRowSwap) {
        if (m.platform.swap_ports) {
            m.platform.swap_ports(*m.emu);
            changed(m);  // the swap flag and the bindings go to the file
        }
    } else if (p.row == kRowDefineKeys || p.row == kRowDefinePads) {
        start_define_all(m, p.row == kRowDefinePads);
    } else if (p.row == kRowTurbo) {
        faster_turbo(m, 1);
    } else if (p.row == kRowDefaults) {
        restore_default_controls(B());
        // The defaults are laid down unswapped, so the pad bindings are swapped again when the
        // ports are currently swapped.
        if (input_settings().ports_swapped) swap_pad_bindings(B());
        changed(m);
    }
}

bool capture_key(Menu& m, int sc, bool repeat) {
    ControlsPage& p = m.controls;
    // Repeats are swallowed, so a held key cannot fill one cell after the next during Define all.
    // Every key is consumed while capturing.
    if (repeat) return true;
    if (sc == SC_ESCAPE) {
        stop_capture(m);
        return true;
    }
    if (sc == SC_DELETE) {
        cell(p.row, p.column) = kUnbound;
        changed(m);
        capture_done(m);
        return true;
    }
    if (key_column(p.column)) {
        // A scan code outside 0 to kKeyLimit - 1 is ignored, and the cell keeps waiting.
        if (sc < 0 || sc >= kKeyLimit) return true;
        cell(p.row, p.column) = sc;
        changed(m);
        capture_done(m);
        return true;
    }
    // A pad cell waits for a button: during Define all Enter skips the
    // cell, otherwise a key stops the capture.
    if (p.define_all) {
        if (sc == SC_RETURN || sc == SC_KP_ENTER) capture_done(m);
        return true;
    }
    stop_capture(m);
    return true;
}

// The picture consumes every key. Only Escape and Tab leave it.
bool picture_key(Menu& m, int sc) {
    ControlsPage& p = m.controls;
    if (sc == SC_1) p.picture_player = 0;
    if (sc == SC_2) p.picture_player = 1;
    if (sc == SC_F) p.famicom = !p.famicom;
    if (sc == SC_ESCAPE || sc == SC_TAB) p.picture = false;
    return true;
}

bool controls_key(Menu& m, int sc, int, bool repeat) {
    ControlsPage& p = m.controls;
    // A capture takes precedence over the picture and the table, so keys are never used for
    // navigation while a cell waits.
    if (p.capturing) return capture_key(m, sc, repeat);
    if (p.picture) return picture_key(m, sc);
    switch (sc) {
        // Adding kControlRows - 1 in place of subtracting 1 keeps the modulo non-negative. Row 0
        // moves up to row 20.
        case SC_UP: p.row = (p.row + kControlRows - 1) % kControlRows; return true;
        case SC_DOWN: p.row = (p.row + 1) % kControlRows; return true;
        case SC_LEFT:
        case SC_RIGHT: {
            int d = sc == SC_RIGHT ? 1 : -1;
            // On the two Define all rows, Left and Right toggle the player. Index 0 is the keys
            // row and index 1 is the pads row. On the turbo row they step the divisor; elsewhere
            // they move the column with wrap, so (0 - 1 + 4) % 4 = 3.
            if (p.row == kRowDefineKeys || p.row == kRowDefinePads)
                p.define_player[p.row - kRowDefineKeys] ^= 1;
            else if (p.row == kRowTurbo)
                faster_turbo(m, d);
            else
                p.column = (p.column + d + 4) % 4;
            return true;
        }
        case SC_RETURN:
        case SC_KP_ENTER: enter_row(m); return true;
        case SC_DELETE:
            // Delete clears a binding only on action rows. The setup rows ignore it but still
            // consume the key.
            if (p.row < kActionCount) {
                cell(p.row, p.column) = kUnbound;
                changed(m);
            }
            return true;
        case SC_TAB:
            p.picture = true;
            p.picture_player = column_player(p.column);
            return true;
        default: return false;
    }
}

bool controls_pad(Menu& m, int button) {
    ControlsPage& p = m.controls;
    // Every button causes a redraw, which keeps the picture's live button test current.
    m.redraw = true;
    if (p.picture) {
        if (button == BUTTON_Y || button == BUTTON_GUIDE || button == BUTTON_B) p.picture = false;
        if (button == BUTTON_LEFT_STICK) p.picture_player ^= 1;
        return true;
    }
    if (p.capturing) {
        // A key cell ignores pad buttons except B, which cancels the capture.
        if (key_column(p.column)) {
            if (button == BUTTON_B) stop_capture(m);
            return true;
        }
        // An out-of-range button is ignored, and the cell keeps waiting.
        if (button < 0 || button >= kPadButtonLimit) return true;
        cell(p.row, p.column) = button;
        changed(m);
        capture_done(m);
        return true;
    }
    if (button == BUTTON_Y) {
        p.picture = true;
        p.picture_player = column_player(p.column);
        return true;
    }
    // Other buttons return false, so the menu handles them.
    return false;
}

void controls_mouse(Menu& m, int kind, int x, int y, int button) {
    ControlsPage& p = m.controls;
    if (kind != MOUSE_DOWN || button != MOUSE_LEFT) return;
    int lx = layout_x(x), ly = layout_y(y);
    // A click anywhere on the picture returns to the table.
    if (p.picture) {
        p.picture = false;
        return;
    }
    if (p.capturing) {
        // A click skips the cell during Define all, else stops.
        if (p.define_all)
            capture_done(m);
        else
            stop_capture(m);
        return;
    }
    // The header band, one row above the table, opens the picture for the player of the current
    // column.
    if (ly >= kTableY - kRowH && ly < kTableY) {
        p.picture = true;
        p.picture_player = column_player(p.column);
        return;
    }
    for (int row = 0; row < kControlRows; row++) {
        if (ly < row_top(row) || ly >= row_top(row) + kRowH) continue;
        p.row = row;
        if (row < kActionCount) {
            // A click on the action names, left of the first column, only selects the row.
            if (lx < kColumnX[0]) return;
            // Columns are scanned from the right for the first left edge the click has passed. For
            // example, lx 300 gives column 1, whose edge is 248. The 4-pixel gaps between cells
            // count as part of the column to their left.
            for (int c = 3; c >= 0; c--) {
                if (lx >= kColumnX[c]) {
                    p.column = c;
                    break;
                }
            }
            start_capture(m);
        } else if (row == kRowDefineKeys || row == kRowDefinePads) {
            // The left part of a Define all row starts the walk. A click at x 398 or beyond
            // toggles that row's player.
            if (lx < 398)
                start_define_all(m, row == kRowDefinePads);
            else
                p.define_player[row - kRowDefineKeys] ^= 1;
        } else if (row == kRowTurbo) {
            // A click on the turbo row always steps the same way.
            faster_turbo(m, 1);
        } else {
            enter_row(m);
        }
        return;
    }
}

void draw_picture(Menu& m, Canvas& c) {
    const ControlsPage& p = m.controls;
    const char* title = !p.famicom ? "NES CONTROLLER"
                        : p.picture_player == 0 ? "FAMICOM CONTROLLER I" : "FAMICOM CONTROLLER II";
    page_text(c, 20, row_y(1), title, kColourText);
    std::string who = p.picture_player == 0 ? "Player 1  -  " : "Player 2  -  ";
    std::string name = m.platform.controller_name ? m.platform.controller_name(p.picture_player) : "";
    page_text(c, 20, row_y(2), who + (name.empty() ? "keyboard (no controller in this slot)" : name), kColourDim);
    uint8_t held = p.held[p.picture_player];
    // Bits of the held byte light the boxes: 0x01 A, 0x02 B, 0x04 Select, 0x08 Start, and 0x10 to
    // 0x80 the top, bottom, left and right D-pad boxes.
    auto lit = [&](uint8_t bit) { return (held & bit) ? 0xFFE04040u : 0xFF101014u; };
    // Body.
    page_box(c, 60, 80, 480, 190, p.famicom ? 0xFF9A2C2C : 0xFFB8B8BC);
    page_box(c, 80, 100, 440, 150, 0xFF202024);
    // D-pad.
    page_box(c, 120, 160, 60, 20, 0xFF101014);
    page_box(c, 140, 140, 20, 60, 0xFF101014);
    page_box(c, 140, 140, 20, 20, lit(0x10));
    page_box(c, 140, 180, 20, 20, lit(0x20));
    page_box(c, 120, 160, 20, 20, lit(0x40));
    page_box(c, 160, 160, 20, 20, lit(0x80));
    // A Famicom controller II is drawn with the microphone in place of Select and Start.
    bool select_start = !(p.famicom && p.picture_player == 1);
    if (select_start) {
        page_box(c, 230, 180, 40, 12, lit(0x04));
        page_box(c, 290, 180, 40, 12, lit(0x08));
        page_text(c, 226, 200, "SELECT", kColourDim);
        page_text(c, 290, 200, "START", kColourDim);
    } else {
        page_text(c, 210, 150, "MIC", kColourDim);
        page_box(c, 220, 170, 30, 30, 0xFF404048);
        page_text(c, 20, 300, "Controller II (player 2) has the mic.", kColourDim);
        page_text(c, 20, 319, "No Select / Start here (keys still work).", kColourDim);
        page_text(c, 300, 120, "VOLUME SLIDER (not emulated)", kColourDim);
    }
    page_box(c, 380, 170, 34, 34, lit(0x02));
    page_box(c, 440, 170, 34, 34, lit(0x01));
    page_text(c, 392, 210, "B", kColourText);
    page_text(c, 452, 210, "A", kColourText);
    // The actions that are not console buttons.
    page_text(c, 20, row_y(18), "More actions  (key / pad)", kColourText);
    const Bindings& b = B();
    int player = p.picture_player;
    int line = 0;
    for (int a : {ACTION_TURBO_A, ACTION_TURBO_B, ACTION_REWIND, ACTION_SAVE_STATE, ACTION_LOAD_STATE,
                  ACTION_MICROPHONE, ACTION_FAST_FORWARD, ACTION_TAPE}) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "%-9s %s / %s", action_name(a), key_text(m, b.key[player][a]).c_str(),
                      pad_button_name(b.pad[player][a]).c_str());
        page_text(c, 20 + (line % 2) * 300, row_y(19 + line / 2), buf, kColourDim);
        line++;
    }
    page_text(c, 20, row_y(23), "Accessory:  Standard controllers", kColourDim);
    page_text(c, 20, row_y(24), "Press buttons to test    1 / 2: player    F: NES / Famicom    Esc / Tab / click: table",
              kColourDim);
}

void controls_draw(Menu& m, Canvas& c) {
    const ControlsPage& p = m.controls;
    if (p.picture) {
        draw_picture(m, c);
        return;
    }
    page_text(c, 20, kTableY - kRowH + 3,
              "Action          Player 1 key        Player 1 pad        Player 2 key        Player 2 pad", kColourDim);
    for (int row = 0; row < kControlRows; row++) {
        int y = row_top(row);
        bool sel = row == p.row;
        if (row < kActionCount) {
            page_text(c, 22, y + 3, action_name(row), kColourText);
            for (int col = 0; col < 4; col++) {
                bool here = sel && col == p.column;
                page_box(c, kColumnX[col], y, 116, kRowH - 2, here ? kColourSelected : kColourRow);
                // Text is cut to 17 characters so it fits the 116-pixel cell.
                page_text(c, kColumnX[col] + 3, y + 3, cell_text(m, row, col).substr(0, 17), kColourText);
            }
            continue;
        }
        page_box(c, 20, y, 584, kRowH - 2, sel ? kColourSelected : kColourRow);
        std::string text;
        if (row == kRowSwap) {
            std::string p1 = m.platform.controller_name ? m.platform.controller_name(0) : "";
            std::string p2 = m.platform.controller_name ? m.platform.controller_name(1) : "";
            text = "Swap controller ports    Player 1: " + (p1.empty() ? std::string("-") : p1) +
                   "   Player 2: " + (p2.empty() ? std::string("-") : p2);
        } else if (row == kRowDefineKeys || row == kRowDefinePads) {
            text = row == kRowDefineKeys ? "Define all (keyboard), one key after the other, for"
                                         : "Define all (controller), one button after the other, for";
            text += p.define_player[row - kRowDefineKeys] ? "  < Player 2 >" : "  < Player 1 >";
        } else if (row == kRowTurbo) {
            text = std::string("Turbo speed    ") + turbo_speed_name(B().turbo_divisor);
        } else {
            text = "Restore default controls";
        }
        page_text(c, 24, y + 3, text.substr(0, 96), kColourText);
    }
    // The hints start below the last row: row_top(20) is 438, and adding 19 and 8 gives 465.
    int hint_y = row_top(kRowDefaults) + kRowH + 8;
    // During Define all, the hints name the action and player being captured in place of the
    // general help.
    if (p.define_all) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "Define all: %s %s of Player %d", key_column(p.column) ? "press the key for" : "press the button for",
                      action_name(p.row), column_player(p.column) + 1);
        page_text(c, 20, hint_y, buf, kColourText);
        page_text(c, 20, hint_y + 19,
                  key_column(p.column) ? "Esc: stop   Delete: leave it unbound   click: skip (keep)"
                                       : "Esc / click: stop / skip   Delete: unbound   Enter: skip (keep)",
                  kColourDim);
        return;
    }
    page_text(c, 20, hint_y, "Turbo repeats A / B. Hold Rewind / Fast forward. States: Quick slot. Tape: Data Recorder.",
              kColourDim);
    page_text(c, 20, hint_y + 19,
              "Arrows: move  Enter/click: change  Del: clear  </>: player/turbo  Tab/Y: picture  Esc: back", kColourDim);
    page_text(c, 20, hint_y + 38,
              "Swap: player 1's pad buzzes once, player 2's pad twice. Each pad keeps its buttons.", kColourDim);
}

void controls_open(Menu& m) {
    ControlsPage& p = m.controls;
    // Every field is reset except the live held bytes, so the page opens on row 0, column 0 with
    // no capture and no picture.
    uint8_t held[2] = {p.held[0], p.held[1]};
    p = ControlsPage{};
    p.held[0] = held[0];
    p.held[1] = held[1];
}

}  // namespace

const PageRoutines kControlsPage = {"Input > Controller setup", controls_open, controls_key, controls_mouse,
                                    controls_draw, nullptr, controls_pad};
