// The pooled framework of the edge-directed scalers and their kernels.
// The frame is turned into canonical colour indices with two repeated
// cells on every side, so a kernel reads its neighbourhood without edge
// tests and compares colours as small integers; the rows go out to the
// worker pool in jobs of 8.
#include "video/edge_scalers.h"

#include <memory>

#include "video/palette.h"
#include "video/scaler_prep.h"
#include "video/worker_pool.h"

namespace {

// fill_padded writes columns 0 to 259 and rows 0 to 243 of the padded buffer with this row stride.
constexpr int kPitch = kPaddedWidth;
// 240 rows give 30 jobs.
constexpr int kRowsPerJob = 8;
constexpr uint32_t kAlpha = 0xFF000000u;

// Filled once per frame and read by all workers, with out_pitch equal to 256 * n.
struct EdgeRun {
    int filter;
    int n;
    const ScalerPrep* prep;
    const uint16_t* padded;  // cell (x, y) at (y + 2) * kPitch + x + 2
    uint32_t* out;
    int out_pitch;           // pixels per output row
};

using Kernel = void (*)(const EdgeRun& r, const uint16_t* p, uint32_t* dst);

// Maps a canonical index to its ARGB colour.
inline uint32_t colour_of(const EdgeRun& r, unsigned index) { return r.prep->colour[index]; }

// Mean of two colours on RGB (2xSaI family).
inline uint32_t ip(uint32_t a, uint32_t b) {
    // Masking off each channel's low bit before halving stops carries from crossing channels. The
    // added low bits restore the case where both are odd, so 16 and 19 give 17.
    if (((a ^ b) & 0xFFFFFF) == 0) return a | kAlpha;
    return (((a & 0xFEFEFE) >> 1) + ((b & 0xFEFEFE) >> 1) + (a & b & 0x010101)) | kAlpha;
}

inline uint32_t ipq(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    // Quarters are taken after dropping the low two bits, and y adds back the quarter of those low
    // bits. Channels 3, 3, 3 and 2 give 0 + (11 >> 2) = 2.
    uint32_t x = ((a & 0xFCFCFC) >> 2) + ((b & 0xFCFCFC) >> 2) + ((c & 0xFCFCFC) >> 2) + ((d & 0xFCFCFC) >> 2);
    uint32_t y = (((a & 0x030303) + (b & 0x030303) + (c & 0x030303) + (d & 0x030303)) >> 2) & 0x030303;
    return (x + y) | kAlpha;
}

// dst is the top-left of a 2 x 2 block, and the second row lies out_pitch further on.
inline void put2(const EdgeRun& r, uint32_t* dst, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    dst[0] = a;
    dst[1] = b;
    dst[r.out_pitch] = c;
    dst[r.out_pitch + 1] = d;
}

// ---- SAA5050 smoothing (3 x 3) ----

void kernel_saa5050(const EdgeRun& r, const uint16_t* p, uint32_t* dst) {
    // The cells a to i are the 3 x 3 neighbourhood in reading order, with e as the pixel.
    unsigned a = p[-kPitch - 1], b = p[-kPitch], c = p[-kPitch + 1];
    unsigned d = p[-1], e = p[0], f = p[1];
    unsigned g = p[kPitch - 1], h = p[kPitch], i = p[kPitch + 1];
    // Each quarter of the pixel takes the colour of two matching orthogonal neighbours when they
    // meet diagonally past a corner that neither the pixel nor the corner cell shares. For
    // example, the top-left quarter becomes b when b == d, e != b and a != b.
    unsigned e0 = (b == d && e != b && a != b) ? b : e;
    unsigned e1 = (b == f && e != b && c != b) ? b : e;
    unsigned e2 = (d == h && e != h && g != h) ? h : e;
    unsigned e3 = (f == h && e != h && i != h) ? h : e;
    put2(r, dst, colour_of(r, e0), colour_of(r, e1), colour_of(r, e2), colour_of(r, e3));
}

// ---- 2xSaI (4 x 4) ----

// The vote of one outer pair: -1 when both are `a`, 0 when only x is,
// +1 when both are `b`.
inline int vote(unsigned x, unsigned y, unsigned a, unsigned b) {
    if (x == a && y == a) return -1;
    if (x == a) return 0;
    if (x == b && y == b) return 1;
    return 0;
}

// The neighbourhood spans rows and columns -1 to +2, matching the KernelInfo bounds. A is the
// pixel, B is to its right, C is below it and D is diagonal, and the top-left output is always A.
void kernel_2xsai(const EdgeRun& r, const uint16_t* p, uint32_t* dst) {
    const uint16_t* u = p - kPitch;
    const uint16_t* d1 = p + kPitch;
    const uint16_t* d2 = p + 2 * kPitch;
    unsigned I = u[-1], E = u[0], F = u[1], J = u[2];
    unsigned G = p[-1], A = p[0], B = p[1], K = p[2];
    unsigned H = d1[-1], C = d1[0], D = d1[1], L = d1[2];
    unsigned M = d2[-1], N = d2[0], O = d2[1];
    uint32_t cA = colour_of(r, A), cB = colour_of(r, B), cC = colour_of(r, C), cD = colour_of(r, D);
    uint32_t p1, p2, p3;
    if (A == D && B != C) {
        p1 = ((A == E && B == L) || (A == C && A == F && B != E && B == J)) ? cA : ip(cA, cB);
        p2 = ((A == G && C == O) || (A == B && A == H && G != C && C == M)) ? cA : ip(cA, cC);
        p3 = cA;
    } else if (B == C && A != D) {
        p1 = ((B == F && A == H) || (B == E && B == D && A != F && A == I)) ? cB : ip(cA, cB);
        p2 = ((C == H && A == F) || (C == G && C == D && A != H && A == I)) ? cC : ip(cA, cC);
        p3 = cB;
    } else if (A == D && B == C) {
        if (A == B) {
            p1 = p2 = p3 = cA;
        } else {
            p1 = ip(cA, cB);
            p2 = ip(cA, cC);
            int v = vote(G, E, A, B) + vote(K, F, A, B) + vote(H, N, A, B) + vote(L, O, A, B);
            // A positive sum picks cA, a negative one picks cB, and zero gives the mean of the
            // four.
            p3 = v > 0 ? cA : v < 0 ? cB : ipq(cA, cB, cC, cD);
        }
    } else {
        p3 = ipq(cA, cB, cC, cD);
        if (A == C && A == F && B != E && B == J) p1 = cA;
        else if (B == E && B == D && A != F && A == I) p1 = cB;
        else p1 = ip(cA, cB);
        if (A == B && A == H && G != C && C == M) p2 = cA;
        else if (C == G && C == D && A != H && A == I) p2 = cC;
        else p2 = ip(cA, cC);
    }
    put2(r, dst, cA, p1, p2, p3);
}

// The 4 x 4 names of Super 2xSaI and Super Eagle.
struct Super4 {
    // The fields are the 4 x 4 cells in reading order from row -1 to row +2. c5 is the pixel, c6
    // is to its right, c2 is below it and c3 is diagonal.
    unsigned B0, B1, B2, B3, c4, c5, c6, S2, c1, c2, c3, S1, A0, A1, A2, A3;
};

inline Super4 super4(const uint16_t* p) {
    const uint16_t* u = p - kPitch;
    const uint16_t* d1 = p + kPitch;
    const uint16_t* d2 = p + 2 * kPitch;
    return Super4{u[-1], u[0], u[1], u[2], p[-1], p[0], p[1], p[2], d1[-1], d1[0], d1[1], d1[2], d2[-1], d2[0], d2[1], d2[2]};
}

inline int super_vote(const Super4& s) {
    return vote(s.c1, s.A1, s.c6, s.c5) + vote(s.c4, s.B1, s.c6, s.c5) + vote(s.A2, s.S1, s.c6, s.c5) +
           vote(s.B2, s.S2, s.c6, s.c5);
}

// The outputs go to put2 as a1 top-left, b1 top-right, a2 bottom-left and b2 bottom-right.
void kernel_super2xsai(const EdgeRun& r, const uint16_t* p, uint32_t* dst) {
    Super4 s = super4(p);
    uint32_t k2 = colour_of(r, s.c2), k3 = colour_of(r, s.c3), k5 = colour_of(r, s.c5), k6 = colour_of(r, s.c6);
    uint32_t a1, b1, a2, b2;
    if (s.c2 == s.c6 && s.c5 != s.c3) {
        b1 = b2 = k2;
    } else if (s.c5 == s.c3 && s.c2 != s.c6) {
        b1 = b2 = k5;
    } else if (s.c5 == s.c3 && s.c2 == s.c6 && s.c5 != s.c6) {
        int v = super_vote(s);
        b1 = b2 = v > 0 ? k6 : v < 0 ? k5 : ip(k5, k6);
    } else {
        // Three copies of one colour in ipq give a 3:1 mix.
        if (s.c6 == s.c3 && s.c3 == s.A1 && s.c2 != s.A2 && s.c3 != s.A0) b2 = ipq(k3, k3, k3, k2);
        else if (s.c5 == s.c2 && s.c2 == s.A2 && s.A1 != s.c3 && s.c2 != s.A3) b2 = ipq(k2, k2, k2, k3);
        else b2 = ip(k2, k3);
        if (s.c6 == s.c3 && s.c6 == s.B1 && s.c5 != s.B2 && s.c6 != s.B0) b1 = ipq(k6, k6, k6, k5);
        else if (s.c5 == s.c2 && s.c5 == s.B2 && s.B1 != s.c6 && s.c5 != s.B3) b1 = ipq(k6, k5, k5, k5);
        else b1 = ip(k5, k6);
    }
    if ((s.c5 == s.c3 && s.c2 != s.c6 && s.c4 == s.c5 && s.c5 != s.A2) ||
        (s.c5 == s.c1 && s.c6 == s.c5 && s.c4 != s.c2 && s.c5 != s.A0))
        a2 = ip(k2, k5);
    else
        a2 = k2;
    if ((s.c2 == s.c6 && s.c5 != s.c3 && s.c1 == s.c2 && s.c2 != s.B2) ||
        (s.c4 == s.c2 && s.c3 == s.c2 && s.c1 != s.c5 && s.c2 != s.B0))
        a1 = ip(k2, k5);
    else
        a1 = k5;
    put2(r, dst, a1, b1, a2, b2);
}

void kernel_supereagle(const EdgeRun& r, const uint16_t* p, uint32_t* dst) {
    Super4 s = super4(p);
    uint32_t k2 = colour_of(r, s.c2), k3 = colour_of(r, s.c3), k5 = colour_of(r, s.c5), k6 = colour_of(r, s.c6);
    uint32_t a1, b1, a2, b2;
    if (s.c2 == s.c6 && s.c5 != s.c3) {
        b1 = a2 = k2;
        if ((s.c1 == s.c2 && s.c6 == s.S2) || (s.c2 == s.A1 && s.c6 == s.B2)) {
            // ip(k2, ip(k2, k5)) is three quarters k2 and one quarter k5.
            a1 = ip(k2, ip(k2, k5));
            b2 = ip(k2, ip(k2, k3));
        } else {
            a1 = ip(k5, k6);
            b2 = ip(k2, k3);
        }
    } else if (s.c5 == s.c3 && s.c2 != s.c6) {
        b2 = a1 = k5;
        if ((s.B1 == s.c5 && s.c3 == s.A2) || (s.c4 == s.c5 && s.c3 == s.S1)) {
            b1 = ip(k5, ip(k5, k6));
            a2 = ip(k5, ip(k5, k2));
        } else {
            b1 = ip(k5, k6);
            a2 = ip(k2, k3);
        }
    } else if (s.c5 == s.c3 && s.c2 == s.c6 && s.c5 != s.c6) {
        int v = super_vote(s);
        if (v > 0) {
            b1 = a2 = k2;
            a1 = b2 = ip(k5, k6);
        } else if (v < 0) {
            b2 = a1 = k5;
            b1 = a2 = ip(k5, k6);
        } else {
            b2 = a1 = k5;
            b1 = a2 = k2;
        }
    } else if (s.c2 == s.c5 || s.c3 == s.c6) {
        a1 = k5;
        a2 = k2;
        b1 = k6;
        b2 = k3;
    } else {
        // With no shared colours, each cell mixes 3:1 toward its own colour of the pair.
        uint32_t t = ip(k5, k6);
        a1 = ip(k5, t);
        b1 = ip(k6, t);
        t = ip(k2, k3);
        a2 = ip(k2, t);
        b2 = ip(k3, t);
    }
    // Every cell is forced opaque before it is written.
    put2(r, dst, a1 | kAlpha, b1 | kAlpha, a2 | kAlpha, b2 | kAlpha);
}

// ---- hqNx (3 x 3) ----

inline uint32_t hq_apply(const HqRule& rule, const uint32_t* w) {
    // Red and blue are weighted together in one word and green in another. After the sum is
    // divided by 16, the masks drop whatever spilled outside each channel.
    uint32_t rb = 0, g = 0;
    for (int k = 0; k < 3; k++) {
        uint32_t c = w[rule.neighbour[k]];
        rb += (c & 0xFF00FF) * rule.scaled[k];
        g += (c & 0x00FF00) * rule.scaled[k];
    }
    return (((rb >> 4) & 0xFF00FF) | ((g >> 4) & 0x00FF00)) | kAlpha;
}

template <int N>
void kernel_hq(const EdgeRun& r, const uint16_t* p, uint32_t* dst) {
    const ScalerPrep& prep = *r.prep;
    // Entries 1 to 9 are the 3 x 3 in reading order with 5 as the centre. Entry 0 pads the array
    // so indices match neighbour numbers.
    unsigned idx[10] = {0,
                        p[-kPitch - 1], p[-kPitch], p[-kPitch + 1],
                        p[-1], p[0], p[1],
                        p[kPitch - 1], p[kPitch], p[kPitch + 1]};
    unsigned centre = idx[5];
    int pattern = 0;
    static constexpr int kOrder[8] = {1, 2, 3, 4, 6, 7, 8, 9};
    // Each of the 8 ring cells sets one bit when hq_differ finds it unlike the centre. If only the
    // right neighbour (6) differs, the pattern is 16.
    for (int b = 0; b < 8; b++)
        if (hq_differ(prep, centre, idx[kOrder[b]])) pattern |= 1 << b;
    // Entry 0 is always true, which makes a condition-free rule. Entries 1 to 4 compare the
    // orthogonal pairs around the top-right, bottom-right, bottom-left and top-left corners.
    bool pair[5] = {true, hq_differ(prep, idx[2], idx[6]), hq_differ(prep, idx[6], idx[8]),
                    hq_differ(prep, idx[8], idx[4]), hq_differ(prep, idx[4], idx[2])};
    uint32_t w[10];
    w[0] = 0;  // neighbour 0: black
    for (int k = 1; k < 10; k++) w[k] = prep.colour[idx[k]];
    // Each table gives N * N entries for the pattern, in reading order.
    const HqEntry* entries = N == 2 ? prep.hq.hq2[pattern] : N == 3 ? prep.hq.hq3[pattern] : prep.hq.hq4[pattern];
    for (int sy = 0; sy < N; sy++) {
        for (int sx = 0; sx < N; sx++) {
            const HqEntry& e = entries[sy * N + sx];
            int rule = pair[e.condition] ? e.rule_if : e.rule_else;
            // Rule 0 is the pixel itself, the most common choice.
            dst[sy * r.out_pitch + sx] = rule == 0 ? w[5] : hq_apply(prep.hq.rules[rule], w);
        }
    }
}

// ---- xBR level 2 (5 x 5) ----

enum XbrCell { PE, PI, PH, PF, PG, PC, PD, PB, PA, G5, C4, G0, D0, C1, B1, F4, I4, H5, I5, A0, A1, kXbrCells };
// These are the (dx, dy) of each named cell from PE, reaching two cells out, which is why xBR uses
// bounds of -2 to 2.
constexpr int kXbrOffsets[kXbrCells][2] = {{0, 0},  {1, 1},  {0, 1},  {1, 0},   {-1, 1}, {1, -1}, {-1, 0},
                                           {0, -1}, {-1, -1}, {-1, 2}, {2, -1}, {-2, 1}, {-2, 0}, {1, -2},
                                           {0, -2}, {2, 0},  {2, 1},  {0, 2},   {1, 2},  {-2, -1}, {-1, -2}};

// Each rotation turns every offset a quarter turn with (dx, dy) → (dy, -dx). PF at (1, 0) becomes
// +1, then -kPitch, then -1, then +kPitch, so one corner test serves all four corners.
struct XbrRotations {
    int delta[4][kXbrCells];  // padded-index offsets
    XbrRotations() {
        for (int c = 0; c < kXbrCells; c++) {
            int dx = kXbrOffsets[c][0], dy = kXbrOffsets[c][1];
            for (int rot = 0; rot < 4; rot++) {
                delta[rot][c] = dy * kPitch + dx;
                int ndx = dy, ndy = -dx;
                dx = ndx;
                dy = ndy;
            }
        }
    }
};
const XbrRotations kXbrRot;

// The blend operations move 1/8, 1/4, 1/2, 3/4 or 7/8 of the way to the new colour. Unfilled array
// entries are zero, so they read as OP_END.
enum XbrOp : uint8_t { OP_END, B18, B14, B12, B34, B78, SET, COPY };
struct XbrStep {
    XbrOp op;
    uint8_t slot, from;
};

// Operations per scale (2, 3, 4) and case (0-4).
constexpr XbrStep kXbrOps[3][5][9] = {
    {{{B78, 3, 0}, {B14, 2, 0}, {COPY, 1, 2}},
     {{B34, 3, 0}, {B14, 2, 0}},
     {{B34, 3, 0}, {B14, 1, 0}},
     {{B12, 3, 0}},
     {{B12, 3, 0}}},
    {{{B34, 7, 0}, {B14, 6, 0}, {COPY, 5, 7}, {COPY, 2, 6}, {SET, 8, 0}},
     {{B34, 7, 0}, {B14, 5, 0}, {B14, 6, 0}, {SET, 8, 0}},
     {{B34, 5, 0}, {B14, 7, 0}, {B14, 2, 0}, {SET, 8, 0}},
     {{B78, 8, 0}, {B18, 5, 0}, {B18, 7, 0}},
     {{B12, 8, 0}}},
    {{{B34, 6, 0}, {B14, 7, 0}, {SET, 0, 0}, {SET, 1, 0}, {SET, 2, 0}, {COPY, 5, 7}, {COPY, 3, 7}, {COPY, 4, 6}},
     {{B34, 2, 0}, {B34, 6, 0}, {B14, 5, 0}, {B14, 7, 0}, {SET, 1, 0}, {SET, 0, 0}},
     {{B34, 1, 0}, {B34, 4, 0}, {B14, 5, 0}, {B14, 3, 0}, {SET, 2, 0}, {SET, 0, 0}},
     {{B12, 2, 0}, {B12, 1, 0}, {SET, 0, 0}},
     {{B12, 0, 0}}},
};

// For rotation rot, slot s of a rule lands in block cell slots[s]. In the 3 x 3 table, rotation 2
// reverses the order so that slot 0 becomes cell 8.
constexpr uint8_t kXbrSlots2[4][4] = {{0, 1, 2, 3}, {2, 0, 3, 1}, {3, 2, 1, 0}, {1, 3, 0, 2}};
constexpr uint8_t kXbrSlots3[4][9] = {{0, 1, 2, 3, 4, 5, 6, 7, 8},
                                      {6, 3, 0, 7, 4, 1, 8, 5, 2},
                                      {8, 7, 6, 5, 4, 3, 2, 1, 0},
                                      {2, 5, 8, 1, 4, 7, 0, 3, 6}};
constexpr uint8_t kXbrSlots4[4][16] = {{15, 14, 11, 3, 7, 10, 13, 12, 9, 6, 2, 1, 5, 8, 4, 0},
                                       {3, 7, 2, 0, 1, 6, 11, 15, 10, 5, 4, 8, 9, 14, 13, 12},
                                       {0, 1, 4, 12, 8, 5, 2, 3, 6, 9, 13, 14, 10, 7, 11, 15},
                                       {12, 8, 13, 15, 14, 9, 4, 0, 5, 10, 11, 7, 6, 1, 2, 3}};

inline uint32_t blend_mk(uint32_t a, uint32_t px, uint32_t m, int k) {
    // Computes a + (px - a) * m / 2^k per channel. For a = 16, px = 32, m = 3 and k = 2, that is
    // 16 + 12 = 28.
    uint32_t rb = (((((px & 0xFF00FF) - (a & 0xFF00FF)) * m) >> k) + (a & 0xFF00FF)) & 0xFF00FF;
    uint32_t g = (((((px & 0x00FF00) - (a & 0x00FF00)) * m) >> k) + (a & 0x00FF00)) & 0x00FF00;
    return (rb + g) | kAlpha;
}

inline uint32_t blend_op(XbrOp op, uint32_t a, uint32_t px) {
    switch (op) {
    case B18: return blend_mk(a, px, 1, 3);
    case B14: return blend_mk(a, px, 1, 2);
    case B12: return (((a & 0xFEFEFE) >> 1) + ((px & 0xFEFEFE) >> 1)) | kAlpha;
    case B34: return blend_mk(a, px, 3, 2);
    case B78: return blend_mk(a, px, 7, 3);
    // SET ends up here and takes px unchanged.
    default: return px | kAlpha;
    }
}

template <int N>
void kernel_xbr(const EdgeRun& r, const uint16_t* p, uint32_t* dst) {
    const ScalerPrep& prep = *r.prep;
    const uint16_t* dist = prep.xbr_distance;
    // The distance table is indexed by two canonical indices, with 512 per row.
    auto d = [&](unsigned a, unsigned b) { return static_cast<int>(dist[a * 512 + b]); };
    constexpr int kCells = N * N;
    uint32_t block[kCells];
    uint32_t e_colour = prep.colour[p[0]];
    // The block starts as the pixel's own colour, and each rotation may change only its own corner
    // cells.
    for (int k = 0; k < kCells; k++) block[k] = e_colour;
    for (int rot = 0; rot < 4; rot++) {
        const int* off = kXbrRot.delta[rot];
        unsigned c[kXbrCells];
        for (int k = 0; k < kXbrCells; k++) c[k] = p[off[k]];
        // A corner is skipped when the pixel matches either neighbour bordering it.
        if (c[PE] == c[PH] || c[PE] == c[PF]) continue;
        int e = d(c[PE], c[PC]) + d(c[PE], c[PG]) + d(c[PI], c[H5]) + d(c[PI], c[F4]) + 4 * d(c[PH], c[PF]);
        int i = d(c[PH], c[PD]) + d(c[PH], c[I5]) + d(c[PF], c[I4]) + d(c[PF], c[PB]) + 4 * d(c[PE], c[PI]);
        // e sums distances across one diagonal and i across the other. The corner is blended only
        // when e is no greater.
        if (e > i) continue;
        // px is whichever of PF and PH is closer to PE, with ties going to PF.
        unsigned px_index = d(c[PE], c[PF]) <= d(c[PE], c[PH]) ? c[PF] : c[PH];
        uint32_t px = prep.colour[px_index];
        auto close = [&](int a, int b) { return d(c[a], c[b]) < 155; };
        // Case 4, used when e equals i or no line is found, applies only a half blend at the
        // corner.
        int kase = 4;
        if (e < i) {
            bool line;
            if (N == 3) {
                line = (!close(PF, PB) && !close(PF, PC)) || (!close(PH, PD) && !close(PH, PG)) ||
                       (close(PE, PI) && ((!close(PF, F4) && !close(PF, I4)) || (!close(PH, H5) && !close(PH, I5)))) ||
                       close(PE, PG) || close(PE, PC);
            } else {
                line = (!close(PF, PB) && !close(PH, PD)) || (close(PE, PI) && !close(PF, I4) && !close(PH, I5)) ||
                       close(PE, PG) || close(PE, PC);
            }
            if (line) {
                int ke = d(c[PF], c[PG]), ki = d(c[PH], c[PC]);
                // The smaller distance pair decides the edge slope. ke = 10 and ki = 25 give left
                // but not up, so case 1.
                bool left = 2 * ke <= ki && c[PG] != c[PE] && c[PG] != c[PD];
                bool up = ke >= 2 * ki && c[PC] != c[PE] && c[PC] != c[PB];
                kase = left && up ? 0 : left ? 1 : up ? 2 : 3;
            }
        }
        const uint8_t* slots = N == 2 ? kXbrSlots2[rot] : N == 3 ? kXbrSlots3[rot] : kXbrSlots4[rot];
        // The row of steps is chosen by scale and case, and runs until OP_END.
        for (const XbrStep& s : kXbrOps[N - 2][kase]) {
            if (s.op == OP_END) break;
            uint32_t& cell = block[slots[s.slot]];
            if (s.op == COPY) cell = block[slots[s.from]];
            else cell = blend_op(s.op, cell, px);
        }
    }
    for (int y = 0; y < N; y++)
        for (int x = 0; x < N; x++) dst[y * r.out_pitch + x] = block[y * N + x];
}

struct KernelInfo {
    Kernel kernel;
    int n;
    // lo and hi also bound the square that flat() tests.
    int lo, hi;  // the neighbourhood's rows and columns, relative to the pixel
};

KernelInfo kernel_info(int filter) {
    switch (filter) {
    case 10: return {kernel_saa5050, 2, -1, 1};
    case 11: return {kernel_2xsai, 2, -1, 2};
    case 12: return {kernel_super2xsai, 2, -1, 2};
    case 13: return {kernel_supereagle, 2, -1, 2};
    case 14: return {kernel_hq<2>, 2, -1, 1};
    case 15: return {kernel_hq<3>, 3, -1, 1};
    case 16: return {kernel_hq<4>, 4, -1, 1};
    case 17: return {kernel_xbr<2>, 2, -2, 2};
    case 18: return {kernel_xbr<3>, 3, -2, 2};
    case 19: return {kernel_xbr<4>, 4, -2, 2};
    // Filter 20 is handled outside this table, and any other unlisted filter yields a null kernel.
    default: return {nullptr, 0, 0, 0};
    }
}

struct EdgeJob {
    EdgeRun run;
    KernelInfo info;
};

// Checks the square from lo to hi on both axes, which is 4 x 4 for the 2xSaI family.
inline bool flat(const uint16_t* p, int lo, int hi) {
    uint16_t centre = p[0];
    for (int dy = lo; dy <= hi; dy++) {
        const uint16_t* row = p + dy * kPitch;
        for (int dx = lo; dx <= hi; dx++)
            if (row[dx] != centre) return false;
    }
    return true;
}

void edge_rows(void* context, int job, int) {
    const EdgeJob& j = *static_cast<const EdgeJob*>(context);
    const EdgeRun& r = j.run;
    int n = j.info.n;
    // Each job covers 8 input rows and writes n output rows for each of them.
    for (int y = job * kRowsPerJob; y < (job + 1) * kRowsPerJob; y++) {
        const uint16_t* row = r.padded + (y + 2) * kPitch + 2;
        // For n = 3 and y = 10, the output row starts at 10 * 3 * 768 = 23040.
        uint32_t* out_row = r.out + static_cast<long>(y) * n * r.out_pitch;
        // Groups of 8: a pixel whose whole neighbourhood is its own colour
        // only ever yields that colour, so its block is filled directly.
        for (int x0 = 0; x0 < 256; x0 += 8) {
            for (int x = x0; x < x0 + 8; x++) {
                const uint16_t* p = row + x;
                uint32_t* dst = out_row + x * n;
                if (flat(p, j.info.lo, j.info.hi)) {
                    uint32_t c = r.prep->colour[p[0]];
                    for (int sy = 0; sy < n; sy++)
                        for (int sx = 0; sx < n; sx++) dst[sy * r.out_pitch + sx] = c;
                } else {
                    j.info.kernel(r, p, dst);
                }
            }
        }
    }
}

void fill_padded(const uint16_t* cells, const ScalerPrep& prep, uint16_t* padded) {
    for (int y = 0; y < 240; y++) {
        uint16_t* row = padded + (y + 2) * kPitch;
        // Only the low 9 bits of each cell are used, and they are mapped to canonical indices.
        for (int x = 0; x < 256; x++) row[x + 2] = prep.canonical_index[cells[y * 256 + x] & 511];
        // Columns 0 and 1 copy column 2, and columns 258 and 259 copy column 257.
        row[0] = row[1] = row[2];
        row[258] = row[259] = row[257];
    }
    // Edge rows are copied after the columns so the corners of the padding are filled too.
    for (int x = 0; x < kPitch; x++) {
        padded[x] = padded[kPitch + x] = padded[2 * kPitch + x];
        padded[242 * kPitch + x] = padded[243 * kPitch + x] = padded[241 * kPitch + x];
    }
}

// About 8 MB in all, so it is created on the heap the first time filter 20 is used and then kept.
struct SuperXbrInput {
    uint32_t picture[256 * 240];
    float work[2][512 * 480 * 4];
};

}  // namespace

int edge_scale_factor(int filter) {
    // Filter 20 always doubles the size. For other filters the kernel's n is returned, and 0 for
    // an unknown one.
    if (filter == 20) return 2;
    return kernel_info(filter).n;
}

int edge_scale_with(int filter, const uint16_t* cells, const ScalerPrep& prep, uint32_t* out) {
    if (filter == 20) {
        static std::unique_ptr<SuperXbrInput> in;
        if (!in) in = std::make_unique<SuperXbrInput>();
        // This path bypasses the canonical indices: it looks up colours straight from the low 9
        // bits.
        for (int i = 0; i < 256 * 240; i++) in->picture[i] = prep.colour[cells[i] & 511];
        super_xbr(in->picture, 256, 240, out, in->work[0]);
        return 2;
    }
    KernelInfo info = kernel_info(filter);
    if (!info.kernel) return 0;
    // A static buffer is refilled on every call and read by the workers until parallel_for
    // returns.
    static uint16_t padded[kPaddedWidth * kPaddedHeight];
    fill_padded(cells, prep, padded);
    // The output row holds 256 * n pixels.
    EdgeJob job{EdgeRun{filter, info.n, &prep, padded, out, 256 * info.n}, info};
    parallel_for(edge_rows, &job, 240 / kRowsPerJob);
    return info.n;
}

int edge_scale(int filter, const uint16_t* cells, const ColourTable& table, uint32_t* out) {
    // An unknown filter returns 0 before scaler_prepare is called on the table.
    if (edge_scale_factor(filter) == 0) return 0;
    return edge_scale_with(filter, cells, scaler_prepare(table), out);
}
