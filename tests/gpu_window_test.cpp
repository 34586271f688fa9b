// The GPU path in a real window under Xvfb (Mesa's software OpenGL): it
// starts and says so, its screenshots of the test pattern equal the
// processor path's, each start-up failure falls back with its reason, and
// --gpu off keeps it off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "window_test_util.h"

using namespace window_test;

namespace {

// A screenshot of the test pattern at `size` with the eleven picture
// settings `vfset`; `env` and `args` are added to the run.
std::string pattern_shot(const std::string& path, const std::string& vfset, const std::string& size,
                         const std::string& env, const std::string& args) {
    std::remove(path.c_str());
    return run(env + " SDL_AUDIODRIVER=dummy VELTO_SHOT='" + path + "' VELTO_SHOT_PATTERN=1 VELTO_SHOT_SIZE=" + size +
                   " VELTO_VFSET='" + vfset + "' xvfb-run -a -s '-screen 0 1280x1024x24' '" + VELTO_PROGRAM + "' " +
                   args + " --test '" + kDemo + "' 3 2>&1",
               nullptr);
}

int largest_difference(const Ppm& a, const Ppm& b) {
    int most = 0;
    for (size_t i = 0; i < a.rgb.size(); i++) {
        int d = a.rgb[i] > b.rgb[i] ? a.rgb[i] - b.rgb[i] : b.rgb[i] - a.rgb[i];
        if (d > most) most = d;
    }
    return most;
}

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace

// Every filter runs as shader passes and tone and blending as the last
// pass, the overlay is made by a shader, and the effects (smear, overlay,
// glow through render targets, curvature as a mesh) draw through the
// program's renderer: the window
// equals the processor path's pixel for pixel (the float work, Super xBR,
// the NTSC signal sums and the effect presets, within 1), at a size with
// whole-number scaling and at the default 800 x 720 (bilinear scaling for
// the smooth filters).
TEST(GpuWindow, ScreenshotsEqualTheProcessorPath) {
    if (!have_xvfb()) GTEST_SKIP() << "xvfb-run or xdotool not installed: window tests skipped";
    std::string dir = temp_dir();
    struct Case {
        const char* vfset;
        const char* size;
        int tolerance = 0;  // float work: within 1
    };
    const Case cases[] = {
        {"0 0 0 0 0 0 0 0 0 100 100", "800x720"},   {"1 0 0 0 0 0 0 0 3 135 110", "800x720"},
        {"2 0 0 0 0 0 0 0 1 60 180", "1024x960"},   {"3 0 0 0 0 0 0 0 6 5 200", "1024x960"},
        {"4 0 0 0 0 0 0 0 7 200 5", "1024x960"},    {"5 0 0 0 0 0 0 0 2 100 100", "1024x960"},
        {"6 0 0 0 0 0 0 0 0 100 100", "1024x960"},  {"10 0 0 0 0 0 0 0 0 100 100", "1024x960"},
        {"11 0 0 0 0 0 0 0 0 100 100", "800x720"},  {"12 0 0 0 0 0 0 0 5 150 100", "1024x960"},
        {"13 0 0 0 0 0 0 0 0 100 100", "1024x960"}, {"15 0 0 0 0 0 0 0 4 120 90", "800x720"},
        {"17 0 0 0 0 0 0 0 0 100 100", "800x720"},  {"19 0 0 0 0 0 0 0 0 100 100", "1024x960"},
        {"20 0 0 0 0 0 0 0 0 100 100", "1024x960", 1},
        // The signal filters (composite with a tone, S-Video, RF in a look).
        {"7 0 0 0 0 0 0 0 0 120 105", "800x720", 1},   {"8 0 0 0 0 0 0 0 0 100 100", "1024x960", 1},
        {"9 0 0 0 0 0 0 0 1 100 100", "1024x960", 1},
        // Effects: CRT TV (glow, curve, slot mask, vignette), glow alone,
        // curve with smear, and Old portable TV (blending, strong curve).
        {"7 10 2 8 0 0 6 1 0 120 105", "800x720", 1},  {"0 0 0 0 0 0 20 0 0 100 100", "800x720", 1},
        {"2 0 0 20 0 10 0 0 0 100 100", "1024x720", 1}, {"9 10 3 14 1 10 12 1 0 115 95", "800x720", 1},
        // The overlay shader: scanlines not a multiple of 5 with the grille,
        // the LCD grid with vignette at an odd size.
        {"0 7 1 0 0 0 0 0 0 100 100", "800x720", 1},   {"0 13 4 0 0 0 0 1 0 100 100", "1024x963", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vfset);
        std::string gpu = dir + "gpu_pattern.ppm", cpu = dir + "cpu_pattern.ppm";
        std::string filter = std::string(c.vfset).substr(0, std::string(c.vfset).find(' '));
        std::string out = pattern_shot(gpu, c.vfset, c.size, "", "");
        ASSERT_NE(out.find("VeltoNES: GPU path: OpenGL "), std::string::npos) << out;
        ASSERT_NE(out.find(" - filters and presentation on the GPU\n"), std::string::npos) << out;
        ASSERT_NE(out.find("gpu-shot: gpu filter " + filter + " -> "), std::string::npos) << out;
        out = pattern_shot(cpu, c.vfset, c.size, "", "--gpu off");
        ASSERT_NE(out.find("gpu-shot: cpu filter " + filter + " -> "), std::string::npos) << out;
        Ppm a, b;
        ASSERT_TRUE(read_ppm(gpu, a));
        ASSERT_TRUE(read_ppm(cpu, b));
        ASSERT_EQ(a.w, b.w);
        ASSERT_EQ(a.h, b.h);
        EXPECT_LE(largest_difference(a, b), c.tolerance);
    }
}

// Each start-up failure gives its reason on the fallback line, in the log
// under "gpu", and the processor path draws the picture; --gpu off says so
// and never tries.
TEST(GpuWindow, FailuresFallBackWithTheirReason) {
    if (!have_xvfb()) GTEST_SKIP() << "xvfb-run or xdotool not installed: window tests skipped";
    std::string dir = temp_dir();
    std::string shaders = dir + "broken_shaders";
    std::filesystem::create_directories(shaders);
    std::ofstream(shaders + "/f_tone.glsl") << "void main() { this is not a shader }\n";
    struct Case {
        std::string env;
        std::string reason;
    };
    const Case cases[] = {
        {"VELTO_GPU_FAIL=1", "forced by VELTO_GPU_FAIL"},
        {"VELTO_GPU_SHADERS='" + shaders + "'", "shader f_tone.glsl failed (see errors.log)"},
        {"VELTO_GPU_VERSION=3.2", "OpenGL 3.2 is older than 3.3"},
        // A driver held to 3.2 refuses the 3.3 core context outright.
        {"MESA_GL_VERSION_OVERRIDE=3.2", "no OpenGL 3.3 core context: "},
    };
    std::string shot = dir + "fallback.ppm", log = dir + "fallback.log";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env);
        std::remove(log.c_str());
        std::string out = pattern_shot(shot, "0 0 0 0 0 0 0 0 0 100 100", "320x240", c.env, "--log '" + log + "'");
        EXPECT_NE(out.find("VeltoNES: GPU path not available: " + c.reason), std::string::npos) << out;
        EXPECT_NE(out.find(" - using the CPU filters (fallback)\n"), std::string::npos) << out;
        EXPECT_EQ(out.find("GPU path: OpenGL"), std::string::npos) << out;
        EXPECT_NE(out.find("gpu-shot: cpu filter 0 -> " + shot + " (320x240)"), std::string::npos) << out;
        std::string logged = slurp(log);
        EXPECT_NE(logged.find("WARN   gpu: GPU path not available - using the CPU filters (fallback)  (" + c.reason),
                  std::string::npos)
            << logged;
    }
    // The broken shader's own compile error is in the log, on one line.
    pattern_shot(shot, "0 0 0 0 0 0 0 0 0 100 100", "320x240", "VELTO_GPU_SHADERS='" + shaders + "'",
                 "--log '" + log + "'");
    std::string logged = slurp(log);
    size_t at = logged.find("gpu: GPU shader f_tone.glsl does not compile  (");
    ASSERT_NE(at, std::string::npos) << logged;
    EXPECT_NE(logged.find(")\n", at), std::string::npos);
    EXPECT_EQ(logged.substr(at, logged.find(")\n", at) - at).find('\n'), std::string::npos) << logged;

    std::string out = pattern_shot(shot, "0 0 0 0 0 0 0 0 0 100 100", "320x240", "VELTO_GPU_FAIL=1", "--gpu off");
    EXPECT_NE(out.find("VeltoNES: GPU path off (--gpu off): CPU filters, SDL renderer\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("GPU path not available"), std::string::npos) << out;
    EXPECT_NE(out.find("gpu-shot: cpu filter 0 -> "), std::string::npos) << out;
}

// A screenshot that cannot be written says so, never prints the success
// line, and fails the run.
TEST(GpuWindow, UnwritableScreenshotFailsTheRun) {
    if (!have_xvfb()) GTEST_SKIP() << "xvfb-run or xdotool not installed: window tests skipped";
    std::string path = temp_dir() + "no_such_folder/shot.ppm";
    int status = 0;
    std::string out = run("SDL_AUDIODRIVER=dummy VELTO_SHOT='" + path + "' VELTO_SHOT_PATTERN=1 VELTO_SHOT_SIZE=320x240 "
                          "xvfb-run -a -s '-screen 0 1280x1024x24' '" + VELTO_PROGRAM + "' --test '" + kDemo + "' 3 2>&1",
                          &status);
    EXPECT_NE(out.find("VeltoNES: could not write " + path + "\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("gpu-shot: "), std::string::npos) << out;
    EXPECT_NE(status, 0) << out;
}

// A shader file from VELTO_GPU_SHADERS replaces the built-in text; one over
// the size limit is passed over (logged) and the built-in text is used.
TEST(GpuWindow, ShaderFolderReplacesSources) {
    if (!have_xvfb()) GTEST_SKIP() << "xvfb-run or xdotool not installed: window tests skipped";
    std::string dir = temp_dir();
    std::string shaders = dir + "own_shaders";
    std::filesystem::create_directories(shaders);
    std::ofstream(shaders + "/f_copy.glsl") << "void main() { emit(0xFF123456u); }\n";
    std::string shot = dir + "own.ppm", log = dir + "own.log";
    std::string out = pattern_shot(shot, "0 0 0 0 0 0 0 0 0 100 100", "320x240", "VELTO_GPU_SHADERS='" + shaders + "'", "");
    ASSERT_NE(out.find("gpu-shot: gpu filter 0 -> "), std::string::npos) << out;
    Ppm a;
    ASSERT_TRUE(read_ppm(shot, a));
    const uint8_t* mid = &a.rgb[(static_cast<size_t>(120) * 320 + 160) * 3];
    EXPECT_EQ(mid[0], 0x12);
    EXPECT_EQ(mid[1], 0x34);
    EXPECT_EQ(mid[2], 0x56);

    std::ofstream(shaders + "/f_copy.glsl") << "// too long\n" << std::string(300 * 1024, ' ') << "void main() {}\n";
    out = pattern_shot(shot, "0 0 0 0 0 0 0 0 0 100 100", "320x240", "VELTO_GPU_SHADERS='" + shaders + "'",
                       "--log '" + log + "'");
    ASSERT_NE(out.find("gpu-shot: gpu filter 0 -> "), std::string::npos) << out;
    ASSERT_TRUE(read_ppm(shot, a));
    mid = &a.rgb[(static_cast<size_t>(120) * 320 + 160) * 3];
    EXPECT_FALSE(mid[0] == 0x12 && mid[1] == 0x34 && mid[2] == 0x56);
    EXPECT_NE(slurp(log).find("f_copy.glsl is larger than 256 KB"), std::string::npos) << slurp(log);
}

// With bezels kept on in the screenshot, the CRT TV look draws the
// program's own bezel: the picture moves into the hole (the stretched view
// no longer reaches the window's top), the case covers what was picture at
// the sides, and the hole shows the pattern. Off has no frame, and CRT TV
// with one setting changed is Custom, for which no bezel was chosen: those
// shots equal the ones without bezels.
TEST(GpuWindow, BezelFramesThePicture) {
    if (!have_xvfb()) GTEST_SKIP() << "xvfb-run or xdotool not installed: window tests skipped";
    std::string bezel = std::string(VELTO_PROGRAM).substr(0, std::string(VELTO_PROGRAM).rfind('/')) + "/bezels/CRT TV-bezel.png";
    if (!std::filesystem::exists(bezel)) GTEST_SKIP() << "bezel pictures not made: " << bezel;
    std::string dir = temp_dir();
    std::string shot = dir + "bezel.ppm", plain = dir + "no_bezel.ppm";
    auto at = [](const Ppm& a, int x, int y) {
        const uint8_t* p = &a.rgb[(static_cast<size_t>(y) * a.w + x) * 3];
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    const char* crt = "7 10 2 8 0 0 6 1 0 120 105";
    for (const char* path : {"", "--gpu off"}) {
        SCOPED_TRACE(path);
        std::string out = pattern_shot(shot, crt, "800x720", "VELTO_SHOT_BEZEL=1", path);
        ASSERT_NE(out.find("gpu-shot: "), std::string::npos) << out;
        pattern_shot(plain, crt, "800x720", "", path);
        Ppm a, b;
        ASSERT_TRUE(read_ppm(shot, a));
        ASSERT_TRUE(read_ppm(plain, b));
        // The bezel is 4:3 in an 800 x 720 window: 800 x 600 from y = 60.
        EXPECT_EQ(at(a, 400, 20), 0) << "the picture is not in the hole";
        EXPECT_NE(at(b, 400, 20), 0);
        EXPECT_NE(at(a, 30, 360), at(b, 30, 360)) << "no case left of the picture";
        EXPECT_NE(at(a, 400, 90), at(b, 400, 90)) << "no case above the picture";
        std::vector<int> seen;
        for (int x = 250; x < 450; x += 3) {
            int c = at(a, x, 360);
            if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
        }
        EXPECT_GT(seen.size(), 4u);
    }
    for (const char* vfset : {"0 0 0 0 0 0 0 0 0 100 100", "7 10 2 8 0 0 6 1 0 120 115"}) {
        SCOPED_TRACE(vfset);
        pattern_shot(shot, vfset, "800x720", "VELTO_SHOT_BEZEL=1", "");
        pattern_shot(plain, vfset, "800x720", "", "");
        Ppm a, b;
        ASSERT_TRUE(read_ppm(shot, a));
        ASSERT_TRUE(read_ppm(plain, b));
        EXPECT_EQ(largest_difference(a, b), 0);
    }
}
