/*
 * Renders into a Canvas's row-major ARGB pixel array: filled boxes, one-pixel outlines and text.
 * draw walks a string and hands each character to draw_glyph, which blends the glyph's atlas
 * coverage into the pixels, then moves right by kGlyphAdvance. In mnemonic mode an underscore is
 * skipped and underlines the next character instead. text_width counts the same advance for every
 * character except underscores, and every pixel write is clipped to the canvas.
 */
#include "menu/canvas.h"

#include "menu/font.h"

namespace {

void draw_glyph(Canvas& c, int x, int y, unsigned char ch, uint32_t argb) {
    // Characters outside the font's range are drawn as '?'.
    if (ch < kGlyphFirst || ch >= kGlyphFirst + kGlyphCount) ch = '?';
    const MenuFont& f = menu_font();
    const GlyphBox& g = f.glyph[ch - kGlyphFirst];
    for (int gy = 0; gy < g.h; gy++) {
        int py = y + g.y_offset + gy;
        if (py < 0 || py >= c.h) continue;
        for (int gx = 0; gx < g.w; gx++) {
            int px = x + g.x_offset + gx;
            if (px < 0 || px >= c.w) continue;
            int coverage = f.atlas[(g.atlas_y + gy) * kFontAtlasSize + g.atlas_x + gx];
            // Zero coverage leaves the pixel as it was.
            if (coverage == 0) continue;
            uint32_t& d = c.pixels[py * c.w + px];
            d = blend_glyph_pixel(d, argb, coverage);
        }
    }
}

int draw(Canvas& c, int x, int y, const char* text, uint32_t argb, bool mnemonics) {
    bool underline_next = false;
    for (const char* p = text; *p; p++) {
        if (mnemonics && *p == '_') {
            underline_next = true;
            continue;
        }
        draw_glyph(c, x, y, static_cast<unsigned char>(*p), argb);
        // The underline is a 5 by 1 bar below the glyph, clipped like any fill.
        if (underline_next) canvas_fill(c, x + 2, y + 9, 5, 1, argb);
        underline_next = false;
        x += kGlyphAdvance;
    }
    return x;
}

}  // namespace

uint32_t blend_glyph_pixel(uint32_t dest, uint32_t colour, int coverage) {
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        int d = static_cast<int>((dest >> shift) & 0xFF), s = static_cast<int>((colour >> shift) & 0xFF);
        // Per channel, with truncation toward zero: d=100, s=200, coverage 64 gives 100 + 6400/255
        // = 125, while d=200, s=100 gives 200 - 25 = 175. Alpha is always 0xFF.
        int v = d + (s - d) * coverage / 255;
        out |= static_cast<uint32_t>(v) << shift;
    }
    return out;
}

void canvas_fill(Canvas& c, int x, int y, int w, int h, uint32_t argb) {
    int x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
    // Clips the box: x=-3, w=10 on a 100-wide canvas fills columns 0 to 6. A box wholly outside
    // leaves x1 <= x0 and fills nothing.
    int x1 = x + w > c.w ? c.w : x + w, y1 = y + h > c.h ? c.h : y + h;
    for (int py = y0; py < y1; py++)
        for (int px = x0; px < x1; px++) c.pixels[py * c.w + px] = argb;
}

void canvas_outline(Canvas& c, int x, int y, int w, int h, uint32_t argb) {
    canvas_fill(c, x, y, w, 1, argb);
    canvas_fill(c, x, y + h - 1, w, 1, argb);
    canvas_fill(c, x, y, 1, h, argb);
    canvas_fill(c, x + w - 1, y, 1, h, argb);
}

int text_width(const char* text) {
    int n = 0;
    for (const char* p = text; *p; p++)
        if (*p != '_') n++;
    return n * kGlyphAdvance;
}

int draw_text(Canvas& c, int x, int y, const char* text, uint32_t argb) { return draw(c, x, y, text, argb, true); }

int draw_plain_text(Canvas& c, int x, int y, const char* text, uint32_t argb) {
    return draw(c, x, y, text, argb, false);
}
