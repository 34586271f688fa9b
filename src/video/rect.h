// A rectangle on the screen in output pixels, shared by the video layer
// (bezel placing) and the window geometry above it.
#pragma once

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};
