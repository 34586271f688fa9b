// Bezels without a display: the PNG reader through the run-time libpng,
// its refusals, the screen-hole search with the glass rim and rounded
// corners, and the fitting of the picture into the hole.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/log.h"
#include "video/bezel.h"
#include "video/png_writer.h"

namespace {

constexpr uint32_t kCase = 0xFFB0A890;   // opaque, light: frame material
constexpr uint32_t kGlass = 0xFF1C1C1E;  // opaque, grey, dark: glass
constexpr uint32_t kClear = 0x00000000;

// 200 x 150: a case, a glass area [46, 154) x [26, 124) (outer corners
// rounded by `glass_radius`) and a transparent hole [54, 146) x [34, 116).
std::vector<uint32_t> framed(double glass_radius) {
    std::vector<uint32_t> px(200 * 150, kCase);
    for (int y = 0; y < 150; y++) {
        for (int x = 0; x < 200; x++) {
            double fx = x + 0.5, fy = y + 0.5;
            double dx = std::max({46 + glass_radius - fx, fx - (154 - glass_radius), 0.0});
            double dy = std::max({26 + glass_radius - fy, fy - (124 - glass_radius), 0.0});
            bool in_glass = fx > 46 && fx < 154 && fy > 26 && fy < 124 && dx * dx + dy * dy <= glass_radius * glass_radius;
            if (in_glass) px[y * 200 + x] = kGlass;
            if (x >= 54 && x < 146 && y >= 34 && y < 116) px[y * 200 + x] = kClear;
        }
    }
    return px;
}

BezelImage image_of(const std::vector<uint32_t>& px, int w, int h) {
    BezelImage b;
    b.width = w;
    b.height = h;
    b.argb = std::make_unique<uint32_t[]>(px.size());
    std::copy(px.begin(), px.end(), b.argb.get());
    return b;
}

uint32_t alpha_at(const BezelImage& b, int x, int y) { return b.argb[y * b.width + x] >> 24; }

std::string dir() {
    std::string d = testing::TempDir() + "velto_bezel/";
    std::filesystem::create_directories(d);
    return d;
}

std::string slurp(const std::string& path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

}  // namespace

// The hole grows over the 8-pixel glass rim on every side; square glass
// corners give no rounding, rounded ones a radius near their own, and the
// case keeps its corner pixel while the rim turns transparent.
TEST(Bezel, HoleGrowsOverTheGlassAndRoundsItsCorners) {
    BezelImage square = image_of(framed(0.0), 200, 150);
    bezel_find_hole(square);
    EXPECT_TRUE(square.real_hole);
    EXPECT_EQ(square.hole_left, 46);
    EXPECT_EQ(square.hole_right, 154);
    EXPECT_EQ(square.hole_top, 26);
    EXPECT_EQ(square.hole_bottom, 124);
    EXPECT_EQ(square.radius, 0);
    EXPECT_EQ(alpha_at(square, 46, 26), 0u);
    EXPECT_EQ(alpha_at(square, 100, 30), 0u);
    EXPECT_EQ(alpha_at(square, 45, 80), 255u);

    BezelImage round = image_of(framed(20.0), 200, 150);
    bezel_find_hole(round);
    EXPECT_EQ(round.hole_left, 46);
    EXPECT_EQ(round.hole_top, 26);
    EXPECT_GE(round.radius, 15);
    EXPECT_LE(round.radius, 21);
    EXPECT_EQ(alpha_at(round, 46, 26), 255u);     // the case in the corner stays
    EXPECT_EQ(alpha_at(round, 100, 27), 0u);      // the rim is screen now
    EXPECT_EQ(alpha_at(round, 153, 123), 255u);
}

// An opaque centre: no hole, the screen is the middle three quarters.
TEST(Bezel, OpaqueCentreUsesTheMiddleThreeQuarters) {
    BezelImage b = image_of(std::vector<uint32_t>(160 * 120, kCase), 160, 120);
    bezel_find_hole(b);
    EXPECT_FALSE(b.real_hole);
    EXPECT_EQ(b.hole_left, 20);
    EXPECT_EQ(b.hole_right, 140);
    EXPECT_EQ(b.hole_top, 15);
    EXPECT_EQ(b.hole_bottom, 105);
}

// Placed in a window of another shape, the bezel keeps its proportions and
// the picture covers its hole in the TV shape (distorted at most as allowed).
TEST(Bezel, PictureIsFittedIntoTheHole) {
    BezelImage b = image_of(framed(0.0), 200, 150);
    bezel_find_hole(b);
    BezelPlacement p = bezel_place(Rect{0, 0, 1200, 750}, b);
    EXPECT_EQ(p.bezel, (Rect{100, 0, 1000, 750}));
    EXPECT_EQ(p.hole, (Rect{100 + 230, 130, 540, 490}));
    EXPECT_TRUE(p.shown);
    Rect pic = bezel_fit_picture(p, 0);
    // 540 / 490 = 1.102 is narrower than the TV shape: at most 0.9375.
    EXPECT_EQ(pic.h, 490);
    EXPECT_EQ(pic.w, 576);
    EXPECT_EQ(pic.x + pic.w / 2, p.hole.x + p.hole.w / 2);
    // Curvature enlarges it to still reach the edges.
    Rect curved = bezel_fit_picture(p, 20);
    EXPECT_GT(curved.w, pic.w);
    EXPECT_GT(curved.h, pic.h);
    // Too small a hole on the screen is not shown.
    EXPECT_FALSE(bezel_place(Rect{0, 0, 10, 7}, b).shown);
}

// Through libpng: a written bezel loads with its hole; a 5000-pixel-wide one
// and a file that is no PNG are refused and logged under "bezel"; without
// the library the log says so once and nothing loads.
TEST(Bezel, LoadsThroughTheRunTimeLibrary) {
    std::string folder = dir();
    std::string log = folder + "bezel.log";
    std::remove(log.c_str());
    std::string old_log = log_path();
    ASSERT_TRUE(log_set_path(log));
    std::vector<uint32_t> px = framed(0.0);
    ASSERT_TRUE(png_write_argb(folder + "CRT TV-bezel.png", px.data(), 200, 150));
    BezelLoader loader;
    BezelImage b;
    if (!png_library_open(loader.png)) {
        log_set_path(old_log);
        GTEST_SKIP() << "libpng16.so.16 not installed";
    }
    ASSERT_TRUE(bezel_load(loader, folder, 2, b));
    EXPECT_EQ(b.width, 200);
    EXPECT_EQ(b.hole_left, 46);
    EXPECT_EQ(b.argb[80 * 200 + 10], kCase);

    // The second suffix form is found too; a look without a file has none.
    std::vector<uint32_t> wide(5000 * 8, kCase);
    ASSERT_TRUE(png_write_argb(folder + "Arcade monitorbezel.png", wide.data(), 5000, 8));
    EXPECT_EQ(bezel_file(folder, 5), folder + "Arcade monitorbezel.png");
    EXPECT_FALSE(bezel_load(loader, folder, 5, b));
    std::ofstream(folder + "Teletext bezel.png") << "not a picture";
    EXPECT_FALSE(bezel_load(loader, folder, 16, b));
    EXPECT_EQ(bezel_file(folder, 7), "");
    std::string logged = slurp(log);
    EXPECT_NE(logged.find("bezel: not a usable PNG (RGBA, 8 to 4096 pixels a side)  (" + folder + "Arcade monitorbezel.png)"),
              std::string::npos)
        << logged;
    EXPECT_NE(logged.find("(" + folder + "Teletext bezel.png)"), std::string::npos) << logged;

    BezelLoader without;
    without.png.name = "libpng-not-installed.so.16";
    EXPECT_FALSE(bezel_load(without, folder, 2, b));
    EXPECT_FALSE(bezel_load(without, folder, 2, b));
    logged = slurp(log);
    size_t first = logged.find("libpng16 not found: bezels are not shown");
    EXPECT_NE(first, std::string::npos) << logged;
    EXPECT_EQ(logged.find("libpng16 not found", first + 1), std::string::npos) << logged;
    // A name with a folder in it is never loaded.
    PngLibrary pathed;
    pathed.name = "./libpng16.so.16";
    EXPECT_FALSE(png_library_open(pathed));
    log_set_path(old_log);
}
