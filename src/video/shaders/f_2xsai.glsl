// 2xSaI: a 4 x 4 neighbourhood decides each 2 x 2 block's blends.
void main() {
    ivec2 o = ivec2(gl_FragCoord.xy);
    ivec2 s = o / 2;
    ivec2 q = o - s * 2;
    uint I = src_argb(s + ivec2(-1, -1)), E = src_argb(s + ivec2(0, -1)), F = src_argb(s + ivec2(1, -1)), J = src_argb(s + ivec2(2, -1));
    uint G = src_argb(s + ivec2(-1, 0)), A = src_argb(s), B = src_argb(s + ivec2(1, 0)), K = src_argb(s + ivec2(2, 0));
    uint H = src_argb(s + ivec2(-1, 1)), C = src_argb(s + ivec2(0, 1)), D = src_argb(s + ivec2(1, 1)), L = src_argb(s + ivec2(2, 1));
    uint M = src_argb(s + ivec2(-1, 2)), N = src_argb(s + ivec2(0, 2)), O = src_argb(s + ivec2(1, 2));
    uint p1, p2, p3;
    if (A == D && B != C) {
        p1 = ((A == E && B == L) || (A == C && A == F && B != E && B == J)) ? A : ip(A, B);
        p2 = ((A == G && C == O) || (A == B && A == H && G != C && C == M)) ? A : ip(A, C);
        p3 = A;
    } else if (B == C && A != D) {
        p1 = ((B == F && A == H) || (B == E && B == D && A != F && A == I)) ? B : ip(A, B);
        p2 = ((C == H && A == F) || (C == G && C == D && A != H && A == I)) ? C : ip(A, C);
        p3 = B;
    } else if (A == D && B == C) {
        if (A == B) {
            p1 = A;
            p2 = A;
            p3 = A;
        } else {
            p1 = ip(A, B);
            p2 = ip(A, C);
            int v = vote(G, E, A, B) + vote(K, F, A, B) + vote(H, N, A, B) + vote(L, O, A, B);
            p3 = v > 0 ? A : v < 0 ? B : ipq(A, B, C, D);
        }
    } else {
        p3 = ipq(A, B, C, D);
        if (A == C && A == F && B != E && B == J) p1 = A;
        else if (B == E && B == D && A != F && A == I) p1 = B;
        else p1 = ip(A, B);
        if (A == B && A == H && G != C && C == M) p2 = A;
        else if (C == G && C == D && A != H && A == I) p2 = C;
        else p2 = ip(A, C);
    }
    emit(pick2(q, A, p1, p2, p3));
}
