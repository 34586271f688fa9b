// The float passes keep each product and sum rounded on its own, as the
// processor computes them, where the driver can be told so.
#ifdef GL_ARB_gpu_shader5
#extension GL_ARB_gpu_shader5 : enable
#define PRECISE precise
#else
#define PRECISE
#endif
// Shared prelude of every fragment shader: the uniforms, and the helpers
// that read a frame cell (clamped to the frame, masked to the palette),
// look it up and emit ARGB exactly as the processor's filters store it.
uniform ivec2 u_srcsize;
uniform ivec2 u_insize;
uniform ivec2 u_outsize;
uniform int u_scale;
uniform int u_variant;
uniform int u_idxmask;
uniform ivec4 u_tone;   // colour look, brightness %, contrast %, monochrome
uniform ivec4 u_tint;   // look colour R, G, B, frame blend on
uniform ivec4 u_ovl;
uniform ivec4 u_ovl2;
uniform usampler2D u_src;
uniform usampler2D u_pal;
uniform sampler2D u_in;
uniform usampler2D u_tab;
uniform sampler2D u_ntsc;
uniform sampler2D u_prev;
out vec4 o_colour;

uint cell_at(ivec2 p) {
    p = clamp(p, ivec2(0), u_srcsize - 1);
    return texelFetch(u_src, p, 0).r & uint(u_idxmask);
}

// Palette row 0 of each entry's texel: ARGB (alpha forced opaque).
uint argb_of(uint index) {
    return texelFetch(u_pal, ivec2(int(index) & 255, int(index) >> 8), 0).r | 0xFF000000u;
}

uint src_argb(ivec2 p) { return argb_of(cell_at(p)); }

uint pack_argb(vec4 c) {
    uvec4 b = uvec4(round(clamp(c, 0.0, 1.0) * 255.0));
    return (b.a << 24) | (b.r << 16) | (b.g << 8) | b.b;
}

// A pixel of the previous pass (an RGBA8 target), clamped to its size.
uint in_argb(ivec2 p) {
    p = clamp(p, ivec2(0), u_insize - 1);
    return pack_argb(texelFetch(u_in, p, 0));
}

void emit(uint argb) {
    o_colour = vec4(float((argb >> 16) & 255u), float((argb >> 8) & 255u), float(argb & 255u), float(argb >> 24)) / 255.0;
}

// Mean of two colours on RGB, and of four, as the processor's 2xSaI family
// computes them (alpha forced opaque).
uint ip(uint a, uint b) {
    if (((a ^ b) & 0xFFFFFFu) == 0u) return a | 0xFF000000u;
    return (((a & 0xFEFEFEu) >> 1) + ((b & 0xFEFEFEu) >> 1) + (a & b & 0x010101u)) | 0xFF000000u;
}

uint ipq(uint a, uint b, uint c, uint d) {
    uint x = ((a & 0xFCFCFCu) >> 2) + ((b & 0xFCFCFCu) >> 2) + ((c & 0xFCFCFCu) >> 2) + ((d & 0xFCFCFCu) >> 2);
    uint y = (((a & 0x030303u) + (b & 0x030303u) + (c & 0x030303u) + (d & 0x030303u)) >> 2) & 0x030303u;
    return (x + y) | 0xFF000000u;
}

// The vote of one outer pair: -1 when both are a, 0 when only x is, +1
// when both are b.
int vote(uint x, uint y, uint a, uint b) {
    if (x == a && y == a) return -1;
    if (x == a) return 0;
    if (x == b && y == b) return 1;
    return 0;
}

// The output pixel of a 2 x 2 block: top-left, top-right, bottom-left, bottom-right.
uint pick2(ivec2 q, uint a, uint b, uint c, uint d) {
    return q.y == 0 ? (q.x == 0 ? a : b) : (q.x == 0 ? c : d);
}

// Super xBR: pixels as (B, G, R, Y) floats; a cell's new value from 16
// samples, pinned when the four middle samples agree.
// The channels are whole numbers: the weighted sum is exact in integers and
// one division rounds it to the nearest float, as the processor's double
// sum rounded to float does.
float sx_luma(float r, float g, float b) {
    int n = 2126 * int(r) + 7152 * int(g) + 722 * int(b);
    PRECISE float y = float(n) / 10000.0;
    return y;
}

vec4 sx_pixel(float b, float g, float r) { return vec4(b, g, r, sx_luma(r, g, b)); }

vec4 sx_from_argb(uint c) { return sx_pixel(float(c & 255u), float((c >> 8) & 255u), float((c >> 16) & 255u)); }

vec4 sx_in(ivec2 p) { return texelFetch(u_in, clamp(p, ivec2(0), u_insize - 1), 0); }

bool sx_pinned(vec4 m[16]) {
    return m[5].rgb == m[6].rgb && m[5].rgb == m[9].rgb && m[5].rgb == m[10].rgb;
}

vec4 sx_compute(vec4 m[16], float W[6], float wa, float wb) {
    if (sx_pinned(m)) return m[5];
    float y[16];
    for (int k = 0; k < 16; k++) y[k] = m[k].a;
    PRECISE float dw1 = W[0] * (abs(y[2] - y[5]) + abs(y[5] - y[8]) + abs(y[7] - y[10]) + abs(y[10] - y[13])) +
                W[1] * (abs(y[3] - y[6]) + abs(y[9] - y[12])) + W[2] * (abs(y[3] - y[9]) + abs(y[6] - y[12])) +
                W[3] * abs(y[6] - y[9]) + W[4] * (abs(y[2] - y[8]) + abs(y[7] - y[13])) +
                W[5] * (abs(y[1] - y[4]) + abs(y[11] - y[14]));
    PRECISE float dw2 = W[0] * (abs(y[1] - y[6]) + abs(y[6] - y[11]) + abs(y[4] - y[9]) + abs(y[9] - y[14])) +
                W[1] * (abs(y[0] - y[5]) + abs(y[10] - y[15])) + W[2] * (abs(y[0] - y[10]) + abs(y[5] - y[15])) +
                W[3] * abs(y[5] - y[10]) + W[4] * (abs(y[4] - y[14]) + abs(y[1] - y[11])) +
                W[5] * (abs(y[2] - y[7]) + abs(y[8] - y[13]));
    bool first = dw1 - dw2 > 0.0;
    PRECISE vec3 a = first ? m[0].rgb + m[15].rgb : m[3].rgb + m[12].rgb;
    PRECISE vec3 b = first ? m[5].rgb + m[10].rgb : m[6].rgb + m[9].rgb;
    PRECISE vec3 x = a * wa + b * wb;
    vec3 lo = min(min(m[5].rgb, m[6].rgb), min(m[9].rgb, m[10].rgb));
    vec3 hi = max(max(m[5].rgb, m[6].rgb), max(m[9].rgb, m[10].rgb));
    x = clamp(ceil(clamp(x, lo, hi)), 0.0, 255.0);
    return sx_pixel(x.r, x.g, x.b);
}

float kSxPass1[6] = float[6](2.0, 1.0, -1.0, 4.0, -1.0, 1.0);
float kSxPass2[6] = float[6](2.0, 0.0, 0.0, 0.0, 0.0, 0.0);
