// Accessory protocols on $4016 / $4017 and the automatic choice by file name.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "input/accessories.h"
#include "input/input_host.h"
#include "input/ports.h"
#include "test_machine.h"
#include "video/palette.h"

namespace {

// Each fixture owns its own machine and input host, so tests that build several fixtures (as the
// Party Tap test does) never share port or accessory state.
struct AccFixture {
    TestMachine t;
    std::unique_ptr<InputHost> input = std::make_unique<InputHost>();
    Console& c = t.c;
    AccessoryInputs& a = input->acc;
    // The machine is powered before the input host is attached and the device is plugged in.
    explicit AccFixture(int device) {
        t.power();
        c.input = input.get();
        a.plugged.store(static_cast<uint8_t>(device));
    }
    // The latch pair that the serial devices in these tests need before their first read; the
    // Family Trainer, keyboard, Hyper Shot and Boxing tests write single latch values instead.
    void strobe(uint8_t high = 1, uint8_t low = 0) {
        port_write_latch(c, high);
        port_write_latch(c, low);
    }
    // `n` reads of a port, bit `bit` of each, first read in bit 0.
    uint32_t reads(int port, int bit, int n) {
        // Since bits are packed into 32 bits, `n` must stay at 32 or below.
        uint32_t v = 0;
        for (int i = 0; i < n; i++) v |= static_cast<uint32_t>((port_read(c, port) >> bit) & 1) << i;
        return v;
    }
};

}  // namespace

TEST(AccessoryChoice, FileNamesPickTheDeviceAndJapaneseReleasesTheFamicomForm) {
    struct Case {
        const char* name;
        int device;
        int base;
    };
    // Each case gives a file name, the device it must pick and the value expected in `base`.
    for (const Case& k : {Case{"/roms/Arkanoid II (Japan).nes", ACC_ARKANOID_FC, 77},
                          Case{"Arkanoid (USA).nes", ACC_ARKANOID, 98},
                          Case{"Duck Hunt (World).nes", ACC_ZAPPER, 98},
                          Case{"Duck Hunt + Gauntlet II.nes", ACC_ZAPPER, 98},
                          Case{"Gauntlet II (USA).nes", ACC_FOUR_SCORE, 98},
                          Case{"Gauntlet II (Japan).nes", ACC_PAD, 98},
                          Case{"Family Trainer (Japan).nes", ACC_TRAINER, 98},
                          Case{"World Class Track Meet (USA).nes", ACC_POWER_PAD, 98},
                          Case{"Family BASIC (Japan).nes", ACC_KEYBOARD, 98},
                          Case{"Wizardry (Japan).nes", ACC_TURBO_FILE, 98},
                          Case{"duck hunt.nes", ACC_PAD, 98},   // case-sensitive
                          Case{"Duck Hunt/plain.nes", ACC_PAD, 98}}) {   // only the last component counts
        // Set to 0 first, so a call that leaves `base` unwritten fails every case.
        int base = 0;
        EXPECT_EQ(accessory_for_name(k.name, &base), k.device) << k.name;
        EXPECT_EQ(base, k.base) << k.name;
    }
}

TEST(AccessoryChoice, PendingChoiceServesTheFirstGameOnlyAndTheStepWraps) {
    auto in = std::make_unique<InputHost>();
    // Choices are device plus one: 0 is Auto on the accessory page, so this asks for the Famicom
    // adapter.
    accessory_set_pending(*in, ACC_HORI_ADAPTER + 1);
    choose_accessory_for_game(*in, "Duck Hunt.nes");
    EXPECT_EQ(in->acc.plugged.load(), ACC_HORI_ADAPTER);
    // The pending choice is spent on the first game, so the second call picks the Zapper from the
    // file name.
    choose_accessory_for_game(*in, "Duck Hunt.nes");
    EXPECT_EQ(in->acc.plugged.load(), ACC_ZAPPER);
    // The step wraps both ways over 0 .. kAccessoryCount, so stepping down from 0 lands on the
    // last choice.
    EXPECT_EQ(accessory_step(0, -1), kAccessoryCount);
    EXPECT_EQ(accessory_step(kAccessoryCount, 1), 0);
    EXPECT_STREQ(accessory_name(ACC_LASERSCOPE), "LaserScope");
    // A number outside the devices gets the standard-controllers name, not an empty or bad
    // pointer.
    EXPECT_STREQ(accessory_name(99), "Standard controllers");
}

TEST(Accessories, FourScoreSendsPlayersThreeAndFourThenTheSignature) {
    AccFixture f(ACC_FOUR_SCORE);
    // Pads 1-4 hold 0x31, 0x42, 0x53 and 0x64; port 0 sends 0x31 then 0x53 then its signature
    // 0x08, and port 1 sends 0x42, 0x64 and 0x04.
    for (int p = 0; p < 4; p++) input_set_pad(*f.input, p, static_cast<uint8_t>(0x11 * (p + 1) + 0x20));
    f.strobe();
    EXPECT_EQ(f.reads(0, 0, 24), 0x31u | 0x53u << 8 | 0x08u << 16);
    EXPECT_EQ(f.reads(1, 0, 24), 0x42u | 0x64u << 8 | 0x04u << 16);
    EXPECT_EQ(f.reads(0, 0, 8), 0xFFu);   // 25th read on: ones
}

TEST(Accessories, FamicomAdapterSendsAllFourOnD1AndZerosOnD0AfterEightButtons) {
    AccFixture f(ACC_HORI_ADAPTER);
    // Pads hold 0x81 to 0x84: D0 of port 0 carries player 1 only and reads zero after eight bits,
    // while D1 carries players 1 and 3 with signature 0x04 on port 0 and players 2 and 4 with 0x08
    // on port 1.
    for (int p = 0; p < 4; p++) input_set_pad(*f.input, p, static_cast<uint8_t>(0x81 + p));
    f.strobe();
    uint32_t d0 = 0, d1 = 0;
    for (int i = 0; i < 24; i++) {
        uint8_t v = port_read(f.c, 0);
        d0 |= static_cast<uint32_t>(v & 1) << i;
        d1 |= static_cast<uint32_t>((v >> 1) & 1) << i;
    }
    EXPECT_EQ(d0, 0x81u);
    EXPECT_EQ(d1, 0x81u | 0x83u << 8 | 0x04u << 16);
    EXPECT_EQ(f.reads(1, 1, 24), 0x82u | 0x84u << 8 | 0x08u << 16);
}

TEST(Accessories, ArkanoidKnobGoesOutInvertedFromTheTopBit) {
    for (int device : {ACC_ARKANOID, ACC_ARKANOID_FC}) {
        AccFixture f(device);
        // 0xA5 is 10100101; inverted it is 01011010 = 0x5A, and the loop shifts each read in from
        // the right, so the first read is the top bit.
        f.a.paddle.store(0xA5);
        f.a.fire.store(1);
        f.strobe();
        int knob_bit = device == ACC_ARKANOID ? 4 : 1;
        uint32_t knob = 0;
        for (int i = 0; i < 8; i++) {
            uint8_t v = port_read(f.c, 1);
            knob = knob << 1 | ((v >> knob_bit) & 1);
            if (device == ACC_ARKANOID) {
                // The NES form shows the pressed fire button as D3 set on every read.
                EXPECT_EQ(v & 0x08, 0x08);
            }
        }
        EXPECT_EQ(knob, 0x5Au) << device;
        if (device == ACC_ARKANOID_FC) {
            // The Famicom form carries fire on D1 of port 0.
            EXPECT_EQ(port_read(f.c, 0) & 0x02, 0x02);
        }
    }
}

TEST(Accessories, PowerPadSendsTheMatInItsWiringOrder) {
    AccFixture f(ACC_POWER_PAD);
    // Bits 0, 8 and 11 of the mat: D3 must show button 1 on the second read and button 9 on the
    // fourth, D4 button 12 on the third, and reads past the wired buttons return ones.
    f.a.mat.store(0x001 | 0x100 | 0x800);   // buttons 1, 9 and 12
    f.strobe();
    uint32_t d3 = 0, d4 = 0;
    for (int i = 0; i < 10; i++) {
        uint8_t v = port_read(f.c, 1);
        d3 |= static_cast<uint32_t>((v >> 3) & 1) << i;
        d4 |= static_cast<uint32_t>((v >> 4) & 1) << i;
    }
    EXPECT_EQ(d3, 0x2u | 0x8u | 0x300u);   // order 2,1,5,9,...: button 1 second, 9 fourth, then ones
    EXPECT_EQ(d4, 0x4u | 0x3F0u);          // order 4,3,12,8: button 12 third, then ones
}

TEST(Accessories, FamilyTrainerRowsAreSelectedActiveLow) {
    AccFixture f(ACC_TRAINER);
    f.a.mat.store(0x001 | 0x020 | 0x800);   // buttons 1, 6, 12
    struct Case {
        uint8_t out;
        uint8_t expect;   // D1-D4 bits of the read
    };
    // A clear bit among the latch's low three picks a row and a pressed button reads as a 0: with
    // 0x06 one of the pressed buttons clears D1, giving 0x1C, while 0x07 picks no row and reads
    // 0x1E.
    for (const Case& k : {Case{0x03, 0x0E}, Case{0x05, 0x16}, Case{0x06, 0x1C}, Case{0x07, 0x1E}}) {
        port_write_latch(f.c, k.out);
        EXPECT_EQ(port_read(f.c, 1) & 0x1E, k.expect) << int(k.out);
    }
}

TEST(Accessories, KeyboardWalksTheRowsAndRowNineHasNoKeys) {
    AccFixture f(ACC_KEYBOARD);
    // Even bytes hold 0x10 and odd bytes 0x04, so each row's first half reads 0x0E (D4 low) and
    // its second half 0x1A (D2 low).
    for (int i = 0; i < kKeyboardMatrixBytes; i++) f.a.keys[i].store(static_cast<uint8_t>(i & 1 ? 0x04 : 0x10));
    // Writing 5 starts the walk at row 0; after that each 4 following a 6 moves to the next row.
    port_write_latch(f.c, 5);
    for (int row = 0; row < 10; row++) {
        port_write_latch(f.c, 4);
        uint8_t half0 = port_read(f.c, 1) & 0x1E;
        port_write_latch(f.c, 6);
        uint8_t half1 = port_read(f.c, 1) & 0x1E;
        EXPECT_EQ(half0, row < 9 ? 0x0E : 0x1E) << row;
        EXPECT_EQ(half1, row < 9 ? 0x1A : 0x1E) << row;
    }
    port_write_latch(f.c, 4);   // past row 9 wraps to 0
    EXPECT_EQ(port_read(f.c, 1) & 0x1E, 0x0E);
    // A row from a damaged state reads as no key instead of past the matrix.
    f.c.m.ports.accessory.keyboard_row = 200;
    EXPECT_EQ(port_read(f.c, 1) & 0x1E, 0x1E);
    port_write_latch(f.c, 0);   // disabled: no keyboard bits
    EXPECT_EQ(port_read(f.c, 1) & 0x1E, 0x00);
}

TEST(Accessories, PartyTapAndHyperShotAndBoxing) {
    AccFixture f(ACC_PARTY_TAP);
    // Bits 0, 2, 3 and 5 are buzzers 1, 3, 4 and 6, so both three-buzzer groups read the same
    // 1,0,1 pattern, 0x14.
    f.a.mat.store(0x2D);   // buzzers 1, 3, 4, 6
    f.strobe();
    EXPECT_EQ(port_read(f.c, 1) & 0x1C, 0x14);   // buzzers 1-3: 1,0,1
    EXPECT_EQ(port_read(f.c, 1) & 0x1C, 0x14);   // 4-6: 1,0,1
    // From the third read on, the read is 0x14 whatever the mat holds.
    for (int i = 0; i < 4; i++) EXPECT_EQ(port_read(f.c, 1) & 0x1C, 0x14);
    f.a.mat.store(0x02);
    f.c.m.ports.accessory.party_counter = 250;   // from a damaged state
    // With the counter far out of range the read is still 0x14, though the mat now holds only
    // buzzer 2.
    EXPECT_EQ(port_read(f.c, 1) & 0x1C, 0x14);
    f.strobe();
    // After a new strobe buzzer 2 shows alone on D3.
    EXPECT_EQ(port_read(f.c, 1) & 0x1C, 0x08);

    AccFixture h(ACC_HYPER_SHOT);
    input_set_pad(*h.input, 0, PAD_A);
    input_set_pad(*h.input, 1, PAD_B);
    // Latch 0 shows both guns' bits (0x04 and 0x08); bit 1 of the latch leaves only 0x08 and bit 2
    // only 0x04.
    port_write_latch(h.c, 0);
    EXPECT_EQ(port_read(h.c, 1) & 0x1E, 0x04 | 0x08);
    port_write_latch(h.c, 2);
    EXPECT_EQ(port_read(h.c, 1) & 0x1E, 0x08);
    port_write_latch(h.c, 4);
    EXPECT_EQ(port_read(h.c, 1) & 0x1E, 0x04);

    AccFixture b(ACC_BOXING);
    b.a.sensors.store(0x9C);
    port_write_latch(b.c, 0);
    // Bit 1 of the latch picks which part of the sensor byte is read: 0x18 with it clear, 0x12
    // with it set.
    EXPECT_EQ(port_read(b.c, 1) & 0x1E, 0x18);
    port_write_latch(b.c, 2);
    EXPECT_EQ(port_read(b.c, 1) & 0x1E, 0x12);
}

TEST(Accessories, HoriTrackSendsClampedMovementAndDropsTheRest) {
    AccFixture f(ACC_HORI_TRACK);
    input_set_pad(*f.input, 0, PAD_START);
    // dx 20 is past the +7 the word can carry; the strobe takes the movement, leaving track_dx at
    // 0 for the next strobe.
    f.a.track_dx.fetch_add(20);
    f.a.track_dy.fetch_add(-3);
    f.strobe();
    // 26 bits on D1 of port 1: the pad byte, 4 bits of dy, 4 bits of dx, then the fixed bits
    // checked below.
    uint32_t word = f.reads(1, 1, 26);
    EXPECT_EQ(word & 0xFF, PAD_START);
    // dy -3 = 1101, inverted 0010, sent from its top bit: 0,0,1,0.
    EXPECT_EQ((word >> 8) & 0xF, 0x4u);
    // dx clamped to +7 = 0111, inverted 1000: 1,0,0,0.
    EXPECT_EQ((word >> 12) & 0xF, 0x1u);
    EXPECT_EQ((word >> 16) & 0xFF, 0x09u);
    EXPECT_EQ(word >> 24, 0x3u);
    EXPECT_EQ(f.a.track_dx.load(), 0);
    f.strobe();
    EXPECT_EQ((f.reads(1, 1, 16) >> 12) & 0xF, 0xFu);   // nothing moved: 0 inverted
}

TEST(Accessories, MahjongPachinkoAndOekaKidsWords) {
    AccFixture m(ACC_MAHJONG);
    // Bits 1-2 of the latch pick what the ten reads send: 0 gives bytes 0 and 1 ORed (0x03 | 0xA5
    // = 0xA7), 1 byte 0, 2 byte 1 and 3 byte 2, always followed by two ones.
    m.a.mahjong.store(0xC0A503);
    struct Case {
        uint8_t out;
        uint32_t byte;
    };
    for (const Case& k : {Case{0x01, 0x03 | 0xA5}, Case{0x03, 0x03}, Case{0x05, 0xA5}, Case{0x07, 0xC0}}) {
        port_write_latch(m.c, k.out);
        // The second write clears bit 0 and keeps the row selection.
        port_write_latch(m.c, static_cast<uint8_t>(k.out & 6));
        EXPECT_EQ(m.reads(1, 1, 10), k.byte | 0x300u) << int(k.out);
    }

    AccFixture p(ACC_PACHINKO);
    input_set_pad(*p.input, 0, PAD_B);
    p.a.dial.store(99);   // 1100011, inverted 0011100, most significant first
    p.strobe();
    // The pad byte, a one, the inverted dial and two more ones.
    EXPECT_EQ(p.reads(0, 1, 18), PAD_B | 0x100u | 0x1Cu << 9 | 0x30000u);

    AccFixture o(ACC_OEKA_KIDS);
    o.a.tablet_x.store(0x80);
    o.a.tablet_y.store(0x01);
    o.a.tablet_buttons.store(2);
    port_write_latch(o.c, 0);   // load
    uint32_t word = 0;
    for (int i = 0; i < 18; i++) {
        // Latch 1 with bit 1 clear: the tablet must report ready on D2 before each shift.
        port_write_latch(o.c, 1);
        EXPECT_EQ(port_read(o.c, 1) & 0x04, 0x04);   // ready
        port_write_latch(o.c, 3);   // rising clock: shift
        // D3 low means a one; bits arrive most significant first, giving x in bits 10-17, y in
        // bits 2-9 and the buttons in bits 0-1.
        word = word << 1 | ((port_read(o.c, 1) & 0x08) ? 0 : 1);
    }
    EXPECT_EQ(word, 0x80u << 10 | 0x01u << 2 | 2u);
}

TEST(Accessories, TurboFileStoresAndReadsBitsAtThePosition) {
    AccFixture f(ACC_TURBO_FILE);
    f.a.turbo_memory[0] = 0;
    port_write_latch(f.c, 0);   // rewind
    for (uint8_t bit : {1, 0, 1, 1}) {
        port_write_latch(f.c, static_cast<uint8_t>(2 | bit));
        // Bits 1, 0, 1, 1 land in bits 0, 1, 2, 3 of byte 0, giving 1101 = 0x0D, and the position
        // moves one bit per store.
        port_write_latch(f.c, static_cast<uint8_t>(6 | bit));   // rising bit 2 stores
    }
    EXPECT_EQ(f.a.turbo_memory[0], 0x0D);
    EXPECT_TRUE(f.a.turbo_dirty.load());
    EXPECT_EQ(f.c.m.ports.accessory.turbo_position, 4);
    port_write_latch(f.c, 0);
    // After the rewind D2 gives the bit at position 0, the stored 1.
    EXPECT_EQ(f.reads(1, 2, 1), 1u);
    f.c.m.ports.accessory.turbo_position = 0xFFFF;   // last bit of the memory
    f.a.turbo_memory[kTurboFileSize - 1] = 0x80;
    port_write_latch(f.c, 2);
    // Bit 7 of the last byte is the set bit, so D2 reads 1 at position 0xFFFF.
    EXPECT_EQ(port_read(f.c, 1) & 0x04, 0x04);
    // Bit 0 of the written value is the bit stored, so this store writes a 0 into that bit and the
    // position wraps to 0.
    port_write_latch(f.c, 6);   // stores 0 and wraps to 0
    EXPECT_EQ(f.a.turbo_memory[kTurboFileSize - 1], 0x00);
    EXPECT_EQ(f.c.m.ports.accessory.turbo_position, 0);
}

TEST(Accessories, ZapperSeesLightOnlyWhereAndWhenItWasDrawnLately) {
    AccFixture f(ACC_ZAPPER);
    // The Zapper reads palette indices through the colour table, so 0x0F is dark and 0x30 light.
    std::vector<uint16_t> frame(256 * 240, 0x0F);   // black
    for (int y = 100; y < 110; y++)
        for (int x = 50; x < 60; x++) frame[y * 256 + x] = 0x30;   // white square
    // The Zapper reads this vector through the pointer, so it must live until the last read.
    f.c.current_frame = frame.data();
    auto table = std::make_unique<ColourTable>();
    build_colour_table(*table, 0, nullptr);
    accessory_take_colours(f.a, *table);
    f.a.trigger.store(1);
    struct Case {
        int x, y, line;
        bool light;
    };
    for (const Case& k : {Case{55, 105, 112, true},     // drawn 7 lines ago
                          Case{55, 105, 100, false},    // not drawn yet this frame
                          Case{55, 105, 140, false},    // faded: more than 20 lines ago
                          Case{70, 105, 112, false},    // beside the target
                          Case{61, 105, 112, true},     // the 5 x 5 square reaches it
                          Case{-1, 105, 112, false},    // off the picture
                          Case{55, 105, 241, false}}) {  // outside the drawn lines
        f.a.aim_x.store(k.x);
        f.a.aim_y.store(k.y);
        f.c.m.ppu.scanline = k.line;
        uint8_t v = port_read(f.c, 1);
        // D4 set on every read: the trigger is held.
        EXPECT_EQ(v & 0x10, 0x10);
        EXPECT_EQ((v & 0x08) == 0, k.light) << k.x << "," << k.y << " line " << k.line;
    }
    // Only the two cases that see light are counted.
    EXPECT_EQ(f.a.light_hits.load(), 2u);
}

#include <sys/stat.h>

#include "core/emu_thread.h"
#include "core/frame_loop.h"
#include "input/accessory_test_hooks.h"

#ifndef VELTO_TESTROMS_DIR
// Relative to the working directory unless the build defines it; the ROM test skips when the file
// is absent.
#define VELTO_TESTROMS_DIR "../shared/testroms"
#endif

namespace {

// Mean x of the sprites on screen after `frames` frames of the Vaus reader
// with the NES paddle at `paddle`.
int vaus_marker_x(const std::string& path, int paddle) {
    std::unique_ptr<Emulator> e = make_emulator();
    // The pending choice forces the NES form whatever the file name says.
    accessory_set_pending(e->input, ACC_ARKANOID + 1);
    // -1000 means the game did not load; -1 below means no sprite was on screen.
    if (!emu_load_game(*e, path.c_str())) return -1000;
    EXPECT_EQ(e->input.acc.plugged.load(), ACC_ARKANOID);
    AccessoryTestScript script;
    script.arkanoid = paddle;   // as VELTO_ARKTEST: fire pressed in frames 60-65
    for (int f = 0; f < 300; f++) {
        accessory_test_frame(e->console, e->input, script, f, nullptr);
        run_frame(e->console);
    }
    int n = 0, sum = 0;
    for (int i = 0; i < 64; i++) {
        const uint8_t* s = &e->console.m.ppu.oam[i * 4];
        // Y at 239 or below the screen hides a sprite, so it is left out of the mean.
        if (s[0] >= 239) continue;
        n++;
        sum += s[3];
    }
    return n ? sum / n : -1;
}

}  // namespace

TEST(AccessoryTestRoms, VausReaderFollowsThePaddleByte) {
    std::string path = std::string(VELTO_TESTROMS_DIR) + "/vaus-test/vaus-test.nes";
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) GTEST_SKIP() << path << " is not present";
    // Three paddle values; each must move the mean more than 8 pixels to the right of the one
    // before.
    int low = vaus_marker_x(path, 98), mid = vaus_marker_x(path, 150), high = vaus_marker_x(path, 200);
    ASSERT_GE(low, 0);
    // The reader draws its marker at the paddle value (the figure's sprites
    // stay put, so the mean moves by a part of the difference).
    EXPECT_GT(mid, low + 8) << low << " " << mid << " " << high;
    EXPECT_GT(high, mid + 8) << low << " " << mid << " " << high;
}

#include "ines_file.h"

namespace {

// A white 8 x 8 target at tile (16, 15) on black; the main loop counts the
// $4017 reads that see light at $10-$11.
std::vector<uint8_t> target_program() {
    Asm a;
    a.label("reset").init();
    // Bit 7 of $2002 sets in vblank: two waits let the PPU warm up before it is written.
    a.label("v1").op({0x2C, 0x02, 0x20}).branch(0x10, "v1");   // BIT $2002 / BPL
    a.label("v2").op({0x2C, 0x02, 0x20}).branch(0x10, "v2");
    // Palette 0 becomes black, black, black, white, so only colour 3 is light.
    a.lda_imm(0x3F).sta_abs(0x2006).lda_imm(0x00).sta_abs(0x2006);
    a.lda_imm(0x0F).sta_abs(0x2007).sta_abs(0x2007).sta_abs(0x2007).lda_imm(0x30).sta_abs(0x2007);
    // Sixteen 0xFF bytes fill both planes of tile 1, so every pixel of it is colour 3.
    a.lda_imm(0x00).sta_abs(0x2006).lda_imm(0x10).sta_abs(0x2006).lda_imm(0xFF);   // tile 1: colour 3
    for (int i = 0; i < 16; i++) a.sta_abs(0x2007);
    a.lda_imm(0x20).sta_abs(0x2006).lda_imm(0x00).sta_abs(0x2006).lda_imm(0x00);   // clear the page
    // X wraps 256 times for each of Y's four counts: 1024 zero bytes clear $2000-$23FF.
    a.op({0xA2, 0x00, 0xA0, 0x04});                                                // LDX #0, LDY #4
    a.label("clear").sta_abs(0x2007).op({0xE8}).bne("clear").op({0x88}).bne("clear");
    // Offset 0x1F0 is row 15, column 16: pixels x 128-135, y 120-127.
    a.lda_imm(0x21).sta_abs(0x2006).lda_imm(0xF0).sta_abs(0x2006).lda_imm(0x01).sta_abs(0x2007);
    a.lda_imm(0x00).sta_abs(0x2005).sta_abs(0x2005).sta_abs(0x2000).sta_abs(0x10).sta_abs(0x11);
    // 0x0A turns on the background, with its leftmost 8 pixels.
    a.lda_imm(0x0A).sta_abs(0x2001);
    a.label("loop").lda_abs(0x4017).op({0x29, 0x08}).bne("loop");   // AND #$08: 0 = light
    // $10/$11 form a 16-bit count, the high byte bumped when the low byte wraps to zero.
    a.inc_zp(0x10).bne("loop").inc_zp(0x11).jmp("loop");
    return a.bank();
}

int light_reads_seen(const std::string& rom, int aim_x, int aim_y) {
    std::unique_ptr<Emulator> e = make_emulator();
    accessory_set_pending(e->input, ACC_ZAPPER + 1);
    if (!emu_load_game(*e, rom.c_str())) return -1;
    e->input.acc.aim_x.store(aim_x);
    e->input.acc.aim_y.store(aim_y);
    for (int f = 0; f < 10; f++) run_frame(e->console);
    // The count is read back low byte first.
    return e->console.m.ram[0x10] | e->console.m.ram[0x11] << 8;
}

}  // namespace

TEST(AccessoryLightGun, TargetDrawnByAProgramIsSeenOnlyWhenAimedAt) {
    TempDir dir;
    std::string rom = dir.file("target.nes");
    ASSERT_TRUE(write_ines(rom, target_program(), 0, 0));
    // (131, 123) lies inside x 128-135, y 120-127; the other aims miss it beside, above or off the
    // picture.
    EXPECT_GT(light_reads_seen(rom, 131, 123), 0);
    EXPECT_EQ(light_reads_seen(rom, 100, 123), 0);   // beside it
    EXPECT_EQ(light_reads_seen(rom, 131, 60), 0);    // above it
    EXPECT_EQ(light_reads_seen(rom, -1, 123), 0);    // off the picture
}
