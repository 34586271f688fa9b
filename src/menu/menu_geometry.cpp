/*
 * Computes the window box that fits a menu page. The 1440 x 720 target is scaled down, keeping its
 * 2:1 shape, to fit the usable area less its margins. The window then grows to at least that size
 * around its old centre and is clamped into the area.
 */
#include "menu/menu_geometry.h"

bool menu_grow_rect(const WindowBox& window, const WindowBox& usable, WindowBox& grown) {
    int tw = 1440, th = 720;
    if (tw > usable.w - 16) {
        tw = usable.w - 16;
        // For example, a usable width of 1016 gives tw 1000 and th 500, before the height check.
        th = tw * 720 / 1440;
    }
    if (th > usable.h - 48) {
        th = usable.h - 48;
        tw = th * 1440 / 720;
    }
    if (tw <= 0 || th <= 0) return false;
    if (window.w >= tw && window.h >= th) return false;
    grown.w = tw > window.w ? tw : window.w;
    grown.h = th > window.h ? th : window.h;
    // Half the growth on each side; the growth is never negative.
    grown.x = window.x - (grown.w - window.w) / 2;
    grown.y = window.y - (grown.h - window.h) / 2;
    if (grown.x + grown.w > usable.x + usable.w) grown.x = usable.x + usable.w - grown.w;
    if (grown.y + grown.h > usable.y + usable.h) grown.y = usable.y + usable.h - grown.h;
    if (grown.x < usable.x) grown.x = usable.x;
    // The top clamp runs last, so the 32-pixel gap below the top takes precedence over the bottom
    // edge.
    if (grown.y < usable.y + 32) grown.y = usable.y + 32;
    return true;
}
