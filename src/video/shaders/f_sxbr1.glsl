// Super xBR pass 1 (2x, float): the bottom-right cell of every 2 x 2 block
// from the source's diagonals; the other three cells copy the source.
void main() {
    ivec2 o = ivec2(gl_FragCoord.xy);
    ivec2 s = o / 2;
    if ((o.x & 1) == 0 || (o.y & 1) == 0) {
        o_colour = sx_from_argb(src_argb(s));
        return;
    }
    vec4 m[16];
    for (int k = 0; k < 16; k++) m[k] = sx_from_argb(src_argb(s + ivec2((k >> 2) - 1, (k & 3) - 1)));
    o_colour = sx_compute(m, kSxPass1, uintBitsToFloat(0xBE04BE83u), uintBitsToFloat(0x3F212FA1u));
}
