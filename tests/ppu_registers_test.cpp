// Picture unit registers: the vertical blank and NMI races, the $2007 read
// buffer and palette reads, the data latch and its decay, the VS System
// variants, power-on and reset.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cart/board.h"
#include "ppu_test_fixture.h"

namespace {

// Puts the picture unit so that the coming CPU cycle runs the dot that sets
// the vertical blank flag as its dot number `phase` (0-2); -1: the cycle ends
// one dot before that dot.
void before_vblank(PpuFixture& f, int phase) {
    switch (phase) {
        case -1: f.run_to(240, 339); break;
        case 0: f.run_to(241, 1); break;
        case 1: f.run_to(241, 0); break;
        case 2: f.run_to(240, 340); break;
    }
}

}  // namespace

TEST(PpuRegisters, StatusReadOneDotBeforeVblankSuppressesFlagAndNmi) {
    PpuFixture f;
    f.write(0, 0x80);
    before_vblank(f, -1);
    f.tick();
    EXPECT_EQ(f.p.scanline, 241);
    EXPECT_EQ(f.p.dot, 1);
    EXPECT_EQ(f.read(2) & 0x80, 0);
    // The whole vertical blank passes without the flag or an NMI.
    bool flag_seen = false;
    while (f.p.scanline != f.c.timing->prerender_line) {
        f.tick();
        flag_seen |= (f.p.status & 0x80) != 0;
    }
    EXPECT_FALSE(flag_seen);
    EXPECT_EQ(f.c.m.cpu.nmi_pending, 0);
    EXPECT_EQ(f.c.m.frame_done, 1);  // the frame still ends there
    EXPECT_EQ(f.p.vbl_suppress, 0);
}

// Reading $2002 (or clearing the NMI enable) in the very cycle the flag was
// set: the flag reads as set; the NMI is withdrawn unless the flag came in
// the first dot of the cycle, which counts as the previous cycle.
TEST(PpuRegisters, VblankRacesInTheCycleOfTheFlag) {
    struct Case {
        int phase;
        bool by_status_read;  // else by clearing $2000 bit 7
        bool nmi_kept;
    };
    const Case cases[] = {
        {0, true, true}, {1, true, false}, {2, true, false},
        {0, false, true}, {1, false, false}, {2, false, false},
    };
    for (const Case& k : cases) {
        PpuFixture f;
        f.write(0, 0x80);
        before_vblank(f, k.phase);
        f.tick();
        ASSERT_EQ(f.p.status & 0x80, 0x80) << k.phase;
        ASSERT_EQ(f.c.m.cpu.nmi_pending, 1) << k.phase;
        EXPECT_EQ(f.p.vbl_phase, k.phase);
        EXPECT_EQ(f.c.m.cpu.nmi_cycle, static_cast<int64_t>(f.c.m.cycle_count) - (k.phase == 0 ? 1 : 0));
        if (k.by_status_read)
            EXPECT_EQ(f.read(2) & 0x80, 0x80) << k.phase;
        else
            f.write(0, 0x00);
        EXPECT_EQ(f.c.m.cpu.nmi_pending, k.nmi_kept ? 1 : 0) << "phase " << k.phase << " read " << k.by_status_read;
    }
}

TEST(PpuRegisters, StatusReadOneCycleLaterKeepsNmi) {
    PpuFixture f;
    f.write(0, 0x80);
    before_vblank(f, 1);
    f.tick();
    f.tick();
    EXPECT_EQ(f.read(2) & 0x80, 0x80);
    EXPECT_EQ(f.c.m.cpu.nmi_pending, 1);
    EXPECT_EQ(f.p.status & 0x80, 0);
}

TEST(PpuRegisters, EnablingNmiDuringVblankRaisesItEachTime) {
    PpuFixture f;
    f.run_to(245, 0);
    ASSERT_EQ(f.p.status & 0x80, 0x80);
    ASSERT_EQ(f.c.m.cpu.nmi_pending, 0);
    f.write(0, 0x80);
    EXPECT_EQ(f.c.m.cpu.nmi_pending, 1);
    EXPECT_EQ(f.c.m.cpu.nmi_cycle, static_cast<int64_t>(f.c.m.cycle_count));
    f.c.m.cpu.nmi_pending = 0;  // taken by the CPU
    f.write(0, 0x80);           // already enabled: no new edge
    EXPECT_EQ(f.c.m.cpu.nmi_pending, 0);
    f.write(0, 0x00);
    f.write(0, 0x80);  // a second NMI in the same frame
    EXPECT_EQ(f.c.m.cpu.nmi_pending, 1);
}

TEST(PpuRegisters, EnablingNmiAtPrerenderDotOneRaisesNothing) {
    PpuFixture f;
    f.run_to(f.c.timing->prerender_line, 1);
    ASSERT_EQ(f.p.status & 0x80, 0x80);
    f.write(0, 0x80);
    EXPECT_EQ(f.c.m.cpu.nmi_pending, 0);
    ppu_dot(f.c);
    EXPECT_EQ(f.p.status & 0xE0, 0);
}

TEST(PpuRegisters, StatusReadClearsFlagAndToggle) {
    PpuFixture f;
    f.p.status = 0xE0;
    f.write(5, 0x10);
    ASSERT_EQ(f.p.w, 1);
    f.write(1, 0x1F);  // data latch 1F
    EXPECT_EQ(f.read(2), 0xFF);
    EXPECT_EQ(f.p.status, 0x60);
    EXPECT_EQ(f.p.w, 0);
    EXPECT_EQ(f.read(2), 0x7F);
}

TEST(PpuRegisters, ScrollAndAddressWritesBuildTAndV) {
    PpuFixture f;
    f.write(0, 0x03);
    EXPECT_EQ(f.p.t, 0x0C00);
    f.write(5, 0x7D);  // coarse X 15, fine X 5
    EXPECT_EQ(f.p.fine_x, 5);
    EXPECT_EQ(f.p.t, 0x0C0F);
    f.write(5, 0x5E);  // coarse Y 11, fine Y 6
    EXPECT_EQ(f.p.t, 0x6D6F);
    EXPECT_EQ(f.p.w, 0);
    f.write(6, 0xFF);  // bits 8-13, bit 14 cleared
    EXPECT_EQ(f.p.t, 0x3F6F);
    EXPECT_EQ(f.p.v, 0);
    f.write(6, 0x21);
    EXPECT_EQ(f.p.t, 0x3F21);
    EXPECT_EQ(f.p.v, 0x3F21);
}

TEST(PpuRegisters, DataReadsGoThroughTheBuffer) {
    PpuFixture f;
    for (int i = 0; i < 4; i++) f.vram_write(static_cast<uint16_t>(0x2000 + i), static_cast<uint8_t>(0x11 * (i + 1)));
    f.set_address(0x2000);
    f.tick();
    EXPECT_EQ(f.read(7), 0x00);  // the buffer's old byte
    for (int i = 0; i < 3; i++) f.tick();
    EXPECT_EQ(f.read(7), 0x11);
    for (int i = 0; i < 3; i++) f.tick();
    EXPECT_EQ(f.read(7), 0x22);
    EXPECT_EQ(f.p.v, 0x2003);
    // +32 per access with ctrl bit 2.
    f.write(0, 0x04);
    f.tick();
    f.tick();
    f.read(7);
    EXPECT_EQ(f.p.v, 0x2023);
}

TEST(PpuRegisters, DataReadsInSuccessiveCyclesReturnTheSameByte) {
    PpuFixture f;
    f.vram_write(0x2400, 0xA1);
    f.vram_write(0x2401, 0xB2);
    f.vram_write(0x2402, 0xC3);
    f.set_address(0x2400);
    f.tick();
    f.tick();
    uint8_t first = f.read(7);
    f.tick();
    uint8_t second = f.read(7);
    EXPECT_EQ(second, first);
    EXPECT_EQ(f.p.read_buffer, 0xB2);  // the buffer advanced twice
    EXPECT_EQ(f.p.v, 0x2402);
    for (int i = 0; i < 2; i++) f.tick();  // 6 dots later: a normal read again
    EXPECT_EQ(f.read(7), 0xB2);
}

TEST(PpuRegisters, PaletteReadsAndWrites) {
    PpuFixture f;
    f.vram_write(0x2F00, 0x5A);  // the nametable byte under $3F00
    f.vram_write(0x3F00, 0xFF);
    EXPECT_EQ(f.p.palette[0], 0x3F);
    f.vram_write(0x3F10, 0x21);  // $3F10 is $3F00
    EXPECT_EQ(f.p.palette[0], 0x21);
    f.vram_write(0x3F14, 0x22);
    EXPECT_EQ(f.p.palette[4], 0x22);
    f.vram_write(0x3F11, 0x23);  // its own byte
    EXPECT_EQ(f.p.palette[0x11], 0x23);
    f.vram_write(0x3F00, 0xFF);

    f.set_address(0x3F00);  // latch now 00
    f.tick();
    EXPECT_EQ(f.read(7), 0x3F);
    EXPECT_EQ(f.p.read_buffer, 0x5A);  // the nametable underneath
    f.set_address(0x3F00);
    f.write(3, 0xC0);  // drive the latch: bits 6-7 come from it
    f.tick();
    EXPECT_EQ(f.read(7), 0xFF);
    // Decayed latch bits read as 0.
    f.set_address(0x3F00);
    f.write(3, 0xC0);
    f.p.ppu_dot_count += 3220000;
    EXPECT_EQ(f.read(7), 0x3F);
}

TEST(PpuRegisters, PatternWritesOnlyReachRam) {
    PpuFixture ram(0), rom(8);
    ram.vram_write(0x0010, 0x77);
    EXPECT_EQ(ram.c.m.cart.chr_ram[0x10], 0x77);
    rom.vram_write(0x0010, 0x77);
    EXPECT_EQ(rom.t.cart.image[rom.t.cart.chr_offset + 0x10], 0);
}

TEST(PpuRegisters, ReadOnlyNametablePagesIgnoreWrites) {
    PpuFixture f;
    set_mirroring(f.c, MIRROR_FOUR_SCREEN);
    set_nametable_slot(f.c, 1, record_ref(f.c, f.p.nametable_ram + 0x400), true);
    f.vram_write(0x2005, 0x12);
    f.vram_write(0x2405, 0x34);
    f.vram_write(0x3805, 0x56);  // $3000-$3EFF mirrors $2000-$2EFF
    EXPECT_EQ(f.p.nametable_ram[0x005], 0x12);
    EXPECT_EQ(f.p.nametable_ram[0x405], 0x00);
    EXPECT_EQ(f.p.nametable_ram[0x805], 0x56);
}

TEST(PpuRegisters, OamReadsAndWrites) {
    PpuFixture f;
    f.write(3, 0x02);
    f.write(4, 0xFF);
    f.write(4, 0x44);
    EXPECT_EQ(f.p.oam[2], 0xFF);
    EXPECT_EQ(f.p.oam[3], 0x44);
    EXPECT_EQ(f.p.oam_addr, 0x04);
    f.write(3, 0x02);
    EXPECT_EQ(f.read(4), 0xE3);  // attribute bytes have no bits 2-4
    EXPECT_EQ(f.p.oam_addr, 0x02);
    f.write(3, 0x03);
    EXPECT_EQ(f.read(4), 0x44);
    f.write(3, 0xFF);
    f.write(4, 0x99);
    EXPECT_EQ(f.p.oam_addr, 0x00);  // wraps
}

TEST(PpuRegisters, DataLatchDecaysPerBit) {
    PpuFixture f;
    f.write(1, 0xFF);  // all bits driven now
    const uint64_t t0 = f.p.ppu_dot_count;
    f.p.ppu_dot_count = t0 + 3219999;
    EXPECT_EQ(f.read(0), 0xFF);
    f.p.ppu_dot_count = t0 + 3220000;
    EXPECT_EQ(f.read(0), 0x00);
    EXPECT_EQ(f.p.ppu_open_bus, 0x00);

    // A status read drives bits 5-7 only, so they outlive bits 0-4.
    f.write(1, 0xFF);
    const uint64_t t1 = f.p.ppu_dot_count;
    f.p.status = 0xE0;
    f.p.ppu_dot_count = t1 + 2000000;
    EXPECT_EQ(f.read(2), 0xFF);
    f.p.ppu_dot_count = t1 + 3220000;
    EXPECT_EQ(f.read(3), 0xE0);

    // Reads of write-only registers do not drive the latch.
    f.write(1, 0xFF);
    const uint64_t t2 = f.p.ppu_dot_count;
    f.p.ppu_dot_count = t2 + 3000000;
    EXPECT_EQ(f.read(5), 0xFF);
    f.p.ppu_dot_count = t2 + 3220000;
    EXPECT_EQ(f.read(5), 0x00);
}

TEST(PpuRegisters, PeekHasNoSideEffects) {
    PpuFixture f;
    f.p.status = 0x80;
    f.write(5, 0x08);
    f.vram_write(0x2000, 0x42);
    f.set_address(0x2000);
    PpuState before = f.p;
    EXPECT_EQ(ppu_peek_register(f.c, 2) & 0x80, 0x80);
    EXPECT_EQ(ppu_peek_register(f.c, 7), before.read_buffer);
    EXPECT_EQ(ppu_peek_register(f.c, 0), before.ppu_open_bus);
    EXPECT_EQ(std::memcmp(&before, &f.p, sizeof before), 0);
}

TEST(PpuRegisters, VsPictureChipsSwapControlAndMaskAndSign) {
    PpuFixture f;
    f.c.vs_swap_2000_2001 = true;
    f.write(0, 0x1E);  // lands in the mask register
    f.tick();          // whose rendering bits act a few dots later
    f.tick();
    EXPECT_EQ(f.p.mask, 0x1E);
    EXPECT_EQ(f.p.ctrl, 0x00);
    f.write(1, 0x90);
    EXPECT_EQ(f.p.ctrl, 0x90);

    struct Case {
        uint8_t mask, signature, status, latch, expected;
    };
    const Case cases[] = {
        {0x3F, 0x3D, 0x80, 0x1F, 0xBD},
        {0x1F, 0x1C, 0xC0, 0x03, 0xDC},
        {0x1F, 0x1B, 0x00, 0x1F, 0x1B},
        {0x00, 0x00, 0xA0, 0x11, 0xB1},
    };
    for (const Case& k : cases) {
        f.c.vs_status_mask = k.mask;
        f.c.vs_status_signature = k.signature;
        f.write(3, k.latch);
        f.p.status = k.status;
        EXPECT_EQ(f.read(2), k.expected) << std::hex << int(k.signature);
    }
}

TEST(PpuRegisters, WriteLogPrintsEveryWrite) {
    PpuFixture f;
    f.c.mapper_log = 3;
    f.run_to(12, 100);
    testing::internal::CaptureStdout();
    f.write(1, 0x1E);
    f.write(6 + 0x18, 0x3F);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "ppuw 2001=1E line 12 dot 100\nppuw 2006=3F line 12 dot 100\n");
}

TEST(PpuRegisters, PowerOnZeroesTheWholeStateFirst) {
    PpuFixture f;
    std::memset(&f.p, 0xA5, sizeof f.p);
    ppu_power_on(f.c);
    const uint8_t palette[32] = {0x09, 0x01, 0x00, 0x01, 0x00, 0x02, 0x02, 0x0D, 0x08, 0x10, 0x08,
                                 0x24, 0x00, 0x00, 0x04, 0x2C, 0x09, 0x01, 0x34, 0x03, 0x00, 0x04,
                                 0x00, 0x14, 0x08, 0x3A, 0x00, 0x02, 0x00, 0x20, 0x2C, 0x08};
    EXPECT_EQ(std::memcmp(f.p.palette, palette, 32), 0);
    PpuState expected;
    std::memset(&expected, 0, sizeof expected);
    std::memcpy(expected.palette, palette, 32);
    EXPECT_EQ(std::memcmp(&expected, &f.p, sizeof expected), 0);
}

TEST(PpuRegisters, ResetKeepsPositionAddressAndMemories) {
    PpuFixture f;
    f.vram_write(0x2123, 0x66);
    f.write(0, 0x90);
    f.write(1, 0x1E);
    f.write(5, 0x0D);  // w = 1
    f.run_to(100, 200);
    f.p.status = 0xC0;
    const uint16_t v = f.p.v;
    ppu_reset(f.c);
    EXPECT_EQ(f.p.ctrl, 0);
    EXPECT_EQ(f.p.mask, 0);
    EXPECT_EQ(f.p.w, 0);
    EXPECT_EQ(f.p.fine_x, 0);
    EXPECT_EQ(f.p.read_buffer, 0);
    EXPECT_EQ(f.p.t, 0);
    EXPECT_EQ(f.p.v, v);
    EXPECT_EQ(f.p.scanline, 100);
    EXPECT_EQ(f.p.dot, 200);
    EXPECT_EQ(f.p.status, 0xC0);
    EXPECT_EQ(f.p.nametable_ram[0x123], 0x66);
}

// Palette reads through $2007 pass through the greyscale mask as the
// picture does.
TEST(PpuRegisters, PaletteReadsMaskedByGreyscale) {
    PpuFixture f;
    f.vram_write(0x3F01, 0x2D);
    for (uint8_t mask : {uint8_t{0x00}, uint8_t{0x01}}) {
        f.write(1, mask);
        f.set_address(0x3F01);
        EXPECT_EQ(ppu_peek_register(f.c, 7) & 0x3F, mask ? 0x20 : 0x2D);
        EXPECT_EQ(f.read(7) & 0x3F, mask ? 0x20 : 0x2D) << "mask " << int(mask);
    }
    EXPECT_EQ(f.p.palette[1], 0x2D) << "the stored byte keeps all six bits";
}

// A $2007 access while rendering on a visible or the pre-render line steps
// the rendering counters (coarse X and Y) instead of adding 1 or 32; in
// vertical blank or with rendering off it adds as usual.
TEST(PpuRegisters, DataAccessWhileRenderingStepsCoarseXAndY) {
    struct Case {
        int line;
        uint8_t mask;
        uint16_t v_after;
    };
    // v = $23DF: fine Y 2, coarse Y 30, coarse X 31. Coarse X wraps into the
    // next nametable ($2400 bit) and fine Y steps: $37C0. Adding 32: $23FF.
    const Case cases[] = {
        {100, 0x18, 0x37C0},
        {261, 0x08, 0x37C0},
        {100, 0x00, 0x23FF},
        {245, 0x18, 0x23FF},
    };
    for (const Case& k : cases) {
        for (bool write : {false, true}) {
            PpuFixture f;
            f.write(0, 0x04);  // +32 mode
            f.run_to(k.line, 50);
            f.p.v = 0x23DF;
            f.p.mask = k.mask;
            if (write) {
                f.write(7, 0x00);
            } else {
                // While rendering a read's step comes with its buffer fill,
                // on the fourth dot after the next (none of them moves v).
                f.read(7);
                for (int i = 0; i < 5; i++) ppu_dot(f.c);
            }
            EXPECT_EQ(f.p.v, k.v_after) << "line " << k.line << " mask " << int(k.mask) << " write " << write;
        }
    }
}
