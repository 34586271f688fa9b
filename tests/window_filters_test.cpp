// The filters in the real window under Xvfb: the window shows exactly the
// filter's output when the picture is drawn at the output's own size, the
// command line's --filter chooses the filter, and a filter dump that cannot
// be written fails the run.
#include <gtest/gtest.h>

#include <string>

#include "window_test_util.h"

using namespace window_test;

namespace {

// A headless run of the demo with a screenshot of the window and a dump
// of the filter output of the same frame.
std::string shoot(const std::string& env, const std::string& args, int* status) {
    return run(env + " SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1280x1024x24' '" + VELTO_PROGRAM + "' " + args +
                   " --test '" + kDemo + "' 90 2>&1",
               status);
}

int differing_pixels(const Ppm& a, const Ppm& b) {
    int n = 0;
    for (size_t i = 0; i + 2 < a.rgb.size(); i += 3)
        n += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
    return n;
}

}  // namespace

// With the window at 1024 x 960 (stretched view), a 4x filter's texture is
// drawn one to one (bilinear or not) and Scale2x's, scaled by nearest
// neighbour, in exact 2 x 2 blocks: the window's pixels are the dump's.
TEST(WindowFilters, WindowShowsTheFilterOutput) {
    if (!have_xvfb()) GTEST_SKIP() << "xvfb-run or xdotool not installed: window tests skipped";
    std::string dir = temp_dir();
    struct Case {
        int id;
        int scale;
    };
    for (Case c : {Case{5, 4}, Case{16, 4}, Case{19, 4}, Case{3, 2}}) {
        SCOPED_TRACE(c.id);
        std::string shot = dir + "filter_shot.ppm", dump = dir + "filter_dump.ppm";
        std::remove(shot.c_str());
        std::remove(dump.c_str());
        int status = -1;
        std::string out = shoot("VELTO_SHOT='" + shot + "' VELTO_SHOT_SIZE=1024x960 VELTO_VFDUMP='" + dump +
                                    "' VELTO_VFFILTER=" + std::to_string(c.id),
                                "", &status);
        std::string size = std::to_string(256 * c.scale) + "x" + std::to_string(240 * c.scale);
        ASSERT_NE(out.find("vfdump: filter " + std::to_string(c.id) + " -> " + size), std::string::npos) << out;
        ASSERT_NE(out.find("gpu-shot: gpu filter " + std::to_string(c.id) + " -> "), std::string::npos) << out;
        Ppm window, filtered;
        ASSERT_TRUE(read_ppm(shot, window));
        ASSERT_TRUE(read_ppm(dump, filtered));
        ASSERT_EQ(window.w, 1024);
        ASSERT_EQ(window.h, 960);
        Ppm expected = filtered;
        if (c.scale == 2) {
            expected.w = 1024;
            expected.h = 960;
            expected.rgb.assign(1024 * 960 * 3, 0);
            for (int y = 0; y < 960; y++)
                for (int x = 0; x < 1024; x++)
                    for (int k = 0; k < 3; k++)
                        expected.rgb[(y * 1024 + x) * 3 + k] = filtered.rgb[((y / 2) * 512 + x / 2) * 3 + k];
        }
        EXPECT_EQ(differing_pixels(window, expected), 0);
    }
}

// --filter and --blend act for the run; the dump follows the option.
TEST(WindowFilters, CommandLineChoosesTheFilter) {
    if (!have_xvfb()) GTEST_SKIP() << "xvfb-run or xdotool not installed: window tests skipped";
    std::string dir = temp_dir();
    std::string shot = dir + "option_shot.ppm", dump = dir + "option_dump.ppm";
    int status = -1;
    std::string out = shoot("VELTO_SHOT='" + shot + "' VELTO_VFDUMP='" + dump + "'", "--filter HQ2X --blend on", &status);
    EXPECT_NE(out.find("vfdump: filter 14 -> 512x480"), std::string::npos) << out;
    EXPECT_NE(out.find("gpu-shot: gpu filter 14 -> "), std::string::npos) << out;
    EXPECT_EQ(status, 0) << out;
}

// A dump file that cannot be written is an error and fails the run; a
// filter id out of range is filter 0, a run count of 0 or less one run.
TEST(WindowFilters, DumpFailsWhenUnwritableAndFallsBackOnBadIds) {
    std::string bad = temp_dir() + "no-such-folder/dump.ppm";
    int status = -1;
    std::string out = run("VELTO_VFDUMP='" + bad + "' VELTO_VFFILTER=99 '" + std::string(VELTO_PROGRAM) + "' --test '" +
                              kDemo + "' 30 2>&1",
                          &status);
    EXPECT_NE(out.find("vfdump: could not write " + bad), std::string::npos) << out;
    EXPECT_EQ(out.find("vfdump: filter"), std::string::npos) << out;
    EXPECT_NE(status, 0);
    // Written, the same filter id out of range falls back to filter 0.
    std::string good = temp_dir() + "fallback_dump.ppm";
    out = run("VELTO_VFDUMP='" + good + "' VELTO_VFFILTER=99 VELTO_VFBENCH=-4 '" + std::string(VELTO_PROGRAM) +
                  "' --test '" + kDemo + "' 30 2>&1",
              &status);
    EXPECT_NE(out.find("vfdump: filter 0 -> 256x240, "), std::string::npos) << out;
    EXPECT_NE(out.find(" us per frame (1 runs)\n"), std::string::npos) << out;
    EXPECT_EQ(status, 0) << out;
    Ppm dump;
    EXPECT_TRUE(read_ppm(good, dump));
    EXPECT_EQ(dump.w, 256);
}
