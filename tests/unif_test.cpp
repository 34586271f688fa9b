// UNIF files: chunks turned into an NES 2.0 image, the board-name table,
// the PRG rounding and CHR padding, the forward / backward resync over
// miscounted chunk lengths, and the program's answers through --info.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cart/board_table.h"
#include "cart/ines_header.h"
#include "cart/loader.h"
#include "cart/unif.h"
#include "frontend/cmdline.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t K = 1024;

Bytes chunk(const char id[4], const Bytes& data, int64_t length_delta = 0) {
    Bytes c(id, id + 4);
    const uint32_t n = static_cast<uint32_t>(static_cast<int64_t>(data.size()) + length_delta);
    for (int i = 0; i < 4; i++) c.push_back(static_cast<uint8_t>(n >> (8 * i)));
    c.insert(c.end(), data.begin(), data.end());
    return c;
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// `n` bytes of a pattern that tells pieces and offsets apart.
Bytes piece(uint32_t n, uint8_t seed) {
    Bytes b(n);
    for (uint32_t i = 0; i < n; i++) b[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    return b;
}

Bytes unif(const std::vector<Bytes>& chunks) {
    Bytes f(32, 0);
    std::memcpy(f.data(), "UNIF", 4);
    f[4] = 7;
    for (const Bytes& c : chunks) f.insert(f.end(), c.begin(), c.end());
    return f;
}

Bytes simple(const std::string& board, uint32_t prg_bytes, uint32_t chr_bytes) {
    std::vector<Bytes> chunks = {chunk("MAPR", text(board + '\0')), chunk("PRG0", piece(prg_bytes, 1))};
    if (chr_bytes) chunks.push_back(chunk("CHR0", piece(chr_bytes, 99)));
    return unif(chunks);
}

struct Converted {
    bool ok = false;
    std::string out;
    Bytes image;
    GameLayout g;
};

Converted convert(const Bytes& file) {
    Converted r;
    ::testing::internal::CaptureStdout();
    r.ok = convert_unif(file.data(), file.size(), r.image);
    r.out = ::testing::internal::GetCapturedStdout();
    if (r.ok) {
        EXPECT_EQ(read_game_layout(r.image.data(), static_cast<int64_t>(r.image.size()), r.g), LayoutResult::ok);
    }
    return r;
}

Bytes slice(const Bytes& b, size_t at, size_t n) { return Bytes(b.begin() + at, b.begin() + at + n); }

TEST(Unif, HeaderFromChunks) {
    Bytes f = unif({chunk("MAPR", text("NES-HKROM")), chunk("MIRR", {1}), chunk("BATR", {0}),
                    chunk("PRG0", piece(64 * K, 1)), chunk("CHR0", piece(32 * K, 2))});
    Converted r = convert(f);
    ASSERT_TRUE(r.ok) << r.out;
    EXPECT_EQ(r.g.mapper, 4);
    EXPECT_EQ(r.g.submapper, 1);
    EXPECT_TRUE(r.g.nes2);
    EXPECT_TRUE(r.g.battery);
    EXPECT_EQ(r.g.mirroring, 1);
    EXPECT_EQ(r.g.prg_size, 64 * K);
    EXPECT_EQ(r.g.chr_size, 32 * K);
    EXPECT_EQ(r.image[10], 0x70);
    EXPECT_EQ(slice(r.image, 16, 64 * K), piece(64 * K, 1));
    EXPECT_EQ(slice(r.image, 16 + 64 * K, 32 * K), piece(32 * K, 2));

    // Four-screen, no battery, no CHR: 8 KB of CHR RAM and of work RAM.
    r = convert(unif({chunk("MAPR", text("NES-TVROM")), chunk("MIRR", {4}), chunk("PRG0", piece(32 * K, 1))}));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.g.mirroring, 4);
    EXPECT_FALSE(r.g.battery);
    EXPECT_EQ(r.g.chr_size, 0);
    EXPECT_EQ(r.image[11], 0x07);
    EXPECT_EQ(r.image[10], 0x07);
    // Mapper numbers above 255 go to byte 8.
    r = convert(simple("BTL-MARIO1-MALEE2", 32 * K, 8 * K));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.g.mapper, 4095);
}

// PRG and CHR pieces are joined in the order 0-9, A-F, whatever their order in the file.
TEST(Unif, PiecesJoinInHexOrder) {
    Bytes f = unif({chunk("PRGA", piece(16 * K, 3)), chunk("MAPR", text("NES-UNROM")), chunk("PRG1", piece(16 * K, 2)),
                    chunk("PRG0", piece(32 * K, 1)), chunk("CHR1", piece(8 * K, 5)), chunk("CHR0", piece(8 * K, 4))});
    Converted r = convert(f);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.g.prg_size, 64 * K);
    EXPECT_EQ(slice(r.image, 16, 32 * K), piece(32 * K, 1));
    EXPECT_EQ(slice(r.image, 16 + 32 * K, 16 * K), piece(16 * K, 2));
    EXPECT_EQ(slice(r.image, 16 + 48 * K, 16 * K), piece(16 * K, 3));
    EXPECT_EQ(slice(r.image, 16 + 64 * K, 8 * K), piece(8 * K, 4));
    EXPECT_EQ(slice(r.image, 16 + 72 * K, 8 * K), piece(8 * K, 5));
}

TEST(Unif, PrgRoundingAndChrPadding) {
    struct Case {
        uint32_t prg, chr;
        int64_t prg_area, chr_area;
    };
    for (const Case& k : {Case{24 * K, 0, 32 * K, 0}, Case{48 * K, 8 * K, 48 * K, 8 * K}, Case{8 * K, 8 * K, 8 * K, 8 * K},
                          Case{40 * K, 8 * K, 64 * K, 8 * K},
                          // CHR totals the size fields cannot state are padded, not cut.
                          Case{32 * K, 9 * K, 32 * K, 10 * K}, Case{32 * K, 12 * K, 32 * K, 12 * K},
                          Case{32 * K, 1000, 32 * K, 1 * K}}) {
        SCOPED_TRACE(std::to_string(k.prg) + " / " + std::to_string(k.chr));
        Converted r = convert(simple("NES-NROM", k.prg, k.chr));
        ASSERT_TRUE(r.ok) << r.out;
        EXPECT_EQ(r.g.prg_size, k.prg_area);
        EXPECT_EQ(r.g.chr_size, k.chr_area);
        EXPECT_EQ(r.image.size(), 16 + k.prg_area + k.chr_area);
        EXPECT_EQ(slice(r.image, 16, k.prg), piece(k.prg, 1));
        for (int64_t i = k.prg; i < k.prg_area; i++) ASSERT_EQ(r.image[16 + i], 0) << i;
        if (k.chr) {
            EXPECT_EQ(slice(r.image, 16 + k.prg_area, k.chr), piece(k.chr, 99));
        }
    }
}

TEST(Unif, UnknownNamesAndSmallPrgAreRefused) {
    struct Case {
        Bytes file;
        std::string line;
    };
    const Case cases[] = {
        {simple("nes-nrom", 32 * K, 8 * K), "VeltoNES: UNIF board nes-nrom is not supported yet\n"},
        {simple("NES-NROM-512", 32 * K, 8 * K), "VeltoNES: UNIF board NES-NROM-512 is not supported yet\n"},
        {simple("NES-NROM", 4 * K, 8 * K), "VeltoNES: UNIF board NES-NROM is not supported yet\n"},
        {simple("NES-NROM", 8 * K - 1, 8 * K), "VeltoNES: UNIF board NES-NROM is not supported yet\n"},
        // Control characters never reach the console.
        {simple("UNL-\x1b[2J\x07X\x7f", 32 * K, 0), "VeltoNES: UNIF board UNL-[2JX is not supported yet\n"},
        {unif({}), "VeltoNES: UNIF board  is not supported yet\n"},
    };
    for (const Case& k : cases) {
        Converted r = convert(k.file);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.image.empty());
        EXPECT_EQ(r.out, k.line);
    }
    // The name is cut at 63 characters.
    Converted r = convert(simple(std::string("NES-NROM") + std::string(70, 'Z'), 32 * K, 0));
    EXPECT_EQ(r.out, "VeltoNES: UNIF board NES-NROM" + std::string(55, 'Z') + " is not supported yet\n");
}

// Dumps whose chunk lengths are a few bytes off still convert: the walk
// finds the next identifier up to 3 bytes back or 512 bytes ahead.
TEST(Unif, MiscountedLengthsAreResynced) {
    const Bytes prg = piece(16 * K, 1);
    Bytes padded = prg;
    padded.push_back(0xEE);
    padded.push_back(0xEE);
    // Two bytes short: the walk lands before "CHR0" and moves ahead.
    Converted r = convert(unif({chunk("MAPR", text("NES-NROM")), chunk("PRG0", padded, -2), chunk("CHR0", piece(8 * K, 99))}));
    ASSERT_TRUE(r.ok) << r.out;
    EXPECT_EQ(r.g.prg_size, 16 * K);
    EXPECT_EQ(r.g.chr_size, 8 * K);
    EXPECT_EQ(slice(r.image, 16, 16 * K), prg);
    EXPECT_EQ(slice(r.image, 16 + 16 * K, 8 * K), piece(8 * K, 99));
    // Two bytes long: it lands inside "CHR0" and moves back.
    Bytes f = unif({chunk("MAPR", text("NES-NROM")), chunk("PRG0", prg, 2), chunk("CHR0", piece(8 * K, 99))});
    r = convert(f);
    ASSERT_TRUE(r.ok) << r.out;
    EXPECT_EQ(r.g.chr_size, 8 * K);
    EXPECT_EQ(slice(r.image, 16 + static_cast<size_t>(r.g.prg_size), 8 * K), piece(8 * K, 99));
    // A length past the end of the file is cut to the end (64-bit totals).
    r = convert(unif({chunk("MAPR", text("NES-NROM")), chunk("CHR0", piece(8 * K, 99)),
                      chunk("PRG0", piece(16 * K, 1), 0xFFFFFFFFll - 16 * K)}));
    ASSERT_TRUE(r.ok) << r.out;
    EXPECT_EQ(r.g.prg_size, 16 * K);
    // Thousands of chunks of unknown kinds: skipped by their lengths until a
    // known identifier is near enough to jump to.
    std::vector<Bytes> chunks = {chunk("MAPR", text("NES-NROM"))};
    for (int i = 0; i < 5000; i++) chunks.push_back(chunk("JUNK", i % 3 ? Bytes{} : Bytes{1, 2, 3}));
    chunks.push_back(chunk("PRG0", prg));
    r = convert(unif(chunks));
    ASSERT_TRUE(r.ok) << r.out;
    EXPECT_EQ(slice(r.image, 16, 16 * K), prg);
    // Identifiers cut off by the end of the file are not chunks, and the
    // search for one stops at the end.
    f = simple("NES-NROM", 16 * K, 8 * K);
    for (const std::string tail : {"P", "PRG0\x10", "xxxxxxxxxPRG", "xxxxxxxPRG0\x01\x00", "xxxxxxxxCHR0\xff\xff\xff"}) {
        Bytes g = f;
        g.insert(g.end(), tail.begin(), tail.end());
        r = convert(g);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.g.prg_size, 16 * K);
    }
}

// A file of every board name goes through the whole program: built boards
// load and show their number, the others get the unbuilt-mapper refusal.
TEST(Unif, EveryBoardNameResolvesThroughInfo) {
    size_t count = 0;
    const UnifBoard* table = unif_board_table(&count);
    EXPECT_EQ(count, 169u);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("veltones-unif-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "saves");
    int loaded = 0;
    for (size_t i = 0; i < count; i++) {
        const UnifBoard& b = table[i];
        SCOPED_TRACE(b.name);
        EXPECT_EQ(find_unif_board(b.name)->mapper, b.mapper);
        const std::string path = (dir / "game.unf").string();
        const Bytes file = simple(b.name, 128 * K, 128 * K);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
        std::vector<std::string> args = {"veltones", "--save-dir", (dir / "saves").string(), "--log",
                                         (dir / "errors.log").string(), "--info", path};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        CommandLine cl;
        ::testing::internal::CaptureStdout();
        const int status = parse_command_line(static_cast<int>(args.size()), argv.data(), cl);
        const std::string out = ::testing::internal::GetCapturedStdout();
        const BoardEntry* board = find_board(b.mapper);
        if (board && board->init) {
            EXPECT_EQ(status, 0) << out;
            EXPECT_NE(out.find("mapper " + std::to_string(b.mapper) + " | PRG 128 KB | CHR ROM 128 KB"), std::string::npos)
                << out;
            loaded++;
        } else {
            EXPECT_EQ(status, 1);
            EXPECT_NE(out.find("VeltoNES: mapper " + std::to_string(b.mapper) + " is not supported yet\n"),
                      std::string::npos)
                << out;
        }
        // The identity of a UNIF game is the CRC of its converted PRG and CHR.
        if (status == 0) {
            Converted r = convert(file);
            char crc[64];
            std::snprintf(crc, sizeof crc, "CRC32 %08X", crc32(r.image.data() + 16, r.image.size() - 16));
            EXPECT_NE(out.find(crc), std::string::npos) << out;
        }
        // The submapper reaches the header.
        Converted r = convert(file);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.g.submapper, b.submapper);
    }
    EXPECT_GT(loaded, 100);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
