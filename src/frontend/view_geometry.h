// Window geometry: where the game picture goes, how the window grows while
// the menu is open, and the menu canvas height. Pure arithmetic, no SDL.
#pragma once
#include "video/rect.h"

enum ViewModeBits : int { VIEW_STRETCH = 1, VIEW_FULLSCREEN = 2 };

// The picture rectangle inside an area: the whole area when stretching,
// else the largest 8:7-pixel (2048:1680) rectangle that fits, centred.
Rect picture_rect(const Rect& area, bool stretch);

// Height of the 1440-wide menu canvas for an output size, 720 to 1440.
int canvas_height(int output_w, int output_h);

// Where a window grows to while the menu is open. usable is the display's
// usable area. Returns false when the window is already big enough.
bool menu_grow_rect(const Rect& window, const Rect& usable, Rect& grown);

// Audio callback volume step: v x volume x 1311 / 2^17, clamped to 16 bits.
short scale_volume(int sample, int volume_percent);
