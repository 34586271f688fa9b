// Every image of the public test ROM collection goes through load_game:
// each one either loads or is refused with one of the loader's own lines.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "cart/board_table.h"
#include "loader_fixture.h"

namespace {

using namespace loader_test;

// One MANIFEST.tsv row: the image path relative to the folder, its mapper column (a number, or
// "fds" for disk images), and its region.
struct ManifestRow {
    std::string path, mapper, region;
};

// The first line is skipped as a header, and rows with fewer than three tab-separated columns are
// dropped. A file that cannot be opened gives an empty list, which the test then fails on.
std::vector<ManifestRow> read_manifest(const std::string& folder) {
    std::vector<ManifestRow> rows;
    std::ifstream f(folder + "/MANIFEST.tsv");
    std::string line;
    bool header = true;
    while (std::getline(f, line)) {
        if (header) {
            header = false;
            continue;
        }
        std::istringstream cols(line);
        ManifestRow r;
        // Columns after the third stay unread, so extra columns do no harm.
        if (std::getline(cols, r.path, '\t') && std::getline(cols, r.mapper, '\t') && std::getline(cols, r.region, '\t'))
            rows.push_back(r);
    }
    return rows;
}

// An empty tail always matches, and a tail longer than the string never does.
bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The refusal line the loader printed last, or "" when it is none of its own.
std::string refusal_kind(const std::string& out, const std::string& path) {
    const std::pair<const char*, std::string> lines[] = {
        {"not iNES", "VeltoNES: '" + path + "' is not an iNES ROM\n"},
        {"truncated", "VeltoNES: '" + path + "' is truncated\n"},
        {"cannot open", "VeltoNES: cannot open '" + path + "'\n"},
        // Disk images need the user's BIOS, which the test folder does not hold.
        {"disk", "VeltoNES: the Disk System BIOS is missing - an 8 KB file with CRC32 5E607DCF (Nintendo's "
                 "disksys.rom, any file name) next to the program or in bios/\n"},
    };
    // Most refusals must be the whole output, one line and nothing else. "cannot open" only has to
    // end the output, so earlier lines may come before it.
    for (const auto& [kind, text] : lines)
        if (out == text || (std::string(kind) == "cannot open" && ends_with(out, text))) return kind;
    // rfind at position 0 tests the prefix. Counting newlines rejects output with extra lines, so
    // "VeltoNES: mapper 99 is not supported yet\n" counts as a refusal only when it is printed
    // alone.
    if (out.rfind("VeltoNES: UNIF board ", 0) == 0 && ends_with(out, " is not supported yet\n") &&
        std::count(out.begin(), out.end(), '\n') == 1)
        return "UNIF board";
    if (out.rfind("VeltoNES: mapper ", 0) == 0 && ends_with(out, " is not supported yet\n") &&
        std::count(out.begin(), out.end(), '\n') == 1)
        return "mapper";
    return "";
}

using LoaderTestRoms = LoaderTest;

TEST_F(LoaderTestRoms, EveryManifestImageLoadsOrIsRefusedCleanly) {
    const std::string folder = VELTO_TESTROMS_DIR;
    // Without the collection, the test is skipped rather than failed.
    if (!std::filesystem::exists(folder + "/MANIFEST.tsv"))
        GTEST_SKIP() << "test ROM folder " << folder << " is not present";
    const std::vector<ManifestRow> rows = read_manifest(folder);
    ASSERT_FALSE(rows.empty()) << "MANIFEST.tsv has no rows";

    // std::map keeps the outcomes sorted, so the summary prints in alphabetical order.
    std::map<std::string, int> outcomes;
    for (const ManifestRow& row : rows) {
        SCOPED_TRACE(row.path);
        const std::string path = folder + "/" + row.path;
        bool ok = false;
        const std::string out = load(path, &ok);
        if (ok) {
            outcomes["loaded"]++;
            EXPECT_TRUE(game && game->loaded);
            EXPECT_EQ(c.cart, game.get());
            EXPECT_NE(out.find("VeltoNES: loaded " + path + "\n"), std::string::npos) << out;
            EXPECT_GE(game->prg_size, 8192u);
            // Widening to 64 bits keeps offset plus size from wrapping before the bounds check.
            EXPECT_LE(uint64_t{game->prg_offset} + game->prg_size, game->image.size());
            // CHR RAM takes no bytes from the image, so only CHR ROM is bounds-checked.
            if (!game->chr_is_ram) {
                EXPECT_LE(uint64_t{game->chr_offset} + game->chr_size, game->image.size());
            }
            if (ends_with(row.path, ".unif")) {
                EXPECT_EQ(std::to_string(game->mapper), row.mapper) << "UNIF board differs from the manifest";
            }
            // Only the low 8 bits of the mapper are compared to the manifest, and NES 2.0 images
            // are left out of this check.
            if (row.mapper != "fds" && ends_with(row.path, ".nes") && !game->is_nes2) {
                EXPECT_EQ(std::to_string(game->mapper & 0xFF), row.mapper) << "header mapper differs from the manifest";
            }
            continue;
        }
        const std::string kind = refusal_kind(out, path);
        EXPECT_NE(kind, "") << "not one of the loader's refusals: " << out;
        outcomes["refused: " + kind]++;
        // Images of a built board in the iNES format must not be refused.
        if (kind == "mapper" && row.mapper != "fds" && ends_with(row.path, ".nes")) {
            // std::stoi throws on a column that is not a number, and disk rows never reach this
            // point. A board with an init function is built, so refusing its image is an error.
            const BoardEntry* board = find_board(std::stoi(row.mapper));
            EXPECT_FALSE(board && board->init) << out;
        }
        if (row.mapper == "fds") {
            EXPECT_EQ(kind, "disk") << out;
        }
        // The collection's UNIF images name boards that are built.
        EXPECT_FALSE(ends_with(row.path, ".unif") || ends_with(row.path, ".unf")) << out;
    }
    std::string summary;
    for (const auto& [what, n] : outcomes) summary += "  " + what + ": " + std::to_string(n) + "\n";
    // The prefix lines up with gtest's own output columns.
    std::printf("[          ] %zu test ROMs:\n%s", rows.size(), summary.c_str());
}

}  // namespace
