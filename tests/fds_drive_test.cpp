// The Disk System drive, timer, disk changer and wavetable channel, driven
// through the RAM adapter's registers on a loaded synthetic disk.
#include <gtest/gtest.h>

#include <cmath>

#include "core/bus.h"
#include "fds/bios.h"
#include "fds/disk_drive.h"
#include "fds/fds_sound.h"
#include "fds_fixture.h"
#include "loader_fixture.h"
#include "services/cheats.h"
#include "services/save_state.h"

using namespace loader_test;

namespace {

class DriveTest : public LoaderTest {
protected:
    std::string old_bios;
    void SetUp() override {
        LoaderTest::SetUp();
        old_bios = disk_options().bios_path;
        disk_options().bios_path = fds_test::kBios;
        disk_side_request().store(0);
    }
    void TearDown() override {
        disk_options().bios_path = old_bios;
        LoaderTest::TearDown();
    }
    void load_disk(int sides) {
        write_file(dir / "drive.fds", fds_test::fds_image(sides));
        bool ok = false;
        std::string out = load(dir / "drive.fds", &ok);
        ASSERT_TRUE(ok) << out;
        power_on(c);
    }
    void write(uint16_t a, uint8_t v) { cpu_write(c, a, v); }
    uint8_t read(uint16_t a) { return cpu_read(c, a); }
    void tick(uint64_t n = 1) {
        for (uint64_t i = 0; i < n; i++) clock_tick(c);
    }
    FdsDrive& d() { return c.m.fds.drive; }
};

}  // namespace

TEST_F(DriveTest, ABytePassesEvery150CyclesAfterTheHeadReturns) {
    load_disk(1);
    write(0x4023, 0x01);
    write(0x4025, 0x6D);  // motor on, read, look for the end of the gap
    uint64_t start = c.m.cycle_count;
    std::vector<uint64_t> byte_at;
    uint32_t last = 0;
    while (byte_at.size() < 200 && c.m.cycle_count - start < 200000) {
        tick();
        if (d().head_pos != last) {
            last = d().head_pos;
            byte_at.push_back(c.m.cycle_count);
        }
    }
    ASSERT_EQ(byte_at.size(), 200u);
    EXPECT_EQ(byte_at[0] - start, 50000u + 2);  // the head returns, then the first byte
    for (size_t i = 1; i < byte_at.size(); i++) ASSERT_EQ(byte_at[i] - byte_at[i - 1], 150u) << i;

    // The bytes after the gap's end mark come through $4031.
    std::string got;
    while (got.size() < 15 && c.m.cycle_count - start < 1000000) {
        tick();
        if (read(0x4030) & 0x02) got.push_back(static_cast<char>(read(0x4031)));
    }
    EXPECT_EQ(got, std::string("\x01*NINTENDO-HVC*"));
}

TEST_F(DriveTest, TimerIrqOnceAndRepeating) {
    load_disk(1);
    write(0x4023, 0x01);
    write(0x4020, 100);
    write(0x4021, 0);
    write(0x4022, 0x02);  // once
    uint64_t start = c.m.cycle_count;
    while (!(c.m.irq_lines & IRQ_CART) && c.m.cycle_count - start < 1000) tick();
    EXPECT_EQ(c.m.cycle_count - start, 101u);
    EXPECT_EQ(read(0x4030) & 0x01, 0x01);
    EXPECT_EQ(c.m.irq_lines & IRQ_CART, 0);
    tick(1000);
    EXPECT_EQ(c.m.irq_lines & IRQ_CART, 0) << "a one-shot timer fires once";

    write(0x4022, 0x03);  // repeating
    int irqs = 0;
    for (int i = 0; i < 1010; i++) {
        tick();
        if (c.m.irq_lines & IRQ_CART) {
            irqs++;
            read(0x4030);
        }
    }
    EXPECT_EQ(irqs, 10);
    write(0x4023, 0x00);  // disk registers off: the timer stops
    tick(500);
    EXPECT_EQ(c.m.irq_lines & IRQ_CART, 0);
}

TEST_F(DriveTest, BusyPollingChangesTheSideAfterSixtyFramesAndTheEjectTime) {
    load_disk(2);
    EXPECT_EQ(d().side_in_drive, 0);
    // The game polls $4032 about 300 times a frame from one place.
    const uint64_t start = c.m.cycle_count;
    uint64_t ejected_at = 0, inserted_at = 0;
    for (uint64_t cycle = 0; cycle < 8000000 && !inserted_at; cycle += 100) {
        tick(100);
        read(0x4032);
        if (!ejected_at && d().changing) ejected_at = c.m.cycle_count;
        if (ejected_at && d().disk_inserted) inserted_at = c.m.cycle_count;
    }
    ASSERT_NE(ejected_at, 0u);
    ASSERT_NE(inserted_at, 0u);
    EXPECT_NEAR(static_cast<double>(ejected_at - start) / kPollFrameCycles, 61.0, 1.5);
    // Polled from one place only: the change waits for the longer time.
    EXPECT_GE(inserted_at - ejected_at, kAutoEjectCycles + kRequestedEjectCycles);
    EXPECT_LE(inserted_at - ejected_at, kAutoEjectCycles + kRequestedEjectCycles + 128 + 100);
    EXPECT_EQ(d().side_in_drive, 1);
    EXPECT_EQ(read(0x4032) & 0x01, 0);
}

TEST_F(DriveTest, PollFromASecondPlaceInsertsOnceTheEjectTimeIsOver) {
    load_disk(2);
    disk_side_request().store(0x81);
    tick();
    ASSERT_TRUE(d().changing);
    const uint64_t insert_at = d().insert_at;
    EXPECT_GE(insert_at - c.m.cycle_count, kRequestedEjectCycles - 1);
    c.m.cpu.pc = 0x8000;
    EXPECT_EQ(read(0x4032), 0x47);  // first poll, from $8000
    tick(insert_at - c.m.cycle_count);
    EXPECT_EQ(read(0x4032), 0x47);  // the same place: still out
    c.m.cpu.pc = 0x9000;
    EXPECT_EQ(read(0x4032) & 0x41, 0x40);  // another place: in at once
    EXPECT_EQ(d().side_in_drive, 1);
}

TEST_F(DriveTest, OneSideIsNeverChangedByIdlePollingOrEndPasses) {
    load_disk(1);
    write(0x4023, 0x01);
    for (int pass = 0; pass < 4; pass++) {
        write(0x4025, 0x2D);
        tick(50002);
        d().head_pos = c.disk->side_length[0] - 3;  // near the end of the side
        tick(600);
        EXPECT_EQ(d().motor_on, 0) << "the head ran off the end";
    }
    // A few polls a frame for 70 frames: idle polling.
    for (int f = 0; f < 70; f++) {
        tick(kPollFrameCycles);
        read(0x4032);
    }
    EXPECT_FALSE(d().changing);
    EXPECT_TRUE(d().disk_inserted);
}

TEST_F(DriveTest, BiosHeaderCheckPutsTheMatchingSideInAtOnce) {
    load_disk(4);
    // What the game expects, at $0300: side 3 (disk 2 side B), maker and
    // revision as wildcards.
    const uint8_t wanted[10] = {0xFF, 'T', 'S', 'T', ' ', 0xFF, 1, 1, 0, 0};
    for (int i = 0; i < 10; i++) c.m.ram[0x300 + i] = wanted[i];
    c.m.ram[0] = 0x00;
    c.m.ram[1] = 0x03;
    read(0xE445);
    EXPECT_EQ(d().side_in_drive, 3);
    EXPECT_TRUE(d().disk_inserted);
    EXPECT_FALSE(d().changing);
    // Two sides match (the side number is a wildcard): nothing moves.
    c.m.ram[0x306] = 0xFF;
    read(0xE445);
    EXPECT_EQ(d().side_in_drive, 3);
}

TEST_F(DriveTest, WritingStoresBytesAndCrcControlWritesZeros) {
    load_disk(1);
    write(0x4023, 0x01);
    write(0x4025, 0x2D);  // read mode, motor on: wait for the head
    tick(50000 + 150 * 4000);
    write(0x4024, 0xA5);
    write(0x4025, 0x69);  // write mode, data on
    uint32_t at = d().head_pos;  // the next byte under the head
    tick(150 * 3);
    write(0x4025, 0x79);  // CRC control: zeros
    tick(150 * 3);
    write(0x4025, 0x2D);
    // Three bytes of A5, then three of zeros, over the file's data.
    const uint8_t* side = c.disk->sides;
    for (uint32_t i = at; i < at + 3; i++) EXPECT_EQ(side[i], 0xA5) << i;
    for (uint32_t i = at + 3; i < at + 6; i++) EXPECT_EQ(side[i], 0x00) << i;
    EXPECT_NE(side[at + 6], 0x00);
    EXPECT_TRUE(c.disk->disk_modified);
    EXPECT_EQ(c.m.fds.drive.write_generation, 1u);
}

TEST(FdsSound, SquareWaveAtItsPitchAndTheModTableWraps) {
    FdsSound s;
    fds_sound_reset(s);
    fds_sound_write(s, 0x4089, 0x80);
    for (int i = 0; i < 64; i++) fds_sound_write(s, static_cast<uint16_t>(0x4040 + i), i < 32 ? 0 : 63);
    fds_sound_write(s, 0x4089, 0x00);
    fds_sound_write(s, 0x4080, 0xA0);  // gain 32, envelope off
    fds_sound_write(s, 0x4087, 0x80);
    fds_sound_write(s, 0x4082, 0x00);
    fds_sound_write(s, 0x4083, 0x04);  // $400: a step every 64 cycles, 4,096 per period
    float high = 36.0f * 32 * 63 * 0.0000049f;
    int edges = 0;
    float prev = 0;
    for (int i = 0; i <= 4096 * 5; i++) {
        float v = fds_sound_step(s);
        ASSERT_TRUE(v == 0.0f || std::fabs(v - high) < 1e-6f) << v;
        if (i >= 4096 && v != prev) edges++;
        prev = v;
    }
    // Silent until the first pass latches the volume, then two edges per
    // period over four periods.
    EXPECT_EQ(edges, 8);
    // $4088 at the table's last entry: the pair wraps to entry 0.
    for (int i = 0; i < 31; i++) fds_sound_write(s, 0x4088, 1);
    fds_sound_write(s, 0x4088, 3);
    s.mod_pos = 63;
    fds_sound_write(s, 0x4088, 6);
    EXPECT_EQ(s.mod_table[63], 6);
    EXPECT_EQ(s.mod_table[0], 6);
    EXPECT_EQ(s.mod_pos, 1);
    // While the modulator runs, writes are ignored.
    fds_sound_write(s, 0x4087, 0x00);
    fds_sound_write(s, 0x4088, 2);
    EXPECT_EQ(s.mod_table[1], 1);
}

TEST_F(DriveTest, StateSavedWhileReadingContinuesIdentically) {
    load_disk(2);
    write(0x4023, 0x03);
    write(0x4025, 0xED);  // reading with the disk IRQ on
    write(0x4020, 0x10);
    write(0x4022, 0x03);
    fds_sound_write(c.m.fds.sound, 0x4083, 0x02);
    tick(50000 + 150 * 3600);
    const std::string saved = state_bytes(c, *game);
    auto run_on = [&] {
        for (int i = 0; i < 40000; i++) {
            tick();
            if (c.m.irq_lines & IRQ_CART) {
                read(0x4030);
                read(0x4031);
            }
        }
    };
    run_on();
    std::vector<uint8_t> first(sizeof(Machine));
    std::memcpy(first.data(), &c.m, sizeof(Machine));
    ASSERT_TRUE(load_state_bytes(c, *game, reinterpret_cast<const uint8_t*>(saved.data()), saved.size()));
    run_on();
    EXPECT_EQ(0, std::memcmp(first.data(), &c.m, sizeof(Machine)));
}

TEST_F(DriveTest, SideOptionChoosesTheStartingSide) {
    int old = disk_options().start_side;
    disk_options().start_side = 2;
    load_disk(4);
    EXPECT_EQ(d().side_in_drive, 2);
    disk_options().start_side = 9;  // beyond the disk: side A
    load_disk(4);
    EXPECT_EQ(d().side_in_drive, 0);
    disk_options().start_side = old;
}

// Cheats on a disk game: a RAM hold reaches the disk RAM up to $DFFF (a
// cartridge game refuses $8000), and a ROM patch applies to BIOS reads.
TEST_F(DriveTest, CheatsHoldDiskRamAndPatchBiosReads) {
    load_disk(1);
    CheatEngine& e = cheat_engine();
    cheats_take_command_line(e, {}, -1, -1);
    load_cheats(e, c, *game);
    {
        std::lock_guard<std::mutex> guard(e.lock);
        e.cheats_on = true;
    }
    ASSERT_GE(add_cheat(e, "R:8000=5A", "", true), 0);
    ASSERT_GE(add_cheat(e, "R:DFFF=A5", "", true), 0);
    const uint8_t bios_byte = read(0xE000);
    ASSERT_NE(bios_byte, 0xEA);
    ASSERT_GE(add_cheat(e, "P:E000=EA", "", true), 0);
    apply_ram_cheats(e, c);
    EXPECT_EQ(read(0x8000), 0x5A);
    EXPECT_EQ(read(0xDFFF), 0xA5);
    EXPECT_EQ(read(0xE000), 0xEA);
    {
        std::lock_guard<std::mutex> guard(e.lock);
        e.cheats_on = false;
        e.generation++;
    }
    apply_ram_cheats(e, c);
    EXPECT_EQ(read(0xE000), bios_byte);
}
