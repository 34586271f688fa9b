// Sharp pixels, smooth and sharp smooth: every cell becomes a block of
// u_scale x u_scale output pixels.
void main() {
    emit(src_argb(ivec2(gl_FragCoord.xy) / u_scale));
}
