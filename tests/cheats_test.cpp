// Cheat codes, the cheat list, holds, ROM patches, the cheat file and the
// engine settings file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "cart/board.h"
#include "core/bus.h"
#include "frontend/paths.h"
#include "services/cheats.h"
#include "test_machine.h"

namespace fs = std::filesystem;

namespace {

// One decode case. The fields after ok matter only when ok is true, and compare is 0xFFFF in every
// row without a "?" part.
struct CodeCase {
    const char* text;
    bool disk;
    bool ok;
    int kind = 0, size = 0, bank = 0;
    uint32_t address = 0;
    int value = 0, compare = 0;
    const char* canonical = "";
};

// disk is passed on to parse_cheat: with it, R:8000 is accepted while R:E000 is still refused. In
// the accepted rows, R codes give kind 1, W codes kind 2, P codes kind 4 and P codes with a bank
// kind 5. "8123:05" becomes a P code and "0123-05" an R code.
const CodeCase kCodes[] = {
    {"R:0300=05", false, true, 1, 1, 0, 0x0300, 0x05, 0xFFFF, "R:0300=05"},
    {"r 0300 05", false, true, 1, 1, 0, 0x0300, 0x05, 0xFFFF, "R:0300=05"},
    {"R:07FE=1234", false, true, 1, 2, 0, 0x07FE, 0x1234, 0xFFFF, "R:07FE=1234"},
    {"R:6010=7F", false, true, 1, 1, 0, 0x6010, 0x7F, 0xFFFF, "R:6010=7F"},
    {"R:2000=05", false, false},
    {"R:8000=05", false, false},
    {"R:8000=05", true, true, 1, 1, 0, 0x8000, 0x05, 0xFFFF, "R:8000=05"},
    {"R:E000=05", true, false},
    {"R:0300=5", false, false},
    {"R:0300=123", false, false},
    {"R:030=05", false, false},
    {"P:8123=EA", false, true, 4, 1, 0, 0x8123, 0xEA, 0xFFFF, "P:8123=EA"},
    {"P:C000=A9?AD", false, true, 4, 1, 0, 0xC000, 0xA9, 0xAD, "P:C000=A9?AD"},
    {"P3:A000=01", false, true, 5, 1, 3, 0xA000, 0x01, 0xFFFF, "P3:A000=01"},
    {"P1F:A000=01?02", false, true, 5, 1, 0x1F, 0xA000, 0x01, 0x02, "P1F:A000=01?02"},
    {"P100:A000=01", false, false},  // a bank above FF is refused, not cut
    {"P:8000=0102", false, false},   // patches are one byte
    {"P:7FFF=01", false, false},
    {"P:8000=01?2", false, false},
    {"W1:6000=01", false, true, 2, 1, 1, 0x6000, 0x01, 0xFFFF, "W1:6000=01"},
    {"w3:7fff=abcd", false, true, 2, 2, 3, 0x7FFF, 0xABCD, 0xFFFF, "W3:7FFF=ABCD"},
    {"W4:6000=01", false, false},    // bank above 3
    {"W1:5000=01", false, false},
    {"G1:6000=01", false, false},
    {"8123:05", false, true, 4, 1, 0, 0x8123, 0x05, 0xFFFF, "P:8123=05"},
    {"0123-05", false, true, 1, 1, 0, 0x0123, 0x05, 0xFFFF, "R:0123=05"},
    {"4000:05", false, false},
    {"SXIOPO", false, true, 4, 1, 0, 0x91D9, 0xAD, 0xFFFF, "P:91D9=AD"},
    {"sxi-opo", false, true, 4, 1, 0, 0x91D9, 0xAD, 0xFFFF, "P:91D9=AD"},
    {"ZEXPYGLA", false, true, 4, 1, 0, 0x94A7, 0x02, 0x03, "P:94A7=02?03"},
    {"SXIOP", false, false},
    {"SXIOPOA", false, false},
    {"ZEXPYGLAA", false, false},
    {"SXIOPB", false, false},
    {"", false, false},
    {"   ", false, false},
};

class CheatEngineTest : public ::testing::Test {
protected:
    fs::path dir;
    TestMachine t{32, 8, 0};
    CheatEngine& e = cheat_engine();

    void SetUp() override {
        dir = fs::temp_directory_path() / ("velto_cheats_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        set_save_dir(dir.string());
        t.cart.game_path = (dir / "game.nes").string();
        t.cart.save_ram_size = 8192;
        // Each PRG byte holds the number of its 8 KB bank (i / 0x2000), so a read shows which bank
        // is mapped: $A001 reads 1, $E001 reads 3.
        for (uint32_t i = 0; i < t.cart.prg_size; i++) t.cart.image[t.cart.prg_offset + i] = static_cast<uint8_t>(i / 0x2000);
        t.power();
        install_cheats(t.c);
        // An empty code list with -1, -1 is taken before load_cheats, so no codes from an earlier
        // test's command line join this game's list.
        cheats_take_command_line(e, {}, -1, -1);
        {
            // cheats_on is changed only while holding e.lock, the mutex that guards the engine's
            // state.
            std::lock_guard<std::mutex> guard(e.lock);
            e.cheats_on = true;
        }
        load_cheats(e, t.c, t.cart);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The cheat file takes the game's name with .cht, in a cheats folder under the save folder.
    std::string cht() const { return (dir / "cheats" / "game.cht").string(); }
    static std::string read(const std::string& p) {
        std::ifstream f(p);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // Changes the switch under the lock and increments generation with it. The tests then call
    // apply_ram_cheats to see the change take effect.
    void switch_on(bool on) {
        std::lock_guard<std::mutex> guard(e.lock);
        e.cheats_on = on;
        e.generation++;
    }
};

}  // namespace

// Each row is parsed with its disk flag. A refused row checks only that. An accepted row is
// compared field by field, formatted, and its canonical text parsed again to the same kind,
// address, value and compare.
TEST(CheatCodes, DecodeTable) {
    for (const CodeCase& k : kCodes) {
        SCOPED_TRACE(k.text);
        Cheat c{};
        bool ok = parse_cheat(k.text, c, k.disk);
        ASSERT_EQ(ok, k.ok);
        if (!ok) continue;
        EXPECT_EQ(c.kind, k.kind);
        EXPECT_EQ(c.size, k.size);
        EXPECT_EQ(c.bank, k.bank);
        EXPECT_EQ(c.address, k.address);
        EXPECT_EQ(c.value, k.value);
        EXPECT_EQ(c.compare, k.compare);
        format_cheat(c);
        EXPECT_STREQ(c.code, k.canonical);
        // The canonical code reads back to the same record.
        Cheat again{};
        ASSERT_TRUE(parse_cheat(c.code, again, k.disk));
        EXPECT_EQ(again.address, c.address);
        EXPECT_EQ(again.value, c.value);
        EXPECT_EQ(again.compare, c.compare);
        EXPECT_EQ(again.kind, c.kind);
    }
}

TEST_F(CheatEngineTest, HoldsAreWrittenBeforeEveryFrameOnlyWithTheSwitchOn) {
    ASSERT_GE(add_cheat(e, "R:0300=05", "", true), 0);
    ASSERT_GE(add_cheat(e, "R:07FF=3412", "", true), 0);  // high byte to $0800, a mirror of $0000
    ASSERT_GE(add_cheat(e, "R:1FFF=BBCC", "", true), 0);  // high byte to $2000: not RAM
    ASSERT_GE(add_cheat(e, "R:0301=09", "", false), 0);
    ASSERT_GE(add_cheat(e, "W1:6004=77", "", true), 0);
    ASSERT_GE(add_cheat(e, "R:6002=66", "", true), 0);
    // ram[0] starts at 0xAA so the checks can show that the high byte of the $07FF hold reached
    // it.
    t.c.m.ram[0x300] = 0;
    t.c.m.ram[0x301] = 0;
    t.c.m.ram[0] = 0xAA;
    apply_ram_cheats(e, t.c);
    EXPECT_EQ(t.c.m.ram[0x300], 0x05);
    EXPECT_EQ(t.c.m.ram[0x7FF], 0xCC);  // $1FFF mirrors $07FF and comes later in the list
    // 0x34 is the high byte of 0x3412, written one byte past $07FF, at $0800, which mirrors $0000.
    EXPECT_EQ(t.c.m.ram[0], 0x34);
    // The $0301 code is switched off, so that byte keeps its 0.
    EXPECT_EQ(t.c.m.ram[0x301], 0);
    // W1 puts $6004 in bank 1: index 1 * 0x2000 + 4 = 0x2004.
    EXPECT_EQ(t.c.m.cart.prg_ram[0x2004], 0x77);
    // A plain R code at $6002 is written through prg_ram_window at offset 2.
    EXPECT_EQ(t.c.links.prg_ram_window[2], 0x66);

    switch_on(false);
    t.c.m.ram[0x300] = 1;
    // With the switch off the hold is skipped, and the 1 written just before stays.
    apply_ram_cheats(e, t.c);
    EXPECT_EQ(t.c.m.ram[0x300], 1);
    EXPECT_EQ(copy_cheat_list(e).items[0].enabled, 1);  // the marks stay
    EXPECT_EQ(copy_cheat_list(e).items[3].enabled, 0);
}

TEST_F(CheatEngineTest, HoldAt6000NeverWritesIntoTheGameImage) {
    ASSERT_GE(add_cheat(e, "R:6000=5A", "", true), 0);
    // Pointing the window at the start of PRG in the image and relinking makes $6000 show ROM. The
    // hold must then leave the image exactly as it was.
    set_prg_ram_window(t.c, t.cart.prg_offset);  // the window shows PRG ROM
    relink(t.c);
    std::vector<uint8_t> before = t.cart.image;
    apply_ram_cheats(e, t.c);
    EXPECT_EQ(t.cart.image, before);
}

TEST_F(CheatEngineTest, RomPatchesApplyOnReadsWithCompareAndBank) {
    EXPECT_EQ(t.c.rom_patch, nullptr);  // no patch: the read path is untouched
    ASSERT_GE(add_cheat(e, "P:8123=EA", "", true), 0);
    ASSERT_GE(add_cheat(e, "P:A001=11?07", "", true), 0);   // ROM holds 1 there: no match
    ASSERT_GE(add_cheat(e, "P:A002=22?01", "", true), 0);
    ASSERT_GE(add_cheat(e, "P3:E000=33", "", true), 0);     // bank 3 shows at $E000
    ASSERT_GE(add_cheat(e, "P2:E001=44", "", true), 0);     // bank 2 does not
    apply_ram_cheats(e, t.c);
    ASSERT_NE(t.c.rom_patch, nullptr);
    // One bit per 4 KB page that holds an enabled patch, found by address >> 12: $8123 gives 8,
    // $A001 and $A002 give 10, $E000 and $E001 give 14. Patches whose compare or bank does not
    // match still mark their page.
    EXPECT_EQ(e.rom_patch_pages, (1u << 8) | (1u << 10) | (1u << 14));
    EXPECT_EQ(cpu_read(t.c, 0x8123), 0xEA);
    // The byte after a patch reads the ROM's own value, bank number 0.
    EXPECT_EQ(cpu_read(t.c, 0x8124), 0x00);
    // Compare 07 differs from the ROM's 1, so that patch is not applied.
    EXPECT_EQ(cpu_read(t.c, 0xA001), 0x01);
    // Compare 01 matches the ROM, so 22 comes back.
    EXPECT_EQ(cpu_read(t.c, 0xA002), 0x22);
    EXPECT_EQ(cpu_read(t.c, 0xE000), 0x33);
    // $E001 shows bank 3, so the P2 patch does not apply and the ROM's 3 comes through.
    EXPECT_EQ(cpu_read(t.c, 0xE001), 0x03);
    switch_on(false);
    apply_ram_cheats(e, t.c);
    // After the switch is turned off, the next apply removes the read hook and reads give ROM
    // again.
    EXPECT_EQ(t.c.rom_patch, nullptr);
    EXPECT_EQ(cpu_read(t.c, 0x8123), 0x00);
}

TEST_F(CheatEngineTest, ListHoldsAtMost128AndNamesTypedCodes) {
    // A typed code with no name is named "Code " plus the text as typed, not its canonical form.
    int index = add_cheat(e, "r 0300 05", "", true);
    ASSERT_EQ(index, 0);
    EXPECT_STREQ(copy_cheat_list(e).items[0].name, "Code r 0300 05");
    // An invalid code is refused with -1 and takes no place in the list.
    EXPECT_EQ(add_cheat(e, "R:2000=05", "x", true), -1);
    // Indexes count up from 1 until kMaxCheats entries are in the list; the next add is then
    // refused.
    for (int i = 1; i < kMaxCheats; i++) ASSERT_EQ(add_cheat(e, "R:0000=01", "n", false), i);
    EXPECT_EQ(add_cheat(e, "R:0000=01", "n", false), -1);
    EXPECT_EQ(copy_cheat_list(e).count, kMaxCheats);
}

TEST_F(CheatEngineTest, CheatFileIsReadLineByLineAndWrittenWhole) {
    fs::create_directories(dir / "cheats");
    {
        std::ofstream f(cht());
        f << "# Velto cheats - <1 on / 0 off> <code> <name>\n"
          << "1 R:0300=05\n"                 // no name: must not take the next line's
          << "3 SXIOPO Infinite lives\r\n"
          << "0 P100:A000=01 bank too big\n"
          << "1 R:2000=01 invalid\n"
          << "oops\n"
          << "0 W1:6000=02   Spaced   name  \n";
    }
    // Three lines are kept: one without a name, one marked 3 with a CRLF ending, and one whose
    // name is trimmed at both ends. The lines with a too-big bank, an invalid address or no code
    // at all are dropped.
    load_cheats(e, t.c, t.cart);
    CheatList l = copy_cheat_list(e);
    ASSERT_EQ(l.count, 3);
    EXPECT_STREQ(l.items[0].code, "R:0300=05");
    EXPECT_STREQ(l.items[0].name, "");
    EXPECT_EQ(l.items[0].enabled, 1);
    // The short code from the file is stored in its canonical P form.
    EXPECT_STREQ(l.items[1].code, "P:91D9=AD");
    EXPECT_STREQ(l.items[1].name, "Infinite lives");
    EXPECT_EQ(l.items[1].enabled, 1);
    EXPECT_STREQ(l.items[2].name, "Spaced   name");
    EXPECT_EQ(l.items[2].enabled, 0);

    // Switching one code on rewrites the whole file: canonical codes, the spaced name kept inside,
    // and the nameless code saved with its code as its name.
    ASSERT_TRUE(set_cheat_enabled(e, 2, true));
    EXPECT_EQ(read(cht()),
              "# Velto cheats - <1 on / 0 off> <code> <name>\n"
              "1 R:0300=05 R:0300=05\n"
              "1 P:91D9=AD Infinite lives\n"
              "1 W1:6000=02 Spaced   name\n");
    // No .tmp file is left next to the cheat file once it is written.
    EXPECT_FALSE(fs::exists(cht() + ".tmp"));
    // Removing a code is saved as well: reloading gives two codes.
    ASSERT_TRUE(remove_cheat(e, 0));
    load_cheats(e, t.c, t.cart);
    EXPECT_EQ(copy_cheat_list(e).count, 2);
}

TEST_F(CheatEngineTest, UnreadableCheatFileIsNeverOverwritten) {
    // A folder in place of the cheat file makes it unreadable, so the list loads empty.
    fs::create_directories(fs::path(cht()));  // a folder where the file should be
    load_cheats(e, t.c, t.cart);
    EXPECT_EQ(copy_cheat_list(e).count, 0);
    ASSERT_GE(add_cheat(e, "R:0300=05", "", true), 0);
    // Saving is refused, and the folder is not replaced by a file.
    EXPECT_FALSE(save_cheats(e));
    EXPECT_TRUE(fs::is_directory(cht()));
}

TEST_F(CheatEngineTest, CommandLineCodesJoinTheFirstGameOnly) {
    // Codes from the command line join the next loaded game. The invalid R:9999 is dropped; the
    // other two come in switched on.
    cheats_take_command_line(e, {"R:0300=05", "R:9999=01", "SXIOPO"}, -1, -1);
    load_cheats(e, t.c, t.cart);
    CheatList l = copy_cheat_list(e);
    ASSERT_EQ(l.count, 2);
    EXPECT_EQ(l.items[0].enabled, 1);
    EXPECT_STREQ(l.items[1].code, "P:91D9=AD");
    // Loading the same game again gives an empty list: the codes joined only once and were not
    // written to its cheat file.
    load_cheats(e, t.c, t.cart);
    EXPECT_EQ(copy_cheat_list(e).count, 0);
}

TEST_F(CheatEngineTest, EditsFromAnotherThreadAreNeitherLostNorTorn) {
    std::atomic<bool> done{false};
    // The editor fills the list while the main loop applies it. Every entry that ends up in
    // e.active must be a whole code, never a half-written one.
    std::thread editor([&] {
        for (int i = 0; i < kMaxCheats; i++) add_cheat(e, "R:0300=05", "", true);
        done = true;
    });
    while (!done) {
        apply_ram_cheats(e, t.c);
        for (int i = 0; i < e.active.count; i++) ASSERT_STREQ(e.active.items[i].code, "R:0300=05");
    }
    editor.join();
    // Once the editor is done, one more apply picks up the full list.
    apply_ram_cheats(e, t.c);
    EXPECT_EQ(e.active.count, kMaxCheats);
}

TEST(CheatSettings, FileNameFollowsTheSettingsFileAndKeepsTheSavedSwitch) {
    // A trailing .cfg, in any case, is replaced by -cheats.cfg; any other name gets -cheats.cfg
    // appended.
    EXPECT_EQ(cheat_settings_path("/a/veltones.cfg"), "/a/veltones-cheats.cfg");
    EXPECT_EQ(cheat_settings_path("/a/VELTONES.CFG"), "/a/VELTONES-cheats.cfg");
    EXPECT_EQ(cheat_settings_path("settings"), "settings-cheats.cfg");
    EXPECT_EQ(cheat_settings_path("x.cfg.bak"), "x.cfg.bak-cheats.cfg");

    fs::path dir = fs::temp_directory_path() / ("velto_cheatcfg_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string path = (dir / "s-cheats.cfg").string();
    {
        std::ofstream f(path);
        // The saved file says switched off and 7 minutes.
        f << "# Velto cheat engine settings\nenabled 0\ndeep_minutes 7\n";
    }
    // With nothing from the command line, both values come from the file.
    CheatEngine a;
    read_cheat_settings(a, path);
    EXPECT_FALSE(a.cheats_on);
    EXPECT_EQ(a.deep_minutes, 7);

    CheatEngine b;
    // The command line asks for on and 3 minutes before the file is read, and the read keeps those
    // for this run.
    cheats_take_command_line(b, {}, 1, 3);
    read_cheat_settings(b, path);
    EXPECT_TRUE(b.cheats_on);       // --cheats on holds for the run
    EXPECT_EQ(b.deep_minutes, 3);
    // Writing keeps the file's own values rather than this run's, so the file comes out unchanged.
    ASSERT_TRUE(write_cheat_settings(b, path));
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    EXPECT_EQ(s.str(), "# Velto cheat engine settings\nenabled 0\ndeep_minutes 7\n");
    fs::remove_all(dir);
}
