// The picture effects in the real window under Xvfb: the tone stage gives
// exact values, the overlay multiplies the picture by its formula, and the
// presets chosen on the command line each show a different picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "video/vfx.h"
#include "window_test_util.h"

using namespace window_test;

namespace {

// The test pattern in a window of the given size (stretched view), after
// 30 frames of the demo, with the given options.
bool shoot(const std::string& name, const std::string& size, const std::string& args, Ppm& shot, int view = 1) {
    std::string path = temp_dir() + name + ".ppm";
    std::remove(path.c_str());
    int status = -1;
    std::string out = run("VELTO_SHOT='" + path + "' VELTO_SHOT_SIZE=" + size + " VELTO_SHOT_PATTERN=1 VELTO_SHOT_VIEW=" +
                              std::to_string(view) + " SDL_AUDIODRIVER=dummy xvfb-run -a -s "
                              "'-screen 0 1280x1024x24' '" +
                              VELTO_PROGRAM + "' " + args + " --test '" + kDemo + "' 30 2>&1",
                          &status);
    EXPECT_EQ(status, 0) << out;
    return read_ppm(path, shot);
}

int differing(const Ppm& a, const Ppm& b) {
    int n = 0;
    for (size_t i = 0; i + 2 < a.rgb.size() && i + 2 < b.rgb.size(); i += 3)
        n += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
    return n;
}

}  // namespace

// At 256 x 240 the picture is drawn one to one: every pixel is the plain
// picture's through the tone formula (contrast around mid grey, then
// brightness, then the look's tint over the grey level).
TEST(WindowEffects, ToneValuesAreExact) {
    if (!have_xvfb()) GTEST_SKIP() << "xvfb-run or xdotool not installed: window tests skipped";
    Ppm plain, toned;
    ASSERT_TRUE(shoot("tone_plain", "256x240", "", plain));
    ASSERT_TRUE(shoot("tone_sepia", "256x240", "--brightness 150 --contrast 80 --colour sepia", toned));
    ASSERT_EQ(plain.w, 256);
    ASSERT_EQ(toned.w, 256);
    auto level = [](int i) {
        int v = ((i - 128) * 80 / 100 + 128) * 150 / 100;
        return std::clamp(v, 0, 255);
    };
    const int tint[3] = {255, 222, 172};
    int wrong = 0;
    for (size_t p = 0; p < plain.rgb.size(); p += 3) {
        int r = plain.rgb[p], g = plain.rgb[p + 1], b = plain.rgb[p + 2];
        int grey = (29 * b + 150 * g + 77 * r) >> 8;
        for (int c = 0; c < 3; c++) wrong += toned.rgb[p + c] != ((tint[c] * level(grey)) >> 8);
    }
    EXPECT_EQ(wrong, 0);
}

// At 768 x 720, scanlines 20 with each mask: the window is the plain
// picture times the overlay's value at each pixel, within 1.
TEST(WindowEffects, OverlayMultipliesThePicture) {
    if (!have_xvfb()) GTEST_SKIP() << "xvfb-run or xdotool not installed: window tests skipped";
    // Both drawing paths: the GPU path where OpenGL 3.3 is there, and the
    // processor path.
    for (const std::string path : {"", "--gpu off "}) {
        SCOPED_TRACE(path);
        Ppm plain;
        ASSERT_TRUE(shoot("overlay_plain", "768x720", path, plain));
        const char* masks[] = {"grille", "slot", "shadow", "lcd"};
        for (int mask = 1; mask <= 4; mask++) {
            SCOPED_TRACE(mask);
            Ppm shot;
            ASSERT_TRUE(
                shoot("overlay_mask", "768x720", path + "--scanlines 100 --mask " + masks[mask - 1], shot));
            ASSERT_EQ(shot.w, 768);
            ASSERT_EQ(shot.h, 720);
            int worst = 0;
            for (int y = 0; y < 720; y++)
                for (int x = 0; x < 768; x++) {
                    uint32_t o = vfx_overlay_pixel(x, y, 768, 720, 20, mask, false);
                    for (int c = 0; c < 3; c++) {
                        size_t at = (static_cast<size_t>(y) * 768 + x) * 3 + c;
                        int weight = static_cast<int>((o >> (16 - 8 * c)) & 255);
                        int want = plain.rgb[at] * weight / 255;
                        worst = std::max(worst, std::abs(want - shot.rgb[at]));
                    }
                }
            EXPECT_LE(worst, 1);
        }
    }
}

// Presets from the command line: each shows a picture unlike the others
// (the signal filters, the monochrome looks, the grid, the scaler).
TEST(WindowEffects, PresetsShowDifferentPictures) {
    if (!have_xvfb()) GTEST_SKIP() << "xvfb-run or xdotool not installed: window tests skipped";
    const char* presets[] = {"off", "crt", "svideo", "rf", "green", "lcd", "hd"};
    Ppm shots[7];
    for (int i = 0; i < 7; i++) ASSERT_TRUE(shoot(std::string("preset_") + presets[i], "768x720",
                                                  std::string("--preset ") + presets[i], shots[i]));
    for (int i = 0; i < 7; i++)
        for (int j = i + 1; j < 7; j++)
            EXPECT_GT(differing(shots[i], shots[j]), 768 * 720 / 4) << presets[i] << " and " << presets[j];
}

// Smear on a curved picture stays inside the curved shape: with the
// picture in its 8:7 rectangle inside a wider window, the side bars stay
// black, and the corners the curve leaves free stay as they are without
// smear. Both drawing paths.
TEST(WindowEffects, SmearOnACurvedPictureStaysInside) {
    if (!have_xvfb()) GTEST_SKIP() << "xvfb-run or xdotool not installed: window tests skipped";
    for (const std::string path : {"", "--gpu off "}) {
        SCOPED_TRACE(path);
        Ppm curved, smeared;
        ASSERT_TRUE(shoot("curve_only", "1024x720", path + "--curve 100", curved, 0));
        ASSERT_TRUE(shoot("curve_smear", "1024x720", path + "--curve 100 --smoothing 2.0", smeared, 0));
        ASSERT_EQ(smeared.w, 1024);
        // The picture's own columns: where the unsmeared curved picture shows anything.
        int left = 1024, right = -1;
        for (int y = 0; y < 720; y++)
            for (int x = 0; x < 1024; x++) {
                size_t at = (static_cast<size_t>(y) * 1024 + x) * 3;
                if (curved.rgb[at] | curved.rgb[at + 1] | curved.rgb[at + 2]) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        ASSERT_GT(left, 50);
        ASSERT_LT(right, 1024 - 50);
        int outside = 0, corner_changes = 0;
        for (int y = 0; y < 720; y++)
            for (int x = 0; x < 1024; x++) {
                size_t at = (static_cast<size_t>(y) * 1024 + x) * 3;
                bool lit = smeared.rgb[at] | smeared.rgb[at + 1] | smeared.rgb[at + 2];
                if ((x < left || x > right) && lit) outside++;
                // In the corners the curve leaves free, smear adds nothing.
                bool corner = (y < 20 || y >= 700) && (x < left + 20 || x > right - 20);
                bool was_lit = curved.rgb[at] | curved.rgb[at + 1] | curved.rgb[at + 2];
                if (corner && !was_lit && lit) corner_changes++;
            }
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(corner_changes, 0);
    }
}
