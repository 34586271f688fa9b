// On-screen info: the frame rate, the audio underrun and overrun counts,
// the running speed, and the Disk System drive and data recorder lights,
// each shown in the window title, on a small panel drawn beside (or over)
// the picture, or not at all. Pure text and layout here; osd_sdl.cpp puts
// the panel on the window. Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/view_geometry.h"

struct Canvas;

// Modes of the four figures.
enum OsdShow : int { OSD_OFF = 0, OSD_SCREEN = 1, OSD_TITLE = 2 };
// Modes of the two lights (numbered the other way round).
enum LightShow : int { LIGHT_OFF = 0, LIGHT_TITLE = 1, LIGHT_SCREEN = 2 };

struct OsdModes {
    int fps = OSD_OFF;
    int underruns = OSD_TITLE;
    int overruns = OSD_OFF;
    int speed = OSD_OFF;
    int size = 100;  // panel size, 25-400 %
    int disk_light = LIGHT_OFF;
    int tape_light = LIGHT_OFF;
};

// The drive and recorder as the lights see them, filled once per present
// by whoever owns them (a value one frame old is harmless).
struct OsdLights {
    bool disk_game = false;     // a Disk System game is loaded
    bool disk_changing = false; // a disk change is in progress
    bool disk_inserted = false;
    int disk_side = 0;          // 0 = disk 1 side A, 1 = side B, 2 = disk 2 side A ...
    bool disk_reading = false;  // the drive was accessed within the last 120 ms
    int disk_percent = 0;       // head position in the side, 0-100
    bool tape_shown = false;    // a game is loaded and the keyboard is plugged in
    int tape_state = 0;         // 0 stopped, 1 playing, 2 recording
    uint64_t tape_position = 0; // CPU cycles
    uint64_t tape_length = 0;
};

// What one present shows.
struct OsdInputs {
    uint32_t now_ms = 0;
    uint32_t frames_offered = 0;
    bool audio_open = false;
    uint32_t underruns = 0;
    uint32_t overruns = 0;
    uint64_t frame_ns = 0;  // the region's frame period
    OsdLights lights;
};

// The frame-rate measurement: at most one update per 0.5 s; a gap of more
// than 2 s (a pause) only restarts it, keeping the last figure.
struct OsdMeasure {
    bool have = false;
    uint32_t time_ms = 0;
    uint32_t frames = 0;
    int tenths = 0;  // frames per second x 10
};
void osd_measure(OsdMeasure& m, uint32_t now_ms, uint32_t frames);
// Speed in whole percent of the console's own frame rate (64-bit products).
uint32_t osd_speed_percent(int fps_tenths, uint64_t frame_ns);

constexpr size_t kOsdBaseTitleLimit = 511;
constexpr size_t kOsdTitleLimit = 599;
// The window title: the base title, then every figure and light in title mode.
std::string osd_title(const std::string& base, const OsdModes& modes, const OsdInputs& in, const OsdMeasure& m);

// One line of the panel.
struct OsdLine {
    std::string text;
    bool light = false;
    uint32_t dot = 0;     // ARGB of the light's dot
    int progress = -1;    // bar fill 0-100, -1 without a bar
    std::string extra;    // text after the bar
};
// The panel's lines, each figure and light in screen mode, in order.
std::vector<OsdLine> osd_lines(const OsdModes& modes, const OsdInputs& in, const OsdMeasure& m);
// A line's width in panel units.
int osd_line_width(const OsdLine& line);

// The panel's size in units and where it goes on the window.
struct OsdPanel {
    int w = 0, h = 0;        // units: widest + 12, lines x 21 + 9
    uint32_t scale16 = 0;    // pixels per unit, 16.16
    Rect region;             // window pixels the panel is clipped to
    Rect dest;               // window pixels the panel's w x h units cover
};
// Scale for a picture `picture_h` pixels high at `size` percent, 16.16, at least 0.375.
uint32_t osd_scale16(int picture_h, int size);
// False when there is nothing to draw (no lines, no picture). `picture` is
// the picture's visible rectangle in an output of out_w x out_h pixels.
bool osd_place_panel(const std::vector<OsdLine>& lines, int size, int out_w, int out_h, const Rect& picture,
                     OsdPanel& panel);
// Draws the lines into `c` (panel.w x panel.h units, cleared to transparent).
void osd_draw_panel(Canvas& c, const std::vector<OsdLine>& lines);
