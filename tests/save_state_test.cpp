/*
 * Checks save states and the rewind ring on a small test machine rather than a loaded game file.
 * StateFixture powers a TestMachine with a tiny looping program and a fixed cartridge identity,
 * and points the save folder at a temporary directory. Its frames() runs the CPU one frame at a
 * time. Tests save to numbered slots or to an in-memory byte string, run on, load back, and
 * compare whole Machine records with memcmp. Damaged, foreign, older or oddly placed states must
 * be refused with a reason and must leave the running machine untouched.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/cpu.h"
#include "frontend/paths.h"
#include "services/rewind.h"
#include "services/save_state.h"
#include "services/state_check.h"
#include "test_machine.h"

namespace {

// A busy little program: counts in RAM, writes the scroll and a sound register.
struct StateFixture {
    TestMachine t;
    StateFixture() {
        // The reset vector at 0xFFFC starts the program at 0x8000; the NMI vector at 0xFFFA points
        // at the one-byte program at 0x9000.
        t.set_vector(0xFFFC, 0x8000);
        t.set_vector(0xFFFA, 0x9000);
        t.load_program(0x8000, {0xE6, 0x10, 0xA5, 0x10, 0x8D, 0x05, 0x20, 0x8D, 0x00, 0x40, 0x4C, 0x00, 0x80});
        t.load_program(0x9000, {0x40});
        // The cart is marked loaded with a fixed CRC and path. The path gives the state file's
        // base name, and the CRC is the identity that loads check against.
        t.cart.loaded = true;
        t.cart.game_crc = 0x12345678;
        t.cart.game_path = "/games/Some.Game (USA).nes";
        // States are written under gtest's temporary folder.
        set_save_dir(testing::TempDir() + "velto_states/");
        t.power();
    }
    void frames(int n) {
        for (int i = 0; i < n; i++) {
            // frame_done is cleared before each run_cpu call, so each call covers a new frame.
            t.c.m.frame_done = 0;
            run_cpu(t.c);
        }
    }
};

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string loader_text(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// memcmp covers every byte of the record, so a load must restore the whole Machine, not just its
// named fields.
bool same_record(const Machine& a, const Machine& b) { return std::memcmp(&a, &b, sizeof(Machine)) == 0; }

}  // namespace

TEST(SaveState, PathAndBaseName) {
    StateFixture f;
    // The base name is the game path's last component with its last extension cut, followed by .st
    // and the slot number: slot 0 of "/games/Some.Game (USA).nes" gives "Some.Game (USA).st0",
    // with the inner dot kept.
    std::string p = state_path(f.t.cart, 0);
    EXPECT_EQ(p, save_dir() + "states/Some.Game (USA).st0");
    // A name with no extension gets the suffix appended whole, and a two-digit slot is written in
    // full.
    f.t.cart.game_path = "noext";
    EXPECT_EQ(state_path(f.t.cart, 10), save_dir() + "states/noext.st10");
}

TEST(SaveState, SaveLoadContinuesIdentically) {
    StateFixture f;
    // The state is saved after 5 frames. The test runs 7 more, loads, and runs the same 7 again,
    // so the machine must match the one recorded at frame 12.
    f.frames(5);
    ASSERT_TRUE(save_state(f.t.c, f.t.cart, 3));
    f.frames(7);
    auto after = std::make_unique<Machine>(f.t.c.m);
    ASSERT_TRUE(load_state(f.t.c, f.t.cart, 3));
    f.frames(7);
    EXPECT_TRUE(same_record(f.t.c.m, *after));
    // peek_state gives a positive value for a slot holding a state and 0 for an empty or deleted
    // one.
    EXPECT_GT(peek_state(f.t.cart, 3), 0);
    EXPECT_EQ(peek_state(f.t.cart, 4), 0);
    EXPECT_TRUE(delete_state(f.t.cart, 3));
    EXPECT_EQ(peek_state(f.t.cart, 3), 0);
}

TEST(SaveState, AnotherGameOrBuildIsRefused) {
    StateFixture f;
    f.frames(2);
    ASSERT_TRUE(save_state(f.t.c, f.t.cart, 1));
    // Only the CRC changes, so the file is found under the same name but its recorded game no
    // longer matches.
    f.t.cart.game_crc = 0xCAFEF00D;  // same base name, other game
    EXPECT_EQ(peek_state(f.t.cart, 1), 0);
    EXPECT_FALSE(load_state(f.t.c, f.t.cart, 1));
}

// Every kind of damage fails cleanly and leaves the running machine as it was.
TEST(SaveState, DamagedStatesFailAndChangeNothing) {
    StateFixture f;
    f.frames(3);
    // The good state is from frame 3 and the machine runs on to frame 5. A load that wrongly went
    // through would change the record and fail same_record.
    const std::string good = state_bytes(f.t.c, f.t.cart);
    f.frames(2);
    auto running = std::make_unique<Machine>(f.t.c.m);

    // The byte string is the header of kStateHeaderSize bytes followed by the Machine record as
    // laid out in memory, so a header offset plus offsetof locates any field's byte.
    const size_t block = kStateHeaderSize;
    struct Case {
        const char* name;
        size_t offset;  // byte to change (SIZE_MAX: truncate instead)
        uint8_t xor_value;
        size_t truncate_to;
    };
    const size_t prg_slot0 = block + offsetof(Machine, cart) + offsetof(CartState, prg_slots);
    // chr_slots entries are 4 bytes apart here, so 3 * 4 steps to the fourth entry; its top byte
    // is changed.
    const size_t chr_slot3 = block + offsetof(Machine, cart) + offsetof(CartState, chr_slots) + 3 * 4;
    // hooks entries are 2 bytes wide, indexed by HOOK_WRITE_HIGH.
    const size_t hook_wh = block + offsetof(Machine, cart) + offsetof(CartState, hooks) + 2 * HOOK_WRITE_HIGH;
    const size_t scanline = block + offsetof(Machine, ppu) + offsetof(PpuState, scanline);
    const size_t nt_slot = block + offsetof(Machine, cart) + offsetof(CartState, nametable_slots) + 3;
    const size_t sprite_clock = block + offsetof(Machine, ppu) + offsetof(PpuState, sprite_clock);
    const size_t sec_addr = block + offsetof(Machine, ppu) + offsetof(PpuState, sec_addr);
    const size_t oam_corrupt = block + offsetof(Machine, ppu) + offsetof(PpuState, oam_corrupt);
    const size_t slot_x3 = block + offsetof(Machine, ppu) + offsetof(PpuState, slot_x) + 3 * 2;
    // Header cases change bytes at fixed offsets: magic at 0, version at 4, fingerprint at 8, CRC
    // at 12 and the block size at 40. Block cases flip a high bit of one field so it falls just
    // outside its range.
    const Case cases[] = {
        {"magic", 0, 0x01, 0},
        {"version", 4, 0x02, 0},
        {"fingerprint", 8, 0x10, 0},
        {"crc", 12, 0x01, 0},
        {"block size", 40, 0x01, 0},
        {"truncated block", SIZE_MAX, 0, good.size() - 100},
        {"truncated header", SIZE_MAX, 0, 20},
        {"prg window past the image", prg_slot0 + 2, 0x40, 0},
        {"chr window outside RAM areas", chr_slot3 + 3, 0x01, 0},
        {"nametable window into the CPU registers", nt_slot, 0xFF, 0},
        {"hook of unknown identifier", hook_wh + 1, 0x7F, 0},
        {"scanline out of range", scanline + 1, 0x10, 0},
        {"sprite clock past the line buffers", sprite_clock + 1, 0x04, 0},
        {"secondary OAM address past its end", sec_addr, 0x40, 0},
        {"OAM corruption row past OAM", oam_corrupt, 0x40, 0},
        {"sprite slot placed past the line buffers", slot_x3 + 1, 0x04, 0},
    };
    for (const Case& k : cases) {
        std::string bad = good;
        // SIZE_MAX marks a truncation: one case cuts the state 100 bytes short, the other cuts it
        // inside the header at 20 bytes.
        if (k.offset == SIZE_MAX)
            bad.resize(k.truncate_to);
        else
            bad[k.offset] = static_cast<char>(bad[k.offset] ^ k.xor_value);
        EXPECT_FALSE(load_state_bytes(f.t.c, f.t.cart, reinterpret_cast<const uint8_t*>(bad.data()), bad.size()))
            << k.name;
        // Each refused load must leave the record exactly as it was before.
        EXPECT_TRUE(same_record(f.t.c.m, *running)) << k.name;
    }
    // The unchanged bytes still load, so the failures above come from the damage alone.
    EXPECT_TRUE(load_state_bytes(f.t.c, f.t.cart, reinterpret_cast<const uint8_t*>(good.data()), good.size()));
}

// Crafted sound-unit fields (shift counts, periods, counters, table
// indexes, mixer levels) are refused before they reach the sound unit.
TEST(SaveState, SoundUnitFieldsAreChecked) {
    StateFixture f;
    f.frames(3);
    const Machine good = f.t.c.m;
    auto running = std::make_unique<Machine>(f.t.c.m);
    struct Case {
        const char* name;
        void (*damage)(ApuState& a);
    } cases[] = {
        {"sweep shift 8", [](ApuState& a) { a.channel[CH_PULSE1].sweep_shift = 200; }},
        {"pulse period over 11 bits", [](ApuState& a) { a.channel[CH_PULSE2].period = 0x80000000u; }},
        {"pulse step", [](ApuState& a) { a.channel[CH_PULSE1].step = 9; }},
        {"duty index", [](ApuState& a) { a.channel[CH_PULSE2].duty = 4; }},
        {"triangle step", [](ApuState& a) { a.channel[CH_TRIANGLE].step = 32; }},
        {"noise period 0", [](ApuState& a) { a.channel[CH_NOISE].period = 0; }},
        {"noise period not in a table", [](ApuState& a) { a.channel[CH_NOISE].period = 5; }},
        {"volume", [](ApuState& a) { a.channel[CH_NOISE].volume = 16; }},
        {"negate extra on pulse 2", [](ApuState& a) { a.channel[CH_PULSE2].negate_extra = 1; }},
        {"DMC period 0", [](ApuState& a) { a.dmc.period = 0; }},
        {"DMC bits 0", [](ApuState& a) { a.dmc.bits_remaining = 0; }},
        {"DMC level", [](ApuState& a) { a.dmc.output_level = 200; }},
        {"DMC length", [](ApuState& a) { a.dmc.bytes_remaining = 0xFFFF; }},
        {"frame cycle", [](ApuState& a) { a.frame_cycle = -100; }},
        {"pending halt", [](ApuState& a) { a.pending_halt[2] = 7; }},
        {"quiet stretch", [](ApuState& a) { a.quiet_left = 0xFFFFFFFFu; }},
        {"lag", [](ApuState& a) { a.lag = 0x90000000u; }},
        {"mixer NaN", [](ApuState& a) { a.mix.z_prev = std::nanf(""); }},
        {"mixer infinity", [](ApuState& a) { a.mix.accumulator = INFINITY; }},
        {"mixer count", [](ApuState& a) { a.mix.count = 0x7FFFFFFF; }},
        {"resample phase", [](ApuState& a) { a.mix.resample_phase = 0xFFFFFFF0u; }},
    };
    for (const Case& k : cases) {
        // Each case damages its own fresh copy of the good record.
        auto m = std::make_unique<Machine>(good);
        k.damage(m->apu);
        // Each damaged record is checked twice. It is checked directly, and it is checked through
        // a full load where it replaces the machine block of freshly written state bytes. The
        // header therefore stays valid, and only the field check can refuse it.
        EXPECT_FALSE(machine_block_valid(f.t.c, *m)) << k.name;
        std::string bytes = state_bytes(f.t.c, f.t.cart);
        std::memcpy(bytes.data() + kStateHeaderSize, m.get(), sizeof(Machine));
        EXPECT_FALSE(load_state_bytes(f.t.c, f.t.cart, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
            << k.name;
        EXPECT_TRUE(same_record(f.t.c.m, *running)) << k.name;
    }
    EXPECT_TRUE(machine_block_valid(f.t.c, good));
}

// Every failure gives its reason, for the window title and the log.
// States of the earlier formats (version 2 before the sprite pipeline,
// version 3 before the lazy evaluation and the dot-339 X counters, version
// 4 before the memory bus and the slots kept through forced blank, whose
// bytes they left zero) are refused by name.
TEST(SaveState, OlderFormatIsRefusedWithAClearMessage) {
    StateFixture f;
    f.frames(2);
    // Byte 4 holds the format version. Versions 2, 3 and 4 are each refused with the same message.
    for (char older : {2, 3, 4}) {
        std::string bytes = state_bytes(f.t.c, f.t.cart);
        bytes[4] = older;
        std::string why;
        EXPECT_FALSE(
            load_state_bytes(f.t.c, f.t.cart, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &why));
        EXPECT_EQ(why, "made by an older version of the emulator, whose states this one cannot read") << int(older);
    }
}

TEST(SaveState, FailuresSayWhy) {
    StateFixture f;
    f.frames(2);
    std::string why;
    EXPECT_FALSE(load_state(f.t.c, f.t.cart, 4, &why));
    EXPECT_EQ(why, "no saved state in this slot");

    // The message is streamed only if the save fails, to show its reason.
    ASSERT_TRUE(save_state(f.t.c, f.t.cart, 4, &why)) << why;
    const std::string path = state_path(f.t.cart, 4);
    // No .tmp file is left beside the state after a successful save.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    // Flipping one CRC bit makes the game look different; it is flipped back afterwards so the
    // later steps see the right game.
    f.t.cart.game_crc ^= 1;
    EXPECT_FALSE(load_state(f.t.c, f.t.cart, 4, &why));
    EXPECT_EQ(why, "it belongs to another game");
    f.t.cart.game_crc ^= 1;

    // The file is cut to 1000 bytes, shorter than a full state, which gives the cut-short reason.
    std::filesystem::resize_file(path, 1000);
    EXPECT_FALSE(load_state(f.t.c, f.t.cart, 4, &why));
    EXPECT_EQ(why, "the file is cut short");

    // Anything but a regular file is refused at once (a FIFO would block).
    std::filesystem::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    EXPECT_FALSE(load_state(f.t.c, f.t.cart, 4, &why));
    EXPECT_EQ(why, path + ": not a regular file");
    EXPECT_EQ(peek_state(f.t.cart, 4), 0);
    // ... and never replaced by a save.
    EXPECT_FALSE(save_state(f.t.c, f.t.cart, 4, &why));
    EXPECT_EQ(why, path + ": something that is not a regular file has that name");
    // The refused save left the FIFO in place.
    EXPECT_TRUE(std::filesystem::is_fifo(path));
    std::filesystem::remove(path);

    // With no game loaded, the save is refused with its own reason.
    f.t.cart.loaded = false;
    EXPECT_FALSE(save_state(f.t.c, f.t.cart, 4, &why));
    EXPECT_EQ(why, "no game is running");
}

// A state path that does not fit is refused, never cut: cut paths would
// make every slot share one file.
TEST(SaveState, PathThatDoesNotFitIsRefused) {
    StateFixture f;
    std::string folder = testing::TempDir() + "velto_long_states/";
    while (folder.size() < 3300) folder += std::string(200, 'd') + "/";
    // The long folder itself is accepted; only the full state path, with a 400-character game
    // name, does not fit.
    ASSERT_TRUE(set_save_dir(folder));
    f.t.cart.game_path = "/games/" + std::string(400, 'n') + ".nes";
    std::string why;
    EXPECT_FALSE(save_state(f.t.c, f.t.cart, 1, &why));
    EXPECT_EQ(why, "the save folder's path is too long for a state file name");
    // Slot 2 is refused as well, and the load and peek of slot 1 fail too.
    EXPECT_FALSE(save_state(f.t.c, f.t.cart, 2, &why));
    EXPECT_FALSE(load_state(f.t.c, f.t.cart, 1, &why));
    EXPECT_EQ(peek_state(f.t.cart, 1), 0);
    // The refusal comes before the states folder is created.
    EXPECT_FALSE(std::filesystem::exists(folder + "states"));
    // A shorter name fits.
    f.t.cart.game_path = "/games/short.nes";
    EXPECT_TRUE(save_state(f.t.c, f.t.cart, 1, &why)) << why;
    // Removes the whole tree of long folders.
    std::filesystem::remove_all(testing::TempDir() + "velto_long_states/");
}

// The slot list's time field is the file's: a zero or negative value
// (including the most negative one, which has no negation) is no usable
// state.
TEST(SaveState, PeekRefusesTimesThatAreNotTimes) {
    StateFixture f;
    f.frames(1);
    ASSERT_TRUE(save_state(f.t.c, f.t.cart, 5));
    const std::string path = state_path(f.t.cart, 5);
    std::string bytes = loader_text(path);
    // The times tried are zero, the most negative 64-bit value, and -1.
    for (uint64_t t : {uint64_t{0}, uint64_t{1} << 63, ~uint64_t{0}}) {
        for (int other_build = 0; other_build < 2; other_build++) {
            std::string b = bytes;
            // The time is stored little-endian in bytes 32 to 39 of the header.
            for (int i = 0; i < 8; i++) b[32 + i] = static_cast<char>(t >> (8 * i));
            // Flipping a fingerprint bit checks that the rule also holds for a state from another
            // build.
            if (other_build) b[8] ^= 1;
            std::FILE* out = std::fopen(path.c_str(), "wb");
            std::fwrite(b.data(), 1, b.size(), out);
            std::fclose(out);
            EXPECT_EQ(peek_state(f.t.cart, 5), 0) << t << " " << other_build;
        }
    }
}

TEST(Rewind, RingHoldsTheLastSnapshots) {
    StateFixture f;
    RewindHistory h;
    testing::internal::CaptureStdout();
    // rewind_allocate prints a line that includes the snapshot size and count; the test captures
    // it and checks parts of it.
    ASSERT_TRUE(rewind_allocate(h, 20));
    std::string line = testing::internal::GetCapturedStdout();
    EXPECT_NE(line.find("VeltoNES: rewind buffer "), std::string::npos);
    EXPECT_NE(line.find(" KB x 1200 snapshots (60 s)\n"), std::string::npos);

    // at_frame[f] holds the machine after frame f; index 0 is unused.
    std::unique_ptr<Machine> at_frame[61];
    for (int frame = 1; frame <= 60; frame++) {
        f.frames(1);
        rewind_tick(h, f.t.c);
        at_frame[frame] = std::make_unique<Machine>(f.t.c.m);
    }
    EXPECT_EQ(h.count, 20);  // 60 frames, one snapshot every 3, ring of 20
    ASSERT_TRUE(rewind_restore(h, f.t.c, 0));
    // Position p is frame 60 - 3p: frames 3, 6, ..., 60 make the 20 snapshots, so position 0 is
    // frame 60 and position 19 is frame 3.
    EXPECT_TRUE(same_record(f.t.c.m, *at_frame[60]));
    ASSERT_TRUE(rewind_restore(h, f.t.c, 19));
    EXPECT_TRUE(same_record(f.t.c.m, *at_frame[3]));
    // Position 20 is past the 20 kept snapshots, so nothing is restored.
    EXPECT_FALSE(rewind_restore(h, f.t.c, 20));

    // Continue from position 10: the restored moment becomes the newest.
    ASSERT_TRUE(rewind_restore(h, f.t.c, 10));
    // Dropping the 10 snapshots newer than position 10 leaves 10, and frame 30 moves to position
    // 0.
    rewind_drop_newer(h, 10);
    EXPECT_EQ(h.count, 10);
    ASSERT_TRUE(rewind_restore(h, f.t.c, 0));
    EXPECT_TRUE(same_record(f.t.c.m, *at_frame[30]));
    // Running on from there gives the frames of the original run.
    f.frames(3);
    // Three frames on from the frame-30 machine equal the recorded frame 33, so a restore brings
    // back all of the state the run needs.
    EXPECT_TRUE(same_record(f.t.c.m, *at_frame[33]));
}
