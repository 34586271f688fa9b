// The page "Game > Save states": the Quick slot and slots 1-10 with their
// times, Save / Load / Delete; in quit mode the quit question, whose Save
// ends the program once the state is written.
#include <cstdio>
#include <ctime>

#include "core/emu_thread.h"
#include "menu/canvas.h"
#include "menu/menu_keys.h"
#include "menu/menu_pages.h"
#include "services/save_state.h"

namespace {

// The "Or:" row of quit mode takes the index one past the last slot, because slots run 0 to
// kSaveSlots - 1.
constexpr int kOrRow = 11;
// Left edges of the Save, Load and Delete buttons, each 76 wide. Drawing, clicks and hover help
// all use these same positions, so a change here moves all three together.
constexpr int kButtonX[3] = {380, 460, 540};
constexpr int kOrY = 299;
const char* const kColumnNames[3] = {"Save", "Load", "Delete"};

// Slots start at layout row 4, so slot 0 sits at row_y(4) and slot 10 at row_y(14). Each slot's
// box and buttons start 3 above this y.
int slot_y(int slot) { return row_y(4 + slot); }

// Reads each slot's stored time with peek_state, then clears refresh so that states_draw re-reads
// only after an open or a result.
void refresh_times(Menu& m) {
    SaveStatesPage& p = m.states;
    // The game image belongs to the emulation thread, which replaces it
    // only when the main thread asks for a load; none is asked for while
    // this page shows.
    const Emulator& e = *m.emu;
    // With no game image, or no game loaded, every slot reads 0, which states_draw shows as
    // "empty".
    for (int s = 0; s < kSaveSlots; s++) p.times[s] = (e.game && menu_game_loaded(m)) ? peek_state(*e.game, s) : 0;
    p.refresh = false;
}

void act(Menu& m) {
    SaveStatesPage& p = m.states;
    // On the "Or:" row, column 0 (Quit without saving) sets m.quit and column 1 (Cancel) returns
    // to the game. Neither touches a slot.
    if (p.quit_mode && p.slot_row == kOrRow) {
        if (p.column == 0)
            m.quit = true;
        else
            menu_resume(m);
        return;
    }
    // Quit mode has only the Save button, so Enter on a slot row there always saves.
    int column = p.quit_mode ? 0 : p.column;
    if (column == 0 || column == 1) {
        p.delete_armed = false;
        p.result = 0;
        // Save and Load are only requested here. The old message is cleared, and
        // save_states_result, below, is where a new code is stored together with a times refresh.
        menu_state_request(m, p.slot_row, column == 0 ? STATE_SAVE : STATE_LOAD);
        return;
    }
    // Delete takes two presses. The first only arms it, and states_draw then labels the button
    // "Sure?".
    if (!p.delete_armed) {
        p.delete_armed = true;
        return;
    }
    p.delete_armed = false;
    // Code 4 shows "Deleted."; code 3 shows the failure message, used both when there is no game
    // image and when delete_state returns false.
    if (m.emu->game && delete_state(*m.emu->game, p.slot_row))
        p.result = 4;
    else
        p.result = 3;
    // The times are re-read at once, so the deleted slot shows "empty" on the next draw.
    refresh_times(m);
}

bool states_key(Menu& m, int sc, int, bool) {
    SaveStatesPage& p = m.states;
    // In quit mode the "Or:" row is one more row to cycle through, 12 in all.
    int rows = p.quit_mode ? kSaveSlots + 1 : kSaveSlots;
    switch (sc) {
        case SC_UP:
            // Adding rows - 1 instead of subtracting 1 keeps the value non-negative: from row 0
            // with 11 rows, (0 + 10) % 11 = 10, the last slot.
            p.slot_row = (p.slot_row + rows - 1) % rows;
            // In quit mode, moving resets the column, so arriving on "Or:" selects "Quit without
            // saving" and slot rows stay on Save.
            if (p.quit_mode) p.column = 0;
            break;
        case SC_DOWN:
            p.slot_row = (p.slot_row + 1) % rows;
            if (p.quit_mode) p.column = 0;
            break;
        case SC_LEFT:
        case SC_RIGHT:
            if (p.quit_mode) {
                // XOR flips between 0 (quit) and 1 (Cancel). On slot rows in quit mode, Left/Right
                // change nothing except disarming Delete below.
                if (p.slot_row == kOrRow) p.column ^= 1;
            } else {
                // Right adds 1 and Left adds 2, which is -1 modulo 3: Left from Save (0) gives (0
                // + 2) % 3 = 2, Delete.
                p.column = (p.column + (sc == SC_RIGHT ? 1 : 2)) % 3;
            }
            break;
        case SC_RETURN:
        // Returns before the disarm below, so a second Enter on an armed Delete reaches act and
        // deletes.
        case SC_KP_ENTER: act(m); return true;
        default: return false;
    }
    // Any movement key disarms a pending delete, so "Sure?" never follows the selection to another
    // slot or button.
    p.delete_armed = false;
    return true;
}

// A click on the slot list selects the row under the pointer (clamped to
// the slots, and the "Or:" row in quit mode) and acts when it is on a button.
void states_mouse(Menu& m, int kind, int x, int y, int button) {
    // Only left-button presses act; moves, releases and the wheel are ignored.
    if (kind != MOUSE_DOWN || button != MOUSE_LEFT) return;
    SaveStatesPage& p = m.states;
    int lx = layout_x(x), ly = layout_y(y);
    // Presses outside the list area are ignored: layout x 20 to 615, from row 2 up to row 17,
    // where the result line starts.
    if (lx < 20 || lx >= 616 || ly < row_y(2) || ly >= row_y(17)) return;
    int top = slot_y(0) - 3;
    // Rows are 19 units tall from the top of slot 0's box. A press above that box counts as row 0,
    // and a press at top + 40 gives row 2.
    int row = ly < top ? 0 : (ly - top) / 19;
    int last = p.quit_mode ? kOrRow : kSaveSlots - 1;
    // Presses below the last row select the last row: slot 10, or "Or:" in quit mode.
    if (row > last) row = last;
    int column = -1;
    if (p.quit_mode && row == kOrRow) {
        // These spans match the drawn "Quit without saving" (156 wide) and "Cancel" (76 wide)
        // buttons. The gap between them leaves column at -1.
        if (lx >= 380 && lx < 536) column = 0;
        if (lx >= 540 && lx < 616) column = 1;
    } else {
        // In quit mode only the Save button is hit-tested.
        for (int c = 0; c < (p.quit_mode ? 1 : 3); c++)
            if (lx >= kButtonX[c] && lx < kButtonX[c] + 76) column = c;
    }
    // A press on another row or another button disarms. A second press on the same armed Delete
    // keeps it armed, so act deletes.
    if (row != p.slot_row || (column >= 0 && column != p.column)) p.delete_armed = false;
    p.slot_row = row;
    // A press beside the buttons only selects the row.
    if (column < 0) return;
    p.column = column;
    act(m);
}

// Hover help for the slot buttons only. The "Or:" buttons and the empty space give false.
bool states_details(Menu& m, int x, int y, std::string& name, std::string& text) {
    int lx = layout_x(x), ly = layout_y(y);
    for (int s = 0; s < kSaveSlots; s++) {
        int top = slot_y(s) - 3;
        if (ly < top || ly >= top + 19) continue;
        for (int c = 0; c < (m.states.quit_mode ? 1 : 3); c++) {
            if (lx < kButtonX[c] || lx >= kButtonX[c] + 76) continue;
            name = kColumnNames[c];
            text = c == 0   ? "Save the whole console into this slot (it replaces what was there)."
                   : c == 1 ? "Load this slot: the game goes back to the moment it was saved."
                   : (m.states.delete_armed && m.states.slot_row == s)
                       ? "Press again to delete the save in this slot."
                       : "Delete the save in this slot (press twice).";
            return true;
        }
    }
    return false;
}

void states_draw(Menu& m, Canvas& c) {
    SaveStatesPage& p = m.states;
    // The times are re-read lazily here, after states_open_plain or save_states_result set
    // refresh.
    if (p.refresh) refresh_times(m);
    page_text(c, 20, row_y(2), p.quit_mode ? "Save the game before closing?" : "Save states of this game", kColourText);
    for (int s = 0; s < kSaveSlots; s++) {
        int y = slot_y(s);
        bool sel = p.slot_row == s;
        page_box(c, 20, y - 3, 354, 19, sel ? kColourSelected : kColourRow);
        char name[16];
        if (s == 0)
            std::snprintf(name, sizeof name, "Quick");
        else
            std::snprintf(name, sizeof name, "Slot %d", s);
        page_text(c, 24, y, name, kColourText);
        std::string when = "empty";
        // A negative time marks a state written by another build. A positive one is seconds since
        // the epoch, shown in local time through POSIX localtime_r.
        if (p.times[s] < 0) {
            when = "made by another emulator build";
        } else if (p.times[s] > 0) {
            std::time_t t = static_cast<std::time_t>(p.times[s]);
            std::tm local{};
            localtime_r(&t, &local);
            char buf[48];
            std::strftime(buf, sizeof buf, "%Y-%m-%d  %H:%M:%S", &local);
            when = buf;
        }
        page_text(c, 20 + 12 * 6, y, when, kColourDim);
        int columns = p.quit_mode ? 1 : 3;
        for (int col = 0; col < columns; col++) {
            // Only the selected row's Delete shows "Sure?" while armed, matching the one row act
            // would delete.
            const char* label = (col == 2 && p.delete_armed && sel) ? "Sure?" : kColumnNames[col];
            page_button(c, kButtonX[col], y - 3, 76, 19, label, sel && p.column == col);
        }
    }
    if (p.quit_mode) {
        page_text(c, 20, kOrY + 3, "Or:", kColourText);
        bool sel = p.slot_row == kOrRow;
        page_button(c, 380, kOrY, 156, 19, "Quit without saving", sel && p.column == 0);
        page_button(c, 540, kOrY, 76, 19, "Cancel", sel && p.column == 1);
    }
    // Indexed by the result codes 1 to 4. Code 0, or any code outside 1 to 4, draws no line.
    static const char* const kResults[] = {"", "Saved.", "Loaded.",
                                           "That did not work (no state in this slot, or it belongs to another game).",
                                           "Deleted."};
    if (p.result > 0 && p.result <= 4) page_text(c, 20, row_y(17), kResults[p.result], kColourText);
    page_text(c, 20, row_y(24),
              p.quit_mode ? "Up/Down: slot   Enter/A: save there and quit   Esc/B: back to the game"
                          : "Up/Down: slot   Left/Right: Save / Load / Delete   Enter/A: do it   Esc/B: back",
              kColourDim);
}

// Runs when the page opens. It clears the armed delete and the last message and asks for fresh
// times, but keeps quit_mode, the row and the column.
void states_open_plain(Menu& m) {
    SaveStatesPage& p = m.states;
    p.delete_armed = false;
    p.result = 0;
    p.refresh = true;
}

}  // namespace

void save_states_open(Menu& m, bool quit_mode) {
    // Without a loaded game the page is not opened at all.
    if (!menu_game_loaded(m)) return;
    m.states.quit_mode = quit_mode;
    if (quit_mode) {
        // The quit question starts on the emulator's current state slot. A slot number of
        // kSaveSlots or more falls back to Quick (row 0).
        int slot = m.emu->requests.state_slot.load();
        m.states.slot_row = slot >= kSaveSlots ? 0 : slot;
        m.states.column = 0;
    }
    menu_open_page(m, PAGE_SAVE_STATES);
    // quit_mode is stored again after menu_open_page, so the page shows in the mode asked for
    // whatever that opening runs.
    m.states.quit_mode = quit_mode;
}

// Called with one of the result codes. It also marks the times stale and asks for a redraw, so the
// new message and slot times appear together.
void save_states_result(Menu& m, int result) {
    m.states.result = result;
    m.states.refresh = true;
    m.redraw = true;
}

const PageRoutines kSaveStatesPage = {"Game > Save states", states_open_plain, states_key, states_mouse,
                                      states_draw, states_details, nullptr};
