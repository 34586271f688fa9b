// One triangle covering the whole target; the fragment shaders work from
// gl_FragCoord in target pixels.
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
