#include "video/video_settings.h"

#include <cstdio>

namespace {

VideoSettings g_settings;

void in_range(int& v, int lo, int hi, int fallback) {
    if (v < lo || v > hi) v = fallback;
}

}  // namespace

VideoSettings& video_settings() { return g_settings; }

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
