// Banking and mirroring of the boards with interrupt counters: one table per
// family of register writes and the PRG banks, CHR banks, nametable pages and
// $6000 window they must give, on tagged images (each 8 KB PRG bank and each
// 1 KB CHR bank holds its own number).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "board_test_util.h"

namespace {

using Writes = std::vector<std::pair<uint16_t, uint8_t>>;

// One table row holds the board, its ROM sizes and submapper, the writes made after power, and the
// results to compare. Empty lists and a window of -1 are skipped, so a row checks only what it
// names. The trailing members have defaults, so rows can stop early.
struct IrqBankCase {
    const char* name;
    int mapper;
    uint32_t prg_kb;
    uint32_t chr_kb;  // 0: CHR RAM of chr_ram_kb
    Writes writes;
    std::vector<int> prg{};  // empty: not checked
    std::vector<int> chr{};
    std::vector<int> nametables{};
    int window = -1;  // byte read at $6000 (a PRG bank number), -1: not checked
    // Used only when chr_kb is 0; the rows for mappers 6 and 168 raise it to 32 and 64.
    uint32_t chr_ram_kb = 8;
    uint8_t submapper = 0;
};

// run_of(16, 8) gives 16 to 23, the eight 1 KB banks of 8 KB bank 2.
std::vector<int> run_of(int first, int n) {
    std::vector<int> v;
    for (int i = 0; i < n; i++) v.push_back(first + i);
    return v;
}

// The rows write CHR RAM pages in this form: {0, 1} becomes {1000, 1001}, which keeps them apart
// from ROM bank numbers in what chr_banks returns.
std::vector<int> ram_pages(std::vector<int> pages) {
    for (int& p : pages) p += 1000;
    return pages;
}

class IrqBoardBanks : public ::testing::TestWithParam<IrqBankCase> {};

TEST_P(IrqBoardBanks, Mapping) {
    const IrqBankCase& k = GetParam();
    BoardRig rig(k.mapper, k.prg_kb, k.chr_kb, k.submapper);
    // The size is set before power, so the board sees CHR RAM of that size when it maps its
    // power-on banks; for mapper 6 that is 32768 bytes.
    if (k.chr_kb == 0) rig.t.cart.chr_size = k.chr_ram_kb * 1024;
    rig.power();
    // Writes go in table order, so a register-select write must come before the data write it
    // applies to.
    for (const auto& w : k.writes) rig.write(w.first, w.second);
    if (!k.prg.empty()) {
        EXPECT_EQ(rig.prg_banks(), k.prg);
    }
    if (!k.chr.empty()) {
        EXPECT_EQ(rig.chr_banks(), k.chr);
    }
    if (!k.nametables.empty()) {
        EXPECT_EQ(rig.nametable_pages(), k.nametables);
    }
    // Both ends of $6000-$7FFF are read, so the whole 8 KB window must show one tagged bank.
    if (k.window >= 0) {
        EXPECT_EQ(rig.read(0x6000), k.window);
        EXPECT_EQ(rig.read(0x7FFF), k.window);
    }
}

std::string case_name(const ::testing::TestParamInfo<IrqBankCase>& i) { return i.param.name; }

// Identity CHR mapping: slot i shows 1 KB bank i.
const std::vector<int> kFirstChr = run_of(0, 8);

}  // namespace

// On mapper 16 the rows expect registers at $6003, $8005 and $FFF7 to act alike, keyed by the low
// address nibble, and 159 takes PRG at $6008. A 16 KB bank n gives 8 KB banks 2n and 2n+1, so 3
// gives 6 and 7. On 153, $8000 bit 0 picks the upper 256 KB: 16 KB bank 2 becomes 18, that is 36
// and 37, with the fixed end at 62 and 63.
INSTANTIATE_TEST_SUITE_P(
    BandaiFcg, IrqBoardBanks,
    ::testing::Values(
        IrqBankCase{"power_on", 16, 256, 256, {}, {0, 1, 30, 31}, kFirstChr, kHorizontalPages},
        IrqBankCase{"prg_16k_at_8000", 16, 256, 256, {{0x8008, 3}}, {6, 7, 30, 31}},
        IrqBankCase{"prg_from_6000_range", 159, 256, 256, {{0x6008, 5}}, {10, 11, 30, 31}},
        IrqBankCase{"chr_1k_both_ranges", 16, 256, 256, {{0x6003, 0x21}, {0x8005, 0x40}, {0xFFF7, 0x77}},
                    {}, {0, 1, 2, 0x21, 4, 0x40, 6, 0x77}},
        IrqBankCase{"mirroring_vertical", 16, 256, 256, {{0x8009, 0}}, {}, {}, kVerticalPages},
        IrqBankCase{"mirroring_horizontal", 157, 256, 256, {{0x8009, 1}}, {}, {}, kHorizontalPages},
        IrqBankCase{"mirroring_single_a", 16, 256, 256, {{0x6009, 2}}, {}, {}, kSingleAPages},
        IrqBankCase{"mirroring_single_b", 16, 256, 256, {{0x8009, 3}}, {}, {}, kSingleBPages},
        IrqBankCase{"m153_outer_bank", 153, 512, 0, {{0x8000, 1}, {0x8008, 2}}, {36, 37, 62, 63}},
        IrqBankCase{"m153_power_on", 153, 512, 0, {}, {0, 1, 30, 31}}),
    case_name);

// Each bank number is written a nibble at a time, low at the even address and high at the odd one.
// $8000 = 5 and $8001 = 1 give 0x15 = 21, while $8002 = 3 with no high nibble gives 3, and $9002
// moves no PRG slot. CHR works the same way: $A000/$A001 = 4/2 give 0x24, and $D002/$D003 give
// 0xFF in slot 7. At power every CHR slot reads bank 0.
INSTANTIATE_TEST_SUITE_P(
    JalecoSs88006, IrqBoardBanks,
    ::testing::Values(
        IrqBankCase{"power_on", 18, 256, 256, {}, {0, 1, 2, 31}, std::vector<int>(8, 0)},
        IrqBankCase{"prg_nibbles", 18, 256, 256,
                    {{0x8000, 5}, {0x8001, 1}, {0x8002, 3}, {0x9000, 0xA}, {0x9001, 0}, {0x9002, 7}},
                    {21, 3, 10, 31}},
        IrqBankCase{"chr_nibbles", 18, 256, 256,
                    {{0xA000, 4}, {0xA001, 2}, {0xA002, 1}, {0xA003, 1}, {0xD002, 0xF}, {0xD003, 0xF}},
                    {}, {0x24, 0x11, 0, 0, 0, 0, 0, 0xFF}},
        IrqBankCase{"mirroring_horizontal", 18, 256, 256, {{0xF002, 0}}, {}, {}, kHorizontalPages},
        IrqBankCase{"mirroring_vertical", 18, 256, 256, {{0xF002, 1}}, {}, {}, kVerticalPages},
        IrqBankCase{"mirroring_single_b", 18, 256, 256, {{0xF002, 3}}, {}, {}, kSingleBPages}),
    case_name);

// On mapper 33, $8000 holds a six-bit PRG bank and bit 6 holds mirroring, so 0x45 is bank 5 with
// horizontal mirroring. $9FFD acts as $8001: 0x7F keeps 63, which wraps to 31 over 32 banks.
// $8002/$8003 are 2 KB CHR banks (3 gives 6 and 7), and $A000-$BFFF by the low two address bits
// are 1 KB banks. On 48 the same 0x45 leaves mirroring to $E000 bit 6.
INSTANTIATE_TEST_SUITE_P(
    TaitoTc0190, IrqBoardBanks,
    ::testing::Values(
        IrqBankCase{"power_on", 33, 256, 256, {}, {0, 1, 30, 31}},
        IrqBankCase{"prg_and_mirroring", 33, 256, 256, {{0x8000, 0x45}, {0x8001, 7}}, {5, 7, 30, 31}, {},
                    kHorizontalPages},
        IrqBankCase{"prg_six_bits", 33, 256, 256, {{0x8000, 0x05}, {0x9FFD, 0x7F}}, {5, 31, 30, 31}, {},
                    kVerticalPages},
        IrqBankCase{"chr_2k_and_1k", 33, 256, 256,
                    {{0x8002, 3}, {0x8003, 4}, {0xA000, 0x10}, {0xA001, 0x11}, {0xA002, 0x12}, {0xBFFF, 0x13}},
                    {}, {6, 7, 8, 9, 0x10, 0x11, 0x12, 0x13}},
        IrqBankCase{"tc0690_mirroring_moves", 48, 256, 256, {{0x8000, 0x45}, {0xE000, 0x40}}, {5, 1, 30, 31}, {},
                    kHorizontalPages},
        IrqBankCase{"tc0690_mirroring_vertical", 48, 256, 256, {{0xE003, 0x00}}, {}, {}, kVerticalPages}),
    case_name);

// $8000 picks a register in its low four bits and $8001 fills it. Registers 6, 7 and 0x0F are the
// PRG banks, and bit 6 reorders the slots to 9, 4, 5. Bit 5 gives 1 KB CHR from registers 0, 8, 1,
// 9 and then 2 to 5. Without it, registers 0 and 1 map 2 KB with bit 0 dropped (0x11 gives 0x10,
// 0x11), and bit 7 exchanges the 4 KB halves. On 158, CHR bit 7 picks the nametable page and $A000
// does not override it.
INSTANTIATE_TEST_SUITE_P(
    TengenRambo1, IrqBoardBanks,
    ::testing::Values(
        IrqBankCase{"power_on", 64, 256, 256, {}, {0, 0, 0, 31}, {0, 1, 0, 1, 0, 0, 0, 0}},
        IrqBankCase{"prg_three_banks", 64, 256, 256,
                    {{0x8000, 6}, {0x8001, 4}, {0x8000, 7}, {0x8001, 5}, {0x8000, 0x0F}, {0x8001, 9}},
                    {4, 5, 9, 31}},
        IrqBankCase{"prg_swapped", 64, 256, 256,
                    {{0x8000, 6}, {0x8001, 4}, {0x8000, 7}, {0x8001, 5}, {0x8000, 0x4F}, {0x8001, 9}},
                    {9, 4, 5, 31}},
        IrqBankCase{"chr_1k_mode", 64, 256, 256,
                    {{0x8000, 0x20}, {0x8001, 0x10}, {0x8000, 0x28}, {0x8001, 0x11}, {0x8000, 0x21}, {0x8001, 0x12},
                     {0x8000, 0x29}, {0x8001, 0x13}, {0x8000, 0x22}, {0x8001, 0x20}, {0x8000, 0x23}, {0x8001, 0x21},
                     {0x8000, 0x24}, {0x8001, 0x22}, {0x8000, 0x25}, {0x8001, 0x23}},
                    {}, {0x10, 0x11, 0x12, 0x13, 0x20, 0x21, 0x22, 0x23}},
        IrqBankCase{"chr_halves_exchanged", 64, 256, 256,
                    {{0x8000, 0x00}, {0x8001, 0x11}, {0x8000, 0x02}, {0x8001, 0x40}, {0x8000, 0x80}},
                    {}, {0x40, 0, 0, 0, 0x10, 0x11, 0, 1}},
        IrqBankCase{"mirroring", 64, 256, 256, {{0xA000, 1}}, {}, {}, kHorizontalPages},
        IrqBankCase{"m158_nametables_from_chr_bit7", 158, 256, 256,
                    {{0x8000, 0}, {0x8001, 0x80}, {0x8000, 1}, {0x8001, 0x00}, {0xA000, 1}},
                    {}, {0x80, 0x81, 0, 1, 0, 0, 0, 0}, {1, 1, 0, 0}}),
    case_name);

// H3001 takes PRG banks at $8000, $A000 and $C000, 1 KB CHR banks at $B000-$B007, and horizontal
// mirroring from $9001 bit 7. Sunsoft 3 takes 2 KB CHR banks at $8800-$B800 (1 to 4 give 2 to 9),
// a 16 KB PRG bank at $F800 (5 gives 10 and 11), and mirroring at $E800.
INSTANTIATE_TEST_SUITE_P(
    IremH3001AndSunsoft3, IrqBoardBanks,
    ::testing::Values(
        IrqBankCase{"h3001_power_on", 65, 256, 256, {}, {0, 1, 30, 31}},
        IrqBankCase{"h3001_prg", 65, 256, 256, {{0x8000, 3}, {0xA000, 4}, {0xC000, 5}}, {3, 4, 5, 31}},
        IrqBankCase{"h3001_chr", 65, 256, 256, {{0xB000, 9}, {0xB007, 0x70}}, {}, {9, 1, 2, 3, 4, 5, 6, 0x70}},
        IrqBankCase{"h3001_mirroring", 65, 256, 256, {{0x9001, 0x80}}, {}, {}, kHorizontalPages},
        IrqBankCase{"sunsoft3_prg_chr", 67, 256, 256,
                    {{0x8800, 1}, {0x9800, 2}, {0xA800, 3}, {0xB800, 4}, {0xF800, 5}},
                    {10, 11, 30, 31}, {2, 3, 4, 5, 6, 7, 8, 9}},
        IrqBankCase{"sunsoft3_mirroring_horizontal", 67, 256, 256, {{0xE800, 1}}, {}, {}, kHorizontalPages},
        IrqBankCase{"sunsoft3_mirroring_single_b", 67, 256, 256, {{0xE800, 3}}, {}, {}, kSingleBPages}),
    case_name);

// On mapper 8 one byte at $8000 carries both banks: 0x1A >> 3 = 3 is 16 KB bank 3 (6, 7), and 0x1A
// & 7 = 2 is 8 KB CHR bank 2 (16 to 23). On 6 with 32 KB CHR RAM, 9 >> 2 = 2 gives PRG 4 and 5,
// and 9 & 3 = 1 gives RAM pages 8 to 15, while slots 2 and 3 stay at 14 and 15. Mapper 17 sets
// each PRG slot at $4504-$4507 and each CHR slot at $4510-$4517; bit 4 at $42FE or $42FF gives
// single B or horizontal mirroring.
INSTANTIATE_TEST_SUITE_P(
    FfeCopiers, IrqBoardBanks,
    ::testing::Values(
        IrqBankCase{"m8_power_on", 8, 256, 64, {}, {0, 1, 30, 31}, kFirstChr},
        IrqBankCase{"m8_prg_chr", 8, 256, 64, {{0x8000, 0x1A}}, {6, 7, 30, 31}, run_of(16, 8)},
        IrqBankCase{"m6_power_on", 6, 256, 0, {}, {0, 1, 14, 15}, ram_pages(run_of(0, 8)), {}, -1, 32},
        IrqBankCase{"m6_prg_chr", 6, 256, 0, {{0x8000, 0x09}}, {4, 5, 14, 15}, ram_pages(run_of(8, 8)), {}, -1, 32},
        IrqBankCase{"m6_mirroring", 6, 256, 0, {{0x42FE, 0x10}}, {}, {}, kSingleBPages, -1, 32},
        IrqBankCase{"m17_power_on", 17, 256, 256, {}, {0, 1, 30, 31}, std::vector<int>(8, 0)},
        IrqBankCase{"m17_registers", 17, 256, 256,
                    {{0x4504, 3}, {0x4505, 4}, {0x4506, 5}, {0x4507, 6}, {0x4510, 0x40}, {0x4517, 0x47},
                     {0x42FF, 0x10}},
                    {3, 4, 5, 6}, {0x40, 0, 0, 0, 0, 0, 0, 0x47}, kHorizontalPages}),
    case_name);

// At power every PRG slot shows the last bank and every CHR slot bank 255. $D000 sets the modes.
// With 0x82, $8000-$8003 are 8 KB banks, $8003's bank 4 shows at $6000, and CHR is one 8 KB bank
// (2 gives 16 to 23). On 209, 0x01 gives 16 KB banks, so 2 and 5 give 4, 5 and 10, 11. On 35, 0x10
// gives 2 KB CHR. With 0x18, a 1 KB bank takes its high byte from $A00x: 1 and 5 make 261, which
// wraps to 5 over 256 banks.
INSTANTIATE_TEST_SUITE_P(
    JyCompany, IrqBoardBanks,
    ::testing::Values(
        IrqBankCase{"power_on", 90, 256, 256, {}, {31, 31, 31, 31}, std::vector<int>(8, 255)},
        IrqBankCase{"prg_8k_with_rom_at_6000", 90, 256, 256,
                    {{0xD000, 0x82}, {0x8000, 1}, {0x8001, 2}, {0x8002, 3}, {0x8003, 4}, {0x9000, 2}, {0xA000, 0}},
                    {1, 2, 3, 31}, run_of(16, 8), {}, 4},
        IrqBankCase{"prg_16k", 209, 256, 256, {{0xD000, 0x01}, {0x8000, 2}, {0x8002, 5}}, {4, 5, 10, 11}},
        IrqBankCase{"chr_2k", 35, 256, 256,
                    {{0xD000, 0x10}, {0xA000, 0}, {0xA002, 0}, {0xA004, 0}, {0xA006, 0},
                     {0x9000, 1}, {0x9002, 2}, {0x9004, 3}, {0x9006, 4}},
                    {}, {2, 3, 4, 5, 6, 7, 8, 9}},
        IrqBankCase{"chr_16_bit_bank", 90, 256, 256, {{0xD000, 0x18}, {0x9003, 0x05}, {0xA003, 0x01}},
                    {}, {255, 255, 255, 5, 255, 255, 255, 255}},
        IrqBankCase{"mirroring_horizontal", 90, 256, 256, {{0xD001, 1}}, {}, {}, kHorizontalPages},
        IrqBankCase{"mirroring_single_b", 209, 256, 256, {{0xD000, 0}, {0xD001, 3}}, {}, {}, kSingleBPages}),
    case_name);

// On 83 the $8100 byte sets the mode and mirroring. With 0x08, $8000 = 3 gives 8 KB banks 6 and 7
// in both halves of $8000-$FFFF. With 0x31, $8300-$8302 are 8 KB banks, $8303 shows at $6000, and
// mirroring is horizontal. $8310-$8317 are 1 KB CHR banks. On 264 the same functions sit
// elsewhere: 2 KB CHR at $8C10-$8C17 (2 gives 4, 5), and the mode at $8400.
INSTANTIATE_TEST_SUITE_P(
    ConyYoko, IrqBoardBanks,
    ::testing::Values(
        IrqBankCase{"power_on", 83, 256, 256, {}, {0, 1, 30, 31}, std::vector<int>(8, 0)},
        IrqBankCase{"prg_32k", 83, 256, 256, {{0x8100, 0x08}, {0x8000, 3}}, {6, 7, 6, 7}, {}, kVerticalPages},
        IrqBankCase{"prg_8k_with_rom_at_6000", 83, 256, 256,
                    {{0x8100, 0x31}, {0x8300, 4}, {0x8301, 5}, {0x8302, 6}, {0x8303, 9}},
                    {4, 5, 6, 31}, {}, kHorizontalPages, 9},
        IrqBankCase{"chr_1k", 83, 256, 256, {{0x8312, 0x33}, {0x8317, 0x44}}, {}, {0, 0, 0x33, 0, 0, 0, 0, 0x44}},
        IrqBankCase{"yoko_remapped_chr_2k", 264, 256, 256, {{0x8C10, 2}, {0x8C11, 3}, {0x8C16, 4}, {0x8C17, 5}},
                    {}, run_of(4, 8)},
        IrqBankCase{"yoko_remapped_mode", 264, 256, 256, {{0x8400, 0x03}}, {}, {}, kSingleBPages}),
    case_name);

// Both boards select a register at $E000 and fill it at $F000. On 142, registers 1 to 3 fill the
// first three 8 KB slots and register 4 fills the $6000 window, which shows bank 0 at power. On
// 56, power-on PRG is 16, 17, 18 and the last bank. There, $F000 puts 5 in slot 0 after select 1,
// $FC00-$FC07 are 1 KB CHR banks, and $F800 gives vertical mirroring for 1 and horizontal for 0.
INSTANTIATE_TEST_SUITE_P(
    Kaiser, IrqBoardBanks,
    ::testing::Values(
        IrqBankCase{"ks7032_power_on", 142, 128, 8, {}, {0, 1, 14, 15}, {}, {}, 0},
        IrqBankCase{"ks7032_banks", 142, 128, 8,
                    {{0xE000, 1}, {0xF000, 5}, {0xE000, 2}, {0xF000, 6}, {0xE000, 3}, {0xF000, 7},
                     {0xE000, 4}, {0xF000, 9}},
                    {5, 6, 7, 15}, {}, {}, 9},
        IrqBankCase{"ks202_power_on", 56, 256, 256, {}, {16, 17, 18, 31}},
        IrqBankCase{"ks202_banks", 56, 256, 256,
                    {{0xE000, 1}, {0xF000, 0x05}, {0xFC00, 0x12}, {0xFC05, 0x20}, {0xF800, 1}},
                    {5, 17, 18, 31}, {0x12, 1, 2, 3, 4, 0x20, 6, 7}, kVerticalPages},
        IrqBankCase{"ks202_mirroring_horizontal", 56, 256, 256, {{0xF800, 0}}, {}, {}, kHorizontalPages}),
    case_name);

// Mapper 40 keeps 4, 5 and 7 in place and bank 6 at $6000; after the $E000 and $6000 writes, $C000
// shows 3. Mapper 42 fixes the last 32 KB, takes the $6000 bank from $E000, horizontal mirroring
// from $E001 = 8 and an 8 KB CHR bank from $8000 (3 gives 24 to 31). On mapper 50, value 1 gives
// bank 4, 6 gives 3 and 9 gives 12, and $40A0 acts as $4020. On 304, $4027 moves the window from 4
// to 5.
INSTANTIATE_TEST_SUITE_P(
    DiskConversions, IrqBoardBanks,
    ::testing::Values(
        IrqBankCase{"m40_power_on", 40, 64, 8, {}, {4, 5, 0, 7}, {}, {}, 6},
        IrqBankCase{"m40_bank_c000", 40, 64, 8, {{0xE000, 3}, {0x6000, 1}}, {4, 5, 3, 7}, {}, {}, 6},
        IrqBankCase{"m42_power_on", 42, 128, 64, {}, {12, 13, 14, 15}, {}, kVerticalPages, 0},
        IrqBankCase{"m42_registers", 42, 128, 64, {{0xE000, 5}, {0xE001, 8}, {0x8000, 3}}, {12, 13, 14, 15},
                    run_of(24, 8), kHorizontalPages, 5},
        IrqBankCase{"m50_power_on_decimal_banks", 50, 128, 8, {}, {8, 9, 0, 11}, kFirstChr, {}, 15},
        IrqBankCase{"m50_scrambled_bank_1", 50, 128, 8, {{0x4020, 0x01}}, {8, 9, 4, 11}},
        IrqBankCase{"m50_scrambled_bank_6", 50, 128, 8, {{0x4022, 0x06}}, {8, 9, 3, 11}},
        IrqBankCase{"m50_scrambled_bank_9", 50, 128, 8, {{0x40A0, 0x09}}, {8, 9, 12, 11}},
        IrqBankCase{"m303_power_on", 303, 128, 8, {}, {0, 1, 4, 5}},
        IrqBankCase{"m303_latched_bank", 303, 128, 8, {{0x4A4C, 0}, {0x5100, 0}, {0x4025, 8}}, {14, 15, 4, 5}, {},
                    kHorizontalPages},
        IrqBankCase{"m304_windows", 304, 64, 8, {}, {0, 1, 2, 3}, {}, {}, 4},
        IrqBankCase{"m304_window_switch", 304, 64, 8, {{0x4027, 1}}, {0, 1, 2, 3}, {}, {}, 5}),
    case_name);

// On 91, $7000/$7001 are 8 KB PRG banks and $6000-$6003 are 2 KB CHR banks (5 gives 10, 11). On
// 106, $8008 = 2 shows bank 18, and $8002 = 0x21 shows 0x20. On 168 with 64 KB CHR RAM, 0x45 >> 6
// = 1 gives PRG 2 and 3, and the upper 4 KB shows RAM pages 20 to 23. On 183 and 266, CHR is
// written in nibbles: $B000 = 5 and $B004 = 1 make 0x15. On 266 only $9000 sets mirroring, though
// $9004 still changes PRG.
INSTANTIATE_TEST_SUITE_P(
    SmallCounters, IrqBoardBanks,
    ::testing::Values(
        IrqBankCase{"m91_registers", 91, 128, 256, {{0x7000, 3}, {0x7001, 4}, {0x6000, 5}, {0x6003, 7}},
                    {3, 4, 14, 15}, {10, 11, 2, 3, 4, 5, 14, 15}},
        IrqBankCase{"m106_power_on", 106, 256, 128, {}, {31, 15, 15, 31}, {14, 15, 14, 15, 15, 15, 15, 15},
                    kHorizontalPages},
        IrqBankCase{"m106_registers", 106, 256, 128, {{0x8008, 2}, {0x8009, 3}, {0x800C, 0}, {0x8002, 0x21}},
                    {18, 3, 15, 31}, {14, 15, 0x20, 15, 15, 15, 15, 15}, kVerticalPages},
        IrqBankCase{"m117_power_on", 117, 256, 256, {}, {31, 31, 31, 31}, std::vector<int>(8, 255)},
        IrqBankCase{"m117_registers", 117, 256, 256,
                    {{0x8000, 1}, {0x8001, 2}, {0x8002, 3}, {0x8003, 4}, {0xA000, 0x10}, {0xA007, 0x17}, {0xD000, 1}},
                    {1, 2, 3, 4}, {0x10, 255, 255, 255, 255, 255, 255, 0x17}, kHorizontalPages},
        IrqBankCase{"m168_power_on", 168, 64, 0, {}, {0, 1, 6, 7}, ram_pages({0, 1, 2, 3, 0, 1, 2, 3}), {}, -1, 64},
        IrqBankCase{"m168_registers", 168, 64, 0, {{0x8000, 0x45}}, {2, 3, 6, 7},
                    ram_pages({0, 1, 2, 3, 20, 21, 22, 23}), {}, -1, 64},
        IrqBankCase{"m183_registers", 183, 256, 256,
                    {{0x8800, 3}, {0xA800, 4}, {0xA000, 5}, {0x6802, 0}, {0xB000, 5}, {0xB004, 1}, {0xE00C, 0xF},
                     {0x9800, 1}},
                    {3, 4, 5, 31}, {0x15, 1, 2, 3, 4, 5, 6, 0xF0}, kHorizontalPages, 2},
        IrqBankCase{"m183_power_on", 183, 256, 256, {}, {0, 1, 30, 31}, {}, {}, 0},
        IrqBankCase{"m222_registers", 222, 256, 256,
                    {{0x8000, 5}, {0xA000, 6}, {0xB000, 0x10}, {0xB002, 0x11}, {0xC000, 0x12}, {0xE002, 0x17}},
                    {5, 6, 30, 31}, {0x10, 0x11, 0x12, 0, 0, 0, 0, 0x17}},
        IrqBankCase{"m266_power_on", 266, 256, 256, {}, {0, 1, 0, 3}, std::vector<int>(8, 0), kVerticalPages},
        IrqBankCase{"m266_prg_and_mirroring", 266, 256, 256, {{0x9000, 0x05}}, {4, 5, 4, 7}, {}, kHorizontalPages},
        IrqBankCase{"m266_mirroring_only_at_9000", 266, 256, 256, {{0x9004, 0x05}}, {4, 5, 4, 7}, {},
                    kVerticalPages},
        IrqBankCase{"m266_c000_off", 266, 256, 256, {{0x9000, 0x04}, {0xC000, 1}}, {4, 5, 6, 7}},
        IrqBankCase{"m266_chr_nibbles", 266, 256, 256,
                    {{0xD000, 3}, {0xD004, 1}, {0xD008, 2}, {0xA000, 4}, {0xB008, 5}, {0xE00C, 0xF}},
                    {}, {0x13, 2, 4, 0, 0, 5, 0, 0xF0}},
        IrqBankCase{"m284_registers", 284, 128, 32, {{0x800B, 3}, {0x800C, 2}, {0x800F, 7}, {0x800A, 1}},
                    {6, 7, 14, 15}, {4, 5, 2, 3, 4, 5, 14, 15}, kHorizontalPages},
        IrqBankCase{"m284_power_on", 284, 128, 32, {}, {0, 1, 14, 15}, {}, kVerticalPages}),
    case_name);

// On 298, $8000 and $A000 set PRG, and $9004 = 1 exchanges the $8000 bank with the second-last
// fixed bank at $C000. CHR is set in nibbles, so $E00B = 0xA puts 0xA0 in slot 7. On 529 a CHR
// bank keeps a ninth bit, and $B008 = 9 lands whole in slot 1. On 163, $5200 = 1 and $5000 = 2
// make 32 KB bank 0x12 = 18, that is 8 KB banks 72 to 75. A $5300 write alone changes nothing.
INSTANTIATE_TEST_SUITE_P(
    VrcLikeAndNanjing, IrqBoardBanks,
    ::testing::Values(
        IrqBankCase{"m298_power_on", 298, 256, 256, {}, {0, 0, 30, 31}},
        IrqBankCase{"m298_prg", 298, 256, 256, {{0x8000, 5}, {0xA000, 6}}, {5, 6, 30, 31}},
        IrqBankCase{"m298_swap_by_line_2", 298, 256, 256, {{0x8000, 5}, {0xA000, 6}, {0x9004, 1}}, {30, 6, 5, 31}},
        IrqBankCase{"m298_chr_and_mirroring", 298, 256, 256,
                    {{0xB000, 3}, {0xB002, 1}, {0xB001, 7}, {0xE00B, 0xA}, {0x9000, 1}},
                    {}, {0x13, 7, 2, 3, 4, 5, 6, 0xA0}, kHorizontalPages},
        IrqBankCase{"m529_power_on", 529, 256, 256, {}, {0, 1, 30, 31}},
        IrqBankCase{"m529_prg_and_swap", 529, 256, 256, {{0xA000, 3}, {0x9020, 2}}, {30, 7, 6, 31}},
        IrqBankCase{"m529_chr_9_bits", 529, 256, 256, {{0xB000, 5}, {0xB001, 1}, {0xB008, 9}, {0x9000, 1}},
                    {}, {0x15, 9, 2, 3, 4, 5, 6, 7}, kHorizontalPages},
        IrqBankCase{"m163_prg_registers", 163, 1024, 0, {{0x5200, 0x01}, {0x5000, 0x02}}, {72, 73, 74, 75},
                    ram_pages(run_of(0, 8))},
        IrqBankCase{"m163_protection_write", 163, 1024, 0, {{0x5200, 0x11}, {0x5000, 0x02}, {0x5100, 6}},
                    {12, 13, 14, 15}},
        IrqBankCase{"m163_no_update_on_5300", 163, 1024, 0, {{0x5300, 0x01}}, {0, 1, 126, 127}}),
    case_name);
