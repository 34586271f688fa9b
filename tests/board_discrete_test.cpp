/*
 * Table-driven checks of discrete-logic boards through BoardRig. Each case sets the cart up on
 * rig.t before rig.power(). It then compares the power-on PRG banks (four 8 KB slots), CHR banks
 * (eight 1 KB slots) and nametable pages, applies register writes in order, and compares again.
 * Small helpers build the expected bank lists. In those lists a CHR RAM page is written as 1000
 * plus its page number, which keeps it apart from a CHR ROM bank. Further suites cover submapper 2
 * bus conflicts, the mapper 185 CHR disable, mapper 96's fetch-driven CHR half, RAM kept behind
 * registers, and NROM-368.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board_test_util.h"

namespace {

// Consecutive numbers from first; for example run_of(3, 4) gives {3, 4, 5, 6}, and n of 0 gives an
// empty list.
std::vector<int> run_of(int first, int n) {
    std::vector<int> v;
    for (int i = 0; i < n; i++) v.push_back(first + i);
    return v;
}
std::vector<int> chr8(int first) { return run_of(first, 8); }
// Two 4 KB CHR halves as 1 KB banks: chr44(12, 20) gives {12..15, 20..23}.
std::vector<int> chr44(int low, int high) {
    std::vector<int> v = run_of(low, 4);
    for (int b : run_of(high, 4)) v.push_back(b);
    return v;
}
// CHR RAM pages in the 1000-offset form, so ram44(0, 4) is {1000..1003, 1004..1007}.
std::vector<int> ram8(int first_page) { return run_of(1000 + first_page, 8); }
std::vector<int> ram44(int low, int high) { return chr44(1000 + low, 1000 + high); }

struct DiscreteCase {
    const char* name;
    int mapper;
    uint8_t submapper;
    uint32_t prg_kb;
    uint32_t chr_kb;  // 0: CHR RAM of chr_ram_kb
    uint32_t chr_ram_kb;
    std::vector<int> power_prg;  // 8 KB banks after power-on
    std::vector<int> power_chr;  // empty: not checked
    std::vector<int> power_nt;
    // Applied in order after the power-on checks, each as a CPU write of value to address.
    std::vector<std::pair<uint16_t, uint8_t>> writes;
    // Expected 8 KB PRG banks after the writes; slot i covers $8000 + i * $2000.
    std::vector<int> prg;
    std::vector<int> chr;
    // Empty lists in chr and nt skip that check.
    std::vector<int> nt;
};

class DiscreteBoards : public ::testing::TestWithParam<DiscreteCase> {};

const std::vector<int> kNone;
// For a 128 KB ROM (sixteen 8 KB banks), the first 16 KB sits at $8000 and the last 16 KB is fixed
// at $C000.
const std::vector<int> kPrgDefault128{0, 1, 14, 15};

// Worked examples: m2_uxrom writes 3, which selects 16 KB bank 3 (8 KB banks 6 and 7).
// m232_camerica writes 0x18, whose bits 3-4 pick 64 KB block 3; that block's 8 KB banks are 24-31,
// inner bank 0 gives {24, 25} and its last 16 KB gives {30, 31}. m89 writes 0xB9: bits 4-6 pick
// PRG 3, bits 0-2 plus bit 7 pick CHR 9 (chr8(72)), and bit 3 picks single B.
const DiscreteCase kCases[] = {
    {"m2_uxrom", 2, 0, 128, 0, 8, kPrgDefault128, ram8(0), kHorizontalPages, {{0x8000, 3}}, {6, 7, 14, 15}, ram8(0), kNone},
    {"m3_cnrom", 3, 0, 32, 32, 0, {0, 1, 2, 3}, chr8(0), kNone, {{0x8000, 2}}, {0, 1, 2, 3}, chr8(16), kNone},
    {"m7_axrom", 7, 0, 256, 0, 8, {0, 1, 2, 3}, kNone, kSingleAPages, {{0x8000, 0x13}}, {12, 13, 14, 15}, kNone, kSingleBPages},
    {"m7_axrom_page_a", 7, 0, 256, 0, 8, {0, 1, 2, 3}, kNone, kSingleAPages, {{0x8000, 0x10}, {0x8000, 0x02}}, {8, 9, 10, 11}, kNone, kSingleAPages},
    {"m11_color_dreams", 11, 0, 128, 64, 0, {0, 1, 2, 3}, chr8(0), kNone, {{0x8000, 0x52}}, {8, 9, 10, 11}, chr8(40), kNone},
    {"m13_cprom", 13, 0, 32, 0, 16, {0, 1, 2, 3}, ram44(0, 4), kNone, {{0x8000, 2}}, {0, 1, 2, 3}, ram44(0, 8), kNone},
    {"m34_bnrom", 34, 0, 128, 0, 8, {0, 1, 2, 3}, kNone, kNone, {{0x8000, 2}}, {8, 9, 10, 11}, ram8(0), kNone},
    {"m34_bnrom_sub2_big_chr", 34, 2, 128, 64, 0, {0, 1, 2, 3}, kNone, kNone, {{0x8000, 2}, {0x7FFE, 3}}, {8, 9, 10, 11}, chr8(0), kNone},
    {"m34_nina001", 34, 1, 64, 64, 0, {0, 1, 2, 3}, kNone, kNone, {{0x7FFD, 1}, {0x7FFE, 3}, {0x7FFF, 5}, {0x8000, 0}}, {4, 5, 6, 7}, chr44(12, 20), kNone},
    {"m34_sub0_big_chr_both", 34, 0, 128, 64, 0, {0, 1, 2, 3}, kNone, kNone, {{0x7FFF, 5}, {0x8000, 3}}, {12, 13, 14, 15}, chr44(0, 20), kNone},
    {"m66_gxrom", 66, 0, 128, 32, 0, {0, 1, 2, 3}, kNone, kNone, {{0x8000, 0x21}}, {8, 9, 10, 11}, chr8(8), kNone},
    {"m70_bandai", 70, 0, 128, 64, 0, kPrgDefault128, kNone, kNone, {{0x8000, 0x35}}, {6, 7, 14, 15}, chr8(40), kNone},
    {"m71_camerica", 71, 0, 256, 0, 8, {0, 1, 30, 31}, kNone, kHorizontalPages, {{0xC000, 5}, {0x9000, 0x10}}, {10, 11, 30, 31}, kNone, kSingleBPages},
    {"m71_8000_ignored", 71, 0, 256, 0, 8, {0, 1, 30, 31}, kNone, kNone, {{0x8000, 5}, {0xA000, 5}}, {0, 1, 30, 31}, kNone, kHorizontalPages},
    {"m79_nina03", 79, 0, 64, 64, 0, {0, 1, 2, 3}, kNone, kNone, {{0x4100, 0x0D}, {0x4200, 0x00}, {0x6100, 0x00}}, {4, 5, 6, 7}, chr8(40), kNone},
    {"m79_mirror_5f00", 79, 0, 64, 64, 0, {0, 1, 2, 3}, kNone, kNone, {{0x5F00, 0x0A}}, {4, 5, 6, 7}, chr8(16), kNone},
    {"m146_sachen", 146, 0, 64, 64, 0, {0, 1, 2, 3}, kNone, kNone, {{0x4100, 0x0D}}, {4, 5, 6, 7}, chr8(40), kNone},
    {"m86_jf13", 86, 0, 128, 64, 0, {0, 1, 2, 3}, kNone, kNone, {{0x6000, 0x62}}, {8, 9, 10, 11}, chr8(48), kNone},
    {"m86_7000_not_register", 86, 0, 128, 64, 0, {0, 1, 2, 3}, kNone, kNone, {{0x7000, 0x62}}, {0, 1, 2, 3}, chr8(0), kNone},
    {"m87_swapped_bits", 87, 0, 32, 32, 0, {0, 1, 2, 3}, kNone, kNone, {{0x6000, 1}}, {0, 1, 2, 3}, chr8(16), kNone},
    {"m87_both_bits", 87, 0, 32, 32, 0, {0, 1, 2, 3}, kNone, kNone, {{0x7FFF, 3}}, {0, 1, 2, 3}, chr8(24), kNone},
    {"m89_sunsoft2", 89, 0, 128, 128, 0, kPrgDefault128, kNone, kNone, {{0x8000, 0xB9}}, {6, 7, 14, 15}, chr8(72), kSingleBPages},
    {"m89_single_a", 89, 0, 128, 128, 0, kPrgDefault128, kNone, kNone, {{0x8000, 0x31}}, {6, 7, 14, 15}, chr8(8), kSingleAPages},
    {"m93_sunsoft2", 93, 0, 128, 0, 8, kPrgDefault128, kNone, kNone, {{0x8000, 0x50}}, {10, 11, 14, 15}, ram8(0), kNone},
    {"m94_un1rom", 94, 0, 128, 0, 8, kPrgDefault128, kNone, kNone, {{0x8000, 0x14}}, {10, 11, 14, 15}, ram8(0), kNone},
    {"m96_oeka_kids", 96, 0, 128, 0, 32, {0, 1, 2, 3}, ram8(0), kNone, {{0x8000, 0x05}}, {4, 5, 6, 7}, ram44(16, 28), kNone},
    {"m101_jaleco", 101, 0, 32, 64, 0, {0, 1, 2, 3}, kNone, kNone, {{0x6000, 3}}, {0, 1, 2, 3}, chr8(24), kNone},
    {"m113_hes", 113, 0, 256, 128, 0, {0, 1, 2, 3}, kNone, kNone, {{0x4100, 0x95}}, {8, 9, 10, 11}, chr8(40), kVerticalPages},
    {"m113_chr_high_bit", 113, 0, 256, 128, 0, {0, 1, 2, 3}, kNone, kNone, {{0x4100, 0x42}}, {0, 1, 2, 3}, chr8(80), kHorizontalPages},
    {"m140_jf11", 140, 0, 128, 128, 0, {0, 1, 2, 3}, kNone, kNone, {{0x6000, 0x2C}}, {8, 9, 10, 11}, chr8(96), kNone},
    {"m144_rom_bit0_clear", 144, 0, 128, 128, 0, {0, 1, 2, 3}, kNone, kNone, {{0x8000, 0x31}}, {0, 1, 2, 3}, chr8(24), kNone},
    {"m144_rom_bit0_set", 144, 0, 128, 128, 0, {0, 1, 2, 3}, kNone, kNone, {{0xA000, 0x30}}, {4, 5, 6, 7}, chr8(24), kNone},
    {"m148_sachen", 148, 0, 64, 64, 0, {0, 1, 2, 3}, kNone, kNone, {{0x8000, 0x0E}}, {4, 5, 6, 7}, chr8(48), kNone},
    {"m152_bandai", 152, 0, 128, 128, 0, kPrgDefault128, kNone, kSingleAPages, {{0x8000, 0xB5}}, {6, 7, 14, 15}, chr8(40), kSingleBPages},
    {"m180_unrom_fixed_low", 180, 0, 128, 0, 8, {0, 1, 0, 1}, kNone, kNone, {{0x8000, 5}}, {0, 1, 10, 11}, kNone, kNone},
    {"m184_sunsoft1", 184, 0, 32, 32, 0, {0, 1, 2, 3}, chr44(0, 16), kNone, {{0x6000, 0x32}}, {0, 1, 2, 3}, chr44(8, 28), kNone},
    {"m232_camerica", 232, 0, 256, 0, 8, {0, 1, 30, 31}, kNone, kNone, {{0x8000, 0x18}}, {24, 25, 30, 31}, kNone, kNone},
    {"m232_inner", 232, 0, 256, 0, 8, {0, 1, 30, 31}, kNone, kNone, {{0x8000, 0x18}, {0xC000, 2}}, {28, 29, 30, 31}, kNone, kNone},
    {"m232_inner_at_e000", 232, 0, 256, 0, 8, {0, 1, 30, 31}, kNone, kNone, {{0xFFFF, 1}, {0xBFFF, 0x08}}, {10, 11, 14, 15}, kNone, kNone},
};

TEST_P(DiscreteBoards, BanksAfterPowerOnAndWrites) {
    const DiscreteCase& k = GetParam();
    // The optional fourth argument is the submapper.
    BoardRig rig(k.mapper, k.prg_kb, k.chr_kb, k.submapper);
    // CHR-RAM boards take their CHR size from chr_ram_kb. It has to be set before power() so the
    // board sees it.
    if (k.chr_kb == 0) rig.t.cart.chr_size = k.chr_ram_kb * 1024;
    rig.power();
    EXPECT_EQ(rig.prg_banks(), k.power_prg);
    if (!k.power_chr.empty()) {
        EXPECT_EQ(rig.chr_banks(), k.power_chr);
    }
    if (!k.power_nt.empty()) {
        EXPECT_EQ(rig.nametable_pages(), k.power_nt);
    }
    for (const auto& w : k.writes) rig.write(w.first, w.second);
    EXPECT_EQ(rig.prg_banks(), k.prg);
    if (!k.chr.empty()) {
        EXPECT_EQ(rig.chr_banks(), k.chr);
    }
    if (!k.nt.empty()) {
        EXPECT_EQ(rig.nametable_pages(), k.nt);
    }
    // The CPU sees the bank number that each PRG byte holds.
    for (int slot = 0; slot < 4; slot++)
        EXPECT_EQ(cpu_peek(rig.c, static_cast<uint16_t>(0x8000 + slot * 0x2000 + 0x123)), k.prg[slot] & 0xFF);
}

INSTANTIATE_TEST_SUITE_P(Table, DiscreteBoards, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DiscreteCase>& i) { return std::string(i.param.name); });

// Every number this family covers has a set-up routine in the board table.
TEST(DiscreteBoards, TableHasEveryBoard) {
    // Mappers 0 and 185 have no row in kCases and are tested separately below. This loop checks
    // only that they are registered with an init routine.
    for (int m : {0, 2, 3, 7, 11, 13, 34, 66, 70, 71, 79, 86, 87, 89, 93, 94, 96, 101, 113, 140, 144, 146, 148, 152,
                  180, 184, 185, 232}) {
        const BoardEntry* e = find_board(m);
        ASSERT_NE(e, nullptr) << m;
        EXPECT_NE(e->init, nullptr) << m;
    }
}

// Submapper 2 boards AND the written value with the ROM byte at the address;
// submappers 0 and 1 do not.
struct ConflictCase {
    int mapper;
    uint8_t submapper;
    uint8_t rom_byte;
    uint8_t value;
    std::vector<int> prg;
    std::vector<int> chr;
};

class DiscreteBusConflicts : public ::testing::TestWithParam<ConflictCase> {};

TEST_P(DiscreteBusConflicts, WrittenValueMeetsRomByte) {
    const ConflictCase& k = GetParam();
    // Only mapper 3 gets CHR ROM, 128 KB of it. Mapper 96 needs 32 KB of CHR RAM, and every other
    // mapper here keeps the rig's default CHR RAM.
    BoardRig rig(k.mapper, 256, k.mapper == 3 ? 128 : 0, k.submapper);
    if (k.mapper == 96) rig.t.cart.chr_size = 32 * 1024;
    rig.power();
    // The ROM byte that the CPU sees at $E100.
    uint32_t offset = static_cast<uint32_t>(rig.prg_bank(3)) * 0x2000 + 0x0100;
    rig.t.cart.image[rig.t.cart.prg_offset + offset] = k.rom_byte;
    ASSERT_EQ(cpu_peek(rig.c, 0xE100), k.rom_byte);
    rig.write(0xE100, k.value);
    EXPECT_EQ(rig.prg_banks(), k.prg);
    if (!k.chr.empty()) {
        EXPECT_EQ(rig.chr_banks(), k.chr);
    }
}

// Worked example: for mapper 2 on submapper 2, 0x06 AND 0x03 is 0x02, giving 16 KB bank 2 or {4,
// 5}. Submapers 0 and 1 keep 0x06, giving {12, 13}. For CNROM on submapper 2, 0x0E AND 0x05 is 4,
// giving chr8(32); on submapper 0 it is 14, giving chr8(112).
INSTANTIATE_TEST_SUITE_P(
    Table, DiscreteBusConflicts,
    ::testing::Values(ConflictCase{2, 2, 0x03, 0x06, {4, 5, 30, 31}, {}}, ConflictCase{2, 0, 0x03, 0x06, {12, 13, 30, 31}, {}},
                      ConflictCase{2, 1, 0x03, 0x06, {12, 13, 30, 31}, {}},
                      ConflictCase{3, 2, 0x05, 0x0E, {0, 1, 30, 31}, chr8(32)}, ConflictCase{3, 0, 0x05, 0x0E, {0, 1, 30, 31}, chr8(112)},
                      ConflictCase{7, 2, 0x0F, 0x12, {8, 9, 10, 11}, {}}, ConflictCase{7, 0, 0x0F, 0x16, {24, 25, 26, 27}, {}},
                      ConflictCase{96, 2, 0x01, 0x07, {4, 5, 6, 7}, ram44(0, 12)},
                      ConflictCase{96, 2, 0x00, 0x07, {0, 1, 2, 3}, ram44(0, 12)},
                      ConflictCase{96, 0, 0x01, 0x07, {12, 13, 14, 15}, ram44(16, 28)}));

TEST(DiscreteBoards, AxromConflictAlsoMasksTheMirroringBit) {
    BoardRig rig(7, 256, 0, 2);
    rig.power();
    // Slot 0 maps image offset 0 at $8000, so offset 0x1234 is $9234.
    rig.t.cart.image[rig.t.cart.prg_offset + 0x1234] = 0x01;  // $9234 in the power-on layout
    // 0x11 AND 0x01 is 0x01, so bit 4 (page select) is cleared and the 32 KB bank is 1, which
    // gives {4..7} with single A.
    rig.write(0x9234, 0x11);
    EXPECT_EQ(rig.nametable_pages(), kSingleAPages);
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{4, 5, 6, 7}));
}

// Mapper 34 NINA-001 keeps its PRG RAM: the register writes land there too.
TEST(DiscreteBoards, Nina001RegistersAlsoWriteRam) {
    BoardRig rig(34, 64, 64, 1);
    rig.power();
    // $7FFE is the low CHR register on this board, as the m34_nina001 table row shows (3 there
    // gives chr44(12, ...)). Reading it back shows that the byte was stored in RAM as well.
    rig.write(0x7FFE, 0x05);
    rig.write(0x6000, 0x42);
    EXPECT_EQ(rig.read(0x7FFE), 0x05);
    EXPECT_EQ(rig.read(0x6000), 0x42);
    // The $8000 latch is not wired on submapper 1.
    rig.write(0x8000, 0x01);
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{0, 1, 2, 3}));
}

// Boards with an expansion-area register keep the PRG RAM at $6000-$7FFF.
TEST(DiscreteBoards, ExpansionRegisterBoardsKeepPrgRam) {
    // Each board takes its registers in the $4100-$5FFF expansion area, as the table rows show.
    // Here, writes anywhere in $6000-$7FFF must come back unchanged and must not move the PRG
    // banks.
    for (int m : {79, 113, 146}) {
        BoardRig rig(m, 64, 64);
        rig.power();
        rig.write(0x6123, 0x5A);
        rig.write(0x7FFF, 0xA5);
        EXPECT_EQ(rig.read(0x6123), 0x5A) << m;
        EXPECT_EQ(rig.read(0x7FFF), 0xA5) << m;
        EXPECT_EQ(rig.prg_banks(), (std::vector<int>{0, 1, 2, 3})) << m;
    }
}

// Mapper 96: the lower CHR half follows the nametable row of each tile fetch
// (address bits 8-9); attribute fetches do not count.
TEST(DiscreteBoards, OekaKidsFollowsNametableFetches) {
    BoardRig rig(96, 128, 0);
    rig.t.cart.chr_size = 32 * 1024;
    rig.power();
    ASSERT_NE(rig.c.links.nametable_seen, nullptr);
    // Address $2245 has bits 8-9 equal to 2, so the lower 4 KB becomes pages 8-11. The upper half
    // stays at page 12.
    rig.c.links.nametable_seen(rig.c, 0x2000 | (2 << 8) | 0x45);
    EXPECT_EQ(rig.chr_banks(), ram44(8, 12));
    rig.c.links.nametable_seen(rig.c, 0x23C0 | 0x05);  // attribute: bits 8-9 = 3, ignored
    EXPECT_EQ(rig.chr_banks(), ram44(8, 12));
    // $2D00 has bits 8-9 equal to 1, which gives pages 4-7.
    rig.c.links.nametable_seen(rig.c, 0x2C00 | (1 << 8));
    EXPECT_EQ(rig.chr_banks(), ram44(4, 12));
    // Bit 2 moves both halves by 16 pages: 4 becomes 20 and 12 becomes 28.
    rig.write(0x8000, 0x04);  // outer block 4-7, inner kept
    EXPECT_EQ(rig.chr_banks(), ram44(20, 28));
    // Row 3 inside outer block 4 is 16 + 12 = 28, the same page as the upper half.
    rig.c.links.nametable_seen(rig.c, 0x2000 | (3 << 8));
    EXPECT_EQ(rig.chr_banks(), ram44(28, 28));
}

// Mapper 185: pattern reads give FF while the CHR is disabled.
struct Cnrom185Case {
    uint8_t submapper;
    uint8_t value;
    bool enabled;
};

class Cnrom185 : public ::testing::TestWithParam<Cnrom185Case> {};

TEST_P(Cnrom185, ChrEnable) {
    const Cnrom185Case& k = GetParam();
    BoardRig rig(185, 32, 8, k.submapper);
    rig.power();
    EXPECT_EQ(rig.chr_banks(), chr8(0));
    rig.write(0x8000, k.value);
    if (k.enabled) {
        EXPECT_EQ(rig.chr_banks(), chr8(0));
    } else {
        // A disabled CHR reports no ROM bank (-1) for every 1 KB slot. The first and last byte of
        // each window read 0xFF.
        for (int slot = 0; slot < 8; slot++) {
            EXPECT_EQ(rig.chr_rom_bank(slot), -1);
            EXPECT_EQ(rig.c.links.chr[slot][0], 0xFF);
            EXPECT_EQ(rig.c.links.chr[slot][0x3FF], 0xFF);
        }
    }
}

// Which values enable the CHR depends on the submapper, for example 0x01 enables on submapper 0
// but disables on submapper 4.
INSTANTIATE_TEST_SUITE_P(Table, Cnrom185,
                         ::testing::Values(Cnrom185Case{0, 0x13, false}, Cnrom185Case{0, 0x00, false},
                                           Cnrom185Case{0, 0x20, false}, Cnrom185Case{0, 0x01, true},
                                           Cnrom185Case{0, 0x33, true}, Cnrom185Case{0, 0x12, true},
                                           Cnrom185Case{4, 0x00, true}, Cnrom185Case{4, 0x01, false},
                                           Cnrom185Case{5, 0x01, true}, Cnrom185Case{5, 0x02, false},
                                           Cnrom185Case{6, 0xFE, true}, Cnrom185Case{7, 0x03, true},
                                           Cnrom185Case{7, 0x13, true}, Cnrom185Case{7, 0x00, false}));

// The FF block is in the record: a copy of the record keeps the window valid.
TEST(DiscreteBoards, Cnrom185FillSurvivesRecordCopy) {
    BoardRig rig(185, 32, 8);
    rig.power();
    // The record is copied while the CHR is disabled, so restoring it brings back the 0xFF
    // windows.
    rig.write(0x8000, 0x13);
    // The copy of the record is held on the heap.
    auto saved = std::make_unique<Machine>(rig.c.m);
    rig.write(0x8000, 0x01);
    EXPECT_EQ(rig.chr_banks(), chr8(0));
    rig.c.m = *saved;
    // relink runs after the record is restored and before links.chr is read again.
    relink(rig.c);
    EXPECT_EQ(rig.c.links.chr[3][0x10], 0xFF);
    rig.write(0x8000, 0x01);
    EXPECT_EQ(rig.chr_banks(), chr8(0));
}

// 48 KB on mapper 0 is NROM-368: the last 32 KB at $8000, the first 16 KB from
// $4000 with $4800-$7FFF visible, and no PRG RAM in front of the ROM.
TEST(DiscreteBoards, Nrom368MapsFromHex4800) {
    BoardRig rig(0, 48, 8);
    for (uint32_t i = 0; i < 0x4000; i++)
        rig.t.cart.image[rig.t.cart.prg_offset + i] = static_cast<uint8_t>(0x80 | (i >> 8));
    rig.power();
    // The 48 KB ROM holds six 8 KB banks, and the last four of them (2-5) fill $8000-$FFFF.
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{2, 3, 4, 5}));
    rig.c.m.open_bus = 0x5A;
    EXPECT_EQ(rig.read(0x4020), 0x5A);  // nothing decodes below $4800
    EXPECT_EQ(rig.read(0x4800), 0x88);
    EXPECT_EQ(rig.read(0x5FFF), 0x9F);
    // $6000 is offset 0x2000 of the first 16 KB, which holds 0xA0. The write of 0x11 has to leave
    // it unchanged, because no RAM sits there.
    rig.write(0x6000, 0x11);
    EXPECT_EQ(rig.read(0x6000), 0xA0);
    EXPECT_EQ(rig.read(0x7FFF), 0xBF);

    // A 32 KB NROM is the control case: its banks are 0-3, and $6000 holds a written byte.
    BoardRig plain(0, 32, 8);
    plain.power();
    EXPECT_EQ(plain.prg_banks(), (std::vector<int>{0, 1, 2, 3}));
    plain.write(0x6000, 0x11);
    EXPECT_EQ(plain.read(0x6000), 0x11);
}

}  // namespace
