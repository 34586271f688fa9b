// On-screen info: the frame-rate measurement, the speed figure, the window
// title, the panel's lines, its place beside the picture and its drawing,
// with the drive and tape lights given set values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/osd.h"
#include "menu/canvas.h"

namespace {

constexpr uint64_t kNtscFrameNs = 16639267;
constexpr uint64_t kCpuHz = 1789773;

OsdInputs inputs(bool audio) {
    OsdInputs in;
    in.audio_open = audio;
    in.frame_ns = kNtscFrameNs;
    return in;
}

OsdLights disk_reading_side_b() {
    OsdLights l;
    l.disk_game = true;
    l.disk_inserted = true;
    l.disk_side = 1;
    l.disk_reading = true;
    l.disk_percent = 42;
    return l;
}

OsdLights tape_playing() {
    OsdLights l;
    l.tape_shown = true;
    l.tape_state = 1;
    l.tape_position = 5 * kCpuHz;
    l.tape_length = 90 * kCpuHz;
    return l;
}

}  // namespace

TEST(OnScreenInfo, FrameRateIsMeasuredEveryHalfSecondAndAPauseOnlyRestartsIt) {
    OsdMeasure m;
    osd_measure(m, 10000, 100);  // the first call only starts the measurement
    EXPECT_EQ(m.tenths, 0);
    osd_measure(m, 10499, 130);  // below 0.5 s: nothing changes
    EXPECT_EQ(m.tenths, 0);
    EXPECT_EQ(m.time_ms, 10000u);
    osd_measure(m, 11000, 160);  // 60 frames in 1 s
    EXPECT_EQ(m.tenths, 600);
    osd_measure(m, 11600, 196);  // 36 frames in 0.6 s
    EXPECT_EQ(m.tenths, 600);
    osd_measure(m, 12100, 225);  // 29 frames in 0.5 s
    EXPECT_EQ(m.tenths, 580);
    // A pause of more than 2 s keeps the old figure until 0.5 s of new frames.
    osd_measure(m, 20000, 230);
    EXPECT_EQ(m.tenths, 580);
    osd_measure(m, 20300, 248);
    EXPECT_EQ(m.tenths, 580);
    osd_measure(m, 20500, 260);
    EXPECT_EQ(m.tenths, 600);
    // A frame count that went back (a new game) keeps the figure.
    osd_measure(m, 21000, 10);
    EXPECT_EQ(m.tenths, 600);
    EXPECT_EQ(m.frames, 10u);
}

TEST(OnScreenInfo, SpeedIsInWholePercentWithoutOverflow) {
    EXPECT_EQ(osd_speed_percent(601, kNtscFrameNs), 100u);
    EXPECT_EQ(osd_speed_percent(300, kNtscFrameNs), 50u);
    EXPECT_EQ(osd_speed_percent(500, 19997200), 100u);  // PAL at 50 FPS
    EXPECT_EQ(osd_speed_percent(0, kNtscFrameNs), 0u);
    // 4,000 FPS: the product needs more than 32 bits.
    EXPECT_EQ(osd_speed_percent(40000, kNtscFrameNs), 6656u);
}

TEST(OnScreenInfo, TitleCarriesTheFiguresInTitleMode) {
    OsdModes defaults;
    OsdMeasure m;
    // The defaults with an audio device: the underrun count only.
    EXPECT_EQ(osd_title("VeltoNES 1.1 - demo.nes", defaults, inputs(true), m), "VeltoNES 1.1 - demo.nes   [UR 0]");
    // Without an audio device UR and OR never appear.
    OsdModes all_title;
    all_title.fps = all_title.underruns = all_title.overruns = all_title.speed = OSD_TITLE;
    all_title.disk_light = all_title.tape_light = LIGHT_TITLE;
    EXPECT_EQ(osd_title("B", all_title, inputs(false), m), "B   [0.0 FPS]   [SP 0%]");

    OsdInputs in = inputs(true);
    in.underruns = 3;
    in.overruns = 7;
    in.lights = disk_reading_side_b();
    OsdLights tape = tape_playing();
    in.lights.tape_shown = tape.tape_shown;
    in.lights.tape_state = tape.tape_state;
    in.lights.tape_position = tape.tape_position;
    in.lights.tape_length = tape.tape_length;
    m.tenths = 601;
    EXPECT_EQ(osd_title("B", all_title, in, m),
              "B   [60.1 FPS]   [UR 3]   [OR 7]   [SP 100%]   [Disk 1 side B, reading, 42%]"
              "   [Tape: playing 0:05 / 1:30]");
    // Lights in screen mode, or with nothing to show, stay out of the title.
    OsdModes screen_lights = all_title;
    screen_lights.disk_light = screen_lights.tape_light = LIGHT_SCREEN;
    EXPECT_EQ(osd_title("B", screen_lights, in, m), "B   [60.1 FPS]   [UR 3]   [OR 7]   [SP 100%]");
    in.lights.disk_game = false;
    in.lights.tape_shown = false;
    EXPECT_EQ(osd_title("B", all_title, in, m), "B   [60.1 FPS]   [UR 3]   [OR 7]   [SP 100%]");
    // The disk light's other states.
    in.lights.disk_game = true;
    in.lights.disk_inserted = false;
    OsdModes disk_only;
    disk_only.underruns = OSD_OFF;
    disk_only.disk_light = LIGHT_TITLE;
    EXPECT_EQ(osd_title("B", disk_only, in, m), "B   [Disk: no disk]");
    in.lights.disk_changing = true;
    EXPECT_EQ(osd_title("B", disk_only, in, m), "B   [Disk: changing disks]");
    // Long titles: the base is cut to 511 characters, the whole to 599.
    in.lights = disk_reading_side_b();
    in.lights.tape_shown = true;
    in.lights.tape_position = 5 * kCpuHz;
    std::string title = osd_title(std::string(700, 'x'), all_title, in, m);
    EXPECT_EQ(title.size(), kOsdTitleLimit);
    EXPECT_EQ(title.substr(0, 514), std::string(511, 'x') + "   ");
    EXPECT_EQ(osd_title(std::string(700, 'x'), disk_only, inputs(false), m).size(), kOsdBaseTitleLimit);
}

TEST(OnScreenInfo, PanelLinesAndWidths) {
    OsdModes modes;
    modes.fps = modes.underruns = modes.overruns = modes.speed = OSD_SCREEN;
    modes.disk_light = modes.tape_light = LIGHT_SCREEN;
    OsdInputs in = inputs(true);
    in.lights = disk_reading_side_b();
    in.lights.tape_shown = true;
    in.lights.tape_state = 2;
    in.lights.tape_position = 75 * kCpuHz;
    in.lights.tape_length = 0;  // recording past the end: the length is the position
    OsdMeasure m;
    m.tenths = 599;
    std::vector<OsdLine> lines = osd_lines(modes, in, m);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].text, "59.9 FPS");
    EXPECT_EQ(lines[1].text, "UR 0");
    EXPECT_EQ(lines[2].text, "OR 0");
    EXPECT_EQ(lines[3].text, "SP 100%");
    EXPECT_EQ(lines[4].text, "Disk 1 side B  reading");
    EXPECT_TRUE(lines[4].light);
    EXPECT_EQ(lines[4].dot, 0xFFFF3020u);
    EXPECT_EQ(lines[4].progress, 42);
    EXPECT_EQ(lines[4].extra, "42%");
    EXPECT_EQ(lines[5].text, "Tape  Recording 1:15 / 1:15");
    EXPECT_EQ(lines[5].dot, 0xFFFF3020u);
    EXPECT_EQ(lines[5].progress, 100);
    EXPECT_EQ(lines[5].extra, "");
    // 5 + 9 per character + 4; a light adds 15, a bar 70, an extra text 6 + 9 per character.
    EXPECT_EQ(osd_line_width(lines[1]), 5 + 36 + 4);
    EXPECT_EQ(osd_line_width(lines[4]), 5 + 15 + 9 * 22 + 70 + 9 * 3 + 6 + 4);
    EXPECT_EQ(osd_line_width(lines[5]), 5 + 15 + 9 * 27 + 70 + 4);
    // Idle and stopped lights; no disk: a dark dot and no bar.
    in.lights.disk_reading = false;
    in.lights.tape_state = 0;
    lines = osd_lines(modes, in, m);
    EXPECT_EQ(lines[4].dot, 0xFF4A1414u);
    EXPECT_EQ(lines[4].text, "Disk 1 side B  idle");
    EXPECT_EQ(lines[5].dot, 0xFF143A18u);
    EXPECT_EQ(lines[5].text, "Tape  Stopped 1:15 / 1:15");
    in.lights.disk_inserted = false;
    lines = osd_lines(modes, in, m);
    EXPECT_EQ(lines[4].text, "Disk: no disk");
    EXPECT_EQ(lines[4].progress, -1);
    // No audio device: UR and OR stay out.
    lines = osd_lines(modes, inputs(false), m);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].text, "SP 100%");
}

TEST(OnScreenInfo, PanelTakesAFreeBandBesideThePicture) {
    EXPECT_EQ(osd_scale16(720, 100), 94371u);           // 1.44
    EXPECT_EQ(osd_scale16(240, 25), 24576u);            // 0.24 raised to 0.375
    EXPECT_EQ(osd_scale16(1080, 400), 471859u);         // 7.2
    std::vector<OsdLine> lines(2);
    lines[0].text = "60.0 FPS";
    lines[1].text = "UR 0";
    // Panel: (5 + 72 + 4) + 12 = 93 by 2 x 21 + 9 = 51 units; at 1.44 134 x 74 pixels.
    struct Case {
        const char* what;
        int out_w, out_h;
        Rect picture;
        Rect region;
    } cases[] = {
        {"left band", 1920, 1080, Rect{240, 0, 1440, 1080}, Rect{0, 0, 240, 1080}},
        {"above", 1280, 1440, Rect{0, 160, 1280, 1120}, Rect{0, 0, 1280, 160}},
        {"over the picture", 768, 720, Rect{0, 0, 768, 720}, Rect{0, 0, 768, 720}},
        {"right band", 1920, 1080, Rect{0, 0, 1700, 1080}, Rect{1700, 0, 220, 1080}},
        {"below", 1280, 1440, Rect{0, 0, 1280, 1200}, Rect{0, 1200, 1280, 240}},
        {"left band too narrow", 1920, 1080, Rect{100, 0, 1720, 1080}, Rect{100, 0, 1720, 1080}},
    };
    for (const Case& k : cases) {
        OsdPanel panel;
        ASSERT_TRUE(osd_place_panel(lines, 100, k.out_w, k.out_h, k.picture, panel)) << k.what;
        EXPECT_EQ(panel.w, 93) << k.what;
        EXPECT_EQ(panel.h, 51) << k.what;
        EXPECT_EQ(panel.region, k.region) << k.what;
        EXPECT_EQ(panel.dest.x, k.region.x) << k.what;
        EXPECT_EQ(panel.dest.y, k.region.y) << k.what;
    }
    OsdPanel panel;
    EXPECT_FALSE(osd_place_panel({}, 100, 768, 720, Rect{0, 0, 768, 720}, panel));
    EXPECT_FALSE(osd_place_panel(lines, 100, 768, 720, Rect{0, 0, 768, 0}, panel));
}

TEST(OnScreenInfo, PanelDrawingShowsTheLightsDotAndBar) {
    OsdModes modes;
    modes.underruns = OSD_OFF;
    modes.disk_light = LIGHT_SCREEN;
    OsdInputs in = inputs(true);
    in.lights = disk_reading_side_b();
    in.lights.disk_percent = 50;
    OsdMeasure m;
    std::vector<OsdLine> lines = osd_lines(modes, in, m);
    ASSERT_EQ(lines.size(), 1u);
    OsdPanel panel;
    ASSERT_TRUE(osd_place_panel(lines, 100, 768, 720, Rect{0, 0, 768, 720}, panel));
    std::vector<uint32_t> pixels(static_cast<size_t>(panel.w) * panel.h, 0);
    Canvas c{pixels.data(), panel.w, panel.h};
    osd_draw_panel(c, lines);
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * panel.w + x]; };
    const int x0 = 6, y0 = 6;  // the first line's corner
    EXPECT_EQ(at(0, 0), 0u);                        // the margin stays clear
    EXPECT_EQ(at(x0, y0), 0u);                      // a rounded corner
    EXPECT_EQ(at(x0 + 2, y0 + 16), 0xA8000000u);    // the line's black back
    EXPECT_EQ(at(x0 + 10, y0 + 9), 0xFFFF3020u);    // the dot, bright red while reading
    const int bar = x0 + 20 + 9 * 22 + 6;           // after "Disk 1 side B  reading"
    EXPECT_EQ(at(bar + 10, y0 + 9), 0xFF5AB4FFu);   // filled half
    EXPECT_EQ(at(bar + 31, y0 + 9), 0xFF5AB4FFu);
    uint32_t empty = at(bar + 40, y0 + 9);          // the bar's white back over the line's black
    EXPECT_NE(empty, 0xFF5AB4FFu);
    EXPECT_GT(empty >> 24, 0xA8u);
    EXPECT_EQ(empty & 0xFF, (empty >> 8) & 0xFF);  // grey
    EXPECT_GT(empty & 0xFF, 0u);
    // Something of the text is drawn in white between the dot and the bar.
    int white = 0;
    for (int y = y0; y < y0 + 18; y++)
        for (int x = x0 + 20; x < bar - 6; x++)
            if ((at(x, y) & 0xFFFFFF) == 0xFFFFFF) white++;
    EXPECT_GT(white, 50);
}
