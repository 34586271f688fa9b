// Scale3x (AdvMAME3x): each source pixel becomes 3 x 3.
void main() {
    ivec2 o = ivec2(gl_FragCoord.xy);
    ivec2 s = o / 3;
    ivec2 q = o - s * 3;
    uint a = src_argb(s + ivec2(-1, -1)), b = src_argb(s + ivec2(0, -1)), c = src_argb(s + ivec2(1, -1));
    uint d = src_argb(s + ivec2(-1, 0)), e = src_argb(s), f = src_argb(s + ivec2(1, 0));
    uint g = src_argb(s + ivec2(-1, 1)), h = src_argb(s + ivec2(0, 1)), i = src_argb(s + ivec2(1, 1));
    int k = q.y * 3 + q.x;
    uint r = e;
    if (b != h && d != f) {
        bool db = d == b, bf = b == f, dh = d == h, hf = h == f;
        if (k == 0 && db) r = d;
        if (k == 2 && bf) r = f;
        if (k == 6 && dh) r = d;
        if (k == 8 && hf) r = f;
        if (k == 1 && ((db && e != c) || (bf && e != a))) r = b;
        if (k == 3 && ((db && e != g) || (dh && e != a))) r = d;
        if (k == 5 && ((bf && e != i) || (hf && e != c))) r = f;
        if (k == 7 && ((dh && e != i) || (hf && e != g))) r = h;
    }
    emit(r);
}
