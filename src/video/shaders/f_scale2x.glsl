// Scale2x (EPX): each source pixel E becomes 2 x 2; a corner takes the
// neighbour it is framed by when the cross B/H, D/F is not uniform. With
// SRC_RGBA the source is the previous pass (Scale4x's second step).
#ifdef SRC_RGBA
uint px(ivec2 p) { return in_argb(p); }
#else
uint px(ivec2 p) { return src_argb(p); }
#endif
void main() {
    ivec2 o = ivec2(gl_FragCoord.xy);
    ivec2 s = o / 2;
    ivec2 q = o - s * 2;
    uint b = px(s + ivec2(0, -1)), d = px(s + ivec2(-1, 0)), e = px(s);
    uint f = px(s + ivec2(1, 0)), h = px(s + ivec2(0, 1));
    uint r = e;
    if (b != h && d != f) {
        if (q.x == 0 && q.y == 0 && d == b) r = d;
        if (q.x == 1 && q.y == 0 && b == f) r = f;
        if (q.x == 0 && q.y == 1 && d == h) r = d;
        if (q.x == 1 && q.y == 1 && h == f) r = f;
    }
    emit(r);
}
