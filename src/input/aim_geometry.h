// Aiming at the picture: window points into picture pixels through the
// picture rectangle (also on a curved screen), the right stick's steps,
// and the aim cross drawn over the picture.
#pragma once
#include <cstdint>

struct AimRect {
    int x, y, w, h;
};

// A right-stick axis as aim pixels per poll: 0 inside the dead zone of
// 8000, else 1 to 7 with the axis's sign.
int stick_step(int value);
// The aim moved by the stick (dx, dy pixels): from the centre (128, 120)
// when it was off the picture, clamped to the picture.
void aim_by_stick(int& x, int& y, int dx, int dy);

// Curved glass (curvature 0-20, steps of 5 %) bends the picture inwards:
// a picture point at normalised (x, y) in -1..1 shows at
// (x (1 - k y^2), y (1 - k x^2)), k = curvature x 0.005. This undoes that
// for a window point (six rounds of fixed-point iteration), giving the
// window point of the flat picture it shows. Curvature 0 leaves it as it is.
void uncurve_window_point(const AimRect& r, int curvature, int wx, int wy, int& fx, int& fy);
// The forward bend: where a flat window point shows on the curved screen.
void curve_window_point(const AimRect& r, int curvature, double fx, double fy, double& sx, double& sy);
// A window point in picture pixels, through the curvature; false and
// (-1, -1) off the picture.
bool aim_point_in_picture(const AimRect& r, int curvature, int wx, int wy, int& x, int& y);

// The aim cross: black bars first (2a x 4 and 4 x 2a), then white ones
// (2a - 2 x 2 and 2 x 2a - 2), centred on the aim point in window pixels;
// a = picture width / 64, at least 6. False while the aim is off the
// picture (nothing drawn).
struct AimBar {
    int x, y, w, h;
    bool white;
};
bool aim_cross_bars(const AimRect& r, int curvature, int aim_x, int aim_y, AimBar bars[4]);
