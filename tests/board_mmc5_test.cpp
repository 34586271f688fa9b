// MMC5: PRG and CHR modes, RAM protection, ExRAM modes, the fill and zero
// nametables, the split's tile source, the scan-line IRQ and status read,
// the multiplier and the bank choice for 8x16 sprites.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board_test_util.h"

namespace {

bool irq(const BoardRig& rig) { return rig.c.m.irq_lines & IRQ_CART; }
constexpr uint8_t kRendering = 0x18;

// Hooks called straight, so no cycles (and no picture-unit dots) pass.
struct Mmc5 {
    BoardRig rig{5, 256, 256};
    Console& c = rig.c;
    Mmc5() { rig.power(); }
    void w(uint16_t a, uint8_t v) {
        if (a >= 0x8000)
            c.links.write_high(c, a, v);
        else
            c.links.write_low(c, a, v);
    }
    uint8_t r(uint16_t a) { return a >= 0x8000 ? c.links.prg[(a >> 13) & 3][a & 0x1FFF] : c.links.read_low(c, a); }
    void line(int l, uint8_t bits = kRendering) { c.links.scanline(c, l, bits); }
    // Slot of a 1 KB pattern window as a CHR ROM bank (-1 elsewhere).
    int bank_of(const uint8_t* p) const {
        const uint8_t* base = rig.t.cart.image.data() + rig.t.cart.chr_offset;
        return p >= base && p < base + rig.t.cart.chr_size ? static_cast<int>((p - base) / 0x400) : -1;
    }
    std::vector<int> sprite_banks() const {
        std::vector<int> v;
        for (int i = 0; i < 8; i++) v.push_back(bank_of(c.links.sprite_chr[i]));
        return v;
    }
    std::vector<int> bg_banks() const {
        std::vector<int> v;
        for (int i = 0; i < 8; i++) v.push_back(bank_of(c.links.chr[i]));
        return v;
    }
};

TEST(Mmc5, RamWritesOnlyAfterBothProtectValues) {
    Mmc5 m;
    m.w(0x5114, 0x01);  // $8000: RAM page 1
    m.w(0x6000, 0x11);
    m.w(0x8000, 0x22);
    EXPECT_EQ(m.r(0x6000), 0);
    EXPECT_EQ(m.r(0x8000), 0);
    m.w(0x5102, 2);
    m.w(0x6000, 0x11);
    EXPECT_EQ(m.r(0x6000), 0);  // $5103 still 2
    m.w(0x5103, 1);
    m.w(0x6000, 0x11);
    m.w(0x8000, 0x22);
    EXPECT_EQ(m.r(0x6000), 0x11);
    EXPECT_EQ(m.r(0x8000), 0x22);
    EXPECT_EQ(m.c.m.cart.prg_ram[0x2000], 0x22);
    m.w(0x5113, 0x01);  // the $6000 window onto the same page
    EXPECT_EQ(m.r(0x6000), 0x22);
    m.w(0x5103, 0);
    m.w(0x8000, 0x33);
    EXPECT_EQ(m.r(0x8000), 0x22);
}

struct PrgCase {
    const char* name;
    std::vector<std::pair<uint16_t, uint8_t>> writes;
    std::vector<int> prg;  // -1: a RAM page
};
class Mmc5Prg : public ::testing::TestWithParam<PrgCase> {};

TEST_P(Mmc5Prg, Modes) {
    Mmc5 m;
    for (const auto& x : GetParam().writes) m.w(x.first, x.second);
    EXPECT_EQ(m.rig.prg_banks(), GetParam().prg);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Mmc5Prg,
    ::testing::Values(PrgCase{"reset", {}, {31, 31, 31, 31}},
                      PrgCase{"mode0_last_32k", {{0x5100, 0}, {0x5117, 0xFF}}, {28, 29, 30, 31}},
                      PrgCase{"mode0", {{0x5100, 0}, {0x5117, 0x86}}, {4, 5, 6, 7}},
                      PrgCase{"mode1", {{0x5100, 1}, {0x5115, 0x85}, {0x5117, 0x03}}, {4, 5, 2, 3}},
                      PrgCase{"mode1_ram", {{0x5100, 1}, {0x5115, 0x01}, {0x5117, 0x83}}, {-1, -1, 2, 3}},
                      PrgCase{"mode2", {{0x5100, 2}, {0x5115, 0x88}, {0x5116, 0x8B}, {0x5117, 0x0C}}, {8, 9, 11, 12}},
                      PrgCase{"mode3", {{0x5114, 0x81}, {0x5115, 0x82}, {0x5116, 0x03}, {0x5117, 0x04}}, {1, 2, -1, 4}}),
    [](const ::testing::TestParamInfo<PrgCase>& i) { return std::string(i.param.name); });

struct ChrCase {
    const char* name;
    uint8_t mode;
    std::vector<int> sprite;
    std::vector<int> background;
};
class Mmc5Chr : public ::testing::TestWithParam<ChrCase> {};

// Registers A 0-7 hold 10 hex + n, B 0-3 hold 20 hex + n; in 8x16 mode
// during the frame the background uses the B set.
TEST_P(Mmc5Chr, ModesAndSets) {
    Mmc5 m;
    m.w(0x5101, GetParam().mode);
    for (int i = 0; i < 8; i++) m.w(static_cast<uint16_t>(0x5120 + i), static_cast<uint8_t>(0x10 + i));
    for (int i = 0; i < 4; i++) m.w(static_cast<uint16_t>(0x5128 + i), static_cast<uint8_t>(0x20 + i));
    m.w(0x5120, 0x10);  // A written last: outside the frame both use A
    m.c.m.ppu.ctrl = 0x20;
    m.line(0);
    EXPECT_EQ(m.sprite_banks(), GetParam().sprite);
    EXPECT_EQ(m.bg_banks(), GetParam().background);
    m.line(240, kRendering);
    EXPECT_EQ(m.bg_banks(), GetParam().sprite);
    m.c.m.ppu.ctrl = 0x00;  // 8x8 sprites: A everywhere, also in the frame
    m.line(0);
    m.line(1);
    EXPECT_EQ(m.bg_banks(), GetParam().sprite);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Mmc5Chr,
    ::testing::Values(
        ChrCase{"mode3", 3, {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17}, {0x20, 0x21, 0x22, 0x23, 0x20, 0x21, 0x22, 0x23}},
        ChrCase{"mode2", 2,
                {0x22, 0x23, 0x26, 0x27, 0x2A, 0x2B, 0x2E, 0x2F},
                {0x42, 0x43, 0x46, 0x47, 0x42, 0x43, 0x46, 0x47}},
        ChrCase{"mode1", 1,
                {0x4C, 0x4D, 0x4E, 0x4F, 0x5C, 0x5D, 0x5E, 0x5F},
                {0x8C, 0x8D, 0x8E, 0x8F, 0x8C, 0x8D, 0x8E, 0x8F}},
        ChrCase{"mode0", 0,
                {0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF},
                {0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F}}),
    [](const ::testing::TestParamInfo<ChrCase>& i) { return std::string(i.param.name); });

TEST(Mmc5, UpperChrBitsAndTheLastSetWritten) {
    Mmc5 m;
    m.w(0x5101, 3);
    m.w(0x5130, 1);
    m.w(0x5123, 0x05);  // 105 hex, modulo 256 banks
    m.w(0x5130, 0);
    m.w(0x5128, 0x07);  // B written last: backgrounds use B in 8x16 mode outside the frame too
    m.c.m.ppu.ctrl = 0x20;
    m.line(250, 0);
    EXPECT_EQ(m.sprite_banks()[3], 0x05);
    EXPECT_EQ(m.bg_banks()[0], 0x07);
    EXPECT_EQ(m.bg_banks()[4], 0x07);
}

TEST(Mmc5, IrqStatusAndAcknowledge) {
    Mmc5 m;
    m.w(0x5203, 3);
    m.w(0x5204, 0x80);
    EXPECT_EQ(m.r(0x5204), 0x00);
    m.line(0);
    EXPECT_EQ(m.r(0x5204), 0x40);  // in frame, nothing pending
    m.line(1);
    m.line(2);
    EXPECT_FALSE(irq(m.rig));
    m.line(3);
    EXPECT_TRUE(irq(m.rig));
    EXPECT_EQ(m.r(0x5204), 0xC0);
    EXPECT_FALSE(irq(m.rig));
    EXPECT_EQ(m.r(0x5204), 0x40);
    // Pending without the enable: no IRQ until $5204 bit 7 is set.
    m.w(0x5204, 0x00);
    m.w(0x5203, 5);
    m.line(4);
    m.line(5);
    EXPECT_FALSE(irq(m.rig));
    m.w(0x5204, 0x80);
    EXPECT_TRUE(irq(m.rig));
    // Vertical blank ends the frame and drops the pending flag.
    m.line(240);
    m.line(241);
    EXPECT_FALSE(irq(m.rig));
    EXPECT_EQ(m.r(0x5204), 0x00);
    // Rendering off also ends it.
    m.line(0);
    m.line(1, 0);
    EXPECT_EQ(m.r(0x5204), 0x00);
}

TEST(Mmc5, Multiplier) {
    Mmc5 m;
    EXPECT_EQ(m.r(0x5205), 0x01);  // FF x FF = FE01
    EXPECT_EQ(m.r(0x5206), 0xFE);
    const int kPairs[][2] = {{0, 0}, {7, 9}, {0x80, 0x02}, {0xC3, 0x5A}};
    for (const auto& p : kPairs) {
        m.w(0x5205, static_cast<uint8_t>(p[0]));
        m.w(0x5206, static_cast<uint8_t>(p[1]));
        EXPECT_EQ(m.r(0x5205) | m.r(0x5206) << 8, p[0] * p[1]);
    }
}

TEST(Mmc5, ExramModes) {
    Mmc5 m;
    m.c.m.open_bus = 0x5C;
    // Modes 0 and 1: CPU writes outside the frame store 0, reads are open bus.
    m.w(0x5104, 1);
    m.w(0x5C10, 0xAB);
    m.w(0x5104, 2);
    EXPECT_EQ(m.r(0x5C10), 0x00);
    m.w(0x5104, 1);
    m.line(0);
    m.w(0x5C10, 0xAB);
    EXPECT_EQ(m.r(0x5C10), 0x5C);
    m.w(0x5104, 2);
    EXPECT_EQ(m.r(0x5C10), 0xAB);
    // Mode 2: plain RAM.
    m.w(0x5FFF, 0x12);
    EXPECT_EQ(m.r(0x5FFF), 0x12);
    // Mode 3: read-only.
    m.w(0x5104, 3);
    m.w(0x5FFF, 0x34);
    EXPECT_EQ(m.r(0x5FFF), 0x12);
    EXPECT_FALSE(m.c.m.cart.ext_attribute);
    m.w(0x5104, 1);
    EXPECT_TRUE(m.c.m.cart.ext_attribute);
}

TEST(Mmc5, NametableSourcesAndFill) {
    Mmc5 m;
    m.w(0x5104, 0);
    m.w(0x5105, 0xE4);  // 0: page 0, 1: page 1, 2: ExRAM, 3: fill
    EXPECT_EQ(m.rig.nametable_pages(), (std::vector<int>{0, 1, -1, -1}));
    m.line(0);
    m.w(0x5C05, 0x77);
    EXPECT_EQ(m.c.links.nametable[2][5], 0x77);
    m.w(0x5106, 0x42);
    m.w(0x5107, 0x02);
    EXPECT_EQ(m.c.links.nametable[3][0], 0x42);
    EXPECT_EQ(m.c.links.nametable[3][959], 0x42);
    EXPECT_EQ(m.c.links.nametable[3][960], 0xAA);
    EXPECT_EQ(m.c.links.nametable[3][1023], 0xAA);
    // The fill table ignores the picture unit's writes.
    EXPECT_TRUE(m.c.m.cart.nametable_readonly & 8);
    // ExRAM modes 2-3: the ExRAM nametable reads as zeros, also after a write.
    m.w(0x5104, 2);
    EXPECT_EQ(m.c.links.nametable[2][5], 0x00);
    m.c.links.nametable[2][6] = 0x99;  // a write through the picture unit
    m.line(1);
    EXPECT_EQ(m.c.links.nametable[2][6], 0x00);
    EXPECT_EQ(m.r(0x5C05), 0x77);
}

TEST(Mmc5, SplitTileSource) {
    Mmc5 m;
    m.w(0x5104, 2);
    for (int i = 0; i < 1024; i++) m.w(static_cast<uint16_t>(0x5C00 + i), static_cast<uint8_t>(i & 0xFF));
    // Attribute byte of row group 0, column group 7: distinct fields.
    m.w(0x5FC7, 0xE4);  // bottom-right 3, bottom-left 2, top-right 1, top-left 0
    m.w(0x5FF8, 0x03);  // rows 28-31, columns 0-3: top-left 3
    m.w(0x5104, 1);
    m.w(0x5200, 0x80 | 0x40 | 28);  // right side, from column 28
    m.w(0x5201, 0);
    m.w(0x5202, 0x03);
    EXPECT_TRUE(m.c.m.cart.split_active);
    EXPECT_EQ(m.c.m.ppu.split_chr_bank, 3);
    uint8_t tile = 0, at = 0;
    EXPECT_FALSE(m.c.links.split_tile_source(m.c, 27, 0, &tile, &at));
    ASSERT_TRUE(m.c.links.split_tile_source(m.c, 30, 0, &tile, &at));
    EXPECT_EQ(tile, 30);
    EXPECT_EQ(at, 1);
    ASSERT_TRUE(m.c.links.split_tile_source(m.c, 28, 16, &tile, &at));  // row 2
    EXPECT_EQ(tile, (2 * 32 + 28) & 0xFF);
    EXPECT_EQ(at, 2);
    // Columns 32 and 33 wrap to 0 and 1 for the tile and the attribute alike.
    ASSERT_TRUE(m.c.links.split_tile_source(m.c, 33, 239, &tile, &at));  // row 29
    EXPECT_EQ(tile, (29 * 32 + 1) & 0xFF);
    EXPECT_EQ(at, 3);  // from 3F8 hex; column 33 unwrapped would read 400 hex, past the ExRAM
    // Vertical scroll: 240 and above wraps at 256; below wraps at 240.
    m.w(0x5201, 8);
    ASSERT_TRUE(m.c.links.split_tile_source(m.c, 30, 235, &tile, &at));  // 243 - 240 = 3: row 0
    EXPECT_EQ(tile, 30);
    m.w(0x5201, 248);
    ASSERT_TRUE(m.c.links.split_tile_source(m.c, 30, 10, &tile, &at));  // 258 AND FF = 2: row 0
    EXPECT_EQ(tile, 30);
    // ExRAM modes 2-3 turn the split off.
    m.w(0x5104, 2);
    EXPECT_FALSE(m.c.m.cart.split_active);
}

TEST(Mmc5, SoundStatusAndHalt) {
    Mmc5 m;
    m.w(0x5015, 0x03);
    m.w(0x5000, 0x3F);  // halt, constant volume 15
    m.w(0x5003, 0x08);  // length index 1: 254
    m.w(0x5004, 0x1F);
    m.w(0x5007, 0x18);  // length index 3: 2
    EXPECT_EQ(m.r(0x5015), 0x03);
    for (int i = 0; i < 7457 * 3; i++) m.c.links.expansion_audio(m.c);
    EXPECT_EQ(m.r(0x5015), 0x01);  // pulse 2 ran out, pulse 1 is halted
    m.w(0x5015, 0x00);
    EXPECT_EQ(m.r(0x5015), 0x00);
    float level = 0;
    for (int i = 0; i < 100; i++) level += m.c.links.expansion_audio(m.c);
    EXPECT_EQ(level, 0.0f);
}

// The record's views are offsets: a copy of the record in another console
// shows the copy's ExRAM and fill table, not the original's.
TEST(Mmc5, ViewsFollowTheRecordCopy) {
    Mmc5 m;
    m.w(0x5105, 0xE4);
    m.w(0x5104, 2);
    m.w(0x5C00, 0x5A);
    m.w(0x5104, 0);
    auto copy = std::make_unique<Console>();
    console_init(*copy);
    copy->cart = &m.rig.t.cart;
    copy->m = m.c.m;
    relink(*copy);
    const uint8_t* base = reinterpret_cast<const uint8_t*>(&copy->m);
    for (int i = 2; i < 4; i++) {
        EXPECT_GE(copy->links.nametable[i], base);
        EXPECT_LT(copy->links.nametable[i], base + sizeof(Machine));
    }
    EXPECT_EQ(copy->links.nametable[2][0], 0x5A);
    for (int i = 0; i < 8; i++) EXPECT_EQ(copy->links.sprite_chr[i], m.c.links.sprite_chr[i]);  // ROM views
}

}  // namespace
