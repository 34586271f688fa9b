/*
 * Plain integer geometry for the window, picture and menu canvas, plus the audio volume step.
 * Products are taken in 64 bits before dividing, so large sizes cannot overflow.
 */
#include "frontend/view_geometry.h"

#include <algorithm>
#include <cstdint>

Rect picture_rect(const Rect& area, bool stretch) {
    if (stretch) return area;
    Rect r;
    int64_t w = area.w, h = area.h;
    // Compares the area's shape with 2048:1680 by cross-multiplying. A 1920 x 1080 area is the
    // wider one (3,225,600 > 2,211,840), so the height limits it: w = 1080 x 2048 / 1680 = 1316, x
    // = (1920 - 1316) / 2 = 302.
    if (w * 1680 > h * 2048) {
        r.h = static_cast<int>(h);
        r.w = static_cast<int>(h * 2048 / 1680);
    } else {
        r.w = static_cast<int>(w);
        r.h = static_cast<int>(w * 1680 / 2048);
    }
    r.x = area.x + (area.w - r.w) / 2;
    r.y = area.y + (area.h - r.h) / 2;
    return r;
}

int canvas_height(int output_w, int output_h) {
    if (output_w <= 0) return 720;
    // A 1280 x 720 output gives 1440 x 720 / 1280 = 810; very wide or very tall outputs are held
    // to 720 and 1440.
    int64_t h = static_cast<int64_t>(1440) * output_h / output_w;
    return static_cast<int>(std::clamp<int64_t>(h, 720, 1440));
}

// Halves while rounding toward minus infinity: -3 gives -2, where plain division would give -1.
static int floor_half(int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

bool menu_grow_rect(const Rect& window, const Rect& usable, Rect& grown) {
    int tw = 1440, th = 720;
    // The 1440 x 720 target keeps its 2:1 shape while it shrinks to leave 16 pixels of width and
    // 48 of height inside the usable area.
    if (tw > usable.w - 16) {
        tw = usable.w - 16;
        th = static_cast<int>(static_cast<int64_t>(tw) * 720 / 1440);
    }
    if (th > usable.h - 48) {
        th = usable.h - 48;
        tw = static_cast<int>(static_cast<int64_t>(th) * 1440 / 720);
    }
    if (window.w >= tw && window.h >= th) return false;
    grown.w = std::max(tw, window.w);
    grown.h = std::max(th, window.h);
    grown.x = window.x - floor_half(grown.w - window.w);
    grown.y = window.y - floor_half(grown.h - window.h);
    // Inside the usable area: first not past its right / bottom edge, then not
    // before its left edge and at least 32 pixels below its top.
    if (grown.x + grown.w > usable.x + usable.w) grown.x = usable.x + usable.w - grown.w;
    if (grown.y + grown.h > usable.y + usable.h) grown.y = usable.y + usable.h - grown.h;
    if (grown.x < usable.x) grown.x = usable.x;
    if (grown.y < usable.y + 32) grown.y = usable.y + 32;
    return true;
}

short scale_volume(int sample, int volume_percent) {
    // 32767 x 200 x 1311 does not fit 32 bits: work in 64.
    int64_t v = static_cast<int64_t>(sample) * volume_percent * 1311;
    // 1311 / 2^17 is about 0.01, so the percentage scales the sample: 1000 at 100 % gives
    // 131,100,000 >> 17 = 1000. The shift rounds negative samples down.
    v >>= 17;
    return static_cast<short>(std::clamp<int64_t>(v, -32768, 32767));
}
