// Super xBR: three passes in single precision over (B, G, R, Y) pixels.
// Pass 1 fills the bottom-right cell of every 2 x 2 block from the source's
// diagonals, pass 2 the two remaining cells from pass 1's picture along the
// axes, pass 3 refines every pixel again. Each pass reads one picture and
// writes another, so the rows can go to the workers in any order and the
// output does not depend on the thread count.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "video/edge_scalers.h"
#include "video/worker_pool.h"

namespace {

struct Weights {
    float w[6];
    float wa, wb;
};

float from_bits(uint32_t bits) {
    float f;
    static_assert(sizeof f == sizeof bits);
    __builtin_memcpy(&f, &bits, sizeof f);
    return f;
}

const Weights kPass1 = {{2, 1, -1, 4, -1, 1}, from_bits(0xBE04BE83), from_bits(0x3F212FA1)};
const Weights kPass2 = {{2, 0, 0, 0, 0, 0}, from_bits(0xBE334507), from_bits(0x3F2CD142)};

inline float luma(float r, float g, float b) {
    return static_cast<float>(0.2126 * r + 0.7152 * g + 0.0722 * b);
}

inline void set_pixel(float* px, float b, float g, float r) {
    px[0] = b;
    px[1] = g;
    px[2] = r;
    px[3] = luma(r, g, b);
}

// The anti-ringing clamp pins a cell when the four middle samples agree:
// the result is that colour whatever the edge measures say.
inline bool pinned(const float* const* m, float* out) {
    const float *m5 = m[5], *m6 = m[6], *m9 = m[9], *m10 = m[10];
    if (m5[0] == m6[0] && m5[1] == m6[1] && m5[2] == m6[2] && m5[0] == m9[0] && m5[1] == m9[1] && m5[2] == m9[2] &&
        m5[0] == m10[0] && m5[1] == m10[1] && m5[2] == m10[2]) {
        for (int c = 0; c < 4; c++) out[c] = m5[c];
        return true;
    }
    return false;
}

// The new value of a cell from 16 samples (pointers to B, G, R, Y).
void compute(const float* const* m, const Weights& wt, float* out) {
    float y[16];
    for (int k = 0; k < 16; k++) y[k] = m[k][3];
    const float* W = wt.w;
    float dw1 = W[0] * (std::fabs(y[2] - y[5]) + std::fabs(y[5] - y[8]) + std::fabs(y[7] - y[10]) + std::fabs(y[10] - y[13])) +
                W[1] * (std::fabs(y[3] - y[6]) + std::fabs(y[9] - y[12])) +
                W[2] * (std::fabs(y[3] - y[9]) + std::fabs(y[6] - y[12])) + W[3] * std::fabs(y[6] - y[9]) +
                W[4] * (std::fabs(y[2] - y[8]) + std::fabs(y[7] - y[13])) +
                W[5] * (std::fabs(y[1] - y[4]) + std::fabs(y[11] - y[14]));
    float dw2 = W[0] * (std::fabs(y[1] - y[6]) + std::fabs(y[6] - y[11]) + std::fabs(y[4] - y[9]) + std::fabs(y[9] - y[14])) +
                W[1] * (std::fabs(y[0] - y[5]) + std::fabs(y[10] - y[15])) +
                W[2] * (std::fabs(y[0] - y[10]) + std::fabs(y[5] - y[15])) + W[3] * std::fabs(y[5] - y[10]) +
                W[4] * (std::fabs(y[4] - y[14]) + std::fabs(y[1] - y[11])) +
                W[5] * (std::fabs(y[2] - y[7]) + std::fabs(y[8] - y[13]));
    bool first = dw1 - dw2 > 0;
    float v[3];
    for (int ch = 0; ch < 3; ch++) {
        float a = first ? m[0][ch] + m[15][ch] : m[3][ch] + m[12][ch];
        float b = first ? m[5][ch] + m[10][ch] : m[6][ch] + m[9][ch];
        float x = a * wt.wa + b * wt.wb;
        float lo = std::min(std::min(m[5][ch], m[6][ch]), std::min(m[9][ch], m[10][ch]));
        float hi = std::max(std::max(m[5][ch], m[6][ch]), std::max(m[9][ch], m[10][ch]));
        x = std::clamp(x, lo, hi);
        x = std::ceil(x);
        v[ch] = std::clamp(x, 0.0f, 255.0f);
    }
    set_pixel(out, v[0], v[1], v[2]);
}

struct Pass {
    const float* in;
    int in_w, in_h;
    float* out;  // (2w x 2h) x 4 for passes 1-2
    uint32_t* argb;
    int w, h;    // source size
};

inline const float* sample(const float* pic, int w, int h, int x, int y) {
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    return pic + (static_cast<long>(y) * w + x) * 4;
}

// Reads the middle samples first: most cells are pinned by them and need
// neither the outer twelve nor the edge measures.
template <typename Position>
void cell(const float* pic, int w, int h, Position at, const Weights& wt, float* out) {
    const float* m[16];
    for (int k : {5, 6, 9, 10}) {
        int x, y;
        at(k >> 2, k & 3, x, y);
        m[k] = sample(pic, w, h, x, y);
    }
    if (pinned(m, out)) return;
    for (int k : {0, 1, 2, 3, 4, 7, 8, 11, 12, 13, 14, 15}) {
        int x, y;
        at(k >> 2, k & 3, x, y);
        m[k] = sample(pic, w, h, x, y);
    }
    compute(m, wt, out);
}

// Pass 1: source (w x h) to 2w x 2h.
void pass1_row(void* context, int y, int) {
    const Pass& p = *static_cast<const Pass*>(context);
    int ow = 2 * p.w;
    for (int x = 0; x < p.w; x++) {
        const float* s = sample(p.in, p.w, p.h, x, y);
        float* tl = p.out + (static_cast<long>(2 * y) * ow + 2 * x) * 4;
        float* bl = tl + ow * 4;
        for (int c = 0; c < 4; c++) tl[c] = tl[4 + c] = bl[c] = s[c];
        cell(p.in, p.w, p.h, [&](int i, int j, int& sx, int& sy) { sx = x + i - 1; sy = y + j - 1; }, kPass1, bl + 4);
    }
}

// Pass 2: the top-right and bottom-left cells, read from pass 1's picture.
void pass2_row(void* context, int row, int) {
    const Pass& p = *static_cast<const Pass*>(context);
    int ow = 2 * p.w, oh = 2 * p.h;
    int y = row;
    for (int x = 0; x < ow; x++) {
        float* dst = p.out + (static_cast<long>(y) * ow + x) * 4;
        const float* src = p.in + (static_cast<long>(y) * ow + x) * 4;
        bool top_right = (x & 1) && !(y & 1), bottom_left = !(x & 1) && (y & 1);
        if (top_right) {
            cell(p.in, ow, oh, [&](int sx, int sy, int& px, int& py) { px = x - 1 + sx + sy; py = y + sx - sy; }, kPass2,
                 dst);
        } else if (bottom_left) {
            cell(p.in, ow, oh, [&](int sx, int sy, int& px, int& py) { px = x + sx + sy - 1; py = y - 1 + sx - sy + 1; },
                 kPass2, dst);
        } else {
            for (int c = 0; c < 4; c++) dst[c] = src[c];
        }
    }
}

// Pass 3: every pixel again, written as ARGB.
void pass3_row(void* context, int y, int) {
    const Pass& p = *static_cast<const Pass*>(context);
    int ow = 2 * p.w, oh = 2 * p.h;
    for (int x = 0; x < ow; x++) {
        float v[4];
        cell(p.in, ow, oh, [&](int i, int j, int& sx, int& sy) { sx = x + i - 2; sy = y + j - 2; }, kPass1, v);
        p.argb[static_cast<long>(y) * ow + x] = 0xFF000000u | (static_cast<uint32_t>(v[2]) << 16) |
                                                 (static_cast<uint32_t>(v[1]) << 8) | static_cast<uint32_t>(v[0]);
    }
}

}  // namespace

void super_xbr(const uint32_t* src, int w, int h, uint32_t* out, float* work) {
    int ow = 2 * w, oh = 2 * h;
    float* a = work;                                 // source, then pass 2
    float* b = work + static_cast<long>(ow) * oh * 4; // pass 1
    // The source as floats at the start of `a` (pass 1 reads it, writes b).
    for (long i = 0; i < static_cast<long>(w) * h; i++) {
        uint32_t c = src[i];
        set_pixel(a + i * 4, static_cast<float>(c & 255), static_cast<float>((c >> 8) & 255),
                  static_cast<float>((c >> 16) & 255));
    }
    Pass p1{a, w, h, b, nullptr, w, h};
    parallel_for(pass1_row, &p1, h);
    Pass p2{b, ow, oh, a, nullptr, w, h};
    parallel_for(pass2_row, &p2, oh);
    Pass p3{a, ow, oh, nullptr, out, w, h};
    parallel_for(pass3_row, &p3, oh);
}
