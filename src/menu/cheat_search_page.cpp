// The cheats page's two search sub-pages: the RAM search (start, size,
// value, the ten filters, undo and the results) and the deep search (run or
// stop, play time, progress). Their steps run on the emulation thread,
// which alone touches the machine; the page reads the search under its lock.
#include <cstdio>

#include "core/emu_thread.h"
#include "menu/canvas.h"
#include "menu/menu_keys.h"
#include "menu/menu_pages.h"
#include "services/cheat_deep_search.h"
#include "services/cheat_search.h"
#include "services/cheats.h"

namespace {

// Search rows in order: Start, Size, Value, one row per filter, Undo, then one row per result. The
// row after the last result is Back, which is why the row counts add one.
enum SearchRow : int { S_START, S_SIZE, S_VALUE, S_FIRST_FILTER, S_UNDO = S_FIRST_FILTER + SEARCH_FILTER_COUNT,
                       S_FIRST_RESULT };
// Deep-search rows; D_ROWS is their count.
enum DeepRow : int { D_RUN, D_MINUTES, D_BACK, D_ROWS };

// Read under the search lock because the emulation thread changes the search.
int result_count() {
    CheatSearch& s = cheat_search();
    std::lock_guard<std::mutex> guard(cheat_search_lock());
    return s.result_count;
}

int search_size() {
    CheatSearch& s = cheat_search();
    std::lock_guard<std::mutex> guard(cheat_search_lock());
    return s.search_size;
}

// Hands a step to the emulation thread; false while the last one waits.
bool send(Menu& m, int op, int argument) {
    EmulatorRequests& r = m.emu->requests;
    // A non-negative search_request means the last step is still pending. Callers ignore the
    // false, so a key pressed meanwhile does nothing. The argument is stored before the op, so it
    // is in place once the op is visible.
    if (r.search_request.load() >= 0) return false;
    r.search_argument.store(argument);
    r.search_request.store(op);
    return true;
}

uint16_t value_mask() { return search_size() == 2 ? 0xFFFF : 0xFF; }

// Masks to the current size, so stepping below zero wraps: 0 - 1 in 8 bits gives -1 & 0xFF = 255.
void set_search_value(Menu& m, int v) { m.cheats.search_value = static_cast<uint16_t>(v & value_mask()); }

void result_to_list(Menu& m, int row) {
    std::string code;
    {
        CheatSearch& s = cheat_search();
        std::lock_guard<std::mutex> guard(cheat_search_lock());
        // The results may have changed since the row was chosen, so the row is checked again under
        // the lock. The lock is released before the cheat list is touched.
        if (row < 0 || row >= s.result_count) return;
        code = search_code(s.regions, s.results[row], s.result_now[row], s.search_size);
    }
    CheatEngine& e = cheat_engine();
    int index = add_cheat(e, code.c_str(), "Found by cheat search", true);
    // Any negative index is reported as a full list.
    if (index < 0) {
        m.cheats.status = "The cheat list is full (128)";
        return;
    }
    save_cheats(e);
    cheats_open_cheat(m, index);
    m.cheats.status = "Cheat added - it is switched on";
}

bool search_key(Menu& m, int sc) {
    CheatsPage& p = m.cheats;
    bool enter = sc == SC_RETURN || sc == SC_KP_ENTER;
    int results = result_count();
    if (p.row == S_VALUE) {
        // Left/Right step by 1 and PgUp/PgDn by 16; stepping ends digit typing.
        int step = sc == SC_LEFT ? -1 : sc == SC_RIGHT ? 1 : sc == SC_PAGEUP ? 16 : sc == SC_PAGEDOWN ? -16 : 0;
        if (step) {
            set_search_value(m, p.search_value + step);
            p.search_typed = false;
            return true;
        }
        if (sc >= SC_1 && sc <= SC_0) {
            // Typed decimal digits: the first replaces the value.
            int d = sc == SC_0 ? 0 : sc - SC_1 + 1;
            // Later digits append: with 12 typed, 5 gives 125. In 8 bits a further 3 would give
            // 1253 > 255, so the value restarts at 3.
            long v = p.search_typed ? p.search_value * 10L + d : d;
            set_search_value(m, v > value_mask() ? d : static_cast<int>(v));
            p.search_typed = true;
            return true;
        }
        if (sc == SC_BACKSPACE) {
            // Drops the last decimal digit (125 becomes 12) and leaves search_typed as it was.
            set_search_value(m, p.search_value / 10);
            return true;
        }
    }
    // Left/Right on Size toggle it, as Enter does.
    if (p.row == S_SIZE && (sc == SC_LEFT || sc == SC_RIGHT)) enter = true;
    if (!enter) return false;
    p.status.clear();
    if (p.row == S_START) {
        send(m, SEARCH_OP_START, 0);
    } else if (p.row == S_SIZE) {
        // Toggles between one and two bytes; going to one byte keeps only the low byte of the
        // value.
        int size = search_size() == 2 ? 1 : 2;
        if (size == 1) p.search_value &= 0xFF;
        send(m, SEARCH_OP_SIZE, size);
    } else if (p.row >= S_FIRST_FILTER && p.row < S_UNDO) {
        // The filter's index itself is the op, with the Value as argument.
        send(m, p.row - S_FIRST_FILTER, p.search_value);
    } else if (p.row == S_UNDO) {
        send(m, SEARCH_OP_UNDO, 0);
    } else if (p.row < S_FIRST_RESULT + results) {
        result_to_list(m, p.row - S_FIRST_RESULT);
    } else {
        cheats_go_to(m, CHEATS_LIST, 1);
    }
    return true;
}

void start_or_stop_deep(Menu& m) {
    CheatsPage& p = m.cheats;
    DeepSearch& d = deep_search_state();
    // State 1 is running, so Enter asks it to stop. deep_stopped then keeps cheat_search_poll from
    // leaving the page when that run ends.
    if (d.deep_state.load() == 1) {
        d.deep_stop = true;
        p.deep_stopped = true;
        return;
    }
    p.deep_started = true;
    p.deep_stopped = false;
    // cheat_search_poll treats any later change of deep_runs as the end of this run.
    p.deep_runs_seen = d.deep_runs.load();
    p.status.clear();
    m.emu->requests.deep_search.store(true);
}

bool deep_key(Menu& m, int sc) {
    CheatsPage& p = m.cheats;
    bool enter = sc == SC_RETURN || sc == SC_KP_ENTER;
    if (p.row == D_MINUTES && (sc == SC_LEFT || sc == SC_RIGHT)) {
        CheatEngine& e = cheat_engine();
        int minutes;
        {
            std::lock_guard<std::mutex> guard(e.lock);
            minutes = e.deep_minutes;
        }
        // Cycles through 1 to 10: Right on 10 gives (9 + 1) % 10 + 1 = 1, and Left on 1 gives (0 +
        // 9) % 10 + 1 = 10.
        minutes = (minutes - 1 + (sc == SC_RIGHT ? 1 : 9)) % 10 + 1;
        set_deep_minutes(e, minutes);
        return true;
    }
    if (!enter) return false;
    if (p.row == D_RUN)
        start_or_stop_deep(m);
    else if (p.row == D_BACK)
        cheats_go_to(m, CHEATS_LIST, 2);
    return true;
}

std::string number(uint16_t v, int size) {
    char text[32];
    // Decimal, then hex padded to the size: 200 in 8 bits is "200 ($C8)", and 4660 in 16 bits is
    // "4660 ($1234)".
    std::snprintf(text, sizeof text, "%u ($%0*X)", v, size == 2 ? 4 : 2, v);
    return text;
}

void draw_search(Menu& m, Canvas& c) {
    CheatsPage& p = m.cheats;
    CheatSearch& s = cheat_search();
    // The lock is held for the whole drawing, so the count, results and values read all belong to
    // one step.
    std::lock_guard<std::mutex> guard(cheat_search_lock());
    char line[96];
    if (s.search_active)
        std::snprintf(line, sizeof line, "Candidates:  %u", s.remaining);
    else
        std::snprintf(line, sizeof line, "Candidates:  No search yet");
    page_text(c, 20, row_y(2), line, kColourText);
    page_text(c, 20 + 30 * 6, row_y(2), "(results are listed once 256 or fewer are left)", kColourDim);
    // Same row count as cheat_search_rows: fixed rows, results and Back.
    int n = S_FIRST_RESULT + s.result_count + 1;
    for (int row = p.scroll; row < n && row < p.scroll + kCheatRowsShown; row++) {
        std::string label, value;
        if (row == S_START) {
            label = "Start a new search (remember every value now)";
        } else if (row == S_SIZE) {
            label = "Size";
            value = s.search_size == 2 ? "16 bits (two bytes, low first)" : "8 bits (one byte)";
        } else if (row == S_VALUE) {
            label = "Value";
            value = number(p.search_value, s.search_size) + (p.row == S_VALUE ? "_" : "");
        } else if (row < S_UNDO) {
            label = kSearchFilterText[row - S_FIRST_FILTER];
        } else if (row == S_UNDO) {
            label = "Undo the last step";
        } else if (row < S_FIRST_RESULT + s.result_count) {
            int k = row - S_FIRST_RESULT;
            uint32_t i = s.results[k];
            std::string code = search_code(s.regions, i, s.result_now[k], s.search_size);
            // Shows the address part of the code (the text before '='), then the value remembered
            // for that address. last_value is indexed by the result's entry i, not by k.
            label = code.substr(0, code.find('=')) + "   was " + number(s.last_value[i], s.search_size);
            value = "now " + number(s.result_now[k], s.search_size);
        } else {
            label = "Back to the cheat list";
        }
        draw_cheat_row(c, row - p.scroll, label, value, row == p.row);
    }
    // The search's own status shows only while the page has none of its own.
    if (p.status.empty() && !s.status.empty()) page_text(c, 20, row_y(23), s.status, kColourText);
}

void draw_deep(Menu& m, Canvas& c) {
    CheatsPage& p = m.cheats;
    DeepSearch& d = deep_search_state();
    // Read once, so the Run label and the status line agree within one frame.
    int state = d.deep_state.load();
    int minutes;
    {
        CheatEngine& e = cheat_engine();
        std::lock_guard<std::mutex> guard(e.lock);
        minutes = e.deep_minutes;
    }
    page_text(c, 20, row_y(2), "Deep search", kColourText);
    char play[48];
    std::snprintf(play, sizeof play, "%d minute(s) of play", minutes);
    draw_cheat_row(c, D_RUN, state == 1 ? "Stop the deep search" : "Run the deep search", "", p.row == D_RUN);
    draw_cheat_row(c, D_MINUTES, "Play time", play, p.row == D_MINUTES);
    draw_cheat_row(c, D_BACK, "Back to the cheat list", "", p.row == D_BACK);
    page_text(c, 20, row_y(10), "Found cheats are added to the list (off). Look for '(deep search)'.", kColourDim);
    char line[128] = "";
    // State 1 shows progress and state 2 the outcome; any other state leaves the line empty.
    if (state == 1)
        std::snprintf(line, sizeof line, "Deep search running ... %d %%   (Enter on Run: stop)", d.deep_progress.load());
    else if (state == 2)
        std::snprintf(line, sizeof line, "Deep search done: %d new cheat(s) added to the list (switched off - try them)",
                      d.deep_found);
    if (line[0]) page_text(c, 20, row_y(12), line, kColourText);
}

}  // namespace

int cheat_search_rows(Menu& m) {
    // Must match the rows drawn, since the cheats page clamps and wraps the selection with this
    // count.
    if (m.cheats.sub == CHEATS_DEEP) return D_ROWS;
    return S_FIRST_RESULT + result_count() + 1;
}

// Opens on the Start row with a fresh value entry; the refresh is dropped if a step is still
// pending.
void cheat_search_open(Menu& m) {
    cheats_go_to(m, CHEATS_SEARCH, 0);
    m.cheats.search_typed = false;
    // The listed values as the game has them now.
    send(m, SEARCH_OP_REFRESH, 0);
}

// The modifier argument is not used.
bool cheat_search_key(Menu& m, int sc, int) {
    return m.cheats.sub == CHEATS_DEEP ? deep_key(m, sc) : search_key(m, sc);
}

// Returns the help line for the sub-page it drew.
const char* cheat_search_draw(Menu& m, Canvas& c) {
    if (m.cheats.sub == CHEATS_DEEP) {
        draw_deep(m, c);
        return "The game plays itself from here for a while, then is put back exactly as it was";
    }
    draw_search(m, c);
    return "New search, play, type the Value, Keep: equal; repeat. Enter on a result: a cheat";
}

void cheat_search_poll(Menu& m) {
    CheatsPage& p = m.cheats;
    DeepSearch& d = deep_search_state();
    // Nothing to do unless a run was started here and deep_runs has moved since.
    if (!p.deep_started || d.deep_runs.load() == p.deep_runs_seen) return;
    p.deep_started = false;
    m.redraw = true;
    // A redraw is asked for in every case. The jump to the list happens only if the deep page is
    // still shown and the run was not stopped from it.
    if (p.sub != CHEATS_DEEP || p.deep_stopped) return;
    p.status = d.deep_found > 0
                   ? "DEEP SEARCH FINISHED - the new cheats are in this list, switched off: try them"
                   : "DEEP SEARCH FINISHED - nothing new found (start it while playing a level, not on a title)";
    cheats_go_to(m, CHEATS_LIST, 0);
}
