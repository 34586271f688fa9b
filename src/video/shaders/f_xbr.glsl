// xBR level 2 (2xBR, 3xBR, 4xBR) in two passes. With XBR_DECIDE, one pixel
// per source pixel: for each of the four rotations the edge decision (case
// 0-4, or 7 for none) and whether the blend colour is F or H, four bits
// each, packed into the red and green bytes. Without it, each output pixel
// replays the block operations of the four decisions of its source pixel
// and takes its own cell of the block.
const int PE = 0, PI = 1, PH = 2, PF = 3, PG = 4, PC = 5, PD = 6, PB = 7, PA = 8, G5 = 9, C4 = 10, G0 = 11;
const int D0 = 12, C1 = 13, B1 = 14, F4 = 15, I4 = 16, H5 = 17, I5 = 18, A0 = 19, A1 = 20;
const ivec2 kOffsets[21] = ivec2[21](ivec2(0, 0), ivec2(1, 1), ivec2(0, 1), ivec2(1, 0), ivec2(-1, 1), ivec2(1, -1),
                                     ivec2(-1, 0), ivec2(0, -1), ivec2(-1, -1), ivec2(-1, 2), ivec2(2, -1), ivec2(-2, 1),
                                     ivec2(-2, 0), ivec2(1, -2), ivec2(0, -2), ivec2(2, 0), ivec2(2, 1), ivec2(0, 2),
                                     ivec2(1, 2), ivec2(-2, -1), ivec2(-1, -2));

ivec2 rotated(int cell, int rot) {
    ivec2 d = kOffsets[cell];
    for (int r = 0; r < rot; r++) d = ivec2(d.y, -d.x);
    return d;
}

#ifdef XBR_DECIDE
// The cell each rotation reads for each name: rotating an offset of the
// neighbourhood gives another cell of it.
const int kRotated[84] = int[84](
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
    0, 5, 3, 7, 1, 8, 2, 6, 4, 16, 20, 18, 17, 19, 12, 14, 13, 15, 10, 9, 11,
    0, 8, 7, 6, 5, 4, 3, 2, 1, 13, 11, 10, 15, 9, 17, 12, 19, 14, 20, 16, 18,
    0, 4, 6, 2, 8, 1, 7, 3, 5, 19, 18, 20, 14, 16, 15, 17, 9, 12, 11, 13, 10);
uint xbr_yuv(uint index) { return texelFetch(u_pal, ivec2(int(index) & 255, int(index) >> 8), 0).b; }

int dist(uint a, uint b) {
    ivec3 x = ivec3(int((a >> 16) & 255u), int((a >> 8) & 255u), int(a & 255u));
    ivec3 y = ivec3(int((b >> 16) & 255u), int((b >> 8) & 255u), int(b & 255u));
    ivec3 d = abs(x - y);
    return d.x + d.y + d.z;
}

void main() {
    ivec2 s = ivec2(gl_FragCoord.xy);
    int n = u_variant == 17 ? 2 : u_variant == 18 ? 3 : 4;
    // The neighbourhood once; each rotation reads it through kRotated.
    uint cols[21];
    uint yuvs[21];
    for (int k = 0; k < 21; k++) {
        uint index = cell_at(s + kOffsets[k]);
        cols[k] = argb_of(index);
        yuvs[k] = xbr_yuv(index);
    }
    uint codes = 0u;
    for (int rot = 0; rot < 4; rot++) {
        uint col[21];
        uint yuv[21];
        for (int k = 0; k < 21; k++) {
            col[k] = cols[kRotated[rot * 21 + k]];
            yuv[k] = yuvs[kRotated[rot * 21 + k]];
        }
        uint code = 7u;
        if (col[PE] != col[PH] && col[PE] != col[PF]) {
            int e = dist(yuv[PE], yuv[PC]) + dist(yuv[PE], yuv[PG]) + dist(yuv[PI], yuv[H5]) + dist(yuv[PI], yuv[F4]) +
                    4 * dist(yuv[PH], yuv[PF]);
            int i = dist(yuv[PH], yuv[PD]) + dist(yuv[PH], yuv[I5]) + dist(yuv[PF], yuv[I4]) + dist(yuv[PF], yuv[PB]) +
                    4 * dist(yuv[PE], yuv[PI]);
            if (e <= i) {
                uint use_f = dist(yuv[PE], yuv[PF]) <= dist(yuv[PE], yuv[PH]) ? 1u : 0u;
                int kase = 4;
                if (e < i) {
                    bool line;
                    if (n == 3) {
                        line = (!(dist(yuv[PF], yuv[PB]) < 155) && !(dist(yuv[PF], yuv[PC]) < 155)) ||
                               (!(dist(yuv[PH], yuv[PD]) < 155) && !(dist(yuv[PH], yuv[PG]) < 155)) ||
                               (dist(yuv[PE], yuv[PI]) < 155 &&
                                ((!(dist(yuv[PF], yuv[F4]) < 155) && !(dist(yuv[PF], yuv[I4]) < 155)) ||
                                 (!(dist(yuv[PH], yuv[H5]) < 155) && !(dist(yuv[PH], yuv[I5]) < 155)))) ||
                               dist(yuv[PE], yuv[PG]) < 155 || dist(yuv[PE], yuv[PC]) < 155;
                    } else {
                        line = (!(dist(yuv[PF], yuv[PB]) < 155) && !(dist(yuv[PH], yuv[PD]) < 155)) ||
                               (dist(yuv[PE], yuv[PI]) < 155 && !(dist(yuv[PF], yuv[I4]) < 155) &&
                                !(dist(yuv[PH], yuv[I5]) < 155)) ||
                               dist(yuv[PE], yuv[PG]) < 155 || dist(yuv[PE], yuv[PC]) < 155;
                    }
                    if (line) {
                        int ke = dist(yuv[PF], yuv[PG]), ki = dist(yuv[PH], yuv[PC]);
                        bool left = 2 * ke <= ki && col[PG] != col[PE] && col[PG] != col[PD];
                        bool up = ke >= 2 * ki && col[PC] != col[PE] && col[PC] != col[PB];
                        kase = left && up ? 0 : left ? 1 : up ? 2 : 3;
                    }
                }
                code = uint(kase) | (use_f << 3);
            }
        }
        codes |= code << (4 * rot);
    }
    // Rotations 0 and 1 in red, 2 and 3 in green.
    emit(0xFF000000u | ((codes & 255u) << 16) | (((codes >> 8) & 255u) << 8));
}
#else
const int kOps[135] = int[135](
    53, 34, 535, 0, 0, 0, 0, 0, 0,
    52, 34, 0, 0, 0, 0, 0, 0, 0,
    52, 18, 0, 0, 0, 0, 0, 0, 0,
    51, 0, 0, 0, 0, 0, 0, 0, 0,
    51, 0, 0, 0, 0, 0, 0, 0, 0,
    116, 98, 1879, 1575, 134, 0, 0, 0, 0,
    116, 82, 98, 134, 0, 0, 0, 0, 0,
    84, 114, 34, 134, 0, 0, 0, 0, 0,
    133, 81, 113, 0, 0, 0, 0, 0, 0,
    131, 0, 0, 0, 0, 0, 0, 0, 0,
    100, 114, 6, 22, 38, 1879, 1847, 1607, 0,
    36, 100, 82, 114, 22, 6, 0, 0, 0,
    20, 68, 82, 50, 38, 6, 0, 0, 0,
    35, 19, 6, 0, 0, 0, 0, 0, 0,
    3, 0, 0, 0, 0, 0, 0, 0, 0);
const int kSlots2[16] = int[16](
    0, 1, 2, 3,
    2, 0, 3, 1,
    3, 2, 1, 0,
    1, 3, 0, 2);
const int kSlots3[36] = int[36](
    0, 1, 2, 3, 4, 5, 6, 7, 8,
    6, 3, 0, 7, 4, 1, 8, 5, 2,
    8, 7, 6, 5, 4, 3, 2, 1, 0,
    2, 5, 8, 1, 4, 7, 0, 3, 6);
const int kSlots4[64] = int[64](
    15, 14, 11, 3, 7, 10, 13, 12, 9, 6, 2, 1, 5, 8, 4, 0,
    3, 7, 2, 0, 1, 6, 11, 15, 10, 5, 4, 8, 9, 14, 13, 12,
    0, 1, 4, 12, 8, 5, 2, 3, 6, 9, 13, 14, 10, 7, 11, 15,
    12, 8, 13, 15, 14, 9, 4, 0, 5, 10, 11, 7, 6, 1, 2, 3);

int slot_of(int n, int rot, int slot) {
    if (n == 2) return kSlots2[rot * 4 + slot];
    if (n == 3) return kSlots3[rot * 9 + slot];
    return kSlots4[rot * 16 + slot];
}

uint blend_mk(uint a, uint px, uint m, int k) {
    uint rb = (((((px & 0xFF00FFu) - (a & 0xFF00FFu)) * m) >> k) + (a & 0xFF00FFu)) & 0xFF00FFu;
    uint g = (((((px & 0x00FF00u) - (a & 0x00FF00u)) * m) >> k) + (a & 0x00FF00u)) & 0x00FF00u;
    return (rb + g) | 0xFF000000u;
}

uint blend_op(int op, uint a, uint px) {
    if (op == 1) return blend_mk(a, px, 1u, 3);
    if (op == 2) return blend_mk(a, px, 1u, 2);
    if (op == 3) return (((a & 0xFEFEFEu) >> 1) + ((px & 0xFEFEFEu) >> 1)) | 0xFF000000u;
    if (op == 4) return blend_mk(a, px, 3u, 2);
    if (op == 5) return blend_mk(a, px, 7u, 3);
    return px | 0xFF000000u;
}

void main() {
    int n = u_scale;
    ivec2 o = ivec2(gl_FragCoord.xy);
    ivec2 s = o / n;
    ivec2 q = o - s * n;
    uint decision = in_argb(s);
    uint codes = ((decision >> 16) & 255u) | (((decision >> 8) & 255u) << 8);
    uint centre = src_argb(s);
    // No edge in any rotation (most pixels): the block is the pixel.
    if (codes == 0x7777u) {
        emit(centre);
        return;
    }
    uint block[16];
    for (int k = 0; k < 16; k++) block[k] = centre;
    for (int rot = 0; rot < 4; rot++) {
        int code = int((codes >> (4 * rot)) & 15u);
        if (code == 7) continue;
        int kase = code & 7;
        uint px = src_argb(s + rotated((code & 8) != 0 ? PF : PH, rot));
        for (int step = 0; step < 9; step++) {
            int v = kOps[((n - 2) * 5 + kase) * 9 + step];
            if (v == 0) break;
            int op = v & 15, at = slot_of(n, rot, (v >> 4) & 15);
            if (op == 7)
                block[at] = block[slot_of(n, rot, v >> 8)];
            else
                block[at] = blend_op(op, block[at], px);
        }
    }
    emit(block[q.y * n + q.x]);
}
#endif
