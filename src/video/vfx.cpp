/*
 * Computes the effect values per pixel or vertex as integers on a 0-256 scale, 256 meaning
 * unchanged: an overlay pixel is its mask weights times the product of column vignette, row
 * vignette and row scanline factor. The fill functions build whole overlays from the same
 * formulas, and the curvature functions map mesh vertices to the screen and screen points back to
 * the flat picture.
 */
#include "video/vfx.h"

#include <cmath>

int vfx_scanline_factor(int y, int h, int scanlines) {
    if (h <= 0) return 256;
    // 240 picture lines over h rows; in 64 bits, as (2y + 1) x 120 x 65536
    // passes 32 bits from 137 rows up.
    int64_t n = (2 * static_cast<int64_t>(y) + 1) * 120 * 65536 / h;
    int64_t f = n % 65536;
    int64_t e = f - 32768;
    // Only the part of each picture line past its middle darkens, more with e. Example: h = 480, y
    // = 1: n = 49152, e = 16384, wv = 182; with scanlines 10 the factor is 256 - 182 x 10 x 64 /
    // 1280 = 165. Row 0 gives e <= 0 and stays 256.
    if (e <= 0) e = 0;
    int64_t wv = e * 256 / 22938;
    if (wv > 256) wv = 256;
    return static_cast<int>(256 - wv * scanlines * 64 / 1280);
}

void vfx_mask_weights(int mask, int x, int y, int w, int h, int weights[3]) {
    weights[0] = weights[1] = weights[2] = 256;
    // Channel c stays 256 and the other two drop to 140; case 1 cycles R, G, B over the columns.
    auto grille = [&](int c) {
        weights[0] = weights[1] = weights[2] = 140;
        weights[c] = 256;
    };
    switch (mask) {
        case 1: grille(x % 3); break;
        case 2:
            // Every fourth row drops entirely to 128, shifted by two rows on every other group of
            // three columns: columns 0-2 darken at row 3, columns 3-5 at row 1.
            if (((y + 2 * ((x / 3) & 1)) & 3) == 3)
                weights[0] = weights[1] = weights[2] = 128;
            else
                grille(x % 3);
            break;
        // The full channel moves one place per row: row 0 has R on columns 0-1, G on 2-3 and B on
        // 4-5, and row 1 starts with G.
        case 3: grille(((x + 3 * y) % 6) / 2); break;
        case 4: {
            // A column darkens when the next one falls in a different 1/256 of the width, possible
            // only from w = 512; at 512 that is every odd column. Rows likewise against 240 from h
            // = 480; a pixel hit by both gets 166 x 166 / 256 = 107.
            bool column = w >= 512 && (static_cast<int64_t>(x) + 1) * 256 / w != static_cast<int64_t>(x) * 256 / w;
            bool row = h >= 480 && (static_cast<int64_t>(y) + 1) * 240 / h != static_cast<int64_t>(y) * 240 / h;
            int v = column ? 166 : 256;
            if (row) v = v * 166 / 256;
            weights[0] = weights[1] = weights[2] = v;
            break;
        }
        default: break;
    }
}

int vfx_vignette_factor(int p, int s, bool on) {
    if (!on || s <= 0) return 256;
    float u = (static_cast<float>(p) + 0.5f) / static_cast<float>(s);
    // The fourth root of 4u(1 - u) is 1 in the middle and falls toward the edges: p = 0 in s = 100
    // gives u = 0.005 and a factor of 96.
    return static_cast<int>(256.0f * std::sqrt(std::sqrt(4.0f * u * (1.0f - u))));
}

namespace {

uint32_t overlay_value(const int m[3], int k) {
    uint32_t out = 0xFF000000u;
    for (int c = 0; c < 3; c++) {
        // m and k can both be 256, so the product can reach 256 and is capped at 255; channel 0
        // goes to bits 16-23.
        int v = m[c] * k >> 8;
        out |= static_cast<uint32_t>(v > 255 ? 255 : v) << (16 - 8 * c);
    }
    return out;
}

}  // namespace

uint32_t vfx_overlay_pixel(int x, int y, int w, int h, int scanlines, int mask, bool vignette) {
    int m[3];
    vfx_mask_weights(mask, x, y, w, h, m);
    // Same multiplications and shifts in the same order as vfx_make_overlay, so one pixel matches
    // the filled overlay exactly.
    int k = ((vfx_vignette_factor(x, w, vignette) * vfx_vignette_factor(y, h, vignette) >> 8) *
             vfx_scanline_factor(y, h, scanlines)) >> 8;
    return overlay_value(m, k);
}

bool vfx_make_overlay(uint32_t* out, int w, int h, int scanlines, int mask, bool vignette, int* column_vignette) {
    if (w <= 0 || h <= 0 || w > kOverlayMaxWidth) return false;
    // Column vignettes are computed once per call, row vignette and scanline factor once per row;
    // only the mask is per pixel.
    for (int x = 0; x < w; x++) column_vignette[x] = vfx_vignette_factor(x, w, vignette);
    for (int y = 0; y < h; y++) {
        int vy = vfx_vignette_factor(y, h, vignette);
        int sf = vfx_scanline_factor(y, h, scanlines);
        uint32_t* row = out + static_cast<int64_t>(y) * w;
        for (int x = 0; x < w; x++) {
            int m[3];
            vfx_mask_weights(mask, x, y, w, h, m);
            row[x] = overlay_value(m, ((column_vignette[x] * vy >> 8) * sf) >> 8);
        }
    }
    return true;
}

const uint32_t* vfx_fill_overlay(OverlayBuffer& b, int w, int h, int scanlines, int mask, bool vignette) {
    if (w <= 0 || h <= 0 || w > kOverlayMaxWidth) return nullptr;
    size_t need = static_cast<size_t>(w) * static_cast<size_t>(h);
    // The pixel buffer only grows, and the work space is made once at the largest width, so any
    // width passing the check fits.
    if (need > b.capacity) {
        b.pixels = std::make_unique<uint32_t[]>(need);
        b.capacity = need;
    }
    if (!b.column_vignette) b.column_vignette = std::make_unique<int[]>(kOverlayMaxWidth);
    vfx_make_overlay(b.pixels.get(), w, h, scanlines, mask, vignette, b.column_vignette.get());
    return b.pixels.get();
}

float vfx_smear_offset(int smoothing, int rect_width) {
    // Example: smoothing 10 on a 1024-pixel-wide rectangle shifts each copy by 4 pixels.
    return static_cast<float>(smoothing) * static_cast<float>(rect_width) / 2560.0f;
}

int vfx_glow_alpha(int glow) {
    // Reaches the 255 cap at glow 20; glow 8 gives 102.
    int a = glow * 51 / 4;
    return a > 255 ? 255 : a;
}

void vfx_curve_vertex(int i, int j, int curvature, float left, float top, float width, float height, float& sx,
                      float& sy) {
    float x = 2.0f * static_cast<float>(i) / kCurveColumns - 1.0f;
    float y = 2.0f * static_cast<float>(j) / kCurveRows - 1.0f;
    float k = static_cast<float>(curvature) * 0.005f;
    // Each coordinate is pulled toward the centre by k times the square of the other, so the
    // centre cross stays straight and corners move most: curvature 20 (k = 0.1) takes corner (1,
    // 1) to (0.9, 0.9).
    float xc = x * (1.0f - k * y * y);
    float yc = y * (1.0f - k * x * x);
    sx = (xc + 1.0f) / 2.0f * width + left;
    sy = (yc + 1.0f) / 2.0f * height + top;
}

void vfx_curve_inverse(float sx, float sy, int curvature, float left, float top, float width, float height,
                       int& px, int& py) {
    px = static_cast<int>(std::floor(sx));
    py = static_cast<int>(std::floor(sy));
    // Without curvature or with an empty rectangle the rounded-down input is the answer.
    if (curvature <= 0 || width <= 0 || height <= 0) return;
    const double k = curvature * 0.005;
    const double x0 = 2.0 * (sx - left) / width - 1.0, y0 = 2.0 * (sy - top) / height - 1.0;
    double x = x0, y = y0;
    // Fixed-point iteration on x0 = x(1 - k y^2), y0 = y(1 - k x^2), the mapping vfx_curve_vertex
    // applies: from (0.9, 0.9) with k = 0.1, x goes 0.979, 0.996, 0.999 toward corner (1, 1).
    for (int round = 0; round < 6; round++) {
        double nx = x0 / (1.0 - k * y * y);
        double ny = y0 / (1.0 - k * x * x);
        x = nx;
        y = ny;
    }
    // Far outside the picture the iteration runs away; such a point is off
    // the picture either way.
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 4 || std::fabs(y) > 4) {
        px = static_cast<int>(left) - 1;
        py = static_cast<int>(top) - 1;
        return;
    }
    px = static_cast<int>(std::floor((x + 1.0) / 2.0 * width + left));
    py = static_cast<int>(std::floor((y + 1.0) / 2.0 * height + top));
}
