// The eleven picture settings in force (filter, effects, tone), as the
// pipeline reads them. Main thread only.
#pragma once

struct VideoSettings {
    int filter = 0;        // FilterId 0-20
    int scanlines = 0;     // 0-20, steps of 5 %
    int mask = 0;          // 0-4
    int curvature = 0;     // 0-20
    int frame_blend = 0;   // 0-1
    int smoothing = 0;     // 0-20, tenths of a pixel
    int glow = 0;          // 0-20
    int vignette = 0;      // 0-1
    int colour_look = 0;   // 0-7
    int brightness = 100;  // 5-200 %
    int contrast = 100;    // 5-200 %
};

constexpr int kVideoSettingCount = 11;

constexpr int kReadyPresetCount = 24;

VideoSettings& video_settings();
// The settings of ready-made preset `id` (0-23; others give preset 0).
VideoSettings ready_preset(int id);
// Each value outside its range takes its default.
void video_settings_validate(VideoSettings& s);
// "%d %d ... %d" (eleven numbers, VELTO_VFSET); false when it does not hold
// eleven numbers. Values out of range take their defaults.
bool video_settings_parse(const char* text, VideoSettings& s);
