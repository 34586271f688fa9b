// The video filters page in the real window under Xvfb: --menu-page filters
// opens it, hovering a preset in its list shows that look in the live
// preview at once, Escape brings the old look back, and a preset stepped
// with Right is in the settings file after the program closes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "xvfb_session.h"

namespace {

const std::string kDemo = std::string(VELTO_SOURCE_DIR) + "/demo/demo.nes";

// Sums of red and green over the live preview box of the page.
void preview_balance(const xvfb::Picture& p, long& red, long& green) {
    red = green = 0;
    for (int y = 90; y < 436; y += 2)
        for (int x = 982; x < 1406; x += 2) {
            uint32_t c = p.at(x, y);
            red += (c >> 16) & 255;
            green += (c >> 8) & 255;
        }
}

}  // namespace

TEST(FiltersPageWindow, PreviewCancelAndSavedPreset) {
    if (!xvfb::have("xvfb-run") || !xvfb::have("xdotool")) GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    char name[] = "/tmp/velto_filters_XXXXXX";
    std::string dir = mkdtemp(name);
    std::filesystem::create_directories(dir + "/home");
    // The preview's colour is measured on the picture alone: the preset's
    // own bezel frame (grey) stays off.
    setenv("VELTO_NO_BEZEL", "1", 1);
    std::string out = xvfb::run(dir, "start --menu-page filters '" + kDemo +
                                         "'\nshot page\n"
                                         "xdotool key Return Down Down Down Down Down Down Down Down Down Down Down "
                                         "Down Down\nshot green\n"
                                         "xdotool key Escape\nshot back\n"
                                         "xdotool key Right\nsleep 0.3\nfinish\n"
                                         "grep -E '^(video|video2|slide) ' \"$D/v.cfg\"\n");
    unsetenv("VELTO_NO_BEZEL");
    xvfb::Picture page, green, back;
    ASSERT_TRUE(xvfb::read_ppm(dir + "/page.ppm", page)) << out;
    ASSERT_TRUE(xvfb::read_ppm(dir + "/green.ppm", green)) << out;
    ASSERT_TRUE(xvfb::read_ppm(dir + "/back.ppm", back)) << out;
    EXPECT_EQ(page.w, 1440);
    long r0, g0, r1, g1, r2, g2;
    preview_balance(page, r0, g0);
    preview_balance(green, r1, g1);
    preview_balance(back, r2, g2);
    // The demo starts on a grey picture (red as strong as green); the green
    // monitor has almost no red.
    EXPECT_GT(r0, g0 / 4) << out;
    EXPECT_LT(r1 * 3, g1) << out;
    EXPECT_GT(r2, g2 / 4) << out;
    // Right on the Preset row: "Scanlines" (scanlines 10, brightness 110), saved.
    EXPECT_NE(out.find("video 0 2 0 0 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("video2 0 0 0 0 110 100\n"), std::string::npos) << out;
    EXPECT_NE(out.find("slide 0 0 10 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("exit=0"), std::string::npos) << out;
    if (!std::getenv("VELTO_KEEP_TEST_FILES")) std::filesystem::remove_all(dir);
}
