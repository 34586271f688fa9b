// Command-line options seen in the program's window under a virtual
// display: --menu opens the bar, --vsync off presents without waiting for
// the monitor, and the on-screen info shows its figures in the title in
// their order and its panel in the free band above the picture.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "xvfb_session.h"

namespace {

const std::string kDemo = std::string(VELTO_SOURCE_DIR) + "/demo/demo.nes";

struct Folder {
    std::string path;
    Folder() {
        char name[] = "/tmp/velto_cmdwin_XXXXXX";
        path = mkdtemp(name);
    }
    ~Folder() { std::system(("rm -rf '" + path + "'").c_str()); }
    xvfb::Picture shot(const std::string& name) const {
        xvfb::Picture p;
        EXPECT_TRUE(xvfb::read_ppm(path + "/" + name + ".ppm", p)) << name;
        return p;
    }
};

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

// Pixels of the box brighter than 200 in every channel.
int bright_pixels(const xvfb::Picture& p, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            uint32_t c = p.at(x, y);
            if ((c >> 16 & 255) > 200 && (c >> 8 & 255) > 200 && (c & 255) > 200) n++;
        }
    return n;
}

}  // namespace

TEST(CommandLineWindow, MenuVsyncAndOnScreenInfoAct) {
    if (!xvfb::have("xvfb-run") || !xvfb::have("xdotool")) GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    Folder f;
    const std::string game = " '" + kDemo + "'\n";
    std::string out = xvfb::run(f.path,
                                "start --vsync off --fps title --speed title --overruns title" + game +
                                    "sleep 1\necho \"title=$(xdotool getwindowname $W)\"\nfinish\n"
                                    "start --menu" + game + "shot menu\nfinish\n"
                                    "start --fps screen --underruns off" + game + "shot panel\nfinish\n"
                                    "start" + game + "shot plain\nfinish\n");
    EXPECT_EQ(count(out, "exit=0"), 4u) << out;
    // The figures in the title, in their order, after the base title.
    EXPECT_TRUE(std::regex_search(
        out, std::regex(R"(title=VeltoNES 1\.1 - demo\.nes   \[\d+\.\d FPS\]   \[UR \d+\]   \[OR \d+\]   \[SP \d+%\]\n)")))
        << out;
    // --vsync off: the renderer does not wait for the monitor in that run only.
    EXPECT_EQ(count(out, "VeltoNES: renderer "), 4u) << out;
    EXPECT_EQ(count(out, " [vsync]\n"), 3u) << out;
    // --menu: the bar over the game.
    xvfb::Picture menu = f.shot("menu");
    EXPECT_EQ(menu.at(700, 2), 0x2B2B30u);
    // A 768 x 720 window shows the 8:7 picture 630 high with a black band of
    // 45 above it: the frame-rate panel (41 high at scale 1.35) sits there,
    // clear of the picture; without it the band stays black.
    xvfb::Picture panel = f.shot("panel"), plain = f.shot("plain");
    ASSERT_EQ(panel.w, 768);
    ASSERT_EQ(panel.h, 720);
    EXPECT_GT(bright_pixels(panel, 0, 0, 130, 45), 40);
    EXPECT_EQ(bright_pixels(panel, 130, 0, 768, 45), 0);
    EXPECT_EQ(bright_pixels(plain, 0, 0, 768, 45), 0);
    EXPECT_EQ(bright_pixels(plain, 0, 675, 768, 720), 0);
    EXPECT_EQ(plain.at(300, 20), 0u);
}
