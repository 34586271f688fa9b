// The screen overlay at the picture's size on the screen (u_outsize):
// scanlines x mask x vignette, multiplied over the picture afterwards.
// u_ovl: scanlines (0-20), mask (0-4), vignette (0/1), picture columns;
// u_ovl2: picture rows, scanline count. Integer steps as the processor's.
int vignette(int p, int s) {
    if (u_ovl.z == 0 || s <= 0) return 256;
    PRECISE float u = (float(p) + 0.5) / float(s);
    PRECISE float v = 4.0 * u * (1.0 - u);
    return int(256.0 * sqrt(sqrt(v)));
}

// Darkening of row y: only the lower half of each picture line, rising to
// full at about 85 % of it. The phase f = ((2y + 1) x lines / 2 x 65536 / h)
// mod 65536 is taken apart so that no step passes 32 bits.
int scanline(int y, int h) {
    uint n = uint(2 * y + 1) * uint(u_ovl2.y);
    uint q = n / uint(h);
    int f = int(((q & 1u) << 15) + ((n - q * uint(h)) * 32768u) / uint(h));
    int e = max(f - 32768, 0);
    int wv = min(e * 256 / 22938, 256);
    return 256 - wv * u_ovl.x * 64 / 1280;
}

void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    int x = p.x, y = p.y, w = u_outsize.x, h = u_outsize.y;
    ivec3 m = ivec3(256);
    int mask = u_ovl.y;
    int c = -1;
    if (mask == 1) c = x % 3;
    if (mask == 2) {
        if (((y + 2 * ((x / 3) & 1)) & 3) == 3)
            m = ivec3(128);
        else
            c = x % 3;
    }
    if (mask == 3) c = ((x + 3 * y) % 6) / 2;
    if (c >= 0) {
        m = ivec3(140);
        m[c] = 256;
    }
    if (mask == 4) {
        bool column = w >= 2 * u_ovl.w && (x + 1) * u_ovl.w / w != x * u_ovl.w / w;
        bool row = h >= 2 * u_ovl2.x && (y + 1) * u_ovl2.x / h != y * u_ovl2.x / h;
        int v = column ? 166 : 256;
        if (row) v = v * 166 / 256;
        m = ivec3(v);
    }
    int k = ((vignette(x, w) * vignette(y, h) >> 8) * scanline(y, h)) >> 8;
    ivec3 o = min((m * k) >> 8, ivec3(255));
    emit(0xFF000000u | (uint(o.r) << 16) | (uint(o.g) << 8) | uint(o.b));
}
