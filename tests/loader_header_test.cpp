// Header fields, size repair, ROM fixes, region tags and the CRC: the pure
// parts of the loader, fed with synthetic headers.
#include <gtest/gtest.h>
#include <zlib.h>

#include "cart/ines_header.h"
#include "loader_fixture.h"

namespace {

using namespace loader_test;

constexpr int64_t K = 1024;

Bytes resized(Bytes b, size_t n) {
    b.resize(n);
    return b;
}

// Each row gives the two size bytes and the unit shift to nes2_rom_size. When msb is below 0xF the
// size is ((msb << 8) | lsb) << shift, so msb 1, lsb 0, shift 14 gives 256 << 14 = 4 MB. With msb
// 0xF, lsb bits 2-7 are an exponent and bits 0-1 a multiplier m giving 2^exp * (2m + 1): (13 << 2)
// | 1 is 8192 * 3 = 24 KB. Results over 0x7FFFFFFF and exponents over 30 come back as 0.
TEST(LoaderHeader, Nes2RomSizeForms) {
    struct Case {
        int msb, lsb, shift;
        int64_t expected;
    } cases[] = {
        {0x0, 0x02, 14, 32 * K},                           // plain count of 16 KB units
        {0x1, 0x00, 14, int64_t{256} << 14},                // msb extends the count
        {0x0, 0x01, 13, 8 * K},                            // CHR units of 8 KB
        {0xF, (13 << 2) | 1, 14, 3 * 8 * K},               // 3 x 2^13 = 24 KB
        {0xF, (10 << 2) | 0, 13, 1 * K},                   // 1 x 2^10
        {0xF, (9 << 2) | 0, 13, 512},                      // below 1 KB (CHR later dropped)
        {0xF, (30 << 2) | 0, 14, int64_t{1} << 30},        // largest exponent allowed
        {0xF, (30 << 2) | 3, 14, 0},                       // 7 << 30 exceeds 7FFFFFFF
        {0xF, (31 << 2) | 0, 14, 0},                       // exponent over 30
        {0xF, (63 << 2) | 3, 13, 0},                       // largest exponent byte
    };
    // The streamed message names the inputs, because this loop has no SCOPED_TRACE to tell failing
    // rows apart.
    for (const Case& t : cases)
        EXPECT_EQ(nes2_rom_size(t.msb, t.lsb, t.shift), t.expected)
            << "msb " << t.msb << " lsb " << t.lsb << " shift " << t.shift;
}

// Each row is a raw header, zero-filled past the bytes written, and every field parse_ines_header
// should give. In the first row byte 6 is 0x41 and byte 7 is 0xB0, so the mapper takes its high
// nibble B from byte 7 and its low nibble 4 from byte 6, giving 0xB4; bit 0 of 0x41 gives
// mirroring 1. In the NES 2.0 row byte 8 is 0x31, which adds mapper bits 8-11 = 1 (0x115) and
// submapper 3. Byte 9 is 0x10, which puts 1 above CHR count 0x04, giving 0x104 << 13.
TEST(LoaderHeader, InesAndNes2Fields) {
    struct Case {
        const char* what;
        uint8_t b[16];
        bool nes2;
        int mapper, submapper;
        int64_t prg, chr;
        uint32_t save;
        int chr_shift;
        int64_t trainer;
        int mirroring;
        bool battery;
    } cases[] = {
        {"iNES mapper from both nibbles", {'N', 'E', 'S', 0x1A, 2, 1, 0x41, 0xB0}, false, 0xB4, 0, 32 * K, 8 * K, 8192, 0, 0, 1, false},
        {"iNES garbage in bytes 12-15 keeps the low nibble", {'N', 'E', 'S', 0x1A, 1, 0, 0x40, 0xB0, 0, 0, 0, 0, 'D', 'i', 's', 'k'}, false, 4, 0, 16 * K, 0, 8192, 0, 0, 0, false},
        {"iNES byte 7 bits 2-3 = 01 keeps the low nibble", {'N', 'E', 'S', 0x1A, 1, 0, 0x10, 0x24}, false, 1, 0, 16 * K, 0, 8192, 0, 0, 0, false},
        {"iNES byte 7 bits 2-3 = 11 keeps the low nibble", {'N', 'E', 'S', 0x1A, 1, 0, 0x10, 0x2C}, false, 1, 0, 16 * K, 0, 8192, 0, 0, 0, false},
        {"trainer, battery, four-screen over vertical", {'N', 'E', 'S', 0x1A, 1, 1, 0x0F}, false, 0, 0, 16 * K, 8 * K, 8192, 0, 512, 4, true},
        {"NES 2.0 mapper, submapper, sizes", {'N', 'E', 'S', 0x1A, 0x02, 0x04, 0x52, 0x18, 0x31, 0x10, 0x00, 0x00}, true, 0x115, 3, (int64_t{0x002} << 14), (int64_t{0x104} << 13), 8192, 0, 0, 0, true},
        {"NES 2.0 save RAM 0x90 is capped at 32 KB", {'N', 'E', 'S', 0x1A, 1, 0, 0x02, 0x08, 0, 0, 0x90, 0x07}, true, 0, 0, 16 * K, 0, 32768, 7, 0, 0, true},
        {"NES 2.0 save RAM 0x70 is 8 KB", {'N', 'E', 'S', 0x1A, 1, 0, 0x00, 0x08, 0, 0, 0x70, 0x09}, true, 0, 0, 16 * K, 0, 8192, 9, 0, 0, false},
        {"NES 2.0 save RAM 0x80 is 16 KB", {'N', 'E', 'S', 0x1A, 1, 0, 0x00, 0x08, 0, 0, 0x80}, true, 0, 0, 16 * K, 0, 16384, 0, 0, 0, false},
        {"NES 2.0 save RAM 0x10 is raised to 8 KB", {'N', 'E', 'S', 0x1A, 1, 0, 0x00, 0x08, 0, 0, 0x1F}, true, 0, 0, 16 * K, 0, 8192, 0, 0, 0, false},
        {"NES 2.0 save RAM 0x00 is 8 KB", {'N', 'E', 'S', 0x1A, 1, 0, 0x00, 0x08, 0, 0, 0x00}, true, 0, 0, 16 * K, 0, 8192, 0, 0, 0, false},
        {"NES 2.0 keeps the mapper with bytes 12-15 set", {'N', 'E', 'S', 0x1A, 1, 0, 0x40, 0x18, 0, 0, 0, 0, 1, 2, 3, 4}, true, 0x14, 0, 16 * K, 0, 8192, 0, 0, 0, false},
        {"NES 2.0 exponent PRG", {'N', 'E', 'S', 0x1A, (13 << 2) | 1, 0, 0, 0x08, 0, 0x0F}, true, 0, 0, 24 * K, 0, 8192, 0, 0, 0, false},
    };
    // Labels any failure inside this row with the row's description.
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        GameLayout g = parse_ines_header(t.b);
        EXPECT_EQ(g.nes2, t.nes2);
        EXPECT_EQ(g.mapper, t.mapper);
        EXPECT_EQ(g.submapper, t.submapper);
        EXPECT_EQ(g.prg_size, t.prg);
        EXPECT_EQ(g.chr_size, t.chr);
        EXPECT_EQ(g.save_ram_size, t.save);
        EXPECT_EQ(g.chr_ram_shift, t.chr_shift);
        EXPECT_EQ(g.trainer, t.trainer);
        EXPECT_EQ(g.mirroring, t.mirroring);
        EXPECT_EQ(g.battery, t.battery);
    }
}

// Only the header sizes and the total file length go into repair_sizes; the 9a-9d labels name the
// rule each row reaches. In the 9a row, 32 KB PRG and 16 KB CHR sit over 32 KB of data. Since 32 -
// 16 = 16 KB is a power of two of at least 8 KB, the CHR is taken as part of the PRG. In the first
// 9b row, 64 KB PRG over 40 KB of data is cut to the largest fitting power of two, 32 KB, and the
// CHR is dropped.
TEST(LoaderHeader, SizeRepairRules) {
    struct Case {
        const char* what;
        int64_t prg, chr, trainer, data;  // data = bytes after header and trainer
        LayoutResult result;
        int64_t prg_after, chr_after;
    } cases[] = {
        {"everything fits", 32 * K, 8 * K, 0, 40 * K, LayoutResult::ok, 32 * K, 8 * K},
        {"trailing data is no reason to repair", 16 * K, 8 * K, 0, 40 * K, LayoutResult::ok, 16 * K, 8 * K},
        {"9a: the CHR is counted inside the PRG (CHR 16 KB)", 32 * K, 16 * K, 0, 32 * K, LayoutResult::ok, 16 * K, 16 * K},
        {"9a does not apply to CHR 8 KB (24 KB is no power of two): 9c, CHR 0", 32 * K, 8 * K, 0, 32 * K, LayoutResult::ok, 32 * K, 0},
        {"9a needs at least 8 KB of PRG left", 16 * K, 12 * K, 0, 16 * K, LayoutResult::ok, 16 * K, 0},
        {"9a with a trainer", 32 * K, 16 * K, 512, 32 * K, LayoutResult::ok, 16 * K, 16 * K},
        {"9b: PRG cut to a power of two, CHR dropped", 64 * K, 8 * K, 0, 40 * K, LayoutResult::ok, 32 * K, 0},
        {"9b: 8 KB of data is still a game", 32 * K, 0, 0, 8 * K + 100, LayoutResult::ok, 8 * K, 0},
        {"9b: under 8 KB of data is truncated", 32 * K, 8 * K, 0, 8 * K - 1, LayoutResult::truncated, 0, 0},
        {"9c: CHR rounded down to 8 KB", 16 * K, 32 * K, 0, 16 * K + 20 * K, LayoutResult::ok, 16 * K, 16 * K},
        {"9c then 9d: 7 KB of CHR is rounded to none", 16 * K, 8 * K, 0, 23 * K, LayoutResult::ok, 16 * K, 0},
        {"9d: 512 bytes of CHR that fit are no CHR ROM", 16 * K, 512, 0, 16 * K + 512, LayoutResult::ok, 16 * K, 0},
        {"9d: 1 KB of CHR is kept", 16 * K, 1 * K, 0, 17 * K, LayoutResult::ok, 16 * K, 1 * K},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        GameLayout g;
        g.prg_size = t.prg;
        g.chr_size = t.chr;
        g.trainer = t.trainer;
        // The file length is rebuilt from the row's parts, which lets a row state only the data
        // after header and trainer.
        LayoutResult r = repair_sizes(g, 16 + t.trainer + t.data);
        ASSERT_EQ(r, t.result);
        // A truncated result carries no sizes worth checking, so only ok rows go on to the size
        // checks.
        if (r != LayoutResult::ok) continue;
        EXPECT_EQ(g.prg_size, t.prg_after);
        EXPECT_EQ(g.chr_size, t.chr_after);
        // The rule every successful repair keeps: header, trainer, PRG and CHR together never run
        // past the end of the file.
        EXPECT_LE(16 + t.trainer + g.prg_size + g.chr_size, 16 + t.trainer + t.data);
    }
}

// read_game_layout gets the raw buffer and its length. A header that claims 1 GB over 300 bytes
// must give a result without reading past the buffer. Files too short for a header, with PRG count
// 0 or without the signature are not_a_game. Files whose data cannot cover the claimed sizes are
// truncated. In the 60 MB row, byte 9's 0xE sits above PRG count 0xFF, so 0xEFF << 14 is claimed;
// only 8 KB of data exist, and repair keeps 8 KB.
TEST(LoaderHeader, HostileHeadersAreRefusedBeforeAnyRead) {
    struct Case {
        const char* what;
        Bytes file;
        LayoutResult result;
    } cases[] = {
        {"15 bytes", resized(ines_header(1, 0), 15), LayoutResult::not_a_game},
        {"16 bytes with a PRG count of 0", ines_header(0, 0), LayoutResult::not_a_game},
        {"no signature", ines_image({'N', 'E', 'S', 0x1B, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 16 * K), LayoutResult::not_a_game},
        {"header alone", ines_header(1, 0), LayoutResult::truncated},
        {"trainer bit on a 100-byte file", ines_image(ines_header(1, 1, 0x04), 84), LayoutResult::truncated},
        {"NES 2.0 exponent PRG of 1 GB on a tiny file",
         ines_image({'N', 'E', 'S', 0x1A, 30 << 2, 0, 0, 0x08, 0, 0x0F, 0, 0, 0, 0, 0, 0}, 300), LayoutResult::truncated},
        {"NES 2.0 plain PRG of 60 MB, 8 KB of data is kept",
         ines_image({'N', 'E', 'S', 0x1A, 0xFF, 0xFF, 0, 0x08, 0, 0xEE, 0, 0, 0, 0, 0, 0}, 8 * K), LayoutResult::ok},
        {"NES 2.0 exponent PRG under 8 KB",
         ines_image({'N', 'E', 'S', 0x1A, 12 << 2, 0, 0, 0x08, 0, 0x0F, 0, 0, 0, 0, 0, 0}, 8 * K), LayoutResult::not_a_game},
        {"NES 2.0 exponent PRG over 7FFFFFFF gives 0",
         ines_image({'N', 'E', 'S', 0x1A, (30 << 2) | 3, 0, 0, 0x08, 0, 0x0F, 0, 0, 0, 0, 0, 0}, 8 * K), LayoutResult::not_a_game},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        GameLayout g;
        LayoutResult r = read_game_layout(t.file.data(), static_cast<int64_t>(t.file.size()), g);
        EXPECT_EQ(r, t.result);
        // Any accepted layout has at least 8 KB of PRG and fits inside the file, whatever the
        // header claimed.
        if (r == LayoutResult::ok) {
            EXPECT_GE(g.prg_size, 8 * K);
            EXPECT_LE(16 + g.trainer + g.prg_size + g.chr_size, static_cast<int64_t>(t.file.size()));
        }
    }
}

// Every row starts from mapper 99 and submapper 7, so a row still expecting submapper 7 shows its
// entry leaves the submapper alone. data is the byte count behind the size rules. For the 160 KB
// row with 16 KB of CHR, "PRG = data - CHR" gives 144 KB. Its mirroring drops from four-screen (4)
// to vertical (1).
TEST(LoaderHeader, RomFixTableOverrides) {
    struct Case {
        const char* what;
        uint32_t crc;
        int64_t data, prg, chr;
        int mirroring;
        int mapper_after, submapper_after;
        int64_t prg_after, chr_after;
        int mirroring_after;
    } cases[] = {
        {"mapper only", 0xC4B94BD5, 64 * K, 64 * K, 0, 0, 41, 7, 64 * K, 0, 0},
        {"mapper and submapper", 0x633AFE6F, 64 * K, 32 * K, 32 * K, 1, 4, 4, 32 * K, 32 * K, 1},
        {"submapper 2 of mapper 256", 0x1AB45228, 64 * K, 64 * K, 0, 0, 256, 2, 64 * K, 0, 0},
        {"no CHR ROM, PRG = all data", 0xBD339E75, 136 * K, 128 * K, 8 * K, 0, 2, 7, 136 * K, 0, 0},
        {"vertical, no four-screen, PRG = data - CHR", 0xCB53C523, 160 * K, 128 * K, 16 * K, 4, 11, 7, 144 * K, 16 * K, 1},
        {"PRG = data - 8 KB, CHR = 8 KB", 0x084F61CD, 40 * K, 32 * K, 0, 0, 0, 7, 32 * K, 8 * K, 0},
        {"last entry", 0x345EE51A, 64 * K, 32 * K, 32 * K, 0, 245, 7, 32 * K, 32 * K, 0},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        GameLayout g;
        g.mapper = 99;
        g.submapper = 7;
        g.prg_size = t.prg;
        g.chr_size = t.chr;
        g.mirroring = static_cast<uint8_t>(t.mirroring);
        // ASSERT rather than EXPECT: on a miss g is left unchanged, and the field checks below
        // would then report confusing differences.
        ASSERT_TRUE(apply_rom_fix(t.crc, t.data, g));
        EXPECT_EQ(g.mapper, t.mapper_after);
        EXPECT_EQ(g.submapper, t.submapper_after);
        EXPECT_EQ(g.prg_size, t.prg_after);
        EXPECT_EQ(g.chr_size, t.chr_after);
        EXPECT_EQ(g.mirroring, t.mirroring_after);
    }
    // A CRC with no table entry returns false and leaves the layout as it was.
    GameLayout g;
    g.mapper = 3;
    g.prg_size = 32 * K;
    EXPECT_FALSE(apply_rom_fix(0x12345678, 32 * K, g));
    EXPECT_EQ(g.mapper, 3);
    EXPECT_EQ(g.prg_size, 32 * K);
    // A forged CRC on a file too small for the size rule keeps the sizes.
    GameLayout small;
    small.prg_size = 8 * K;
    ASSERT_TRUE(apply_rom_fix(0x084F61CD, 8 * K, small));
    // With 8 KB of data, the rule PRG = data - 8 KB would leave no PRG, so the header's 8 KB PRG
    // and zero CHR are kept even though the entry matched.
    EXPECT_EQ(small.prg_size, 8 * K);
    EXPECT_EQ(small.chr_size, 0);
}

// The ten CRCs ask for an 0xFF RAM fill but not for 0xFF PRG RAM, and 0x3F15D20D asks for the
// reverse, so each check reads its own list.
TEST(LoaderHeader, FillListsAndChrRamTable) {
    const uint32_t ff_fill[] = {0x555042B3, 0xCE2C1FD1, 0xAE02C963, 0xF5B906B6, 0x4DA70C6E,
                                0x6FA0CA7A, 0x28AC83BC, 0x305BCD61, 0xD6DB510C, 0xAB3F0ED5};
    for (uint32_t crc : ff_fill) {
        EXPECT_TRUE(needs_ff_ram_fill(crc)) << std::hex << crc;
        EXPECT_FALSE(needs_ff_prg_ram(crc)) << std::hex << crc;
    }
    EXPECT_FALSE(needs_ff_ram_fill(0x3F15D20D));
    EXPECT_TRUE(needs_ff_prg_ram(0x3F15D20D));
    EXPECT_FALSE(needs_ff_ram_fill(0));

    // With shift 0 the mapper's own table size applies, 8 KB when it has none (mapper 0 or 4). A
    // nonzero header shift gives 64 << shift, kept between 8 KB and 64 KB: shift 9 is 32 KB, shift
    // 1 (128 bytes) is raised to 8 KB, and 15 is clamped to 64 KB. Mapper 513 never goes below 32
    // KB.
    struct Case {
        int mapper, shift;
        uint32_t size;
    } cases[] = {
        {0, 0, 8 * K},   {6, 0, 32 * K},  {13, 0, 16 * K}, {30, 0, 32 * K}, {96, 0, 32 * K},
        {111, 0, 16 * K}, {168, 0, 64 * K}, {513, 0, 32 * K}, {4, 0, 8 * K},
        {0, 1, 8 * K},    // 128 bytes raised to 8 KB
        {0, 7, 8 * K},    {0, 9, 32 * K},  {0, 10, 64 * K}, {0, 15, 64 * K},  // clamped
        {13, 7, 8 * K},   // the header's shift wins over the table
        {513, 7, 32 * K},  // mapper 513 gets at least 32 KB either way
        {513, 10, 64 * K},
    };
    for (const Case& t : cases)
        EXPECT_EQ(chr_ram_size_for(t.mapper, t.shift), t.size) << "mapper " << t.mapper << " shift " << t.shift;
}

// For NES 2.0 headers only bits 0-1 of byte 12 count: 0 and 2 give 0, 1 gives 1, 3 gives 2, and
// 0xFD acts as 1. For iNES 1.0 headers, case-sensitive tags are looked for anywhere in the path,
// including folder names. "[PAL)" still matches, so an opening parenthesis is not needed for that
// tag.
TEST(LoaderHeader, RegionFromHeaderAndTags) {
    Bytes ines = ines_header(1, 0);
    Bytes nes2 = ines_header(1, 0, 0, 0x08);
    struct Case {
        int byte12;
        bool nes2;
        const char* path;
        int region;
    } cases[] = {
        {0, true, "Game (Europe).nes", 0},    // NES 2.0: the name is not consulted
        {1, true, "Game (USA).nes", 1},
        {2, true, "Game (Europe).nes", 0},
        {3, true, "Game.nes", 2},
        {0xFD, true, "Game.nes", 1},          // only bits 0-1 count
        {0, false, "Game (Europe).nes", 1},
        {0, false, "Game (europe).nes", 0},   // tags are case-sensitive
        {0, false, "Game (PAL).nes", 1},
        {0, false, "Game [PAL).nes", 1},
        {0, false, "Game (Pal).nes", 0},
        {0, false, "Game (Australia).nes", 1},
        {0, false, "Game (Germany).nes", 1},
        {0, false, "Game (France).nes", 1},
        {0, false, "Game (Spain).nes", 1},
        {0, false, "Game (Italy).nes", 1},
        {0, false, "Game (Sweden).nes", 1},
        {0, false, "Game (UK).nes", 1},
        {0, false, "Game (Scandinavia).nes", 1},
        {0, false, "Game (E).nes", 1},
        {0, false, "Game (A).nes", 1},
        {0, false, "Game (G).nes", 1},
        {0, false, "Game (F).nes", 1},
        {0, false, "Game (S).nes", 1},
        {0, false, "Game (I).nes", 1},
        {0, false, "Game (Sw).nes", 1},
        {0, false, "Game (Nl).nes", 1},
        {0, false, "Game (e).nes", 0},
        {0, false, "Game (USA).nes", 0},
        {0, false, "Game (J).nes", 0},
        {0, false, "(Europe)/Game.nes", 1},   // the whole path is searched
    };
    for (const Case& t : cases) {
        Bytes h = t.nes2 ? nes2 : ines;
        h[12] = static_cast<uint8_t>(t.byte12);
        EXPECT_EQ(guess_region(h.data(), t.path), t.region) << t.path << " nes2 " << t.nes2 << " byte12 " << t.byte12;
    }
    // With no header, only the name tags decide, so "(UK)" gives 1.
    EXPECT_EQ(guess_region(nullptr, "Game (UK).nes"), 1);
}

TEST(LoaderHeader, Crc32MatchesZlib) {
    const char* check = "123456789";
    // The "123456789" string is the standard CRC-32 check input, whose known result is CBF43926.
    EXPECT_EQ(crc32(reinterpret_cast<const uint8_t*>(check), 9), 0xCBF43926u);
    EXPECT_EQ(crc32(nullptr, 0), 0u);
    Bytes data = ines_image(ines_header(2, 1), 40 * K, 9);
    // The leading :: selects zlib's crc32 rather than the loader's function of the same name,
    // comparing both over a 40 KB image.
    EXPECT_EQ(crc32(data.data(), data.size()),
              static_cast<uint32_t>(::crc32(0L, data.data(), static_cast<uInt>(data.size()))));
    // The test helper that forces a CRC (used to reach the fix table).
    Bytes forced = data;
    Bytes suffix = crc_forcing_suffix(data, 0x084F61CD);
    forced.insert(forced.end(), suffix.begin(), suffix.end());
    EXPECT_EQ(crc32(forced.data(), forced.size()), 0x084F61CDu);
}

}  // namespace
