// Window geometry for the menu: how the window grows to hold a page.
#pragma once

struct WindowBox {
    int x = 0, y = 0, w = 0, h = 0;
};

// The window's box while a page shows: at least 1440 x 720 (or the largest
// box of that shape the usable area holds, less 16 across and 48 down),
// centred on the old centre and kept inside the usable area, at least 32
// pixels below its top. False when the window is big enough already.
bool menu_grow_rect(const WindowBox& window, const WindowBox& usable, WindowBox& grown);
