// Textured 2D draws: the texture times the vertex colour.
uniform sampler2D u_tex;
in vec4 v_colour;
in vec2 v_uv;
void main() { o_colour = texture(u_tex, v_uv) * v_colour; }
