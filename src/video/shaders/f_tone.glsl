// Frame blending and tone, the last pass: the mean of this frame's and the
// previous frame's filter output (rounded up), then brightness, contrast
// and the colour look with the processor's integer arithmetic.
int div100(int t) { return t >= 0 ? t / 100 : -((-t) / 100); }

int level(int i) {
    int v = div100((div100((i - 128) * u_tone.z) + 128) * u_tone.y);
    return clamp(v, 0, 255);
}

int tinted(int v, int tint) { return u_tone.x == 0 ? v : (tint * v) >> 8; }

void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    uint c = in_argb(p);
    if (u_tint.w != 0) {
        uint d = pack_argb(texelFetch(u_prev, clamp(p, ivec2(0), u_insize - 1), 0));
        uint m = 0u;
        for (int s = 0; s < 32; s += 8) m |= ((((c >> s) & 255u) + ((d >> s) & 255u) + 1u) >> 1) << s;
        c = m;
    }
    int r = int((c >> 16) & 255u), g = int((c >> 8) & 255u), b = int(c & 255u);
    if (u_tone.w != 0) r = g = b = (29 * b + 150 * g + 77 * r) >> 8;
    uint out_r = uint(tinted(level(r), u_tint.x)), out_g = uint(tinted(level(g), u_tint.y));
    uint out_b = uint(tinted(level(b), u_tint.z));
    emit(0xFF000000u | (out_r << 16) | (out_g << 8) | out_b);
}
