// MMC5 through whole programs (tests/fixtures/mmc5): the register test
// reporting through the $6000 status bytes, and a still picture built from
// the fill table, the split and 8x16 sprites whose colours show which CHR
// set drew each area. Also the two MMC5 programs of the public collection.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "core/emu_thread.h"
#include "core/frame_handoff.h"
#include "core/headless.h"
#include "frontend/paths.h"
#include "services/save_state.h"
#include "ines_file.h"

#ifndef VELTO_TESTROMS_DIR
#define VELTO_TESTROMS_DIR "../shared/testroms"
#endif

namespace {

const std::string kFixtures = std::string(VELTO_SOURCE_DIR) + "/tests/fixtures/mmc5/";

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Program {
    TempDir dir;
    std::unique_ptr<Emulator> e = make_emulator();
    bool loaded = false;
    std::string report;
    explicit Program(const std::string& path) {
        set_save_dir(dir.file("saves"));
        loaded = emu_load_game(*e, path.c_str());
    }
    void run(int frames) {
        std::FILE* out = std::tmpfile();
        run_headless_frames(*e, frames, "", TestEnvironment{}, out);
        std::rewind(out);
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, out)) > 0) report.append(buf, n);
        std::fclose(out);
    }
};

TEST(Mmc5Program, RegisterTestPasses) {
    Program p(kFixtures + "status.nes");
    ASSERT_TRUE(p.loaded);
    p.run(120);
    const uint8_t* ram = p.e->console.m.cart.prg_ram;
    ASSERT_EQ(ram[1] << 16 | ram[2] << 8 | ram[3], 0xDEB061) << p.report;
    EXPECT_EQ(ram[0], 0) << "first failed check: " << int(ram[0]);
}

// Cells of picture.nes's frame that differ from the design; the first one
// goes into `where`.
int wrong_cells(const uint16_t* cells, std::string& where) {
    int wrong = 0, first_x = -1, first_y = -1;
    for (int y = 0; y < 240; y++) {
        for (int x = 0; x < 256; x++) {
            int expected = 0x21;                                     // fill table, background set
            if (x >= 192) expected = 0x27;                           // split, its own bank
            if (x >= 40 && x < 48 && y >= 100 && y < 116) expected = 0x28;  // 8x16 sprite, sprite set
            if ((cells[y * 256 + x] & 63) != expected && wrong++ == 0) {
                first_x = x;
                first_y = y;
            }
        }
    }
    if (wrong)
        where = "first at " + std::to_string(first_x) + "," + std::to_string(first_y) + ": " +
                std::to_string(cells[first_y * 256 + first_x] & 63);
    return wrong;
}

TEST(Mmc5Program, FillSplitAndTallSpriteBanksPicture) {
    Program p(kFixtures + "picture.nes");
    ASSERT_TRUE(p.loaded);
    p.run(8);
    std::string where;
    EXPECT_EQ(wrong_cells(latest_frame(p.e->handoff), where), 0) << where;
}

// A state saved in one emulator and loaded into another (another run) shows
// the same fill table, ExRAM split and bank sets: the board's views are
// offsets into the record, not addresses of the first emulator.
TEST(Mmc5Program, StateLoadsIntoAnotherEmulator) {
    Program a(kFixtures + "picture.nes");
    Program b(kFixtures + "picture.nes");
    ASSERT_TRUE(a.loaded && b.loaded);
    a.run(6);
    std::string saved = state_bytes(a.e->console, *a.e->game);
    a.e.reset();  // the first emulator's memory is gone
    ASSERT_TRUE(load_state_bytes(b.e->console, *b.e->game, reinterpret_cast<const uint8_t*>(saved.data()),
                                 saved.size()));
    b.run(2);
    std::string where;
    EXPECT_EQ(wrong_cells(latest_frame(b.e->handoff), where), 0) << where;
}

bool have_program(const char* name) {
    std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

TEST(Mmc5Program, CommittedImagesMatchTheirSource) {
    if (!have_program("ca65") || !have_program("ld65")) GTEST_SKIP() << "cc65 is not installed";
    TempDir t;
    for (const char* name : {"status", "picture"}) {
        std::string obj = t.file(std::string(name) + ".o"), img = t.file(std::string(name) + ".nes");
        std::string cmd = "ca65 '" + kFixtures + name + ".s' -o '" + obj + "' && ld65 -C '" + kFixtures +
                          "mmc5.cfg' '" + obj + "' -o '" + img + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << name;
        EXPECT_TRUE(read_file(img) == read_file(kFixtures + name + ".nes"))
            << "tests/fixtures/mmc5/" << name << ".nes is older than " << name << ".s";
    }
}

// The public MMC5 programs draw their screens without jamming the CPU.
TEST(Mmc5Program, PublicTestProgramsRun) {
    int ran = 0;
    for (const char* rom : {"mmc5test/mmc5test.nes", "mmc5test_v2/mmc5test.nes"}) {
        std::string path = std::string(VELTO_TESTROMS_DIR) + "/" + rom;
        if (!std::ifstream(path)) continue;
        Program p(path);
        ASSERT_TRUE(p.loaded) << rom;
        p.run(120);
        EXPECT_NE(p.report.find("health: jam=0"), std::string::npos) << rom << "\n" << p.report;
        ran++;
    }
    if (ran == 0) GTEST_SKIP() << "the public test programs are not in " << VELTO_TESTROMS_DIR;
}

}  // namespace
