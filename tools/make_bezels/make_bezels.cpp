// Draws the program's own bezel pictures: a television, monitor, arcade or
// handheld frame for each ready-made look where a frame suits, with a
// transparent screen inside a dark glass rim, written as
// "<folder>/<look name>-bezel.png". Run by the build into the program's
// folder; users may replace or add files of the same names.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "video/bezel.h"
#include "video/png_writer.h"
#include "video/video_presets.h"

namespace {

constexpr int kW = 1024, kH = 768;

enum Kind { TV, MONITOR, ARCADE, HANDHELD };

struct Style {
    int preset;
    Kind kind;
    uint32_t body;    // RGB of the case
    uint32_t accent;  // knobs, marquee, LED
};

// Looks that imitate a particular set get its frame; the plain looks
// (Off, Scanlines, Smooth HD and the like) get none.
const Style kStyles[] = {
    {2, TV, 0x5A3A22, 0xC8B080},        // CRT TV: wood-grain cabinet
    {3, MONITOR, 0xD8D0BC, 0x40C040},   // Commodore monitor: beige
    {4, TV, 0x2E2E32, 0xB0B0B8},        // Soft PAL TV: dark plastic
    {5, ARCADE, 0x141418, 0xD02828},    // Arcade monitor
    {6, ARCADE, 0x1A1420, 0x2858D0},    // Arcade cabinet
    {7, MONITOR, 0x3A3C40, 0x40C040},   // Trinitron PVM: dark grey
    {8, TV, 0x404044, 0xC0C0C8},        // S-Video TV
    {9, TV, 0x6A4A2A, 0xD0B888},        // RF TV: older wood
    {10, TV, 0xB8B4AC, 0x404040},       // Old portable TV: light plastic
    {11, TV, 0x303034, 0xA0A0A8},       // Shadow-mask CRT
    {12, TV, 0x4A3622, 0xC0A070},       // Black & white TV
    {13, MONITOR, 0x2C2C2C, 0x30D050},  // Green monitor
    {14, MONITOR, 0x2C2A26, 0xE0A030},  // Amber monitor
    {15, HANDHELD, 0x9C9CA4, 0x7A2060}, // Handheld LCD
    {16, TV, 0x383840, 0xE0E0E8},       // Teletext
};

uint32_t shade(uint32_t rgb, double f) {
    auto ch = [&](int s) { return static_cast<uint32_t>(std::clamp(((rgb >> s) & 255) * f, 0.0, 255.0)); };
    return 0xFF000000u | (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

// Signed distance to a rounded rectangle: positive outside, negative inside.
double rounded_distance(double x, double y, double l, double t, double r, double b, double radius) {
    double qx = std::max(l + radius - x, x - (r - radius));
    double qy = std::max(t + radius - y, y - (b - radius));
    double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - radius;
}

void draw(const Style& s, std::vector<uint32_t>& px) {
    // Screen opening (glass) and the case.
    double gl = 72, gt = 64, gr = 792, gb = 640;  // TV: panel on the right
    double case_r = 40;
    if (s.kind == MONITOR || s.kind == ARCADE) gl = 96, gr = 928, gt = 72, gb = 680;
    if (s.kind == ARCADE) gt = 128, gb = 720;
    if (s.kind == HANDHELD) gl = 192, gr = 832, gt = 56, gb = 568, case_r = 96;
    const double glass_radius = 36, rim = 22, hole_radius = 18;
    for (int y = 0; y < kH; y++) {
        for (int x = 0; x < kW; x++) {
            double fx = x + 0.5, fy = y + 0.5;
            double body = rounded_distance(fx, fy, 4, 4, kW - 4, kH - 4, case_r);
            uint32_t c = 0;
            if (body < 0.5) {
                // Case with light from above and a soft edge.
                double f = 1.15 - 0.35 * fy / kH;
                if (s.kind == TV && s.body == 0x5A3A22u) f *= 0.92 + 0.08 * std::sin(fx * 0.05 + std::sin(fy * 0.013) * 6);
                if (s.kind == TV && (s.body == 0x6A4A2Au || s.body == 0x4A3622u))
                    f *= 0.93 + 0.07 * std::sin(fx * 0.04 + std::sin(fy * 0.011) * 5);
                c = shade(s.body, f);
                if (body > -3) c = shade(s.body, 0.6);
                uint32_t a = static_cast<uint32_t>(std::clamp(0.5 - body, 0.0, 1.0) * 255);
                c = (c & 0x00FFFFFFu) | (a << 24);
            }
            // Bevel round the glass.
            double glass = rounded_distance(fx, fy, gl, gt, gr, gb, glass_radius);
            if (glass < 6 && glass >= 0) c = shade(s.body, 0.55 + 0.05 * glass);
            if (glass < 0) {
                // Dark glass, evenly dark (the program widens the screen over it).
                int v = 26 + static_cast<int>(std::min(-glass, rim) / rim * 6);
                c = 0xFF000000u | (static_cast<uint32_t>(v) << 16) | (static_cast<uint32_t>(v) << 8) | static_cast<uint32_t>(v + 2);
                double hole = rounded_distance(fx, fy, gl + rim, gt + rim, gr - rim, gb - rim, hole_radius);
                if (hole < 0) c = 0;
            }
            px[static_cast<size_t>(y) * kW + x] = c;
        }
    }
    auto disc = [&](double cx, double cy, double r, uint32_t rgb) {
        for (int y = static_cast<int>(cy - r) - 1; y <= cy + r + 1; y++)
            for (int x = static_cast<int>(cx - r) - 1; x <= cx + r + 1; x++) {
                if (x < 0 || y < 0 || x >= kW || y >= kH) continue;
                double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                if (d < r) px[static_cast<size_t>(y) * kW + x] = shade(rgb, 1.1 - 0.4 * (y + 0.5 - cy + r) / (2 * r));
            }
    };
    auto bar = [&](int l, int t, int r, int b, uint32_t rgb) {
        for (int y = t; y < b; y++)
            for (int x = l; x < r; x++) px[static_cast<size_t>(y) * kW + x] = shade(rgb, 1.0);
    };
    switch (s.kind) {
        case TV:
            // Control panel: two knobs and a speaker grille.
            disc(910, 170, 46, s.accent);
            disc(910, 300, 32, s.accent);
            for (int i = 0; i < 9; i++) bar(850, 400 + i * 22, 970, 408 + i * 22, shade(s.body, 0.45));
            bar(96, 680, 760, 690, shade(s.body, 0.7));
            break;
        case MONITOR:
            disc(880, 722, 8, s.accent);
            bar(120, 716, 380, 726, shade(s.body, 0.7));
            break;
        case ARCADE:
            bar(60, 24, 964, 100, s.accent);
            for (int i = 0; i < 6; i++) bar(100 + i * 150, 44, 180 + i * 150, 80, shade(s.accent, 1.5));
            break;
        case HANDHELD:
            bar(200, 640, 320, 672, 0x303034);
            bar(244, 596, 276, 716, 0x303034);
            disc(740, 672, 28, s.accent);
            disc(820, 630, 28, s.accent);
            bar(440, 690, 500, 702, 0x505058);
            bar(530, 690, 590, 702, 0x505058);
            break;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_bezels FOLDER\n");
        return 2;
    }
    std::string folder = std::string(argv[1]) + "/";
    std::vector<uint32_t> px(static_cast<size_t>(kW) * kH);
    for (const Style& s : kStyles) {
        draw(s, px);
        std::string path = folder + preset_name(s.preset) + "-bezel.png";
        if (!png_write_argb(path, px.data(), kW, kH)) {
            std::fprintf(stderr, "make_bezels: could not write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
