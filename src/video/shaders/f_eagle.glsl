// Eagle: a corner takes the colour of its three outer neighbours when
// they agree.
void main() {
    ivec2 o = ivec2(gl_FragCoord.xy);
    ivec2 s = o / 2;
    ivec2 q = o - s * 2;
    ivec2 dx = ivec2(q.x == 0 ? -1 : 1, 0), dy = ivec2(0, q.y == 0 ? -1 : 1);
    uint corner = src_argb(s + dx + dy), side = src_argb(s + dx), vert = src_argb(s + dy);
    emit(corner == side && corner == vert ? corner : src_argb(s));
}
