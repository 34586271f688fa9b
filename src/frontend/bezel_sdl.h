// The bezel on the screen: chosen each frame from the look in use, loaded
// when that changes, drawn over the picture. Main thread only.
#pragma once
#include "frontend/view_geometry.h"

// Picks and loads the bezel for this frame and fits it into `area`; when
// one is shown, `picture` becomes the picture's rectangle in its hole.
bool bezel_frame(const Rect& area, Rect& picture);
// Draws the bezel placed by the last bezel_frame (when shown): called
// before the picture (`under`) and after it. A bezel with a screen hole is
// drawn over the picture; one whose centre is opaque under it.
void bezel_draw(bool under);
// Drops the texture (renderer re-created) and loads again on the next frame.
void bezel_forget();
bool bezel_shown();
