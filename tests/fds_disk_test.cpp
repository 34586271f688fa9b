// Disk System images and disk saves: side counts, the drive layout, the
// disk CRC, raw flux sets, hostile files, the blank disk, the disk-changes
// file and the snapshot ring behind save states, rewind and run-ahead.
#include <gtest/gtest.h>
#include <zlib.h>

#include "core/bus.h"
#include "fds/bios.h"
#include "fds/blank_disk.h"
#include "fds/disk_image.h"
#include "fds/disk_saves.h"
#include "fds_fixture.h"
#include "loader_fixture.h"
#include "services/save_state.h"

using namespace loader_test;
using fds_test::fds_image;
using fds_test::fds_side;
using fds_test::side_blocks;

namespace {

// Loader fixture whose tests all run with the test BIOS path and a start_side of -1.
// disk_options() outlives a single test, so SetUp saves both settings and TearDown puts them back
// before the base fixture tears down.
class DiskTest : public LoaderTest {
protected:
    // These hold the values found before SetUp, and TearDown restores them.
    std::string old_bios;
    int old_side = -1;
    void SetUp() override {
        LoaderTest::SetUp();
        old_bios = disk_options().bios_path;
        old_side = disk_options().start_side;
        disk_options().bios_path = fds_test::kBios;
        disk_options().start_side = -1;
    }
    void TearDown() override {
        disk_options().bios_path = old_bios;
        disk_options().start_side = old_side;
        LoaderTest::TearDown();
    }
    // Writes the bytes into the fixture's folder and loads them through the normal loader, so the
    // file name and extension reach it as they would for a real game. `ok` receives the result and
    // the loader's text is returned.
    std::string load_bytes(const std::string& name, const Bytes& bytes, bool* ok) {
        write_file(dir / name, bytes);
        return load(dir / name, ok);
    }
    // Each side has a fixed kDiskSlotSize stretch of the side buffer, and side s starts at s *
    // kDiskSlotSize. The value is widened to size_t before the multiply.
    uint8_t* side_slot(int s) { return c.disk->sides + static_cast<size_t>(s) * kDiskSlotSize; }
};

}  // namespace

TEST(DiskImage, SideCountsFromFileSizes) {
    struct Case {
        size_t size;
        int sides;
    } cases[] = {
        {131000, 2}, {65500 * 2 + 4096, 3}, {65500 * 2 + 4095, 2}, {65500, 1}, {4096, 1}, {4095, 0}, {0, 0},
        {65500 * 17, 16}, {65500 * 16 + 5000, 16},
    };
    // A whole side is 65,500 bytes, and a remainder of 4096 or more counts as one more side while
    // 4095 does not. The count stops at 16, so 65,500 x 17 bytes gives 16 sides.
    for (const Case& k : cases) EXPECT_EQ(disk_side_count(k.size), k.sides) << k.size;
}

TEST(DiskImage, DriveLayoutOfASide) {
    Bytes side = fds_side(0, 300);
    std::vector<uint8_t> slot(kDiskSlotSize, 0);
    uint32_t length = layout_disk_side(side.data(), side.size(), slot.data());
    EXPECT_EQ(length, kFdsSideSize);  // short sides count as a whole side
    for (int i = 0; i < 3538; i++) ASSERT_EQ(slot[i], 0) << i;
    // Block 1: mark, 56 bytes, CRC stand-in, 122 bytes of gap.
    size_t at = 3538;
    // Block 4's 301 bytes are the 300 file bytes plus its block code byte.
    const size_t sizes[4] = {56, 2, 16, 301};
    size_t src = 0;
    for (size_t n : sizes) {
        ASSERT_EQ(slot[at], 0x80) << at;
        EXPECT_EQ(0, std::memcmp(&slot[at + 1], &side[src], n));
        EXPECT_EQ(slot[at + 1 + n], 0x4D);
        EXPECT_EQ(slot[at + 2 + n], 0x62);
        for (size_t g = 0; g < 122; g++) ASSERT_EQ(slot[at + 3 + n + g], 0);
        // Steps past the mark, the data, the two bytes after it and the gap. After block 1 this
        // gives 3538 + 1 + 56 + 2 + 122 = 3719, where block 2's mark sits.
        at += 1 + n + 2 + 122;
        src += n;
    }
    EXPECT_EQ(slot[at], 0) << "no block after the file";
}

TEST(DiskImage, FileLongerThanTheSideIsCutAndEndsIt) {
    // A file header declaring 60,000 bytes on a side cut to 4,200 bytes:
    // the block takes what is left and nothing follows it.
    Bytes side = side_blocks(0, 60000);
    side.resize(4200);
    std::vector<uint8_t> slot(kDiskSlotSize, 0);
    layout_disk_side(side.data(), side.size(), slot.data());
    // Block 4's mark follows blocks 1 to 3 at 3538 + 181 + 127 + 141 = 3987.
    size_t block4 = 3538 + (1 + 56 + 2 + 122) + (1 + 2 + 2 + 122) + (1 + 16 + 2 + 122);
    ASSERT_EQ(slot[block4], 0x80);
    // Blocks 1 to 3 use the first 74 bytes of the side, so block 4 gets the remaining 4126 bytes,
    // compared from source offset 74.
    size_t n = 4200 - (56 + 2 + 16);
    EXPECT_EQ(0, std::memcmp(&slot[block4 + 1], &side[74], n));
    EXPECT_EQ(slot[block4 + 1 + n], 0x4D);
    // Everything past the block's two trailing bytes stays zero, so no further block is laid out.
    for (size_t i = block4 + 1 + n + 2; i < kDiskSlotSize; i++) ASSERT_EQ(slot[i], 0) << i;

    // A file that would run past the slot's reserve ends the side before it.
    Bytes big = side_blocks(0, 65000);
    std::vector<uint8_t> slot2(kDiskSlotSize, 0);
    layout_disk_side(big.data(), big.size(), slot2.data());
    size_t block4b = block4;
    // Block 4's mark and its code byte 0x04 are still laid out at the same offset as on the cut
    // side.
    EXPECT_EQ(slot2[block4b], 0x80);
    EXPECT_EQ(slot2[block4b + 1], 0x04);
}

TEST_F(DiskTest, LoadsHeaderlessAndHeaderedImagesWithTheirCrc) {
    for (bool header : {true, false}) {
        // Each pass builds a two-sided image, once with the 16-byte header and once without it.
        Bytes image = fds_image(2, header);
        bool ok = false;
        std::string out = load_bytes(header ? "h.fds" : "bare.fds", image, &ok);
        ASSERT_TRUE(ok) << out;
        EXPECT_NE(out.find("Famicom Disk System | 2 disk side(s)"), std::string::npos) << out;
        ASSERT_TRUE(game && game->is_disk);
        // A header's 16 bytes are left out of the CRC, which covers only the bytes after it.
        const size_t skip = header ? 16 : 0;
        // zlib's CRC-32 is the independent reference.
        uLong expected = ::crc32(0L, image.data() + skip, static_cast<uInt>(image.size() - skip));
        EXPECT_EQ(game->game_crc, static_cast<uint32_t>(expected));
        // The image holds the BIOS first and then one kDiskSlotSize slot for each of the two
        // sides.
        EXPECT_EQ(game->image.size(), kBiosSize + 2 * kDiskSlotSize);
        Bytes bios = read_file(fds_test::kBios);
        EXPECT_EQ(0, std::memcmp(game->image.data(), bios.data(), kBiosSize));
        // The console's disk pointer must point into the loaded cartridge.
        ASSERT_EQ(c.disk, &game->disk);
        EXPECT_EQ(c.disk->side_count, 2);
        EXPECT_EQ(c.disk->side_identity[1][6], 1);  // side number of side B
        // Side B's slot has its first block mark at the same offset 3538 as in the layout test.
        EXPECT_EQ(side_slot(1)[3538], 0x80);
    }
}

TEST_F(DiskTest, HostileImagesAreRefusedWithAClearLine) {
    Bytes no_nin = fds_image(1, true);
    // Overwriting byte 17 corrupts the text at the start of the side, so the disk check refuses
    // the image.
    no_nin[17] = 'X';
    Bytes header_only(16, 0);
    std::memcpy(header_only.data(), "FDS\x1A", 4);
    // This header claims 255 sides but has no side data behind it.
    header_only[4] = 255;
    // These 3000 bytes start like a side but fall under the 4096 bytes that a partial side needs
    // in the side-count cases.
    Bytes short_side(3000, 0);
    std::memcpy(short_side.data(), "\x01*NINTENDO-HVC*", 15);
    Bytes tiny(5, 1);
    std::memcpy(tiny.data(), "FDS\x1A", 4);
    const char* const kNotDisk = "is not a Famicom Disk System image";
    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"no_nin.fds", no_nin, kNotDisk},
        {"header_only.fds", header_only, kNotDisk},
        {"short.fds", short_side, kNotDisk},
        {"tiny.fds", tiny, "is not an iNES ROM"},  // under 16 bytes: refused before the disk check
    };
    for (const Case& k : cases) {
        bool ok = true;
        std::string out = load_bytes(k.name, k.bytes, &ok);
        EXPECT_FALSE(ok) << k.name;
        EXPECT_NE(out.find(k.message), std::string::npos) << k.name << ": " << out;
    }
    // The refusals also reach the log as an error line.
    EXPECT_NE(log_text().find("ERROR"), std::string::npos);

    // Damaged but loadable: a header that claims 255 sides, a block 4 at the
    // start, a file size of FFFF, junk block codes. They load and the drive
    // can run over them.
    Bytes claims = fds_image(1, true);
    claims[4] = 255;
    Bytes junk = fds_image(1, false);
    // Bytes from offset 58 onward are scrambled. Block 3's code is then placed at 58, right after
    // blocks 1 and 2 (56 + 2 bytes), with a size of FFFF at 58 + 13 and 58 + 14, and a block 4
    // code at 74.
    for (size_t i = 58; i < 2000; i++) junk[i] = static_cast<uint8_t>(i * 37);
    junk[58] = 3;
    junk[58 + 13] = 0xFF;
    junk[58 + 14] = 0xFF;
    junk[74] = 4;
    for (const Bytes& b : {claims, junk}) {
        bool ok = false;
        load_bytes("damaged.fds", b, &ok);
        ASSERT_TRUE(ok);
        // Whatever the header or blocks claim, the loader keeps one side, and that side is no
        // longer than its slot.
        EXPECT_EQ(c.disk->side_count, 1);
        EXPECT_LE(c.disk->side_length[0], kDiskSlotSize);
    }
}

TEST(DiskImage, FluxDecodingGivesTheBlocksBack) {
    Bytes blocks = side_blocks(0, 40);
    Bytes flux = fds_test::flux_file(blocks, 40);
    std::vector<uint8_t> out(kFdsSideSize, 0xEE);
    size_t n = decode_flux(flux.data(), flux.size(), out.data());
    // Decoding gives back exactly the block bytes the flux file was built from.
    ASSERT_EQ(n, blocks.size());
    EXPECT_EQ(0, std::memcmp(out.data(), blocks.data(), n));
    // A damaged copy (its middle overwritten) decodes without reading past it.
    for (size_t i = flux.size() / 3; i < flux.size() / 2; i++) flux[i] = static_cast<uint8_t>(i * 91);
    n = decode_flux(flux.data(), flux.size(), out.data());
    // The decoded length stays within one side, even over the damaged middle.
    EXPECT_LE(n, kFdsSideSize);
    EXPECT_EQ(decode_flux(flux.data(), 3, out.data()), 0u);
}

TEST(DiskImage, RawSetNamesRunOverDisksAndSides) {
    std::vector<std::string> names = raw_set_names("/g/Game (Disk 1) Side A.raw");
    // Starting from Disk 1 Side A, the names run over disks 1 to 9 with two sides each, side A
    // before side B, which makes 18 names.
    ASSERT_EQ(names.size(), 18u);
    EXPECT_EQ(names[0], "/g/Game (Disk 1) Side A.raw");
    EXPECT_EQ(names[1], "/g/Game (Disk 1) Side B.raw");
    EXPECT_EQ(names[2], "/g/Game (Disk 2) Side A.raw");
    EXPECT_EQ(names[17], "/g/Game (Disk 9) Side B.raw");
    // Without a "(Disk n)" part, only the two sides are named.
    EXPECT_EQ(raw_set_names("/g/Game Side A.raw").size(), 2u);
    // Only the file name is rewritten, never a folder above it.
    names = raw_set_names("/Side A/(Disk 1)/game.raw");
    // Here the markers appear only in folder names, so the set is the file alone.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], "/Side A/(Disk 1)/game.raw");
}

TEST_F(DiskTest, RawSetSkipsAMissingSideAndDecodesTheRest) {
    // Disk 1 side A and disk 2 side A exist; disk 1 side B is missing.
    write_file(dir / "Quest (Disk 1) Side A.raw", fds_test::flux_file(side_blocks(0, 40), 40));
    write_file(dir / "Quest (Disk 2) Side A.raw", fds_test::flux_file(side_blocks(2, 40), 40));
    write_file(dir / "Quest (Disk 3) Side A.raw", Bytes(2000, 60));  // no blocks: does not count
    bool ok = false;
    std::string out = load(dir / "Quest (Disk 1) Side A.raw", &ok);
    ASSERT_TRUE(ok) << out;
    EXPECT_NE(out.find("decoded " + (dir / "Quest (Disk 1) Side A.raw")), std::string::npos) << out;
    EXPECT_NE(out.find("decoded " + (dir / "Quest (Disk 2) Side A.raw")), std::string::npos) << out;
    // The blockless third disk does not appear in the output at all.
    EXPECT_EQ(out.find("Disk 3"), std::string::npos) << out;
    // Two sides are loaded, because the missing side B is skipped and not kept as an empty side.
    EXPECT_EQ(c.disk->side_count, 2);
    EXPECT_EQ(c.disk->side_identity[1][7], 1);  // disk number of the second side

    // A .raw file with no blocks at all is refused with the same line as a bad image.
    write_file(dir / "junk.raw", Bytes(5000, 33));
    out = load(dir / "junk.raw", &ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(out.find("is not a Famicom Disk System image"), std::string::npos);
}

TEST_F(DiskTest, BlankDiskIsByteExactAndNeverReplacesAFile) {
    const std::string path = dir / "blank.fds";
    ASSERT_TRUE(write_blank_disk(path));
    Bytes b = read_file(path);
    // A 16-byte header plus two sides of 65,500 bytes gives 131,016 bytes.
    ASSERT_EQ(b.size(), 131016u);
    const uint8_t header[16] = {'F', 'D', 'S', 0x1A, 2};
    EXPECT_EQ(0, std::memcmp(b.data(), header, 16));
    const uint8_t start[15] = {0x01, 0x2A, 0x4E, 0x49, 0x4E, 0x54, 0x45, 0x4E, 0x44, 0x4F, 0x2D, 0x48, 0x56, 0x43, 0x2A};
    for (int side = 0; side < 2; side++) {
        const uint8_t* s = b.data() + 16 + side * 65500;
        EXPECT_EQ(0, std::memcmp(s, start, 15));
        EXPECT_EQ(s[21], side);
        EXPECT_EQ(s[53], side);
        // Block 2 sits at offset 56 after the 56-byte block 1 and records no files, and the rest
        // of the side is blank.
        EXPECT_EQ(s[56], 0x02);
        EXPECT_EQ(s[57], 0x00);
        for (int i = 58; i < 65500; i++) ASSERT_EQ(s[i], 0) << i;
    }
    std::string why;
    // Writing again to an existing path fails, gives the reason in `why`, and leaves the file
    // exactly as it was.
    EXPECT_FALSE(write_blank_disk(path, &why));
    EXPECT_NE(why.find("not replaced"), std::string::npos);
    EXPECT_EQ(read_file(path), b);
    bool ok = false;
    load(path, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(c.disk->side_count, 2);
}

TEST_F(DiskTest, DiskChangesRoundTripAndNeverReplaceAnotherFile) {
    bool ok = false;
    load_bytes("Saga.fds", fds_image(2), &ok);
    ASSERT_TRUE(ok);
    // Changes one byte of side B and flags the disk as modified, so the save has something to
    // write.
    side_slot(1)[5000] = 0x77;
    c.disk->disk_modified = true;
    std::string out = save();
    EXPECT_NE(out.find("saved disk changes"), std::string::npos) << out;
    // The changes file holds both side slots whole, which is 2 * kDiskSlotSize bytes.
    EXPECT_EQ(read_file(save_path_for("Saga")).size(), 2 * kDiskSlotSize);
    // A successful save clears the modified flag.
    EXPECT_FALSE(c.disk->disk_modified);

    // A fresh console and load: the change is back.
    console = std::make_unique<Console>();
    console_init(*console);
    Console& c2 = *console;
    // Dropping the old cartridge lets load_game build a new one for the fresh console.
    game.reset();
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(load_game(c2, game, dir / "Saga.fds", settings));
    out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("loaded disk changes"), std::string::npos) << out;
    // Side B's byte 5000 lies at kDiskSlotSize + 5000 in the side buffer.
    EXPECT_EQ(c2.disk->sides[kDiskSlotSize + 5000], 0x77);

    // The cartridge conversion's battery save under the same name is kept.
    Bytes battery(8192, 0x5A);
    // An 8192-byte file now sits at the path the disk changes would be saved to.
    write_file(save_path_for("Saga"), battery);
    c2.disk->disk_modified = true;
    ::testing::internal::CaptureStdout();
    save_game_data(c2, *game);
    out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("not saved"), std::string::npos) << out;
    EXPECT_EQ(read_file(save_path_for("Saga")), battery);
    // Because the save was refused, the flag stays set and the changes are still waiting to be
    // written.
    EXPECT_TRUE(c2.disk->disk_modified);
    EXPECT_NE(log_text().find("ERROR"), std::string::npos);
}

TEST_F(DiskTest, SnapshotRingTakesTheDiskBackWithTheState) {
    bool ok = false;
    load_bytes("Ring.fds", fds_image(1), &ok);
    ASSERT_TRUE(ok);
    power_on(c);
    Machine before;
    // A raw copy of the machine state from before the write, which is put back later the way a
    // rewind would.
    std::memcpy(&before, &c.m, sizeof before);
    const uint8_t original = side_slot(0)[4000];
    take_disk_snapshot(c);  // the drive starts a write phase...
    side_slot(0)[4000] = 0x99;  // ...and writes
    // Taking the snapshot counts one write generation.
    EXPECT_EQ(c.m.fds.drive.write_generation, 1u);
    // The machine is restored from the raw copy, relink runs, and the disk is then synced to that
    // state, which brings the side's byte back to its value from before the write.
    std::memcpy(&c.m, &before, sizeof before);
    relink(c);
    sync_disk_to_state(c);
    EXPECT_EQ(side_slot(0)[4000], original);
    // Rolling the disk back still counts as a change to be saved.
    EXPECT_TRUE(c.disk->disk_modified);
}

TEST_F(DiskTest, SaveStateCarriesTheDiskAndChecksSideNumbers) {
    bool ok = false;
    load_bytes("State.fds", fds_image(2), &ok);
    ASSERT_TRUE(ok);
    power_on(c);
    side_slot(1)[6000] = 0x31;
    std::string bytes = state_bytes(c, *game);
    // A state consists of its header, the Machine, 8 more bytes and both side slots whole.
    EXPECT_EQ(bytes.size(), kStateHeaderSize + sizeof(Machine) + 8 + 2 * kDiskSlotSize);
    // The byte is changed after the state was taken, so the load has to put 0x31 back.
    side_slot(1)[6000] = 0x32;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    ASSERT_TRUE(load_state_bytes(c, *game, data, bytes.size()));
    EXPECT_EQ(side_slot(1)[6000], 0x31);
    EXPECT_TRUE(c.disk->disk_modified);

    // A side beyond this disk's two sides is refused (the machine is untouched).
    std::string bad = bytes;
    // Writes side 2 into the copied state, although a two-sided disk has only sides 0 and 1.
    Machine m;
    std::memcpy(&m, bad.data() + kStateHeaderSize, sizeof m);
    m.fds.drive.side_in_drive = 2;
    std::memcpy(bad.data() + kStateHeaderSize, &m, sizeof m);
    // Sets a known value, so the check after the refused load can confirm the machine was
    // untouched.
    c.m.fds.drive.side_in_drive = 1;
    EXPECT_FALSE(load_state_bytes(c, *game, reinterpret_cast<const uint8_t*>(bad.data()), bad.size()));
    EXPECT_EQ(c.m.fds.drive.side_in_drive, 1);
}

TEST_F(DiskTest, MissingBiosFailsTheLoadAndKeepsThePreviousGame) {
    bool ok = false;
    write_file(dir / "cart.nes", nrom_game());
    load(dir / "cart.nes", &ok);
    ASSERT_TRUE(ok);
    const Cartridge* before = game.get();
    // Points the BIOS path at a file that does not exist.
    disk_options().bios_path = dir / "no-such-bios.rom";
    std::string out = load_bytes("nobios.fds", fds_image(1), &ok);
    // The build folder holds no BIOS, so nothing is found.
    if (out.find("BIOS is missing") == std::string::npos) GTEST_SKIP() << "a Disk System BIOS lies beside the test program";
    EXPECT_FALSE(ok);
    EXPECT_NE(out.find("VeltoNES: the Disk System BIOS is missing - an 8 KB file with CRC32 5E607DCF (Nintendo's "
                       "disksys.rom, any file name) next to the program or in bios/\n"),
              std::string::npos)
        << out;
    // The failed load keeps the previously loaded cartridge and leaves the console with no disk.
    EXPECT_EQ(game.get(), before);
    EXPECT_EQ(c.disk, nullptr);
    EXPECT_NE(log_text().find("Disk System BIOS missing"), std::string::npos);
}
