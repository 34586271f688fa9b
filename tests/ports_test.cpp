// The standard controller protocol on $4016 / $4017.
#include <gtest/gtest.h>

#include "core/bus.h"
#include "input/input_host.h"
#include "input/ports.h"
#include "test_machine.h"

namespace {

struct PortFixture {
    TestMachine t;
    InputHost input;
    Console& c = t.c;
    PortFixture() {
        t.power();
        c.input = &input;
    }
    void strobe() {
        port_write_latch(c, 1);
        port_write_latch(c, 0);
    }
};

}  // namespace

TEST(Ports, EightReadsGiveTheButtonsInSerialOrderThenOnes) {
    for (uint8_t pad : {uint8_t{0x00}, uint8_t{0x01}, uint8_t{0x81}, uint8_t{0x5A}, uint8_t{0xFF}}) {
        for (int port = 0; port < 2; port++) {
            PortFixture f;
            input_set_pad(f.input, port, pad);
            input_set_pad(f.input, 1 - port, static_cast<uint8_t>(~pad));
            f.strobe();
            for (int bit = 0; bit < 8; bit++)
                EXPECT_EQ(port_read(f.c, port) & 1, (pad >> bit) & 1) << "pad " << int(pad) << " bit " << bit;
            for (int extra = 0; extra < 20; extra++) EXPECT_EQ(port_read(f.c, port) & 1, 1);
        }
    }
}

TEST(Ports, StrobeHighKeepsReturningButtonA) {
    PortFixture f;
    input_set_pad(f.input, 0, PAD_A);
    port_write_latch(f.c, 1);
    for (int i = 0; i < 12; i++) EXPECT_EQ(port_read(f.c, 0) & 1, 1);
    // The register follows the pad while the strobe is high.
    input_set_pad(f.input, 0, PAD_B);
    EXPECT_EQ(port_read(f.c, 0) & 1, 0);
    port_write_latch(f.c, 0);
    EXPECT_EQ(port_read(f.c, 0) & 1, 0);  // A
    EXPECT_EQ(port_read(f.c, 0) & 1, 1);  // B
}

TEST(Ports, ButtonsAreLatchedWhenTheStrobeFalls) {
    PortFixture f;
    input_set_pad(f.input, 0, PAD_START);
    f.strobe();
    input_set_pad(f.input, 0, PAD_A);  // too late for this latch
    uint8_t seen = 0;
    for (int bit = 0; bit < 8; bit++) seen |= static_cast<uint8_t>((port_read(f.c, 0) & 1) << bit);
    EXPECT_EQ(seen, PAD_START);
    // A write with the strobe low that follows a low strobe does not reload.
    port_write_latch(f.c, 0);
    EXPECT_EQ(port_read(f.c, 0) & 1, 1);
}

TEST(Ports, OpenBusAndMicrophoneBits) {
    struct Case {
        uint8_t open_bus;
        uint8_t mic;
        int port;
        uint8_t expected;  // with a pad holding A
    };
    const Case cases[] = {
        {0x40, 0, 0, 0x41}, {0x40, 1, 0, 0x45}, {0xFF, 0, 0, 0xE1},
        {0xFF, 1, 1, 0xE1},  // the microphone is on $4016 only
        {0x1E, 0, 1, 0x01},  // bits 1-4 are not open bus
    };
    for (const Case& k : cases) {
        PortFixture f;
        input_set_pad(f.input, 0, PAD_A);
        input_set_pad(f.input, 1, PAD_A);
        f.input.microphone.store(k.mic);
        f.strobe();
        f.c.m.open_bus = k.open_bus;
        EXPECT_EQ(port_peek(f.c, k.port), k.expected) << int(k.open_bus) << " " << k.port;
        EXPECT_EQ(port_read(f.c, k.port), k.expected);
    }
}

TEST(Ports, ReadThroughTheBusSeesTheOperandHighByte) {
    PortFixture f;
    input_set_pad(f.input, 0, PAD_A);
    cpu_write(f.c, 0x4016, 1);
    cpu_write(f.c, 0x4016, 0);
    cpu_read(f.c, 0x8001);           // operand low byte $16
    f.c.m.open_bus = 0x40;           // operand high byte, last on the bus
    EXPECT_EQ(cpu_read(f.c, 0x4016), 0x41);
    EXPECT_EQ(f.c.m.ports.out_bits, 0);
}

TEST(Ports, PeekDoesNotClock) {
    PortFixture f;
    input_set_pad(f.input, 0, PAD_B);
    f.strobe();
    for (int i = 0; i < 5; i++) EXPECT_EQ(port_peek(f.c, 0) & 1, 0);
    EXPECT_EQ(port_read(f.c, 0) & 1, 0);
    EXPECT_EQ(port_read(f.c, 0) & 1, 1);
}

TEST(Ports, OutputBitsAndPowerOnReset) {
    PortFixture f;
    port_write_latch(f.c, 0xFF);
    EXPECT_EQ(f.c.m.ports.out_bits, 7);
    EXPECT_EQ(f.c.m.ports.strobe, 1);
    power_on(f.c);
    EXPECT_EQ(f.c.m.ports.out_bits, 0);
    EXPECT_EQ(f.c.m.ports.strobe, 0);
    EXPECT_EQ(f.c.m.ports.shift[0], 0u);
}

TEST(Ports, ArcadeWiringMovesStartToSelectAndReportsTheCoin) {
    PortFixture f;
    f.c.vs_system = true;
    input_set_pad(f.input, 0, PAD_START | PAD_A);
    input_set_pad(f.input, 1, PAD_SELECT | PAD_B);
    f.strobe();
    f.c.m.open_bus = 0xE0;
    uint8_t seen = 0;
    for (int bit = 0; bit < 8; bit++) {
        uint8_t v = port_read(f.c, 0);
        EXPECT_EQ(v & 0xFE, 0) << "no open bus, no coin without Select";
        seen |= static_cast<uint8_t>((v & 1) << bit);
    }
    EXPECT_EQ(seen, PAD_SELECT | PAD_A);
    seen = 0;
    for (int bit = 0; bit < 8; bit++) seen |= static_cast<uint8_t>((port_read(f.c, 1) & 1) << bit);
    EXPECT_EQ(seen, PAD_B);  // Select without Start: nothing on the Select position
    // Player 1's Select is the coin, on bit 5 of $4016.
    input_set_pad(f.input, 0, PAD_SELECT);
    f.strobe();
    EXPECT_EQ(port_read(f.c, 0), 0x20);
}

TEST(Ports, DeepSearchByteReplacesPlayerOne) {
    PortFixture f;
    input_set_pad(f.input, 0, PAD_A);
    f.input.player1_override.store(PAD_RIGHT);
    f.strobe();
    uint8_t seen = 0;
    for (int bit = 0; bit < 8; bit++) seen |= static_cast<uint8_t>((port_read(f.c, 0) & 1) << bit);
    EXPECT_EQ(seen, PAD_RIGHT);
}

TEST(Ports, NoHostInputReadsAsNothingPressed) {
    TestMachine t;
    t.power();
    t.c.input = nullptr;
    port_write_latch(t.c, 1);
    port_write_latch(t.c, 0);
    for (int bit = 0; bit < 8; bit++) EXPECT_EQ(port_read(t.c, 0) & 1, 0);
    EXPECT_EQ(port_read(t.c, 0) & 1, 1);
}

// $4016 writes reach the controllers at the next change into the put half
// of an APU cycle: a strobe pulse of one CPU cycle is seen only when that
// cycle is a put cycle; held for two cycles it is always seen.
TEST(Ports, StrobeReachesTheControllersOnPutCycles) {
    for (int held = 1; held <= 2; held++) {
        int seen = 0;
        for (uint8_t parity = 0; parity < 2; parity++) {
            PortFixture f;
            input_set_pad(f.input, 0, 0x01);  // A
            f.c.m.apu.apu_parity = parity;
            f.c.m.apu.quiet_left = 0;
            cpu_write(f.c, 0x4016, 1);
            for (int k = 1; k < held; k++) clock_tick(f.c);
            cpu_write(f.c, 0x4016, 0);
            for (int k = 0; k < 4; k++) clock_tick(f.c);
            EXPECT_EQ(f.c.m.ports.strobe, 0);
            bool latched = (port_read(f.c, 0) & 1) == 1;
            seen += latched ? 1 : 0;
        }
        EXPECT_EQ(seen, held == 1 ? 1 : 2) << "strobe held " << held << " cycle(s)";
    }
}
