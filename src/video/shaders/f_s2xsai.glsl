// Super 2xSaI, 2 x 2, from a 4 x 4 neighbourhood.
void main() {
    ivec2 o = ivec2(gl_FragCoord.xy);
    ivec2 s = o / 2;
    ivec2 q = o - s * 2;
    uint B0 = src_argb(s + ivec2(-1, -1)), B1 = src_argb(s + ivec2(0, -1)), B2 = src_argb(s + ivec2(1, -1)), B3 = src_argb(s + ivec2(2, -1));
    uint c4 = src_argb(s + ivec2(-1, 0)), c5 = src_argb(s), c6 = src_argb(s + ivec2(1, 0)), S2 = src_argb(s + ivec2(2, 0));
    uint c1 = src_argb(s + ivec2(-1, 1)), c2 = src_argb(s + ivec2(0, 1)), c3 = src_argb(s + ivec2(1, 1)), S1 = src_argb(s + ivec2(2, 1));
    uint A0 = src_argb(s + ivec2(-1, 2)), A1 = src_argb(s + ivec2(0, 2)), A2 = src_argb(s + ivec2(1, 2)), A3 = src_argb(s + ivec2(2, 2));
    uint a1, b1, a2, b2;
    if (c2 == c6 && c5 != c3) {
        b1 = c2;
        b2 = c2;
    } else if (c5 == c3 && c2 != c6) {
        b1 = c5;
        b2 = c5;
    } else if (c5 == c3 && c2 == c6 && c5 != c6) {
        int v = vote(c1, A1, c6, c5) + vote(c4, B1, c6, c5) + vote(A2, S1, c6, c5) + vote(B2, S2, c6, c5);
        b1 = v > 0 ? c6 : v < 0 ? c5 : ip(c5, c6);
        b2 = b1;
    } else {
        if (c6 == c3 && c3 == A1 && c2 != A2 && c3 != A0) b2 = ipq(c3, c3, c3, c2);
        else if (c5 == c2 && c2 == A2 && A1 != c3 && c2 != A3) b2 = ipq(c2, c2, c2, c3);
        else b2 = ip(c2, c3);
        if (c6 == c3 && c6 == B1 && c5 != B2 && c6 != B0) b1 = ipq(c6, c6, c6, c5);
        else if (c5 == c2 && c5 == B2 && B1 != c6 && c5 != B3) b1 = ipq(c6, c5, c5, c5);
        else b1 = ip(c5, c6);
    }
    if ((c5 == c3 && c2 != c6 && c4 == c5 && c5 != A2) || (c5 == c1 && c6 == c5 && c4 != c2 && c5 != A0))
        a2 = ip(c2, c5);
    else
        a2 = c2;
    if ((c2 == c6 && c5 != c3 && c1 == c2 && c2 != B2) || (c4 == c2 && c3 == c2 && c1 != c5 && c2 != B0))
        a1 = ip(c2, c5);
    else
        a1 = c5;
    emit(pick2(q, a1, b1, a2, b2));
}
