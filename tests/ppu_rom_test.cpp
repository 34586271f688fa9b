// Public picture-unit test programs run on the machine, and the differential
// test of the picture unit's fast paths against its plain dot sequence.
// The programs are read in place from the shared test-ROM folder; every test
// here is skipped when that folder is absent.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "cart/board.h"
#include "cart/board_table.h"
#include "core/bus.h"
#include "core/console.h"
#include "core/cpu.h"
#include "test_machine.h"

namespace {

std::string rom_path(const std::string& relative) { return std::string(VELTO_TESTROMS_DIR) + "/" + relative; }

bool roms_present() {
    std::ifstream f(rom_path("MANIFEST.tsv"));
    return f.good();
}

// A console running one iNES image read by a minimal reader (16-byte header,
// optional trainer, PRG, CHR).
struct RomMachine {
    Cartridge cart;
    std::unique_ptr<Console> console = std::make_unique<Console>();
    Console& c = *console;
    std::vector<uint16_t> picture = std::vector<uint16_t>(256 * 240, 0);
    std::string error;

    bool load(const std::string& path, int region = REGION_NTSC) {
        std::ifstream f(path, std::ios::binary);
        if (!f) {
            error = "cannot open " + path;
            return false;
        }
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        if (data.size() < 16 || std::memcmp(data.data(), "NES\x1A", 4) != 0) {
            error = "not an iNES image";
            return false;
        }
        const uint8_t* h = data.data();
        uint32_t prg = h[4] * 16384u;
        uint32_t chr = h[5] * 8192u;
        uint32_t start = 16 + ((h[6] & 4) ? 512 : 0);
        if (prg == 0 || data.size() < start + prg + chr) {
            error = "truncated image";
            return false;
        }
        int mapper = (h[6] >> 4) | (h[7] & 0xF0);
        const BoardEntry* board = find_board(mapper);
        if (!board || (!board->init && mapper != 0)) {
            error = "board " + std::to_string(mapper) + " is not available";
            return false;
        }
        std::memcpy(cart.header, h, 16);
        cart.has_header = true;
        cart.image = std::move(data);
        cart.image_size = cart.image.size();
        cart.prg_offset = start;
        cart.prg_size = prg;
        cart.chr_offset = start + prg;
        cart.chr_is_ram = chr == 0;
        cart.chr_size = chr ? chr : 8192;
        cart.mapper = static_cast<uint16_t>(mapper);
        cart.header_mirroring = (h[6] & 8) ? 4 : (h[6] & 1);
        cart.board_init = board->init;
        cart.game_path = path;
        cart.loaded = true;
        console_init(c);
        console_set_region(c, region);
        c.cart = &cart;
        c.current_frame = picture.data();
        power_on(c);
        return true;
    }

    void run_frame() {
        c.m.frame_done = 0;
        run_cpu(c);
    }

    // The $6000 status protocol: -1 while no result is there yet.
    int status6000() {
        if (cpu_peek(c, 0x6001) != 0xDE || cpu_peek(c, 0x6002) != 0xB0 || cpu_peek(c, 0x6003) != 0x61) return -1;
        return cpu_peek(c, 0x6000);
    }

    std::string text6000() {
        std::string s;
        for (uint16_t a = 0x6004; a < 0x7000; a++) {
            uint8_t ch = cpu_peek(c, a);
            if (!ch) break;
            s += static_cast<char>(ch);
        }
        return s;
    }

    // Nametable RAM as text (tiles numbered by ASCII code).
    std::string screen_text() const {
        std::string s;
        for (int i = 0; i < 2048; i++) {
            uint8_t ch = c.m.ppu.nametable_ram[i];
            s += (ch >= 32 && ch < 127) ? static_cast<char>(ch) : ' ';
            if (i % 32 == 31) s += '\n';
        }
        return s;
    }
};

enum class Judge { Status6000, ScreenText };

struct RomCase {
    const char* path;
    Judge judge;
    int frames;
};

// Runs a test program to its verdict. Returns "" on pass, else a reason.
std::string run_to_verdict(const RomCase& rc, bool* skipped) {
    *skipped = false;
    RomMachine r;
    if (!r.load(rom_path(rc.path))) {
        *skipped = true;
        return r.error;
    }
    int reset_wait = -1;
    for (int frame = 0; frame < rc.frames; frame++) {
        r.run_frame();
        if (rc.judge == Judge::Status6000) {
            int s = r.status6000();
            if (s == 0x81 && reset_wait < 0) reset_wait = 8;  // wants the reset button after >= 100 ms
            if (reset_wait > 0 && --reset_wait == 0) {
                soft_reset(r.c);
                reset_wait = -1;
            }
            if (s >= 0 && s < 0x80) return s == 0 ? "" : "status " + std::to_string(s) + ": " + r.text6000();
        } else {
            std::string t = r.screen_text();
            if (t.find("PASSED") != std::string::npos || t.find("Passed") != std::string::npos) return "";
            if (t.find("FAILED") != std::string::npos || t.find("Failed") != std::string::npos) return "failed:\n" + t;
        }
    }
    if (rc.judge == Judge::Status6000) return "no verdict; status " + std::to_string(r.status6000()) + " " + r.text6000();
    return "no verdict:\n" + r.screen_text();
}

void PrintTo(const RomCase& rc, std::ostream* os) { *os << rc.path; }

class PpuRom : public ::testing::TestWithParam<RomCase> {};

TEST_P(PpuRom, Passes) {
    if (!roms_present()) GTEST_SKIP() << "test ROM folder " << VELTO_TESTROMS_DIR << " is absent";
    bool skipped = false;
    std::string verdict = run_to_verdict(GetParam(), &skipped);
    if (skipped) GTEST_SKIP() << GetParam().path << ": " << verdict;
    EXPECT_EQ(verdict, "") << GetParam().path;
}

const RomCase kRoms[] = {
    {"ppu_vbl_nmi/rom_singles/01-vbl_basics.nes", Judge::Status6000, 900},
    {"ppu_vbl_nmi/rom_singles/02-vbl_set_time.nes", Judge::Status6000, 900},
    {"ppu_vbl_nmi/rom_singles/03-vbl_clear_time.nes", Judge::Status6000, 900},
    {"ppu_vbl_nmi/rom_singles/04-nmi_control.nes", Judge::Status6000, 900},
    {"ppu_vbl_nmi/rom_singles/05-nmi_timing.nes", Judge::Status6000, 900},
    {"ppu_vbl_nmi/rom_singles/06-suppression.nes", Judge::Status6000, 900},
    {"ppu_vbl_nmi/rom_singles/07-nmi_on_timing.nes", Judge::Status6000, 900},
    {"ppu_vbl_nmi/rom_singles/08-nmi_off_timing.nes", Judge::Status6000, 900},
    {"ppu_vbl_nmi/rom_singles/09-even_odd_frames.nes", Judge::Status6000, 900},
    {"ppu_vbl_nmi/rom_singles/10-even_odd_timing.nes", Judge::Status6000, 900},
    {"ppu_vbl_nmi/ppu_vbl_nmi.nes", Judge::Status6000, 3600},
    {"sprite_hit_tests_2005.10.05/01.basics.nes", Judge::ScreenText, 600},
    {"sprite_hit_tests_2005.10.05/02.alignment.nes", Judge::ScreenText, 600},
    {"sprite_hit_tests_2005.10.05/03.corners.nes", Judge::ScreenText, 600},
    {"sprite_hit_tests_2005.10.05/04.flip.nes", Judge::ScreenText, 600},
    {"sprite_hit_tests_2005.10.05/05.left_clip.nes", Judge::ScreenText, 600},
    {"sprite_hit_tests_2005.10.05/06.right_edge.nes", Judge::ScreenText, 600},
    {"sprite_hit_tests_2005.10.05/07.screen_bottom.nes", Judge::ScreenText, 600},
    {"sprite_hit_tests_2005.10.05/08.double_height.nes", Judge::ScreenText, 600},
    {"sprite_hit_tests_2005.10.05/09.timing_basics.nes", Judge::ScreenText, 600},
    {"sprite_hit_tests_2005.10.05/10.timing_order.nes", Judge::ScreenText, 600},
    {"sprite_hit_tests_2005.10.05/11.edge_timing.nes", Judge::ScreenText, 600},
    {"sprite_overflow_tests/1.Basics.nes", Judge::ScreenText, 600},
    {"sprite_overflow_tests/2.Details.nes", Judge::ScreenText, 600},
    {"sprite_overflow_tests/3.Timing.nes", Judge::ScreenText, 600},
    {"sprite_overflow_tests/4.Obscure.nes", Judge::ScreenText, 600},
    {"sprite_overflow_tests/5.Emulator.nes", Judge::ScreenText, 600},
    {"ppu_open_bus/ppu_open_bus.nes", Judge::Status6000, 900},
    {"ppu_read_buffer/test_ppu_read_buffer.nes", Judge::Status6000, 2400},
    {"oam_read/oam_read.nes", Judge::Status6000, 600},
    {"oam_stress/oam_stress.nes", Judge::Status6000, 3600},
    {"cpu_dummy_writes/cpu_dummy_writes_ppumem.nes", Judge::Status6000, 1200},
    {"cpu_exec_space/test_cpu_exec_space_ppuio.nes", Judge::Status6000, 1200},
};

// Test name from the path: folder and file, without "rom_singles" and the extension.
std::string case_name(const ::testing::TestParamInfo<RomCase>& info) {
    std::string s = info.param.path;
    size_t singles = s.find("rom_singles/");
    if (singles != std::string::npos) s.erase(singles, 12);
    s = s.substr(0, s.rfind('.'));
    for (char& ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return s;
}

INSTANTIATE_TEST_SUITE_P(Programs, PpuRom, ::testing::ValuesIn(kRoms), case_name);

// ---- differential test: fast paths against the plain dot sequence ----

// Every board call the picture unit makes is folded into a running hash per
// console, with the machine time of the call: the dot counter, the dot
// phase, the CPU cycle, the IRQ sample and the position on the line.
struct CallLog {
    const Console* console = nullptr;
    uint64_t hash = 1469598103934665603ull;
    uint64_t calls = 0;
    bool drive_irq = false;  // the address hook drives the cartridge IRQ from A12

    void add(uint64_t x) {
        for (int i = 0; i < 8; i++) {
            hash ^= (x >> (8 * i)) & 0xFF;
            hash *= 1099511628211ull;
        }
    }
    void record(const Console& c, int kind, unsigned a, unsigned b = 0) {
        calls++;
        add(static_cast<uint64_t>(kind) | (static_cast<uint64_t>(a) << 8) | (static_cast<uint64_t>(b) << 32));
        add(c.m.ppu.ppu_dot_count);
        add(c.m.cycle_count);
        add(static_cast<uint64_t>(c.m.dot_phase) | (static_cast<uint64_t>(c.m.irq_sample) << 8) |
            (static_cast<uint64_t>(c.m.ppu.scanline) << 16) | (static_cast<uint64_t>(c.m.ppu.dot) << 40));
    }
};

CallLog g_logs[2];

CallLog& log_of(const Console& c) { return &c == g_logs[0].console ? g_logs[0] : g_logs[1]; }

void diff_address_seen(Console& c, uint16_t address) {
    CallLog& l = log_of(c);
    l.record(c, 1, address);
    if (l.drive_irq) cart_irq(c, (address & 0x1000) != 0);
}
void diff_chr_fetched(Console& c, uint16_t address) { log_of(c).record(c, 2, address); }
void diff_nametable_seen(Console& c, uint16_t address) { log_of(c).record(c, 3, address); }
void diff_scanline(Console& c, int line, uint8_t bits) { log_of(c).record(c, 4, static_cast<unsigned>(line), bits); }

VELTO_HOOK(HOOK_PPU_ADDRESS_SEEN, diff_address_seen);
VELTO_HOOK(HOOK_CHR_FETCHED, diff_chr_fetched);
VELTO_HOOK(HOOK_NAMETABLE_SEEN, diff_nametable_seen);
VELTO_HOOK(HOOK_SCANLINE, diff_scanline);

struct DiffCase {
    const char* path;
    int region;
    int frames;
};

enum class Hooks { None, Logged, LoggedWithIrq };

// Runs one program on two consoles, the plain dot sequence on one and the
// fast paths on the other, and compares them after every frame: the whole
// machine record, the picture and the board calls.
void run_differential(const DiffCase& dc, Hooks hooks) {
    if (!roms_present()) GTEST_SKIP() << "test ROM folder " << VELTO_TESTROMS_DIR << " is absent";
    RomMachine exact, fast;
    exact.c.exact_ppu_only = true;
    if (!exact.load(rom_path(dc.path), dc.region)) GTEST_SKIP() << dc.path << ": " << exact.error;
    ASSERT_TRUE(fast.load(rom_path(dc.path), dc.region));
    RomMachine* machines[2] = {&exact, &fast};
    for (int i = 0; i < 2; i++) {
        g_logs[i] = CallLog{};
        g_logs[i].console = &machines[i]->c;
        g_logs[i].drive_irq = hooks == Hooks::LoggedWithIrq;
        Console& c = machines[i]->c;
        // Only boards without picture-unit hooks of their own are used here.
        if (hooks != Hooks::None && !c.links.ppu_address_seen && !c.links.chr_fetched && !c.links.nametable_seen &&
            !c.links.scanline) {
            set_ppu_address_seen(c, diff_address_seen);
            set_chr_fetched(c, diff_chr_fetched);
            set_nametable_seen(c, diff_nametable_seen);
            set_scanline(c, diff_scanline);
        }
    }
    uint64_t pixels_seen = 0;
    for (int frame = 0; frame < dc.frames; frame++) {
        exact.run_frame();
        fast.run_frame();
        ASSERT_EQ(std::memcmp(&exact.c.m, &fast.c.m, sizeof(Machine)), 0)
            << dc.path << ": machine records differ after frame " << frame << " (exact line " << exact.c.m.ppu.scanline
            << " dot " << exact.c.m.ppu.dot << ", fast line " << fast.c.m.ppu.scanline << " dot " << fast.c.m.ppu.dot
            << ")";
        ASSERT_EQ(exact.picture, fast.picture) << dc.path << ": pictures differ in frame " << frame;
        ASSERT_EQ(g_logs[0].calls, g_logs[1].calls) << dc.path << ": board call counts differ in frame " << frame;
        ASSERT_EQ(g_logs[0].hash, g_logs[1].hash) << dc.path << ": board calls differ in frame " << frame;
        for (uint16_t cell : fast.picture) pixels_seen += cell != fast.picture[0];
    }
    if (hooks != Hooks::None) {
        EXPECT_GT(g_logs[1].calls, 0u) << dc.path << ": no board call was seen";
    }
    // The program must have drawn something, or the comparison proves little.
    EXPECT_GT(pixels_seen, 0u) << dc.path << ": the picture never showed anything";
    for (CallLog& l : g_logs) l.console = nullptr;
}

void PrintTo(const DiffCase& dc, std::ostream* os) { *os << dc.path << " region " << dc.region; }

class PpuFastPaths : public ::testing::TestWithParam<DiffCase> {};

TEST_P(PpuFastPaths, MatchPlainDotsWithoutHooks) { run_differential(GetParam(), Hooks::None); }
TEST_P(PpuFastPaths, MatchPlainDotsWithBoardCalls) { run_differential(GetParam(), Hooks::Logged); }
TEST_P(PpuFastPaths, MatchPlainDotsWithIrqFromA12) { run_differential(GetParam(), Hooks::LoggedWithIrq); }

const DiffCase kDiffRoms[] = {
    {"sprite_hit_tests_2005.10.05/09.timing_basics.nes", REGION_NTSC, 200},
    {"sprite_hit_tests_2005.10.05/11.edge_timing.nes", REGION_NTSC, 200},
    // Sprite 0 hits under the left-column masks: owed dots start at dot 2.
    {"sprite_hit_tests_2005.10.05/05.left_clip.nes", REGION_NTSC, 200},
    {"sprite_overflow_tests/3.Timing.nes", REGION_NTSC, 200},
    {"sprite_overflow_tests/4.Obscure.nes", REGION_NTSC, 200},
    {"ppu_vbl_nmi/rom_singles/10-even_odd_timing.nes", REGION_NTSC, 300},
    {"spritecans-2011/spritecans.nes", REGION_NTSC, 300},
    {"blargg_litewall/litewall5.nes", REGION_NTSC, 300},
    {"stars_se/StarsSE.NES", REGION_NTSC, 300},
    {"other/RasterDemo.NES", REGION_NTSC, 300},
    // Switches the MMC1's pattern bank mid-line: the exact mode's owed dots
    // must be drawn before each board write.
    {"other/midscanline.nes", REGION_NTSC, 200},
    {"full_palette/full_palette.nes", REGION_NTSC, 200},
    {"nes15-1.0.0/nes15-PAL.nes", REGION_PAL, 300},
    {"window5/colorwin_pal.nes", REGION_PAL, 300},
    {"other/SPRITE.NES", REGION_DENDY, 300},
};

std::string diff_name(const ::testing::TestParamInfo<DiffCase>& info) {
    RomCase rc{info.param.path, Judge::ScreenText, 0};
    const char* region = info.param.region == REGION_PAL ? "_pal" : info.param.region == REGION_DENDY ? "_dendy" : "";
    return case_name(::testing::TestParamInfo<RomCase>(rc, info.index)) + region;
}

INSTANTIATE_TEST_SUITE_P(Programs, PpuFastPaths, ::testing::ValuesIn(kDiffRoms), diff_name);

}  // namespace

// ---- own picture-unit programs (tests/fixtures/ppu) ----

namespace {

const std::string kPpuFixtures = std::string(VELTO_SOURCE_DIR) + "/tests/fixtures/ppu/";

// Rows of the picture that hold a cell of colour `colour`.
std::vector<int> rows_with(const std::vector<uint16_t>& picture, uint16_t colour) {
    std::vector<int> rows;
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 256; x++)
            if ((picture[y * 256 + x] & 0x3F) == colour) {
                rows.push_back(y);
                break;
            }
    return rows;
}

}  // namespace

// serial_in.s switches rendering off and on over lines 81-118 of an empty
// background: the high pattern plane's serial 1s show as white (colour 2,
// $30) where a reload was skipped, and only there. Both the plain dot
// sequence and the fast paths draw the same.
TEST(PpuPrograms, BackgroundSerialInputShowsWhereReloadsWereSkipped) {
    for (bool exact : {true, false}) {
        RomMachine r;
        r.c.exact_ppu_only = exact;
        ASSERT_TRUE(r.load(kPpuFixtures + "serial_in.nes")) << r.error;
        for (int frame = 0; frame < 8; frame++) r.run_frame();
        ASSERT_EQ(r.status6000(), 0);
        const std::vector<int> rows = rows_with(r.picture, 0x30);
        ASSERT_GE(rows.size(), 8u) << "exact " << exact;
        EXPECT_GE(rows.front(), 80) << "exact " << exact;
        EXPECT_LE(rows.back(), 120) << "exact " << exact;
        // Each white run is at most the 8 serial bits that passed a skipped reload.
        for (int y : rows) {
            int run = 0;
            for (int x = 0; x < 256; x++) {
                run = (r.picture[y * 256 + x] & 0x3F) == 0x30 ? run + 1 : 0;
                EXPECT_LE(run, 8) << "row " << y << " column " << x;
            }
        }
    }
}

TEST(PpuPrograms, CommittedImagesMatchTheirSource) {
    if (std::system("command -v ca65 >/dev/null 2>&1 && command -v ld65 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "cc65 is not installed";
    const std::string dir = ::testing::TempDir();
    for (const char* name : {"serial_in"}) {
        const std::string obj = dir + name + ".o", img = dir + name + ".nes";
        const std::string cmd = "ca65 '" + kPpuFixtures + name + ".s' -o '" + obj + "' && ld65 -C '" + kPpuFixtures +
                                "ppu.cfg' '" + obj + "' -o '" + img + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << name;
        std::ifstream a(img, std::ios::binary), b(kPpuFixtures + name + ".nes", std::ios::binary);
        const std::string built((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
        const std::string kept((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(built == kept) << "tests/fixtures/ppu/" << name << ".nes is older than " << name << ".s";
    }
}

// OAM DMA all through the frame, alternating two different pages, while the
// fast paths run the sprite evaluation behind the dots: each DMA write (which
// stores in vertical blank and steps OAMADDR while rendering) first brings
// the evaluation up to date, so the plain dot sequence and the fast paths end
// every frame with the same machine and picture.
TEST(PpuFastPathsOamDma, MatchPlainDotsWhileOamChangesMidLine) {
    const std::vector<uint8_t> program = {
        0xA9, 0x1E, 0x8D, 0x01, 0x20,              // LDA #$1E; STA $2001
        0xA2, 0x00,                                // LDX #0
        0x8A, 0x9D, 0x00, 0x02,                    // fill: TXA; STA $0200,X  (Y = 0, 4, 8 ...)
        0x49, 0x5A, 0x9D, 0x00, 0x03,              //       EOR #$5A; STA $0300,X
        0xE8, 0xD0, 0xF4,                          //       INX; BNE fill
        0xA9, 0x02, 0x8D, 0x14, 0x40,              // dma:  LDA #2; STA $4014
        0xA9, 0x03, 0x8D, 0x14, 0x40,              //       LDA #3; STA $4014
        0x4C, 0x13, 0x80,                          //       JMP dma
    };
    TestMachine exact, fast;
    std::vector<uint16_t> pictures[2] = {std::vector<uint16_t>(256 * 240), std::vector<uint16_t>(256 * 240)};
    TestMachine* machines[2] = {&exact, &fast};
    for (int i = 0; i < 2; i++) {
        TestMachine& t = *machines[i];
        t.load_program(0x8000, program);
        t.set_vector(0xFFFC, 0x8000);
        t.c.exact_ppu_only = i == 0;
        t.power();
        t.c.current_frame = pictures[i].data();
    }
    for (int frame = 0; frame < 6; frame++) {
        for (TestMachine* t : machines) {
            t->c.m.frame_done = 0;
            run_cpu(t->c);
        }
        ASSERT_EQ(std::memcmp(&exact.c.m, &fast.c.m, sizeof(Machine)), 0) << "frame " << frame;
        ASSERT_EQ(pictures[0], pictures[1]) << "frame " << frame;
    }
    // The writes that land while rendering store nothing but step OAMADDR
    // under the evaluation; it still finds entries in range on its lines.
    uint8_t slots_seen = 0;
    exact.c.m.frame_done = 0;
    while (!exact.c.m.frame_done) {
        cpu_step(exact.c);
        slots_seen |= exact.c.m.ppu.sprite_in_range;
    }
    EXPECT_NE(slots_seen, 0);
}
