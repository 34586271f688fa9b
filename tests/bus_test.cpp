#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "apu/apu.h"
#include "cart/board.h"
#include "cart/hooks.h"
#include "core/cpu.h"
#include "input/ports.h"
#include "test_machine.h"

namespace {

struct BusFixture {
    TestMachine t;
    BusFixture() { t.set_vector(0xFFFC, 0x8000); }
    void start(const std::vector<uint8_t>& program) {
        t.load_program(0x8000, program);
        t.power();
    }
};

}  // namespace

TEST(Bus, OpenBusAndMirrors) {
    BusFixture f;
    // LDA $4000 (no readable register): the result is the operand's high byte.
    f.start({0xAD, 0x00, 0x40, 0xAD, 0x00, 0x50});
    cpu_step(f.t.c);
    EXPECT_EQ(f.t.c.m.cpu.a, 0x40);
    cpu_step(f.t.c);  // LDA $5000: no read_low on NROM
    EXPECT_EQ(f.t.c.m.cpu.a, 0x50);

    Console& c = f.t.c;
    c.m.cart.prg_ram_enabled = 0;
    c.m.open_bus = 0x5A;
    EXPECT_EQ(cpu_peek(c, 0x6000), 0x5A);
    c.m.cart.prg_ram_enabled = 1;
    cpu_write(c, 0x6001, 0x33);
    EXPECT_EQ(cpu_peek(c, 0x6001), 0x33);

    cpu_write(c, 0x0000, 0x77);
    for (uint16_t a : {0x0800, 0x1000, 0x1800}) EXPECT_EQ(cpu_read(c, a), 0x77);
    cpu_write(c, 0x1801, 0x12);
    EXPECT_EQ(c.m.ram[1], 0x12);
}

// STA $4014 then a NOP: the DMA halts the NOP's opcode fetch for 513 cycles,
// or 514 when it must wait one cycle to line up with a read cycle.
TEST(Bus, SpriteDmaSteals513Or514Cycles) {
    for (int parity = 0; parity < 2; parity++) {
        BusFixture f;
        f.start({0x8D, 0x14, 0x40, 0xEA});
        for (int i = 0; i < 256; i++) f.t.c.m.ram[0x200 + i] = static_cast<uint8_t>(i);
        f.t.c.m.cpu.a = 0x02;
        cpu_step(f.t.c);  // STA $4014
        // Which kind of cycle follows the halt cycle decides the alignment.
        f.t.c.m.apu.apu_parity = static_cast<uint8_t>(parity);
        uint64_t before = f.t.c.m.cycle_count;
        cpu_step(f.t.c);  // NOP, with the DMA in front of its fetch
        uint64_t taken = f.t.c.m.cycle_count - before - 2;
        // Halt cycle first: with parity 0 at the halt, the next cycle is a write cycle.
        EXPECT_EQ(taken, parity == 0 ? 514u : 513u) << "parity " << parity;
        for (int i = 0; i < 256; i++) ASSERT_EQ(f.t.c.m.ppu.oam[i], i);
    }
}

// The sprite DMA writes $2004 as the CPU does: in vertical blank each byte
// lands at OAMADDR, which steps; once the pre-render line renders, the
// writes store nothing, so the entries the DMA reaches then keep their
// bytes (a late DMA leaves those sprites stale).
TEST(Bus, SpriteDmaIntoTheRenderedLinesStoresNothingThere) {
    for (uint8_t mask : {0x18, 0x00}) {
        SCOPED_TRACE(mask);
        BusFixture f;
        f.start({0x8D, 0x14, 0x40, 0xEA});
        Console& c = f.t.c;
        for (int i = 0; i < 256; i++) c.m.ram[0x200 + i] = static_cast<uint8_t>(i);
        std::memset(c.m.ppu.oam, 0xEE, sizeof c.m.ppu.oam);
        c.m.ppu.mask = mask;
        c.m.ppu.scanline = c.timing->prerender_line - 1;  // last line of vertical blank
        c.m.ppu.dot = 0;
        c.m.cpu.a = 0x02;
        cpu_step(c);  // STA $4014
        cpu_step(c);  // NOP, behind the DMA
        int stored = 0;
        while (stored < 256 && c.m.ppu.oam[stored] == stored) stored++;
        if (mask) {
            // About 57 writes fit in the blank line (six dots each).
            EXPECT_GE(stored, 50);
            EXPECT_LE(stored, 60);
            for (int i = stored; i < 256; i++) ASSERT_EQ(c.m.ppu.oam[i], 0xEE) << i;
        } else {
            EXPECT_EQ(stored, 256);
            EXPECT_EQ(c.m.ppu.oam_addr, 0);
        }
    }
}

TEST(Bus, DmcFetchSteals3Or4Cycles) {
    for (int parity = 0; parity < 2; parity++) {
        BusFixture f;
        f.start({0xEA, 0xEA});
        Console& c = f.t.c;
        c.m.apu.dmc.current_address = 0xC000;
        c.m.dmc_dma_pending = c.m.dmc_dma_dummy = c.m.dma_halt = 1;
        c.m.apu.apu_parity = static_cast<uint8_t>(parity);
        uint64_t before = c.m.cycle_count;
        cpu_step(c);
        EXPECT_EQ(c.m.cycle_count - before - 2, parity == 0 ? 3u : 4u) << "parity " << parity;
        EXPECT_EQ(c.m.dmc_dma_pending, 0);
    }
}

namespace {
int g_port_reads = 0;
void count_port_reads(Console&, uint16_t address, uint8_t, bool write) {
    if (!write && address == 0x4016) g_port_reads++;
}
}  // namespace

TEST(Bus, DmcHaltOnPortReadClocksPortOnceMore) {
    BusFixture f;
    f.start({0xAD, 0x16, 0x40});
    Console& c = f.t.c;
    port_write_latch(c, 1);
    port_write_latch(c, 0);
    cpu_read(c, 0x8000);  // opcode
    cpu_read(c, 0x8001);
    cpu_read(c, 0x8002);
    c.m.apu.dmc.current_address = 0xC000;
    c.m.dmc_dma_pending = c.m.dmc_dma_dummy = c.m.dma_halt = 1;
    c.m.apu.apu_parity = 0;  // forces an alignment cycle: several halt cycles
    uint8_t shift_before = static_cast<uint8_t>(c.m.ports.shift[0]);
    g_port_reads = 0;
    set_bus_observer(c, count_port_reads);
    cpu_read(c, 0x4016);
    set_bus_observer(c, nullptr);
    EXPECT_EQ(g_port_reads, 1);  // the CPU's own read
    // Two port clocks: the first halt cycle's repeated read and the CPU read.
    uint8_t expect = shift_before;
    for (int i = 0; i < 2; i++) expect = static_cast<uint8_t>((expect >> 1) | 0x80);
    EXPECT_EQ(static_cast<uint8_t>(c.m.ports.shift[0]), expect);
}

namespace {
// A copier board's filter: with an empty reset vector the game starts at its
// trainer in $7000; the bytes of $C000-$C0FF are served inverted (a stand-in
// for boards that remap reads).
uint8_t test_trainer_filter(Console&, uint16_t address, uint8_t v) {
    if (address == 0xFFFC) return 0x00;
    if (address == 0xFFFD) return 0x70;
    if (address >= 0xC000 && address < 0xC100) return static_cast<uint8_t>(~v);
    return v;
}
VELTO_HOOK(HOOK_PRG_READ_FILTER, test_trainer_filter);
}  // namespace

// The reset vector and both DMA engines read through the board's filter;
// cpu_peek (reports, the jam trace) stays without it.
TEST(Bus, ResetVectorAndDmaReadThroughBoardFilter) {
    TestMachine t;
    for (int i = 0; i < 256; i++) t.prg_at(static_cast<uint16_t>(0xC000 + i)) = static_cast<uint8_t>(i);
    t.power();
    Console& c = t.c;
    // Trainer: LDA #$5A, STA $10, JMP $7004.
    const uint8_t trainer[] = {0xA9, 0x5A, 0x85, 0x10, 0x4C, 0x04, 0x70};
    for (size_t i = 0; i < sizeof trainer; i++) c.links.prg_ram_window[0x1000 + i] = trainer[i];
    set_prg_read_filter(c, test_trainer_filter);
    soft_reset(c);
    EXPECT_EQ(c.m.cpu.pc, 0x7000);
    for (int i = 0; i < 3; i++) cpu_step(c);
    EXPECT_EQ(c.m.ram[0x10], 0x5A);
    EXPECT_EQ(cpu_peek(c, 0xC005), 0x05);

    c.m.ppu.oam_addr = 0;
    cpu_write(c, 0x4014, 0xC0);
    cpu_step(c);
    for (int i = 0; i < 256; i++) ASSERT_EQ(c.m.ppu.oam[i], static_cast<uint8_t>(~i)) << i;

    apu_write(c, 0x4012, 0x00);  // sample at $C000
    apu_write(c, 0x4013, 0x00);
    c.m.apu.dmc.current_address = 0xC007;
    c.m.apu.dmc.bytes_remaining = 1;
    c.m.apu.dmc.buffer_empty = 1;
    c.m.dmc_dma_pending = c.m.dmc_dma_dummy = c.m.dma_halt = 1;
    cpu_step(c);
    EXPECT_EQ(c.m.apu.dmc.buffer_empty, 0);
    EXPECT_EQ(c.m.apu.dmc.sample_buffer, 0xF8);
}

// The CPU's internal data bus and the external one. $4015 is read inside
// the CPU chip: it drives only the internal bus, and its undriven bit 5
// comes from there; DMA reads drive only the external bus.
TEST(Bus, StatusReadDrivesOnlyTheInternalBus) {
    {
        // LDA ($10),Y with the pointer at $40FF and Y = $16: the page-cross
        // dummy read is at $4015, the read itself at unmapped $4115.
        BusFixture f;
        f.start({0xB1, 0x10});
        Console& c = f.t.c;
        c.m.ram[0x10] = 0xFF;
        c.m.ram[0x11] = 0x40;
        c.m.cpu.y = 0x16;
        apu_write(c, 0x4015, 0x01);
        apu_write(c, 0x4003, 0x08);
        for (int i = 0; i < 4; i++) clock_tick(c);  // the length load lands
        ASSERT_EQ(apu_peek_status(c) & 1, 1);
        cpu_step(c);
        EXPECT_EQ(c.m.cpu.a, 0x40) << "the external bus still holds the pointer's high byte";
    }
    {
        // LDA $4015 with a DMC fetch of $FF in front of the read.
        BusFixture f;
        for (uint16_t a = 0xC000; a < 0xC010; a++) f.t.prg_at(a) = 0xFF;
        f.start({0xAD, 0x15, 0x40});
        Console& c = f.t.c;
        c.m.apu.dmc.current_address = 0xC000;
        c.m.apu.dmc.bytes_remaining = 2;
        c.m.dmc_dma_pending = c.m.dmc_dma_dummy = 0;
        cpu_read(c, 0x8000);
        cpu_read(c, 0x8001);
        cpu_read(c, 0x8002);
        c.m.dmc_dma_pending = c.m.dmc_dma_dummy = c.m.dma_halt = 1;
        uint8_t v = cpu_read(c, 0x4015);
        EXPECT_EQ(c.m.open_bus, 0xFF) << "the fetched sample byte stays on the external bus";
        EXPECT_EQ(v & 0x20, 0) << "bit 5 comes from the internal bus ($40)";
        EXPECT_EQ(c.m.cpu_bus, v);
    }
}

// The $4000-$401F registers answer to the halted CPU's address: a DMC fetch
// from $C015 / $C016 while the CPU is halted on LDA $4016 also reads the
// status (clearing the frame flag) or clocks the port; halted elsewhere, the
// same fetch touches no register.
TEST(Bus, DmaReadsSelectRegistersByTheHaltedCpuAddress) {
    struct Case {
        uint16_t cpu_address;
        uint16_t sample_address;
        bool frame_flag_after;
        int port_clocks;  // besides the CPU's own read and the halt cycle's repeat
        uint8_t fetched;
    };
    // The sample bytes are $FF; the port answers D0 = 0 (no button) and
    // D1-D4 = 0, pulling those bits of the ROM byte low.
    const Case cases[] = {
        {0x4016, 0xC015, false, 0, 0x70},  // frame flag, DMC active, bit 5 from the ROM byte
        {0x4016, 0xC016, true, 1, 0xE0},
        {0x4016, 0xC017, true, 0, 0xE0},
        {0x0300, 0xC015, true, 0, 0xFF},
        {0x0300, 0xC016, true, 0, 0xFF},
    };
    for (const Case& k : cases) {
        BusFixture f;
        for (uint16_t a = 0xC000; a < 0xC020; a++) f.t.prg_at(a) = 0xFF;
        f.start({0xEA});
        Console& c = f.t.c;
        port_write_latch(c, 1);
        port_write_latch(c, 0);
        c.m.irq_lines |= IRQ_FRAME;
        c.m.apu.dmc.current_address = k.sample_address;
        c.m.apu.dmc.bytes_remaining = 2;
        c.m.apu.dmc.buffer_empty = 1;
        c.m.apu.apu_parity = 1;  // the fetch comes right after the halt and dummy cycles
        c.m.dmc_dma_pending = c.m.dmc_dma_dummy = c.m.dma_halt = 1;
        uint32_t shift_before = c.m.ports.shift[1];
        uint32_t shift0_before = c.m.ports.shift[0];
        cpu_read(c, k.cpu_address);
        EXPECT_EQ(c.m.apu.dmc.sample_buffer, k.fetched) << std::hex << k.cpu_address << " " << k.sample_address;
        clock_tick(c);  // a status read's clear lands on the next get cycle
        clock_tick(c);
        EXPECT_EQ((c.m.irq_lines & IRQ_FRAME) != 0, k.frame_flag_after) << std::hex << k.sample_address;
        // Port 2 is clocked only by a fetch at $xx17; port 1's clocks depend on
        // the CPU's own reads, so only the extra one is counted.
        int clocks1 = 0;
        for (uint32_t s = shift0_before; s != c.m.ports.shift[0] && clocks1 < 8; s = (s >> 1) | 0x80000000u)
            clocks1++;
        int own = k.cpu_address == 0x4016 ? 2 : 0;
        EXPECT_EQ(clocks1 - own, k.port_clocks) << std::hex << k.sample_address;
        EXPECT_EQ(c.m.ports.shift[1] != shift_before, k.cpu_address == 0x4016 && k.sample_address == 0xC017);
    }
}

// A DMC fetch while the CPU is halted on a read of $4000 (open bus): the CPU
// then reads the byte the fetch left on the external bus. A status read at
// $xx15 stays inside the chip (the ROM byte is seen, the frame flag still
// clears); at $xx16 the port's D0-D4 overpower the ROM's low bits.
TEST(Bus, DmcFetchConflictsSeenOnTheExternalBus) {
    struct Case {
        uint16_t sample_address;
        uint8_t rom;
        uint8_t seen;
    };
    const Case cases[] = {
        {0xC015, 0x00, 0x00}, {0xC015, 0xFF, 0xFF}, {0xC016, 0x00, 0x01},
        {0xC016, 0xFF, 0xE1}, {0xC017, 0xFF, 0xE0}, {0xC014, 0x00, 0x00},
    };
    for (const Case& k : cases) {
        BusFixture f;
        f.t.prg_at(k.sample_address) = k.rom;
        f.start({0xEA});
        Console& c = f.t.c;
        port_write_latch(c, 1);
        port_write_latch(c, 0);
        for (int i = 0; i < 8; i++) port_read(c, 0);  // port 1 answers 1 from now on
        c.m.irq_lines |= IRQ_FRAME;
        c.m.apu.dmc.current_address = k.sample_address;
        c.m.apu.dmc.bytes_remaining = 2;
        c.m.apu.apu_parity = 1;
        c.m.dmc_dma_pending = c.m.dmc_dma_dummy = c.m.dma_halt = 1;
        EXPECT_EQ(cpu_read(c, 0x4000), k.seen) << std::hex << k.sample_address << " " << int(k.rom);
        clock_tick(c);
        clock_tick(c);
        EXPECT_EQ((c.m.irq_lines & IRQ_FRAME) == 0, k.sample_address == 0xC015) << std::hex << k.sample_address;
    }
}

// Sprite DMA from unmapped page $50 while the CPU is halted at $4001: the
// bytes at $xx15-$xx17 come from the registers. The port buffers drive D0-D4
// over the floating bus (the upper bits keep its value); from RAM the two
// meet and the low level wins.
TEST(Bus, SpriteDmaPortReadsOverFloatingAndDrivenBus) {
    for (uint8_t page : {0x50, 0x02}) {
        BusFixture f;
        f.start({0xEA});
        Console& c = f.t.c;
        for (int i = 0; i < 256; i++) c.m.ram[0x200 + i] = 0xFF;
        port_write_latch(c, 1);
        port_write_latch(c, 0);
        for (int i = 0; i < 8; i++) port_read(c, 0);  // port 1 answers 1 from now on
        c.m.irq_lines |= IRQ_FRAME;
        cpu_write(c, 0x4014, page);
        c.m.open_bus = 0x50;
        cpu_read(c, 0x4001);
        const uint8_t* oam = c.m.ppu.oam;
        SCOPED_TRACE(page);
        if (page == 0x50) {
            EXPECT_EQ(oam[0x14], 0x50);
            EXPECT_EQ(oam[0x15], 0x40) << "status: frame flag; bit 5 from the bus";
            EXPECT_EQ(oam[0x16], 0x41) << "port 1 drives D0-D4, D5-D7 float";
            EXPECT_EQ(oam[0x17], 0x40) << "port 2 drives zeros on D0-D4";
            EXPECT_EQ(oam[0x35], 0x00) << "the frame flag was cleared by the first status read";
            EXPECT_EQ(oam[0x36], 0x01);
        } else {
            EXPECT_EQ(oam[0x15], 0x60) << "status: frame flag; bit 5 from RAM";
            EXPECT_EQ(oam[0x35], 0x20);
            EXPECT_EQ(oam[0x16], 0xE1) << "RAM's $FF against the port's low bits";
            EXPECT_EQ(oam[0x17], 0xE0);
        }
    }
}

// A DMC disable written to $4015 reaches the DMC about two cycles later: a
// fetch requested just before the write still halts the CPU and runs to
// its end (3 or 4 cycles); written well before the request, no fetch.
TEST(Bus, DmcDisableLandsTwoCyclesLater) {
    for (int parity = 0; parity < 2; parity++) {
        for (int early : {0, 6}) {
            auto setup = [parity](BusFixture& g) {
                g.start(std::vector<uint8_t>(64, 0xEA));
                Console& m = g.t.c;
                if (m.m.apu.apu_parity != parity) clock_tick(m);
                m.m.apu.dmc.current_address = 0xC000;
                m.m.apu.dmc.bytes_remaining = 4;
                // The output unit takes the buffered byte in about 20 cycles;
                // the fetch is requested after that.
                m.m.apu.dmc.counter = 20;
                m.m.apu.dmc.bits_remaining = 1;
                m.m.apu.dmc.buffer_empty = 0;
            };
            // The cycle on which the fetch is requested, on a twin machine.
            BusFixture probe;
            setup(probe);
            int request = 0;
            while (!probe.t.c.m.dmc_dma_pending) {
                clock_tick(probe.t.c);
                request++;
            }
            BusFixture f;
            setup(f);
            Console& c = f.t.c;
            // The write's own cycle is `request - early`.
            for (int k = 1; k < request - early; k++) clock_tick(c);
            cpu_write(c, 0x4015, 0x00);
            ASSERT_EQ(c.m.dmc_dma_pending, early ? 0 : 1);
            uint64_t before = c.m.cycle_count;
            cpu_step(c);  // NOP
            for (int k = 0; k < 4; k++) clock_tick(c);
            cpu_step(c);
            uint64_t stolen = c.m.cycle_count - before - 8;
            if (early)
                EXPECT_EQ(stolen, 0u) << "parity " << parity;
            else
                EXPECT_TRUE(stolen == 3 || stolen == 4) << "parity " << parity << " stolen " << stolen;
            EXPECT_EQ(apu_peek_status(c) & 0x10, 0);
        }
    }
}

TEST(Bus, NmiEdgeInFirstDotBelongsToPreviousCycle) {
    TestMachine t;
    t.power();
    t.c.m.cycle_count = 100;
    t.c.m.dot_phase = 0;
    raise_nmi(t.c);
    EXPECT_EQ(t.c.m.cpu.nmi_cycle, 99);
    t.c.m.dot_phase = 1;
    raise_nmi(t.c);
    EXPECT_EQ(t.c.m.cpu.nmi_cycle, 100);
}

TEST(Bus, PalRunsSixteenDotsInFiveCycles) {
    for (int region : {REGION_NTSC, REGION_PAL, REGION_DENDY}) {
        TestMachine t;
        console_set_region(t.c, region);
        t.power();
        uint64_t before = t.c.m.ppu.ppu_dot_count;
        for (int i = 0; i < 50; i++) clock_tick(t.c);
        EXPECT_EQ(t.c.m.ppu.ppu_dot_count - before, region == REGION_PAL ? 160u : 150u) << region;
    }
}

TEST(Bus, MapperLogLines) {
    struct Case {
        uint8_t mode;
        const char* expected;
    };
    for (const Case& k : {Case{1, "maplog 8000=12\n"}, Case{2, "maplog 6000=34\nmaplog 8000=12\n"}, Case{0, ""}}) {
        TestMachine t;
        t.power();
        t.c.mapper_log = k.mode;
        testing::internal::CaptureStdout();
        cpu_write(t.c, 0x6000, 0x34);
        cpu_write(t.c, 0x8000, 0x12);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), k.expected) << int(k.mode);
    }
}

TEST(Bus, PeekHasNoSideEffects) {
    TestMachine t;
    t.power();
    Console& c = t.c;
    port_write_latch(c, 1);
    port_write_latch(c, 0);
    uint32_t shift = c.m.ports.shift[0];
    c.m.ppu.status = 0x80;
    cpu_peek(c, 0x4016);
    cpu_peek(c, 0x2002);
    EXPECT_EQ(c.m.ports.shift[0], shift);
    EXPECT_EQ(c.m.ppu.status & 0x80, 0x80);
    EXPECT_EQ(c.m.cycle_count, 7u);
}

// The halted CPU repeats its read in every halt cycle, side effects
// included: a DMC fetch during a $2007 read advances the read buffer.
TEST(Bus, DmcHaltRepeatsPpuDataReads) {
    for (int parity = 0; parity < 2; parity++) {
        TestMachine t;
        t.power();
        Console& c = t.c;
        for (int i = 0; i < 8; i++) c.m.ppu.nametable_ram[i] = static_cast<uint8_t>(0x11 * (i + 1));
        cpu_write(c, 0x2006, 0x20);
        cpu_write(c, 0x2006, 0x00);
        cpu_read(c, 0x2007);  // fills the buffer with $11
        c.m.apu.dmc.current_address = 0xC000;
        c.m.dmc_dma_pending = c.m.dmc_dma_dummy = c.m.dma_halt = 1;
        c.m.apu.apu_parity = static_cast<uint8_t>(parity);
        // Two halt cycles (three with the alignment cycle) read $2007 first.
        EXPECT_EQ(cpu_read(c, 0x2007), parity == 0 ? 0x33 : 0x44) << "parity " << parity;
    }
}
