/*
 * Builds the on-screen display: a frame-rate measure, a suffix for the window title, and a panel
 * of text lines drawn into a canvas. osd_measure turns a running frame count into tenths of FPS;
 * osd_title appends the items set to title mode, while osd_lines builds lines for the items set to
 * screen mode from the same inputs, with disk and tape lines carrying a status dot and a progress
 * bar. osd_place_panel sizes the panel in unscaled canvas units, scales it from the picture height
 * and size, and picks where it goes; osd_draw_panel then draws the lines at those unscaled
 * coordinates. Both use osd_line_width, so the measured width matches what is drawn.
 */
#include "frontend/osd.h"

#include <algorithm>
#include <cstdio>

#include "menu/canvas.h"
#include "menu/font.h"

namespace {

// For example, a position of 107386380 cycles is 60 seconds, shown as "1:00".
constexpr uint64_t kCpuHz = 1789773;  // the tape's position counts NTSC CPU cycles

constexpr uint32_t kDiskIdle = 0xFF4A1414;
constexpr uint32_t kDiskReading = 0xFFFF3020;
constexpr uint32_t kTapeStopped = 0xFF143A18;
constexpr uint32_t kTapePlaying = 0xFF30FF40;
constexpr uint32_t kTapeRecording = 0xFFFF3020;
// Colours are 0xAARRGGBB, the layout blend_over reads, with alpha in the top byte.
constexpr uint32_t kLineBack = 0xA8000000;   // black, alpha 168
constexpr uint32_t kBarBack = 0x50FFFFFF;    // white, alpha 80
constexpr uint32_t kBarFill = 0xFF5AB4FF;
constexpr uint32_t kText = 0xFFFFFFFF;

// Boxes 18 high stepped 21 apart leave 3 pixels between lines.
constexpr int kLineHeight = 18;
constexpr int kLineStep = 21;
constexpr int kMargin = 6;

// Both values are always passed; patterns with one %u ignore the second.
std::string format(const char* pattern, unsigned a, unsigned b = 0) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

// A negative figure shows as 0.0; 598 tenths gives "59.8 FPS". The title form starts with three
// spaces as its separator.
std::string fps_text(const OsdMeasure& m, bool title) {
    int t = m.tenths < 0 ? 0 : m.tenths;
    return format(title ? "   [%u.%u FPS]" : "%u.%u FPS", static_cast<unsigned>(t / 10), static_cast<unsigned>(t % 10));
}

// Minutes unpadded, seconds two digits: 307 seconds gives "5:07".
std::string clock_text(uint64_t cycles) {
    uint64_t seconds = cycles / kCpuHz;
    char text[48];
    std::snprintf(text, sizeof text, "%llu:%02u", static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned>(seconds % 60));
    return text;
}

int tape_percent(const OsdLights& l) {
    // The length is at least the position, so a position past the stated length reads 100;
    // position 30 of 120 gives 25, and both zero gives 0.
    uint64_t length = std::max(l.tape_length, l.tape_position);
    if (length == 0) return 0;
    return static_cast<int>(l.tape_position * 100 / length);
}

int clamp_percent(int p) { return p < 0 ? 0 : p > 100 ? 100 : p; }

// The disk light's text; `title` picks the title's separator and words.
std::string disk_text(const OsdLights& l, bool title) {
    // Changing disks wins over no disk. disk_side counts sides from 0: 0 is "Disk 1 side A", 3 is
    // "Disk 2 side B".
    if (l.disk_changing) return "Disk: changing disks";
    if (!l.disk_inserted) return "Disk: no disk";
    char text[96];
    std::snprintf(text, sizeof text, "Disk %d side %c%s%s", l.disk_side / 2 + 1, l.disk_side % 2 ? 'B' : 'A',
                  title ? ", " : "  ", l.disk_reading ? "reading" : "idle");
    std::string s = text;
    // Only the title carries the percentage here; the screen line shows it after its bar.
    if (title) s += format(", %u%%", static_cast<unsigned>(clamp_percent(l.disk_percent)));
    return s;
}

std::string tape_text(const OsdLights& l, bool title) {
    static const char* const kScreen[] = {"Stopped ", "Playing ", "Recording "};
    static const char* const kTitle[] = {"stopped ", "playing ", "recording "};
    // A state outside 0-2 shows as stopped.
    int state = l.tape_state >= 0 && l.tape_state <= 2 ? l.tape_state : 0;
    uint64_t length = std::max(l.tape_length, l.tape_position);
    return std::string(title ? "Tape: " : "Tape  ") + (title ? kTitle : kScreen)[state] + clock_text(l.tape_position) +
           " / " + clock_text(length);
}

// Shown only when the light's mode matches and the game uses the disk (or the tape is to be
// shown).
bool disk_light_shown(const OsdModes& modes, const OsdInputs& in, int mode) {
    return modes.disk_light == mode && in.lights.disk_game;
}
bool tape_light_shown(const OsdModes& modes, const OsdInputs& in, int mode) {
    return modes.tape_light == mode && in.lights.tape_shown;
}

// Source-over blend of a straight-alpha colour onto a straight-alpha pixel.
uint32_t blend_over(uint32_t dst, uint32_t src) {
    // Opaque source or empty destination returns the source; an empty source leaves the
    // destination.
    uint32_t sa = src >> 24, da = dst >> 24;
    if (sa == 255 || da == 0) return src;
    if (sa == 0) return dst;
    // Output alpha is sa + da(1 - sa); black at alpha 168 over an opaque pixel gives 168 + 87 =
    // 255. Each channel is weighted by its own alpha and divided by that total, clamped to 255
    // against rounding.
    uint32_t oa = sa + da * (255 - sa) / 255;
    uint32_t out = oa << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t sc = (src >> shift) & 255, dc = (dst >> shift) & 255;
        uint32_t c = (sc * sa + dc * da * (255 - sa) / 255) / oa;
        out |= (c > 255 ? 255 : c) << shift;
    }
    return out;
}

// A box with quarter-circle corners of radius r, blended over the canvas.
void rounded_box(Canvas& c, int x, int y, int w, int h, int r, uint32_t argb) {
    // The radius is cut to half the smaller side so the corners never overlap.
    r = std::min({r, w / 2, h / 2});
    for (int py = 0; py < h; py++) {
        int cy = y + py;
        // Pixels off the canvas are skipped, so a box may hang over its edges.
        if (cy < 0 || cy >= c.h) continue;
        for (int px = 0; px < w; px++) {
            int cx = x + px;
            if (cx < 0 || cx >= c.w) continue;
            // Distance into the corner square, measured from the corner circle's centre.
            int dx = px < r ? r - px : px >= w - r ? px - (w - r - 1) : 0;
            int dy = py < r ? r - py : py >= h - r ? py - (h - r - 1) : 0;
            // With r = 4 the corner pixel (0,0) has dx = dy = 4, 9 + 9 = 18 >= 16, and is dropped;
            // (1,1) gives 4 + 4 = 8 and is kept.
            if (dx > 0 && dy > 0 && (dx - 1) * (dx - 1) + (dy - 1) * (dy - 1) >= r * r) continue;
            uint32_t& d = c.pixels[cy * c.w + cx];
            d = blend_over(d, argb);
        }
    }
}

}  // namespace

// Samples at least 500 ms apart; 30 frames over 500 ms give 30 * 10000 / 500 = 600, 60.0 FPS. A
// gap over 2000 ms or a frame count that went back yields no new figure but starts a new window;
// unsigned subtraction survives the millisecond counter wrapping.
void osd_measure(OsdMeasure& m, uint32_t now_ms, uint32_t frames) {
    if (m.have) {
        uint32_t dt = now_ms - m.time_ms;
        if (dt < 500) return;
        if (dt <= 2000 && frames >= m.frames)
            m.tenths = static_cast<int>(static_cast<uint64_t>(frames - m.frames) * 10000 / dt);
    }
    m.have = true;
    m.time_ms = now_ms;
    m.frames = frames;
}

// Speed is FPS times frame time as a percentage, rounded: 500 tenths at 20000000 ns gives
// (10000000000 + 50000000) / 100000000 = 100.
uint32_t osd_speed_percent(int fps_tenths, uint64_t frame_ns) {
    if (fps_tenths < 0) fps_tenths = 0;
    return static_cast<uint32_t>((static_cast<uint64_t>(fps_tenths) * frame_ns + 50000000ull) / 100000000ull);
}

std::string osd_title(const std::string& base, const OsdModes& modes, const OsdInputs& in, const OsdMeasure& m) {
    // The base is cut before the suffixes and the whole after them, so suffixes are what the final
    // limit cuts first.
    std::string title = base.substr(0, kOsdBaseTitleLimit);
    if (modes.fps == OSD_TITLE) title += fps_text(m, true);
    if (in.audio_open && modes.underruns == OSD_TITLE) title += format("   [UR %u]", in.underruns);
    if (in.audio_open && modes.overruns == OSD_TITLE) title += format("   [OR %u]", in.overruns);
    if (modes.speed == OSD_TITLE) title += format("   [SP %u%%]", osd_speed_percent(m.tenths, in.frame_ns));
    if (disk_light_shown(modes, in, LIGHT_TITLE)) title += "   [" + disk_text(in.lights, true) + "]";
    if (tape_light_shown(modes, in, LIGHT_TITLE)) title += "   [" + tape_text(in.lights, true) + "]";
    if (title.size() > kOsdTitleLimit) title.resize(kOsdTitleLimit);
    return title;
}

// Lines come in this order, top to bottom: FPS, underruns, overruns, speed, disk, tape.
std::vector<OsdLine> osd_lines(const OsdModes& modes, const OsdInputs& in, const OsdMeasure& m) {
    std::vector<OsdLine> lines;
    auto add = [&](std::string text) {
        lines.emplace_back();
        lines.back().text = std::move(text);
    };
    if (modes.fps == OSD_SCREEN) add(fps_text(m, false));
    if (in.audio_open && modes.underruns == OSD_SCREEN) add(format("UR %u", in.underruns));
    if (in.audio_open && modes.overruns == OSD_SCREEN) add(format("OR %u", in.overruns));
    if (modes.speed == OSD_SCREEN) add(format("SP %u%%", osd_speed_percent(m.tenths, in.frame_ns)));
    const OsdLights& l = in.lights;
    if (disk_light_shown(modes, in, LIGHT_SCREEN)) {
        add(disk_text(l, false));
        // The line just added by add().
        OsdLine& line = lines.back();
        line.light = true;
        // The reading colour only when a disk is in, being read and not being changed; without a
        // disk in, progress and its text stay at OsdLine's defaults.
        line.dot = l.disk_reading && l.disk_inserted && !l.disk_changing ? kDiskReading : kDiskIdle;
        if (l.disk_inserted && !l.disk_changing) {
            line.progress = clamp_percent(l.disk_percent);
            line.extra = format("%u%%", static_cast<unsigned>(line.progress));
        }
    }
    if (tape_light_shown(modes, in, LIGHT_SCREEN)) {
        add(tape_text(l, false));
        OsdLine& line = lines.back();
        line.light = true;
        // 2 recording, 1 playing, anything else stopped; the tape line always gets a bar.
        line.dot = l.tape_state == 2 ? kTapeRecording : l.tape_state == 1 ? kTapePlaying : kTapeStopped;
        line.progress = tape_percent(l);
    }
    return lines;
}

// Mirrors osd_draw_panel: 5 before the text, 15 for the dot, one advance per character, 70 for the
// bar with its 6-pixel gap, the extra text plus its gap, and 4 after.
int osd_line_width(const OsdLine& line) {
    int w = 5 + (line.light ? 15 : 0) + kGlyphAdvance * static_cast<int>(line.text.size());
    if (line.progress >= 0) w += 70;
    if (!line.extra.empty()) w += kGlyphAdvance * static_cast<int>(line.extra.size()) + 6;
    return w + 4;
}

// 16.16 fixed point: a 720-high picture at size 100 gives 1440 * 100 * 65536 / 100000 = 94371,
// about 1.44; never below 24576, 0.375.
uint32_t osd_scale16(int picture_h, int size) {
    uint64_t scale = (static_cast<uint64_t>(picture_h > 0 ? picture_h : 0) + 720) * static_cast<uint64_t>(size) *
                     65536 / 100000;
    return scale < 24576 ? 24576 : static_cast<uint32_t>(scale);  // at least 0.375
}

bool osd_place_panel(const std::vector<OsdLine>& lines, int size, int out_w, int out_h, const Rect& picture,
                     OsdPanel& panel) {
    // Nothing to show or nowhere to show it: false, with the panel untouched.
    if (lines.empty() || picture.h <= 0 || out_w <= 0 || out_h <= 0) return false;
    int widest = 0;
    for (const OsdLine& line : lines) widest = std::max(widest, osd_line_width(line));
    panel.w = widest + 2 * kMargin;
    // Top margin 6, n lines at 21 minus the last 3-pixel gap, and 6 below give n * 21 + 9.
    panel.h = static_cast<int>(lines.size()) * kLineStep + 9;
    panel.scale16 = osd_scale16(picture.h, size);
    // Scaled sizes round up, so the scaled panel is never smaller than its exact size.
    int pw = static_cast<int>((static_cast<uint64_t>(panel.w) * panel.scale16 + 65535) >> 16);
    int ph = static_cast<int>((static_cast<uint64_t>(panel.h) * panel.scale16 + 65535) >> 16);
    int right = out_w - (picture.x + picture.w);
    int below = out_h - (picture.y + picture.h);
    // A free band beside the picture keeps the game in view: left, above,
    // right, below; else over the picture itself.
    if (picture.x >= pw && out_h >= ph)
        panel.region = Rect{0, 0, picture.x, out_h};
    else if (picture.y >= ph && out_w >= pw)
        panel.region = Rect{0, 0, out_w, picture.y};
    else if (right >= pw && out_h >= ph)
        panel.region = Rect{picture.x + picture.w, 0, right, out_h};
    else if (below >= ph && out_w >= pw)
        panel.region = Rect{0, picture.y + picture.h, out_w, below};
    else
        panel.region = picture;
    // The panel sits at the top-left corner of the chosen band, or of the picture when no band
    // fits.
    panel.dest = Rect{panel.region.x, panel.region.y, pw, ph};
    return true;
}

// Draws in unscaled panel units from the margin; each bar is 64 wide with a fill of progress * 64
// / 100, so 50 % fills 32, and fills under 4 pixels get square corners.
void osd_draw_panel(Canvas& c, const std::vector<OsdLine>& lines) {
    int y = kMargin;
    for (const OsdLine& line : lines) {
        int x = kMargin;
        rounded_box(c, x, y, osd_line_width(line), kLineHeight, 4, kLineBack);
        int text_x = x + 5;
        if (line.light) {
            rounded_box(c, x + 5, y + 4, 10, 10, 2, line.dot);
            text_x += 15;
        }
        // The returned end of the text places the bar 6 pixels after it.
        int end = draw_plain_text(c, text_x, y + 2, line.text, kText);
        if (line.progress >= 0) {
            int bar_x = end + 6;
            rounded_box(c, bar_x, y + 5, 64, 8, 2, kBarBack);
            int fill = std::min(line.progress, 100) * 64 / 100;
            if (fill > 0) rounded_box(c, bar_x, y + 5, fill, 8, fill >= 4 ? 2 : 0, kBarFill);
            if (!line.extra.empty()) draw_plain_text(c, bar_x + 64 + 6, y + 2, line.extra, kText);
        }
        y += kLineStep;
    }
}
