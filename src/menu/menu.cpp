// The menu's state machine: opening and closing, the drop-downs of the bar
// and their navigation, activating items, requests to the emulation thread
// and notices.
#include "video/video_presets.h"
#include "menu/menu.h"

#include <cstdio>
#include <cstring>

#include "cart/archive_reader.h"
#include "core/emu_thread.h"
#include "frontend/drive_sound.h"
#include "fds/disk_lights.h"
#include "frontend/settings.h"
#include "input/bindings.h"
#include "menu/canvas.h"
#include "menu/menu_keys.h"
#include "menu/menu_layout.h"
#include "menu/menu_pages.h"
#include "video/palette.h"

namespace {

// Wraps menu_items so that callers needing only the table can leave out the count pointer.
const MenuItem* items(int* count = nullptr) {
    int n = 0;
    const MenuItem* t = menu_items(&n);
    if (count) *count = n;
    return t;
}

// The index after the END that closes the submenu at `i`.
int skip_submenu(int i) {
    // Counts SUBMENU entries as opening a level and END entries as closing one, and stops at the
    // END that brings the count back to zero. For the items S0 A1 S2 A3 E4 E5 from 0 the depth
    // goes 1, 2, 1, 0 and the result is 6. Without a matching END the result is n, which ends the
    // callers' loops.
    int n = 0;
    const MenuItem* t = items(&n);
    int depth = 0;
    for (int k = i; k < n; k++) {
        if (t[k].kind == MENU_SUBMENU) depth++;
        if (t[k].kind == MENU_END && --depth == 0) return k + 1;
    }
    return n;
}

// The submenu whose drop-down holds item `i` (-1 for a title).
int parent_of(int i) {
    int n = 0;
    const MenuItem* t = items(&n);
    // Walks from the start and keeps a stack of the submenus open at each index. For S0 A1 S2 A3
    // E4 E5, parent_of(3) pushes 0 and 2 and returns 2, parent_of(2) returns 0, and parent_of(0)
    // returns -1. Nesting deeper than 16 is not pushed.
    int stack[16], top = 0;
    for (int k = 0; k < n && k <= i; k++) {
        if (k == i) return top > 0 ? stack[top - 1] : -1;
        if (t[k].kind == MENU_SUBMENU && top < 16) stack[top++] = k;
        if (t[k].kind == MENU_END && top > 0) top--;
    }
    return -1;
}

// Separators are never selectable, whatever their flags; every other item must also be both
// visible and enabled.
bool selectable(Menu& m, int i) {
    const MenuItem& it = items()[i];
    return it.kind != MENU_SEPARATOR && menu_item_visible(m, i) && menu_item_enabled(m, i);
}

// Next enabled item of level `lv` from the highlighted one in direction d.
void step_highlight(Menu& m, int lv, int d) {
    // menu_children drops any children beyond 96, so items past that count cannot be reached by
    // stepping.
    int kids[96];
    int n = menu_children(m, m.level[lv].parent, kids, 96);
    if (n == 0) return;
    // at stays -1 when the current highlight is not among the visible children, for example after
    // it was hidden or when it is -1.
    int at = -1;
    for (int k = 0; k < n; k++)
        if (kids[k] == m.level[lv].highlighted) at = k;
    // At most n tries, so a drop-down with nothing selectable leaves the highlight unchanged
    // instead of looping forever.
    for (int tries = 0; tries < n; tries++) {
        // Wraps round the list. With at = -1, d = 1 starts at 0 and d = -1 starts at n - 1. With n
        // = 5, at = 4 and d = 1 this gives 0, and at = 0 with d = -1 gives 4.
        at = at < 0 ? (d > 0 ? 0 : n - 1) : (at + d + n) % n;
        if (selectable(m, kids[at])) {
            m.level[lv].highlighted = kids[at];
            // Moving by keys also moves the hover and restarts its clock, so the help box follows
            // the keyboard highlight after its delay.
            m.hovered = kids[at];
            m.hovered_since = m.now_ms;
            return;
        }
    }
}

void highlight_end(Menu& m, int lv, bool last) {
    // Clearing the highlight first makes step_highlight begin at the first selectable child (Home)
    // or the last one (End).
    m.level[lv].highlighted = -1;
    step_highlight(m, lv, last ? -1 : 1);
}

void open_submenu(Menu& m, int lv, int item) {
    // Levels beyond kMenuLevels are ignored. Setting depth to lv + 1 closes any deeper drop-downs
    // that were open.
    if (lv >= kMenuLevels) return;
    m.depth = lv + 1;
    m.level[lv].parent = item;
    m.level[lv].highlighted = -1;
    step_highlight(m, lv, 1);
}

void open_title(Menu& m, int title) {
    // A title's drop-down is level 0, whose parent is the title item itself.
    m.title = title;
    open_submenu(m, 0, title);
}

void step_title(Menu& m, int d) {
    int titles[16];
    int n = menu_titles(titles, 16);
    // at stays 0 when the current title is not found, so stepping then starts from the first
    // title. With 3 titles, at = 2 and d = 1 opens titles[0].
    int at = 0;
    for (int k = 0; k < n; k++)
        if (titles[k] == m.title) at = k;
    open_title(m, titles[(at + d + n) % n]);
}

void set_paused_for_menu(Menu& m) {
    EmulatorRequests& r = m.emu->requests;
    // The pads' stored states are all set to 0, so no button held when the menu opened stays
    // pressed while it is open.
    r.menu_open.store(true);
    r.paused.store(true);
    for (auto& pad : m.emu->input.pad) pad.store(0);
}

void game_list_leave(Menu& m) {
    // The list is filtered again only when a search was typed, so leaving restores the full list
    // without refiltering needlessly.
    if (!m.list.search.empty()) {
        m.list.search.clear();
        game_list_filter(m.list);
    }
}

// Returns false when no writer is set, as in tests.
bool write_now(Menu& m) { return m.write_settings ? m.write_settings() : false; }

}  // namespace

Menu& program_menu() {
    // A function-local static, built on the first call and shared by every caller.
    static Menu menu;
    return menu;
}

// False when no emulator is attached as well as when no game runs.
bool menu_game_loaded(const Menu& m) { return m.emu && m.emu->requests.game_running.load(); }

bool menu_item_visible(const Menu& m, int i) {
    const MenuItem& it = items()[i];
    // Disk System items show for disk games, side items for the sides it has.
    if (it.flags & (DISK_ONLY | EXISTING_SIDE)) {
        // With no game loaded, sides is 0, which hides every disk item and every side item. With 2
        // sides, side items with arguments 0 and 1 show and argument 2 is hidden.
        int sides = menu_game_loaded(m) ? disk_status().side_count.load() : 0;
        if (sides == 0) return false;
        if ((it.flags & EXISTING_SIDE) && it.argument >= sides) return false;
    }
    if ((it.flags & PALETTE_ENTRY) && it.argument >= kPaletteCount) return false;
    (void)m;
    return true;
}

// Enabled only when the item's own rules hold. Items without an action are greyed, and
// NOT_WITH_BEZEL is checked only when the window provides bezel_shown.
bool menu_item_enabled(Menu& m, int i) {
    const MenuItem& it = items()[i];
    if (it.kind == MENU_SEPARATOR || it.kind == MENU_END) return false;
    if ((it.flags & NEEDS_GAME) && !menu_game_loaded(m)) return false;
    if ((it.flags & NOT_WITH_BEZEL) && m.platform.bezel_shown && m.platform.bezel_shown()) return false;
    if (it.kind == MENU_SUBMENU) {
        // A submenu opens when something in it can be chosen.
        int kids[96];
        // Recursive: a submenu counts as enabled when any visible child, at any depth below, is
        // enabled. A submenu with only disabled or hidden children stays shut.
        int n = menu_children(m, i, kids, 96);
        for (int k = 0; k < n; k++)
            if (menu_item_enabled(m, kids[k])) return true;
        return false;
    }
    return it.action != nullptr;
}

std::string menu_item_label(const MenuItem& it) {
    // A table name is used only when both the flag and the table are present. Otherwise the fixed
    // label is used, or "" when there is none.
    if ((it.flags & NAME_TABLE) && it.names) return it.names(it.argument);
    return it.label ? it.label : "";
}

const char* menu_item_help(int i) {
    const MenuItem& it = items()[i];
    if (it.help) return it.help;
    // Radio items and the slots fall back on their submenu's help.
    if (it.kind == MENU_RADIO || it.kind == MENU_ACTION) {
        // Titles have no parent (-1), so a title without help of its own gets nullptr.
        int p = parent_of(i);
        if (p >= 0) return items()[p].help;
    }
    return nullptr;
}

int menu_children(const Menu& m, int parent, int* out, int capacity) {
    int n = 0;
    const MenuItem* t = items(&n);
    int count = 0;
    // Starts just after the parent and stops at its END. skip_submenu steps over each nested
    // submenu's contents, so only direct children are listed. The loop keeps walking past capacity
    // but stores nothing more.
    for (int k = parent + 1; k < n && t[k].kind != MENU_END;) {
        if (menu_item_visible(m, k) && count < capacity) out[count++] = k;
        k = t[k].kind == MENU_SUBMENU ? skip_submenu(k) : k + 1;
    }
    return count;
}

int menu_titles(int* out, int capacity) {
    int n = 0;
    const MenuItem* t = items(&n);
    int count = 0;
    // Every top-level entry that is a SUBMENU is a title; skip_submenu moves past its whole
    // subtree to the next one.
    for (int k = 0; k < n;) {
        if (t[k].kind == MENU_SUBMENU && count < capacity) out[count++] = k;
        k = skip_submenu(k);
    }
    return count;
}

void menu_open_bar(Menu& m) {
    // The emulator is paused before the bar shows. Any page, quit question or armed confirmation
    // left from before is cleared, and the first title opens.
    set_paused_for_menu(m);
    m.open = true;
    m.page = PAGE_NONE;
    m.states.quit_mode = false;
    int titles[16];
    menu_titles(titles, 16);
    open_title(m, titles[0]);
    m.confirm_state = 0;
    m.redraw = true;
}

void menu_resume(Menu& m) {
    if (!m.open) return;
    // Each page's leave routine runs before the flags are cleared. The window shrinks only when
    // the platform provides grow.
    rewind_page_leave(m);
    if (m.platform.grow) m.platform.grow(false);
    game_list_leave(m);
    video_filters_leave(m);
    m.controls.capturing = false;
    m.controls.define_all = false;
    m.open = false;
    m.page = PAGE_NONE;
    m.depth = 0;
    m.states.quit_mode = false;
    m.confirm_state = 0;
    EmulatorRequests& r = m.emu->requests;
    r.menu_open.store(false);
    // With no game loaded, paused stays set, since there is nothing to run.
    if (menu_game_loaded(m)) r.paused.store(false);
    m.redraw = true;
}

void menu_toggle(Menu& m) {
    if (m.open)
        menu_resume(m);
    else
        menu_open_bar(m);
}

void menu_open_page(Menu& m, int page) {
    const PageRoutines& p = page_routines(page);
    // A page without an opener is not opened at all, so the menu state stays untouched.
    if (!p.open) return;
    // Opening a page straight from a closed menu pauses just as opening the bar does.
    if (!m.open) {
        set_paused_for_menu(m);
        m.open = true;
    }
    // The window grows only when both the grow option is on and the platform can grow.
    if (m.grow && m.platform.grow) m.platform.grow(true);
    m.page = page;
    // depth 0 hides the drop-downs, and hovered -1 stops the bar's help box.
    m.depth = 0;
    m.hovered = -1;
    p.open(m);
    m.redraw = true;
}

void menu_back_to_bar(Menu& m) {
    // The search is cleared only when leaving the game list page; the other pages' capture and
    // preview flags are reset in every case.
    if (m.page == PAGE_LOAD_GAME) game_list_leave(m);
    video_filters_leave(m);
    m.controls.capturing = false;
    m.controls.define_all = false;
    m.controls.picture = false;
    m.page = PAGE_NONE;
    m.states.quit_mode = false;
    // A page opened without the bar ever being shown has no title yet, so the first title is used.
    if (m.title < 0) {
        int titles[16];
        menu_titles(titles, 16);
        m.title = titles[0];
    }
    open_title(m, m.title);
    m.redraw = true;
}

void quit_request(Menu& m) {
    bool asking = program_settings().quit_ask && menu_game_loaded(m);
    // The program ends at once when asking is off, when no game is loaded, or when the quit
    // question is already showing, so a second quit request ends it. Otherwise the save-states
    // page opens as the quit question.
    if (!asking || (m.open && m.page == PAGE_SAVE_STATES && m.states.quit_mode)) {
        m.quit = true;
        return;
    }
    save_states_open(m, true);
}

bool menu_state_request(Menu& m, int slot, int kind) {
    EmulatorRequests& r = m.emu->requests;
    // Only one request may wait at a time. A request is refused while the previous one is not yet
    // back to STATE_NONE.
    if (!menu_game_loaded(m) || r.state_request.load() != STATE_NONE) return false;
    // The slot is stored before the kind, so by the time the emulation thread sees a kind, its
    // slot is already in place.
    r.state_slot.store(static_cast<uint8_t>(slot));
    r.state_request.store(static_cast<uint8_t>(kind));
    // Kept so that menu_state_result can tell a failed save from a failed load.
    m.last_state_kind = kind;
    return true;
}

bool menu_start_game(Menu& m, const std::string& path) {
    // With no game running, the list comes back if this one does not load:
    // the emulation thread raises slots_changed when a load has ended.
    bool none_running = !menu_game_loaded(m);
    // The flag is cleared before posting, so only the end of this load can raise it again for
    // menu_check_list_load.
    if (none_running) m.emu->requests.slots_changed.store(false);
    if (!post_load_request(m.emu->requests, path.c_str())) {
        show_notice(m, NOTICE_MESSAGE, "Not loaded: the path is too long");
        return false;
    }
    std::printf("VeltoNES: loading %s\n", printable_name(path).c_str());
    // The watch is armed only when no game was running. A failed load over a running game leaves
    // that game in place and does not bring the list back.
    m.list_load_waiting = none_running;
    // menu_resume leaves paused set when no game is loaded yet, hence the explicit unpause below.
    if (m.open) menu_resume(m);
    // The game runs once the emulation thread has loaded it.
    m.emu->requests.paused.store(false);
    // Stores the settings at once; a failed write is ignored here.
    write_now(m);
    return true;
}

void show_notice(Menu& m, int kind, const std::string& text) {
    m.notice = kind;
    m.notice_text = text;
    // State results (SAVED, LOADED, NO_STATE) last 1800 ms, and every other kind 4000 ms.
    // notice_until may wrap past the 32-bit clock.
    m.notice_until = m.now_ms + (kind >= NOTICE_SAVED && kind <= NOTICE_NO_STATE ? 1800 : 4000);
    m.redraw = true;
}

std::string notice_text(const Menu& m) {
    // The signed difference survives clock wrap: with until = 100 and now = 4294967000 the
    // difference is 396, so the notice is still due.
    if (m.notice == NOTICE_NONE || static_cast<int32_t>(m.notice_until - m.now_ms) <= 0) return "";
    switch (m.notice) {
        case NOTICE_SAVED: return "State saved";
        case NOTICE_LOADED: return "State loaded";
        case NOTICE_NO_STATE: return "No saved state for this game yet";
        // The GPU notice puts the stored text into a fixed sentence; other kinds without a fixed
        // text show the stored text as is.
        case NOTICE_GPU: return "GPU off (" + m.notice_text + ") - CPU filters in use";
        default: return m.notice_text;
    }
}

void menu_settings_changed(Menu& m) {
    write_now(m);
    m.redraw = true;
}

void reset_all_settings(Menu& m) {
    Settings& s = program_settings();
    // Each setting is both changed and handed to its live consumer (window, emulation thread,
    // palette), so the reset takes effect without a restart.
    change_setting(s.volume, 100);
    if (m.platform.apply_volume) m.platform.apply_volume(100);
    change_setting(s.frameskip, 0);
    m.emu->requests.frame_skip_request.store(0);
    change_setting(s.view, 0);
    if (m.platform.apply_view) m.platform.apply_view(0);
    restore_default_controls(input_settings().bindings);
    // After defaults are restored, the bindings are swapped again when the ports are swapped, so
    // the defaults follow the current port order.
    if (input_settings().ports_swapped) swap_pad_bindings(input_settings().bindings);
    change_setting(s.warp, 2);
    m.emu->requests.warp_mode.store(2);
    palette_reset_all();
    change_setting(s.fast_ppu, 0);
    m.emu->requests.fast_ppu_request.store(0);
    change_setting(s.run_ahead, 0);
    m.emu->requests.run_ahead_request.store(0);
    change_setting(s.game_speed, 100);
    set_game_speed(m.emu->requests, 100);
    s.quit_ask = true;
    reset_info_settings(s);
    drive_sound_switches().disk.store(1);
    drive_sound_switches().tape.store(1);
    video_presets().bezel_enabled = true;
    video_presets().custom_bezel = kBezelNone;
    // The settings of features this build keeps only as lines (filters,
    // drive sounds, bezel): without their lines a build that has them starts
    // from their defaults.
    for (int k : {KEPT_VIDEO, KEPT_VIDEO2, KEPT_CURVE4, KEPT_CURVE, KEPT_SLIDE, KEPT_DRIVE_SOUNDS, KEPT_BEZEL})
        s.kept[k].clear();
    // A single write at the end stores every reset value.
    menu_settings_changed(m);
}

void menu_activate(Menu& m, int i) {
    int n = 0;
    const MenuItem* t = items(&n);
    // Out-of-range indexes and items that cannot be selected are ignored, so a stale index from
    // the mouse or keys does nothing.
    if (i < 0 || i >= n || !selectable(m, i)) return;
    const MenuItem& it = t[i];
    // Activating any other item disarms a PRESS_TWICE item that was waiting for its second press.
    if (i != m.confirm_item) m.confirm_state = 0;
    m.redraw = true;
    switch (it.kind) {
        case MENU_SUBMENU: {
            int p = parent_of(i);
            // A title only switches the bar to its drop-down.
            if (p < 0) {
                open_title(m, i);
                return;
            }
            // The nested drop-down opens only if its parent's drop-down is among those now open.
            // It replaces any deeper levels, and nothing happens past the last level.
            for (int k = 0; k < m.depth; k++) {
                if (m.level[k].parent != p) continue;
                if (k + 1 < kMenuLevels) {
                    m.level[k].highlighted = i;
                    open_submenu(m, k + 1, i);
                }
                return;
            }
            return;
        }
        case MENU_RADIO:
            // Runs only when the choice changes. An item without a state function always runs.
            if (!it.state || it.state(m) != it.argument) {
                it.action(m, it.argument);
                menu_settings_changed(m);
            }
            return;
        case MENU_CHECK:
            // Passes 1 when the check is off and 0 when it is on.
            it.action(m, it.state(m) ? 0 : 1);
            menu_settings_changed(m);
            return;
        case MENU_ACTION:
            if (it.flags & PRESS_TWICE) {
                // The first press arms (state 1, label " - again to confirm"). A second press of
                // the same item runs it and shows " - done". Pressing any other item in between
                // starts over.
                if (m.confirm_item == i && m.confirm_state == 1) {
                    it.action(m, it.argument);
                    m.confirm_state = 2;
                } else {
                    m.confirm_item = i;
                    m.confirm_state = 1;
                }
            } else {
                m.confirm_state = 0;
                it.action(m, it.argument);
            }
            // The menu closes after an action unless the item keeps it open, the action opened a
            // page, or the action already closed the menu.
            if (!(it.flags & KEEP_OPEN) && m.open && m.page == PAGE_NONE) menu_resume(m);
            return;
        default:
            return;
    }
}

void menu_key(Menu& m, int sc, int mods, bool repeat) {
    if (!m.open) return;
    m.redraw = true;
    if (m.page != PAGE_NONE) {
        const PageRoutines& p = page_routines(m.page);
        // A page sees each key first. Only keys it leaves unhandled fall through, and of those
        // only Escape does anything.
        if (p.key && p.key(m, sc, mods, repeat)) return;
        if (sc == SC_ESCAPE) {
            // In the quit question Escape returns to the game rather than to the bar.
            if (m.page == PAGE_SAVE_STATES && m.states.quit_mode)
                menu_resume(m);
            else
                menu_back_to_bar(m);
        }
        return;
    }
    // A key on the bar with no drop-down open first opens the current title, or item 0 when no
    // title has been chosen.
    if (m.depth == 0) open_title(m, m.title < 0 ? 0 : m.title);
    int lv = m.depth - 1;
    switch (sc) {
        case SC_UP: step_highlight(m, lv, -1); break;
        case SC_DOWN: step_highlight(m, lv, 1); break;
        case SC_HOME: highlight_end(m, lv, false); break;
        case SC_END: highlight_end(m, lv, true); break;
        case SC_RIGHT: {
            int h = m.level[lv].highlighted;
            // Right opens the highlighted submenu when there is a deeper level to open. Otherwise
            // it moves to the next title, as PageDown does.
            if (h >= 0 && items()[h].kind == MENU_SUBMENU && selectable(m, h) && lv + 1 < kMenuLevels)
                open_submenu(m, lv + 1, h);
            else
                step_title(m, 1);
            break;
        }
        case SC_PAGEDOWN: step_title(m, 1); break;
        case SC_LEFT:
            // Left and Escape close the deepest drop-down. At the top level Left moves to the
            // previous title and Escape closes the menu.
            if (m.depth > 1)
                m.depth--;
            else
                step_title(m, -1);
            break;
        case SC_PAGEUP: step_title(m, -1); break;
        case SC_ESCAPE:
            if (m.depth > 1)
                m.depth--;
            else
                menu_resume(m);
            break;
        case SC_RETURN:
        case SC_KP_ENTER:
        case SC_SPACE: {
            int h = m.level[lv].highlighted;
            if (h < 0) break;
            // Enter on a submenu opens its drop-down directly instead of going through
            // menu_activate.
            if (items()[h].kind == MENU_SUBMENU) {
                if (selectable(m, h) && lv + 1 < kMenuLevels) open_submenu(m, lv + 1, h);
            } else {
                menu_activate(m, h);
            }
            break;
        }
        default: break;
    }
}

void menu_pad_button(Menu& m, int button) {
    if (!m.open) return;
    if (m.page != PAGE_NONE) {
        const PageRoutines& p = page_routines(m.page);
        // A page may take a button for itself; what it leaves is mapped onto the bar's keys below.
        if (p.pad_button && p.pad_button(m, button)) return;
    }
    int key = 0;
    switch (button) {
        case BUTTON_DPAD_UP: key = SC_UP; break;
        case BUTTON_DPAD_DOWN: key = SC_DOWN; break;
        case BUTTON_DPAD_LEFT: key = SC_LEFT; break;
        case BUTTON_DPAD_RIGHT: key = SC_RIGHT; break;
        case BUTTON_A: key = SC_RETURN; break;
        case BUTTON_B: key = SC_ESCAPE; break;
        case BUTTON_LB: key = SC_PAGEUP; break;
        case BUTTON_RB: key = SC_PAGEDOWN; break;
        // Buttons without a mapping are ignored entirely.
        default: return;
    }
    menu_key(m, key, 0, false);
}

void menu_mouse(Menu& m, int kind, int x, int y, int button) {
    if (!m.open) return;
    m.redraw = true;
    if (m.page != PAGE_NONE) {
        // Only real movement restarts the stillness clock that the Details text waits on.
        if (kind == MOUSE_MOVE && (x != m.mouse_x || y != m.mouse_y)) {
            m.mouse_x = x;
            m.mouse_y = y;
            m.mouse_still_since = m.now_ms;
        }
        if (kind == MOUSE_UP) m.mouse_button_held = false;
        if (kind == MOUSE_DOWN) {
            m.mouse_button_held = true;
            m.mouse_still_since = m.now_ms;
            // The same rectangle as the Back button that draw_menu_page draws.
            bool on_back = x >= 1344 && x < 1424 && y >= 8 && y < 32;
            // A right click anywhere, or a left click on Back, acts as Escape and goes no further.
            if (button == MOUSE_RIGHT || (button == MOUSE_LEFT && on_back)) {
                menu_key(m, SC_ESCAPE, 0, false);
                return;
            }
        }
        const PageRoutines& p = page_routines(m.page);
        if (p.mouse) p.mouse(m, kind, x, y, button);
        return;
    }
    if (kind == MOUSE_DOWN && button == MOUSE_RIGHT) {
        menu_key(m, SC_ESCAPE, 0, false);
        return;
    }
    // On the bar only movement and left presses matter; button releases and the wheel are ignored.
    if (kind != MOUSE_MOVE && !(kind == MOUSE_DOWN && button == MOUSE_LEFT)) return;
    bool click = kind == MOUSE_DOWN;
    if (y >= 0 && y < kBarHeight) {
        TitleLayout tl;
        layout_titles(tl);
        for (int k = 0; k < tl.count; k++) {
            if (x < tl.x[k] || x >= tl.x[k] + tl.w[k]) continue;
            // A click always opens the title. Hovering switches titles only while a drop-down is
            // open and the title under the pointer differs.
            if (click || (m.depth > 0 && m.title != tl.item[k])) open_title(m, tl.item[k]);
            return;
        }
        // A click on the bar away from every title closes the menu.
        if (click) menu_resume(m);
        return;
    }
    // The deepest drop-down is checked first, since nested drop-downs are laid over their parents.
    // The same layout the drawing used (bar_w, bar_h) keeps hit tests in step with the picture.
    for (int lv = m.depth - 1; lv >= 0; lv--) {
        DropLayout d;
        if (!layout_drop(m, lv, m.bar_w, m.bar_h, d)) continue;
        if (x < d.x || x >= d.x + d.w || y < d.y || y >= d.y + d.h) continue;
        for (int r = 0; r < d.count; r++) {
            const DropRow& row = d.rows[r];
            if (y < row.y || y >= row.y + row.h) continue;
            int item = row.item;
            // Separators neither hover nor close anything.
            if (items()[item].kind == MENU_SEPARATOR) return;
            // The hover clock restarts only when a different item comes under the pointer, so the
            // help delay is not reset by every move.
            if (item != m.hovered) {
                m.hovered = item;
                m.hovered_since = m.now_ms;
            }
            bool enabled = selectable(m, item);
            if (enabled) m.level[lv].highlighted = item;
            // Hovering the row that owns the next open drop-down keeps that drop-down. Any other
            // row closes every drop-down deeper than its own.
            bool opens_next = lv + 1 < m.depth && m.level[lv + 1].parent == item;
            if (!opens_next) m.depth = lv + 1;
            if (click && enabled) {
                if (items()[item].kind == MENU_SUBMENU) {
                    if (lv + 1 < kMenuLevels) open_submenu(m, lv + 1, item);
                } else {
                    menu_activate(m, item);
                }
            }
            return;
        }
        // A point inside the frame but on no row, such as the border, does nothing.
        return;
    }
    // A click outside the bar and every drop-down closes the menu.
    if (click) menu_resume(m);
}

void menu_state_result(Menu& m, int result) {
    if (result == STATE_RESULT_NONE) return;
    bool save = m.last_state_kind == STATE_SAVE;
    // Only results other than NONE are logged. The last request kind words the failure: "state not
    // saved" or "state not loaded".
    std::printf("VeltoNES: %s\n", result == STATE_SAVED    ? "state saved"
                                 : result == STATE_LOADED ? "state loaded"
                                 : save                   ? "state not saved"
                                                          : "state not loaded");
    // A successful save made from the quit question ends the program.
    if (m.open && result == STATE_SAVED && m.page == PAGE_SAVE_STATES && m.states.quit_mode) {
        m.quit = true;
        return;
    }
    // Any other result with the save-states page open is shown by the page itself.
    if (m.open && m.page == PAGE_SAVE_STATES) {
        save_states_result(m, result);
        return;
    }
    // A load from elsewhere in the menu shows the game it brought back.
    if (m.open && result == STATE_LOADED) {
        menu_resume(m);
        return;
    }
    // A failed save gets its own message. Otherwise the result number itself is passed as the
    // notice kind.
    if (result == STATE_FAILED && save)
        show_notice(m, NOTICE_MESSAGE, "State not saved");
    else
        show_notice(m, result);
}

void menu_check_list_load(Menu& m) {
    // Nothing happens until a load started from the list has ended, which the emulation thread
    // signals through slots_changed.
    if (!m.list_load_waiting || !m.emu->requests.slots_changed.load()) return;
    m.list_load_waiting = false;
    // The watch is dropped either way. The list comes back only when the load failed and the menu
    // is still closed.
    if (menu_game_loaded(m) || m.open) return;
    m.list.pick = program_settings().pick;  // the game that failed stays highlighted
    menu_open_page(m, PAGE_LOAD_GAME);
}
