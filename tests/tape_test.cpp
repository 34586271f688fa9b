// The data recorder: edges, transport, the .tape file (also damaged ones),
// and a test program (tests/fixtures/tape/tapetest.s) whose tape output
// pattern comes back on the tape input after recording, after the file is
// saved and loaded again, and after time went back during the recording.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "core/emu_thread.h"
#include "fds/tape.h"
#include "frontend/paths.h"
#include "input/accessories.h"
#include "services/rewind.h"
#include "services/save_state.h"
#include "ines_file.h"

namespace {

const std::string kFixtures = std::string(VELTO_SOURCE_DIR) + "/tests/fixtures/tape/";

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string u32(uint32_t v) {
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

std::string tape_file(uint32_t count, uint32_t length, std::initializer_list<uint32_t> edges) {
    std::string s = std::string("VNTAPE1\n") + u32(count) + u32(length);
    for (uint32_t e : edges) s += u32(e);
    return s;
}

// A tape with a recording made through the transport: levels flip at the
// given machine cycles, recording starts at cycle 0.
void record(Tape& t, std::initializer_list<uint64_t> flips, uint64_t stop_at) {
    t.command = TAPE_CMD_RECORD;
    tape_frame(t, 0);
    uint8_t level = t.record_level;
    for (uint64_t at : flips) {
        level ^= 1;
        tape_record_bit(t, at, level);
    }
    t.command = TAPE_CMD_STOP;
    tape_frame(t, stop_at);
}

}  // namespace

TEST(Tape, RecordingOverTheMiddleDropsEveryLaterEdge) {
    Tape t;
    record(t, {100, 200, 300, 400}, 500);
    ASSERT_EQ(t.edge_count, 4u);
    EXPECT_EQ(t.length, 500u);
    // Back to 250 by rewinding and running to it, then record from there.
    t.position = 250;
    t.command = TAPE_CMD_RECORD;
    tape_frame(t, 1000);
    EXPECT_EQ(t.edge_count, 2u);       // 100 and 200 stay
    EXPECT_EQ(t.record_level, 0);      // the level after two edges
    EXPECT_EQ(t.length, 250u);
    tape_record_bit(t, 1010, 1);       // tape time 260
    t.command = TAPE_CMD_STOP;
    tape_frame(t, 1100);
    ASSERT_EQ(t.edge_count, 3u);
    EXPECT_EQ(t.edges[2], 260u);
    EXPECT_EQ(t.length, 350u);
}

TEST(Tape, PlaybackGivesTheLevelsAndStopsTwoSecondsPastTheEnd) {
    Tape t;
    record(t, {100, 200, 300}, 400);
    t.command = TAPE_CMD_REWIND;
    tape_frame(t, 0);
    t.command = TAPE_CMD_PLAY_PAUSE;
    tape_frame(t, 10000);
    ASSERT_EQ(t.mode, TAPE_PLAYING);
    EXPECT_EQ(tape_play_bit(t, 10050), 0);
    EXPECT_EQ(tape_play_bit(t, 10100), 2);   // an edge at exactly the time counts
    EXPECT_EQ(tape_play_bit(t, 10250), 0);
    EXPECT_EQ(tape_play_bit(t, 10350), 2);
    tape_frame(t, 10000 + 400 + kTapeRunOut - 1);
    EXPECT_EQ(t.mode, TAPE_PLAYING);
    tape_frame(t, 10000 + 400 + kTapeRunOut);
    EXPECT_EQ(t.mode, TAPE_STOPPED);
    EXPECT_EQ(t.position, 400 + kTapeRunOut);
}

TEST(Tape, PlaybackNearTheLengthCapStillStopsByItself) {
    Tape t;
    record(t, {}, 0);
    t.length = kTapeMaxLength - 1000;   // the run-out would end past the cap
    t.position = kTapeMaxLength - 2000;
    t.command = TAPE_CMD_PLAY;
    tape_frame(t, 0);
    ASSERT_EQ(t.mode, TAPE_PLAYING);
    tape_frame(t, 5000);
    EXPECT_EQ(t.mode, TAPE_STOPPED);
    EXPECT_EQ(t.position, kTapeMaxLength);
}

TEST(Tape, TimeGoingBackKeepsTheEdgeListInOrder) {
    Tape t;
    t.command = TAPE_CMD_RECORD;
    tape_frame(t, 1000);
    tape_record_bit(t, 1100, 1);
    tape_record_bit(t, 1200, 0);
    tape_record_bit(t, 1300, 1);
    tape_frame(t, 1400);   // shown position 400
    // A state from cycle 1150 is loaded: the edges after tape time 150 go.
    tape_record_bit(t, 1160, 1);
    EXPECT_EQ(t.edge_count, 1u);
    tape_record_bit(t, 1170, 0);
    ASSERT_EQ(t.edge_count, 2u);
    EXPECT_EQ(t.edges[1], 170u);
    // A state from before the recording began: on from the shown position.
    tape_frame(t, 1200);
    tape_record_bit(t, 500, 1);
    EXPECT_EQ(tape_time(t, 500), 200u);
    EXPECT_TRUE(t.edges[t.edge_count - 1] <= 200u);
    for (uint32_t i = 1; i < t.edge_count; i++) EXPECT_LE(t.edges[i - 1], t.edges[i]);
}

TEST(Tape, NewBlankTapeAndPercentOfAnEmptyTape) {
    Tape t;
    EXPECT_EQ(tape_percent(t), 0);   // nothing shown yet: no division by zero
    record(t, {10, 20}, 1789773 * 3);
    EXPECT_EQ(tape_percent(t), 100);
    t.command = TAPE_CMD_NEW;
    tape_frame(t, 0);
    EXPECT_EQ(t.edge_count, 0u);
    EXPECT_EQ(t.length, 0u);
    EXPECT_EQ(tape_percent(t), 0);
    EXPECT_EQ(tape_time_text(1789773 * 75), "1:15");
    EXPECT_EQ(tape_time_text(0), "0:00");
}

TEST(TapeFile, PathIsTheSavePathWithTapeAndNeverCut) {
    std::string out;
    EXPECT_TRUE(tape_path_for_save("/saves/Family BASIC (Japan).sav", out));
    EXPECT_EQ(out, "/saves/Family BASIC (Japan).tape");
    EXPECT_FALSE(tape_path_for_save("sav", out));
    EXPECT_EQ(out, "");
    EXPECT_FALSE(tape_path_for_save("/" + std::string(4091, 'a') + ".sav", out));
    EXPECT_EQ(out, "");
}

TEST(TapeFile, SavedAndLoadedAgainGivesTheSameTape) {
    TempDir d;
    Tape t;
    load_tape(t, d.file("game.sav"));
    record(t, {100, 250, 900}, 1000);
    EXPECT_FALSE(t.modified);   // Stop saved it
    Tape back;
    load_tape(back, d.file("game.sav"));
    ASSERT_EQ(back.edge_count, 3u);
    EXPECT_EQ(back.edges[1], 250u);
    EXPECT_EQ(back.length, 1000u);
    EXPECT_EQ(read_file(d.file("game.tape")), tape_file(3, 1000, {100, 250, 900}));
}

TEST(TapeFile, DamagedFilesLoadAsAnEmptyTapeAndAreNotWrittenOver) {
    TempDir d;
    struct Case {
        const char* what;
        std::string bytes;
        uint32_t edges;   // loaded
        bool kept;        // refused and left alone
    };
    const Case cases[] = {
        {"bad magic", "VNTAPE2\n" + u32(1) + u32(10) + u32(5), 0, true},
        {"short header", std::string("VNTAPE1\n") + u32(1), 0, true},
        {"count above the cap", tape_file(kTapeMaxEdges + 1, 10, {5}), 0, true},
        {"count beyond the file", tape_file(5, 900, {5, 6}), 2, false},
        {"edges out of order", tape_file(3, 900, {50, 40, 60}), 1, false},
        {"length above the cap", tape_file(1, 0xFFFFFFFFu, {5}), 1, false},
    };
    for (const Case& k : cases) {
        write_file(d.file("game.tape"), k.bytes);
        Tape t;
        load_tape(t, d.file("game.sav"));
        EXPECT_EQ(t.edge_count, k.edges) << k.what;
        EXPECT_EQ(t.file_kept, k.kept) << k.what;
        EXPECT_LE(t.length, kTapeMaxLength) << k.what;
        t.command = TAPE_CMD_NEW;
        tape_frame(t, 0);
        if (k.kept) {
            EXPECT_EQ(read_file(d.file("game.tape")), k.bytes) << k.what;
            EXPECT_TRUE(t.modified) << k.what;
            EXPECT_FALSE(t.last_error.empty()) << k.what;
        } else {
            EXPECT_EQ(read_file(d.file("game.tape")), tape_file(0, 0, {})) << k.what;
        }
    }
}

TEST(TapeFile, AFailedWriteKeepsTheTapeModifiedAndSaysWhy) {
    TempDir d;
    Tape t;
    load_tape(t, d.file("game.sav"));
    mkdir(d.file("game.tape").c_str(), 0755);   // a folder where the file should go
    record(t, {10}, 100);
    EXPECT_TRUE(t.modified);
    EXPECT_NE(t.last_error.find("game.tape"), std::string::npos);
    rmdir(d.file("game.tape").c_str());
    EXPECT_TRUE(save_tape(t, 0));
    EXPECT_FALSE(t.modified);
    EXPECT_EQ(read_file(d.file("game.tape")), tape_file(1, 100, {10}));
}

namespace {

// The test program with the keyboard plugged in; frames run as the
// emulation thread runs them (the tape's frame step, then the frame).
struct TapeProgram {
    std::unique_ptr<Emulator> e = make_emulator();
    bool loaded = false;
    TapeProgram(const std::string& saves) {
        set_save_dir(saves);
        loaded = emu_load_game(*e, (kFixtures + "tapetest.nes").c_str());
        e->input.acc.manual = ACC_KEYBOARD + 1;
        plug_in(e->input);
    }
    void frames(int n, uint8_t command = TAPE_CMD_NONE) {
        if (command) e->tape.command = command;
        for (int i = 0; i < n; i++) {
            tape_frame(e->tape, e->console.m.cycle_count);
            run_frame(e->console);
        }
    }
    // The shift that maps the pattern onto the samples, or -1.
    int pattern_shift() const {
        const uint8_t* samples = e->console.m.ram + 0x300;
        const uint8_t* pattern = nullptr;
        // The pattern sits in ROM after the code; take it from the image.
        static std::string image = read_file(kFixtures + "tapetest.nes");
        size_t at = image.find(std::string("\x00\x01\x01\x00\x00\x00\x01\x01\x01\x01\x01", 11));
        if (at == std::string::npos) return -2;
        pattern = reinterpret_cast<const uint8_t*>(image.data() + at);
        for (int k = 0; k < 256; k++) {
            bool all = true;
            for (int x = 0; x < 256 && all; x++) all = (samples[x] >> 1) == pattern[(x + k) & 255];
            if (all) return k;
        }
        return -1;
    }
};

}  // namespace

TEST(TapeProgramRun, PatternComesBackAfterRecordingAndAfterReloadingTheFile) {
    TempDir d;
    {
        TapeProgram p(d.path + "/");
        ASSERT_TRUE(p.loaded);
        p.frames(1, TAPE_CMD_RECORD);
        p.frames(40);
        p.frames(1, TAPE_CMD_REWIND);   // saves the tape
        EXPECT_GT(p.e->tape.edge_count, 100u);
        EXPECT_EQ(p.pattern_shift(), -1) << "nothing plays while recording";
        p.frames(30, TAPE_CMD_PLAY);
        EXPECT_GE(p.pattern_shift(), 0);
    }
    // Another run of the program loads the tape file and plays it.
    TapeProgram q(d.path + "/");
    ASSERT_TRUE(q.loaded);
    EXPECT_GT(q.e->tape.edge_count, 100u);
    q.frames(30, TAPE_CMD_PLAY);
    EXPECT_GE(q.pattern_shift(), 0);
}

// Time goes back during the recording, by a state load or by rewinding:
// the edges recorded after the point gone back to are dropped, so the list
// stays in order and the pattern plays back whole past that point.
TEST(TapeProgramRun, PatternComesBackAfterTimeWentBackDuringTheRecording) {
    for (bool by_rewind : {false, true}) {
        SCOPED_TRACE(by_rewind ? "rewind" : "state load");
        TempDir d;
        TapeProgram p(d.path + "/");
        ASSERT_TRUE(p.loaded);
        RewindHistory history;
        ASSERT_TRUE(rewind_allocate(history, 4));
        p.frames(1, TAPE_CMD_RECORD);
        p.frames(20);
        std::string state = state_bytes(p.e->console, *p.e->game);
        rewind_push(history, p.e->console);
        p.frames(13);   // recorded, then taken back
        if (by_rewind) {
            ASSERT_TRUE(rewind_restore(history, p.e->console, 0));
        } else {
            ASSERT_TRUE(load_state_bytes(p.e->console, *p.e->game, reinterpret_cast<const uint8_t*>(state.data()),
                                         state.size()));
        }
        p.frames(20);
        p.frames(1, TAPE_CMD_REWIND);
        for (uint32_t i = 1; i < p.e->tape.edge_count; i++)
            ASSERT_LE(p.e->tape.edges[i - 1], p.e->tape.edges[i]) << i;
        // Played from after the edges of the dropped frames would have ended.
        p.e->tape.position = 30 * 29781;
        p.frames(8, TAPE_CMD_PLAY);
        EXPECT_GE(p.pattern_shift(), 0);
    }
}

TEST(TapeProgramRun, CommittedImagesMatchTheirSource) {
    if (std::system("command -v ca65 >/dev/null 2>&1 && command -v ld65 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "cc65 is not installed";
    TempDir t;
    const std::string fixtures = std::string(VELTO_SOURCE_DIR) + "/tests/fixtures/";
    for (const char* name : {"tape/tapetest", "keyboard/kbscan"}) {
        std::string cmd = "ca65 '" + fixtures + name + ".s' -o '" + t.file("t.o") + "' && ld65 -C '" + fixtures +
                          "input/padtest.cfg' '" + t.file("t.o") + "' -o '" + t.file("t.nes") + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << name;
        EXPECT_TRUE(read_file(t.file("t.nes")) == read_file(fixtures + name + ".nes"))
            << "tests/fixtures/" << name << ".nes is older than its source";
    }
}
