// The scripted accessory inputs of the headless runs (VELTO_KBTEST,
// VELTO_OEKATEST, VELTO_ZAPTEST), the Turbo File's file, run-ahead with the
// Turbo File, aiming through the picture rectangle and curved glass, the
// aim cross, and the accessory page's texts.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "cart/save_file.h"
#include "core/emu_thread.h"
#include "core/frame_loop.h"
#include "frontend/paths.h"
#include "input/accessories.h"
#include "input/accessory_test_hooks.h"
#include "input/aim_geometry.h"
#include "input/input_host.h"
#include "input/ports.h"
#include "menu/menu_pages.h"
#include "services/run_ahead.h"
#include "ines_file.h"
#include "test_machine.h"

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct HookFixture {
    TestMachine t;
    std::unique_ptr<InputHost> in = std::make_unique<InputHost>();
    AccessoryTestScript script;
    HookFixture() { t.c.input = in.get(); }
    void frame(int f, std::FILE* out = nullptr) { accessory_test_frame(t.c, *in, script, f, out); }
};

}  // namespace

TEST(AccessoryTestHooks, KeyboardPressesItsKeyFromFrame600ForFourFramesInThirty) {
    HookFixture h;
    h.script.keyboard = 13;   // matrix byte 3, bit 4 - 1 = 3
    struct Case {
        int frame;
        uint8_t byte3;
    };
    for (const Case& k : {Case{599, 0}, Case{600, 0x08}, Case{603, 0x08}, Case{604, 0}, Case{630, 0x08}}) {
        h.frame(k.frame);
        EXPECT_EQ(h.in->acc.keys[3].load(), k.byte3) << k.frame;
        for (int b = 0; b < kKeyboardMatrixBytes; b++) {
            if (b == 3) continue;
            EXPECT_EQ(h.in->acc.keys[b].load(), 0) << k.frame << " byte " << b;
        }
    }
    // Numbers past the 72 keys press nothing (and write nowhere).
    h.script.keyboard = 72;
    h.in->acc.keys[0].store(0xFF);
    h.frame(600);
    for (int b = 0; b < kKeyboardMatrixBytes; b++) EXPECT_EQ(h.in->acc.keys[b].load(), 0);
}

TEST(AccessoryTestHooks, TabletFollowsTheFrameNumber) {
    HookFixture h;
    h.script.tablet = true;
    struct Case {
        int frame, x, y, buttons;
    };
    for (const Case& k : {Case{5, 15, 35, 3},        // pen down and the click bar
                          Case{10, 30, 70, 2},       // pen only
                          Case{85, 239, 83, 0},      // x held at 239
                          Case{100, 44, 188, 0}}) {
        h.frame(k.frame);
        EXPECT_EQ(h.in->acc.tablet_x.load(), k.x) << k.frame;
        EXPECT_EQ(h.in->acc.tablet_y.load(), k.y) << k.frame;
        EXPECT_EQ(h.in->acc.tablet_buttons.load(), k.buttons) << k.frame;
    }
}

TEST(AccessoryTestHooks, ZapperAimsAtTheSpritesPressesStartAndPrintsItsLine) {
    HookFixture h;
    h.script.zapper = true;
    uint8_t* oam = h.t.c.m.ppu.oam;
    for (int i = 0; i < 64; i++) oam[i * 4] = 0xF0;   // all hidden
    oam[0] = 100, oam[3] = 40;
    oam[4] = 110, oam[7] = 60;
    h.frame(10);   // the first half of each 40 frames keeps the aim
    EXPECT_EQ(h.in->acc.aim_x.load(), -1);
    h.frame(20);
    EXPECT_EQ(h.in->acc.aim_x.load(), 54);   // mean 50 + 4
    EXPECT_EQ(h.in->acc.aim_y.load(), 110);  // mean 105 + 5
    h.frame(62);
    EXPECT_EQ(h.in->pad[0].load(), PAD_START);
    h.frame(66);
    EXPECT_EQ(h.in->pad[0].load(), 0);
    h.frame(161);
    EXPECT_EQ(h.in->acc.trigger.load(), 0);   // not before frame 200
    for (int i = 0; i < 64; i++) oam[i * 4] = 0xF0;
    h.in->acc.light_hits.store(3);
    h.in->acc.light_reads.store(9);
    std::FILE* out = std::tmpfile();
    h.frame(220, out);   // no sprites: off the picture
    h.frame(240, out);
    std::rewind(out);
    char line[128] = {};
    ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
    std::fclose(out);
    EXPECT_STREQ(line, "zaptest frame 240 aim -1,-1 light 3 visreads 9\n");
    EXPECT_EQ(h.in->acc.trigger.load(), 1);
}

// The keyboard scan program (tests/fixtures/keyboard/kbscan.s) walks the
// matrix as Family BASIC does; each key pressed through the VELTO_KBTEST
// hook shows in its own row and half, and row 9 has no keys.
TEST(KeyboardProgram, ScanFindsEachKeyInItsRowAndHalf) {
    TempDir d;
    ASSERT_TRUE(set_save_dir(d.file("saves")));
    auto e = make_emulator();
    std::string game = std::string(VELTO_SOURCE_DIR) + "/tests/fixtures/keyboard/kbscan.nes";
    ASSERT_TRUE(emu_load_game(*e, game.c_str()));
    e->input.acc.manual = ACC_KEYBOARD + 1;
    plug_in(e->input);
    const uint8_t* scan = e->console.m.ram + 0x300;
    for (int key : {0, 13, 38, 71}) {
        AccessoryTestScript script;
        script.keyboard = key;
        accessory_test_frame(e->console, e->input, script, 600, nullptr);
        uint8_t count = e->console.m.ram[0];
        for (int f = 0; f < 3 && uint8_t(e->console.m.ram[0] - count) < 2; f++) run_frame(e->console);
        ASSERT_GE(uint8_t(e->console.m.ram[0] - count), 2) << "the scan does not run";
        for (int i = 0; i < 20; i++) {
            uint8_t expected = i == key / 4 ? static_cast<uint8_t>(1u << (4 - key % 4)) : 0;
            EXPECT_EQ(scan[i], expected) << "key " << key << " scan byte " << i;
        }
    }
}

TEST(TurboFile, FlushWritesTheMemoryAndAFailedWriteStaysPending) {
    TempDir d;
    ASSERT_TRUE(set_save_dir(d.file("saves")));
    auto in = std::make_unique<InputHost>();
    AccessoryInputs& a = in->acc;
    in->acc.automatic = ACC_TURBO_FILE;
    plug_in(*in);   // no file yet: loaded, memory zero
    ASSERT_TRUE(a.turbo_loaded);
    EXPECT_TRUE(turbo_file_flush(a));   // nothing changed: nothing written
    EXPECT_EQ(file_size_of(turbo_file_path()), -1);
    a.turbo_memory[5] = 0x5A;
    a.turbo_dirty.store(true);
    // A folder in the file's place: the write fails and stays pending.
    mkdir(turbo_file_path().c_str(), 0755);
    EXPECT_FALSE(turbo_file_flush(a));
    EXPECT_TRUE(a.turbo_dirty.load());
    rmdir(turbo_file_path().c_str());
    EXPECT_TRUE(turbo_file_flush(a));
    EXPECT_FALSE(a.turbo_dirty.load());
    std::string bytes = read_file(turbo_file_path());
    ASSERT_EQ(bytes.size(), size_t(kTurboFileSize));
    EXPECT_EQ(bytes[5], 0x5A);
    // Another run reads it back.
    auto again = std::make_unique<InputHost>();
    again->acc.automatic = ACC_TURBO_FILE;
    plug_in(*again);
    EXPECT_EQ(again->acc.turbo_memory[5], 0x5A);
}

TEST(TurboFile, AnUnreadableFileIsNeverWrittenOver) {
    TempDir d;
    ASSERT_TRUE(set_save_dir(d.file("saves")));
    mkdir(turbo_file_path().c_str(), 0755);   // there, but not readable as a file
    auto in = std::make_unique<InputHost>();
    in->acc.automatic = ACC_TURBO_FILE;
    plug_in(*in);
    EXPECT_FALSE(in->acc.turbo_loaded);
    in->acc.turbo_dirty.store(true);
    EXPECT_TRUE(turbo_file_flush(in->acc));
    struct stat st;
    ASSERT_EQ(stat(turbo_file_path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST(TurboFile, GameChangeFlushesTheMemory) {
    TempDir d;
    ASSERT_TRUE(set_save_dir(d.file("saves")));
    std::string game = d.file("Wizardry (Japan).nes");
    ASSERT_TRUE(write_ines(game, Asm().label("reset").label("loop").jmp("loop").bank()));
    auto e = make_emulator();
    ASSERT_TRUE(emu_load_game(*e, game.c_str()));
    ASSERT_EQ(e->input.acc.plugged.load(), ACC_TURBO_FILE);
    e->input.acc.turbo_memory[100] = 0x77;
    e->input.acc.turbo_dirty.store(true);
    ASSERT_TRUE(emu_load_game(*e, game.c_str()));
    std::string bytes = read_file(turbo_file_path());
    ASSERT_EQ(bytes.size(), size_t(kTurboFileSize));
    EXPECT_EQ(bytes[100], 0x77);
}

namespace {
int g_frames_run = 0;
}  // namespace

TEST(RunAhead, IsNotUsedWhileTheTurboFileIsPluggedInOrTheTapeRuns) {
    TempDir d;
    ASSERT_TRUE(set_save_dir(d.file("saves")));
    std::string game = d.file("game.nes");
    ASSERT_TRUE(write_ines(game, Asm().label("reset").label("loop").jmp("loop").bank()));
    auto e = make_emulator();
    ASSERT_TRUE(emu_load_game(*e, game.c_str()));
    e->run_ahead = 2;
    e->console.frame_start = [](Console&) { g_frames_run++; };
    g_frames_run = 0;
    run_frame_with_run_ahead(*e);
    EXPECT_EQ(g_frames_run, 3);   // the real frame and two hidden ones
    // The hidden frames would write the Turbo File's memory (or record on
    // the tape), which no snapshot takes back: only the real frame runs.
    e->input.acc.plugged.store(ACC_TURBO_FILE);
    g_frames_run = 0;
    run_frame_with_run_ahead(*e);
    EXPECT_EQ(g_frames_run, 1);
    e->input.acc.plugged.store(ACC_KEYBOARD);
    e->tape.command = TAPE_CMD_RECORD;
    tape_frame(e->tape, e->console.m.cycle_count);
    g_frames_run = 0;
    run_frame_with_run_ahead(*e);
    EXPECT_EQ(g_frames_run, 1);
}

TEST(AimGeometry, StickStepsAndTheAimFromTheCentre) {
    struct Case {
        int value, step;
    };
    for (const Case& k : {Case{0, 0}, Case{8000, 0}, Case{-8000, 0}, Case{8001, 1}, Case{12127, 1},
                          Case{12128, 2}, Case{32767, 6}, Case{-32768, -7}})
        EXPECT_EQ(stick_step(k.value), k.step) << k.value;
    int x = -1, y = -1;
    aim_by_stick(x, y, 0, 0);
    EXPECT_EQ(x, -1);   // no movement keeps an off-picture aim off
    aim_by_stick(x, y, 3, -2);
    EXPECT_EQ(x, 131);
    EXPECT_EQ(y, 118);
    x = 254, y = 1;
    aim_by_stick(x, y, 7, -7);
    EXPECT_EQ(x, 255);
    EXPECT_EQ(y, 0);
}

TEST(AimGeometry, CurvedGlassAimIsTheInverseOfTheBend) {
    const AimRect r{100, 50, 768, 720};
    int x = 0, y = 0;
    // Flat: the plain mapping; the centre stays put under any curvature.
    ASSERT_TRUE(aim_point_in_picture(r, 0, 100 + 384, 50 + 360, x, y));
    EXPECT_EQ(x, 128);
    EXPECT_EQ(y, 120);
    ASSERT_TRUE(aim_point_in_picture(r, 20, 100 + 384, 50 + 360, x, y));
    EXPECT_EQ(x, 128);
    EXPECT_EQ(y, 120);
    // A picture point bent by the forward mapping is found again.
    for (int px : {10, 60, 200, 250}) {
        for (int py : {8, 120, 230}) {
            double fx = r.x + (px + 0.5) * r.w / 256.0, fy = r.y + (py + 0.5) * r.h / 240.0, sx = 0, sy = 0;
            curve_window_point(r, 20, fx, fy, sx, sy);
            ASSERT_TRUE(aim_point_in_picture(r, 20, int(sx), int(sy), x, y)) << px << "," << py;
            EXPECT_NEAR(x, px, 1) << px << "," << py;
            EXPECT_NEAR(y, py, 1) << px << "," << py;
        }
    }
    // A corner of the rectangle shows no picture on curved glass.
    EXPECT_FALSE(aim_point_in_picture(r, 20, r.x + 2, r.y + 2, x, y));
    EXPECT_EQ(x, -1);
    EXPECT_FALSE(aim_point_in_picture(AimRect{0, 0, 0, 0}, 20, 5, 5, x, y));
}

TEST(AimGeometry, CrossIsCentredOnTheAimAndHiddenOffThePicture) {
    AimBar bars[4];
    const AimRect r{10, 20, 768, 720};
    ASSERT_TRUE(aim_cross_bars(r, 0, 128, 120, bars));
    // Centre 10 + (128 x 768 + 384) / 256 = 395, 20 + (120 x 720 + 360) / 240 = 381; a = 12.
    EXPECT_EQ(bars[0].x, 395 - 12);
    EXPECT_EQ(bars[0].w, 24);
    EXPECT_EQ(bars[0].y, 381 - 2);
    EXPECT_EQ(bars[1].h, 24);
    EXPECT_FALSE(bars[1].white);
    EXPECT_TRUE(bars[2].white);
    EXPECT_EQ(bars[2].w, 22);
    EXPECT_EQ(bars[3].h, 22);
    ASSERT_TRUE(aim_cross_bars(AimRect{0, 0, 256, 240}, 0, 0, 0, bars));
    EXPECT_EQ(bars[0].w, 12);   // a is at least 6
    EXPECT_FALSE(aim_cross_bars(r, 0, -1, 100, bars));
    EXPECT_FALSE(aim_cross_bars(AimRect{0, 0, 0, 0}, 0, 10, 10, bars));
}

TEST(AccessoryPage, EveryChoiceHasItsNotes) {
    EXPECT_STREQ(accessory_notes_description(0), "Auto: picks the accessory from the file name of each game.");
    EXPECT_STREQ(accessory_notes_description(ACC_LASERSCOPE + 1), "Konami's light gun headset: a Zapper.");
    for (int choice = 0; choice <= kAccessoryCount; choice++) {
        EXPECT_STRNE(accessory_notes_description(choice), "") << choice;
        EXPECT_GE(accessory_notes_help_lines(choice, nullptr), 2) << choice;
    }
    const char* const* lines = nullptr;
    ASSERT_EQ(accessory_notes_help_lines(ACC_LASERSCOPE + 1, &lines), 2);
    EXPECT_STREQ(lines[1], "Saying \"fire\" is the trigger.  Games: Laser Invasion.");
    EXPECT_STREQ(accessory_notes_description(kAccessoryCount + 1), "");
}
