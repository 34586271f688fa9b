/*
 * Turns the 256 x 240 colour-cell picture into ARGB and enlarges ARGB pictures by replication or
 * by the Scale2x, Scale3x and Eagle rules. Each enlarger walks the source once, takes each pixel's
 * 3 x 3 neighbourhood from around() and writes that pixel's whole output block, so a block depends
 * only on source pixels. Two pixels count as equal only when all four bytes match.
 */
#include "video/scalers.h"

#include "video/palette.h"

namespace {

// The 3 x 3 neighbourhood of (x, y), edges repeating:
// a b c / d e f / g h i.
struct Around {
    uint32_t a, b, c, d, e, f, g, h, i;
};

// Clamps the neighbour column and row to the picture, so on the left edge a = b and d = e; with w
// = 1 all three columns are the same pixel. Needs w and h of at least 1.
inline Around around(const uint32_t* src, int w, int h, int x, int y) {
    int xl = x > 0 ? x - 1 : 0, xr = x < w - 1 ? x + 1 : w - 1;
    const uint32_t* up = src + (y > 0 ? y - 1 : 0) * w;
    const uint32_t* mid = src + y * w;
    const uint32_t* down = src + (y < h - 1 ? y + 1 : h - 1) * w;
    return Around{up[xl], up[x], up[xr], mid[xl], mid[x], mid[xr], down[xl], down[x], down[xr]};
}

}  // namespace

void palette_convert(const uint16_t* cells, const ColourTable& table, uint32_t* out) {
    // Alpha is forced to 255 whatever table.at returns in the top byte.
    for (int i = 0; i < 256 * 240; i++) out[i] = table.at(cells[i]) | 0xFF000000u;
}

void replicate_pixels(const uint32_t* src, int w, int h, int k, uint32_t* dst) {
    int ow = w * k;
    for (int y = 0; y < h; y++) {
        uint32_t* row = dst + static_cast<long>(y) * k * ow;
        for (int x = 0; x < w; x++)
            for (int j = 0; j < k; j++) row[x * k + j] = src[y * w + x];
        // The block's first output row is built pixel by pixel, then copied into the other k - 1
        // rows; with k = 1 this loop does nothing.
        for (int r = 1; r < k; r++)
            for (int x = 0; x < ow; x++) row[r * ow + x] = row[x];
    }
}

void scale2x(const uint32_t* src, int w, int h, uint32_t* dst) {
    int ow = 2 * w;
    for (int y = 0; y < h; y++) {
        uint32_t* r0 = dst + static_cast<long>(2 * y) * ow;
        uint32_t* r1 = r0 + ow;
        for (int x = 0; x < w; x++) {
            Around n = around(src, w, h, x, y);
            uint32_t e0 = n.e, e1 = n.e, e2 = n.e, e3 = n.e;
            // Corners change only when e is on neither a vertical nor a horizontal run. Example: b
            // = d = X, with f and h different from X and from each other: only the top-left
            // becomes X.
            if (n.b != n.h && n.d != n.f) {
                if (n.d == n.b) e0 = n.d;
                if (n.b == n.f) e1 = n.f;
                if (n.d == n.h) e2 = n.d;
                if (n.h == n.f) e3 = n.f;
            }
            r0[2 * x] = e0;
            r0[2 * x + 1] = e1;
            r1[2 * x] = e2;
            r1[2 * x + 1] = e3;
        }
    }
}

void scale3x(const uint32_t* src, int w, int h, uint32_t* dst) {
    int ow = 3 * w;
    for (int y = 0; y < h; y++) {
        uint32_t* r0 = dst + static_cast<long>(3 * y) * ow;
        uint32_t* r1 = r0 + ow;
        uint32_t* r2 = r1 + ow;
        for (int x = 0; x < w; x++) {
            Around n = around(src, w, h, x, y);
            uint32_t c[9] = {n.e, n.e, n.e, n.e, n.e, n.e, n.e, n.e, n.e};
            if (n.b != n.h && n.d != n.f) {
                bool db = n.d == n.b, bf = n.b == n.f, dh = n.d == n.h, hf = n.h == n.f;
                if (db) c[0] = n.d;
                if (bf) c[2] = n.f;
                if (dh) c[6] = n.d;
                if (hf) c[8] = n.f;
                // Corners follow the scale2x rule; an edge cell takes its neighbour only when a
                // matching pair meets a diagonal unlike e, e.g. the top cell becomes b when d == b
                // and c differs from e.
                if ((db && n.e != n.c) || (bf && n.e != n.a)) c[1] = n.b;
                if ((db && n.e != n.g) || (dh && n.e != n.a)) c[3] = n.d;
                if ((bf && n.e != n.i) || (hf && n.e != n.c)) c[5] = n.f;
                if ((dh && n.e != n.i) || (hf && n.e != n.g)) c[7] = n.h;
            }
            for (int k = 0; k < 3; k++) {
                r0[3 * x + k] = c[k];
                r1[3 * x + k] = c[3 + k];
                r2[3 * x + k] = c[6 + k];
            }
        }
    }
}

void eagle2x(const uint32_t* src, int w, int h, uint32_t* dst) {
    int ow = 2 * w;
    for (int y = 0; y < h; y++) {
        uint32_t* r0 = dst + static_cast<long>(2 * y) * ow;
        uint32_t* r1 = r0 + ow;
        for (int x = 0; x < w; x++) {
            Around n = around(src, w, h, x, y);
            // There is no gate here: each corner takes the diagonal neighbour when it equals both
            // neighbours beside it, so a centre pixel ringed by one other colour X yields a block
            // that is all X.
            r0[2 * x] = (n.a == n.b && n.a == n.d) ? n.a : n.e;
            r0[2 * x + 1] = (n.c == n.b && n.c == n.f) ? n.c : n.e;
            r1[2 * x] = (n.g == n.d && n.g == n.h) ? n.g : n.e;
            r1[2 * x + 1] = (n.i == n.f && n.i == n.h) ? n.i : n.e;
        }
    }
}
