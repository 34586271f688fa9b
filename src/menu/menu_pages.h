// The pages of the menu as a table of routines, and the page frame they
// share. Internal to the menu.
#pragma once
#include <cstdint>
#include <string>

#include "menu/menu.h"

struct PageRoutines {
    const char* title;  // "Game > Load game"
    void (*open)(Menu&);
    // A key the page takes (before the menu's own Escape handling).
    bool (*key)(Menu&, int scancode, int modifiers, bool repeat);
    void (*mouse)(Menu&, int kind, int x, int y, int button);
    void (*draw)(Menu&, Canvas&);
    // Hover help: the control's name and text at a canvas point, or false.
    bool (*details)(Menu&, int x, int y, std::string& name, std::string& text);
    // A pad button the page wants before the menu turns it into a key.
    bool (*pad_button)(Menu&, int button);
};

// Entry n is page n; a page without routines cannot be opened.
const PageRoutines& page_routines(int page);

// The page frame's canvas pixels of a point of a page's own layout.
inline int page_x(int x) { return (x - 20) * 3 / 2 + 30; }
inline int page_y(int y) { return (y - 33) * 22 / 19 + 94; }
inline int layout_x(int canvas_x) { return (canvas_x - 30) * 2 / 3 + 20; }
inline int layout_y(int canvas_y) { return (canvas_y - 94) * 19 / 22 + 33; }
inline int row_y(int row) { return 17 + 19 * row; }

// Text at a layout point, and a box (x, y, w, h in layout units).
void page_text(Canvas& c, int x, int y, const std::string& text, uint32_t argb);
void page_box(Canvas& c, int x, int y, int w, int h, uint32_t argb);
// A button: box and centred label.
void page_button(Canvas& c, int x, int y, int w, int h, const char* label, bool selected);
bool in_layout_box(int lx, int ly, int x, int y, int w, int h);

constexpr uint32_t kColourText = 0xFFF0F0F0;
constexpr uint32_t kColourDim = 0xFF85858C;
constexpr uint32_t kColourHelpText = 0xFFB8B8C0;
constexpr uint32_t kColourSelected = 0xFF285C80;
constexpr uint32_t kColourButton = 0xFF30475D;
constexpr uint32_t kColourRow = 0xFF182B3B;

void game_list_page_open(Menu& m);
void game_list_start_random(Menu& m, bool start_it);
extern const PageRoutines kGameListPage;
extern const PageRoutines kControlsPage;
extern const PageRoutines kSaveStatesPage;
extern const PageRoutines kVideoFiltersPage;
// Leaving the video filters page any way: an open list puts back what was
// there (a preview is never kept unchosen), a typed name is dropped.
void video_filters_leave(Menu& m);
extern const PageRoutines kAccessoryPage;
// The accessory page's texts of a choice (0 Auto, k device k - 1): the
// description, and the help lines (their count; `lines` points at them).
const char* accessory_notes_description(int choice);
int accessory_notes_help_lines(int choice, const char* const** lines);
extern const PageRoutines kDiskTapePage;
void save_states_open(Menu& m, bool quit_mode);

extern const PageRoutines kRewindPage;
// Closing the menu while the rewind page shows: the game continues from
// the chosen moment.
void rewind_page_leave(Menu& m);
// Where the page shows the game picture, in canvas pixels: the preview box,
// or on the rewind page the large picture of the chosen moment.
void page_picture_box(const Menu& m, int* x, int* y, int* w, int* h);

// The cheats page. Its rows: 19 high from y 90, 600 wide, 17 shown.
constexpr int kCheatRowsY = 90, kCheatRowH = 19, kCheatRowX = 20, kCheatRowW = 600, kCheatRowsShown = 17;
extern const PageRoutines kCheatsPage;
// One row: its box, the label at text column 2 and the value at column 60.
void draw_cheat_row(Canvas& c, int shown, const std::string& label, const std::string& value, bool selected);
void cheats_go_to(Menu& m, int sub, int row);
void cheats_open_cheat(Menu& m, int index);
// The search sub-pages (cheat_search_page.cpp).
int cheat_search_rows(Menu& m);
void cheat_search_open(Menu& m);
bool cheat_search_key(Menu& m, int sc, int mods);
// Draws the sub-page; returns its help line.
const char* cheat_search_draw(Menu& m, Canvas& c);
// A deep search this page started has ended: the list with its status.
void cheat_search_poll(Menu& m);
// The emulation thread's result of a save or load while the page shows.
void save_states_result(Menu& m, int result);
