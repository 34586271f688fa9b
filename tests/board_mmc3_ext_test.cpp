// MMC3 boards with registers of their own: bank mapping per board, the
// shared IRQ counter, protection reads, the FK change-over of mapper 4, and
// save-state determinism on every variant.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board_test_util.h"
#include "cart/boards/mmc3.h"
#include "core/cpu.h"
#include "loader_fixture.h"
#include "services/save_state.h"

namespace {

using Writes = std::vector<std::pair<uint16_t, uint8_t>>;

bool irq(const BoardRig& rig) { return rig.c.m.irq_lines & IRQ_CART; }

std::vector<int> run_of(int first, int n) {
    std::vector<int> v;
    for (int i = 0; i < n; i++) v.push_back(first + i);
    return v;
}

// Every mapper number built on the MMC3 core with registers of its own.
const int kExtMappers[] = {12,  37,  44,  45,  47,  49,  52,  114, 115, 121, 123, 126, 134, 165, 176, 182, 187, 189, 196,
                           197, 198, 199, 205, 215, 217, 219, 248, 249, 250, 254, 256, 262, 263, 287, 348, 513, 516};

struct ExtCase {
    const char* name;
    int mapper;
    uint8_t submapper;
    uint32_t prg_kb, chr_kb;
    Writes writes;
    std::vector<int> prg;
    std::vector<int> chr;                          // CHR ROM bank, or 1000 + CHR RAM page
    std::vector<std::pair<uint16_t, uint8_t>> reads = {};  // CPU reads afterwards
};

class Mmc3ExtBanks : public ::testing::TestWithParam<ExtCase> {};

TEST_P(Mmc3ExtBanks, Mapping) {
    const ExtCase& k = GetParam();
    BoardRig rig(k.mapper, k.prg_kb, k.chr_kb, k.submapper);
    rig.power();
    for (const auto& w : k.writes) rig.write(w.first, w.second);
    EXPECT_EQ(rig.prg_banks(), k.prg);
    EXPECT_EQ(rig.chr_banks(), k.chr);
    for (const auto& r : k.reads) EXPECT_EQ(rig.read(r.first), r.second) << std::hex << r.first;
}

// Bank numbers below are worked out by hand from each board's wiring. The
// power-on chip registers are R0-R7 = 0, 2, 4, 5, 6, 7, 0, 1.
INSTANTIATE_TEST_SUITE_P(
    Table, Mmc3ExtBanks,
    ::testing::Values(
        // 12: CHR bit 8 per pattern table, also with the halves exchanged.
        ExtCase{"m12_outer_per_table", 12, 0, 256, 512, {{0x4100, 0x10}}, {0, 1, 30, 31}, {0, 1, 2, 3, 0x104, 0x105, 0x106, 0x107}},
        ExtCase{"m12_exchanged", 12, 0, 256, 512, {{0x5FFF, 0x10}, {0x8000, 0x80}}, {0, 1, 30, 31}, {4, 5, 6, 7, 0x100, 0x101, 0x102, 0x103}},
        // 37: outer 3 = 64 KB block at 8; outer 4 = 128 KB block at 10 hex.
        ExtCase{"m37_block3", 37, 0, 256, 256, {{0x6000, 3}}, {8, 9, 14, 15}, run_of(0, 8), {{0x6000, 3}}},
        ExtCase{"m37_block4", 37, 0, 256, 256, {{0x7FFF, 4}}, {0x10, 0x11, 0x1E, 0x1F}, run_of(0x80, 8)},
        // 47: the fixed last slot of the second game is 16 + 15 = 1F.
        ExtCase{"m47_second_game", 47, 0, 256, 256, {{0x6000, 1}}, {16, 17, 30, 31}, run_of(0x80, 8)},
        ExtCase{"m47_first_game", 47, 0, 256, 256, {{0x6000, 1}, {0x6000, 0}}, {0, 1, 14, 15}, run_of(0, 8)},
        // 44: blocks 0-5 of 128 KB, 6 and above 256 KB.
        ExtCase{"m44_block5", 44, 0, 1024, 1024, {{0xA001, 5}}, {0x50, 0x51, 0x5E, 0x5F}, run_of(0x280, 8)},
        ExtCase{"m44_block6", 44, 0, 1024, 1024, {{0xA001, 6}}, {0x60, 0x61, 0x7E, 0x7F}, run_of(0x300, 8)},
        // 45: four registers in turn; the fourth with bit 6 locks them and
        // later writes are PRG RAM writes.
        ExtCase{"m45_locked",
                45, 0, 512, 512,
                {{0x6000, 0x10}, {0x6000, 0x20}, {0x6000, 0x0B}, {0x6000, 0x70}, {0x6000, 0xFF}},
                {0x20, 0x21, 0x2E, 0x2F},
                run_of(0x10, 8),
                {{0x6000, 0xFF}}},
        ExtCase{"m45_fifth_write_wraps",
                45, 0, 512, 512,
                {{0x6000, 0x10}, {0x6000, 0x20}, {0x6000, 0x0B}, {0x6000, 0x30}, {0x6000, 0x44}},
                {0x20, 0x21, 0x2E, 0x2F},
                {0x44, 0x45, 0x46, 0x47, 0x44, 0x45, 0x46, 0x47}},
        // 49: 32 KB mode at power-on; the register answers only with $A001 bit 7.
        ExtCase{"m49_power_on_32k", 49, 0, 512, 512, {{0x6000, 0x41}}, {0, 1, 2, 3}, run_of(0, 8), {{0x6000, 0x41}}},
        ExtCase{"m49_mmc3_mode", 49, 0, 512, 512, {{0xA001, 0x80}, {0x6000, 0x41}}, {0x10, 0x11, 0x1E, 0x1F}, run_of(0x80, 8)},
        ExtCase{"m49_32k_bank2", 49, 0, 512, 512, {{0xA001, 0x80}, {0x6000, 0x20}}, {8, 9, 10, 11}, run_of(0, 8)},
        // 52: the first write selects and locks; the second lands in PRG RAM.
        ExtCase{"m52_lock",
                52, 0, 1024, 1024,
                {{0x6000, 0x5B}, {0x6000, 0x77}},
                {0x30, 0x31, 0x3E, 0x3F},
                run_of(0x80, 8),
                {{0x6000, 0x77}}},
        ExtCase{"m52_256k_block", 52, 0, 1024, 1024, {{0x7000, 0x02}}, {0x20, 0x21, 0x3E, 0x3F}, run_of(0, 8)},
        // 134: outer register at $6001 and mirrors; $6000 is PRG RAM.
        ExtCase{"m134", 134, 0, 512, 512, {{0x6005, 0x22}, {0x6000, 0x99}}, {0x20, 0x21, 0x3E, 0x3F}, run_of(0x100, 8), {{0x6000, 0x99}}},
        // 205: blocks of 128 / 256 KB.
        ExtCase{"m205_block1", 205, 0, 512, 512, {{0x6000, 1}}, {0x10, 0x11, 0x1E, 0x1F}, run_of(0x80, 8)},
        ExtCase{"m205_block3", 205, 0, 512, 512, {{0x6000, 0xFF}}, {0x30, 0x31, 0x3E, 0x3F}, run_of(0x180, 8)},
        // 262: CHR bit 8 per quarter (bits 3, 2, 0, 1), or CHR RAM.
        ExtCase{"m262_quarters", 262, 0, 256, 512, {{0x4100, 0x09}}, {0, 1, 30, 31}, {0x100, 0x101, 2, 3, 0x104, 0x105, 6, 7}},
        ExtCase{"m262_chr_ram", 262, 0, 256, 512, {{0x5100, 0x40}}, {0, 1, 30, 31}, run_of(1000, 8)},
        // 287: outer bank, then 32 KB mode (bank (1 << 2) | 2 = 6).
        ExtCase{"m287_outer", 287, 0, 512, 512, {{0x6000, 0x02}}, {0x20, 0x21, 0x2E, 0x2F}, run_of(0x100, 8)},
        ExtCase{"m287_32k", 287, 0, 512, 512, {{0x6000, 0x29}}, {24, 25, 26, 27}, run_of(0x80, 8), {{0x6000, 0x29}}},
        // 348: outer bank; with bits 2-3 set the upper slots show (bank AND F) OR 32 hex.
        ExtCase{"m348_outer", 348, 0, 512, 512, {{0x6800, 0x04}}, {0x10, 0x11, 0x1E, 0x1F}, run_of(0x80, 8)},
        ExtCase{"m348_mirror_mode",
                348, 0, 512, 512,
                {{0x8000, 6}, {0x8001, 5}, {0x68FF, 0x0C}, {0x6000, 0x42}},
                {0x35, 0x31, 0x37, 0x33},
                run_of(0x180, 8),
                {{0x6000, 0x42}}},
        // 513: CHR register writes carry the 512 KB PRG block in bits 6-7.
        ExtCase{"m513", 513, 0, 1024, 256, {{0x8000, 2}, {0x8001, 0x45}, {0x8000, 6}, {0x8001, 0xC3}}, {0x43, 0x41, 0x3E, 0x3F}, {0, 1, 2, 3, 5, 5, 6, 7}},
        // 516: address bit 4 set: outer register, not the chip.
        ExtCase{"m516", 516, 0, 512, 512, {{0x8010, 0x0D}}, {0x10, 0x11, 0x1E, 0x1F}, run_of(0x180, 8)},
        // 115 / 248: NROM-style modes and CHR bit 8.
        ExtCase{"m115_32k", 115, 0, 512, 512, {{0x6000, 0xA3}, {0x6001, 1}}, {4, 5, 6, 7}, run_of(0x100, 8), {{0x6000, 0xA3}, {0x6001, 0x01}}},
        ExtCase{"m248_16k", 248, 0, 512, 512, {{0x6000, 0x83}}, {6, 7, 6, 7}, run_of(0, 8)},
        // 114 / 182: exchanged addresses and the scrambled select value.
        ExtCase{"m114_registers",
                114, 0, 512, 512,
                {{0x8000, 0x46}, {0xA000, 0x04}, {0xC000, 9}, {0xC000, 0x0B}, {0xA000, 0x01}, {0xC000, 0x33}},
                {9, 1, 62, 63},
                {0, 1, 2, 3, 4, 0x33, 6, 7}},
        ExtCase{"m182_outer", 182, 0, 512, 512, {{0x5000, 0x82}, {0x7001, 1}}, {4, 5, 4, 5}, run_of(0x100, 8)},
        // 123: scrambled select, outer register at $5800 (A11 set).
        ExtCase{"m123_select", 123, 0, 512, 256, {{0x8000, 0x04}, {0x8001, 9}, {0x5000, 0xFF}}, {9, 1, 62, 63}, run_of(0, 8)},
        ExtCase{"m123_32k", 123, 0, 512, 256, {{0x5800, 0x6F}}, {28, 29, 30, 31}, run_of(0, 8)},
        // 187: 32 KB mode; the upper pattern table above 256 KB.
        ExtCase{"m187", 187, 0, 512, 512, {{0x5000, 0xA6}, {0x5001, 0}}, {4, 5, 6, 7}, {0, 1, 2, 3, 0x104, 0x105, 0x106, 0x107}, {{0x5000, 0x80}, {0x4020, 0x80}}},
        // 189: always 32 KB banks.
        ExtCase{"m189", 189, 0, 256, 256, {{0x4100, 5}, {0x4120, 0x25}}, {28, 29, 30, 31}, run_of(0, 8)},
        ExtCase{"m189_power_on", 189, 0, 256, 256, {}, {0, 1, 2, 3}, run_of(0, 8)},
        // 196: even addresses with A1-A3 set reach the odd registers.
        ExtCase{"m196_mmc3", 196, 0, 256, 256, {{0x8000, 6}, {0x8002, 5}}, {5, 1, 30, 31}, run_of(0, 8)},
        ExtCase{"m196_32k", 196, 0, 256, 256, {{0x6000, 0x12}}, {12, 13, 14, 15}, run_of(0, 8)},
        // 249: bit 1 clear maps exactly as the MMC3; set, the bank lines are permuted.
        ExtCase{"m249_plain",
                249, 0, 1024, 256,
                {{0x5000, 0}, {0x8000, 6}, {0x8001, 5}, {0x8000, 2}, {0x8001, 0x21}},
                {5, 1, 126, 127},
                {0, 1, 2, 3, 0x21, 5, 6, 7}},
        ExtCase{"m249_scrambled",
                249, 0, 1024, 256,
                {{0x8000, 6}, {0x8001, 5}, {0x8000, 2}, {0x8001, 0x21}, {0x5000, 2}},
                {0x11, 1, 0x7E, 0x7F},
                {0, 1, 2, 3, 0x81, 0x21, 0x22, 0x23}},
        // 197: with select bit 7 the four banks from R0 are at $1000.
        ExtCase{"m197_exchanged",
                197, 0, 256, 256,
                {{0x8000, 0}, {0x8001, 0x10}, {0x8000, 2}, {0x8001, 0x20}, {0x8000, 3}, {0x8001, 0x30}, {0x8000, 0x80}},
                {0, 1, 30, 31},
                {0x40, 0x41, 0x60, 0x61, 0x20, 0x21, 0x22, 0x23}},
        ExtCase{"m197_submapper1", 197, 1, 256, 256, {}, {0, 1, 30, 31}, {4, 5, 6, 7, 12, 13, 14, 15}},
        // 198: PRG lines above 40 hex only partly decoded; RAM at $5000.
        ExtCase{"m198",
                198, 0, 1024, 256,
                {{0x8000, 6}, {0x8001, 0x55}, {0x8000, 7}, {0x8001, 0x3F}, {0x5123, 0xAB}},
                {0x45, 0x3F, 126, 127},
                run_of(0, 8),
                {{0x5123, 0xAB}, {0x5124, 0x00}}},
        // 165: latch 0 at power-on; R0 = 0 shows CHR RAM.
        ExtCase{"m165_power_on", 165, 0, 256, 256, {}, {0, 1, 30, 31}, {1000, 1001, 1002, 1003, 4, 5, 6, 7}},
        ExtCase{"m165_r0", 165, 0, 256, 256, {{0x8000, 0}, {0x8001, 0x0A}}, {0, 1, 30, 31}, {8, 9, 10, 11, 4, 5, 6, 7}},
        // 250: register by A10, value from the address.
        ExtCase{"m250", 250, 0, 512, 256, {{0x8006, 0xFF}, {0x8409, 0xFF}}, {9, 1, 62, 63}, run_of(0, 8)},
        // 263: register by A12, data bits swapped.
        ExtCase{"m263", 263, 0, 512, 256, {{0x8000, 0x21}, {0x9000, 0x0A}}, {9, 1, 62, 63}, run_of(0, 8)},
        // 215: outer bits at power-on, mode 1 register scramble, NROM mode, CHR outer.
        ExtCase{"m215_power_on", 215, 0, 1024, 512, {}, {0x60, 0x61, 0x7E, 0x7F}, run_of(0, 8)},
        ExtCase{"m215_mode1", 215, 0, 1024, 512, {{0x5001, 0}, {0x5007, 1}, {0xA000, 0x02}, {0xC000, 5}}, {5, 1, 30, 31}, run_of(0, 8)},
        ExtCase{"m215_32k", 215, 0, 1024, 512, {{0x5001, 0}, {0x5000, 0xA4}}, {8, 9, 10, 11}, run_of(0, 8)},
        ExtCase{"m215_chr_outer", 215, 0, 1024, 1024, {{0x5001, 0x0C}}, {0, 1, 30, 31}, run_of(0x300, 8)},
        // 217: remapped registers while $5007 is non-zero (power-on 3).
        ExtCase{"m217_remapped", 217, 0, 1024, 1024, {{0x8001, 0x01}, {0xA000, 9}}, {0x69, 0x61, 0x7E, 0x7F}, run_of(0x300, 8)},
        ExtCase{"m217_plain", 217, 0, 1024, 1024, {{0x5007, 0}, {0x5001, 0}, {0x8000, 6}, {0x8001, 0x13}}, {3, 1, 14, 15}, run_of(0, 8)},
        ExtCase{"m217_16k", 217, 0, 1024, 1024, {{0x5000, 0x85}}, {0x6A, 0x6B, 0x6A, 0x6B}, run_of(0x300, 8)},
        // 254: banks as the MMC3 (the read protection is tested below).
        ExtCase{"m254", 254, 0, 256, 256, {{0x8000, 6}, {0x8001, 5}}, {5, 1, 30, 31}, run_of(0, 8)},
        // FK board (176 / 199), more than 512 KB: 8-bit inner banks at power-on.
        ExtCase{"m176_power_on", 176, 0, 1024, 1024, {}, {0, 1, 126, 127}, run_of(0, 8)},
        // ... and 6-bit inner banks (fixed banks 3E / 3F) unless both ROMs are
        // that large or the submapper says so.
        ExtCase{"m176_chr_ram_6bit", 176, 0, 1024, 0, {}, {0, 1, 62, 63}, run_of(1000, 8)},
        ExtCase{"m176_submapper1_8bit", 176, 1, 1024, 0, {}, {0, 1, 126, 127}, run_of(1000, 8)},
        ExtCase{"m176_outer", 176, 0, 1024, 1024, {{0x5011, 0x20}, {0x5010, 0x01}, {0x5012, 0x40}}, {0x40, 0x41, 0x5E, 0x5F}, run_of(0x200, 8)},
        ExtCase{"m176_32k", 176, 0, 1024, 1024, {{0x5011, 0x05}, {0x5010, 0x04}}, {8, 9, 10, 11}, run_of(0, 8)},
        ExtCase{"m176_mode5", 176, 0, 1024, 1024, {{0x5011, 0x09}, {0x5010, 0x05}, {0xA000, 0x02}}, {20, 21, 30, 31}, run_of(0, 8)},
        ExtCase{"m176_extended",
                176, 0, 1024, 1024,
                {{0x5013, 0x02}, {0x8000, 0x08}, {0x8001, 0x20}, {0x8000, 0x09}, {0x8001, 0x30}, {0x8000, 0x0A}, {0x8001, 0x40}, {0x8000, 0x0B}, {0x8001, 0x50}},
                {0, 1, 0x20, 0x30},
                {0, 0x40, 2, 0x50, 4, 5, 6, 7}},
        ExtCase{"m199_chr_8k", 199, 0, 1024, 1024, {{0x5010, 0x60}, {0x5012, 3}}, {0, 1, 126, 127}, run_of(24, 8)},
        // 126: outer bits, PRG modes, CHR 8 KB mode and the lock.
        ExtCase{"m126_outer", 126, 0, 1024, 1024, {{0x6000, 0x26}}, {0x60, 0x61, 0x7E, 0x7F}, run_of(0x100, 8)},
        ExtCase{"m126_32k", 126, 0, 1024, 1024, {{0x8000, 6}, {0x8001, 5}, {0x6003, 0x03}}, {4, 5, 6, 7}, run_of(0, 8)},
        ExtCase{"m126_16k", 126, 0, 1024, 1024, {{0x8000, 6}, {0x8001, 5}, {0x6003, 0x01}}, {4, 5, 4, 5}, run_of(0, 8)},
        ExtCase{"m126_chr_8k", 126, 0, 1024, 1024, {{0x6002, 0x03}, {0x6003, 0x10}}, {0, 1, 30, 31}, run_of(24, 8)},
        ExtCase{"m126_lock", 126, 0, 1024, 1024, {{0x6003, 0x80}, {0x6000, 0x06}, {0x6001, 0x00}}, {0, 1, 30, 31}, run_of(0, 8)},
        // 121: outer bit from $5180; PRG registers filled by the $8003 protocol.
        ExtCase{"m121_outer", 121, 0, 512, 512, {{0x5180, 0x80}}, {0x20, 0x21, 0x3E, 0x3F}, run_of(0x100, 8)},
        ExtCase{"m121_prg_register",
                121, 0, 256, 256,
                {{0x8003, 0x26}, {0x8001, 0x05}},
                {5, 1, 30, 8},
                run_of(0, 8),
                {{0x5000, 0x83}}},
        // 219: PRG and CHR banks mapped around the chip.
        ExtCase{"m219",
                219, 0, 256, 256,
                {{0x8002, 0x24}, {0x8001, 0x2F}, {0x8000, 0x0A}, {0x8001, 0x03}, {0x8000, 0x0B}, {0x8001, 0x08}, {0x8000, 0x15}, {0x8001, 0x0C}, {0xA000, 0x06}},
                {0, 1, 13, 31},
                {0, 0x35, 2, 3, 4, 0x36, 6, 7}},
        // 256: PRG base / mode and the extra bank, CHR registers at $2016-$201A.
        ExtCase{"m256_prg",
                256, 0, 1024, 1024,
                {{0x410B, 0x02}, {0x410A, 0x35}, {0x4107, 0x05}, {0x4109, 0x07}, {0x410B, 0x42}},
                {0x35, 0x31, 0x37, 0x3F},
                run_of(0, 8)},
        ExtCase{"m256_chr",
                256, 0, 1024, 1024,
                {{0x2016, 0x10}, {0x201A, 0x45}, {0x2018, 0x10}},
                {0, 1, 0x3E, 0x3F},
                run_of(0x140, 8)},
        ExtCase{"m256_submapper2", 256, 2, 1024, 1024, {{0x4107, 0x05}, {0x8000, 6}, {0x8001, 9}}, {0, 9, 0x3E, 0x3F}, run_of(0, 8)}),
    [](const ::testing::TestParamInfo<ExtCase>& i) { return std::string(i.param.name); });

class Mmc3ExtLoad : public loader_test::LoaderTest {};

// Every number loads through the game loader (NES 2.0 headers, so numbers
// above 255 too) and gets its own variant of the MMC3 core.
TEST_F(Mmc3ExtLoad, EveryNumberLoads) {
    for (int m : kExtMappers) {
        loader_test::Bytes header = loader_test::ines_header(16, 16, static_cast<uint8_t>((m & 0xF) << 4),
                                                             static_cast<uint8_t>((m & 0xF0) | 0x08));
        header[8] = static_cast<uint8_t>(m >> 8);
        std::string name = std::to_string(m);
        name += ".nes";
        const std::string path = dir / name;
        loader_test::write_file(path, loader_test::ines_image(header, 256 * 1024 + 128 * 1024, static_cast<uint8_t>(m)));
        bool ok = false;
        std::string out = load(path, &ok);
        ASSERT_TRUE(ok) << m << ": " << out;
        EXPECT_EQ(game->mapper, m);
        EXPECT_NE(mmc3_regs(c).variant, MMC3_VARIANT_MMC3) << m;
    }
}

// ---- The shared IRQ counter ----

// The chip's IRQ registers ($C000 latch, $C001 reload, $E000 off, $E001 on)
// as each board reaches them.
void irq_register(BoardRig& rig, int mapper, uint16_t reg, uint8_t value) {
    switch (mapper) {
        case 114:
        case 182:
            rig.write(reg == 0xC000 ? 0xA001 : reg, value);
            return;
        case 217:  // power-on mode: $8000 sets the latch and reloads, $C001 enables
            if (reg == 0xC000) rig.write(0x8000, value);
            if (reg == 0xE000) rig.write(0xE000, value);
            if (reg == 0xE001) rig.write(0xC001, value);
            return;
        case 250:
            rig.write(static_cast<uint16_t>((reg & 0xE000) | ((reg & 1) << 10) | value), 0);
            return;
        case 263: {
            uint8_t v = 0;
            for (int x = 0; x < 256; x++) {
                int out = (x & 0xD8) | ((x & 0x20) >> 4) | ((x & 4) << 3) | ((x & 2) >> 1) | ((x & 1) << 2);
                if (out == value) v = static_cast<uint8_t>(x);
            }
            rig.write(static_cast<uint16_t>((reg & 0xE000) | ((reg & 1) << 12)), v);
            return;
        }
        default: rig.write(reg, value);
    }
}

class Mmc3ExtIrq : public ::testing::TestWithParam<int> {};

// The mapper-4 counter test: latch 3 fires on the fourth line, $E000
// releases, and the counter reloads after reaching 0.
TEST_P(Mmc3ExtIrq, CountsOneClockPerLine) {
    const int mapper = GetParam();
    BoardRig rig(mapper, 256, 256);
    rig.power();
    ASSERT_NE(rig.c.links.ppu_address_seen, nullptr);
    uint64_t line_start = 1000;
    auto line = [&] {
        for (int d = 1; d <= 256; d += 8) {
            rig.c.m.ppu.ppu_dot_count = line_start + d;
            rig.c.links.ppu_address_seen(rig.c, 0x0120);
        }
        for (int s = 0; s < 8; s++) {
            rig.c.m.ppu.ppu_dot_count = line_start + 261 + 8 * s;
            rig.c.links.ppu_address_seen(rig.c, 0x1FF0);
        }
        line_start += 341;
    };
    irq_register(rig, mapper, 0xC000, 3);
    irq_register(rig, mapper, 0xC001, 0);
    irq_register(rig, mapper, 0xE001, 0);
    for (int n = 1; n <= 3; n++) {
        line();
        EXPECT_FALSE(irq(rig)) << n;
    }
    line();
    EXPECT_TRUE(irq(rig));
    irq_register(rig, mapper, 0xE000, 0);
    EXPECT_FALSE(irq(rig));
    irq_register(rig, mapper, 0xE001, 0);
    for (int n = 0; n < 3; n++) line();
    EXPECT_FALSE(irq(rig));
    line();
    EXPECT_TRUE(irq(rig));
    EXPECT_EQ(mmc3_regs(rig.c).old_irq_style, mapper == 12 || mapper == 114 || mapper == 182);
}

INSTANTIATE_TEST_SUITE_P(Variants, Mmc3ExtIrq, ::testing::ValuesIn(kExtMappers));

// ---- Registers that answer reads, latches, and other behaviour beyond banks ----

// Mirroring through the remapped registers.
TEST(Mmc3Ext, RemappedMirroringRegister) {
    struct Case {
        int mapper;
        Writes writes;
        std::vector<int> pages;
    };
    const Case cases[] = {
        {114, {{0xA000, 0x01}}, kVerticalPages},            // $A000 is the bank select here
        {114, {{0x8001, 0x01}}, kHorizontalPages},          // $8001 acts as $A000
        {217, {{0xA001, 0x01}}, kHorizontalPages},          // $A001 acts as $A000
        {217, {{0xA000, 0x01}}, kVerticalPages},            // an unflagged $A000 is ignored
        {217, {{0x5007, 0}, {0xA000, 0x01}}, kHorizontalPages},  // plain MMC3 addresses
        {219, {{0xA000, 0x01}}, kVerticalPages},            // taken by the board, no mirroring
        {44, {{0xA000, 0x01}}, kHorizontalPages},
    };
    for (const Case& k : cases) {
        BoardRig rig(k.mapper, 256, 256);
        rig.t.cart.header_mirroring = MIRROR_VERTICAL;
        rig.power();
        for (const auto& w : k.writes) rig.write(w.first, w.second);
        EXPECT_EQ(rig.nametable_pages(), k.pages) << "mapper " << k.mapper;
    }
}

// 217: with the PRG override on, a flagged $A000 still skips R6 / R7.
TEST(Mmc3Ext, Board217DataWriteSkipsPrgRegistersInNromMode) {
    BoardRig rig(217, 1024, 1024);
    rig.power();
    rig.write(0x5000, 0x80);
    rig.write(0x8001, 0x01);  // select 6
    rig.write(0xA000, 0x09);  // ignored: the flag stays
    EXPECT_EQ(mmc3_regs(rig.c).bank_regs[6], 0);
    EXPECT_EQ(mmc3_regs(rig.c).pending, 1);
    rig.write(0x5000, 0x00);
    rig.write(0xA000, 0x09);
    EXPECT_EQ(mmc3_regs(rig.c).bank_regs[6], 9);
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{0x69, 0x61, 0x7E, 0x7F}));
}

TEST(Mmc3Ext, Protection123ReadsAddressBits) {
    BoardRig rig(123, 256, 256);
    rig.power();
    EXPECT_EQ(rig.read(0x5000) & 1, 1);  // A8 clear
    EXPECT_EQ(rig.read(0x5100) & 1, 0);  // A8 set, A0 clear
    EXPECT_EQ(rig.read(0x5101) & 1, 1);  // A0 set
    rig.write(0x5FFF, 0xA5);             // bits 1-7 are open bus
    EXPECT_EQ(rig.read(0x5FFF), 0xA5);
}

TEST(Mmc3Ext, Protection121Answers) {
    BoardRig rig(121, 256, 256);
    rig.power();
    const std::pair<uint16_t, uint8_t> writes[] = {{0x5000, 0}, {0x5000, 1}, {0x5000, 2}, {0x5000, 3},
                                                   {0x5100, 0}, {0x5100, 1}, {0x5100, 2}, {0x5100, 3}};
    const uint8_t answers[] = {0x83, 0x83, 0x42, 0x00, 0x00, 0x02, 0x02, 0x03};
    for (int i = 0; i < 8; i++) {
        rig.write(writes[i].first, writes[i].second);
        EXPECT_EQ(rig.read(0x5555), answers[i]) << i;
    }
    // $6000-$7FFF stays PRG RAM.
    rig.write(0x6000, 0x3C);
    EXPECT_EQ(rig.read(0x6000), 0x3C);
}

TEST(Mmc3Ext, Xor254UntilFirstBankSelect) {
    BoardRig rig(254, 256, 256);
    rig.power();
    rig.write(0x6000, 0x5A);
    rig.write(0xA001, 0x0F);
    EXPECT_EQ(rig.read(0x6000), 0x55);
    rig.write(0x8000, 0x00);
    EXPECT_EQ(rig.read(0x6000), 0x5A);
    rig.write(0xA001, 0xF0);  // the XOR stays off until the next reset
    EXPECT_EQ(rig.read(0x6000), 0x5A);
}

TEST(Mmc3Ext, Latch165FollowsUpperPatternFetches) {
    BoardRig rig(165, 256, 256);
    rig.power();
    auto reg = [&](uint8_t select, uint8_t value) {
        rig.write(0x8000, select);
        rig.write(0x8001, value);
    };
    reg(0, 0x08);
    reg(1, 0x14);
    reg(2, 0x1C);
    reg(4, 0x21);
    EXPECT_EQ(rig.chr_banks(), (std::vector<int>{8, 9, 10, 11, 0x1C, 0x1D, 0x1E, 0x1F}));
    rig.c.links.ppu_address_seen(rig.c, 0x1FE8);
    EXPECT_EQ(rig.chr_banks(), (std::vector<int>{0x14, 0x15, 0x16, 0x17, 0x20, 0x21, 0x22, 0x23}));
    rig.c.links.ppu_address_seen(rig.c, 0x0FD8);  // the lower table does not move the latch
    EXPECT_EQ(rig.chr_banks()[0], 0x14);
    rig.c.links.ppu_address_seen(rig.c, 0x1FDF);
    EXPECT_EQ(rig.chr_banks(), (std::vector<int>{8, 9, 10, 11, 0x1C, 0x1D, 0x1E, 0x1F}));
}

TEST(Mmc3Ext, Board256PatternsFromProgramRom) {
    BoardRig rig(256, 256, 0);  // CHR RAM game
    rig.power();
    const uint8_t* prg = rig.t.cart.image.data() + rig.t.cart.prg_offset;
    rig.write(0x2016, 0x40);  // R0: 1 KB banks 40 and 41 hex
    EXPECT_EQ(rig.c.links.chr[0], prg + 0x40 * 0x400);
    EXPECT_EQ(rig.c.links.chr[1], prg + 0x41 * 0x400);
    EXPECT_EQ(rig.c.links.chr[7], prg + 7 * 0x400);
    rig.write(0x2012, 0xFF);  // wraps at the PRG size (256 banks of 1 KB)
    EXPECT_EQ(rig.c.links.chr[4], prg + 0xFF * 0x400);
    // $4106 sets the mirroring.
    rig.write(0x4106, 1);
    EXPECT_EQ(rig.nametable_pages(), kHorizontalPages);
    rig.write(0x4106, 0);
    EXPECT_EQ(rig.nametable_pages(), kVerticalPages);
}

TEST(Mmc3Ext, FkSubmapper2RamAndRamBanks) {
    BoardRig rig(176, 1024, 1024, 2);
    rig.power();
    rig.write(0xA001, 0x20);  // $5000-$5FFF is RAM; PRG RAM bank 0
    rig.write(0x5010, 0x66);
    EXPECT_EQ(rig.read(0x5010), 0x66);
    EXPECT_EQ(rig.c.m.cart.prg_ram[0x5010], 0x66);
    EXPECT_EQ(mmc3_regs(rig.c).ext_regs[0], 0);  // not a register write
    rig.write(0xA001, 0x22);
    EXPECT_EQ(rig.c.links.prg_ram_window, rig.c.m.cart.prg_ram + 2 * 0x2000);
    rig.write(0xA001, 0x00);  // registers again
    rig.write(0x5010, 0x04);
    EXPECT_EQ(mmc3_regs(rig.c).ext_regs[0], 0x04);
    EXPECT_EQ(rig.c.links.prg_ram_window, rig.c.m.cart.prg_ram);
}

// ---- The FK change-over of iNES 1.0 mapper-4 images ----

TEST(Mmc3Ext, ChangeOverGivesWorkingFkRegisters) {
    BoardRig rig(4, 1024, 1024);
    rig.power();
    rig.write(0x8000, 6);
    rig.write(0x8001, 9);
    rig.write(0x5011, 0x05);  // the change-over write itself reaches the board: q = 5
    EXPECT_EQ(mmc3_regs(rig.c).variant, MMC3_VARIANT_FK);
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{9, 1, 126, 127}));  // chip registers kept
    rig.write(0x5010, 0x04);  // 32 KB mode
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{8, 9, 10, 11}));
    rig.write(0x5010, 0x00);
    rig.write(0x5013, 0x02);  // extended mode: $8001 with select 8 fills the third PRG slot
    rig.write(0x8000, 0x08);
    rig.write(0x8001, 0x21);
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{9, 1, 0x21, 127}));
}

class PlainMmc3Battery : public loader_test::LoaderTest {};

// A plain iNES 1.0 MMC3 game that never writes to $5000-$5FFF with address
// bit 4 keeps the MMC3: $A001 does not bank its RAM and the battery save
// holds exactly what it wrote.
TEST_F(PlainMmc3Battery, KeepsRamBankingAndSave) {
    loader_test::Bytes image = loader_test::ines_image(loader_test::ines_header(8, 8, 0x42), 128 * 1024 + 64 * 1024);
    const std::string path = dir / "plain.nes";
    loader_test::write_file(path, image);
    bool ok = false;
    load(path, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(mmc3_regs(c).variant, MMC3_VARIANT_MMC3);
    loader_test::Bytes expected(8192, 0);
    for (int i = 0; i < 8192; i += 97) {
        uint8_t v = static_cast<uint8_t>(i * 13 + 1);
        cpu_write(c, static_cast<uint16_t>(0x6000 + i), v);
        expected[static_cast<size_t>(i)] = v;
        cpu_write(c, 0xA001, static_cast<uint8_t>(0x20 | (i & 3)));  // a RAM bank number on the FK board
        cpu_write(c, static_cast<uint16_t>(0x5000 + (i & 0xFEF)), 0xFF);  // $5000-$5FFF, bit 4 clear
    }
    EXPECT_EQ(mmc3_regs(c).variant, MMC3_VARIANT_MMC3);
    EXPECT_EQ(c.links.prg_ram_window, c.m.cart.prg_ram);
    EXPECT_EQ(cpu_read(c, 0x6000 + 97), expected[97]);
    save();
    EXPECT_EQ(loader_test::read_file(save_path_for("plain")), expected);
}

// ---- Save states on every variant ----

// A program that writes pseudo-random values to a list of board register
// addresses (and reads them back) with the picture unit rendering and the
// cartridge IRQ acknowledged (and counted at $13). Every 8 KB PRG bank holds it, so it runs whatever the
// board maps.
std::vector<uint8_t> register_workout_bank() {
    static const uint16_t kTargets[] = {0x8000, 0x8001, 0xA000, 0xA001, 0xC000, 0xC001, 0xE001, 0x8003,
                                        0x8002, 0x8010, 0x9000, 0x8406, 0x6000, 0x6001, 0x6002, 0x6003,
                                        0x6800, 0x5000, 0x5001, 0x5007, 0x5010, 0x5011, 0x5012, 0x5013,
                                        0x5180, 0x5800, 0x4100, 0x4101, 0x4105, 0x410B, 0x4120, 0x8001};
    constexpr uint8_t n = sizeof kTargets / sizeof kTargets[0];
    std::vector<uint8_t> bank(0x2000, 0xEA);
    const uint16_t lo_table = 0xE100, hi_table = 0xE140;
    const std::vector<uint8_t> code = {
        0x78, 0xD8, 0xA2, 0xFF, 0x9A,  // SEI CLD LDX #$FF TXS
        0xA9, 0x08, 0x8D, 0x00, 0x20,  // LDA #$08 STA $2000 (sprites at $1000)
        0xA9, 0x18, 0x8D, 0x01, 0x20,  // LDA #$18 STA $2001
        0xA9, 0x40, 0x8D, 0x17, 0x40,  // LDA #$40 STA $4017 (no frame-counter IRQ)
        0x58,                          // CLI
        // loop ($E015): x = 5x + 1
        0xA5, 0x10, 0x0A, 0x0A, 0x38, 0x65, 0x10, 0x85, 0x10,  // LDA $10 ASL ASL SEC ADC $10 STA $10
        0xA6, 0x11,                                            // LDX $11
        0xBD, uint8_t(lo_table), uint8_t(lo_table >> 8), 0x85, 0x00,  // LDA lo,X STA $00
        0xBD, uint8_t(hi_table), uint8_t(hi_table >> 8), 0x85, 0x01,  // LDA hi,X STA $01
        0xA5, 0x10, 0xA0, 0x00, 0x91, 0x00,  // LDA $10 LDY #0 STA ($00),Y
        0xB1, 0x00, 0x85, 0x12,              // LDA ($00),Y STA $12
        0xE8, 0xE0, n, 0xD0, 0x02, 0xA2, 0x00,  // INX CPX #n BNE +2 LDX #0
        0x86, 0x11, 0x4C, 0x15, 0xE0,           // STX $11 JMP loop
    };
    std::copy(code.begin(), code.end(), bank.begin());
    // irq ($E0C0): PHA STA $E000 STA $E001 INC $13 PLA RTI; nmi ($E0D0): RTI
    const uint8_t irq[] = {0x48, 0x8D, 0x00, 0xE0, 0x8D, 0x01, 0xE0, 0xE6, 0x13, 0x68, 0x40};
    std::copy(std::begin(irq), std::end(irq), bank.begin() + 0xC0);
    bank[0xD0] = 0x40;
    for (uint8_t i = 0; i < n; i++) {
        bank[lo_table - 0xE000 + i] = static_cast<uint8_t>(kTargets[i]);
        bank[hi_table - 0xE000 + i] = static_cast<uint8_t>(kTargets[i] >> 8);
    }
    auto vector = [&](uint16_t at, uint16_t target) {
        bank[at - 0xE000] = static_cast<uint8_t>(target);
        bank[at - 0xE000 + 1] = static_cast<uint8_t>(target >> 8);
    };
    vector(0xFFFA, 0xE0D0);
    vector(0xFFFC, 0xE000);
    vector(0xFFFE, 0xE0C0);
    return bank;
}

class Mmc3ExtSaveState : public ::testing::TestWithParam<int> {};

TEST_P(Mmc3ExtSaveState, LoadingContinuesIdentically) {
    const int mapper = GetParam();
    TestMachine t(512, mapper == 256 ? 0 : 512, mapper);
    const std::vector<uint8_t> bank = register_workout_bank();
    for (uint32_t i = 0; i < t.cart.prg_size; i += 0x2000)
        std::copy(bank.begin(), bank.end(), t.cart.image.begin() + t.cart.prg_offset + i);
    if (!t.cart.chr_is_ram)
        for (uint32_t i = 0; i < t.cart.chr_size; i++)
            t.cart.image[t.cart.chr_offset + i] = static_cast<uint8_t>(i * 37 + (i >> 10));
    t.cart.loaded = true;
    t.cart.game_crc = 0x4D4D4333u + static_cast<uint32_t>(mapper);
    t.power();
    auto frames = [&](int n) {
        for (int i = 0; i < n; i++) {
            t.c.m.frame_done = 0;
            run_cpu(t.c);
        }
    };
    auto power_on_area = std::make_unique<CartState>(t.c.m.cart);
    frames(20);
    // The program reached the board's registers and still runs its loop
    // (its counter and register index move from frame to frame).
    EXPECT_NE(std::memcmp(power_on_area->board_area, t.c.m.cart.board_area, kBoardAreaSize), 0);
    const uint8_t before[2] = {t.c.m.ram[0x10], t.c.m.ram[0x11]};
    frames(1);
    EXPECT_TRUE(before[0] != t.c.m.ram[0x10] || before[1] != t.c.m.ram[0x11]);
    const std::string saved = state_bytes(t.c, t.cart);
    frames(10);
    auto first = std::make_unique<Machine>(t.c.m);
    ASSERT_TRUE(load_state_bytes(t.c, t.cart, reinterpret_cast<const uint8_t*>(saved.data()), saved.size()));
    frames(10);
    EXPECT_EQ(std::memcmp(first.get(), &t.c.m, sizeof(Machine)), 0) << "mapper " << mapper;
}

INSTANTIATE_TEST_SUITE_P(Variants, Mmc3ExtSaveState, ::testing::ValuesIn(kExtMappers));

}  // namespace
