// Bezels: the picture of a television or monitor frame drawn round the
// game, one PNG per ready-made look, whose transparent screen area decides
// where the game picture goes. This file holds what needs no display: the
// file choice, loading, the screen-hole search, the placing in the window
// and the fitting of the picture into the hole.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "video/png_reader.h"
#include "video/rect.h"

struct BezelImage {
    std::unique_ptr<uint32_t[]> argb;  // ARGB, rows from the top
    int width = 0, height = 0;
    int hole_left = 0, hole_top = 0, hole_right = 0, hole_bottom = 0;  // right, bottom exclusive
    bool real_hole = false;
    int radius = 0;  // corner radius of the hole, picture pixels
};

// Finds the screen hole, widens it over a dark glass rim and rounds its
// corners (clearing alpha in the widened part).
void bezel_find_hole(BezelImage& b);

struct BezelPlacement {
    Rect bezel;      // the whole picture on the screen
    Rect hole;       // the screen hole on the screen
    double inset = 0;  // the corner inset on the screen
    bool shown = false;  // the hole is at least 8 x 8
};

// Fits the bezel picture into `area` (own proportions, centred).
BezelPlacement bezel_place(const Rect& area, const BezelImage& b);
// The picture rectangle in the hole: the TV shape distorted by at most the
// allowed amount so that the hole is covered, enlarged for curvature `c`.
Rect bezel_fit_picture(const BezelPlacement& p, int curvature);


// Loading with the library kept between calls: libpng is tried on the
// first load; when it is missing that is logged once under "bezel" and no
// bezel is loaded again.
struct BezelLoader {
    PngLibrary png;
    bool missing_logged = false;
};

// The file for look `preset` in `folder` (ends in '/'), trying the suffixes
// "-bezel.png", "bezel.png" and " bezel.png"; empty when none is readable.
std::string bezel_file(const std::string& folder, int preset);
// Loads and prepares the picture for `preset` from `folder`; false (logged
// under "bezel" with the file's path) when there is none or it is unusable.
bool bezel_load(BezelLoader& loader, const std::string& folder, int preset, BezelImage& out);
