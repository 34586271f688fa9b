// The menu's own font: printable ASCII (32-126) in 9-pixel cells, kept as
// an atlas of 8-bit coverage values with a box per character, drawn by
// blending the text colour into an ARGB canvas.
#pragma once
#include <cstdint>

constexpr int kGlyphFirst = 32;
constexpr int kGlyphCount = 95;
constexpr int kGlyphAdvance = 9;     // pixels per character
constexpr int kGlyphCellHeight = 11;
constexpr int kFontAtlasSize = 256;

struct GlyphBox {
    uint8_t atlas_x, atlas_y;  // top-left corner in the atlas
    uint8_t w, h;              // at most 9 x 11
    int8_t x_offset, y_offset; // inside the 9-pixel cell
};

struct MenuFont {
    uint8_t atlas[kFontAtlasSize * kFontAtlasSize];
    GlyphBox glyph[kGlyphCount];
};

// Built once on first use.
const MenuFont& menu_font();
