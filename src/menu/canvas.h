// An ARGB drawing surface in memory for the menu: filled boxes, frames and
// text in the menu font. Everything is clipped to the surface.
#pragma once
#include <cstdint>
#include <string>

struct Canvas {
    uint32_t* pixels = nullptr;  // w * h, rows of w
    int w = 0;
    int h = 0;
};

// Replaces the pixels of a box (alpha included).
void canvas_fill(Canvas& c, int x, int y, int w, int h, uint32_t argb);
// A one-pixel outline of a box.
void canvas_outline(Canvas& c, int x, int y, int w, int h, uint32_t argb);

// Width of a text as drawn: 9 pixels per character, underscores take no room.
int text_width(const char* text);
inline int text_width(const std::string& text) { return text_width(text.c_str()); }
// Draws a text with its cell's top-left corner at (x, y); an underscore is
// not drawn and the character after it is underlined (the mnemonic).
// Returns the x after the text.
int draw_text(Canvas& c, int x, int y, const char* text, uint32_t argb);
inline int draw_text(Canvas& c, int x, int y, const std::string& text, uint32_t argb) {
    return draw_text(c, x, y, text.c_str(), argb);
}
// Draws a text with underscores as they are (names, paths, typed text).
int draw_plain_text(Canvas& c, int x, int y, const char* text, uint32_t argb);
inline int draw_plain_text(Canvas& c, int x, int y, const std::string& text, uint32_t argb) {
    return draw_plain_text(c, x, y, text.c_str(), argb);
}
// One channel of a glyph pixel: d + (c - d) * coverage / 255, truncated.
uint32_t blend_glyph_pixel(uint32_t dest, uint32_t colour, int coverage);
