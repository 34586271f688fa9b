/*
 * Holds the program's single colour table and the palette and border state, and turns menu and
 * command-line words into indices. Choosing a palette or an RGB chip table rebuilds all 512
 * entries through build_colour_table, then raises refilter_pending so the picture is filtered
 * again. The menu steps also raise settings_changed. A command-line override saves the file's
 * value once, and the setting getters hand that saved value back while the override lasts.
 * border_destination scales and places the picture so that the chosen border rectangle fills the
 * screen area, and works out the visible clip.
 */
#include "video/palette.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

#include "core/region.h"

namespace {

struct PaletteInfo {
    const char* name;
    const char* word;
};

// The order of this array gives the palette index used by palette_name, palette_word and the
// settings value. Index 0 is the fallback for any out-of-range index.
constexpr PaletteInfo kInfo[kPaletteCount] = {
    {"2C02 NTSC (default)", "2c02"},
    {"Vivid", "vivid"},
    {"Sony CXA2025AS (US)", "sony"},
    {"Smooth", "smooth"},
    {"PVM Style D93", "pvm"},
    {"NES Classic", "classic"},
    {"Unsaturated-Final", "unsaturated"},
    {"Wavebeam", "wavebeam"},
    {"PAL (2C07)", "pal"},
    {"RGB PPU 2C03 (PlayChoice)", "rgb"},
};

struct BorderWord {
    const char* word;
    int mode;
};
// Several words map to the same mode, and border_from_word returns the first match: "off" gives 0,
// "fit" gives 1, "crop" gives 2.
constexpr BorderWord kBorderWords[] = {
    {"full", 0}, {"off", 0}, {"thin", 1}, {"fit", 1}, {"on", 1}, {"none", 2}, {"crop", 2},
};

ColourTable g_table;
PaletteState g_state;

struct TableInit {
    // g_table is defined above in this file, so it is constructed before this runs. The table
    // holds palette 0 before any palette_select.
    TableInit() { build_colour_table(g_table, 0, nullptr); }
} g_table_init;

// Scales a channel by 3/4, rounding down: 200 becomes 150 and 255 becomes 191.
inline uint32_t dim(uint32_t v) { return (v * 3) >> 2; }

void rebuild() {
    // The entries (and the generation count) are written before the flag is released. A reader
    // that sees the flag with acquire also sees the new colours.
    build_colour_table(g_table, g_state.palette_index, g_state.rgb_ppu_table);
    g_state.refilter_pending.store(true, std::memory_order_release);
}

}  // namespace

const char* palette_name(int index) { return index >= 0 && index < kPaletteCount ? kInfo[index].name : ""; }
const char* palette_word(int index) { return index >= 0 && index < kPaletteCount ? kInfo[index].word : ""; }

int palette_from_word(const char* word) {
    // Case-insensitive, first match wins, -1 when no word matches.
    for (int i = 0; i < kPaletteCount; i++)
        if (strcasecmp(word, kInfo[i].word) == 0) return i;
    return -1;
}

int border_from_word(const char* word) {
    for (const BorderWord& b : kBorderWords)
        if (strcasecmp(word, b.word) == 0) return b.mode;
    return -1;
}

void build_colour_table(ColourTable& table, int palette_index, const uint16_t* rgb_table) {
    if (palette_index < 0 || palette_index >= kPaletteCount) palette_index = 0;
    // Bits 0-5 of i pick the colour and bits 6-8 the emphasis: i = 0x85 gives colour 5 under
    // emphasis 2.
    for (unsigned i = 0; i < kColourTableSize; i++) {
        unsigned c = i & 63;
        unsigned e = i >> 6;
        uint32_t r, g, b;
        if (rgb_table) {
            unsigned w = rgb_table[c];
            // Three-bit levels (red in bits 6-8, green 3-5, blue 0-2) are stretched to 0-255 and
            // truncated: level 5 gives 1275/7 = 182. Emphasis bit 0 forces red to full, bit 1
            // green and bit 2 blue.
            r = ((w >> 6) & 7) * 255 / 7;
            g = ((w >> 3) & 7) * 255 / 7;
            b = (w & 7) * 255 / 7;
            if (e & 1) r = 255;
            if (e & 2) g = 255;
            if (e & 4) b = 255;
        } else {
            uint32_t rgb = kPalettes[palette_index][c];
            r = (rgb >> 16) & 255;
            g = (rgb >> 8) & 255;
            b = rgb & 255;
            // Emphasis darkens the channels it does not name, once each.
            if (e & 6) r = dim(r);
            if (e & 5) g = dim(g);
            if (e & 3) b = dim(b);
        }
        // Alpha is forced opaque. Stores are relaxed because the release increment below publishes
        // the whole table to readers who load the generation with acquire.
        table.entry[i].store(0xFF000000u | (r << 16) | (g << 8) | b, std::memory_order_relaxed);
    }
    table.generation.fetch_add(1, std::memory_order_release);
}

ColourTable& colour_table() { return g_table; }
PaletteState& palette_state() { return g_state; }

void palette_select(int index) {
    // While an RGB chip table is set, build_colour_table ignores the palette index, so a new index
    // changes no colour until that table is cleared.
    if (index < 0 || index >= kPaletteCount) index = 0;
    g_state.palette_index = index;
    rebuild();
}

void palette_step(int direction) {
    // Wraps at both ends: stepping back from 0 gives 9, and stepping forward from 9 gives 0. The
    // override is cleared first, so the stepped index is the one the settings file then keeps.
    int i = g_state.palette_index + (direction < 0 ? -1 : 1);
    if (i < 0) i = kPaletteCount - 1;
    if (i >= kPaletteCount) i = 0;
    g_state.palette_override = false;
    palette_select(i);
    g_state.settings_changed.store(true, std::memory_order_release);
}

void border_step(int direction) {
    // Cycles 0-1-2 with wrap. Only the mode changes; the colour table is not rebuilt.
    int m = g_state.border_mode + (direction < 0 ? -1 : 1);
    if (m < 0) m = 2;
    if (m > 2) m = 0;
    g_state.border_override = false;
    g_state.border_mode = m;
    g_state.settings_changed.store(true, std::memory_order_release);
}

void set_rgb_ppu_table(const uint16_t* table) {
    // The same pointer again skips the rebuild. nullptr returns to the palette path.
    if (table == g_state.rgb_ppu_table) return;
    g_state.rgb_ppu_table = table;
    rebuild();
}

BorderRect border_rect(int mode, int region) {
    // Only NTSC hides rows. Other regions hide columns alone and keep all 240 rows.
    bool ntsc = region == REGION_NTSC;
    switch (mode) {
        case BORDER_THIN: return ntsc ? BorderRect{4, 4, 252, 236} : BorderRect{4, 0, 252, 240};
        case BORDER_NONE: return ntsc ? BorderRect{8, 8, 248, 232} : BorderRect{8, 0, 248, 240};
        default: return BorderRect{0, 0, 256, 240};
    }
}

void palette_read_setting(int value) { palette_select(value); }

void border_read_setting(int value) {
    // A value outside 0-2 leaves the current mode as it is.
    if (value >= 0 && value <= 2) g_state.border_mode = value;
}

int palette_setting_value() { return g_state.palette_override ? g_state.saved_palette_index : g_state.palette_index; }
int border_setting_value() { return g_state.border_override ? g_state.saved_border_mode : g_state.border_mode; }

void palette_apply_override(int index) {
    // The value is saved only on the first override, so a second override cannot replace the
    // file's value with the first override. palette_select clamps an invalid index to 0.
    if (!g_state.palette_override) g_state.saved_palette_index = g_state.palette_index;
    g_state.palette_override = true;
    palette_select(index);
}

void border_apply_override(int mode) {
    // An invalid mode is ignored entirely and starts no override.
    if (mode < 0 || mode > 2) return;
    if (!g_state.border_override) g_state.saved_border_mode = g_state.border_mode;
    g_state.border_override = true;
    g_state.border_mode = mode;
}

void palette_reset_all() {
    g_state.palette_override = false;
    g_state.border_override = false;
    g_state.border_mode = BORDER_FULL;
    palette_select(0);
}

void border_destination(const ScreenRect& area, ScreenRect& dest, ScreenRect& clip, const BorderRect& rect,
                        int mode, bool keep_shape) {
    clip = area;
    // Full mode or an empty destination leaves dest unchanged and shows the whole area.
    if (mode == BORDER_FULL || dest.w <= 0 || dest.h <= 0) return;
    int bw = rect.right - rect.left;
    int bh = rect.bottom - rect.top;
    if (bw <= 0 || bh <= 0) return;
    double sx = dest.w / 256.0;
    double sy = dest.h / 240.0;
    // fx and fy are the growth needed for the border rectangle's width and height to fill the
    // area. Example: area and dest both 1024 x 960 with thin NTSC gives fx = 1024/(248*4) ≈ 1.032
    // and fy = 960/(232*4) ≈ 1.034. Keeping the shape takes 1.032 for both.
    double fx = area.w / (bw * sx);
    double fy = area.h / (bh * sy);
    if (keep_shape) fx = fy = fx < fy ? fx : fy;
    sx *= fx;
    sy *= fy;
    dest.w = static_cast<int>(std::lround(256 * sx));
    dest.h = static_cast<int>(std::lround(240 * sy));
    // Puts the border rectangle's centre, (left+right)/2, at the area's centre. For thin NTSC that
    // centre is 128, so the picture overflows equally on both sides.
    dest.x = area.x + static_cast<int>(std::lround((area.w - (rect.left + rect.right) * sx) * 0.5));
    dest.y = area.y + static_cast<int>(std::lround((area.h - (rect.top + rect.bottom) * sy) * 0.5));
    // Shown: the border rectangle's part of the picture, inside the area.
    // Where the shape is kept and the other axis limits the scale (PAL and
    // Dendy hide columns but no rows), the hidden columns are cut here.
    int bx0 = dest.x + static_cast<int>(std::lround(rect.left * sx));
    int by0 = dest.y + static_cast<int>(std::lround(rect.top * sy));
    int bx1 = dest.x + static_cast<int>(std::lround(rect.right * sx));
    int by1 = dest.y + static_cast<int>(std::lround(rect.bottom * sy));
    int x0 = std::max(bx0, area.x);
    int y0 = std::max(by0, area.y);
    int x1 = std::min(bx1, area.x + area.w);
    int y1 = std::min(by1, area.y + area.h);
    // The intersection collapses to zero width or height when the rectangle misses the area.
    clip = ScreenRect{x0, y0, x1 > x0 ? x1 - x0 : 0, y1 > y0 ? y1 - y0 : 0};
}
