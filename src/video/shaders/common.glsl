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
