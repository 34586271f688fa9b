#include "video/ntsc.h"

#include <cmath>

namespace {

// Low and high signal levels of the four brightness rows, normalised.
constexpr float kLevels[4][2] = {{-0.117f, 0.399f}, {0.0f, 0.684f}, {0.308f, 1.0f}, {0.715f, 1.0f}};
constexpr float kEmphasis = 0.746f;
constexpr int kLumaWidth[3] = {12, 4, 16};
constexpr float kChromaScale = 0.13333333f;  // 2/15

// Carrier at phase p: cos and sin of 120 + 30 p degrees.
constexpr float kCos[12] = {-0.5f, -0.866025f, -1.0f, -0.866025f, -0.5f, 0.0f,
                            0.5f,  0.866025f,  1.0f,  0.866025f,  0.5f,  0.0f};
constexpr float kSin[12] = {0.866025f, 0.5f,  0.0f, -0.5f,     -0.866025f, -1.0f,
                            -0.866025f, -0.5f, 0.0f, 0.5f,      0.866025f,  1.0f};

// Nearest whole number, ties to even, saturated to 0-255. Clamping first
// gives the same result, and adding 1.5 x 2^23 leaves the float's rounding
// (the default, to nearest even) to do the rest without a library call.
inline uint32_t to_byte(float v) {
    v = v < 0.0f ? 0.0f : v > 255.0f ? 255.0f : v;
    float shifted = v + 12582912.0f;
    return static_cast<uint32_t>(static_cast<int>(shifted - 12582912.0f));
}

}  // namespace

void ntsc_signal_cycle(int index, float samples[12], float& average) {
    int b = index & 511;
    int c = b & 15, l = (b >> 4) & 3, e = b >> 6;
    if (c >= 14) l = 1;  // the black columns
    float lo = kLevels[l][0], hi = kLevels[l][1];
    if (c == 0) lo = hi;
    if (c >= 13) hi = lo;
    float sum = 0;
    for (int p = 0; p < 12; p++) {
        float s = (c + p) % 12 < 6 ? hi : lo;
        if (c < 14) {
            bool dim = ((e & 1) && p % 12 < 6) || ((e & 2) && (p + 4) % 12 < 6) || ((e & 4) && (p + 8) % 12 < 6);
            if (dim) s *= kEmphasis;
        }
        samples[p] = s;
        sum += s;
    }
    average = sum / 12;
}

void ntsc_build(NtscTable& table, int variant) {
    if (variant < 0 || variant > 2) variant = kNtscComposite;
    const int w = kLumaWidth[variant];
    for (int b = 0; b < 512; b++) {
        float sig[12], avg;
        ntsc_signal_cycle(b, sig, avg);
        for (int ph = 0; ph < 3; ph++)
            for (int r = 0; r < 3; r++)
                for (int j = 0; j < 4; j++) {
                    int centre = 2 * j + 1;
                    float y = 0, i = 0, q = 0;
                    for (int k = 0; k < 8; k++) {
                        int pos = (r - 1) * 8 + k;
                        int phase = (4 * ph + k) % 12;
                        float s = sig[phase];
                        if (pos >= centre - w / 2 && pos < centre + w / 2) y += variant == kNtscSvideo ? avg : s;
                        if (pos >= centre - 6 && pos < centre + 6) {
                            i += kCos[phase] * s;
                            q += kSin[phase] * s;
                        }
                    }
                    y /= static_cast<float>(w);
                    i *= kChromaScale;
                    q *= kChromaScale;
                    float* out = table.entry[b][ph * 12 + r * 4 + j];
                    out[0] = (y - 1.108545f * i + 1.709007f * q) * 255.0f;
                    out[1] = (y - 0.274788f * i - 0.635691f * q) * 255.0f;
                    out[2] = (y + 0.946882f * i + 0.623557f * q) * 255.0f;
                    out[3] = 0;
                }
    }
    table.variant = variant;
}

void ntsc_render(const NtscTable& t, const uint16_t* cells, const uint16_t* remap, uint32_t* out) {
    auto cell = [&](int v) { return remap ? remap[v & 511] : static_cast<uint16_t>(v & 511); };
    for (int y = 0; y < 240; y++) {
        const uint16_t* row = cells + y * 256;
        uint32_t* dst = out + y * kNtscOutputWidth;
        for (int x = 0; x < 256; x++) {
            int ph = (2 * x + y) % 3;
            int left = x > 0 ? cell(row[x - 1]) : 15;
            int centre = cell(row[x]);
            int right = x < 255 ? cell(row[x + 1]) : 15;
            const float* a = t.entry[left][((ph + 1) % 3) * 12];
            const float* m = t.entry[centre][ph * 12 + 4];
            const float* z = t.entry[right][((ph + 2) % 3) * 12 + 8];
            // The four sub-pixels' B, G, R, 0 lie side by side in each entry row.
            float sum[16];
            for (int k = 0; k < 16; k++) sum[k] = a[k] + m[k] + z[k];
            for (int j = 0; j < 4; j++)
                dst[4 * x + j] = 0xFF000000u | (to_byte(sum[4 * j + 2]) << 16) | (to_byte(sum[4 * j + 1]) << 8) |
                                 to_byte(sum[4 * j]);
        }
    }
}

void ntsc_rgb_remap(const NtscTable& t, const uint16_t* rgb_table, uint16_t remap[512]) {
    // The flat colour each standard index decodes to: a run of it, averaged
    // over the phases and sub-pixels.
    float flat[64][3];
    for (int c = 0; c < 64; c++) {
        float sum[3] = {0, 0, 0};
        for (int ph = 0; ph < 3; ph++)
            for (int j = 0; j < 4; j++)
                for (int ch = 0; ch < 3; ch++)
                    sum[ch] += ntsc_entry(t, c, (ph + 1) % 3, 0, j)[ch] + ntsc_entry(t, c, ph, 1, j)[ch] +
                               ntsc_entry(t, c, (ph + 2) % 3, 2, j)[ch];
        for (int ch = 0; ch < 3; ch++) flat[c][ch] = sum[ch] / 12.0f;
    }
    for (int v = 0; v < 512; v++) {
        unsigned word = rgb_table[v & 63];
        unsigned e = static_cast<unsigned>(v) >> 6;
        float rgb[3] = {static_cast<float>(((word >> 6) & 7) * 255 / 7), static_cast<float>(((word >> 3) & 7) * 255 / 7),
                        static_cast<float>((word & 7) * 255 / 7)};
        if (e & 1) rgb[0] = 255;
        if (e & 2) rgb[1] = 255;
        if (e & 4) rgb[2] = 255;
        int best = 15;
        float best_d = 1e30f;
        for (int c = 0; c < 64; c++) {
            // Table entries are B, G, R.
            float dr = flat[c][2] - rgb[0], dg = flat[c][1] - rgb[1], db = flat[c][0] - rgb[2];
            float d = dr * dr + dg * dg + db * db;
            if (d < best_d) {
                best_d = d;
                best = c;
            }
        }
        // The chip's emphasis already went into its colour: the signal's
        // own emphasis is not applied again.
        remap[v] = static_cast<uint16_t>(best);
    }
}
