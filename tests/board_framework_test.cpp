/*
 * Tests the shared board helpers on tagged images: bank mapping with negative and wrapping
 * numbers, zero-sized CHR, mirroring codes, bus conflicts, record copies, hook identifiers,
 * out-of-range windows, VS System detection and mapper 99. mark_banks must run before power or
 * relink, so that the first byte of each window names its bank; prg_bank_at and the CHR checks
 * read that byte back. test_board_write_high is made known to the hook table by VELTO_HOOK. A
 * copied Machine record can therefore name it by identifier, and relink can restore it, also in a
 * second console with its own image.
 */
#include <gtest/gtest.h>

#include <memory>

#include "cart/board.h"
#include "cart/hooks.h"
#include "cart/vs_system.h"
#include "test_machine.h"

namespace {

// Marks every 1 KB of PRG and CHR with its bank number.
void mark_banks(TestMachine& t) {
    // PRG is tagged per 8 KB (i / 0x2000), so offset 0x4123 holds 2; the cast keeps only the low
    // eight bits.
    for (uint32_t i = 0; i < t.cart.prg_size; i++) t.cart.image[t.cart.prg_offset + i] = static_cast<uint8_t>(i / 0x2000);
    // CHR RAM gets no tags; ROM is tagged per 1 KB, so offset 0x1C00 holds 7.
    if (!t.cart.chr_is_ram)
        for (uint32_t i = 0; i < t.cart.chr_size; i++)
            t.cart.image[t.cart.chr_offset + i] = static_cast<uint8_t>(i / 0x400);
}

// With a tagged image, the first byte of the slot's window is the number of the 8 KB bank mapped
// there.
uint8_t prg_bank_at(Console& c, int slot) { return c.links.prg[slot][0]; }

// Counts calls, so a test can tell whether the hook is still linked after a record is restored.
int test_write_count = 0;
// Ignores the address: any write the hook receives maps the value as the 8 KB bank of slot 0.
void test_board_write_high(Console& c, uint16_t, uint8_t value) {
    test_write_count++;
    map_prg_8k(c, 0, value);
}
VELTO_HOOK(HOOK_WRITE_HIGH, test_board_write_high);

}  // namespace

// 40 KB PRG and 16 KB CHR. Negative numbers count back from the last bank, so -1 is 8 KB bank 4.
TEST(BoardFramework, NegativeBanksAndWrapping) {
    TestMachine t(40, 16);  // five 8 KB PRG banks
    mark_banks(t);
    t.power();
    Console& c = t.c;
    map_prg_8k(c, 3, -1);
    EXPECT_EQ(prg_bank_at(c, 3), 4);
    map_prg_16k(c, 1, -1);  // -1 + 2 = 16 KB bank 1: 8 KB banks 2 and 3
    EXPECT_EQ(prg_bank_at(c, 2), 2);
    EXPECT_EQ(prg_bank_at(c, 3), 3);
    map_prg_8k(c, 4, 7);  // slot 4 is slot 0; bank 7 wraps to 2
    EXPECT_EQ(prg_bank_at(c, 0), 2);
    // 32 KB bank 1 is 8 KB banks 4 to 7, which wrap over five banks to 4, 0, 1 and 2.
    map_prg_32k(c, 1);
    EXPECT_EQ(prg_bank_at(c, 0), 4);
    EXPECT_EQ(prg_bank_at(c, 1), 0);
    // -2 of five 8 KB banks is bank 3, shown at $6000.
    map_rom_window(c, -2);
    EXPECT_EQ(cpu_peek(c, 0x6000), 3);
    cpu_write(c, 0x6000, 0x99);  // dropped: ROM window is not writable
    EXPECT_EQ(cpu_peek(c, 0x6000), 3);

    map_chr_1k(c, 9, -1);  // slot 9 is slot 1; last of 16 banks
    EXPECT_EQ(c.links.chr[1][0], 15);
    // 4 KB bank 1 is 1 KB banks 4 to 7, which land in slots 4 to 7.
    map_chr_4k(c, 1, 1);
    for (int s = 4; s < 8; s++) EXPECT_EQ(c.links.chr[s][0], s);
    map_chr_2k(c, 0, 9);  // 2 KB bank 9 = 1 KB banks 18, 19 wrap to 2, 3
    EXPECT_EQ(c.links.chr[0][0], 2);
    EXPECT_EQ(c.links.chr[1][0], 3);
}

// CHR size is cleared after power, so slot 0 still holds its power-on pointer; mapping with no CHR
// to choose from must leave it unchanged.
TEST(BoardFramework, ZeroSizedChrLeavesSlotsAlone) {
    TestMachine t(32, 8);
    t.power();
    t.cart.chr_size = 0;
    uint8_t* before = t.c.links.chr[0];
    map_chr_8k(t.c, 3);
    EXPECT_EQ(t.c.links.chr[0], before);
}

TEST(BoardFramework, MirroringCodes) {
    TestMachine t;
    t.power();
    Console& c = t.c;
    const uint8_t* nt = c.m.ppu.nametable_ram;
    struct Case {
        int code;
        int pages[4];
    };
    // Each code gives the 1 KB page of nametable RAM behind the four nametables: 0 pairs them top
    // and bottom, 1 left and right, 2 and 3 use one page, 4 uses four, and 7 gives the same as 1.
    for (const Case& k : {Case{0, {0, 0, 1, 1}}, Case{1, {0, 1, 0, 1}}, Case{2, {0, 0, 0, 0}}, Case{3, {1, 1, 1, 1}},
                          Case{4, {0, 1, 2, 3}}, Case{7, {0, 1, 0, 1}}}) {
        set_mirroring(c, k.code);
        for (int i = 0; i < 4; i++) EXPECT_EQ(c.links.nametable[i], nt + k.pages[i] * 0x400) << k.code << " " << i;
    }
}

TEST(BoardFramework, BusConflictAndsWithRom) {
    TestMachine t;
    // Set before power so the ROM byte is in place when $8123 is mapped; 0x0F AND 0xFC gives 0x0C.
    t.prg_at(0x8123) = 0x0F;
    t.power();
    EXPECT_EQ(bus_conflict(t.c, 0x8123, 0xFC), 0x0C);
}

// A record copied out, changed, and copied back (as a state load does)
// continues with the same windows and hooks, also in another console.
TEST(BoardFramework, RecordCopyKeepsWindowsAndHooks) {
    TestMachine t(64, 8);
    mark_banks(t);
    t.power();
    // The hook is installed before the snapshot, so the copied record carries its identifier.
    set_write_high(t.c, test_board_write_high);
    cpu_write(t.c, 0x8000, 5);
    auto saved = std::make_unique<Machine>(t.c.m);

    cpu_write(t.c, 0x8000, 2);
    // Dropping the hook from the live console shows that relink takes it back from the record
    // alone.
    set_write_high(t.c, nullptr);
    t.c.m = *saved;
    relink(t.c);
    EXPECT_EQ(prg_bank_at(t.c, 0), 5);
    // Reset so that exactly one call is counted for the next write.
    test_write_count = 0;
    cpu_write(t.c, 0x8000, 6);
    EXPECT_EQ(test_write_count, 1);
    EXPECT_EQ(prg_bank_at(t.c, 0), 6);

    // Another console with its own copy of the same game image.
    TestMachine other(64, 8);
    // This console is never powered: its windows and hooks come only from relink of the copied
    // record, resolved against its own tagged image.
    mark_banks(other);
    other.c.m = *saved;
    relink(other.c);
    EXPECT_EQ(prg_bank_at(other.c, 0), 5);
    // Same bank but a different pointer: the record holds window numbers, not addresses into the
    // first console's image.
    EXPECT_NE(other.c.links.prg[0], t.c.links.prg[0]);
    cpu_write(other.c, 0x8000, 1);
    EXPECT_EQ(prg_bank_at(other.c, 0), 1);
}

TEST(BoardFramework, HookIdentifiersAreCheckedAgainstTheirKind) {
    TestMachine t;
    t.power();
    // A nonzero identifier means the function was found in the hook table; hook_kind reads its
    // kind back out of it.
    uint16_t id = hook_id(HOOK_WRITE_HIGH, reinterpret_cast<GenericHookFn>(&test_board_write_high));
    ASSERT_NE(id, 0);
    EXPECT_EQ(hook_kind(id), HOOK_WRITE_HIGH);
    // An identifier stored in the wrong slot, or out of range, resolves to nothing.
    t.c.m.cart.hooks[HOOK_CPU_CYCLE] = id;
    t.c.m.cart.hooks[HOOK_READ_LOW] = 0xFFFF;
    relink(t.c);
    EXPECT_EQ(t.c.links.cpu_cycle, nullptr);
    EXPECT_EQ(t.c.links.read_low, nullptr);
}

TEST(BoardFramework, OutOfRangeWindowsNeverReachOutside) {
    TestMachine t;
    t.power();
    t.c.m.cart.prg_slots[0] = 0x7FFFFFF0;                   // far past the image
    t.c.m.cart.chr_slots[0] = kRefInRecord | 0x7FFFFF00;   // far past the record
    relink(t.c);
    // The 0x2000-byte window does not fit inside the image, so no pointer is given.
    EXPECT_EQ(window_pointer(t.c, t.c.m.cart.prg_slots[0], 0x2000), nullptr);
    cpu_peek(t.c, 0x8000);  // reads the unmapped stand-in, not wild memory
}

TEST(BoardFramework, VsSystemDetection) {
    struct Case {
        const char* name;
        int mapper;
        uint8_t byte7;
        bool nes2;
        uint8_t byte13;
        const char* path;
        uint32_t crc;
        bool vs;
        int type;
        bool swap;
        uint8_t mask, signature;
    };
    // Bit 0 of header byte 7 or a (VS) path tag marks VS, but the tag does not for mapper 20. The
    // CRC row and NES 2.0 byte 13 also set the PPU type, the $2000/$2001 swap and the status mask
    // and signature. Mapper 99 is VS on its own.
    const Case cases[] = {
        {"header bit", 0, 0x01, false, 0, "game.nes", 0, true, 0, false, 0, 0},
        {"path tag", 0, 0, false, 0, "Game (VS).nes", 0, true, 0, false, 0, 0},
        {"path tag ignored for disk", 20, 0, false, 0, "Game (VS).nes", 0, false, 0, false, 0, 0},
        {"not VS", 0, 0, false, 0, "game.nes", 0, false, 0, false, 0, 0},
        {"CRC table RC2C05-02", 0, 0, false, 0, "g.nes", 0x535E6152, true, 9, true, 0x3F, 0x3D},
        {"NES 2.0 type 10", 0, 0x01 | 0x08, true, 0x0A, "g.nes", 0, true, 10, true, 0x1F, 0x1C},
        {"NES 2.0 type 11", 0, 0x01 | 0x08, true, 0x0B, "g.nes", 0, true, 11, true, 0x1F, 0x1B},
        {"type 8 swaps only", 0, 0x01 | 0x08, true, 0x08, "g.nes", 0, true, 8, true, 0, 0},
        {"mapper 99", 99, 0, false, 0, "g.nes", 0, true, 0, false, 0, 0},
    };
    for (const Case& k : cases) {
        TestMachine t(32, 8, k.mapper);
        t.cart.header[7] = k.byte7;
        t.cart.is_nes2 = k.nes2;
        t.cart.header[13] = k.byte13;
        t.cart.game_path = k.path;
        t.cart.game_crc = k.crc;
        // Detection runs at power, so every header field, the path and the CRC are set before it.
        t.power();
        EXPECT_EQ(t.c.vs_system, k.vs) << k.name;
        EXPECT_EQ(t.c.vs_ppu_type, k.type) << k.name;
        EXPECT_EQ(t.c.vs_swap_2000_2001, k.swap) << k.name;
        EXPECT_EQ(t.c.vs_status_mask, k.mask) << k.name;
        EXPECT_EQ(t.c.vs_status_signature, k.signature) << k.name;
    }
    EXPECT_EQ(vs_rgb_table(2)[0], 0x1ED);
    EXPECT_EQ(vs_rgb_table(0)[0], 0x0DB);
    EXPECT_EQ(vs_rgb_table(9)[0x20], 0x1FF);
}

TEST(BoardFramework, Mapper99StrobeSelectsBanks) {
    // 40 KB PRG and 16 KB CHR: bit 2 of a $4016 write selects 8 KB CHR bank 1 (1 KB tag 8) and PRG
    // bank 4 at $8000; clearing it goes back to bank 0.
    TestMachine t(40, 16, 99);
    mark_banks(t);
    t.power();
    Console& c = t.c;
    EXPECT_EQ(c.links.chr[0][0], 0);
    cpu_write(c, 0x4016, 0x04);
    EXPECT_EQ(c.links.chr[0][0], 8);
    EXPECT_EQ(prg_bank_at(c, 0), 4);
    cpu_write(c, 0x4016, 0x05);  // bit 2 unchanged: nothing moves
    EXPECT_EQ(c.links.chr[0][0], 8);
    cpu_write(c, 0x4016, 0x00);
    EXPECT_EQ(c.links.chr[0][0], 0);
    EXPECT_EQ(prg_bank_at(c, 0), 0);
}
