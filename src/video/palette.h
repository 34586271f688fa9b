// Colour conversion of the frame picture: the ten palettes, the 512-entry
// colour table (64 colours under 8 emphasis combinations), the arcade RGB
// picture-chip tables and the border modes.
#pragma once
#include <atomic>
#include <cstdint>

constexpr int kPaletteCount = 10;
constexpr int kColourTableSize = 512;

// 64 colours per palette, 0xRRGGBB.
extern const uint32_t kPalettes[kPaletteCount][64];

// One ARGB entry per colour index (bits 0-5 colour, bits 6-8 emphasis).
// Entries are whole 32-bit atomics: a rebuild on one thread never shows a
// torn entry to a reader on another.
struct ColourTable {
    std::atomic<uint32_t> entry[kColourTableSize] = {};
    // Counts rebuilds, so derived tables (the scalers' preparation) know
    // when to follow.
    std::atomic<uint32_t> generation{0};
    uint32_t at(unsigned index) const { return entry[index & 511].load(std::memory_order_relaxed); }
};

enum BorderMode : int { BORDER_FULL = 0, BORDER_THIN = 1, BORDER_NONE = 2 };

struct BorderRect {
    int left, top, right, bottom;  // frame pixels, right and bottom exclusive
};

struct PaletteState {
    int palette_index = 0;
    int border_mode = BORDER_FULL;
    const uint16_t* rgb_ppu_table = nullptr;   // 64 9-bit RGB levels, or none
    std::atomic<bool> refilter_pending{false};
    // Command-line choices last for one run: the settings file keeps these.
    int saved_palette_index = 0;
    bool palette_override = false;
    int saved_border_mode = BORDER_FULL;
    bool border_override = false;
    // Raised by the menu steps for the main loop: redraw the menu, write the settings.
    std::atomic<bool> settings_changed{false};
};

// Menu name and command-line word of a palette (index 0-9).
const char* palette_name(int index);
const char* palette_word(int index);
// Index for a --palette / --border word (any case), or -1.
int palette_from_word(const char* word);
int border_from_word(const char* word);

// Fills all 512 entries for a palette, or for an RGB-chip table when given.
void build_colour_table(ColourTable& table, int palette_index, const uint16_t* rgb_table);

// The program's one colour table and its state.
ColourTable& colour_table();
PaletteState& palette_state();

// Out-of-range indices become 0; rebuilds the table and asks for a refilter.
void palette_select(int index);
// Menu: next / previous with wrap-around; ends a command-line override.
void palette_step(int direction);
void border_step(int direction);
// Loader: the VS System RGB table of the game, or nullptr.
void set_rgb_ppu_table(const uint16_t* table);
BorderRect border_rect(int mode, int region);

// Settings file values: reading goes through palette_select (unknown ->
// 0); a border above 2 is ignored. Writing gives the saved value while a
// command-line override is in force.
void palette_read_setting(int value);
void border_read_setting(int value);
int palette_setting_value();
int border_setting_value();
// Command line: put a one-run choice in force over the value read from the file.
void palette_apply_override(int index);
void border_apply_override(int mode);
// "Reset all settings": palette 0, border full, no overrides.
void palette_reset_all();

// Where the whole 256 x 240 picture goes so that the border rectangle fills
// the area the picture would have filled. `keep_shape` uses one scale for
// both axes. `clip` is the part of the area that shows.
struct ScreenRect {
    int x, y, w, h;
};
void border_destination(const ScreenRect& area, ScreenRect& dest, ScreenRect& clip, const BorderRect& rect,
                        int mode, bool keep_shape);
