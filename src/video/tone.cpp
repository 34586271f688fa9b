/*
 * Builds three 256-entry lookup tables from a look, a brightness and a contrast, then runs every
 * pixel of a picture through them, one row per worker job. tone_make must fill the tables before
 * tone_apply reads them; looks outside 0-7 fall back to look 0.
 */
#include "video/tone.h"

#include "video/worker_pool.h"

namespace {

struct Look {
    int r, g, b;
    bool mono;
};

constexpr Look kLooks[8] = {
    {255, 255, 255, false}, {255, 255, 255, true}, {64, 255, 80, true},   {255, 176, 0, true},
    {255, 222, 172, true},  {226, 238, 255, true}, {255, 238, 208, false}, {218, 236, 255, false},
};

struct ToneJob {
    const ToneTables* t;
    const uint32_t* src;
    uint32_t* dst;
    int width;
};

void tone_row(void* context, int y, int) {
    const ToneJob& j = *static_cast<const ToneJob*>(context);
    const ToneTables& t = *j.t;
    const uint32_t* s = j.src + static_cast<long>(y) * j.width;
    uint32_t* d = j.dst + static_cast<long>(y) * j.width;
    for (int x = 0; x < j.width; x++) {
        uint32_t c = s[x];
        unsigned r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
        // The weights add up to 256, so white stays 255 after the shift; the grey value then goes
        // through all three tables.
        if (t.mono) r = g = b = (29 * b + 150 * g + 77 * r) >> 8;
        d[x] = 0xFF000000u | (uint32_t{t.red[r]} << 16) | (uint32_t{t.green[g]} << 8) | t.blue[b];
    }
}

}  // namespace

void tone_look_colour(int look, int& r, int& g, int& b, bool& mono) {
    const Look& l = kLooks[look >= 0 && look <= 7 ? look : 0];
    r = l.r;
    g = l.g;
    b = l.b;
    mono = l.mono;
}

bool tone_is_identity(int look, int brightness, int contrast) {
    return look == 0 && brightness == 100 && contrast == 100;
}

void tone_make(ToneTables& t, int look, int brightness, int contrast) {
    if (look < 0 || look > 7) look = 0;
    const Look& l = kLooks[look];
    for (int i = 0; i < 256; i++) {
        // Contrast scales the distance from 128 and brightness the result, both as percentages,
        // with integer division rounding toward zero. Example: contrast 150, brightness 100: i =
        // 200 gives 72 x 150 / 100 + 128 = 236, i = 0 gives -64, clamped to 0. At 100 and 100
        // every v equals i.
        int v = ((i - 128) * contrast / 100 + 128) * brightness / 100;
        v = v < 0 ? 0 : v > 255 ? 255 : v;
        if (look == 0) {
            t.red[i] = t.green[i] = t.blue[i] = static_cast<uint8_t>(v);
        } else {
            // A non-zero look scales v by its channel value over 256: channel value 176 with v =
            // 255 gives 44880 >> 8 = 175.
            t.red[i] = static_cast<uint8_t>((l.r * v) >> 8);
            t.green[i] = static_cast<uint8_t>((l.g * v) >> 8);
            t.blue[i] = static_cast<uint8_t>((l.b * v) >> 8);
        }
    }
    t.mono = l.mono;
    t.look = look;
    t.brightness = brightness;
    t.contrast = contrast;
}

void tone_apply(const ToneTables& t, const uint32_t* src, uint32_t* dst, int width, int height) {
    ToneJob job{&t, src, dst, width};
    // Each row job reads a pixel before writing the same index and touches no other row, which is
    // why src and dst may be one picture.
    parallel_for(tone_row, &job, height);
}
