#include "video/video_settings.h"

#include <cstdio>

namespace {

VideoSettings g_settings;

// The ready-made looks, in the order of the settings record.
constexpr VideoSettings kReadyPresets[kReadyPresetCount] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 100, 100},      // 0 Off
    {0, 10, 0, 0, 0, 0, 0, 0, 0, 110, 100},     // 1 Scanlines
    {7, 10, 2, 8, 0, 0, 6, 1, 0, 120, 105},     // 2 CRT TV
    {2, 5, 3, 8, 0, 5, 6, 1, 0, 115, 110},      // 3 Commodore monitor
    {1, 5, 2, 8, 0, 10, 12, 1, 0, 115, 100},    // 4 Soft PAL TV
    {2, 15, 1, 8, 0, 0, 6, 1, 0, 135, 110},     // 5 Arcade monitor
    {2, 15, 1, 14, 0, 0, 12, 1, 0, 140, 110},   // 6 Arcade cabinet
    {2, 10, 1, 0, 0, 0, 6, 0, 0, 125, 105},     // 7 Trinitron PVM
    {8, 10, 2, 8, 0, 0, 6, 1, 0, 120, 105},     // 8 S-Video TV
    {9, 5, 2, 14, 0, 5, 12, 1, 0, 115, 95},     // 9 RF TV (antenna)
    {9, 10, 3, 14, 1, 10, 12, 1, 0, 115, 95},   // 10 Old portable TV
    {7, 5, 3, 8, 0, 0, 6, 1, 0, 120, 105},      // 11 Shadow-mask CRT
    {9, 10, 0, 14, 1, 5, 6, 1, 1, 115, 105},    // 12 Black & white TV
    {2, 10, 0, 8, 0, 0, 12, 1, 2, 120, 110},    // 13 Green monitor
    {2, 10, 0, 8, 0, 0, 12, 1, 3, 120, 110},    // 14 Amber monitor
    {0, 0, 4, 0, 1, 0, 0, 0, 0, 115, 100},      // 15 Handheld LCD
    {10, 5, 0, 0, 0, 0, 0, 0, 0, 105, 100},     // 16 Teletext
    {1, 5, 0, 0, 0, 5, 12, 1, 0, 110, 90},      // 17 Projector
    {16, 0, 0, 0, 0, 0, 0, 0, 0, 100, 100},     // 18 Smooth HD
    {20, 0, 0, 0, 0, 0, 6, 0, 0, 100, 105},     // 19 Painted
    {11, 0, 0, 0, 0, 0, 0, 0, 0, 100, 100},     // 20 Soft pixels
    {0, 0, 0, 0, 1, 0, 0, 0, 0, 100, 100},      // 21 Flicker-free
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 110, 130},      // 22 Vivid
    {0, 0, 0, 0, 0, 0, 0, 1, 0, 70, 90},        // 23 Night mode
};

void in_range(int& v, int lo, int hi, int fallback) {
    if (v < lo || v > hi) v = fallback;
}

}  // namespace

VideoSettings& video_settings() { return g_settings; }

VideoSettings ready_preset(int id) { return kReadyPresets[id >= 0 && id < kReadyPresetCount ? id : 0]; }

void video_settings_validate(VideoSettings& s) {
    in_range(s.filter, 0, 20, 0);
    in_range(s.scanlines, 0, 20, 0);
    in_range(s.mask, 0, 4, 0);
    in_range(s.curvature, 0, 20, 0);
    in_range(s.frame_blend, 0, 1, 0);
    in_range(s.smoothing, 0, 20, 0);
    in_range(s.glow, 0, 20, 0);
    in_range(s.vignette, 0, 1, 0);
    in_range(s.colour_look, 0, 7, 0);
    in_range(s.brightness, 5, 200, 100);
    in_range(s.contrast, 5, 200, 100);
}

bool video_settings_parse(const char* text, VideoSettings& s) {
    VideoSettings v;
    if (std::sscanf(text, "%d %d %d %d %d %d %d %d %d %d %d", &v.filter, &v.scanlines, &v.mask, &v.curvature,
                    &v.frame_blend, &v.smoothing, &v.glow, &v.vignette, &v.colour_look, &v.brightness,
                    &v.contrast) != kVideoSettingCount)
        return false;
    video_settings_validate(v);
    s = v;
    return true;
}
