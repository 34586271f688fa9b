// Super xBR pass 2 (1x, float): the top-right and bottom-left cells of each
// block from pass 1's picture, along the axes.
void main() {
    ivec2 o = ivec2(gl_FragCoord.xy);
    bool top_right = (o.x & 1) == 1 && (o.y & 1) == 0, bottom_left = (o.x & 1) == 0 && (o.y & 1) == 1;
    if (!top_right && !bottom_left) {
        o_colour = sx_in(o);
        return;
    }
    vec4 m[16];
    for (int k = 0; k < 16; k++) {
        int i = k >> 2, j = k & 3;
        m[k] = sx_in(ivec2(o.x - 1 + i + j, o.y + i - j));
    }
    o_colour = sx_compute(m, kSxPass2, uintBitsToFloat(0xBE334507u), uintBitsToFloat(0x3F2CD142u));
}
