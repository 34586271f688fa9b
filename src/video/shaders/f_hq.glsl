// hq2x / hq3x / hq4x: the eight neighbours that differ from the centre in
// the hq colour space make a pattern; the pattern's table entry for each
// sub-pixel names a rule (chosen by whether two edge neighbours differ),
// and the rule mixes up to three neighbours with integer weights.
const int kHq4Row = 0, kHq3Row = 256, kHq2Row = 512, kHqRuleRow = 768;

uint hq_yuv(uint index) { return texelFetch(u_pal, ivec2(int(index) & 255, int(index) >> 8), 0).g; }

bool hq_differ(uint a, uint b) {
    ivec3 x = ivec3(int((a >> 16) & 255u), int((a >> 8) & 255u), int(a & 255u));
    ivec3 y = ivec3(int((b >> 16) & 255u), int((b >> 8) & 255u), int(b & 255u));
    ivec3 d = abs(x - y);
    return d.x > 48 || d.y > 7 || d.z > 6;
}

uint tab(int column, int row) { return texelFetch(u_tab, ivec2(column, row), 0).r; }

void main() {
    int n = u_scale;
    ivec2 o = ivec2(gl_FragCoord.xy);
    ivec2 s = o / n;
    ivec2 q = o - s * n;
    uint idx[10];
    uint yuv[10];
    idx[0] = 0u;
    for (int k = 1; k < 10; k++) {
        idx[k] = cell_at(s + ivec2((k - 1) % 3 - 1, (k - 1) / 3 - 1));
        yuv[k] = hq_yuv(idx[k]);
    }
    int pattern = 0;
    int order[8] = int[8](1, 2, 3, 4, 6, 7, 8, 9);
    for (int b = 0; b < 8; b++)
        if (hq_differ(yuv[5], yuv[order[b]])) pattern |= 1 << b;
    bool pair[5] = bool[5](true, hq_differ(yuv[2], yuv[6]), hq_differ(yuv[6], yuv[8]), hq_differ(yuv[8], yuv[4]),
                           hq_differ(yuv[4], yuv[2]));
    int row = (n == 4 ? kHq4Row : n == 3 ? kHq3Row : kHq2Row) + pattern;
    int column = (q.y * n + q.x) * 4;
    int condition = int(tab(column, row));
    int rule = int(pair[condition] ? tab(column + 1, row) : tab(column + 2, row));
    uint centre = argb_of(idx[5]);
    if (rule == 0) {
        emit(centre);
        return;
    }
    uint rb = 0u, g = 0u;
    for (int k = 0; k < 3; k++) {
        int neighbour = int(tab(k, kHqRuleRow + rule));
        uint c = neighbour == 0 ? 0u : argb_of(idx[neighbour]);
        uint scaled = tab(8 + k, kHqRuleRow + rule);
        rb += (c & 0xFF00FFu) * scaled;
        g += (c & 0x00FF00u) * scaled;
    }
    emit(((rb >> 4) & 0xFF00FFu) | ((g >> 4) & 0x00FF00u) | 0xFF000000u);
}
