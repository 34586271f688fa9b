// NTSC composite, S-Video and RF (4x across, 1x down): each output pixel
// is one sub-pixel of a frame pixel, the sum of three table entries (the
// left neighbour, the pixel itself, the right neighbour at their carrier
// phases), rounded to nearest even and saturated as the processor does.
// u_ntsc holds one row per colour index: phase x 12 + neighbour x 4 +
// sub-pixel, each texel B, G, R, 0 already times 255.
vec4 ntsc_entry(uint index, int phase, int neighbour, int sub) {
    return texelFetch(u_ntsc, ivec2(phase * 12 + neighbour * 4 + sub, int(index & 511u)), 0);
}

void main() {
    ivec2 o = ivec2(gl_FragCoord.xy);
    int x = o.x >> 2, y = o.y, j = o.x & 3;
    int ph = (2 * x + y) % 3;
    // Beyond the picture's sides the signal is black (index 15).
    uint left = x > 0 ? cell_at(ivec2(x - 1, y)) : 15u;
    uint right = x < u_srcsize.x - 1 ? cell_at(ivec2(x + 1, y)) : 15u;
    vec4 a = ntsc_entry(left, (ph + 1) % 3, 0, j);
    vec4 m = ntsc_entry(cell_at(ivec2(x, y)), ph, 1, j);
    vec4 z = ntsc_entry(right, (ph + 2) % 3, 2, j);
    PRECISE vec4 am = a + m;
    PRECISE vec4 sum = am + z;
    uvec4 b = uvec4(roundEven(clamp(sum, 0.0, 255.0)));
    emit(0xFF000000u | (b.b << 16) | (b.g << 8) | b.r);
}
