// The --test runner: status protocol, reset requests, jam report, health
// line, screen-text judge and the picture and sound dumps, on small test
// programs assembled here and loaded through the real loader.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/emu_thread.h"
#include "core/headless.h"
#include "frontend/paths.h"
#include "ines_file.h"
#include "video/palette.h"

namespace {

constexpr uint8_t kCounter = 0x10;  // zero-page frame counter kept by the NMI handler

// reset: SEI CLD LDX #$FF TXS, then the caller's body; nmi: INC counter, RTI.
Asm program_start() {
    Asm a;
    // init() emits the SEI CLD LDX #$FF TXS prologue right at the reset label, so anything the
    // caller appends runs with interrupts masked, decimal mode off and the stack pointer at $FF.
    a.label("reset").init();
    return a;
}
// The label must be "nmi" so that bank() points the NMI vector here; if it is absent, the vector
// falls back to the reset label.
Asm& nmi_counter(Asm& a) { return a.label("nmi").inc_zp(kCounter).op({0x40}); }
Asm& wait_frames(Asm& a, uint8_t n, const std::string& name) {
    // Bit 7 of $2000 turns on the NMI at each vertical blank. The loop then spins until the
    // counter equals n exactly (CMP/BNE), so it needs the nmi_counter handler assembled into the
    // same program.
    a.lda_imm(0x80).sta_abs(0x2000);  // NMI on
    return a.label(name).lda_zp(kCounter).cmp_imm(n).bne(name);
}

struct Game {
    // dir is declared before e, so the emulator is destroyed first and the folder and its saves
    // outlive it.
    TempDir dir;
    std::unique_ptr<Emulator> e = make_emulator();
    bool loaded = false;
    explicit Game(Asm& a, uint8_t flags6 = 0) {
        set_save_dir(dir.file("saves"));
        std::string path = dir.file("test.nes");
        // With &&, a failed write skips the load. loaded is true only when both the file was
        // written and emu_load_game accepted it.
        loaded = write_ines(path, a.bank(), flags6) && emu_load_game(*e, path.c_str());
    }
};

struct Report {
    int status;
    std::string text;
};

// The runner writes into an anonymous temporary file. That file is rewound and read back in 4 KB
// chunks, so a test can search everything it printed as one string. An empty picture path asks for
// no picture.
Report run(Emulator& e, int frames, const TestEnvironment& env, const std::string& picture = "") {
    std::FILE* out = std::tmpfile();
    int status = run_headless_frames(e, frames, picture, env, out);
    std::rewind(out);
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, out)) > 0) text.append(buf, n);
    std::fclose(out);
    return Report{status, text};
}

// Frames a fresh copy of the game runs until `done` holds (the reference
// for the runner's own counting).
template <typename Done>
int frames_until(Asm& a, Done done, int limit = 2000) {
    // A separate Game built from the same Asm gives a count that starts from power-on and does not
    // depend on the run under test. Frames count from 1, and -1 means done never held within
    // limit.
    Game g(a);
    for (int i = 1; i <= limit; i++) {
        run_frame(g.e->console);
        if (done(g.e->console)) return i;
    }
    return -1;
}

std::string line_with(const std::string& text, const std::string& start) {
    size_t at = text.find(start);
    if (at == std::string::npos) return "";
    // When no newline follows, find gives npos and substr takes the rest of the text. The newline
    // itself is never included.
    return text.substr(at, text.find('\n', at) - at);
}

}  // namespace

TEST(Headless, ResultStopsTheRunFiveFramesLater) {
    struct Case {
        uint8_t result;
        const char* text;
    };
    // $00 and $03 give one passing and one failing result. Each program marks itself running ($80
    // plus the signature), waits 200 frames, writes its text at $6004 and then writes the result
    // to $6000.
    for (const Case& k : {Case{0x00, "ok"}, Case{0x03, "bad"}}) {
        Asm a = program_start();
        a.lda_imm(0x80).sta_abs(0x6000).signature();
        wait_frames(a, 200, "wait").text_at(0x6004, k.text).lda_imm(k.result).sta_abs(0x6000).label("end").jmp("end");
        nmi_counter(a);
        // The reference frame is the first one in which $6000 drops below $80. The runner must
        // report that frame plus five.
        int done = frames_until(a, [](Console& c) { return c.links.prg_ram_window[0] < 0x80; });
        // This checks that the reference really waited through the 200-frame loop and did not stop
        // early.
        ASSERT_GT(done, 195);
        Game g(a);
        ASSERT_TRUE(g.loaded);
        Report r = run(*g.e, 1000, TestEnvironment{});
        EXPECT_EQ(r.status, k.result);
        EXPECT_NE(r.text.find("VeltoNES: ran " + std::to_string(done + 5) + " frames headless\n"), std::string::npos)
            << r.text;
        char expected[64];
        // For example, result $03 with text "bad" must appear as "status=$03\nbad\n".
        std::snprintf(expected, sizeof expected, "status=$%02X\n%s\n", k.result, k.text);
        EXPECT_NE(r.text.find(expected), std::string::npos) << r.text;
        EXPECT_EQ(line_with(r.text, "health:"), "health: jam=0 changes=1 colors=1");
    }
}

TEST(Headless, FramesLimitAndRunningStatus) {
    Asm a = program_start();
    // No result is ever written, so $6000 stays $80. The run ends only at the 30-frame limit, and
    // the runner returns $80 as its status.
    a.lda_imm(0x80).sta_abs(0x6000).signature().text_at(0x6004, "running").label("end").jmp("end");
    Game g(a);
    ASSERT_TRUE(g.loaded);
    Report r = run(*g.e, 30, TestEnvironment{});
    EXPECT_EQ(r.status, 0x80);
    EXPECT_NE(r.text.find("VeltoNES: ran 30 frames headless\n"), std::string::npos);
    EXPECT_NE(r.text.find("status=$80\nrunning\n"), std::string::npos);
}

TEST(Headless, ResetRequestIsAnsweredAfterTenFrames) {
    // First start: ask for the reset. After it ($6000 reads $80): pass.
    Asm a = program_start();
    // The after-reset path is taken only when $6000 reads $80 and the signature byte $DE is at
    // $6001. Any other values branch to first.
    a.lda_abs(0x6000).cmp_imm(0x80).bne("first");
    a.lda_abs(0x6001).cmp_imm(0xDE).bne("first");
    a.text_at(0x6004, "after reset").lda_imm(0).sta_abs(0x6000).label("done").jmp("done");
    // $81 is written as the reset request. The program then spins forever, so only the runner's
    // reset can move it on.
    a.label("first").signature().lda_imm(0x81).sta_abs(0x6000).label("wait").jmp("wait");
    Game g(a);
    ASSERT_TRUE(g.loaded);
    Report r = run(*g.e, 100, TestEnvironment{});
    EXPECT_EQ(r.status, 0);
    // Seen after frame 1, reset after frame 10, result in frame 11, five more frames.
    EXPECT_NE(r.text.find("VeltoNES: ran 16 frames headless\n"), std::string::npos) << r.text;
    EXPECT_NE(r.text.find("status=$00\nafter reset\n"), std::string::npos) << r.text;
}

TEST(Headless, JamReportAndTrace) {
    Asm a = program_start();
    wait_frames(a, 17, "wait");
    // jam_at is the address of the $02 byte, a 6502 opcode that halts the CPU.
    uint16_t jam_at = a.here();
    a.op({0x02});
    nmi_counter(a);
    // frames_until counts 1-based, and the runner's "first jam in frame" line names one less than
    // that count.
    int jam_frame = frames_until(a, [](Console& c) { return c.diag.jammed; }) - 1;
    // Waiting for 17 frames ensures the jam comes after the program has really been running for a
    // while.
    ASSERT_GE(jam_frame, 15);
    for (bool trace : {false, true}) {
        Game g(a);
        ASSERT_TRUE(g.loaded);
        TestEnvironment env;
        env.jam_trace = trace;
        Report r = run(*g.e, 40, env);
        EXPECT_NE(r.text.find("health: jam=1 "), std::string::npos) << r.text;
        EXPECT_NE(r.text.find("first jam in frame " + std::to_string(jam_frame) + "\n"), std::string::npos) << r.text;
        // The line right after the "first jam" report is either the trace or, without tracing, the
        // status line.
        size_t after_jam_line = r.text.find('\n', r.text.find("first jam")) + 1;
        std::string next = r.text.substr(after_jam_line, r.text.find('\n', after_jam_line) - after_jam_line);
        if (!trace) {
            // An rfind at position 0 is a starts-with test.
            EXPECT_EQ(next.rfind("status", 0), 0u) << next;
            continue;
        }
        // The trace is a single line holding 64 entries of 8 characters each, 512 characters in
        // all.
        ASSERT_EQ(next.size(), 64u * 8) << next;
        char last[16];
        // The newest entry must be the jam address holding the byte $02.
        std::snprintf(last, sizeof last, " %04X:02", jam_at);
        EXPECT_EQ(next.substr(next.size() - 8), last);
        // Each entry is " AAAA:BB" with the byte now at that address; the
        // earlier ones are the waiting loop or the interrupt handler.
        for (size_t i = 0; i < 64; i++) {
            std::string entry = next.substr(i * 8, 8);
            EXPECT_EQ(entry[0], ' ');
            EXPECT_EQ(entry[5], ':');
            unsigned address = std::stoul(entry.substr(1, 4), nullptr, 16);
            // All the code sits from $C000 upward, and the NMI handler follows the jam byte (INC
            // zp at jam_at+1, RTI at jam_at+3), so jam_at+4 bounds every address.
            EXPECT_GE(address, 0xC000u) << entry;
            EXPECT_LE(address, jam_at + 4u) << entry;
        }
    }
}

TEST(Headless, ScreenTextJudge) {
    struct Case {
        const char* text;
        int status;
        const char* verdict;
    };
    // A text with both words counts as a failure, and a text with neither gives status 0 without
    // any screen-text verdict.
    for (const Case& k : {Case{"Passed", 0, "status=$00 (from screen text)\n"},
                          Case{"FAILED", 1, "status=$01 (from screen text)\n"},
                          Case{"PASSED  Failed", 1, "status=$01 (from screen text)\n"},
                          Case{"Working", 0, nullptr}}) {
        Asm a = program_start();
        // Line 3, column 2 of the first nametable.
        a.lda_abs(0x2002).lda_imm(0x20).sta_abs(0x2006).lda_imm(0x62).sta_abs(0x2006);
        // Each character's ASCII code is stored as a tile number, and screen_text reads tile
        // numbers back as characters.
        for (const char* p = k.text; *p; p++) a.lda_imm(uint8_t(*p)).sta_abs(0x2007);
        // Two zero writes to $2005 set the scroll back to 0,0 after the $2006 writes.
        a.lda_imm(0).sta_abs(0x2005).sta_abs(0x2005).label("end").jmp("end");
        Game g(a);
        ASSERT_TRUE(g.loaded);
        Report r = run(*g.e, 10, TestEnvironment{});
        EXPECT_EQ(r.status, k.status) << k.text;
        // Without the signature, the screen text is echoed after the status line, indented by two
        // spaces.
        EXPECT_NE(r.text.find(std::string("status: no $6000 test signature\n  ") + k.text + "\n"), std::string::npos)
            << r.text;
        if (k.verdict)
            EXPECT_NE(r.text.find(k.verdict), std::string::npos) << r.text;
        else
            EXPECT_EQ(r.text.find("(from screen text)"), std::string::npos) << r.text;
    }
}

TEST(Headless, ScreenTextRows) {
    Asm a = program_start();
    a.label("end").jmp("end");
    Game g(a, 0x01);  // vertical mirroring: pages 0 and 1 differ
    ASSERT_TRUE(g.loaded);
    Console& c = g.e->console;
    ASSERT_NE(c.links.nametable[0], c.links.nametable[1]);
    // All four pages are cleared to spaces over their 960 tile bytes (32 x 30), leaving the
    // attribute bytes alone.
    for (int page = 0; page < 4; page++)
        for (int i = 0; i < 960; i++) c.links.nametable[page][i] = 0x20;
    auto put = [&](int page, int row, int col, const char* s) {
        for (int i = 0; s[i]; i++) c.links.nametable[page][row * 32 + col + i] = uint8_t(s[i]);
    };
    put(0, 2, 0, "top");
    // The string is split so that \x01 does not absorb the b as a hex digit. In the expected text,
    // byte $01 shows as a space and the trailing spaces are dropped.
    put(0, 7, 3, "a\x01" "b   ");
    // Row 29, column 31 is the last tile, at index 959.
    put(0, 29, 31, "~");
    put(1, 0, 0, "other page");
    // Rows with nothing on them are left out, even between filled rows, while leading spaces on a
    // row are kept.
    EXPECT_EQ(screen_text(c), std::string("top\n   a b\n") + std::string(31, ' ') + "~\n");
    c.m.ppu.ctrl = 0x01;  // ctrl bits 0-1 pick the page
    EXPECT_EQ(screen_text(c), "other page\n");
    // Under vertical mirroring, page 2 is the same memory as page 0.
    c.m.ppu.ctrl = 0x02;  // the page below mirrors page 0
    EXPECT_EQ(screen_text(c), std::string("top\n   a b\n") + std::string(31, ' ') + "~\n");
}

TEST(Headless, TextIsTerminatedInACopy) {
    Asm a = program_start();
    a.signature().lda_imm(0).sta_abs(0x6000).label("end").jmp("end");
    Game g(a);
    ASSERT_TRUE(g.loaded);
    uint8_t* ram = g.e->console.links.prg_ram_window;
    // Every byte from $6004 to $7FFF is 'A', so there is no zero terminator inside the window.
    for (int i = 4; i < 0x2000; i++) ram[i] = 'A';
    Report r = run(*g.e, 20, TestEnvironment{});
    EXPECT_EQ(r.status, 0);
    // That is 8187 characters: one fewer than the 8188 bytes from offset 4 to $1FFF, because the
    // last place holds the terminator.
    EXPECT_NE(r.text.find("status=$00\n" + std::string(0x2000 - 5, 'A') + "\n"), std::string::npos);
    // The last byte of the window is still 'A', so the terminator went into a copy and the game's
    // RAM was left untouched.
    EXPECT_EQ(ram[0x1FFF], 'A');
}

TEST(Headless, RamDumpListsWorkRam) {
    Asm a = program_start();
    a.lda_imm(0xAB).sta_abs(0x0123).lda_imm(0x5C).sta_abs(0x07FF).label("end").jmp("end");
    Game g(a);
    ASSERT_TRUE(g.loaded);
    TestEnvironment env;
    env.ram_dump = true;
    Report r = run(*g.e, 3, env);
    std::string row = line_with(r.text, "ram 0120:");
    // A row is "ram 0120:" followed by 32 entries of " XX".
    ASSERT_EQ(row.size(), std::string("ram 0120:").size() + 32 * 3) << r.text;
    // The first four entries are $0120 to $0123, and only $0123 holds $AB.
    EXPECT_EQ(row.substr(9, 12), " 00 00 00 AB");
    // Offset 9 + 31*3 is the last entry of the row, address $07FF.
    EXPECT_EQ(line_with(r.text, "ram 07E0:").substr(9 + 31 * 3), " 5C");
    // A later run on the same emulator without ram_dump prints no rows.
    EXPECT_EQ(line_with(run(*g.e, 1, TestEnvironment{}).text, "ram 0000:"), "") << "only on request";
}

TEST(Headless, AutostartPresses) {
    struct Case {
        int frame;
        char kind;
        bool twice, vs;
        uint8_t buttons;
    };
    // In this table, kind '1' holds 8 in frames 100 to 105 and again at 220, while kind '2' gives
    // 1 at 220 and 8 at 340. With vs, frame 100 gives 4. With twice, there is a press at 340 but
    // none at 460, where a single-start run does press.
    const Case cases[] = {
        {99, '1', false, false, 0},    {100, '1', false, false, 8}, {105, '1', false, false, 8},
        {106, '1', false, false, 0},   {220, '1', false, false, 8}, {220, '2', false, false, 1},
        {340, '2', false, false, 8},   {100, '1', false, true, 4},  {220, '1', false, true, 8},
        {220, '2', false, true, 1},    {340, '1', true, false, 8},  {460, '1', true, false, 0},
        {460, '1', false, false, 8},
    };
    for (const Case& k : cases)
        EXPECT_EQ(autostart_buttons(k.frame, k.kind, k.twice, k.vs), k.buttons) << k.frame << " " << k.kind;
    // Pressed once: the first press only.
    EXPECT_EQ(autostart_buttons(103, '1', false, false, true), 8);
    EXPECT_EQ(autostart_buttons(220, '1', false, false, true), 0);
    EXPECT_EQ(autostart_buttons(340, '2', false, false, true), 0);

    Asm a = program_start();
    a.label("end").jmp("end");
    Game g(a);
    ASSERT_TRUE(g.loaded);
    TestEnvironment env;
    env.autostart = '1';
    // 106 frames end on frame 105, the last one of the first press.
    run(*g.e, 106, env);  // frame 105 holds Start
    EXPECT_EQ(g.e->input.pad[0].load(), 8);
    // With 107 frames the run goes past the first press, and the pad reads 0 again.
    run(*g.e, 107, env);
    EXPECT_EQ(g.e->input.pad[0].load(), 0);
}

TEST(Headless, PictureDump) {
    Asm a = program_start();
    // Backdrop colour $16, rendering off: the whole picture shows it.
    a.lda_abs(0x2002).lda_imm(0x3F).sta_abs(0x2006).lda_imm(0x00).sta_abs(0x2006).lda_imm(0x16).sta_abs(0x2007);
    a.lda_imm(0).sta_abs(0x2006).sta_abs(0x2006);  // the address off the palette
    a.label("end").jmp("end");
    Game g(a);
    ASSERT_TRUE(g.loaded);
    std::string path = g.dir.file("shot.ppm");
    run(*g.e, 5, TestEnvironment{}, path);
    std::ifstream in(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The P6 header "P6\n256 240\n255\n" is 15 bytes long. It is followed by 3 bytes of RGB for
    // each of the 256 x 240 pixels.
    ASSERT_EQ(data.size(), 15u + 256 * 240 * 3);
    EXPECT_EQ(data.substr(0, 15), "P6\n256 240\n255\n");
    const uint16_t* cells = latest_frame(g.e->handoff);
    // These are samples at the first pixel, one in the middle and the last pixel (256*240 - 1).
    for (int i : {0, 1000, 61439}) {
        uint32_t argb = colour_table().at(cells[i]);
        // Bits 16-23 of the ARGB value are red, bits 8-15 are green and bits 0-7 are blue.
        EXPECT_EQ(uint8_t(data[15 + i * 3]), uint8_t(argb >> 16));
        EXPECT_EQ(uint8_t(data[15 + i * 3 + 1]), uint8_t(argb >> 8));
        EXPECT_EQ(uint8_t(data[15 + i * 3 + 2]), uint8_t(argb));
    }
    // The low 6 bits of a cell are the palette index.
    EXPECT_EQ(cells[1000] & 63, 0x16);
}

TEST(Headless, AudioDumpFollowsTheGameSpeed) {
    Asm a = program_start();
    a.label("end").jmp("end");
    for (int speed : {100, 200}) {
        Game g(a);
        ASSERT_TRUE(g.loaded);
        emu_set_game_speed(*g.e, speed);
        TestEnvironment env;
        env.audio_dump = g.dir.file("sound.raw");
        run(*g.e, 120, env);
        std::ifstream in(env.audio_dump, std::ios::binary | std::ios::ate);
        double bytes = static_cast<double>(in.tellg());
        // 120 NTSC frames are 1.9967 s of console time.
        double expected = 2 * 48000.0 * 100 / speed * 120 * 16639267e-9;
        EXPECT_NEAR(bytes, expected, expected * 0.02) << speed;
        // An odd size would mean a torn 16-bit sample.
        EXPECT_EQ(static_cast<long>(bytes) % 2, 0);
    }
}

TEST(Headless, TraceOfOneFrame) {
    Asm a = program_start();
    a.label("end").jmp("end");
    // -1 turns tracing off, and 2 traces that one frame.
    for (int trace_frame : {-1, 2}) {
        Game g(a);
        ASSERT_TRUE(g.loaded);
        TestEnvironment env;
        env.trace_frame = trace_frame;
        testing::internal::CaptureStdout();
        run(*g.e, 4, env);
        std::string out = testing::internal::GetCapturedStdout();
        std::istringstream lines(out);
        std::string line;
        int traced = 0;
        while (std::getline(lines, line))
            if (line.rfind("C", 0) == 0 && line.find(" A:") == 4) traced++;
        if (trace_frame < 0)
            EXPECT_EQ(traced, 0);
        else
            EXPECT_GT(traced, 1000);  // a frame of JMP loops: about 29780 / 3 instructions
        // trace_enabled must be back at 0 after the run, so tracing does not carry on past the
        // traced frame.
        EXPECT_EQ(g.e->console.m.trace_enabled, 0);
    }
}

TEST(Headless, HashAndColourCount) {
    auto picture = std::make_unique<FramePicture>();
    EXPECT_EQ(distinct_colours(picture->cells), 1);
    // The hash is taken before the change; restoring the cells must give the same hash back, so it
    // depends only on the cell values.
    uint64_t zero = picture_hash(picture->cells);
    picture->cells[5] = 0x16;
    picture->cells[6] = 0x216;  // bits above 8 are not part of the colour
    picture->cells[7] = 0x1D6;
    EXPECT_EQ(distinct_colours(picture->cells), 3);
    EXPECT_NE(picture_hash(picture->cells), zero);
    picture->cells[5] = 0;
    picture->cells[6] = 0;
    picture->cells[7] = 0;
    EXPECT_EQ(picture_hash(picture->cells), zero);
}

TEST(Headless, EnvironmentVariables) {
    setenv("VELTO_RAMFILL", "300x", 1);
    setenv("VELTO_AUTOSTART", "2", 1);
    setenv("VELTO_TRACE_FRAME", "12abc", 1);
    setenv("VELTO_FAST", "10", 1);
    setenv("VELTO_MAPLOG", "2", 1);
    unsetenv("VELTO_JAMTRACE");
    unsetenv("VELTO_AUDIO_DUMP");
    unsetenv("VELTO_AUTOSTART_TWICE");
    TestEnvironment t = read_test_environment();
    // "300x" is read as its leading number 300 and kept as its low byte, 44.
    EXPECT_EQ(t.ram_fill, 300 & 0xFF);
    EXPECT_EQ(t.autostart, '2');
    // Leading digits are read and the rest is ignored: "12abc" gives 12 and "x" gives 0.
    EXPECT_EQ(t.trace_frame, 12);
    // Any nonzero value gives 1, "0" gives 0, and an unset variable gives -1.
    EXPECT_EQ(t.fast, 1);
    EXPECT_EQ(t.mapper_log, 2);
    EXPECT_FALSE(t.jam_trace);
    EXPECT_TRUE(t.audio_dump.empty());
    setenv("VELTO_FAST", "0", 1);
    setenv("VELTO_TRACE_FRAME", "x", 1);
    t = read_test_environment();
    EXPECT_EQ(t.fast, 0);
    EXPECT_EQ(t.trace_frame, 0);
    // setenv changes the whole process environment, so the variables are removed again for later
    // tests.
    for (const char* v : {"VELTO_RAMFILL", "VELTO_AUTOSTART", "VELTO_TRACE_FRAME", "VELTO_FAST", "VELTO_MAPLOG"})
        unsetenv(v);
    t = read_test_environment();
    EXPECT_EQ(t.ram_fill, -1);
    EXPECT_EQ(t.autostart, 0);
    EXPECT_EQ(t.fast, -1);
}

TEST(Headless, RunAheadShowsLaterFrames) {
    // Each vertical blank sets the backdrop to the frame counter's colour.
    Asm a = program_start();
    // The main program only enables the NMI and spins, so each frame's picture is set entirely by
    // the handler.
    a.lda_imm(0x80).sta_abs(0x2000).label("end").jmp("end");
    // The handler bumps the counter and points VRAM at $3F00, the backdrop entry.
    a.label("nmi").inc_zp(kCounter).lda_abs(0x2002).lda_imm(0x3F).sta_abs(0x2006).lda_imm(0).sta_abs(0x2006);
    // It writes the counter, masked to a palette index 0-63, as the backdrop colour.
    a.lda_zp(kCounter).op({0x29, 0x3F}).sta_abs(0x2007);  // AND #$3F
    // The VRAM address is moved off the palette before RTI.
    a.lda_imm(0).sta_abs(0x2006).sta_abs(0x2006).op({0x40});
    TempDir dir;
    std::string game = dir.file("ahead.nes");
    ASSERT_TRUE(write_ines(game, a.bank()));
    auto colour_of = [&](int run_ahead) {
        HeadlessOptions o;
        o.run_ahead = run_ahead;
        std::string picture = dir.file("ahead" + std::to_string(run_ahead) + ".ppm");
        testing::internal::CaptureStdout();
        // This uses the full path from the file on disk, running 20 frames and printing its report
        // to stdout.
        int status = run_headless_test(game, 20, picture, o);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 0);
        EXPECT_NE(out.find("VeltoNES: ran 20 frames headless\n"), std::string::npos) << out;
        std::ifstream in(picture, std::ios::binary);
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(data.size(), 15u + 256 * 240 * 3);
        // The colour is read from the first pixel's RGB bytes, right after the 15-byte header.
        uint32_t rgb = data.size() > 18 ? (uint8_t(data[15]) << 16 | uint8_t(data[16]) << 8 | uint8_t(data[17])) : 0;
        for (int c = 0; c < 64; c++)
            if ((colour_table().at(c) & 0xFFFFFF) == rgb && kPalettes[0][c] != 0) return c;
        return -1;
    };
    int plain = colour_of(0);
    ASSERT_GE(plain, 0);
    // Running two frames ahead shows a picture in which the counter, and so the colour, is 2
    // higher, wrapping at 64.
    EXPECT_EQ(colour_of(2), (plain + 2) & 63);
}
