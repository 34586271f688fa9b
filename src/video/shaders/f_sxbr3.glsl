// Super xBR pass 3 (1x): every pixel refined again, written as ARGB.
void main() {
    ivec2 o = ivec2(gl_FragCoord.xy);
    vec4 m[16];
    for (int k = 0; k < 16; k++) m[k] = sx_in(o + ivec2((k >> 2) - 2, (k & 3) - 2));
    vec4 v = sx_compute(m, kSxPass1, uintBitsToFloat(0xBE04BE83u), uintBitsToFloat(0x3F212FA1u));
    emit(0xFF000000u | (uint(v.b) << 16) | (uint(v.g) << 8) | uint(v.r));
}
