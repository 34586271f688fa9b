// The hqNx tables are generated here rather than written out. The
// algorithm's published description: each of the eight neighbours of a
// pixel is marked "different" when its YUV distance passes the
// thresholds; the 256 resulting patterns pick, for every sub-pixel of the
// enlarged block, a weighted mix of the centre and the neighbours nearest
// that sub-pixel, and where the two edge neighbours of a corner are both
// different the choice further depends on whether those two differ from
// each other (a diagonal edge through the corner, or the corner of the
// centre's own shape). The generator applies that case analysis to every
// sub-pixel by its place in the block:
//   - the centre sub-pixel of hq3x is always the pixel;
//   - a sub-pixel in the middle of a side looks at the side neighbour S and
//     the two corners beside it: S different and a diagonal edge running
//     into S on one side bends the edge by a quarter of S, else sharp;
//   - a corner sub-pixel, with edge neighbours H and V and corner C:
//       H and V both different: a diagonal edge (H like V) mixes H and V in
//       by how far the sub-pixel lies towards the corner; a corner of the
//       centre's shape (H unlike V) keeps the pixel, softened towards C
//       when C is different too;
//       one of H and V different: a straight edge, kept sharp;
//       neither: a different C (a lone diagonal touch) softens the
//       outermost sub-pixels a little.
// The stated rules keep their numbers: 0 w5; 1 (3 w5 + w1) / 4; 4
// (2 w5 + w4 + w2) / 4; 7 (5 w5 + 2 w2 + w4) / 8; 9 (6 w5 + w4 + w2) / 8;
// 10 (2 w5 + 3 w4 + 3 w2) / 8; 11 (14 w5 + w4 + w2) / 16. Rules the
// generator needs in other orientations are added after them.
#include "video/hq_tables.h"

#include <cstdlib>

namespace {

struct Builder {
    HqTables& t;
    bool used[kHqRuleCount] = {};

    void put(int index, int n0, int w0, int n1, int w1, int n2, int w2, int shift) {
        HqRule& r = t.rules[index];
        r.neighbour[0] = static_cast<uint8_t>(n0);
        r.neighbour[1] = static_cast<uint8_t>(n1);
        r.neighbour[2] = static_cast<uint8_t>(n2);
        r.weight[0] = static_cast<uint8_t>(w0);
        r.weight[1] = static_cast<uint8_t>(w1);
        r.weight[2] = static_cast<uint8_t>(w2);
        r.shift = static_cast<uint8_t>(shift);
        r.spare = 0;
        for (int k = 0; k < 3; k++) r.scaled[k] = static_cast<uint8_t>(r.weight[k] << (4 - shift));
        used[index] = true;
        if (index >= t.rule_count) t.rule_count = index + 1;
    }

    // The index of the rule, added in the first free slot when new.
    int rule(int n0, int w0, int n1, int w1, int n2, int w2, int shift) {
        for (int i = 0; i < kHqRuleCount; i++) {
            if (!used[i]) continue;
            const HqRule& r = t.rules[i];
            if (r.shift == shift && r.neighbour[0] == n0 && r.weight[0] == w0 && r.neighbour[1] == n1 &&
                r.weight[1] == w1 && r.neighbour[2] == n2 && r.weight[2] == w2)
                return i;
        }
        for (int i = 0; i < kHqRuleCount; i++) {
            if (!used[i]) {
                put(i, n0, w0, n1, w1, n2, w2, shift);
                return i;
            }
        }
        std::abort();  // the rule list is a fixed size; the generator stays inside it
    }
};

// Bit of a neighbour (1-9, not 5) in the pattern.
int pattern_bit(int neighbour) { return neighbour < 5 ? neighbour - 1 : neighbour - 2; }

// The condition number of an edge-neighbour pair.
int pair_condition(int a, int b) {
    auto is = [&](int x, int y) { return (a == x && b == y) || (a == y && b == x); };
    if (is(2, 6)) return 1;
    if (is(6, 8)) return 2;
    if (is(8, 4)) return 3;
    return 4;  // 4 and 2
}

HqEntry entry(int condition, int rule_if, int rule_else) {
    return HqEntry{static_cast<uint8_t>(condition), static_cast<uint8_t>(rule_if), static_cast<uint8_t>(rule_else), 0};
}

HqEntry sub_pixel(Builder& b, int n, int sx, int sy, int pattern) {
    auto differs = [&](int neighbour) { return (pattern >> pattern_bit(neighbour)) & 1; };
    // Position of the sub-pixel's centre, in source pixels from the centre.
    int u2 = 2 * sx + 1 - n, v2 = 2 * sy + 1 - n;  // in units of 1 / (2n)
    if (u2 == 0 && v2 == 0) return entry(0, 0, 0);
    if (u2 == 0 || v2 == 0) {
        int s, p1, p2;
        if (v2 < 0) { s = 2; p1 = 4; p2 = 6; }
        else if (v2 > 0) { s = 8; p1 = 4; p2 = 6; }
        else if (u2 < 0) { s = 4; p1 = 2; p2 = 8; }
        else { s = 6; p1 = 2; p2 = 8; }
        if (!differs(s)) return entry(0, 0, 0);
        int bend = b.rule(5, 3, s, 1, 0, 0, 2);
        if (differs(p1)) return entry(pair_condition(p1, s), 0, bend);
        if (differs(p2)) return entry(pair_condition(s, p2), 0, bend);
        return entry(0, 0, 0);
    }
    int h = u2 < 0 ? 4 : 6, v = v2 < 0 ? 2 : 8;
    int c = (v == 2 ? 0 : 6) + (h == 4 ? 1 : 3);
    // How far towards the corner: 2n (|u| + |v|) against its largest value.
    int reach = std::abs(u2) + std::abs(v2), most = 2 * (n - 1);
    bool outermost = reach == most, middle = !outermost && 5 * reach >= 3 * most;
    int soften = 0;
    if (differs(c)) soften = outermost ? b.rule(5, 3, c, 1, 0, 0, 2) : middle ? b.rule(5, 7, c, 1, 0, 0, 3) : 0;
    if (differs(h) && differs(v)) {
        int diagonal;
        if (outermost && n > 2) diagonal = b.rule(5, 2, h, 3, v, 3, 3);
        else if (outermost || middle) diagonal = b.rule(5, 2, h, 1, v, 1, 2);
        else diagonal = b.rule(5, 14, h, 1, v, 1, 4);
        return entry(pair_condition(h, v), soften, diagonal);
    }
    // A straight edge (one edge neighbour different) stays sharp; only a
    // lone diagonal touch softens the corner.
    if (differs(h) || differs(v)) return entry(0, 0, 0);
    return entry(0, soften, soften);
}

}  // namespace

void hq_build_tables(HqTables& t) {
    t.rule_count = 0;
    Builder b{t};
    // The rules with fixed numbers first.
    b.put(0, 5, 1, 0, 0, 0, 0, 0);
    b.put(1, 5, 3, 1, 1, 0, 0, 2);
    b.put(4, 5, 2, 4, 1, 2, 1, 2);
    b.put(7, 5, 5, 2, 2, 4, 1, 3);
    b.put(9, 5, 6, 4, 1, 2, 1, 3);
    b.put(10, 5, 2, 4, 3, 2, 3, 3);
    b.put(11, 5, 14, 4, 1, 2, 1, 4);
    for (int pattern = 0; pattern < 256; pattern++) {
        for (int s = 0; s < 4; s++) t.hq2[pattern][s] = sub_pixel(b, 2, s % 2, s / 2, pattern);
        for (int s = 0; s < 9; s++) t.hq3[pattern][s] = sub_pixel(b, 3, s % 3, s / 3, pattern);
        for (int s = 0; s < 16; s++) t.hq4[pattern][s] = sub_pixel(b, 4, s % 4, s / 4, pattern);
    }
    // Unused slots stay the plain pixel.
    for (int i = 0; i < kHqRuleCount; i++)
        if (!b.used[i]) b.put(i, 5, 1, 0, 0, 0, 0, 0);
}
