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
