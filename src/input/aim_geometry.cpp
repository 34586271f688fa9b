// Aim geometry: the light gun's and the tablet's view of the window.
#include "input/aim_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "input/accessories.h"
#include "video/vfx.h"

// Example: value 20384 gives (20384 - 8000) * 6 / 24768 + 1 = 4. 24768 is 32768 - 8000, so the
// full travel spans 6 steps above the minimum of 1.
int stick_step(int value) {
    constexpr int kDeadZone = 8000;
    int magnitude = std::abs(value);
    if (magnitude <= kDeadZone) return 0;
    int step = (magnitude - kDeadZone) * 6 / 24768 + 1;
    return value < 0 ? -step : step;
}

void aim_by_stick(int& x, int& y, int dx, int dy) {
    // With zero delta the call returns at once, so a resting stick never pulls an off-picture aim
    // (-1) to the centre.
    if (dx == 0 && dy == 0) return;
    if (x < 0 || y < 0) {
        x = 128;
        y = 120;
    }
    x = std::clamp(x + dx, 0, 255);
    y = std::clamp(y + dy, 0, 239);
}

void uncurve_window_point(const AimRect& r, int curvature, int wx, int wy, int& fx, int& fy) {
    vfx_curve_inverse(static_cast<float>(wx), static_cast<float>(wy), curvature, static_cast<float>(r.x),
                      static_cast<float>(r.y), static_cast<float>(r.w), static_cast<float>(r.h), fx, fy);
}

void curve_window_point(const AimRect& r, int curvature, double fx, double fy, double& sx, double& sy) {
    sx = fx;
    sy = fy;
    if (curvature <= 0 || r.w <= 0 || r.h <= 0) return;
    // Example: curvature 20 gives k = 0.1, so the corner (1, 1) shows at (0.9, 0.9).
    const double k = curvature * 0.005;
    // Normalises to -1..1 across the rectangle. The left edge is -1 and the right edge is 1.
    double x = 2.0 * (fx - r.x) / r.w - 1.0, y = 2.0 * (fy - r.y) / r.h - 1.0;
    sx = (x * (1.0 - k * y * y) + 1.0) / 2.0 * r.w + r.x;
    sy = (y * (1.0 - k * x * x) + 1.0) / 2.0 * r.h + r.y;
}

bool aim_point_in_picture(const AimRect& r, int curvature, int wx, int wy, int& x, int& y) {
    int fx = wx, fy = wy;
    uncurve_window_point(r, curvature, wx, wy, fx, fy);
    // The flat window point is then mapped to a picture pixel by picture_point.
    return picture_point(r.x, r.y, r.w, r.h, fx, fy, x, y);
}

bool aim_cross_bars(const AimRect& r, int curvature, int aim_x, int aim_y, AimBar bars[4]) {
    if (aim_x < 0 || aim_y < 0 || aim_x > 255 || aim_y > 239 || r.w <= 0 || r.h <= 0) return false;
    // Uses the centre of the aim pixel. For example, with w 512 and aim_x 10, (10 * 512 + 256) /
    // 256 = 21 pixels right of r.x.
    double cx = r.x + (double(aim_x) * r.w + r.w / 2) / 256;
    double cy = r.y + (double(aim_y) * r.h + r.h / 2) / 240;
    if (curvature > 0) curve_window_point(r, curvature, cx, cy, cx, cy);
    const int px = static_cast<int>(cx), py = static_cast<int>(cy);
    // The bar half-length a grows with the picture. A width of 768 gives 12, and anything under
    // 384 gives 6.
    const int a = std::max(6, r.w / 64);
    bars[0] = {px - a, py - 2, 2 * a, 4, false};
    bars[1] = {px - 2, py - a, 4, 2 * a, false};
    bars[2] = {px - a + 1, py - 1, 2 * a - 2, 2, true};
    bars[3] = {px - 1, py - a + 1, 2, 2 * a - 2, true};
    return true;
}
