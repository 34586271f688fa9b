// Latch, register-file and multicart boards on tagged images: every PRG byte
// holds its 8 KB bank number and every CHR ROM byte its 1 KB bank number, so
// a write (of a value, or to an address) is checked by the banks the windows
// then show and by what the CPU reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_test_util.h"
#include "cart/board_table.h"
#include "core/bus.h"

namespace {

// Runs each row of a table of mapper cases through a BoardRig, and no row's state carries into
// another. For each row it builds a board from the mapper number, submapper and ROM sizes, adjusts
// the header, powers it, then replays the row's CPU writes and masked reads in order. It then
// compares the 8 KB PRG banks, 1 KB CHR banks and nametable pages the rig reports, and peeks each
// PRG window to confirm that the byte there carries the expected bank number. The small helpers
// below only build expected bank lists and ops compactly. A separate test checks that each listed
// mapper number is registered with an init routine and has a row. Three standalone tests cover
// nametable and pattern layouts the table cannot express: mapper 68 showing CHR ROM as nametables,
// mapper 218 with pattern slots on nametable RAM, and mapper 30 with four screens in CHR RAM.
std::vector<int> run_of(int first, int n) {
    std::vector<int> v;
    for (int i = 0; i < n; i++) v.push_back(first + i);
    return v;
}
// Eight consecutive 1 KB CHR banks, the usual shape of a CHR expectation; chr8(24) gives {24, 25,
// ..., 31}.
std::vector<int> chr8(int first) { return run_of(first, 8); }
// Four consecutive 8 KB PRG banks, one per window from $8000 to $E000; prg4(12) gives {12, 13, 14,
// 15}, i.e. one contiguous 32 KB run.
std::vector<int> prg4(int first) { return run_of(first, 4); }
// Eight consecutive CHR RAM pages shifted up by 1000, the form CHR RAM pages take in the expected
// lists, so they stay apart from ROM bank numbers even in a mixed list such as the mapper 77 row;
// ram8(8) gives {1008, ..., 1015}.
std::vector<int> ram8(int first_page) { return run_of(1000 + first_page, 8); }

// A CPU write, or a read whose result (under a mask) is checked.
struct Op {
    // Only 'w' is tested for in the runner; any other value is treated as a read.
    char kind;  // 'w' or 'r'
    uint16_t address;
    uint8_t value;  // written value, or the expected read value
    // Reads compare only the bits set here, so R(0x4100, 0x38, 0x3F) checks just the low six bits,
    // leaving the top two free to be open bus or anything else.
    uint8_t mask = 0xFF;
};
// The mask keeps its default of 0xFF; it is ignored for writes.
Op W(uint16_t a, uint8_t v) { return {'w', a, v}; }
// Without a mask argument the whole byte must match.
Op R(uint16_t a, uint8_t expect, uint8_t mask = 0xFF) { return {'r', a, expect, mask}; }

// One table row: the board to build, the ops to replay, and what the banks must be afterwards.
// Fields are filled positionally, so the two trailing fields can only be given after all the
// earlier ones, as the mapper 30 rows do.
struct LatchCase {
    const char* name;
    int mapper;
    uint8_t submapper;
    uint32_t prg_kb;
    uint32_t chr_kb;  // 0: CHR RAM
    std::vector<Op> ops;
    // Exactly four entries, compared as a whole; a negative entry still must match the rig's
    // report but skips the peek check, which the mapper 125 row uses for a window holding RAM.
    std::vector<int> prg;  // 8 KB banks after the ops
    std::vector<int> chr;  // empty: not checked
    std::vector<int> nt;   // empty: not checked
    // Consulted only when chr_kb is 0; the mapper 30 rows ask for 32 KB and the mapper 111 row for
    // 16 KB.
    uint32_t chr_ram_kb = 8;
    // Copied into header byte 6 before power-on; bit 3 also sets the cart's header_mirroring to 4,
    // as in the m30_one_screen row with 0x08.
    uint8_t header6 = 0;
};

// Passed where a row leaves CHR or nametables unchecked; the runner skips a comparison only on an
// empty list.
const std::vector<int> kNone;

// Row names become test names, so each must be unique and made only of letters, digits and
// underscores, as GoogleTest requires for parameter names. Expected lists follow the tagged
// images: each number is the bank whose tag the window shows, e.g. {10, 11, 30, 31} puts banks 10
// and 11 at $8000-$BFFF and 30 and 31 at $C000-$FFFF.
const LatchCase kCases[] = {
    // Sachen 8259 / 74LS374N: $4100 selects, $4101 writes; the select reads back inverted.
    {"m141_8259a", 141, 0, 128, 128,
     {W(0x4100, 5), W(0x4101, 3), W(0x4100, 0), W(0x4101, 2), W(0x4100, 4), W(0x4101, 1), W(0x4100, 7), W(0x4101, 0),
      R(0x4100, 0x38, 0x3F)},
     prg4(12), {40, 41, 34, 35, 32, 33, 34, 35}, kVerticalPages},
    {"m135_8259a_select_inverted", 135, 0, 128, 128, {W(0x4100, 2), R(0x4100, 0x3D, 0x3F), R(0x4000 + 0x1FF, 0x3D, 0x3F),
                                                      W(0x4100, 5), W(0x4101, 1)},
     prg4(4), {0, 1, 2, 3, 0, 1, 2, 3}, kVerticalPages},
    {"m137_8259d", 137, 0, 128, 128,
     {W(0x4100, 0), W(0x4101, 1), W(0x4100, 1), W(0x4101, 2), W(0x4100, 2), W(0x4101, 3), W(0x4100, 3), W(0x4101, 4),
      W(0x4100, 4), W(0x4101, 5), W(0x4100, 6), W(0x4101, 1), W(0x4100, 5), W(0x4101, 1)},
     prg4(4), {1, 18, 3, 28, 124, 125, 126, 127}, kVerticalPages},
    {"m138_8259b_three_and_one", 138, 0, 128, 128,
     {W(0x4100, 0), W(0x4101, 3), W(0x4100, 4), W(0x4101, 1), W(0x4100, 5), W(0x4101, 2), W(0x4100, 7), W(0x4101, 4)},
     prg4(8), {22, 23, 16, 17, 16, 17, 16, 17}, {0, 1, 1, 1}},
    {"m139_8259c_r0_for_all", 139, 0, 128, 128, {W(0x4100, 0), W(0x4101, 1), W(0x4100, 7), W(0x4101, 1)},
     prg4(0), run_of(8, 8), kVerticalPages},
    {"m150_74ls374n", 150, 0, 128, 128,
     {W(0x4100, 2), W(0x4101, 1), W(0x4100, 4), W(0x4101, 1), W(0x4100, 6), W(0x4101, 2), W(0x4100, 5), W(0x4101, 3),
      W(0x4100, 7), W(0x4101, 6)},
     prg4(12), chr8(112), kSingleBPages},
    {"m243_74ls374na", 243, 0, 128, 128,
     {W(0x4100, 2), W(0x4101, 1), W(0x4100, 4), W(0x4101, 1), W(0x4100, 6), W(0x4101, 2), W(0x4100, 7), W(0x4101, 2)},
     prg4(0), chr8(88), kVerticalPages},
    // TXC chips: load, invert, read back; $8000 latches the output.
    {"m132_txc", 132, 0, 64, 32, {W(0x4102, 5), W(0x4100, 0), W(0x8000, 0), R(0x4100, 0x05, 0x0F), W(0x4101, 1),
                                  R(0x4100, 0x0D, 0x0F)},
     prg4(4), chr8(8), kNone},
    {"m173_txc_invert_in_chr", 173, 0, 32, 32, {W(0x4102, 1), W(0x4100, 0), W(0x8000, 0)}, prg4(0), chr8(24), kNone},
    {"m136_txc", 136, 0, 64, 32, {W(0x4102, 0x30), W(0x4100, 0), W(0x8000, 0), R(0x4100, 0x30, 0x3F)}, prg4(4), chr8(0),
     kNone},
    {"m172_reversed_bits", 172, 0, 32, 32, {W(0x4102, 0x30), W(0x4100, 0), W(0x8000, 0), R(0x4100, 0x30, 0x3F)},
     prg4(0), chr8(24), kHorizontalPages},
    {"m172_written_01_stores_20", 172, 0, 32, 32, {W(0x4102, 0x01), W(0x4100, 0), W(0x4101, 0x20), W(0x8000, 0),
                                                   R(0x4100, 0x02, 0x3F)},
     prg4(0), chr8(0), kVerticalPages},
    {"m36_txc", 36, 0, 128, 64, {W(0x4102, 0x20), W(0x4100, 0), W(0x8000, 0), W(0x4200, 5), R(0x4100, 0x20, 0x30)},
     prg4(8), chr8(40), kNone},
    // Register files.
    {"m68_sunsoft4", 68, 0, 128, 128, {W(0x8000, 3), W(0xB000, 10), W(0xF000, 5), W(0xE000, 1)}, {10, 11, 14, 15},
     {6, 7, 2, 3, 4, 5, 20, 21}, kHorizontalPages},
    {"m80_x1005", 80, 0, 256, 128,
     {W(0x7EF0, 5), W(0x7EF2, 9), W(0x7EF6, 1), W(0x7EFA, 3), W(0x7EFC, 4), W(0x7EFE, 5), W(0x7000, 1)}, {3, 4, 5, 31},
     {4, 5, 2, 3, 9, 5, 6, 7}, kVerticalPages},
    {"m207_x1005_nametables", 207, 0, 256, 128, {W(0x7EF0, 0x85), W(0x7EF1, 0x02), W(0x7EF6, 1)}, {0, 1, 30, 31},
     {4, 5, 2, 3, 4, 5, 6, 7}, {1, 1, 0, 0}},
    {"m82_x1017", 82, 0, 256, 128,
     {W(0x7EF0, 0x20), W(0x7EF1, 0x40), W(0x7EF2, 8), W(0x7EF3, 9), W(0x7EF4, 10), W(0x7EF5, 11), W(0x7EF6, 3),
      W(0x7EFA, 0x14)},
     {5, 1, 30, 31}, {8, 9, 10, 11, 32, 33, 64, 65}, kVerticalPages},
    {"m76_namco3446", 76, 0, 256, 128, {W(0x8000, 2), W(0x8001, 5), W(0x8000, 6), W(0x8001, 7), W(0x8000, 7),
                                        W(0x8001, 9)},
     {7, 9, 30, 31}, {10, 11, 2, 3, 4, 5, 6, 7}, kNone},
    {"m32_g101", 32, 0, 256, 128, {W(0x8000, 4), W(0x9000, 3), W(0xA000, 7), W(0xB003, 9)}, {30, 7, 4, 31},
     {0, 1, 2, 9, 4, 5, 6, 7}, kHorizontalPages},
    {"m32_g101_sub1_fixed_mirroring", 32, 1, 256, 128, {W(0x9000, 0)}, {0, 1, 30, 31}, kNone, kHorizontalPages},
    {"m112", 112, 0, 256, 128, {W(0x8000, 0), W(0xA000, 5), W(0x8000, 1), W(0xA000, 6), W(0x8000, 2), W(0xA000, 8),
                                W(0x8000, 5), W(0xA000, 20), W(0xE000, 1)},
     {5, 6, 30, 31}, {8, 9, 2, 3, 4, 20, 6, 7}, kHorizontalPages},
    {"m156_daou", 156, 0, 128, 512, {W(0xC000, 5), W(0xC004, 1), W(0xC00A, 7), W(0xC010, 3), W(0xC014, 1)},
     {6, 7, 14, 15}, {261, 1, 2, 3, 4, 5, 7, 7}, kHorizontalPages},
    {"m246", 246, 0, 256, 128, {W(0x6000, 5), W(0x6003, 9), W(0x6004, 3), W(0x6800, 0x42), R(0x6800, 0x42)},
     {5, 1, 30, 9}, {6, 7, 2, 3, 4, 5, 6, 7}, kNone},
    {"m190", 190, 0, 256, 128, {W(0x8000, 3), W(0xC000, 2), W(0xA001, 5)}, {20, 21, 0, 1}, {0, 1, 10, 11, 4, 5, 6, 7},
     kVerticalPages},
    {"m193_tc112", 193, 0, 256, 128, {W(0x6000, 0x08), W(0x6001, 0x0A), W(0x6002, 0x0C), W(0x6003, 4)},
     {4, 29, 30, 31}, {8, 9, 10, 11, 10, 11, 12, 13}, kNone},
    {"m167_subor", 167, 0, 1024, 0, {W(0x8000, 1), W(0xA000, 4), W(0xC000, 3), W(0xE000, 1)}, {62, 63, 4, 5}, kNone,
     kHorizontalPages},
    {"m530_ax5705", 530, 0, 256, 128, {W(0x8000, 2), W(0xA000, 8), W(0xA008, 5), W(0xA009, 2), W(0xC00A, 3),
                                       W(0x8008, 1)},
     {8, 2, 30, 31}, {69, 1, 2, 3, 4, 3, 6, 7}, kHorizontalPages},
    {"m331_12in1", 331, 0, 256, 256, {W(0xE000, 0x0D), W(0xA000, 0x0C), W(0xC000, 0x10)}, prg4(24),
     {132, 133, 134, 135, 136, 137, 138, 139}, kHorizontalPages},
    {"m178", 178, 0, 256, 0, {W(0x4800, 5), W(0x4801, 3), W(0x4802, 1)}, {22, 23, 22, 23}, ram8(0), kHorizontalPages},
    {"m162_fs304", 162, 0, 1024, 0, {W(0x5000, 4), W(0x5200, 1), W(0x5300, 5)}, prg4(80), kNone, kNone},
    {"m162_power_on", 162, 0, 1024, 0, {}, prg4(8), kNone, kNone},
    {"m164_32k", 164, 0, 1024, 0, {W(0x5100, 1), W(0x5000, 0x13)}, prg4(76), kNone, kHorizontalPages},
    {"m164_power_on", 164, 0, 512, 0, {}, {0, 1, 62, 63}, kNone, kVerticalPages},
    {"m53_lock", 53, 0, 512, 0, {W(0x6000, 0x11), W(0x8000, 3), W(0x6000, 0x02), R(0x6000, 35)}, {26, 27, 34, 35},
     kNone, kVerticalPages},
    {"m53_power_on", 53, 0, 512, 0, {R(0x6000, 19)}, {0, 1, 2, 3}, kNone, kNone},
    {"m53_sub1_menu_at_end", 53, 1, 512, 0, {}, {60, 61, 62, 63}, kNone, kNone},
    {"m51", 51, 0, 512, 0, {R(0x6000, 35), W(0x8000, 5), W(0x6000, 0), R(0x6000, 63)}, {20, 21, 30, 31}, kNone,
     kVerticalPages},
    {"m228_chip3_is_chip2", 228, 0, 2048, 128, {W(0x9800, 0)}, prg4(128), chr8(0), kVerticalPages},
    {"m228_chip2", 228, 0, 2048, 128, {W(0x9000, 0)}, prg4(128), chr8(0), kVerticalPages},
    {"m228_nrom128_and_ram", 228, 0, 2048, 128, {W(0xA0E3, 1), W(0x5FF1, 0xAB), R(0x5FF5, 0x0B)}, {6, 7, 6, 7},
     chr8(104), kHorizontalPages},
    {"m234_read_latch", 234, 0, 128, 128, {R(0xFF80, 3), W(0xFF80, 0)}, prg4(12), chr8(96), kNone},
    {"m186_study_box", 186, 0, 256, 0, {W(0x4201, 3), R(0x4202, 0x40), W(0x4400, 0x5A), R(0x4400, 0x5A),
                                        R(0x4205, 0xFF)},
     {6, 7, 0, 1}, kNone, kNone},
    {"m302_ks7057", 302, 0, 128, 0, {W(0xB000, 5), R(0x8000, 1), W(0xD000, 9), R(0x6000, 2), W(0x8000, 0)},
     {0, 13, 14, 15}, kNone, kVerticalPages},
    {"m175_bank_on_vector_read", 175, 0, 128, 128, {W(0xA000, 3), R(0xFFFC, 1), W(0x8000, 4)}, {6, 7, 6, 7}, chr8(24),
     kHorizontalPages},
    {"m175_write_alone_changes_nothing", 175, 0, 128, 128, {W(0xA000, 3)}, {0, 1, 0, 1}, chr8(0), kNone},
    {"m170_fujiya", 170, 0, 32, 8, {W(0x7000, 0x40), R(0x7001, 0xF7), R(0x7777, 0xF7)}, prg4(0), kNone, kNone},
    {"m171", 171, 0, 32, 32, {W(0xF000, 3), W(0xF080, 5)}, prg4(0), {12, 13, 14, 15, 20, 21, 22, 23}, kNone},
    {"m4095_malee2", 4095, 0, 64, 8, {R(0x6000, 4), W(0x7000, 0x33), R(0x7000, 0x33)}, prg4(0), kNone, kNone},
    {"m4095_short_prg_wraps", 4095, 0, 16, 8, {R(0x6000, 0), R(0x67FF, 0)}, {0, 1, 0, 1}, kNone, kNone},
    // Disk System conversions.
    {"m103", 103, 0, 128, 0, {W(0x6000, 0x42), R(0x6000, 0x42), W(0xB800, 0x99), R(0xB800, 0x99), W(0x8000, 5),
                              W(0xF000, 0x10), R(0x6000, 5), R(0xB800, 13), W(0xE000, 8)},
     prg4(12), kNone, kHorizontalPages},
    {"m125_lh32", 125, 0, 128, 0, {W(0x6000, 3), R(0x6000, 3), W(0xC000, 0x55), R(0xC000, 0x55)}, {12, 13, -1, 15},
     kNone, kVerticalPages},
    {"m120", 120, 0, 128, 0, {W(0x4100, 5), R(0x6000, 5)}, prg4(8), kNone, kNone},
    {"m108", 108, 0, 128, 32, {W(0x8000, 3), R(0x6000, 3), W(0x9000, 3)}, prg4(12), chr8(8), kNone},
    {"m283_extra_chip", 283, 0, 272, 0, {R(0x6000, 33), W(0x8000, 2)}, prg4(8), kNone, kNone},
    {"m283_bank31", 283, 0, 512, 0, {R(0x6000, 31)}, prg4(0), kNone, kNone},
    {"m522_lh10", 522, 0, 128, 0, {W(0x8000, 6), W(0x8001, 5), W(0x8000, 7), W(0x8001, 9), W(0xC000, 0x66),
                                   R(0xC000, 0x66), R(0x6000, 14)},
     {5, 9, 14, 15}, kNone, kNone},
    {"m329_edu2000", 329, 0, 256, 0, {W(0x8000, 0x40), W(0x6000, 0x11), W(0x8000, 0), R(0x6000, 0), W(0x8000, 0x42),
                                      R(0x6000, 0x11)},
     prg4(8), kNone, kSingleAPages},
    {"m312", 312, 0, 256, 0, {W(0x6000, 3), W(0x8000, 1)}, {6, 7, 30, 31}, kNone, kHorizontalPages},
    {"m346", 346, 0, 64, 0, {W(0xE0A0, 0)}, prg4(0), kNone, kNone},
    {"m346_power_on", 346, 0, 64, 0, {}, prg4(4), kNone, kNone},
    // Value latches.
    {"m72", 72, 0, 256, 128, {W(0x8000, 0x85), W(0x8000, 0x43)}, {10, 11, 30, 31}, chr8(24), kNone},
    {"m92", 92, 0, 256, 128, {W(0x8000, 0x85)}, {0, 1, 10, 11}, chr8(0), kNone},
    {"m77", 77, 0, 128, 32, {W(0x8000, 0x32)}, prg4(8), {6, 7, 1000, 1001, 1002, 1003, 1004, 1005}, kNone},
    {"m78_sub3", 78, 3, 256, 128, {W(0x8000, 0x2D)}, {10, 11, 30, 31}, chr8(16), kVerticalPages},
    {"m78_sub1", 78, 1, 256, 128, {W(0x8000, 0x08)}, {0, 1, 30, 31}, chr8(0), kSingleBPages},
    {"m97", 97, 0, 256, 0, {W(0x8000, 0x85)}, {30, 31, 10, 11}, kNone, kVerticalPages},
    {"m30", 30, 0, 256, 0, {W(0x8000, 0xA5)}, {10, 11, 30, 31}, ram8(8), kHorizontalPages, 32},
    {"m30_sub3", 30, 3, 256, 0, {W(0x8000, 0x80)}, {0, 1, 30, 31}, kNone, kVerticalPages, 32},
    {"m30_one_screen", 30, 0, 256, 0, {W(0x8000, 0x80)}, {0, 1, 30, 31}, kNone, kSingleBPages, 32, 0x08},
    {"m188_zero_maps_bank8", 188, 0, 256, 0, {R(0x6000, 3)}, {16, 17, 14, 15}, kNone, kNone},
    {"m188", 188, 0, 256, 0, {W(0x8000, 0x13)}, {6, 7, 14, 15}, kNone, kNone},
    {"m188_expansion", 188, 0, 256, 0, {W(0x8000, 0x03)}, {22, 23, 14, 15}, kNone, kNone},
    {"m177", 177, 0, 256, 0, {W(0x8000, 0x25)}, prg4(20), kNone, kHorizontalPages},
    {"m241", 241, 0, 256, 0, {W(0x8000, 3)}, prg4(12), kNone, kNone},
    {"m107", 107, 0, 256, 32, {W(0x8000, 0x0B)}, prg4(20), chr8(24), kNone},
    {"m203", 203, 0, 256, 32, {W(0x8000, 0x0E)}, {6, 7, 6, 7}, chr8(16), kNone},
    {"m233", 233, 0, 256, 0, {W(0x8000, 0x25)}, {10, 11, 10, 11}, kNone, kSingleAPages},
    {"m233_32k", 233, 0, 256, 0, {W(0x8000, 0x43)}, prg4(4), kNone, kVerticalPages},
    {"m104", 104, 0, 1024, 0, {W(0x8000, 0x0A), W(0xC000, 3), W(0x8000, 0x02)}, {70, 71, 94, 95}, kNone, kNone},
    {"m149", 149, 0, 32, 16, {W(0x8000, 0x80)}, prg4(0), chr8(8), kNone},
    {"m533", 533, 0, 32, 16, {W(0x8000, 0x10)}, prg4(0), chr8(8), kNone},
    {"m60", 60, 0, 64, 32, {}, {0, 1, 0, 1}, chr8(0), kNone},
    {"m38", 38, 0, 128, 32, {W(0x7000, 0x0E), W(0x6000, 0x01)}, prg4(8), chr8(24), kNone},
    {"m240", 240, 0, 256, 128, {W(0x4020, 0x23), W(0x6000, 0x11), R(0x6000, 0x11)}, prg4(8), chr8(24), kNone},
    {"m111_gtrom", 111, 0, 256, 0, {W(0x5000, 0x13), W(0x6000, 0x01)}, prg4(12), ram8(8), kNone, 16},
    {"m521", 521, 0, 256, 0, {W(0x5020, 5), W(0x5000, 1)}, {10, 11, 30, 31}, kNone, kNone},
    {"m133", 133, 0, 64, 32, {W(0x4100, 6), W(0x4200, 0)}, prg4(4), chr8(16), kNone},
    {"m145", 145, 0, 32, 16, {W(0x4100, 0x80)}, prg4(0), chr8(8), kNone},
    {"m147", 147, 0, 128, 128, {W(0x4102, 0xC4)}, prg4(12), chr8(64), kNone},
    {"m143_protection_read", 143, 0, 32, 8, {R(0x4103, 0x7C), R(0x4100, 0x7F)}, prg4(0), kNone, kNone},
    // Address latches and multicarts.
    {"m15_mode1", 15, 0, 512, 0, {W(0x8001, 0x45)}, {10, 11, 14, 15}, kNone, kHorizontalPages},
    {"m15_mode2", 15, 0, 512, 0, {W(0x8002, 0x85)}, {11, 11, 11, 11}, kNone, kVerticalPages},
    {"m15_mode3", 15, 0, 512, 0, {W(0x8003, 0x05)}, {10, 11, 10, 11}, kNone, kNone},
    {"m41_caltron", 41, 0, 256, 32, {W(0x6024, 0), W(0x8000, 3)}, prg4(16), chr8(24), kHorizontalPages},
    {"m41_inner_locked", 41, 0, 256, 32, {W(0x6001, 0), W(0x8000, 3)}, prg4(4), chr8(0), kVerticalPages},
    {"m46", 46, 0, 256, 256, {W(0x6000, 0x21), W(0x8000, 0x31)}, prg4(12), chr8(152), kNone},
    {"m62", 62, 0, 256, 256, {W(0x8305, 2)}, prg4(4), chr8(176), kVerticalPages},
    {"m62_nrom128", 62, 0, 256, 256, {W(0x82A0, 1)}, {4, 5, 4, 5}, chr8(8), kHorizontalPages},
    {"m225", 225, 0, 256, 128, {W(0x9083, 0)}, {4, 5, 4, 5}, chr8(24), kVerticalPages},
    {"m255", 255, 0, 256, 128, {W(0xA0C5, 0)}, prg4(4), chr8(40), kHorizontalPages},
    {"m242", 242, 0, 256, 0, {W(0x801A, 0)}, prg4(12), kNone, kHorizontalPages},
    {"m212", 212, 0, 256, 128, {W(0xC00D, 0), R(0x6000, 0x80, 0x80), R(0x6010, 0x00, 0x80)}, prg4(8), chr8(40),
     kHorizontalPages},
    {"m227_32k", 227, 0, 256, 0, {W(0x8095, 0)}, prg4(8), kNone, kVerticalPages},
    {"m227_unrom", 227, 0, 256, 0, {W(0x8214, 0)}, {10, 11, 14, 15}, kNone, kNone},
    {"m227_unrom_low", 227, 0, 256, 0, {W(0x8016, 0)}, {10, 11, 0, 1}, kNone, kHorizontalPages},
    {"m221_bit8", 221, 0, 512, 0, {W(0x810A, 0), W(0xC005, 0)}, {14, 15, 14, 15}, kNone, kVerticalPages},
    {"m221_pair", 221, 0, 512, 0, {W(0x800A, 0), W(0xC005, 0)}, {12, 13, 14, 15}, kNone, kNone},
    {"m201", 201, 0, 256, 128, {W(0x8003, 0)}, prg4(12), chr8(24), kNone},
    {"m226", 226, 0, 2048, 0, {W(0x8000, 0x25), W(0x8001, 1)}, {138, 139, 138, 139}, kNone, kHorizontalPages},
    {"m236_chr_rom", 236, 0, 256, 128, {W(0x8025, 0), W(0xC023, 0)}, prg4(4), chr8(40), kHorizontalPages},
    {"m236_chr_ram", 236, 0, 512, 0, {W(0x8002, 0), W(0xC033, 0)}, {38, 39, 38, 39}, kNone, kVerticalPages},
    {"m261", 261, 0, 256, 128, {W(0x80D5, 0)}, prg4(4), chr8(40), kHorizontalPages},
    {"m265_lock", 265, 0, 256, 0, {W(0x8085, 6), W(0xA000, 0), W(0x8085, 6)}, {12, 13, 14, 15}, kNone, kVerticalPages},
    {"m265_unlocked", 265, 0, 256, 0, {W(0x8085, 6)}, prg4(12), kNone, kVerticalPages},
    {"m286_bs5", 286, 0, 128, 128, {W(0xA405, 0), W(0x8C09, 0), W(0xC001, 0)}, {15, 5, 15, 15},
     {0, 1, 2, 3, 4, 5, 18, 19}, kHorizontalPages},
    {"m289", 289, 0, 512, 0, {W(0x6000, 0x0A), W(0x6001, 0x13), W(0x8000, 5), R(0x6000, 0, 0x03)}, {42, 43, 46, 47},
     kNone, kHorizontalPages},
    {"m300", 300, 0, 256, 128, {W(0x800D, 0)}, {6, 7, 6, 7}, chr8(24), kHorizontalPages},
    {"m332", 332, 0, 256, 128, {W(0x6000, 0x1A), W(0x6001, 0x05), W(0x8000, 3)}, {4, 5, 4, 5}, chr8(56),
     kHorizontalPages},
    {"m58", 58, 0, 256, 128, {W(0x80DD, 0)}, {10, 11, 10, 11}, chr8(24), kHorizontalPages},
    {"m200", 200, 0, 256, 128, {W(0x800B, 0)}, {6, 7, 6, 7}, chr8(24), kHorizontalPages},
    {"m57", 57, 0, 256, 128, {W(0x8000, 0x42), W(0x8800, 0xDC)}, prg4(12), chr8(112), kHorizontalPages},
    {"m63_32k", 63, 0, 256, 0, {W(0x800E, 0)}, prg4(4), kNone, kVerticalPages},
    {"m63_16k", 63, 0, 256, 0, {W(0x800D, 0)}, {6, 7, 6, 7}, kNone, kHorizontalPages},
    {"m204", 204, 0, 256, 128, {W(0x8003, 0)}, {6, 7, 6, 7}, chr8(24), kVerticalPages},
    {"m204_last_pair", 204, 0, 256, 128, {W(0x8016, 0)}, {12, 13, 14, 15}, chr8(48), kHorizontalPages},
    {"m61_32k", 61, 0, 256, 128, {W(0x8325, 0)}, prg4(20), chr8(24), kVerticalPages},
    {"m61_16k", 61, 0, 256, 128, {W(0x81B3, 0)}, {14, 15, 14, 15}, chr8(8), kHorizontalPages},
    {"m214", 214, 0, 256, 128, {W(0x800E, 0)}, {6, 7, 6, 7}, chr8(16), kNone},
    {"m290", 290, 0, 256, 128, {W(0x9DC5, 0)}, {14, 15, 14, 15}, chr8(104), kHorizontalPages},
    {"m216", 216, 0, 256, 128, {W(0x8007, 0), R(0x6000, 0), R(0x5000, 0)}, prg4(4), chr8(24), kNone},
    {"m244", 244, 0, 256, 128, {W(0x8067, 0), W(0x80A8, 0)}, prg4(8), chr8(24), kNone},
    // 14/116 switcher: VRC2 (mode 0), MMC3 (1), MMC1 (2, mapper 116 only).
    {"m116_power_on_mmc3", 116, 0, 256, 256, {W(0x8000, 0x46), W(0x8001, 5), W(0x8000, 0xC2), W(0x8001, 0x20)},
     {30, 1, 5, 31}, {32, 5, 6, 7, 0, 1, 2, 3}, kNone},
    {"m116_vrc2", 116, 0, 256, 256, {W(0x4100, 0), W(0x8000, 3), W(0xB000, 5), W(0xB001, 1), W(0x9000, 1)},
     {3, 1, 30, 31}, {21, 1, 2, 3, 4, 5, 6, 7}, kHorizontalPages},
    {"m116_mmc1_by_3", 116, 0, 256, 256, {W(0x4100, 3), W(0xE000, 1), W(0xE000, 0), W(0xE000, 1), W(0xE000, 0),
                                          W(0xE000, 0)},
     {10, 11, 30, 31}, chr8(0), kSingleAPages},
    {"m116_4200_keeps_mode", 116, 0, 256, 256, {W(0x4200, 0), W(0x8000, 0x46), W(0x8001, 4)}, {30, 1, 4, 31},
     chr8(0), kNone},
    {"m116_5100_switches", 116, 0, 256, 256, {W(0x5100, 0), W(0x8000, 7)}, {7, 1, 30, 31}, chr8(0), kNone},
    {"m116_mmc3_kept_across_modes", 116, 0, 256, 256, {W(0x8000, 6), W(0x8001, 5), W(0x4100, 2), W(0x4100, 0),
                                                       W(0x4100, 1), W(0x6000, 0x5A), R(0x6000, 0x5A)},
     {5, 1, 30, 31}, chr8(0), kNone},
    {"m14_power_on_vrc2", 14, 0, 256, 512, {W(0x8000, 4), W(0xA000, 7), W(0xC002, 9)}, {4, 7, 30, 31},
     {0, 1, 2, 9, 4, 5, 6, 7}, kNone},
    {"m14_a131_only_exact", 14, 0, 256, 512, {W(0xA130, 6), W(0xA131, 0x00)}, {0, 6, 30, 31}, chr8(0), kNone},
    {"m14_mmc3_chr_bit8_all", 14, 0, 256, 512, {W(0xA131, 0xAA)}, {0, 1, 30, 31}, chr8(256), kNone},
    {"m14_mmc3_chr_bit8_after_exchange", 14, 0, 256, 512, {W(0xA131, 0x0A), W(0x8000, 0x80)}, {0, 1, 30, 31},
     {260, 261, 262, 263, 0, 1, 2, 3}, kNone},
    {"m14_mmc3_chr_bit8_slots_4_5", 14, 0, 256, 512, {W(0xA131, 0x22), W(0xA130, 1)}, {0, 1, 30, 31},
     {0, 1, 2, 3, 260, 261, 6, 7}, kHorizontalPages},
    {"m14_vrc2_kept_across_modes", 14, 0, 256, 512, {W(0x8000, 4), W(0xA131, 2), W(0x8000, 6), W(0x8001, 9),
                                                     W(0xA131, 0)},
     {4, 1, 30, 31}, chr8(0), kNone},
};

// Empty fixture; all per-case data comes from GetParam().
class LatchBoards : public ::testing::TestWithParam<LatchCase> {};

// Each instantiation builds a fresh rig, so rows never share board state.
TEST_P(LatchBoards, BanksAfterWrites) {
    const LatchCase& k = GetParam();
    // The submapper goes last because most rows pass 0 and the extra tests below omit it.
    BoardRig rig(k.mapper, k.prg_kb, k.chr_kb, k.submapper);
    // A chr_kb of 0 means CHR RAM; its size is set here because a zero-size CHR ROM image gives no
    // size of its own.
    if (k.chr_kb == 0) rig.t.cart.chr_size = k.chr_ram_kb * 1024;
    // All header adjustments come before power(), matching the order the standalone tests below
    // also keep.
    rig.t.cart.header[6] = k.header6;
    // Bit 3 of byte 6 is the four-screen bit; with it set the mirroring value 4 is forced, which
    // changes how mapper 30 places its nametables.
    if (k.header6 & 8) rig.t.cart.header_mirroring = 4;
    rig.power();
    // Ops run strictly in order and reads are real bus reads, so a read between writes can change
    // state; the two mapper 175 rows differ only by R(0xFFFC, 1) and end at {6, 7, 6, 7} versus
    // {0, 1, 0, 1}.
    for (size_t i = 0; i < k.ops.size(); i++) {
        const Op& op = k.ops[i];
        if (op.kind == 'w') {
            rig.write(op.address, op.value);
        } else {
            // A failed read does not stop the loop; later ops still run and the bank checks still
            // follow.
            uint8_t got = rig.read(op.address);
            // Both sides are masked, so the expected value may carry bits outside the mask without
            // effect; the message gives the address in hex and the op's index for locating the
            // failing op.
            EXPECT_EQ(got & op.mask, op.value & op.mask) << "read of $" << std::hex << op.address << " (op " << i << ")";
        }
    }
    // PRG is always compared; CHR and nametables only when the row lists them.
    EXPECT_EQ(rig.prg_banks(), k.prg);
    if (!k.chr.empty()) {
        EXPECT_EQ(rig.chr_banks(), k.chr);
    }
    if (!k.nt.empty()) {
        EXPECT_EQ(rig.nametable_pages(), k.nt);
    }
    // Cross-checks the reported banks against what the CPU actually sees: every PRG byte holds the
    // low byte of its 8 KB bank number, so slot 2 with bank 30 must read 30 at $C123.
    for (int slot = 0; slot < 4; slot++) {
        // Negative entries mark windows that do not hold tagged ROM, such as RAM the row has just
        // written.
        if (k.prg[slot] < 0) continue;
        // Bank numbers above 255 would be compared by their low byte only, hence the & 0xFF.
        EXPECT_EQ(cpu_peek(rig.c, static_cast<uint16_t>(0x8000 + slot * 0x2000 + 0x123)), k.prg[slot] & 0xFF);
    }
}

// Names each instance after its row rather than its index, so a failure points straight at the
// row.
INSTANTIATE_TEST_SUITE_P(Table, LatchBoards, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LatchCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// Every number of this family has a set-up routine and at least one row above.
TEST(LatchBoards, EveryNumberIsBuiltAndHasARow) {
    // Each number must resolve to a board entry; 218 is listed but has no row because its test is
    // separate.
    const int numbers[] = {14,  116, 15,  30,  32,  36,  38,  41,  46,  51,  53,  57,  58,  60,  61,  62,  63,  68,  72,
                           76,  77,  78,  80,  82,  92,  97,  103, 104, 107, 108, 111, 112, 120, 125, 132, 133,
                           135, 136, 137, 138, 139, 141, 143, 145, 147, 149, 150, 156, 162, 164, 167, 170, 171,
                           172, 173, 175, 177, 178, 186, 188, 190, 193, 200, 201, 203, 204, 207, 212, 214, 216,
                           218, 221, 225, 226, 227, 228, 233, 234, 236, 240, 241, 242, 243, 244, 246, 255, 261,
                           265, 283, 286, 289, 290, 300, 302, 312, 329, 331, 332, 346, 521, 522, 530, 533, 4095};
    for (int m : numbers) {
        const BoardEntry* e = find_board(m);
        // ASSERT stops this test at the first unknown number, since e would be dereferenced next.
        ASSERT_NE(e, nullptr) << m;
        EXPECT_NE(e->init, nullptr) << m;
        // Starts true only for 218, whose layout the table cannot describe; every other number
        // needs at least one row with that mapper.
        bool row = m == 218;  // pattern tables on nametable RAM: its own test below
        for (const LatchCase& k : kCases) row = row || k.mapper == m;
        EXPECT_TRUE(row) << "no table row for mapper " << m;
    }
}

// Sunsoft-4 with bit 4 of the control register shows CHR ROM pages as nametables.
TEST(LatchBoards, Sunsoft4NametablesFromChrRom) {
    // Submapper defaults here; 128 KB of CHR ROM gives 128 pages of 1 KB, each tagged with its
    // number.
    BoardRig rig(68, 128, 128);
    rig.power();
    // Together with the write to $D000, this loads the two CHR ROM pages that the control values
    // then arrange, so the pages seen are 5 and 6.
    rig.write(0xC000, 0x05);  // page 85 hex, 133 modulo 128 pages = 5
    rig.write(0xD000, 0x06);
    struct Case {
        uint8_t control;
        std::vector<int> pages;
    };
    // Control values with bit 4 set; the low two bits choose the arrangement: 0x10 gives 5, 6, 5,
    // 6, 0x11 gives 5, 5, 6, 6, and 0x12 and 0x13 fill all four with one page.
    for (const Case& k : {Case{0x10, {5, 6, 5, 6}}, Case{0x11, {5, 5, 6, 6}}, Case{0x12, {5, 5, 5, 5}},
                          Case{0x13, {6, 6, 6, 6}}}) {
        rig.write(0xE000, k.control);
        // Reading an offset inside each nametable returns that page's tag, so byte 0x123 equals
        // the CHR ROM page number mapped there.
        for (int i = 0; i < 4; i++) EXPECT_EQ(rig.c.links.nametable[i][0x123], k.pages[i]) << int(k.control) << " " << i;
        // The ROM pages cannot be written through the picture unit.
        EXPECT_EQ(rig.c.m.cart.nametable_readonly, 0x0F);
    }
    // Clearing bit 4 returns to console nametable RAM: the low bits then give horizontal
    // mirroring, and the read-only mask must be fully cleared so the picture unit can write again.
    rig.write(0xE000, 0x01);
    EXPECT_EQ(rig.nametable_pages(), kHorizontalPages);
    EXPECT_EQ(rig.c.m.cart.nametable_readonly, 0);
}

// Magic Floor has no pattern memory of its own: the header's mirroring bits
// choose which console nametable page each pattern slot shows.
TEST(LatchBoards, MagicFloorPatternsOnNametableRam) {
    // Each case pairs a header byte 6 with the nametable RAM page of each of the eight pattern
    // slots and the resulting nametable layout.
    struct Case {
        uint8_t header6;
        std::vector<int> chr_pages;
        std::vector<int> nt;
    };
    // 0x00 and 0x01 split the slots by the horizontal or vertical mirroring bit; 0x08 and 0x09 use
    // the four-screen bit, which here gives one-screen layouts, with bit 0 choosing page A or B.
    for (const Case& k : {Case{0x00, {0, 0, 1, 1, 0, 0, 1, 1}, kHorizontalPages},
                          Case{0x01, {0, 1, 0, 1, 0, 1, 0, 1}, kVerticalPages},
                          Case{0x08, {0, 0, 0, 0, 1, 1, 1, 1}, kSingleAPages},
                          Case{0x09, {0, 0, 0, 0, 0, 0, 0, 0}, kSingleBPages}}) {
        // A new rig per case, because the header is set before power() and the layout is checked
        // right after it; 0 KB of CHR means there is no CHR ROM to point at.
        BoardRig rig(218, 32, 0);
        rig.t.cart.header[6] = k.header6;
        rig.power();
        // Slot addresses are compared as pointers into the console's nametable RAM, 0x400 bytes
        // per page; under 0x01 slot 3 must point at nametable_ram + 0x400.
        for (int i = 0; i < 8; i++)
            EXPECT_EQ(rig.c.links.chr[i], rig.c.m.ppu.nametable_ram + k.chr_pages[i] * 0x400) << int(k.header6) << " " << i;
        EXPECT_EQ(rig.nametable_pages(), k.nt);
    }
}

// UNROM 512 with the four-screen bit and bit 0 of byte 6: the nametables are
// the last 8 KB of the 32 KB CHR RAM.
TEST(LatchBoards, Unrom512FourScreenInChrRam) {
    // 256 KB PRG and no CHR ROM, so the CHR RAM size set next is what the board gets.
    BoardRig rig(30, 256, 0);
    rig.t.cart.chr_size = 32 * 1024;
    rig.t.cart.header[6] = 0x09;
    // Both the four-screen bit in byte 6 and header_mirroring 4 are set, as the table runner does
    // for the same bit.
    rig.t.cart.header_mirroring = 4;
    rig.power();
    // The four nametables sit in order in the top 8 KB of the 32 KB: nametable i starts at 24 KB +
    // i KB, so nametable 3 starts 27 KB in.
    for (int i = 0; i < 4; i++) EXPECT_EQ(rig.c.links.nametable[i], rig.c.m.cart.chr_ram + 24 * 1024 + i * 0x400) << i;
    rig.write(0x8000, 0x80);  // the mirroring bit does nothing here
    // After the write, nametable 0 must still start at 24 KB, showing the four-screen layout
    // outlasts a write to $8000.
    EXPECT_EQ(rig.c.links.nametable[0], rig.c.m.cart.chr_ram + 24 * 1024);
}

}  // namespace
