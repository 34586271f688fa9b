// The picture memory bus: a $2007 read while rendering fills the buffer
// from the fetch on the bus four dots later, a read strobe on a fetch's
// address-latch dot corrupts that fetch, and a second $2006 write between a
// fetch's latch and read dots mixes the two addresses.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/cpu.h"
#include "ppu/ppu_bus.h"
#include "ppu_test_fixture.h"
#include "test_machine.h"

namespace {

// Every byte of picture memory is a known function of its address. The
// nametables repeat every 1 KB, so the mirroring does not matter.
uint8_t chr_byte(unsigned a) { return static_cast<uint8_t>(a * 7 + 3); }
uint8_t nt_byte(unsigned a) { return static_cast<uint8_t>((a & 0x3FF) * 5 + 1); }

// Background rendering on from the pre-render line with t = v = 0: on line
// 10, fine Y is 2, coarse Y 1, and the tile fetched on dots 8k+1..8k+8 is
// column k + 2.
struct BusFixture : PpuFixture {
    BusFixture() {
        for (unsigned a = 0; a < 0x2000; a++) vram_write(static_cast<uint16_t>(a), chr_byte(a));
        for (unsigned a = 0x2000; a < 0x2800; a++) vram_write(static_cast<uint16_t>(a), nt_byte(a));
        run_to(241, 10);
        set_address(0x0000);
        write(1, 0x08);
    }
};

constexpr int kLine = 10;
constexpr unsigned kColumn = 7;                          // fetched on dots 41-48
constexpr unsigned kNametable = 0x2000 + 32 + kColumn;   // latched on dot 41
constexpr unsigned kAttribute = 0x23C0 + (kColumn >> 2); // latched on dot 43

unsigned pattern_address() { return nt_byte(kNametable) * 16u + (kLine & 7); }

}  // namespace

TEST(PpuBus, ReadWhileRenderingTakesTheByteTheFetchReads) {
    struct Case {
        int fill_dot;  // read dot of the fetch
        unsigned address;
    };
    const Case cases[] = {
        {42, kNametable},
        {44, kAttribute},
        {46, pattern_address()},
        {48, pattern_address() + 8},
        // The dummy nametable read of 257-258 uses v before the horizontal
        // copy: coarse X has come round to 2 in the other nametable.
        {258, 0x2400 + 32 + 2},
    };
    for (const Case& k : cases) {
        BusFixture f;
        f.run_to(kLine, k.fill_dot - ppu::kReadFillDots);
        const uint16_t v = f.p.v;
        f.read(7);
        EXPECT_EQ(f.p.v, v) << "v steps with the fill, not at the read";
        f.run_to(kLine, k.fill_dot);
        const uint8_t plain = f.p.read_buffer;
        ppu_dot(f.c);
        const uint8_t expected = k.address < 0x2000 ? chr_byte(k.address) : nt_byte(k.address);
        EXPECT_EQ(f.p.read_buffer, expected) << "fill dot " << k.fill_dot;
        EXPECT_NE(plain, expected) << "fill dot " << k.fill_dot << ": the case must tell the fills apart";
        EXPECT_NE(f.p.v, v) << "fill dot " << k.fill_dot;
    }
}

TEST(PpuBus, ReadStrobeOnALatchDotCorruptsTheFetch) {
    // The fill lands on dot 45, where the low pattern fetch latches its
    // address. The pins still carry the attribute byte read on dot 44; the
    // latch keeps it as the low address byte, and both the buffer and the
    // fetch read from the pattern address's high bits with it.
    BusFixture f;
    f.run_to(kLine, 45 - ppu::kReadFillDots);
    f.read(7);
    f.run_to(kLine, 46);
    const unsigned mixed = (pattern_address() & 0xFF00) | nt_byte(kAttribute);
    ASSERT_NE(mixed, pattern_address());
    EXPECT_EQ(f.p.read_buffer, chr_byte(mixed));
    EXPECT_EQ(f.p.pattern_lo_latch, chr_byte(mixed));
    // The next fetch is whole again, on v as the read stepped it (fine Y + 1).
    f.run_to(kLine, 48);
    EXPECT_EQ(f.p.pattern_hi_latch, chr_byte(pattern_address() + 1 + 8));
}

TEST(PpuBus, AddressWriteBetweenLatchAndReadMixesTheAddresses) {
    // v = $0340 reaches the bus three dots after the second $2006 write (and
    // steps to $0341 on dot 48). The nametable fetch latched on dot 49
    // (column 8 of the old v) reads with the new v's high byte; when the new
    // v arrives before that latch dot, the fetch reads wholly from it.
    struct Case {
        int write_dot;
        unsigned address;
    };
    const Case cases[] = {
        {47, 0x2300 | ((0x2000 + 32 + 8) & 0xFF)},
        {46, 0x2341},
    };
    for (const Case& k : cases) {
        BusFixture f;
        f.write(6, 0x03);
        f.run_to(kLine, k.write_dot);
        f.write(6, 0x40);
        f.run_to(kLine, 50);
        EXPECT_EQ(f.p.nt_latch, nt_byte(k.address)) << "write at dot " << k.write_dot;
    }
}

// A program reads $2007 and rewrites v through $2006 all through rendered
// frames, with a delay that changes every pass so the accesses fall on
// every dot of the fetch pattern. While a read's fill is due the dots run
// one by one, so the plain dot sequence, the fast paths and the line
// renderer end every frame with the same reads, memory and picture.
TEST(PpuBus, FastPathsAgreeWithAccessesAmongTheFetches) {
    const std::vector<uint8_t> program = {
        0x2C, 0x02, 0x20, 0x10, 0xFB,  // w1: BIT $2002; BPL w1
        0x2C, 0x02, 0x20, 0x10, 0xFB,  // w2: BIT $2002; BPL w2
        0xA2, 0x00, 0xA0, 0x28,        // LDX #0; LDY #40
        0xA9, 0x00, 0x8D, 0x06, 0x20,  // LDA #0; STA $2006
        0x8D, 0x06, 0x20,              // STA $2006
        0x8E, 0x07, 0x20,              // fill: STX $2007  (patterns and nametables)
        0xE8, 0xD0, 0xFA,              //       INX; BNE fill
        0x88, 0xD0, 0xF7,              //       DEY; BNE fill
        0xA9, 0x1E, 0x8D, 0x01, 0x20,  // LDA #$1E; STA $2001
        0xAD, 0x07, 0x20,              // loop: LDA $2007
        0x9D, 0x00, 0x03,              //       STA $0300,X
        0xE8, 0x8A, 0x29, 0x07, 0xA8,  //       INX; TXA; AND #7; TAY
        0x88, 0x10, 0xFD,              // wait: DEY; BPL wait
        0xA9, 0x21, 0x8D, 0x06, 0x20,  //       LDA #$21; STA $2006
        0x8E, 0x06, 0x20,              //       STX $2006
        0x4C, 0x24, 0x80,              //       JMP loop
    };
    TestMachine plain(32, 0), fast(32, 0), lines(32, 0);
    TestMachine* machines[3] = {&plain, &fast, &lines};
    std::vector<uint16_t> pictures[3];
    for (int i = 0; i < 3; i++) {
        TestMachine& t = *machines[i];
        t.load_program(0x8000, program);
        t.set_vector(0xFFFC, 0x8000);
        t.c.exact_ppu_only = i == 0;
        t.c.fast_ppu = i == 2;
        t.power();
        pictures[i].assign(256 * 240, 0);
        t.c.current_frame = pictures[i].data();
    }
    for (int frame = 0; frame < 8; frame++) {
        for (TestMachine* t : machines) {
            t->c.m.frame_done = 0;
            run_cpu(t->c);
        }
        ASSERT_EQ(std::memcmp(&plain.c.m, &fast.c.m, sizeof(Machine)), 0) << "frame " << frame;
        ASSERT_EQ(pictures[0], pictures[1]) << "frame " << frame;
        ASSERT_EQ(std::memcmp(plain.c.m.ram, lines.c.m.ram, sizeof plain.c.m.ram), 0) << "frame " << frame;
        ASSERT_EQ(pictures[0], pictures[2]) << "frame " << frame;
    }
    // The reads saw the pattern and nametable bytes, not just zeros.
    int nonzero = 0;
    for (int i = 0; i < 256; i++) nonzero += plain.c.m.ram[0x300 + i] != 0;
    EXPECT_GT(nonzero, 100);
}
