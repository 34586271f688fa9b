// The program in a real window under Xvfb: title, size, the audio device
// lines, a screenshot that matches the headless picture, and a clean quit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "window_test_util.h"

using namespace window_test;


// The screenshot of the window (stretch view, 800 x 720) shows the same
// picture as the headless PPM of the same frame.
TEST(Window, ScreenshotMatchesHeadlessPicture) {
    if (!have_xvfb()) GTEST_SKIP() << "xvfb-run or xdotool not installed: window tests skipped";
    std::string dir = temp_dir();
    std::string shot = dir + "shot.ppm", plain = dir + "plain.ppm";
    std::remove(shot.c_str());
    int status = -1;
    std::string out = run("SDL_AUDIODRIVER=dummy VELTO_SHOT='" + shot + "' xvfb-run -a -s '-screen 0 1280x1024x24' '" +
                              VELTO_PROGRAM + "' --test '" + kDemo + "' 90 '" + plain + "' 2>&1",
                          &status);
    ASSERT_NE(out.find("gpu-shot: gpu filter 0 -> " + shot + " (800x720)"), std::string::npos) << out;
    Ppm a, b;
    ASSERT_TRUE(read_ppm(shot, a));
    ASSERT_TRUE(read_ppm(plain, b));
    ASSERT_EQ(a.w, 800);
    ASSERT_EQ(a.h, 720);
    ASSERT_EQ(b.w, 256);
    int differing = 0;
    for (int sy = 0; sy < 240; sy++) {
        for (int sx = 0; sx < 256; sx++) {
            int wx = (2 * sx + 1) * 800 / 512, wy = (2 * sy + 1) * 720 / 480;
            const uint8_t* p = &a.rgb[(static_cast<size_t>(wy) * 800 + wx) * 3];
            const uint8_t* q = &b.rgb[(static_cast<size_t>(sy) * 256 + sx) * 3];
            if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]) differing++;
        }
    }
    EXPECT_EQ(differing, 0);
}

// A start with a game: the window's title and size, the audio lines with and
// without a device, and closing it ends with "VeltoNES: bye" and status 0.
TEST(Window, StartsWithGameAndQuitsCleanly) {
    if (!have_xvfb()) GTEST_SKIP() << "xvfb-run or xdotool not installed: window tests skipped";
    std::string dir = temp_dir();
    std::string script = dir + "start.sh";
    {
        std::ofstream s(script);
        s << "set -u\n"
          << "\"$1\" \"$2\" > \"$3/out.txt\" 2>&1 &\n"
          << "pid=$!\n"
          << "win=$(xdotool search --sync --onlyvisible --name 'VeltoNES 1.1 - demo.nes' | head -1)\n"
          << "xdotool getwindowname \"$win\"\n"
          << "xdotool getwindowgeometry \"$win\" | grep Geometry\n"
          << "sleep 1\n"
          << "kill -TERM $pid\n"  // quits at once, without the quit question
          << "wait $pid\n"
          << "echo \"exit=$?\"\n"
          << "cat \"$3/out.txt\"\n";
    }
    for (const char* driver : {"dummy", "no-such-driver"}) {
        int status = -1;
        std::string out = run(std::string("SDL_AUDIODRIVER=") + driver +
                                  " timeout 60 xvfb-run -a -s '-screen 0 1280x1024x24' bash '" + script + "' '" +
                                  VELTO_PROGRAM + "' '" + kDemo + "' '" + dir + "' 2>&1",
                              &status);
        // The default on-screen info: the underrun count in the title, only
        // while an audio device is open.
        const bool audio = std::string(driver) == "dummy";
        EXPECT_NE(out.find(audio ? "VeltoNES 1.1 - demo.nes   [UR " : "VeltoNES 1.1 - demo.nes\n"), std::string::npos)
            << out;
        EXPECT_NE(out.find("Geometry: 768x720"), std::string::npos) << out;
        EXPECT_NE(out.find("exit=0"), std::string::npos) << out;
        EXPECT_NE(out.find("VeltoNES: bye\n"), std::string::npos) << out;
        if (std::string(driver) == "dummy")
            EXPECT_NE(out.find("VeltoNES: audio 48000 Hz, "), std::string::npos) << out;
        else
            EXPECT_NE(out.find(" - pacing by clock\n"), std::string::npos) << out;
    }
}
