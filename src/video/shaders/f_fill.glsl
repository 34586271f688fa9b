// Filled rectangles and untextured geometry.
in vec4 v_colour;
in vec2 v_uv;
void main() { o_colour = v_colour; }
