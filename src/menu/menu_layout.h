// Where the bar's titles and drop-downs lie on the bar canvas: shared by
// the drawing and the mouse.
#pragma once
#include "menu/menu.h"

constexpr int kBarHeight = 24;
constexpr int kItemHeight = 24;
constexpr int kSeparatorHeight = 9;
constexpr int kMaxRows = 96;

struct TitleLayout {
    int count = 0;
    int item[16];
    int x[16];
    int w[16];
};

struct DropRow {
    int item;
    int y;
    int h;
};

struct DropLayout {
    int x = 0, y = 0, w = 0, h = 0;
    int count = 0;
    DropRow rows[kMaxRows];
};

void layout_titles(TitleLayout& t);
// The drop-down of open level `lv`; false when that level is not open.
bool layout_drop(Menu& m, int lv, int canvas_w, int canvas_h, DropLayout& out);
// " - again to confirm" / " - done" after an armed or done press-twice item.
const char* confirm_suffix(const Menu& m, int item);
