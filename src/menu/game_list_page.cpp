// The page "Game > Load game": the game list drawn in the page frame, its
// keys, buttons and mouse, and starting the chosen game.
#include <cstdio>
#include <cstdlib>

#include "cart/archive_reader.h"
#include "core/emu_thread.h"
#include "frontend/settings.h"
#include "input/bindings.h"
#include "menu/canvas.h"
#include "menu/menu_keys.h"
#include "menu/menu_pages.h"

namespace {

// The list starts at y 90 with 19-unit rows; kGameListRows rows take 342 units and end at 432,
// where the button row begins.
constexpr int kListX = 20, kListY = 90, kListW = 582, kRowH = 19;
constexpr int kButtonsY = 432;
constexpr uint32_t kColourEmpty = 0xFF7F93A6;

// The position in kButtons is the number press_button switches on and list_mouse hit-tests.
struct ListButton {
    const char* label;
    int x, w;
    const char* help;
};
const ListButton kButtons[] = {
    {"/mnt", 262, 66, "Show all your drives: the folders under /mnt."},
    {"Parent folder", 332, 110, "Go up to the folder this one is in."},
    {"Random", 446, 70, "Start a random game from the list (Ctrl+R, pad R3)."},
    {"Open / Load", 520, 100, "Open the highlighted folder, or start the highlighted game from power-on (Enter)."},
};

// The folder the list starts in: the running game's, else the user's home.
std::string default_folder(const Menu& m) {
    // Only an absolute folder is used; a relative or empty one falls back to HOME, then to the
    // root.
    std::string f = folder_of(m.running_game);
    if (!f.empty() && f[0] == '/') return f;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    return "/";
}

// Reads the folder, then stores the folder and pick and reports the change so they are saved.
void scan(Menu& m) {
    game_list_scan(m.list, m.running_game);
    game_list_store_settings(m);
    menu_settings_changed(m);
}

void change_folder(Menu& m, const std::string& folder) {
    // The folder is refused before m.list.folder changes, so the current list stays as it is.
    if (folder.size() > kGameListPathLimit) {
        show_notice(m, NOTICE_MESSAGE, "That folder's path is too long to open");
        return;
    }
    m.list.folder = folder;
    scan(m);
}

// What Enter does for each kind: the parent entry goes up, a folder opens, a game starts.
void start_entry(Menu& m) {
    const GameListEntry* e = game_list_current(m.list);
    if (!e) return;
    if (e->kind == ENTRY_PARENT) {
        change_folder(m, parent_folder(m.list.folder));
        return;
    }
    std::string path;
    // The join fails rather than cut the path, so no other file than the one shown is opened.
    if (!join_list_path(m.list.folder, e->name, path)) {
        show_notice(m, NOTICE_MESSAGE, "Not opened: the path would be longer than 4095 characters");
        std::printf("VeltoNES: not opened: the path of '%s' would be longer than %zu characters\n",
                    printable_name(e->name).c_str(), kGameListPathLimit);
        return;
    }
    if (e->kind == ENTRY_FOLDER) {
        // Below a folder the path must leave room for the names in it.
        if (path.size() > 4000) {
            show_notice(m, NOTICE_MESSAGE, "Not opened: the folder's path is too long");
            return;
        }
        change_folder(m, path);
        return;
    }
    // Stored before starting, so the started game is the remembered pick.
    game_list_store_settings(m);
    menu_start_game(m, path);
}

bool list_key(Menu& m, int sc, int mods, bool) {
    bool ctrl = (mods & MOD_CTRL) != 0;
    if (ctrl && sc == SC_R) {
        game_list_start_random(m, true);
        return true;
    }
    // The search sees keys before navigation, so letters type rather than act; only keys it
    // declines reach the switch.
    if (game_list_search_key(m.list, sc, (mods & MOD_SHIFT) != 0, ctrl, (mods & (MOD_ALT | MOD_GUI)) != 0)) {
        game_list_store_settings(m);
        return true;
    }
    GameList& l = m.list;
    switch (sc) {
        case SC_RETURN:
        case SC_KP_ENTER: start_entry(m); return true;
        // Left always goes up, even with a game selected; Right only enters a folder.
        case SC_LEFT: change_folder(m, parent_folder(l.folder)); return true;
        case SC_RIGHT:
            if (const GameListEntry* e = game_list_current(l); e && e->kind == ENTRY_FOLDER) start_entry(m);
            return true;
        case SC_UP: game_list_move(l, -1); break;
        case SC_DOWN: game_list_move(l, 1); break;
        case SC_PAGEUP: game_list_move(l, -kGameListRows); break;
        case SC_PAGEDOWN: game_list_move(l, kGameListRows); break;
        // Home moves by -selected to row 0; End moves by the row count and is clamped to the last
        // row.
        case SC_HOME: game_list_move(l, -l.selected); break;
        case SC_END: game_list_move(l, static_cast<int>(l.shown.size())); break;
        default: return false;
    }
    // Moving stores the new selection as the pick, so the list comes back to it.
    game_list_store_settings(m);
    return true;
}

void press_button(Menu& m, int b) {
    switch (b) {
        case 0: change_folder(m, "/mnt"); break;
        case 1: change_folder(m, parent_folder(m.list.folder)); break;
        case 2: game_list_start_random(m, true); break;
        default: start_entry(m); break;
    }
}

// `wheel` is the wheel amount for MOUSE_WHEEL and the button for MOUSE_DOWN.
void list_mouse(Menu& m, int kind, int x, int y, int wheel) {
    GameList& l = m.list;
    int lx = layout_x(x), ly = layout_y(y);
    if (kind == MOUSE_WHEEL) {
        // Three rows per wheel step. With fewer than 18 rows shown max_scroll is negative and the
        // clamp below makes it 0. The selection does not move, so it may leave the view.
        int max_scroll = static_cast<int>(l.shown.size()) - kGameListRows;
        l.scroll -= wheel * 3;
        if (l.scroll > max_scroll) l.scroll = max_scroll;
        if (l.scroll < 0) l.scroll = 0;
        return;
    }
    if (kind != MOUSE_DOWN || wheel != MOUSE_LEFT) return;
    for (int b = 0; b < 4; b++) {
        if (in_layout_box(lx, ly, kButtons[b].x, kButtonsY, kButtons[b].w, kRowH)) {
            press_button(m, b);
            return;
        }
    }
    if (in_layout_box(lx, ly, kListX, kListY, kListW, kRowH * kGameListRows)) {
        // scroll 10 and a click at ly 128 give (128 - 90) / 19 = 2, row 12 of `shown`.
        int row = l.scroll + (ly - kListY) / kRowH;
        if (row >= static_cast<int>(l.shown.size())) return;
        // A click on the selected row opens it; a click on another row only selects it.
        if (row == l.selected) {
            start_entry(m);
        } else {
            l.selected = row;
            game_list_move(l, 0);
            game_list_store_settings(m);
        }
    }
}

// Help text only for the buttons; list rows give none.
bool list_details(Menu&, int x, int y, std::string& name, std::string& text) {
    int lx = layout_x(x), ly = layout_y(y);
    for (const ListButton& b : kButtons) {
        if (in_layout_box(lx, ly, b.x, kButtonsY, b.w, kRowH)) {
            name = b.label;
            text = b.help;
            return true;
        }
    }
    return false;
}

bool list_pad(Menu& m, int button) {
    if (button != BUTTON_RIGHT_STICK) return false;
    game_list_start_random(m, true);
    return true;
}

// Keeps the end of a long path, where the current folder's name is: width 92 gives "..." and the
// last 89 characters.
std::string shortened_front(const std::string& s, size_t width) {
    if (s.size() <= width) return s;
    return "..." + s.substr(s.size() - (width - 3));
}

void list_draw(Menu& m, Canvas& c) {
    const GameList& l = m.list;
    page_text(c, 20, row_y(1), "Folder:", kColourDim);
    page_text(c, 20 + 8 * 6, row_y(1), shortened_front(l.folder, 92), kColourText);
    // The search box above the list.
    page_box(c, kListX, row_y(2) - 3, kListW, kRowH - 2, 0xFF1E1E22);
    if (l.search.empty())
        page_text(c, kListX + 4, row_y(2), "Search", kColourDim);
    else
        page_text(c, kListX + 4, row_y(2), l.search + "_", kColourText);
    page_box(c, kListX, 71, kListW, kRowH, kColourButton);
    page_text(c, kListX + 4, 74, "Name", kColourText);
    // The parent entry is not counted, so the counter and the empty messages speak of folders and
    // games only.
    int non_parent_shown = 0, non_parent_all = 0;
    for (int i : l.shown)
        if (l.entries[i].kind != ENTRY_PARENT) non_parent_shown++;
    for (const auto& e : l.entries)
        if (e.kind != ENTRY_PARENT) non_parent_all++;
    for (int r = 0; r < kGameListRows; r++) {
        int index = l.scroll + r;
        if (index >= static_cast<int>(l.shown.size())) break;
        const GameListEntry& e = l.entries[l.shown[index]];
        int y = kListY + r * kRowH;
        page_box(c, kListX, y, kListW, kRowH - 1, index == l.selected ? kColourSelected : kColourRow);
        std::string text = e.kind == ENTRY_PARENT ? "../   (parent folder)" : e.name + (e.kind == ENTRY_FOLDER ? "/" : "");
        std::string full;
        bool running = e.kind == ENTRY_GAME && join_list_path(l.folder, e.name, full) && full == m.running_game;
        // The running game's name is cut to 80 characters to leave room for the "running" tag.
        page_text(c, kListX + 4, y + 3, running ? text.substr(0, 80) : text.substr(0, 95), kColourText);
        if (running) page_text(c, 20 + 86 * 6, y + 3, "running", kColourDim);
    }
    // One message at most: a read error first, then an empty folder, then a search with no
    // matches.
    if (!l.problem.empty()) {
        page_text(c, 20, row_y(5), "Cannot read this folder: " + l.problem, 0xFFE08080);
    } else if (non_parent_all == 0) {
        page_text(c, 20, row_y(5), "(no .nes / .fds / .raw games or archives here)", kColourEmpty);
    } else if (!l.search.empty() && non_parent_shown == 0) {
        page_text(c, 20, row_y(5), "No matches for \"" + l.search + "\"   (Backspace or Esc clears the search)",
                  kColourEmpty);
    }
    char counter[96];
    // With a search the counter gives the matches; without one, the selection's position.
    if (!l.search.empty())
        std::snprintf(counter, sizeof counter, "%d of %d entries match", non_parent_shown, non_parent_all);
    else
        std::snprintf(counter, sizeof counter, "%d of %zu entries", l.shown.empty() ? 0 : l.selected + 1,
                      l.shown.size());
    page_text(c, 20, row_y(22), counter, kColourDim);
    if (l.cut_short) page_text(c, 20, row_y(23), "This folder holds more than the list can show.", kColourEmpty);
    for (int b = 0; b < 4; b++) page_button(c, kButtons[b].x, kButtonsY, kButtons[b].w, kRowH, kButtons[b].label, b == 3);
    page_text(c, 20, row_y(24),
              "type: search  Esc: clear   Up/Down/PgUp/PgDn/wheel: browse   Enter/A: load   Ctrl+R/R3: random",
              kColourDim);
}

}  // namespace

void game_list_store_settings(Menu& m) {
    // The folder given with --dir holds for the run: the file keeps its own
    // folder and pick until the user goes to another folder.
    if (!m.one_run_folder.empty() && m.list.folder == m.one_run_folder) return;
    Settings& s = program_settings();
    s.dir = m.list.folder;
    const GameListEntry* e = game_list_current(m.list);
    // Only a game name becomes the pick; a folder or the parent entry stores "".
    s.pick = (e && e->kind == ENTRY_GAME) ? e->name : "";
}

void game_list_page_open(Menu& m) {
    // The default folder is chosen only when the list has none; after that the page reopens in its
    // last folder.
    if (m.list.folder.empty()) m.list.folder = default_folder(m);
    scan(m);
}

void game_list_start_random(Menu& m, bool start_it) {
    if (m.page != PAGE_LOAD_GAME) menu_open_page(m, PAGE_LOAD_GAME);
    // The pick comes from `shown`, so a typed search narrows the random choice.
    int pick = game_list_random_pick(m.list, random_next());
    if (pick < 0) {
        show_notice(m, NOTICE_MESSAGE, "No games in this folder to pick from");
        return;
    }
    m.list.selected = pick;
    game_list_move(m.list, 0);
    game_list_store_settings(m);
    menu_settings_changed(m);
    // With start_it false the game is only selected.
    if (start_it) start_entry(m);
}

void menu_start_without_game(Menu& m, bool random) {
    if (random) {
        // Scan without opening the page; start when a game comes up.
        if (m.list.folder.empty()) m.list.folder = default_folder(m);
        // The folder is read here without opening the page. With no game found, or random false,
        // the load page opens instead.
        game_list_scan(m.list, m.running_game);
        int pick = game_list_random_pick(m.list, random_next());
        if (pick >= 0) {
            m.list.selected = pick;
            game_list_store_settings(m);
            start_entry(m);
            return;
        }
    }
    menu_open_page(m, PAGE_LOAD_GAME);
}

const PageRoutines kGameListPage = {"Game > Load game", game_list_page_open, list_key, list_mouse, list_draw,
                                    list_details, list_pad};
