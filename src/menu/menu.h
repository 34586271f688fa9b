// The F11 menu: its state, the item tree, navigation by keys, mouse and
// pad, the pages and the requests that reach the emulation thread. Main
// thread only; nothing here talks to the window library (menu_sdl.cpp
// carries events in and pictures out).
#pragma once
#include <cstdint>
#include <string>

#include "menu/cheats_page.h"
#include "menu/controls_page.h"
#include "menu/game_list.h"
#include "menu/rewind_page.h"
#include "menu/save_states_page.h"
#include "menu/video_filters_page.h"

struct Emulator;
struct Canvas;

enum MenuKind : uint8_t { MENU_SUBMENU, MENU_ACTION, MENU_RADIO, MENU_CHECK, MENU_SEPARATOR, MENU_END };

enum MenuFlag : uint8_t {
    NEEDS_GAME = 1,
    DISK_ONLY = 2,
    EXISTING_SIDE = 4,
    NAME_TABLE = 8,
    PALETTE_ENTRY = 16,
    KEEP_OPEN = 32,
    PRESS_TWICE = 64,
    NOT_WITH_BEZEL = 128,
};

struct Menu;
using MenuAction = void (*)(Menu&, int argument);
using MenuValue = int (*)(Menu&);
using MenuNames = const char* (*)(int argument);

// One line of the tree. An action, radio or check item without an action
// belongs to a feature this build does not have: it shows greyed, with its
// help line.
struct MenuItem {
    uint8_t kind;
    uint8_t flags;
    int32_t argument;
    const char* label;   // one '_' before the mnemonic letter
    MenuNames names;     // with NAME_TABLE: the label by argument
    MenuAction action;
    MenuValue state;     // radio and check items
    const char* help;
};

const MenuItem* menu_items(int* count);

enum MenuPage : int {
    PAGE_NONE = 0,
    PAGE_LOAD_GAME = 1,
    PAGE_REWIND = 2,
    PAGE_CONTROLS = 3,
    PAGE_SAVE_STATES = 4,
    PAGE_DISK_TAPE = 5,
    PAGE_VIDEO_FILTERS = 6,
    PAGE_ACCESSORY_NOTES = 7,
    PAGE_CHEATS = 8,
    PAGE_COUNT = 9,
};

// What the menu asks of the window; empty entries do nothing (tests).
struct MenuPlatform {
    void (*apply_view)(int mode) = nullptr;
    void (*apply_volume)(int percent) = nullptr;
    void (*grow)(bool open) = nullptr;
    bool (*bezel_shown)() = nullptr;
    // Controller slots and key names for the controller set-up page.
    std::string (*controller_name)(int slot) = nullptr;
    std::string (*key_name)(int scancode) = nullptr;
    void (*swap_ports)(Emulator& e) = nullptr;
};

// Notices shown over the picture for a while (texts: notice_text).
enum NoticeKind : int { NOTICE_NONE = 0, NOTICE_SAVED = 1, NOTICE_LOADED = 2, NOTICE_NO_STATE = 3, NOTICE_GPU = 4,
                        NOTICE_ERROR = 5, NOTICE_MESSAGE = 6 };

constexpr int kMenuLevels = 4;  // the title's drop-down and 3 nested levels

// The accessory page: the highlighted choice (0 Auto, k device k - 1).
struct AccessoryPage {
    int row = 0;
};

struct MenuLevel {
    int parent = -1;       // the submenu item whose drop-down this is
    int highlighted = -1;  // item index, or -1
};

enum MouseKind : int { MOUSE_MOVE, MOUSE_DOWN, MOUSE_UP, MOUSE_WHEEL };
enum MouseButton : int { MOUSE_LEFT = 1, MOUSE_RIGHT = 3 };

struct Menu {
    Emulator* emu = nullptr;
    MenuPlatform platform;
    bool (*write_settings)() = nullptr;  // the settings file after a change
    uint32_t now_ms = 0;                 // the main loop's clock

    bool open = false;
    int page = PAGE_NONE;
    int title = -1;             // the highlighted title's item
    int depth = 0;              // open drop-downs
    MenuLevel level[kMenuLevels];
    int hovered = -1;
    uint32_t hovered_since = 0;
    int confirm_state = 0;      // 0 none, 1 armed, 2 done
    int confirm_item = -1;
    bool redraw = true;
    bool quit = false;          // the program is to end
    bool grow = true;           // the window grows for pages (--no-menu-grow clears it)

    // The bar's canvas as last laid out (for the mouse), and the page's.
    int bar_w = 768;
    int bar_h = 720;
    int page_h = 720;

    // Page hover help ("Details"): the control under a still pointer.
    int mouse_x = -1, mouse_y = -1;
    uint32_t mouse_still_since = 0;
    bool mouse_button_held = false;

    std::string running_game;  // full path of the game running, or ""
    bool list_load_waiting = false;  // a game started from the list with none running
    int last_state_kind = 0;   // the kind of the last save-state request

    GameList list;
    std::string one_run_folder;  // --dir: the list's folder for this run only
    ControlsPage controls;
    SaveStatesPage states;
    VideoFiltersPage filters;
    RewindPage rewind;
    CheatsPage cheats;
    AccessoryPage accessories;

    // Notice over the running picture.
    int notice = NOTICE_NONE;
    std::string notice_text;
    uint32_t notice_until = 0;
};

Menu& program_menu();

bool menu_game_loaded(const Menu& m);
bool menu_item_visible(const Menu& m, int item);
bool menu_item_enabled(Menu& m, int item);
// The shown label of an item (its name from a table where it has one).
std::string menu_item_label(const MenuItem& item);
// The help of an item: its own, or for a radio item its submenu's.
const char* menu_item_help(int item);
// The visible items of a drop-down, in order (separators included).
int menu_children(const Menu& m, int parent, int* out, int capacity);
// The top-level titles.
int menu_titles(int* out, int capacity);

// F11 / guide with the menu closed: pause, clear held buttons, open the bar
// at the first title with its drop-down open.
void menu_open_bar(Menu& m);
// Closes the menu: the window shrinks back, the search ends, the game runs
// again when one is loaded.
void menu_resume(Menu& m);
// F11 / guide: opens the bar, or closes whatever is open.
void menu_toggle(Menu& m);
// Grows the window for the page canvas and runs the page's opener.
void menu_open_page(Menu& m, int page);
// Back from a page to the bar.
void menu_back_to_bar(Menu& m);
// A quit request (window closed, "Quit VeltoNES"): the quit question when
// asking is on and a game is loaded and it is not already showing; else
// the program ends.
void quit_request(Menu& m);
// "Re_wind..." and "_Cheats...": their pages, with a game loaded.
void rewind_open(Menu& m);
void cheats_open(Menu& m);
// Shut-down: a running cheat download is stopped and the cheat engine's
// settings file is written.
void menu_cheats_shutdown();

// Keys (scancodes, MenuModifier bits) and the mouse in canvas coordinates
// of the bar or the page; pad buttons (host button numbers).
void menu_key(Menu& m, int scancode, int modifiers, bool repeat);
void menu_mouse(Menu& m, int kind, int x, int y, int button_or_wheel);
void menu_pad_button(Menu& m, int button);
// Runs an item as a click or Enter would.
void menu_activate(Menu& m, int item);

// The game list's folder and highlighted game into the settings.
void game_list_store_settings(Menu& m);
// Once per main-loop pass: a game the list started without one running
// that did not load brings the list back (the notice says why).
void menu_check_list_load(Menu& m);
// Start-up without a game: the game list page (or a random game).
void menu_start_without_game(Menu& m, bool random);
// "Reset all settings" (the second press).
void reset_all_settings(Menu& m);
// Posts a game to load and closes the menu. False (with a notice) when the
// path cannot be handed over.
bool menu_start_game(Menu& m, const std::string& path);
// A save-state request for the emulation thread; false when no game is
// loaded or a request is still waiting.
bool menu_state_request(Menu& m, int slot, int kind);
// A save-state result of the emulation thread (StateResult), as the main
// loop hands it over: a notice with the menu closed; with it open a load
// closes it, a save in the quit question ends the program, and the save
// states page shows the rest.
void menu_state_result(Menu& m, int result);
// Shows a notice for a while (1.8 s for state results, else 4 s).
void show_notice(Menu& m, int kind, const std::string& text = "");
// The text of the notice shown now, or "".
std::string notice_text(const Menu& m);
// The settings file after a change made in the menu.
void menu_settings_changed(Menu& m);

// Drawing. The bar canvas is the window divided by the bar scale; the page
// canvas is 1440 wide and `m.page_h` high.
int menu_bar_scale(int window_h);
void menu_bar_canvas_size(int window_w, int window_h, int* w, int* h);
int page_canvas_height(int window_w, int window_h);
void draw_menu_bar(Menu& m, Canvas& c);
void draw_menu_page(Menu& m, Canvas& c);
// The notice due now (if any) near the bottom of a canvas.
void draw_notice(Menu& m, Canvas& c);
