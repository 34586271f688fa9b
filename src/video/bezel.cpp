/*
 * Finds the transparent screen hole in a bezel picture, widens it over a dark, evenly lit rim,
 * rounds its corners by fading alpha, and then maps the result into the window and sizes the game
 * picture inside it. bezel_load chooses the file with bezel_file and reads it through the library
 * kept in BezelLoader. It runs bezel_find_hole before handing the image out. bezel_place scales
 * the hole rectangle and radius written there into screen pixels, and bezel_fit_picture works only
 * from that placement.
 */
#include "video/bezel.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/log_entries.h"
#include "video/video_presets.h"
#include "video/video_settings.h"

namespace {

int alpha(uint32_t p) { return static_cast<int>(p >> 24); }

int brightness(uint32_t p) {
    int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    // The weights 3, 6 and 1 add up to 10, and the product with 6554 shifted right by 16 divides
    // by about 10. For white, 2550 * 6554 >> 16 gives 255.
    return ((3 * r + 6 * g + b) * 6554) >> 16;
}

// Opaque, nearly grey and dark: the glass round the picture.
bool dark_glass(uint32_t p) {
    if (alpha(p) < 128) return false;
    int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    // A spread of at most 16 between the strongest and weakest channel counts as nearly grey.
    int hi = std::max({r, g, b}), lo = std::min({r, g, b});
    return hi - lo <= 16 && brightness(p) <= 48;
}

struct Walker {
    const BezelImage& b;
    // at() does no bounds check, so the walks test inside() before every read.
    uint32_t at(int x, int y) const { return b.argb[static_cast<size_t>(y) * b.width + x]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < b.width && y < b.height; }

    // Steps outward from (x, y) by (dx, dy) over dark glass of even brightness.
    int rim_walk(int x, int y, int dx, int dy, int limit) const {
        // prev is -1 so the first pixel has nothing to compare against. After that, a brightness
        // jump of more than 10 between neighbours ends the rim, so a highlight or a printed edge
        // stops the walk.
        int steps = 0, prev = -1;
        while (steps < limit && inside(x, y)) {
            uint32_t p = at(x, y);
            if (!dark_glass(p)) break;
            int l = brightness(p);
            if (prev >= 0 && std::abs(l - prev) > 10) break;
            prev = l;
            steps++;
            x += dx;
            y += dy;
        }
        return steps;
    }

    // The median of five walks along a side, from points spaced `spacing` apart.
    int rim(int x, int y, int dx, int dy, bool vertical_side, int spacing, int limit) const {
        // Start points outside the image count as 0. Taking the middle of the sorted five means
        // one odd walk on either side cannot move the result: 3, 40, 41, 42 and 90 give 41.
        int walks[5];
        for (int i = 0; i < 5; i++) {
            int offset = (i - 2) * spacing;
            int px = vertical_side ? x : x + offset, py = vertical_side ? y + offset : y;
            walks[i] = inside(px, py) ? rim_walk(px, py, dx, dy, limit) : 0;
        }
        std::sort(walks, walks + 5);
        return walks[2];
    }

    // Counts the opaque frame pixels met diagonally from a corner of the widened hole before
    // reaching glass or transparency, which is the depth of frame that a rounded screen corner
    // leaves there.
    int corner_walk(int x, int y, int dx, int dy, int limit) const {
        int steps = 0;
        while (steps < limit && inside(x, y)) {
            uint32_t p = at(x, y);
            if (alpha(p) < 128 || dark_glass(p)) break;
            steps++;
            x += dx;
            y += dy;
        }
        return steps;
    }
};

}  // namespace

void bezel_find_hole(BezelImage& b) {
    int w = b.width, h = b.height, cx = w / 2, cy = h / 2;
    Walker walk{b};
    // A centre pixel under half alpha means the picture has a hole. Otherwise a fixed hole with
    // margins of one eighth is used, so a width of 1024 gives 128 to 896.
    b.real_hole = alpha(walk.at(cx, cy)) < 128;
    b.radius = 0;
    if (!b.real_hole) {
        b.hole_left = w / 8;
        b.hole_right = w - w / 8;
        b.hole_top = h / 8;
        b.hole_bottom = h - h / 8;
        return;
    }
    // Scans outward along the middle row and column to the first pixel of half alpha or more,
    // leaving right and bottom exclusive.
    int x = cx;
    while (x > 0 && alpha(walk.at(x - 1, cy)) < 128) x--;
    b.hole_left = x;
    x = cx;
    while (x < w && alpha(walk.at(x, cy)) < 128) x++;
    b.hole_right = x;
    int y = cy;
    while (y > 0 && alpha(walk.at(cx, y - 1)) < 128) y--;
    b.hole_top = y;
    y = cy;
    while (y < h && alpha(walk.at(cx, y)) < 128) y++;
    b.hole_bottom = y;
    int L0 = b.hole_left, R0 = b.hole_right, T0 = b.hole_top, B0 = b.hole_bottom;
    // A hole under 16 pixels either way keeps the plain rectangle and radius 0.
    if (R0 - L0 < 16 || B0 - T0 < 16) return;

    int mid_y = (T0 + B0) / 2, mid_x = (L0 + R0) / 2;
    // Each side is measured from the pixel just outside the hole, with walks limited to a fifth of
    // the dimension and start points an eighth of the other dimension apart.
    int rim_left = walk.rim(L0 - 1, mid_y, -1, 0, true, h / 8, w / 5);
    int rim_right = walk.rim(R0, mid_y, 1, 0, true, h / 8, w / 5);
    int rim_top = walk.rim(mid_x, T0 - 1, 0, -1, false, w / 8, h / 5);
    int rim_bottom = walk.rim(mid_x, B0, 0, 1, false, w / 8, h / 5);
    // The smaller rim of each opposite pair widens both sides, so the hole grows by the same
    // amount left and right, and top and bottom.
    int grow_x = std::min(rim_left, rim_right), grow_y = std::min(rim_top, rim_bottom);
    int L = L0 - grow_x, R = R0 + grow_x, T = T0 - grow_y, B = B0 + grow_y;

    int limit = std::min(w, h) / 8;
    int d = std::min({walk.corner_walk(L, T, 1, 1, limit), walk.corner_walk(R - 1, T, -1, 1, limit),
                      walk.corner_walk(L, B - 1, 1, -1, limit), walk.corner_walk(R - 1, B - 1, -1, -1, limit)});
    // On a circle of radius r set in a corner, the arc lies r(1 - 1/√2) ≈ 0.2929r along each axis
    // from the corner, so r = d / 0.2929 ≈ 3.414d. For example, d = 10 gives r = 34.
    int r = d * 3414 / 1000;
    r = std::min(r, std::min(w, h) / 4);
    float rf = static_cast<float>(r);
    for (int py = T; py < B; py++) {
        for (int px = L; px < R; px++) {
            // Only the widened ring is touched, because the original hole is already transparent.
            if (px >= L0 && px < R0 && py >= T0 && py < B0) continue;
            uint32_t& p = b.argb[static_cast<size_t>(py) * w + px];
            float fx = static_cast<float>(px) + 0.5f, fy = static_cast<float>(py) + 0.5f;
            // dx and dy are the distances past the centre of the corner arc. Both are positive
            // only inside the r by r corner squares.
            float dx = std::max({static_cast<float>(L) + rf - fx, fx - (static_cast<float>(R) - rf), 0.0f});
            float dy = std::max({static_cast<float>(T) + rf - fy, fy - (static_cast<float>(B) - rf), 0.0f});
            if (dx * dy > 0) {
                // Outside the arc, pixels keep their alpha and inside it they lose it, with a soft
                // edge one pixel wide. A pixel r - 0.5 from the arc centre keeps nothing, and one
                // at r + 0.5 keeps all.
                float keep = std::clamp(std::sqrt(dx * dx + dy * dy) - rf + 0.5f, 0.0f, 1.0f);
                uint32_t a = static_cast<uint32_t>(std::lround(static_cast<float>(alpha(p)) * keep));
                p = (p & 0x00FFFFFFu) | (a << 24);
            } else {
                // The rest of the ring becomes fully transparent.
                p &= 0x00FFFFFFu;
            }
        }
    }
    b.hole_left = L;
    b.hole_right = R;
    b.hole_top = T;
    b.hole_bottom = B;
    b.radius = r;
}

BezelPlacement bezel_place(const Rect& area, const BezelImage& b) {
    BezelPlacement p;
    if (b.width <= 0 || b.height <= 0 || area.w <= 0 || area.h <= 0) return p;
    int64_t aw = area.w, ah = area.h;
    int w, h;
    // Compares aspect ratios by cross-multiplying in 64 bits. An area of 1920 x 1080 with a 1600 x
    // 1200 picture fails the test, giving h = 1080, w = 1440 and an x offset of 240.
    if (aw * b.height <= ah * b.width) {
        w = area.w;
        h = static_cast<int>(aw * b.height / b.width);
    } else {
        h = area.h;
        w = static_cast<int>(ah * b.width / b.height);
    }
    p.bezel = Rect{area.x + (area.w - w) / 2, area.y + (area.h - h) / 2, w, h};
    auto down = [](int64_t v, int64_t n, int64_t d) { return static_cast<int>(v * n / d); };
    auto up = [](int64_t v, int64_t n, int64_t d) { return static_cast<int>((v * n + d - 1) / d); };
    // Left and top round down while right and bottom round up, so the scaled hole never shrinks.
    int x0 = down(b.hole_left, w, b.width), x1 = up(b.hole_right, w, b.width);
    int y0 = down(b.hole_top, h, b.height), y1 = up(b.hole_bottom, h, b.height);
    p.hole = Rect{p.bezel.x + x0, p.bezel.y + y0, x1 - x0, y1 - y0};
    // The 0.2929 factor is the same corner depth used for the radius, scaled into screen pixels.
    p.inset = static_cast<double>(b.radius) * 2929.0 * w / (static_cast<double>(b.width) * 10000.0);
    p.shown = p.hole.w >= 8 && p.hole.h >= 8;
    return p;
}

Rect bezel_fit_picture(const BezelPlacement& p, int curvature) {
    const double tv = 1.2190476;  // 256 x 8/7 : 240
    double w = p.hole.w, h = p.hole.h;
    double pw, ph;
    if (w / h >= tv) {
        // A hole wider than the TV shape keeps its width and lets the height overflow, but by no
        // more than 1/0.9333. For a 1400 x 1000 hole, f clamps to 0.9333 and the height is 1071
        // rather than the true 1148.
        double f = std::max(tv / (w / h), 0.9333333);
        pw = w;
        ph = h / f;
    } else {
        double f = std::max((w / h) / tv, 0.9375);
        pw = w / f;
        ph = h;
    }
    if (curvature > 0) {
        // The scale is never below 1, and it makes the picture, shrunk by k, still cover the hole
        // less twice the corner inset. Curvature 20 gives k = 0.9.
        double k = 1.0 - curvature * 0.005, inset = 2.0 * p.inset;
        double s = std::max({(w - inset) / (pw * k), (h - inset) / (ph * k), 1.0});
        pw *= s;
        ph *= s;
    }
    int iw = static_cast<int>(std::lround(pw)), ih = static_cast<int>(std::lround(ph));
    // The picture can be larger than the hole, so its offsets from the hole may be negative.
    return Rect{p.hole.x + (p.hole.w - iw) / 2, p.hole.y + (p.hole.h - ih) / 2, iw, ih};
}


std::string bezel_file(const std::string& folder, int preset) {
    if (preset < 0 || preset >= kReadyPresetCount) return "";
    // The suffixes are tried in order, and the first readable file wins.
    for (const char* suffix : {"-bezel.png", "bezel.png", " bezel.png"}) {
        std::string path = folder + preset_name(preset) + suffix;
        if (access(path.c_str(), R_OK) == 0) return path;
    }
    return "";
}

bool bezel_load(BezelLoader& loader, const std::string& folder, int preset, BezelImage& out) {
    std::string path = bezel_file(folder, preset);
    if (path.empty()) return false;
    // A missing library is logged only once, but every later call still returns false.
    if (!png_library_open(loader.png)) {
        if (!loader.missing_logged) log_warn("bezel", "libpng16 not found: bezels are not shown", loader.png.name);
        loader.missing_logged = true;
        return false;
    }
    std::string error;
    BezelImage b;
    // A read failure is logged on every call, with the file's path.
    if (!png_read_argb(loader.png, path, b.argb, b.width, b.height, error)) {
        log_warn("bezel", error.c_str(), path.c_str());
        return false;
    }
    // out is written only after everything succeeded, so a failed load leaves it unchanged.
    bezel_find_hole(b);
    out = std::move(b);
    return true;
}
