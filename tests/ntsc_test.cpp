// The NTSC signal filter: flat runs, the dark left edge, S-Video's
// colourless brightness, the black columns, and the folded table against a
// direct model of the signal and its decoding written here in doubles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "video/filters.h"
#include "video/ntsc.h"
#include "video/palette.h"

namespace {

struct Rendered {
    std::unique_ptr<NtscTable> table = std::make_unique<NtscTable>();
    std::vector<uint32_t> out = std::vector<uint32_t>(kNtscOutputWidth * 240);
};

void render(Rendered& r, int variant, const std::vector<uint16_t>& cells) {
    ntsc_build(*r.table, variant);
    ntsc_render(*r.table, cells.data(), nullptr, r.out.data());
}

int channel(uint32_t c, int k) { return static_cast<int>((c >> (16 - 8 * k)) & 255); }

// Brightness of an RGB colour (0-1): the Y of the decoder's YIQ to RGB matrix
// solved back (Cramer's rule).
double luma_of(const double rgb[3]) {
    const double m[3][3] = {{1, 0.946882, 0.623557}, {1, -0.274788, -0.635691}, {1, -1.108545, 1.709007}};
    auto det = [](const double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    double y[3][3];
    for (int i = 0; i < 3; i++) {
        y[i][0] = rgb[i];
        y[i][1] = m[i][1];
        y[i][2] = m[i][2];
    }
    return det(y) / det(m);
}

}  // namespace

// Inside a run of colour 20 hex (grey at the top level, a flat signal of
// 1.0) every variant decodes to exactly white; the leftmost pixels see
// black to their left and are darker.
TEST(Ntsc, FlatWhiteRunAndDarkLeftEdge) {
    std::vector<uint16_t> cells(256 * 240, 0x20);
    Rendered r;
    for (int variant : {kNtscComposite, kNtscSvideo, kNtscRf}) {
        SCOPED_TRACE(variant);
        render(r, variant, cells);
        int not_white = 0;
        for (int y = 0; y < 240; y++)
            for (int x = 8; x < kNtscOutputWidth - 8; x++) not_white += r.out[y * kNtscOutputWidth + x] != 0xFFFFFFFFu;
        EXPECT_EQ(not_white, 0);
        for (int y : {0, 1, 2, 100}) {
            uint32_t edge = r.out[y * kNtscOutputWidth];
            EXPECT_LT(channel(edge, 0) + channel(edge, 1) + channel(edge, 2), 3 * 255) << "row " << y;
        }
    }
}

// In S-Video the brightness carries no colour carrier: in a row of two
// hues side by side (alternating pixels) every sub-pixel has the same
// brightness. In composite the carrier inside the luma window makes it vary.
// The brightness is taken from the table's unclamped sums.
TEST(Ntsc, SvideoBrightnessIgnoresHue) {
    auto table = std::make_unique<NtscTable>();
    auto brightness_spread = [&](int row) {
        double lo = 1e9, hi = -1e9;
        for (int x = 10; x < 20; x++)
            for (int j = 0; j < 4; j++) {
                int ph = (2 * x) % 3;
                auto hue = [&](int px) { return row + (px % 2 ? 0x07 : 0x02); };
                double bgr[3];
                for (int k = 0; k < 3; k++)
                    bgr[k] = ntsc_entry(*table, hue(x - 1), (ph + 1) % 3, 0, j)[k] +
                             ntsc_entry(*table, hue(x), ph, 1, j)[k] + ntsc_entry(*table, hue(x + 1), (ph + 2) % 3, 2, j)[k];
                double rgb[3] = {bgr[2] / 255, bgr[1] / 255, bgr[0] / 255};
                double y = luma_of(rgb);
                lo = std::min(lo, y);
                hi = std::max(hi, y);
            }
        return hi - lo;
    };
    for (int row : {0x00, 0x10, 0x20}) {
        SCOPED_TRACE(row);
        ntsc_build(*table, kNtscSvideo);
        EXPECT_LT(brightness_spread(row), 1e-4);
        ntsc_build(*table, kNtscComposite);
        EXPECT_GT(brightness_spread(row), 0.02);
    }
}

// Columns D, E and F are flat signals; E and F are the black level in every
// row and take no emphasis; D in row 1 is that same black.
TEST(Ntsc, BlackColumnsAreFlat) {
    float ref[12], avg_ref;
    ntsc_signal_cycle(0x0E, ref, avg_ref);
    for (float s : ref) EXPECT_EQ(s, 0.0f);
    for (int index = 0; index < 512; index++) {
        int c = index & 15;
        if (c < 13) continue;
        float s[12], avg;
        ntsc_signal_cycle(index, s, avg);
        if (c == 13 && index >= 64) continue;  // column D takes emphasis
        for (int p = 1; p < 12; p++) EXPECT_EQ(s[p], s[0]) << index;
        if (c >= 14) {
            EXPECT_EQ(s[0], 0.0f) << index;
        }
    }
    float d[12], avg_d;
    ntsc_signal_cycle(0x1D, d, avg_d);
    EXPECT_EQ(d[0], 0.0f);
}

// The table folds a linear decoder: rendering through it must agree within
// 1 with the decoder run directly on the row's signal, for a frame of
// random colour indices (emphasis included) in every variant.
TEST(Ntsc, TableAgreesWithDirectSignalModel) {
    std::vector<uint16_t> cells(256 * 240);
    uint32_t seed = 2024;
    for (uint16_t& c : cells) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<uint16_t>((seed >> 12) & 511);
    }
    const int widths[3] = {12, 4, 16};
    Rendered r;
    for (int variant = 0; variant < 3; variant++) {
        SCOPED_TRACE(variant);
        render(r, variant, cells);
        int w = widths[variant];
        int worst = 0;
        for (int y = 0; y < 240; y += 7) {
            // The row's signal: 8 samples a pixel, continuous carrier phase,
            // black (index 15) beyond both ends.
            auto sample = [&](int n, double* cycle_average) {
                int x = n >= 0 ? n / 8 : -1;
                int k = ((n % 8) + 8) % 8;
                int index = x < 0 || x > 255 ? 15 : cells[y * 256 + x];
                int phase = ((4 * (((2 * x + y) % 3 + 3) % 3) + k) % 12);
                float s[12], avg;
                ntsc_signal_cycle(index, s, avg);
                if (cycle_average) *cycle_average = avg;
                return std::pair<double, int>(s[phase], phase);
            };
            for (int x = 0; x < 256; x++)
                for (int j = 0; j < 4; j++) {
                    int centre = 8 * x + 2 * j + 1;
                    double Y = 0, I = 0, Q = 0;
                    for (int n = centre - w / 2; n < centre + w / 2; n++) {
                        double avg = 0;
                        auto [s, ph] = sample(n, &avg);
                        Y += variant == 1 ? avg : s;
                    }
                    for (int n = centre - 6; n < centre + 6; n++) {
                        auto [s, ph] = sample(n, nullptr);
                        double angle = (120.0 + 30.0 * ph) * M_PI / 180.0;
                        I += std::cos(angle) * s;
                        Q += std::sin(angle) * s;
                    }
                    Y /= w;
                    I *= 2.0 / 15;
                    Q *= 2.0 / 15;
                    double rgb[3] = {Y + 0.946882 * I + 0.623557 * Q, Y - 0.274788 * I - 0.635691 * Q,
                                     Y - 1.108545 * I + 1.709007 * Q};
                    uint32_t got = r.out[y * kNtscOutputWidth + 4 * x + j];
                    for (int k = 0; k < 3; k++) {
                        double v = std::round(rgb[k] * 255);
                        int want = static_cast<int>(v < 0 ? 0 : v > 255 ? 255 : v);
                        int diff = std::abs(want - channel(got, k));
                        if (diff > worst) worst = diff;
                    }
                    EXPECT_EQ(got >> 24, 255u);
                }
        }
        EXPECT_LE(worst, 1);
    }
}

// Arcade RGB picture chips: the signal filters start from the colour the
// chip shows. A colour whose chip entry is the same colour as a standard
// index decodes as that index does, not as its own (scrambled) number.
TEST(Ntsc, ArcadeChipColoursAreMappedToTheirSignal) {
    auto table = std::make_unique<NtscTable>();
    ntsc_build(*table, kNtscComposite);
    // A chip table (9-bit R, G, B levels) that shows white for every index
    // except 0x0F, which shows black, and 0x16, pure red.
    uint16_t chip[64];
    for (uint16_t& c : chip) c = 0x1FF;
    chip[0x0F] = 0;
    chip[0x16] = (7 << 6);  // pure red
    uint16_t remap[512];
    ntsc_rgb_remap(*table, chip, remap);
    float s[12], avg;
    ntsc_signal_cycle(remap[0x05], s, avg);
    EXPECT_GT(avg, 0.9f);  // white shows as a bright grey signal
    ntsc_signal_cycle(remap[0x0F], s, avg);
    EXPECT_LE(avg, 0.0f);  // black shows as black
    int red = remap[0x16];
    EXPECT_TRUE((red & 15) >= 4 && (red & 15) <= 7) << red;  // a red hue column
}
