// load_game end to end on synthetic files: what a successful load sets up,
// every refusal with its exact line and log entry, and that a refused load
// leaves the running game exactly as it was.
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

#include "cart/board_table.h"
#include "cart/ines_header.h"
#include "cart/save_file.h"
#include "core/bus.h"
#include "core/cpu.h"
#include "core/region.h"
#include "loader_fixture.h"

namespace {

using namespace loader_test;

constexpr int64_t K = 1024;

// Builds the two-line success message; the ten spaces line the detail up under the text after
// "VeltoNES: ".
std::string summary(const std::string& path, const std::string& detail) {
    return "VeltoNES: loaded " + path + "\n          " + detail + "\n";
}

// True when all n bytes equal v; with n = 0 it is true.
bool all_bytes(const uint8_t* p, size_t n, uint8_t v) {
    for (size_t i = 0; i < n; i++)
        if (p[i] != v) return false;
    return true;
}

using LoaderLoad = LoaderTest;

TEST_F(LoaderLoad, NromGameIsAdoptedResetAndRuns) {
    // Both cartridge RAMs start at 0xAA, so the zero checks after the load show that load_game
    // itself clears them.
    std::memset(c.m.cart.prg_ram, 0xAA, sizeof c.m.cart.prg_ram);
    std::memset(c.m.cart.chr_ram, 0xAA, sizeof c.m.cart.chr_ram);
    const std::string path = dir / "Game (USA).nes";
    const Bytes file = nrom_game();
    write_file(path, file);

    bool ok = false;
    std::string out = load(path, &ok);
    ASSERT_TRUE(ok) << out;
    EXPECT_EQ(out, "timing: NTSC 60 Hz\n" +
                       summary(path, "mapper 0 | PRG 32 KB | CHR ROM 8 KB | horizontal mirroring"));

    ASSERT_TRUE(game);
    const Cartridge& g = *game;
    // The console must point at the very Cartridge that game owns, not at a copy.
    EXPECT_EQ(c.cart, &g);
    EXPECT_TRUE(g.loaded);
    EXPECT_EQ(g.image, file);
    EXPECT_EQ(g.image_size, file.size());
    // No trainer, so PRG starts right after the 16-byte header and CHR right after the 32 KB of
    // PRG.
    EXPECT_EQ(g.prg_offset, 16u);
    EXPECT_EQ(g.prg_size, 32 * K);
    EXPECT_EQ(g.chr_offset, 16u + 32 * K);
    EXPECT_EQ(g.chr_size, 8 * K);
    EXPECT_FALSE(g.chr_is_ram);
    EXPECT_EQ(g.mapper, 0);
    EXPECT_EQ(g.submapper, 0);
    EXPECT_EQ(g.save_ram_size, 8 * K);
    EXPECT_FALSE(g.has_battery);
    EXPECT_FALSE(g.is_disk);
    EXPECT_TRUE(g.has_header);
    EXPECT_FALSE(g.is_nes2);
    EXPECT_EQ(0, std::memcmp(g.header, file.data(), 16));
    // The CRC covers every byte after the header, CHR included.
    EXPECT_EQ(g.game_crc, crc32(file.data() + 16, file.size() - 16));
    EXPECT_EQ(g.game_path, path);
    EXPECT_EQ(g.inner_name, path);
    // The save file takes the game file's stem and sits in the saves folder that SetUp set.
    EXPECT_EQ(g.save_path, save_path_for("Game (USA)"));
    EXPECT_EQ(g.board_init, find_board(0)->init);
    EXPECT_EQ(c.region, REGION_NTSC);
    EXPECT_EQ(c.timing, &region_timing(REGION_NTSC));
    EXPECT_EQ(c.ram_fill, 0);
    EXPECT_TRUE(all_bytes(c.m.cart.prg_ram, sizeof c.m.cart.prg_ram, 0));
    EXPECT_TRUE(all_bytes(c.m.cart.chr_ram, sizeof c.m.cart.chr_ram, 0));

    // Board reset mapped the game: PRG at $8000-$FFFF, CHR in the pattern slots.
    EXPECT_EQ(cpu_peek(c, 0x8000), file[16]);
    // $C123 is 0x4123 into the 32 KB PRG window at $8000, hence file byte 16 + 0x4123.
    EXPECT_EQ(cpu_peek(c, 0xC123), file[16 + 0x4123]);
    // $FFFD is the high byte of the reset vector, which nrom_game set to $80.
    EXPECT_EQ(cpu_peek(c, 0xFFFD), 0x80);
    // Each CHR slot covers 1 KB, so byte 5 of slot 3 is CHR byte 3 K + 5, after header and PRG in
    // the file.
    EXPECT_EQ(c.links.chr[3][5], file[16 + 32 * K + 3 * K + 5]);

    std::string log = log_text();
    // A log line is the padded level, the area, the message, two spaces and the path in
    // parentheses; a successful load still logs "game started".
    EXPECT_NE(log.find("INFO   load: game started  (" + path + ")"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;

    // The caller powers on; the loop at $8000 counts $0000 up.
    power_on(c);
    // Each pass of the loop is two instructions, so 40 steps give about 20 increments; 5 is a
    // loose floor that leaves room for the first steps after power-on.
    for (int i = 0; i < 40; i++) cpu_step(c);
    EXPECT_GT(c.m.ram[0], 5);
}

// Each row goes through a full load_game, and its summary line is checked. In the fourth row, 32
// KB PRG and 8 KB CHR over 32 KB of data leave no room for the CHR, so it is dropped and 8 KB of
// CHR RAM is used. In the fifth row, 32 KB PRG and 16 KB CHR over 32 KB are split 16/16.
TEST_F(LoaderLoad, LayoutVariantsAndTheirSummaries) {
    struct Case {
        const char* what;
        Bytes header;
        int64_t data;
        bool chr_is_ram;
        uint32_t prg, chr;
        const char* detail;
    } cases[] = {
        {"CHR RAM, vertical, battery", ines_header(1, 0, 0x03), 16 * K, true, 16 * K, 8 * K,
         "mapper 0 | PRG 16 KB | CHR RAM 8 KB | vertical mirroring | battery"},
        {"four-screen wins over vertical", ines_header(1, 1, 0x09), 24 * K, false, 16 * K, 8 * K,
         "mapper 0 | PRG 16 KB | CHR ROM 8 KB | four-screen mirroring"},
        {"NES 2.0 CHR RAM shift 10 is 64 KB", {'N', 'E', 'S', 0x1A, 1, 0, 0, 0x08, 0, 0, 0, 10, 0, 0, 0, 0}, 16 * K,
         true, 16 * K, 64 * K, "mapper 0 | PRG 16 KB | CHR RAM 64 KB | horizontal mirroring"},
        {"2 x 16 KB PRG and 8 KB CHR over 32 KB runs on CHR RAM", ines_header(2, 1), 32 * K, true, 32 * K, 8 * K,
         "mapper 0 | PRG 32 KB | CHR RAM 8 KB | horizontal mirroring"},
        {"PRG 32 KB and CHR 16 KB over 32 KB splits the data", ines_header(2, 2), 32 * K, false, 16 * K, 16 * K,
         "mapper 0 | PRG 16 KB | CHR ROM 16 KB | horizontal mirroring"},
        {"oversized PRG is cut to the data", ines_header(8, 0), 40 * K, true, 32 * K, 8 * K,
         "mapper 0 | PRG 32 KB | CHR RAM 8 KB | horizontal mirroring"},
        {"iNES garbage in bytes 12-15 drops the high nibble",
         {'N', 'E', 'S', 0x1A, 1, 1, 0x00, 0x10, 0, 0, 0, 0, 'A', 'B', 'C', 'D'}, 24 * K, false, 16 * K, 8 * K,
         "mapper 0 | PRG 16 KB | CHR ROM 8 KB | horizontal mirroring"},
    };
    std::string saved_line;  // the previous variant's battery RAM is stored first
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        // Every row reuses variant.nes, so each load first stores the previous game's battery RAM
        // under the same save name.
        const std::string path = dir / "variant.nes";
        write_file(path, ines_image(t.header, t.data));
        bool ok = false;
        std::string out = load(path, &ok);
        ASSERT_TRUE(ok) << out;
        EXPECT_EQ(out, saved_line + "timing: NTSC 60 Hz\n" + summary(path, t.detail));
        // Only the first row has the battery bit (flags6 0x03), so only the second row's output is
        // expected to begin with a "saved" line.
        saved_line = game->has_battery ? "VeltoNES: saved " + save_path_for("variant") + "\n" : "";
        EXPECT_EQ(game->chr_is_ram, t.chr_is_ram);
        EXPECT_EQ(game->prg_size, t.prg);
        EXPECT_EQ(game->chr_size, t.chr);
        // Widening to uint64_t before the addition keeps the bound check from wrapping.
        EXPECT_LE(uint64_t{game->prg_offset} + game->prg_size, game->image.size());
        // CHR RAM has no place in the image, so its offset is only checked for CHR ROM.
        if (!game->chr_is_ram) {
            EXPECT_LE(uint64_t{game->chr_offset} + game->chr_size, game->image.size());
        }
    }
}

TEST_F(LoaderLoad, TrainerIsCopiedToPrgRamAt7000AndLeftOutOfTheCrc) {
    Bytes file = ines_header(1, 1, 0x04);
    Bytes trainer(512);
    // A non-repeating pattern makes any shift in where the trainer lands show up in the compare.
    for (size_t i = 0; i < trainer.size(); i++) trainer[i] = static_cast<uint8_t>(0x80 + i * 3);
    file.insert(file.end(), trainer.begin(), trainer.end());
    Bytes rest = ines_image({}, 24 * K, 5);
    file.insert(file.end(), rest.begin(), rest.end());
    const std::string path = dir / "trainer.nes";
    write_file(path, file);

    bool ok = false;
    std::string out = load(path, &ok);
    ASSERT_TRUE(ok) << out;
    EXPECT_TRUE(game->has_trainer);
    // The 512 trainer bytes push PRG to 16 + 512 = 528.
    EXPECT_EQ(game->prg_offset, 528u);
    EXPECT_EQ(game->chr_offset, 528u + 16 * K);
    EXPECT_EQ(game->game_crc, crc32(rest.data(), rest.size()));
    // The trainer goes to offset 0x1000 of PRG RAM, which cpu_peek at $7000 reads below, so PRG
    // RAM appears at $6000.
    EXPECT_EQ(0, std::memcmp(c.m.cart.prg_ram + 0x1000, trainer.data(), 512));
    EXPECT_TRUE(all_bytes(c.m.cart.prg_ram, 0x1000, 0));
    // Everything from 0x1000 + 512 = 0x1200 onward stays at the cleared value.
    EXPECT_TRUE(all_bytes(c.m.cart.prg_ram + 0x1200, sizeof c.m.cart.prg_ram - 0x1200, 0));
    EXPECT_EQ(cpu_peek(c, 0x7000), trainer[0]);
    EXPECT_EQ(cpu_peek(c, 0x71FF), trainer[511]);
    EXPECT_EQ(cpu_peek(c, 0x8000), rest[0]);
}

// 100 bytes beyond what the header describes still enter the CRC, while PRG and CHR keep the
// header's sizes.
TEST_F(LoaderLoad, GameCrcCoversTrailingData) {
    Bytes file = ines_image(ines_header(1, 1), 24 * K);
    const uint32_t without = crc32(file.data() + 16, file.size() - 16);
    for (int i = 0; i < 100; i++) file.push_back(static_cast<uint8_t>(i));
    const std::string path = dir / "trailing.nes";
    write_file(path, file);
    bool ok = false;
    load(path, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(game->game_crc, crc32(file.data() + 16, file.size() - 16));
    EXPECT_NE(game->game_crc, without);
    EXPECT_EQ(game->prg_size, 16 * K);
    EXPECT_EQ(game->chr_size, 8 * K);
}

// Setting -1 leaves the region to the guess: name tags for iNES 1.0, byte 12 for NES 2.0. Settings
// 0, 1 and 2 force NTSC, PAL and Dendy even against a "(Europe)" name or a header value.
TEST_F(LoaderLoad, RegionSettingOrGuess) {
    struct Case {
        int setting;
        const char* name;
        int nes2_byte12;  // -1: iNES 1.0 header
        int region;
        const char* line;
    } cases[] = {
        {-1, "Game (Europe).nes", -1, REGION_PAL, "timing: PAL 50 Hz\n"},
        {-1, "Game (europe).nes", -1, REGION_NTSC, "timing: NTSC 60 Hz\n"},
        {-1, "Game (Europe).nes", 0, REGION_NTSC, "timing: NTSC 60 Hz\n"},
        {-1, "Game.nes", 3, REGION_DENDY, "timing: Dendy 50 Hz\n"},
        {-1, "Game.nes", 1, REGION_PAL, "timing: PAL 50 Hz\n"},
        {0, "Game (Europe).nes", -1, REGION_NTSC, "timing: NTSC 60 Hz\n"},
        {1, "Game (USA).nes", -1, REGION_PAL, "timing: PAL 50 Hz\n"},
        {2, "Game (Europe).nes", 1, REGION_DENDY, "timing: Dendy 50 Hz\n"},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        Bytes h = ines_header(1, 1);
        // Only NES 2.0 rows set byte 7 to 0x08 (the NES 2.0 mark) and give byte 12 a region.
        if (t.nes2_byte12 >= 0) {
            h[7] = 0x08;
            h[12] = static_cast<uint8_t>(t.nes2_byte12);
        }
        const std::string path = dir / t.name;
        write_file(path, ines_image(h, 24 * K));
        settings.region = t.setting;
        bool ok = false;
        std::string out = load(path, &ok);
        ASSERT_TRUE(ok) << out;
        // Compares just the first output line, the timing line, and ignores the summary.
        EXPECT_EQ(out.substr(0, out.find('\n') + 1), t.line);
        EXPECT_EQ(c.region, t.region);
        EXPECT_EQ(c.timing, &region_timing(t.region));
    }
}

// With setting -1 the fill is 0, or 0xFF when the game's CRC is on the fill list. A setting is
// used as given (0x1FF ends as its low byte 0xFF), except that a listed game keeps 0xFF.
TEST_F(LoaderLoad, PowerOnRamFillFromSettingOrList) {
    const Bytes plain = nrom_game();
    // Same game with four bytes appended so its CRC is on the FF list.
    Bytes listed = plain;
    // The game CRC skips the header, so the suffix is forced against the body alone.
    Bytes body(listed.begin() + 16, listed.end());
    Bytes suffix = crc_forcing_suffix(body, 0x555042B3);
    listed.insert(listed.end(), suffix.begin(), suffix.end());
    write_file(dir / "plain.nes", plain);
    write_file(dir / "listed.nes", listed);

    struct Case {
        const char* file;
        int setting;
        uint8_t fill;
    } cases[] = {
        {"plain.nes", -1, 0x00}, {"plain.nes", 0x42, 0x42}, {"plain.nes", 0x1FF, 0xFF},
        {"listed.nes", -1, 0xFF}, {"listed.nes", 0x42, 0xFF},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(std::string(t.file) + " " + std::to_string(t.setting));
        settings.ram_fill = t.setting;
        bool ok = false;
        load(dir / t.file, &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(c.ram_fill, t.fill);
        // The fill chosen at load time is written into CPU RAM at power_on.
        power_on(c);
        EXPECT_TRUE(all_bytes(c.m.ram, sizeof c.m.ram, t.fill));
    }
}

TEST_F(LoaderLoad, FixTableEntryOverridesTheHeader) {
    // Header: 16 KB PRG, no CHR. The fix for this CRC says PRG = data - 8 KB
    // and 8 KB of CHR ROM at the end.
    Bytes file = ines_image(ines_header(1, 0, 0x01), 40 * K - 4);
    // 40 KB - 4 bytes of body plus the 4-byte suffix make exactly 40 KB. The entry's rule then
    // gives PRG 40 - 8 = 32 KB and puts 8 KB of CHR at 16 + 32 KB, while the vertical bit of
    // flags6 0x01 stays.
    Bytes body(file.begin() + 16, file.end());
    Bytes suffix = crc_forcing_suffix(body, 0x084F61CD);
    file.insert(file.end(), suffix.begin(), suffix.end());
    const std::string path = dir / "fixed.nes";
    write_file(path, file);
    bool ok = false;
    std::string out = load(path, &ok);
    ASSERT_TRUE(ok) << out;
    EXPECT_EQ(game->game_crc, 0x084F61CDu);
    EXPECT_EQ(out, "timing: NTSC 60 Hz\n" +
                       summary(path, "mapper 0 | PRG 32 KB | CHR ROM 8 KB | vertical mirroring"));
    EXPECT_EQ(game->chr_offset, 16u + 32 * K);
}

TEST_F(LoaderLoad, PrgRamFillListGame) {
    // The header names mapper 0; the expected 153 comes from the loader's handling of this CRC, so
    // the test cannot run until that board has an init.
    const BoardEntry* board = find_board(153);
    if (!board || !board->init) GTEST_SKIP() << "mapper 153 is not built yet, so its fill-list game cannot load";
    Bytes file = ines_image(ines_header(16, 0, 0x02), 256 * K - 4);
    Bytes body(file.begin() + 16, file.end());
    Bytes suffix = crc_forcing_suffix(body, 0x3F15D20D);
    file.insert(file.end(), suffix.begin(), suffix.end());
    const std::string path = dir / "prgfill.nes";
    write_file(path, file);
    bool ok = false;
    std::string out = load(path, &ok);
    ASSERT_TRUE(ok) << out;
    EXPECT_EQ(game->mapper, 153);
    // This CRC is on the PRG RAM list, so after the load all of PRG RAM reads 0xFF.
    EXPECT_TRUE(all_bytes(c.m.cart.prg_ram, sizeof c.m.cart.prg_ram, 0xFF));
}

// --- Refusals --------------------------------------------------------------

struct Refusal {
    // Row label, a maker that builds the input in the scratch folder and returns its path, the
    // exact expected stdout for that path, and the text the ERROR log line must carry.
    const char* what;
    std::function<std::string(const ScratchDir&)> make;  // returns the path
    std::string (*lines)(const std::string& path);
    std::string log_message;
};

std::string cannot_open(const std::string& p) { return "VeltoNES: cannot open '" + p + "'\n"; }
std::string not_a_file(const std::string& p) { return "VeltoNES: cannot open '" + p + "' (not a regular file)\n"; }
std::string a_folder(const std::string& p) {
    return "VeltoNES: cannot open '" + p + "' (it is a folder, not a file)\n";
}
std::string too_large(const std::string& p) { return "VeltoNES: '" + p + "' is too large to be a game (over 64 MB)\n"; }
std::string cannot_unpack(const std::string& p) {
    // A file that cannot be unpacked prints two lines: the unpack failure, then the same open
    // failure a missing file gives.
    return "VeltoNES: cannot unpack '" + p + "'\nVeltoNES: cannot open '" + p + "'\n";
}
std::string not_ines(const std::string& p) { return "VeltoNES: '" + p + "' is not an iNES ROM\n"; }
std::string truncated_line(const std::string& p) { return "VeltoNES: '" + p + "' is truncated\n"; }
std::string unif_line(const std::string&) { return "VeltoNES: UNIF board UNL-NOSUCH is not supported yet\n"; }
// The test program's folder holds no Disk System BIOS.
std::string no_bios_line(const std::string&) {
    return "VeltoNES: the Disk System BIOS is missing - an 8 KB file with CRC32 5E607DCF (Nintendo's disksys.rom, "
           "any file name) next to the program or in bios/\n";
}
std::string not_disk_line(const std::string& p) {
    return "VeltoNES: '" + p + "' is not a Famicom Disk System image\n";
}
std::string mapper_4000(const std::string&) { return "VeltoNES: mapper 4000 is not supported yet\n"; }
std::string mapper_20(const std::string&) { return "VeltoNES: mapper 20 is not supported yet\n"; }

// Writes the bytes under the scratch folder and returns the full path for load.
std::string file_with(const ScratchDir& d, const char* name, const Bytes& bytes) {
    write_file(d / name, bytes);
    return d / name;
}

// Log messages shared by several refusal rows.
const char kNotGame[] = "not an NES / Famicom / Disk System game";
const char kUnreadable[] = "cannot read or unpack the file";
const char kTruncated[] = "the file is shorter than its header says (bad dump)";

// Built afresh on each call; makers that create FIFOs or large files run only when the test calls
// them.
std::vector<Refusal> refusals() {
    std::vector<Refusal> r = {
        {"missing file", [](const ScratchDir& d) { return d / "missing.nes"; }, cannot_open, kUnreadable},
        {"a folder", [](const ScratchDir& d) { return d / "saves"; }, a_folder, kUnreadable},
        // Opened without blocking: a FIFO with no writer is refused at once.
        {"a FIFO",
         [](const ScratchDir& d) {
             std::string p = d / "fifo.nes";
             mkfifo(p.c_str(), 0644);
             return p;
         },
         not_a_file, kUnreadable},
        {"over 64 MB",
         [](const ScratchDir& d) {
             std::string p = d / "huge.nes";
             write_file(p, ines_header(2, 1));
             // resize_file pads with zero bytes to one byte over the 64 MB limit; the size check
             // refuses the file before its contents matter.
             std::filesystem::resize_file(p, 64 * 1024 * 1024 + 1);
             return p;
         },
         too_large, "the file is too large to be a game (over 64 MB)"},
        {"empty file", [](const ScratchDir& d) { return file_with(d, "empty.nes", {}); }, not_ines, kNotGame},
        {"15 bytes",
         [](const ScratchDir& d) {
             Bytes b = ines_header(1, 0);
             b.resize(15);
             return file_with(d, "short.nes", b);
         },
         not_ines, kNotGame},
        {"16 bytes, PRG count 0", [](const ScratchDir& d) { return file_with(d, "zero.nes", ines_header(0, 0)); },
         not_ines, kNotGame},
        {"no signature",
         [](const ScratchDir& d) { return file_with(d, "text.nes", Bytes(40 * K, 'x')); }, not_ines, kNotGame},
        {"PRG under 8 KB by NES 2.0 exponent",
         [](const ScratchDir& d) {
             // Exponent 12 with multiplier 1 is 4 KB of PRG, under the 8 KB minimum, so the file
             // is not taken as iNES at all.
             return file_with(d, "tiny.nes", ines_image({'N', 'E', 'S', 0x1A, 12 << 2, 0, 0, 0x08, 0, 0x0F, 0, 0, 0, 0, 0, 0}, 16 * K));
         },
         not_ines, kNotGame},
        {"trainer bit on a short file",
         [](const ScratchDir& d) { return file_with(d, "trainer.nes", ines_image(ines_header(1, 0, 0x04), 200)); },
         truncated_line, kTruncated},
        {"PRG missing, under 8 KB of data",
         [](const ScratchDir& d) { return file_with(d, "cut.nes", ines_image(ines_header(2, 1), 8 * K - 1)); },
         truncated_line, kTruncated},
        {"NES 2.0 exponent PRG of 1 GB",
         [](const ScratchDir& d) {
             // A claimed 1 GB of PRG over 100 bytes of data is truncated rather than not_a_game.
             return file_with(d, "giant.nes", ines_image({'N', 'E', 'S', 0x1A, 30 << 2, 0, 0, 0x08, 0, 0x0F, 0, 0, 0, 0, 0, 0}, 100));
         },
         truncated_line, kTruncated},
        {"mapper not in the board table",
         [](const ScratchDir& d) {
             // NES 2.0 mapper 4000 = FA0 hex.
             return file_with(d, "m4000.nes", ines_image({'N', 'E', 'S', 0x1A, 1, 1, 0x00, 0xA8, 0x0F, 0, 0, 0, 0, 0, 0, 0}, 24 * K));
         },
         mapper_4000, "cartridge board (mapper 4000) not supported"},
        {"mapper 20 (the Disk System number) in an iNES file",
         [](const ScratchDir& d) { return file_with(d, "m20.nes", ines_image(ines_header(1, 1, 0x40, 0x10), 24 * K)); },
         mapper_20, "cartridge board (mapper 20) not supported"},
        {"corrupt zip",
         [](const ScratchDir& d) {
             Bytes b(60, 0);
             // The zip local-header signature followed by zeros makes a file taken as a zip that
             // then cannot be unpacked.
             std::memcpy(b.data(), "PK\x03\x04", 4);
             return file_with(d, "broken.zip", b);
         },
         cannot_unpack, kUnreadable},
        {"corrupt 7z",
         [](const ScratchDir& d) {
             Bytes b(64, 0x5A);
             // The six-byte archive prefix followed by 0x5A filler gives a .7z that is recognised
             // but fails to unpack.
             std::memcpy(b.data(), "\x37\x7A\xBC\xAF\x27\x1C", 6);
             return file_with(d, "broken.7z", b);
         },
         cannot_unpack, kUnreadable},
        {"UNIF file of an unknown board",
         [](const ScratchDir& d) {
             // The MAPR chunk's length 0x0b is the 10-character board name plus its terminating
             // zero. PRG0's little-endian length 0x4000 is the 16 KB of 0xEA filler appended
             // below.
             const char chunks[] = "MAPR\x0b\0\0\0UNL-NOSUCH\0PRG0\0\x40\0\0";
             // A 32-byte UNIF header with "UNIF" at the start and zeros after, then the chunks
             // without the string literal's own trailing zero (sizeof - 1), then 16 KB of PRG.
             Bytes b(32 + sizeof chunks - 1 + 16 * 1024, 0xEA);
             std::memset(b.data(), 0, 32);
             std::memcpy(b.data(), "UNIF", 4);
             std::memcpy(b.data() + 32, chunks, sizeof chunks - 1);
             return file_with(d, "game.unf", b);
         },
         unif_line, "unreadable UNIF file"},
        {"FDS header",
         [](const ScratchDir& d) {
             Bytes b(16 + 65500, 0);
             std::memcpy(b.data(), "FDS\x1A", 4);
             // Byte 1 followed by the fixed text forms the first disk block the loader looks for;
             // the refusal then comes from the missing BIOS.
             b[16] = 1;
             std::memcpy(b.data() + 17, "*NINTENDO-HVC*", 14);
             return file_with(d, "disk.fds", b);
         },
         no_bios_line, "the Disk System BIOS is missing"},
        {"bare disk side",
         [](const ScratchDir& d) {
             // The same disk side as above without the 16-byte FDS header.
             Bytes b(65500, 0);
             b[0] = 1;
             std::memcpy(b.data() + 1, "*NINTENDO-HVC*", 14);
             return file_with(d, "side.bin", b);
         },
         no_bios_line, "the Disk System BIOS is missing"},
        {"raw flux file by its name, with no block in it",
         [](const ScratchDir& d) { return file_with(d, "Side A.RAW", Bytes(4096, 0x50)); }, not_disk_line,
         "not a Famicom Disk System image"},
    };
    // A number the board table lists but whose board is not built yet.
    size_t count = 0;
    // board_table hands back the table and its count. The first entry with no init and a mapper of
    // at most 255 (what an iNES 1.0 header can hold) adds one row; if there is none, the row is
    // left out.
    const BoardEntry* table = board_table(&count);
    for (size_t i = 0; i < count; i++) {
        if (table[i].init || table[i].mapper > 255) continue;
        // Static because the lines field is a plain function pointer, so its lambda cannot
        // capture; the maker lambda reads the same statics.
        static int unbuilt;
        static std::string line, message;
        unbuilt = table[i].mapper;
        line = "VeltoNES: mapper " + std::to_string(unbuilt) + " is not supported yet\n";
        message = "cartridge board (mapper " + std::to_string(unbuilt) + ") not supported";
        r.push_back({"board listed but not built",
                     [](const ScratchDir& d) {
                         // The mapper's low nibble goes into the high nibble of flags6 and its
                         // high nibble into the high nibble of flags7.
                         uint8_t f6 = static_cast<uint8_t>((unbuilt & 0x0F) << 4);
                         uint8_t f7 = static_cast<uint8_t>(unbuilt & 0xF0);
                         return file_with(d, "unbuilt.nes", ines_image(ines_header(1, 1, f6, f7), 24 * K));
                     },
                     [](const std::string&) { return line; }, message});
        break;
    }
    return r;
}

// A PAL game with battery RAM is left running with changed RAM. Every refusal must then print
// exactly its line and log both "game started" and its ERROR. It must leave the cartridge, machine
// record, links, region and fill byte for byte as they were, and store no battery RAM.
TEST_F(LoaderLoad, RefusalsPrintTheirLineAndLeaveTheRunningGameUntouched) {
    // A running game with battery RAM that has changed since it was loaded.
    settings.ram_fill = 0x42;
    const std::string good = dir / "Running (Europe).nes";
    write_file(good, nrom_game(0x02));
    bool ok = false;
    std::string out = load(good, &ok);
    ASSERT_TRUE(ok) << out;
    power_on(c);
    for (int i = 0; i < 10; i++) cpu_step(c);
    std::memset(c.m.cart.prg_ram, 0x77, 8 * K);
    // relink follows the direct PRG RAM write, so the links recorded below match the current
    // machine.
    relink(c);

    const Cartridge* before = game.get();
    const Bytes image = game->image;
    // The machine record is copied to the heap and later compared with memcmp byte for byte.
    const auto record = std::make_unique<Machine>(c.m);
    const Links links = c.links;
    settings.ram_fill = 0;
    settings.region = 0;

    for (const Refusal& t : refusals()) {
        SCOPED_TRACE(t.what);
        const std::string path = t.make(dir);
        out = load(path, &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(out, t.lines(path));
        const std::string log = log_text();
        // A refused load still logs "game started" before its ERROR line.
        EXPECT_NE(log.find("INFO   load: game started  (" + path + ")\n"), std::string::npos) << log;
        EXPECT_NE(log.find("ERROR  load: " + t.log_message + "  (" + path + ")\n"), std::string::npos) << log;

        EXPECT_EQ(game.get(), before);
        EXPECT_EQ(c.cart, before);
        EXPECT_TRUE(game->loaded);
        EXPECT_EQ(game->image, image);
        EXPECT_EQ(game->game_path, good);
        EXPECT_EQ(c.region, REGION_PAL);
        EXPECT_EQ(c.ram_fill, 0x42);
        EXPECT_EQ(0, std::memcmp(&c.m, record.get(), sizeof(Machine))) << "the machine record changed";
        EXPECT_EQ(0, std::memcmp(&c.links, &links, sizeof links)) << "the window links changed";
        // A successful load saves the old game's battery RAM first; a refused one must not, so no
        // save file exists.
        EXPECT_FALSE(std::filesystem::exists(game->save_path)) << "battery RAM must stay unsaved";
    }

    // And the game goes on running.
    const uint8_t counter = c.m.ram[0];
    for (int i = 0; i < 20; i++) cpu_step(c);
    EXPECT_NE(c.m.ram[0], counter);
    EXPECT_EQ(c.m.cart.prg_ram[100], 0x77);
}

// --- Battery saves -----------------------------------------------------------

TEST_F(LoaderLoad, SavePathRule) {
    // Results never exceed 4095 characters. The 5000-character folder is cut to 4091 + ".sav", and
    // the 4000-character folder leaves room for 91 stem characters: 4000 + 91 + 4 = 4095. The stem
    // is the text after the last '/' and before its last dot, so "/x/.hidden" gives an empty stem
    // and backslashes are not separators.
    const std::string long_folder(5000, 'f');
    const std::string folder_4000 = "/" + std::string(3998, 'g') + "/";
    struct Case {
        std::string folder, path, expected;
    } cases[] = {
        {"/s/", "/a/b/Game (USA).nes", "/s/Game (USA).sav"},
        {"/s/", "Game.zip", "/s/Game.sav"},
        {"/s/", "game", "/s/game.sav"},
        {"/s/", "dir.v2/game", "/s/game.sav"},
        {"/s/", "a/b.c/d.e.nes", "/s/d.e.sav"},
        {"/s/", "/x/.hidden", "/s/.sav"},
        {"/s/", "/x/y/", "/s/.sav"},
        {"/s/", "C:\\games\\mario.nes", "/s/C:\\games\\mario.sav"},
        {long_folder, "/a/game.nes", long_folder.substr(0, 4091) + ".sav"},
        {folder_4000, "/a/" + std::string(200, 'n') + ".nes", folder_4000 + std::string(91, 'n') + ".sav"},
    };
    for (const Case& t : cases) {
        std::string got = build_save_path(t.folder, t.path);
        EXPECT_EQ(got, t.expected) << t.path;
        EXPECT_LE(got.size(), 4095u);
    }
}

// Alpha has the battery bit and Beta does not. Loading Beta must first write Alpha's 8 KB, with no
// temporary file left. Reloading Alpha must bring it back, printing "loaded save" between the
// timing line and the summary.
TEST_F(LoaderLoad, BatteryRoundTrip) {
    const std::string alpha = dir / "Alpha.nes";
    const std::string beta = dir / "Beta.nes";
    write_file(alpha, nrom_game(0x02, 1));
    write_file(beta, nrom_game(0x00, 2));
    const std::string sav = save_path_for("Alpha");

    bool ok = false;
    std::string out = load(alpha, &ok);
    ASSERT_TRUE(ok) << out;
    EXPECT_EQ(game->save_path, sav);
    power_on(c);
    // A CPU write to $6000 lands in PRG RAM byte 0, which the checks below rely on.
    cpu_write(c, 0x6000, 0xC3);
    for (int i = 1; i < 8 * K; i++) c.m.cart.prg_ram[i] = static_cast<uint8_t>(i * 5);
    c.m.cart.prg_ram[8 * K] = 0x99;  // beyond the save RAM size: not saved
    Bytes expected(c.m.cart.prg_ram, c.m.cart.prg_ram + 8 * K);
    EXPECT_EQ(expected[0], 0xC3);

    // Loading another game stores Alpha's battery RAM first.
    out = load(beta, &ok);
    ASSERT_TRUE(ok) << out;
    EXPECT_EQ(out, "VeltoNES: saved " + sav + "\ntiming: NTSC 60 Hz\n" +
                       summary(beta, "mapper 0 | PRG 32 KB | CHR ROM 8 KB | horizontal mirroring"));
    EXPECT_EQ(read_file(sav), expected);
    EXPECT_FALSE(std::filesystem::exists(sav + ".tmp"));
    // Beta's load clears all PRG RAM after Alpha's save is written.
    EXPECT_TRUE(all_bytes(c.m.cart.prg_ram, sizeof c.m.cart.prg_ram, 0));

    // Beta has no battery: nothing is written for it. Alpha comes back.
    out = load(alpha, &ok);
    ASSERT_TRUE(ok) << out;
    EXPECT_EQ(out, "timing: NTSC 60 Hz\nVeltoNES: loaded save " + sav + "\n" +
                       summary(alpha, "mapper 0 | PRG 32 KB | CHR ROM 8 KB | horizontal mirroring | battery"));
    EXPECT_FALSE(std::filesystem::exists(save_path_for("Beta")));
    EXPECT_EQ(0, std::memcmp(c.m.cart.prg_ram, expected.data(), expected.size()));
    // Only the 8 KB save length comes back; the 0x99 at 8 KB stays cleared.
    EXPECT_TRUE(all_bytes(c.m.cart.prg_ram + 8 * K, sizeof c.m.cart.prg_ram - 8 * K, 0));
    EXPECT_EQ(cpu_peek(c, 0x6000), 0xC3);
}

TEST_F(LoaderLoad, Nes2SaveRamSizeIsWhatIsSaved) {
    const std::string path = dir / "Big.nes";
    // Byte 10 is 0x90 and byte 6 has the battery bit, which gives a 32 KB save RAM.
    write_file(path, ines_image({'N', 'E', 'S', 0x1A, 1, 1, 0x02, 0x08, 0, 0, 0x90, 0, 0, 0, 0, 0}, 24 * K));
    bool ok = false;
    load(path, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(game->save_ram_size, 32 * K);
    // i ^ (i >> 8) makes bytes at different positions differ, so a shifted or short save would not
    // match.
    for (size_t i = 0; i < sizeof c.m.cart.prg_ram; i++) c.m.cart.prg_ram[i] = static_cast<uint8_t>(i ^ (i >> 8));
    const std::string sav = save_path_for("Big");
    EXPECT_EQ(save(), "VeltoNES: saved " + sav + "\n");
    EXPECT_EQ(read_file(sav), Bytes(c.m.cart.prg_ram, c.m.cart.prg_ram + 32 * K));
}

TEST_F(LoaderLoad, ShortSaveFillsOnlyItsLength) {
    const std::string path = dir / "Short.nes";
    write_file(path, nrom_game(0x02));
    // A 100-byte save fills only its first 100 bytes; the rest of PRG RAM keeps the cleared value.
    write_file(save_path_for("Short"), Bytes(100, 0x5A));
    bool ok = false;
    load(path, &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(all_bytes(c.m.cart.prg_ram, 100, 0x5A));
    EXPECT_TRUE(all_bytes(c.m.cart.prg_ram + 100, sizeof c.m.cart.prg_ram - 100, 0));
}

TEST_F(LoaderLoad, SaveIsNotReadWithoutBattery) {
    const std::string path = dir / "NoBattery.nes";
    write_file(path, nrom_game(0x00));
    // Without the battery bit, a save file at the path is ignored at load, and save() prints
    // nothing.
    write_file(save_path_for("NoBattery"), Bytes(8 * K, 0x5A));
    bool ok = false;
    std::string out = load(path, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(out.find("loaded save"), std::string::npos);
    EXPECT_TRUE(all_bytes(c.m.cart.prg_ram, sizeof c.m.cart.prg_ram, 0));
    EXPECT_EQ(save(), "");
}

TEST_F(LoaderLoad, SaveOver32KbIsNeitherLoadedNorReplaced) {
    const std::string path = dir / "Twin.nes";
    write_file(path, nrom_game(0x02));
    const std::string sav = save_path_for("Twin");
    // A 40 KB file at the save path is neither loaded nor replaced. Both load and save warn, print
    // a line, and leave it unchanged.
    const Bytes disk_changes = ines_image({}, 40 * K, 3);
    write_file(sav, disk_changes);

    bool ok = false;
    std::string out = load(path, &ok);
    ASSERT_TRUE(ok) << out;
    EXPECT_NE(out.find("VeltoNES: " + sav + " is larger than 32 KB"), std::string::npos) << out;
    EXPECT_EQ(out.find("loaded save"), std::string::npos);
    EXPECT_TRUE(all_bytes(c.m.cart.prg_ram, sizeof c.m.cart.prg_ram, 0));
    EXPECT_NE(log_text().find("WARN   load: save file over 32 KB"), std::string::npos) << log_text();

    c.m.cart.prg_ram[0] = 1;
    out = save();
    EXPECT_EQ(out, "VeltoNES: not saving " + sav + ": a file of over 32 KB is there\n");
    EXPECT_EQ(read_file(sav), disk_changes);
    EXPECT_NE(log_text().find("WARN   save: battery RAM not saved"), std::string::npos) << log_text();
}

// The over-32 KB check also runs at save time, for a file placed there after the load.
TEST_F(LoaderLoad, LargeFileAppearingAfterTheLoadIsNotReplaced) {
    const std::string path = dir / "Later.nes";
    write_file(path, nrom_game(0x02));
    bool ok = false;
    load(path, &ok);
    ASSERT_TRUE(ok);
    const std::string sav = save_path_for("Later");
    const Bytes other = ines_image({}, 33 * K, 4);
    write_file(sav, other);
    EXPECT_EQ(save(), "VeltoNES: not saving " + sav + ": a file of over 32 KB is there\n");
    EXPECT_EQ(read_file(sav), other);
}

// A save that is there but cannot be read whole is never taken as missing:
// the game runs without it, the window (error notice) and the log say why,
// and the file is not written over at the next save or at quit.
TEST_F(LoaderLoad, UnreadableSaveIsKeptAndNeverWrittenOver) {
    // Each row puts something at the save path that cannot be read whole. reason is the text
    // printed and logged, and stays is the file type the path must still have afterwards.
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* reason;
        std::filesystem::file_type stays;
    } cases[] = {
        {"a folder", [](const std::string& p) { std::filesystem::create_directories(p); },
         "it is a folder, not a file", std::filesystem::file_type::directory},
        // Opened without blocking: a FIFO with no writer must not hang the load.
        {"a FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0644); }, "not a regular file",
         std::filesystem::file_type::fifo},
        // A regular file whose read fails half-way (an I/O error).
        {"a read error",
         [](const std::string& p) { std::filesystem::create_symlink("/proc/self/mem", p); },
         "Input/output error", std::filesystem::file_type::symlink},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        const std::string path = dir / "Kept.nes";
        write_file(path, nrom_game(0x02));
        const std::string sav = save_path_for("Kept");
        t.make(sav);
        std::string notice;
        // Drains any notice left earlier, so the take below sees only this load's notice.
        log_take_error_notice(notice);  // one left by an earlier test
        bool ok = false;
        std::string out = load(path, &ok);
        ASSERT_TRUE(ok) << out;
        EXPECT_EQ(out.find("loaded save"), std::string::npos) << out;
        EXPECT_NE(out.find("VeltoNES: cannot read the battery save " + sav + " (" + t.reason + ")"),
                  std::string::npos)
            << out;
        EXPECT_NE(log_text().find("ERROR  save: battery save unreadable: kept, and not saved this session  (" + sav +
                                  ": " + t.reason + ")"),
                  std::string::npos)
            << log_text();
        EXPECT_TRUE(log_take_error_notice(notice));
        EXPECT_EQ(notice, "save: battery save unreadable: kept, and not saved this session");

        c.m.cart.prg_ram[0] = 0x99;
        // The periodic save (false) reports failure and writes nothing.
        EXPECT_FALSE(save_battery_ram(c, *game, false));  // the periodic save
        out = save();
        EXPECT_EQ(out, "VeltoNES: not saving " + sav + ": it could not be read at the start, so it is kept as it was\n");
        // symlink_status looks at the link itself, so the symlink row checks that the link was not
        // replaced.
        EXPECT_EQ(std::filesystem::symlink_status(sav).type(), t.stays);
        EXPECT_FALSE(std::filesystem::exists(sav + ".tmp"));
        // Cleared so the next row can create its own kind of entry at the same path.
        std::filesystem::remove_all(sav);
    }
}

// A save that was fine at the start but cannot be replaced later: the old
// file stays, the line and the log say why.
TEST_F(LoaderLoad, FailedWriteKeepsWhatWasThereAndSaysSo) {
    const std::string path = dir / "Blocked.nes";
    write_file(path, nrom_game(0x02));
    const std::string sav = save_path_for("Blocked");
    bool ok = false;
    std::string out = load(path, &ok);
    ASSERT_TRUE(ok) << out;
    // Something that cannot be replaced by a file now stands at the save path.
    std::filesystem::create_directories(sav);
    write_file(sav + "/keep", Bytes(3, 1));

    out = save();
    EXPECT_EQ(out, "VeltoNES: could not save " + sav + " (a folder has that name); the previous save is kept\n");
    EXPECT_TRUE(std::filesystem::is_directory(sav));
    EXPECT_EQ(read_file(sav + "/keep"), Bytes(3, 1));
    EXPECT_FALSE(std::filesystem::exists(sav + ".tmp"));
    EXPECT_NE(log_text().find("ERROR  save: could not write the battery save; the previous save is kept  (" + sav +
                              ": a folder has that name)"),
              std::string::npos)
        << log_text();
    // The periodic save reports a run of failures once.
    ::testing::internal::CaptureStdout();
    // After the failure already printed by save(), the periodic save fails silently.
    EXPECT_FALSE(save_battery_ram(c, *game, false));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// A save path that is a symbolic link is written through to its file.
TEST_F(LoaderLoad, SymlinkedSaveIsWrittenThrough) {
    const std::string path = dir / "Linked.nes";
    write_file(path, nrom_game(0x02));
    const std::string real = dir / "elsewhere.sav";
    write_file(real, Bytes(8 * K, 0x11));
    // The save path is a symlink to real: the load reads through it, and the save must update real
    // while the link stays a link.
    std::filesystem::create_symlink(real, save_path_for("Linked"));
    bool ok = false;
    std::string out = load(path, &ok);
    ASSERT_TRUE(ok) << out;
    EXPECT_EQ(c.m.cart.prg_ram[5], 0x11);
    c.m.cart.prg_ram[5] = 0x22;
    save();
    EXPECT_TRUE(std::filesystem::is_symlink(save_path_for("Linked")));
    EXPECT_EQ(read_file(real)[5], 0x22);
}

// SOROM (NES 2.0 MMC1 with 8 KB of work RAM and 8 KB of battery RAM): the
// save is the battery-backed second bank, across two runs.
TEST_F(LoaderLoad, SoromSaveIsTheBatteryBank) {
    const std::string path = dir / "Sorom.nes";
    // flags6 0x12 gives mapper 1 with the battery bit. Byte 10 is 0x77, which per NES 2.0 gives 64
    // << 7 = 8 KB of work RAM and 8 KB of battery RAM. The save therefore starts at PRG RAM offset
    // 8 KB.
    write_file(path, ines_image({'N', 'E', 'S', 0x1A, 2, 1, 0x12, 0x08, 0, 0, 0x77, 0, 0, 0, 0, 0}, 40 * K));
    bool ok = false;
    std::string out = load(path, &ok);
    ASSERT_TRUE(ok) << out;
    EXPECT_EQ(game->save_ram_offset, 8 * K);
    std::memset(c.m.cart.prg_ram, 0x0A, 8 * K);         // work RAM
    std::memset(c.m.cart.prg_ram + 8 * K, 0xBB, 8 * K);  // battery RAM
    const std::string sav = save_path_for("Sorom");
    EXPECT_EQ(save(), "VeltoNES: saved " + sav + "\n");
    EXPECT_EQ(read_file(sav), Bytes(8 * K, 0xBB));

    // The next run: a fresh console, the battery bank comes back, the work
    // RAM starts cleared.
    game.reset();
    // Resets the console as SetUp does, so the second load starts like a new run.
    std::memset(&c.m, 0, sizeof c.m);
    console_init(c);
    out = load(path, &ok);
    ASSERT_TRUE(ok) << out;
    EXPECT_TRUE(all_bytes(c.m.cart.prg_ram, 8 * K, 0));
    EXPECT_TRUE(all_bytes(c.m.cart.prg_ram + 8 * K, 8 * K, 0xBB));
}

// The log is opened without blocking too: a FIFO with no reader at the log
// path loses the lines, never the load.
TEST_F(LoaderLoad, LogThatIsAFifoDoesNotStallTheLoad) {
    // A FIFO with no reader as the log path; both a success and a refusal must finish, and the
    // FIFO must stay in place.
    const std::string fifo = dir / "errors.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    log_set_path(fifo);
    const std::string path = dir / "Logged.nes";
    write_file(path, nrom_game(0x02));
    bool ok = false;
    std::string out = load(path, &ok);
    EXPECT_TRUE(ok) << out;
    out = load(dir / "missing.nes", &ok);  // an error line as well
    EXPECT_FALSE(ok);
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST_F(LoaderLoad, NothingIsSavedBeforeAGameIsLoaded) {
    // A Cartridge never loaded through load_game writes and prints nothing, even with has_battery
    // set.
    Cartridge empty;
    empty.has_battery = true;
    empty.save_path = save_path_for("Nobody");
    ::testing::internal::CaptureStdout();
    save_game_data(c, empty);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(std::filesystem::exists(empty.save_path));
}

}  // namespace
