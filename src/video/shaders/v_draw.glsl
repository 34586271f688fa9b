// 2D drawing in window pixels: position, colour, texture coordinates.
uniform vec4 u_proj;  // pixels to clip space: scale xy, offset zw
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec4 a_colour;
layout(location = 2) in vec2 a_uv;
out vec4 v_colour;
out vec2 v_uv;
void main() {
    v_colour = a_colour;
    v_uv = a_uv;
    gl_Position = vec4(a_pos * u_proj.xy + u_proj.zw, 0.0, 1.0);
}
