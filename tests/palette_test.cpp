// Palettes, the 512-entry colour table with emphasis, the RGB-chip tables
// and the border modes.
#include <gtest/gtest.h>

#include <memory>

#include "cart/vs_system.h"
#include "core/region.h"
#include "video/palette.h"

namespace {

// Adds an opaque alpha byte to a 0xRRGGBB value, the form that colour table entries are compared
// in; for example, 0xB53120 becomes 0xFFB53120.
uint32_t argb(uint32_t rgb) { return 0xFF000000u | rgb; }

// Resets the palette and border state and clears the RGB-chip table on construction and again on
// destruction, so a test that changes the shared palette_state leaves nothing behind for the next
// one.
struct PaletteReset {
    PaletteReset() { palette_reset_all(); set_rgb_ppu_table(nullptr); }
    ~PaletteReset() { palette_reset_all(); set_rgb_ppu_table(nullptr); }
};

}  // namespace

TEST(Palette, NamesWordsAndSpotColours) {
    EXPECT_STREQ(palette_name(0), "2C02 NTSC (default)");
    EXPECT_STREQ(palette_name(8), "PAL (2C07)");
    EXPECT_STREQ(palette_name(9), "RGB PPU 2C03 (PlayChoice)");
    struct Spot {
        int palette, colour;
        uint32_t rgb;
    };
    // Each Spot is one entry of kPalettes, indexed [palette][colour], with its expected 0xRRGGBB
    // value; the streamed indices name the spot that failed.
    for (const Spot& s : {Spot{0, 0x00, 0x666666}, Spot{0, 0x30, 0xFFFEFF}, Spot{0, 0x3D, 0xB8B8B8},
                          Spot{2, 0x21, 0x1FA5FE}, Spot{6, 0x1D, 0x101010}, Spot{8, 0x0E, 0x050505},
                          Spot{8, 0x3F, 0x111111}, Spot{9, 0x24, 0xFF00FF}, Spot{5, 0x0F, 0x000000}})
        EXPECT_EQ(kPalettes[s.palette][s.colour], s.rgb) << s.palette << " " << s.colour;
}

TEST(Palette, WordsMatchWithoutCase) {
    struct Case {
        const char* word;
        int palette;
    };
    // Matching ignores case. Words that name no palette, including "2c03" and the empty string,
    // give -1.
    for (const Case& k : {Case{"2c02", 0}, Case{"VIVID", 1}, Case{"SONY", 2}, Case{"Smooth", 3}, Case{"pvm", 4},
                          Case{"classic", 5}, Case{"unsaturated", 6}, Case{"wavebeam", 7}, Case{"PAL", 8},
                          Case{"RGB", 9}, Case{"2c03", -1}, Case{"", -1}})
        EXPECT_EQ(palette_from_word(k.word), k.palette) << k.word;
    // Several words map to one border mode; for example, "full" and "OFF" both give 0. An unknown
    // word gives -1.
    for (const Case& k : {Case{"full", 0}, Case{"OFF", 0}, Case{"thin", 1}, Case{"Fit", 1}, Case{"on", 1},
                          Case{"none", 2}, Case{"CROP", 2}, Case{"wide", -1}})
        EXPECT_EQ(border_from_word(k.word), k.palette) << k.word;
}

TEST(Palette, EmphasisDimsTheOtherChannelsOnce) {
    auto table = std::make_unique<ColourTable>();
    build_colour_table(*table, 0, nullptr);
    // Palette 0 colour $16 is B53120.
    struct Case {
        unsigned emphasis;
        uint32_t rgb;
    };
    const uint32_t r = 0xB5, g = 0x31, b = 0x20;
    // Dimming multiplies a channel by three and shifts right by two, truncating. Green 0x31 = 49
    // gives 147 >> 2 = 36 = 0x24.
    auto d = [](uint32_t v) { return (v * 3) >> 2; };
    // Each emphasis bit dims the two channels it does not name. When several bits are set, a
    // channel dimmed by more than one of them is still scaled only once, which is why cases 3 and
    // 7 expect the same colour.
    const Case cases[] = {
        {0, 0xB53120},
        {1, (r << 16) | (d(g) << 8) | d(b)},        // red: green and blue dimmed
        {2, (d(r) << 16) | (g << 8) | d(b)},        // green
        {4, (d(r) << 16) | (d(g) << 8) | b},        // blue
        {3, (d(r) << 16) | (d(g) << 8) | d(b)},     // red + green: every channel once
        {7, (d(r) << 16) | (d(g) << 8) | d(b)},     // all three: still once
    };
    // An entry index is the three emphasis bits above a six-bit colour, so red emphasis on colour
    // $16 is index 0x56.
    for (const Case& k : cases) EXPECT_EQ(table->at((k.emphasis << 6) | 0x16), argb(k.rgb)) << k.emphasis;
    // Index 0x1C0 + c is emphasis 7, where every channel of every colour is dimmed exactly once.
    // Index c has no emphasis and keeps the palette value unchanged.
    for (unsigned c = 0; c < 64; c++) {
        uint32_t p = kPalettes[0][c];
        uint32_t once = (d(p >> 16 & 255) << 16) | (d(p >> 8 & 255) << 8) | d(p & 255);
        EXPECT_EQ(table->at(0x1C0 + c), argb(once)) << c;
        EXPECT_EQ(table->at(c), argb(p));
    }
    // Only nine bits of a cell select an entry.
    EXPECT_EQ(table->at(0x216), table->at(0x16));
}

TEST(Palette, RgbChipTableLevelsAndEmphasis) {
    auto table = std::make_unique<ColourTable>();
    const uint16_t* rp2c03 = vs_rgb_table(0);
    // With a non-null RGB table, the expectations below come from rp2c03 alone, even though
    // palette 3 is passed.
    build_colour_table(*table, 3, rp2c03);
    // Colour $00 of the RP2C03 table is levels 3,3,3; $0F is black.
    EXPECT_EQ(table->at(0x00), argb(0x6D6D6D));
    EXPECT_EQ(table->at(0x0F), argb(0x000000));
    // With the RGB table, emphasis forces the named channel to full instead of dimming the others.
    // Black $0F under red emphasis becomes FF0000, and under all three bits it becomes white.
    EXPECT_EQ(table->at(0x40 + 0x0F), argb(0xFF0000));  // red emphasis forces red full
    EXPECT_EQ(table->at(0x1C0 + 0x0F), argb(0xFFFFFF));
    // Each RGB word packs three 3-bit levels: red in bits 6-8, green in bits 3-5 and blue in bits
    // 0-2. A level maps through this table; level 3 gives 109 = 0x6D, hence 6D6D6D for colour $00.
    const uint8_t levels[8] = {0, 36, 72, 109, 145, 182, 218, 255};
    for (unsigned c = 0; c < 64; c++) {
        unsigned w = rp2c03[c];
        uint32_t expect = (uint32_t{levels[(w >> 6) & 7]} << 16) | (uint32_t{levels[(w >> 3) & 7]} << 8) | levels[w & 7];
        EXPECT_EQ(table->at(c), argb(expect)) << c;
    }
}

TEST(Palette, SelectStepAndRgbTableRebuildTheProgramTable) {
    PaletteReset reset;
    PaletteState& s = palette_state();
    // An out-of-range index, 12 or -1, is expected to leave the selection at 0 rather than clamp
    // or wrap.
    palette_select(12);
    EXPECT_EQ(s.palette_index, 0);
    palette_select(-1);
    EXPECT_EQ(s.palette_index, 0);
    // Stepping wraps around the ten palettes, from 0 back to 9 and forward again. The check on
    // colour_table shows the program's table is rebuilt at once.
    palette_step(-1);
    EXPECT_EQ(s.palette_index, 9);
    EXPECT_EQ(colour_table().at(0x24), argb(kPalettes[9][0x24]));
    palette_step(+1);
    EXPECT_EQ(s.palette_index, 0);
    // The flag is cleared first, so the check below proves that set_rgb_ppu_table itself raised
    // it.
    s.refilter_pending.store(false);
    set_rgb_ppu_table(vs_rgb_table(0));
    EXPECT_TRUE(s.refilter_pending.load());
    // Index 0x4F is red emphasis on black, so FF0000 shows that the RGB table's forced-channel
    // emphasis now drives colour_table.
    EXPECT_EQ(colour_table().at(0x4F), argb(0xFF0000));
    // The palette choice is kept under the RGB table and shows again without it.
    palette_select(2);
    unsigned w = vs_rgb_table(0)[0x21];
    // Level × 255 / 7 gives the same values as the level table in the previous test; for example,
    // 3 × 255 / 7 = 109.
    EXPECT_EQ(colour_table().at(0x21),
              argb((((w >> 6) & 7) * 255 / 7) << 16 | (((w >> 3) & 7) * 255 / 7) << 8 | (w & 7) * 255 / 7));
    set_rgb_ppu_table(nullptr);
    EXPECT_EQ(colour_table().at(0x21), argb(kPalettes[2][0x21]));
}

TEST(Palette, BorderStepsWrapAndRectangles) {
    PaletteReset reset;
    PaletteState& s = palette_state();
    // The mode is set to BORDER_NONE directly, so the step must wrap forward to BORDER_FULL and
    // back.
    s.border_mode = BORDER_NONE;
    border_step(+1);
    EXPECT_EQ(s.border_mode, BORDER_FULL);
    border_step(-1);
    EXPECT_EQ(s.border_mode, BORDER_NONE);
    struct Case {
        int mode, region;
        BorderRect rect;
    };
    // Rectangles are left, top, right, bottom in picture pixels. Thin trims 4 and none trims 8
    // from each side, but only NTSC also trims rows.
    const Case cases[] = {
        {0, REGION_NTSC, {0, 0, 256, 240}},  {0, REGION_PAL, {0, 0, 256, 240}},
        {1, REGION_NTSC, {4, 4, 252, 236}},  {1, REGION_PAL, {4, 0, 252, 240}},
        {1, REGION_DENDY, {4, 0, 252, 240}}, {2, REGION_NTSC, {8, 8, 248, 232}},
        {2, REGION_PAL, {8, 0, 248, 240}},   {2, REGION_DENDY, {8, 0, 248, 240}},
    };
    for (const Case& k : cases) {
        BorderRect r = border_rect(k.mode, k.region);
        EXPECT_EQ(r.left, k.rect.left);
        EXPECT_EQ(r.top, k.rect.top);
        EXPECT_EQ(r.right, k.rect.right);
        EXPECT_EQ(r.bottom, k.rect.bottom) << k.mode << " " << k.region;
    }
}

TEST(Palette, SettingsValuesAndCommandLineOverride) {
    PaletteReset reset;
    PaletteState& s = palette_state();
    // The palette value 12 is out of range and leaves palette 0. The border value 5 is rejected,
    // so the earlier 1 stays.
    palette_read_setting(12);
    EXPECT_EQ(s.palette_index, 0);
    border_read_setting(1);
    border_read_setting(5);
    EXPECT_EQ(s.border_mode, 1);
    palette_read_setting(3);
    // An override changes the palette in use but not the value the settings keep, so the stored 3
    // survives.
    palette_apply_override(2);          // --palette sony
    border_apply_override(2);
    EXPECT_EQ(s.palette_index, 2);
    EXPECT_EQ(palette_setting_value(), 3);  // the file keeps its palette
    EXPECT_EQ(border_setting_value(), 1);
    // The step starts from the overridden palette 2, giving 3, and raises settings_changed.
    palette_step(+1);                   // a menu change ends the override
    EXPECT_EQ(palette_setting_value(), 3);
    EXPECT_EQ(s.palette_index, 3);
    EXPECT_TRUE(s.settings_changed.exchange(false));
    // The border override of 2 steps forward and wraps to 0, which becomes the stored setting.
    border_step(+1);
    EXPECT_EQ(border_setting_value(), 0);
    palette_apply_override(7);
    // palette_reset_all also drops a pending override, bringing both settings back to 0.
    palette_reset_all();
    EXPECT_EQ(palette_setting_value(), 0);
    EXPECT_EQ(s.border_mode, 0);
}

TEST(Palette, BorderDestinationEnlargesThePicture) {
    // NTSC "none" in a 512 x 480 area showing the whole picture at 2x.
    ScreenRect area{0, 0, 512, 480};
    ScreenRect dest{0, 0, 512, 480}, clip{};
    // Fitting the 240-pixel-wide shown part to 512 gives a scale of 512/240 ≈ 2.13. The full
    // picture therefore becomes 546 by 512, centred at -17, -16. The height alone would allow
    // 480/224 ≈ 2.14, hence the spare rows.
    border_destination(area, dest, clip, border_rect(BORDER_NONE, REGION_NTSC), BORDER_NONE, true);
    EXPECT_EQ(dest.w, 546);
    EXPECT_EQ(dest.h, 512);
    EXPECT_EQ(dest.x, -17);
    EXPECT_EQ(dest.y, -16);
    EXPECT_EQ(clip.x, 0);
    EXPECT_EQ(clip.w, 512);
    EXPECT_EQ(clip.y, 1);  // rows 8-231 exactly: the height had room to spare
    EXPECT_EQ(clip.h, 478);
    // PAL and Dendy keep every row, so the scale stays; the columns the
    // border hides are cut from the shown part, as on NTSC.
    for (int region : {REGION_PAL, REGION_DENDY}) {
        SCOPED_TRACE(region);
        for (int mode : {BORDER_THIN, BORDER_NONE}) {
            // cut is the number of columns hidden on each side. At 2x that is 2 × cut screen
            // pixels, so the clip starts at 2 × cut and loses 4 × cut of its width; for none, that
            // is x 16 and width 448.
            const int cut = mode == BORDER_THIN ? 4 : 8;
            dest = {0, 0, 512, 480};
            border_destination(area, dest, clip, border_rect(mode, region), mode, true);
            EXPECT_EQ(dest.w, 512);
            EXPECT_EQ(dest.h, 480);
            EXPECT_EQ(clip.x, 2 * cut);
            EXPECT_EQ(clip.w, 512 - 4 * cut);
            EXPECT_EQ(clip.y, 0);
            EXPECT_EQ(clip.h, 480);
        }
    }
    // Stretched: each axis fills on its own; the border rectangle's corners land on the area's.
    dest = {0, 0, 512, 480};
    // Each axis scales on its own. The width uses 512/240 as in the fitted case, giving 546 and
    // -17. PAL none keeps all 240 rows, so the height stays at scale 2 with y 0.
    border_destination(area, dest, clip, border_rect(BORDER_NONE, REGION_PAL), BORDER_NONE, false);
    EXPECT_EQ(dest.h, 480);
    EXPECT_EQ(dest.w, 546);
    EXPECT_EQ(dest.x, -17);
    EXPECT_EQ(dest.y, 0);
    // Full mode leaves everything as it was.
    dest = {10, 20, 300, 200};
    // Full mode is expected to leave even a destination that differs from the area unchanged.
    border_destination(area, dest, clip, border_rect(BORDER_FULL, REGION_NTSC), BORDER_FULL, true);
    EXPECT_EQ(dest.x, 10);
    EXPECT_EQ(dest.w, 300);
}
