// SAA5050 smoothing: the teletext chip's diagonal rounding, 2 x 2.
void main() {
    ivec2 o = ivec2(gl_FragCoord.xy);
    ivec2 s = o / 2;
    ivec2 q = o - s * 2;
    uint a = src_argb(s + ivec2(-1, -1)), b = src_argb(s + ivec2(0, -1)), c = src_argb(s + ivec2(1, -1));
    uint d = src_argb(s + ivec2(-1, 0)), e = src_argb(s), f = src_argb(s + ivec2(1, 0));
    uint g = src_argb(s + ivec2(-1, 1)), h = src_argb(s + ivec2(0, 1)), i = src_argb(s + ivec2(1, 1));
    uint e0 = (b == d && e != b && a != b) ? b : e;
    uint e1 = (b == f && e != b && c != b) ? b : e;
    uint e2 = (d == h && e != h && g != h) ? h : e;
    uint e3 = (f == h && e != h && i != h) ? h : e;
    emit(pick2(q, e0, e1, e2, e3));
}
