// The tone stage: colour look, brightness and contrast through three
// 256-entry tables, one job per picture row on the worker pool.
#pragma once
#include <cstdint>

struct ToneTables {
    int look = -1, brightness = -1, contrast = -1;  // what the tables were made for
    bool mono = false;
    uint8_t red[256], green[256], blue[256];
};

// True when look, brightness and contrast leave the picture as it is.
bool tone_is_identity(int look, int brightness, int contrast);
// The look's colour (multiplied in when the look is not 0) and whether it
// turns the picture grey first; the GPU's tone pass takes these.
void tone_look_colour(int look, int& r, int& g, int& b, bool& mono);
void tone_make(ToneTables& t, int look, int brightness, int contrast);
// Applies the tables from `src` to `dst` (may be the same picture).
void tone_apply(const ToneTables& t, const uint32_t* src, uint32_t* dst, int width, int height);
