// Super Eagle, 2 x 2, from a 4 x 4 neighbourhood.
void main() {
    ivec2 o = ivec2(gl_FragCoord.xy);
    ivec2 s = o / 2;
    ivec2 q = o - s * 2;
    uint B0 = src_argb(s + ivec2(-1, -1)), B1 = src_argb(s + ivec2(0, -1)), B2 = src_argb(s + ivec2(1, -1));
    uint c4 = src_argb(s + ivec2(-1, 0)), c5 = src_argb(s), c6 = src_argb(s + ivec2(1, 0)), S2 = src_argb(s + ivec2(2, 0));
    uint c1 = src_argb(s + ivec2(-1, 1)), c2 = src_argb(s + ivec2(0, 1)), c3 = src_argb(s + ivec2(1, 1)), S1 = src_argb(s + ivec2(2, 1));
    uint A1 = src_argb(s + ivec2(0, 2)), A2 = src_argb(s + ivec2(1, 2));
    uint a1, b1, a2, b2;
    if (c2 == c6 && c5 != c3) {
        b1 = c2;
        a2 = c2;
        if ((c1 == c2 && c6 == S2) || (c2 == A1 && c6 == B2)) {
            a1 = ip(c2, ip(c2, c5));
            b2 = ip(c2, ip(c2, c3));
        } else {
            a1 = ip(c5, c6);
            b2 = ip(c2, c3);
        }
    } else if (c5 == c3 && c2 != c6) {
        b2 = c5;
        a1 = c5;
        if ((B1 == c5 && c3 == A2) || (c4 == c5 && c3 == S1)) {
            b1 = ip(c5, ip(c5, c6));
            a2 = ip(c5, ip(c5, c2));
        } else {
            b1 = ip(c5, c6);
            a2 = ip(c2, c3);
        }
    } else if (c5 == c3 && c2 == c6 && c5 != c6) {
        int v = vote(c1, A1, c6, c5) + vote(c4, B1, c6, c5) + vote(A2, S1, c6, c5) + vote(B2, S2, c6, c5);
        if (v > 0) {
            b1 = c2;
            a2 = c2;
            a1 = ip(c5, c6);
            b2 = a1;
        } else if (v < 0) {
            b2 = c5;
            a1 = c5;
            b1 = ip(c5, c6);
            a2 = b1;
        } else {
            b2 = c5;
            a1 = c5;
            b1 = c2;
            a2 = c2;
        }
    } else if (c2 == c5 || c3 == c6) {
        a1 = c5;
        a2 = c2;
        b1 = c6;
        b2 = c3;
    } else {
        uint t = ip(c5, c6);
        a1 = ip(c5, t);
        b1 = ip(c6, t);
        t = ip(c2, c3);
        a2 = ip(c2, t);
        b2 = ip(c3, t);
    }
    emit(pick2(q, a1 | 0xFF000000u, b1 | 0xFF000000u, a2 | 0xFF000000u, b2 | 0xFF000000u));
}
