// Picture effects and presets without a window: the overlay against a
// model of its shape written here, the curvature mesh and its inverse,
// stepping, the current preset, the settings keys with their older formats,
// the user presets file and the command line's one-run values.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "video/vfx.h"
#include "video/video_presets.h"

namespace {

// Restores the program's picture settings and presets after each test.
class VideoEffects : public ::testing::Test {
protected:
    void SetUp() override {
        saved_settings_ = video_settings();
        saved_presets_ = video_presets();
        video_settings() = VideoSettings{};
        video_presets() = VideoPresetState{};
    }
    void TearDown() override {
        video_settings() = saved_settings_;
        video_presets() = saved_presets_;
    }
    VideoSettings saved_settings_;
    VideoPresetState saved_presets_;
};

// The overlay's shape as a television engineer would state it: the lower
// half of each of the 240 picture lines darkens linearly to full strength at
// 85 % of the line (strength scanlines x 5 %), masks weight the colour
// stripes, and the vignette is the fourth root of 4u(1 - u) on each axis.
double model_scanline(int y, int h, int scanlines) {
    double pos = std::fmod((y + 0.5) * 240.0 / h, 1.0);
    double dark = pos <= 0.5 ? 0 : std::min(1.0, (pos - 0.5) / 0.35);
    return 1.0 - dark * scanlines * 0.05;
}

double model_vignette(int p, int s) {
    double u = (p + 0.5) / s;
    return std::sqrt(std::sqrt(4 * u * (1 - u)));
}

int channel(uint32_t c, int k) { return static_cast<int>((c >> (16 - 8 * k)) & 255); }

}  // namespace

// At 768 x 720 with scanlines 20 and every mask, each overlay pixel is the
// model's value within 1 (grid lines and mask stripes follow the formula's
// own integer positions, checked at points in the stripes' interiors).
TEST_F(VideoEffects, OverlayFollowsTheScanlineAndMaskShapes) {
    const int w = 768, h = 720;
    std::vector<uint32_t> overlay(w * h);
    std::vector<int> columns(kOverlayMaxWidth);
    for (int mask = 0; mask <= 4; mask++) {
        SCOPED_TRACE(mask);
        for (bool vignette : {false, true}) {
            ASSERT_TRUE(vfx_make_overlay(overlay.data(), w, h, 20, mask, vignette, columns.data()));
            int worst = 0;
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++) {
                    double weight[3] = {1, 1, 1};
                    auto grille = [&](int c) {
                        for (double& v : weight) v = 140.0 / 256;
                        weight[c] = 1;
                    };
                    if (mask == 1) grille(x % 3);
                    if (mask == 2) {
                        if ((y + 2 * ((x / 3) % 2)) % 4 == 3)
                            for (double& v : weight) v = 0.5;
                        else
                            grille(x % 3);
                    }
                    if (mask == 3) grille(((x + 3 * y) % 6) / 2);
                    if (mask == 4) {
                        // A grid line at the last screen column / row of each
                        // picture pixel (3 x 3 screen pixels per picture pixel here).
                        double v = x % 3 == 2 ? 166.0 / 256 : 1.0;
                        if (y % 3 == 2) v *= 166.0 / 256;
                        for (double& c : weight) c = v;
                    }
                    double k = model_scanline(y, h, 20);
                    if (vignette) k *= model_vignette(x, w) * model_vignette(y, h);
                    uint32_t got = overlay[static_cast<size_t>(y) * w + x];
                    for (int c = 0; c < 3; c++) {
                        int want = static_cast<int>(std::min(255.0, weight[c] * k * 256));
                        worst = std::max(worst, std::abs(want - channel(got, c)));
                    }
                }
            // The integer steps lose up to a few 256ths on the way.
            EXPECT_LE(worst, vignette ? 3 : 2);
        }
    }
}

// The scanline position is computed in 64 bits: at a 4K-high picture the
// 32-bit product would wrap and the darkening would land on wrong rows.
TEST_F(VideoEffects, ScanlinesOnTallPicturesStayInPlace) {
    for (int h : {2160, 4320}) {
        for (int y = 0; y < h; y += 37) {
            double want = model_scanline(y, h, 20) * 256;
            EXPECT_NEAR(vfx_scanline_factor(y, h, 20), want, 2.0) << "h " << h << " y " << y;
        }
    }
    std::vector<uint32_t> none(1);
    std::vector<int> columns(kOverlayMaxWidth);
    EXPECT_FALSE(vfx_make_overlay(none.data(), 8193, 1, 20, 0, false, columns.data()));
    EXPECT_FALSE(vfx_make_overlay(none.data(), 0, 10, 20, 0, false, columns.data()));
}

// The mesh's corners and centre, and the inverse mapping back from the
// screen to within a pixel of where a point of the flat picture went.
TEST_F(VideoEffects, CurvatureMeshAndItsInverse) {
    float sx, sy;
    vfx_curve_vertex(16, 12, 20, 100, 50, 800, 600, sx, sy);
    EXPECT_FLOAT_EQ(sx, 500);
    EXPECT_FLOAT_EQ(sy, 350);
    vfx_curve_vertex(0, 0, 20, 100, 50, 800, 600, sx, sy);
    // k = 0.1: the corner moves in by 10 % of the half size on each axis.
    EXPECT_NEAR(sx, 100 + 40, 0.01);
    EXPECT_NEAR(sy, 50 + 30, 0.01);
    for (int i = 0; i <= 32; i += 4)
        for (int j = 0; j <= 24; j += 3) {
            vfx_curve_vertex(i, j, 14, 100, 50, 800, 600, sx, sy);
            int px, py;
            vfx_curve_inverse(sx, sy, 14, 100, 50, 800, 600, px, py);
            EXPECT_NEAR(px, 100 + 800.0 * i / 32, 1.5) << i << "," << j;
            EXPECT_NEAR(py, 50 + 600.0 * j / 24, 1.5) << i << "," << j;
        }
    EXPECT_NEAR(vfx_smear_offset(10, 768), 3.0, 1e-5);
    EXPECT_EQ(vfx_glow_alpha(6), 76);
    EXPECT_EQ(vfx_glow_alpha(20), 255);
}

// Stepping: wrap-around for brightness, contrast and the lists, clamping
// for the sliders, and the filters in menu order with the signal filters last.
TEST_F(VideoEffects, SteppingRules) {
    struct Case {
        int index, value, delta, want;
    };
    const Case cases[] = {
        {9, 200, 1, 5},  {10, 5, -1, 200}, {9, 100, -1, 95}, {1, 20, 1, 20}, {1, 0, -1, 0}, {6, 7, 1, 8},
        {0, 0, -1, 9},   {0, 20, 1, 7},    {0, 6, 1, 10},    {0, 9, 1, 0},   {2, 4, 1, 0}, {2, 0, -1, 4},
        {4, 1, 1, 0},    {8, 0, -1, 7},    {8, 7, 1, 0},     {3, 19, 1, 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(video_setting_next(c.index, c.value, c.delta), c.want)
            << "setting " << c.index << " from " << c.value << " by " << c.delta;
    // A step ends that setting's command-line value and only that one.
    int given[kVideoSettingCount] = {-1, 15, -1, -1, -1, -1, -1, -1, -1, 150, -1};
    video_apply_command_line(given, -1);
    video_setting_step(1, 1);
    EXPECT_EQ(video_settings().scanlines, 16);
    EXPECT_EQ(video_presets().override_mask, 1u << 9);
    EXPECT_EQ(video_settings_file_values().scanlines, 16);
    EXPECT_EQ(video_settings_file_values().brightness, 100);
}

// The current preset: an exact ready-made match, Custom after one change,
// and a user preset equal to "Vivid" shown as that preset only while it
// is the selected one.
TEST_F(VideoEffects, CurrentPresetRules) {
    preset_apply(13);
    EXPECT_EQ(current_preset(), 13);
    video_setting_set(10, 115);
    EXPECT_EQ(current_preset(), -1);
    preset_apply(22);
    ASSERT_TRUE(user_preset_save_new());
    EXPECT_EQ(current_preset(), kReadyPresetCount + 0);
    EXPECT_STREQ(video_presets().user[0].name, "My preset 1");
    preset_apply(3);
    preset_apply(22);
    EXPECT_EQ(current_preset(), 22);
    preset_apply(kReadyPresetCount + 0);
    EXPECT_EQ(current_preset(), kReadyPresetCount + 0);
    for (int id = 0; id < kReadyPresetCount; id++) {
        preset_apply(id);
        EXPECT_EQ(current_preset(), id) << preset_name(id);
    }
}

// The settings keys: every preset survives a write and a read; older files
// with coarse values or the "curve" line are converted; invalid values are
// left out one by one.
TEST_F(VideoEffects, SettingsKeysRoundTripAndOldFormats) {
    for (int id = 0; id < kReadyPresetCount; id++) {
        VideoSettings s = ready_preset(id);
        std::string lines[5];
        video_keys_write(s, lines);
        const char* text[5] = {lines[0].c_str(), lines[1].c_str(), lines[2].c_str(), lines[3].c_str(),
                               lines[4].c_str()};
        VideoSettings back;
        video_keys_read(text, back);
        for (int i = 0; i < kVideoSettingCount; i++)
            EXPECT_EQ(video_setting_get(back, i), video_setting_get(s, i)) << preset_name(id) << " setting " << i;
    }
    struct Old {
        const char* lines[5];
        int curvature, scanlines, smoothing, glow;
    };
    const Old olds[] = {
        {{"", "", "", "10", ""}, 20, 0, 0, 0},
        {{"", "", "", "15", ""}, 15, 0, 0, 0},
        {{"", "", "3", "", ""}, 7, 0, 0, 0},
        {{"", "", "9", "", ""}, 9, 0, 0, 0},
        {{"0 2 0 2 0", "1 2 0 0 100 100", "", "", ""}, 3, 10, 5, 12},
        {{"0 3 0 1 0", "2 1 0 0 100 100", "", "", "4 5 6 7"}, 7, 6, 4, 5},
    };
    for (const Old& o : olds) {
        VideoSettings s;
        video_keys_read(o.lines, s);
        EXPECT_EQ(s.curvature, o.curvature) << o.lines[0] << "|" << o.lines[3];
        EXPECT_EQ(s.scanlines, o.scanlines);
        EXPECT_EQ(s.smoothing, o.smoothing);
        EXPECT_EQ(s.glow, o.glow);
    }
    VideoSettings s = ready_preset(9);
    const char* bad[5] = {"30 2 9 1 0", "1 1 1 9 300 4", "", "", "99 -1 5 25"};
    video_keys_read(bad, s);
    EXPECT_EQ(s.filter, 9);       // 30: invalid, kept
    EXPECT_EQ(s.mask, 2);         // 9: invalid, kept
    EXPECT_EQ(s.colour_look, 0);  // 9: invalid, kept
    EXPECT_EQ(s.brightness, 115); // 300: invalid, kept
    EXPECT_EQ(s.contrast, 95);    // 4: invalid, kept
    EXPECT_EQ(s.scanlines, 5);    // slide's 5 is valid
    EXPECT_EQ(s.vignette, 1);
    EXPECT_EQ(s.smoothing, 5);    // slide's 99 is not
}

// The presets file: what is written reads back; damaged lines are skipped
// whole; names are cleaned; at most 16 are read.
TEST_F(VideoEffects, UserPresetsFileLines) {
    VideoPresetState p;
    std::string text =
        "# comment\n"
        "preset 7 10 2 8 0 0 6 1 0 120 105 2 Living room\n"
        "preset 7 10 2 8 0 0 6 1 0 120 105 2   \n"          // no name
        "preset 7 10 2 8 0 0 6 1 0 120 105 24 Bezel\n"      // bezel out of range
        "preset 7 10 2 8 0 0 6 1 0 300 105 -1 Bright\n"     // brightness invalid
        "preset 7 10 2 8 0 0 6 1 0 120 105 x Odd\n"         // not a number
        "preset 0 0 0 0 0 0 0 0 0 100 100 -1 A\tname \x01 that is far too long to keep\r\n";
    user_presets_parse(text.c_str(), p);
    ASSERT_EQ(p.user_count, 2);
    EXPECT_STREQ(p.user[0].name, "Living room");
    EXPECT_EQ(p.user[0].bezel, 2);
    EXPECT_EQ(p.user[0].settings.brightness, 120);
    EXPECT_STREQ(p.user[1].name, "A?name ? that is far too");
    VideoPresetState back;
    user_presets_parse(user_presets_format(p).c_str(), back);
    ASSERT_EQ(back.user_count, 2);
    EXPECT_STREQ(back.user[1].name, p.user[1].name);
    std::string many;
    for (int i = 0; i < 20; i++) many += "preset 0 0 0 0 0 0 0 0 0 100 100 -1 P" + std::to_string(i) + "\n";
    user_presets_parse(many.c_str(), p);
    EXPECT_EQ(p.user_count, 16);
}

// Saving, renaming and deleting write the file through a temporary name;
// a file that cannot be written leaves the old one and is reported.
TEST_F(VideoEffects, UserPresetsSaveRenameDelete) {
    std::string dir = testing::TempDir() + "velto_presets/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    VideoPresetState& p = video_presets();
    p.presets_path = dir + "veltones-presets.cfg";
    preset_apply(5);
    ASSERT_TRUE(user_preset_save_new());
    video_setting_set(6, 20);
    ASSERT_TRUE(user_preset_save_new());
    EXPECT_TRUE(user_preset_rename("  Late night  "));
    EXPECT_FALSE(user_preset_rename("   "));
    user_presets_load();
    ASSERT_EQ(p.user_count, 2);
    EXPECT_STREQ(p.user[1].name, "Late night");
    EXPECT_EQ(p.user[1].settings.glow, 20);
    EXPECT_EQ(p.selected_user_preset, 1);  // the settings equal it
    p.selected_user_preset = 0;
    user_preset_delete();
    user_presets_load();
    ASSERT_EQ(p.user_count, 1);
    EXPECT_STREQ(p.user[0].name, "Late night");
    std::ifstream f(p.presets_path);
    std::string first;
    std::getline(f, first);
    EXPECT_EQ(first, "# VeltoNES saved video presets: preset F S M C B SM GL VG CO BR CN BEZEL NAME");
    // Unwritable: the folder is read-only; the old file stays.
    if (geteuid() != 0) {
        chmod(dir.c_str(), 0500);
        testing::internal::CaptureStdout();
        EXPECT_TRUE(user_preset_save_new());  // kept for the run; the file could not take it
        std::string said = testing::internal::GetCapturedStdout();
        chmod(dir.c_str(), 0700);
        EXPECT_NE(said.find("VeltoNES: the saved presets could not be written to " + p.presets_path), std::string::npos)
            << said;
        user_presets_load();
        EXPECT_EQ(p.user_count, 1);
    }
    for (int i = p.user_count; i < kUserPresetLimit; i++) EXPECT_TRUE(user_preset_save_new());
    EXPECT_FALSE(user_preset_save_new());
}

// The command line: a preset supplies every setting its options leave;
// all are for the run only, the file keeps what it had; invalid values
// from the file side become 0.
TEST_F(VideoEffects, CommandLineValuesAreForOneRun) {
    video_settings().glow = 3;
    int given[kVideoSettingCount] = {-1, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    video_apply_command_line(given, 13);
    EXPECT_EQ(video_settings().colour_look, 2);
    EXPECT_EQ(video_settings().scanlines, 5);
    EXPECT_EQ(video_settings().glow, 12);
    EXPECT_EQ(video_presets().override_mask, (1u << kVideoSettingCount) - 1);
    EXPECT_EQ(video_settings_file_values().glow, 3);
    EXPECT_EQ(video_settings_file_values().colour_look, 0);
    all_filters_off();
    EXPECT_EQ(video_presets().override_mask, 0u);
    EXPECT_EQ(video_settings_file_values().glow, 0);
}
