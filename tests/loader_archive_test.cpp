// Games inside zip, gzip, tar and 7z archives (built here with zlib and
// libarchive's writer), member choice, and damaged or hostile archives.
#include <algorithm>

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include "cart/archive_reader.h"
#include "cart/zip_reader.h"
#include "loader_fixture.h"

namespace {

using namespace loader_test;

struct Member {
    std::string name;
    Bytes data;
    bool deflate = true;
    bool directory = false;
};

// Appends the low 16 bits of v in little-endian order, as zip fields are stored; higher bits are
// dropped, so callers pass values that fit.
void put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// Little-endian 32-bit write built from two put16 calls, low half first. For example, 0x04034B50
// becomes the bytes 50 4B 03 04.
void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
// Overwrites four bytes at offset `at` in place, least significant first, so a test can change one
// field of a finished archive. The caller must make sure at + 4 lies inside b.
void set32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void set16(Bytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Runs zlib once over the whole input. A window_bits of -15 gives a raw deflate stream, as zip
// members hold; 31 (15 + 16) adds the gzip header and trailer. Level 1 is used for the 64 MB
// inputs to keep the test fast.
Bytes deflate_bytes(const Bytes& in, int window_bits, int level = 9) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound plus some slack lets the single Z_FINISH call below end the stream, so no
    // output loop is needed.
    Bytes out(deflateBound(&z, in.size()) + 64);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    // The buffer is trimmed to what deflate actually wrote.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Where the parts of a one-member zip made by make_zip lie.
struct ZipLayout {
    size_t local = 0, central = 0, end_record = 0;
};

// Builds a zip in memory: each member's local header, the member data, then one central directory
// entry per member, then the end record. Appending to layout is optional and records where those
// three parts start.
Bytes make_zip(const std::vector<Member>& members, std::vector<ZipLayout>* layout = nullptr) {
    Bytes zip, central;
    std::vector<size_t> local_offsets;
    for (const Member& m : members) {
        // Stored members are copied as they are. Deflated ones use raw deflate, because a zip
        // member carries no zlib or gzip wrapper.
        Bytes packed = m.deflate ? deflate_bytes(m.data, -15) : m.data;
        // The leading :: picks zlib's three-argument crc32 rather than the fixture's two-argument
        // one. The CRC is taken over the unpacked data, as zip expects.
        uint32_t crc = static_cast<uint32_t>(::crc32(0L, m.data.data(), static_cast<uInt>(m.data.size())));
        // This offset is written into the member's central entry at +42, so the reader can find
        // the local header.
        local_offsets.push_back(zip.size());
        put32(zip, 0x04034B50);
        put16(zip, 20);
        put16(zip, 0);
        put16(zip, m.deflate ? 8 : 0);
        // Modification time and date are both zero.
        put32(zip, 0);
        put32(zip, crc);
        put32(zip, static_cast<uint32_t>(packed.size()));
        put32(zip, static_cast<uint32_t>(m.data.size()));
        put16(zip, static_cast<uint32_t>(m.name.size()));
        put16(zip, 4);  // an extra field, so the data offset must honour it
        zip.insert(zip.end(), m.name.begin(), m.name.end());
        // These four bytes are the extra field's content. Its length of 4 is declared just above,
        // so the member data begins 30 + name length + 4 bytes after the header.
        put32(zip, 0xCAFE0000);
        zip.insert(zip.end(), packed.begin(), packed.end());

        // Central entry layout used by the tests: method at +10, packed size at +20, unpacked size
        // at +24, name length at +28, extra at +30, comment at +32, local offset at +42, name at
        // +46.
        put32(central, 0x02014B50);
        put16(central, 20);
        put16(central, 20);
        put16(central, 0);
        put16(central, m.deflate ? 8 : 0);
        put32(central, 0);
        put32(central, crc);
        put32(central, static_cast<uint32_t>(packed.size()));
        put32(central, static_cast<uint32_t>(m.data.size()));
        put16(central, static_cast<uint32_t>(m.name.size()));
        // Extra length, comment length, disk number and internal attributes are all zero, so every
        // central entry is 46 bytes plus its name.
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, 0);
        put32(central, static_cast<uint32_t>(local_offsets.back()));
        central.insert(central.end(), m.name.begin(), m.name.end());
    }
    const size_t central_at = zip.size();
    zip.insert(zip.end(), central.begin(), central.end());
    const size_t end_at = zip.size();
    // The 22-byte end record has the entry count at +10, the directory size at +12 and the
    // directory offset at +16. A zero comment length keeps it at the very end of the file.
    put32(zip, 0x06054B50);
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, static_cast<uint32_t>(members.size()));
    put16(zip, static_cast<uint32_t>(members.size()));
    put32(zip, static_cast<uint32_t>(central.size()));
    put32(zip, static_cast<uint32_t>(central_at));
    put16(zip, 0);
    if (layout) layout->push_back({local_offsets.empty() ? 0 : local_offsets[0], central_at, end_at});
    return zip;
}

// tar, tar.gz or 7z through libarchive's writer.
Bytes make_archive(int format, bool gzip, const std::vector<Member>& members) {
    // libarchive writes into this fixed 4 MB buffer, so every archive built here must fit in it.
    // `used` receives the number of bytes written, and the buffer is trimmed to it at the end.
    Bytes out(4 * 1024 * 1024);
    size_t used = 0;
    archive* a = archive_write_new();
    EXPECT_EQ(archive_write_set_format(a, format), ARCHIVE_OK) << archive_error_string(a);
    if (gzip) {
        EXPECT_EQ(archive_write_add_filter_gzip(a), ARCHIVE_OK);
    }
    EXPECT_EQ(archive_write_open_memory(a, out.data(), out.size(), &used), ARCHIVE_OK) << archive_error_string(a);
    for (const Member& m : members) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, m.name.c_str());
        archive_entry_set_filetype(e, m.directory ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(e, m.directory ? 0755 : 0644);
        // Directories get size 0 and no data call; writing data for them would not match the
        // header.
        archive_entry_set_size(e, m.directory ? 0 : static_cast<la_int64_t>(m.data.size()));
        EXPECT_EQ(archive_write_header(a, e), ARCHIVE_OK) << archive_error_string(a);
        if (!m.directory) {
            EXPECT_EQ(archive_write_data(a, m.data.data(), m.data.size()), static_cast<la_ssize_t>(m.data.size()));
        }
        archive_entry_free(e);
    }
    EXPECT_EQ(archive_write_close(a), ARCHIVE_OK) << archive_error_string(a);
    archive_write_free(a);
    out.resize(used);
    return out;
}

// A text member with 40 identical lines, put first in archives so the loader has to skip past it
// to find the game.
Bytes readme() {
    std::string text = "Read me first.\nThis archive holds a test game.\n";
    for (int i = 0; i < 40; i++) text += "Line of notes that compresses well.\n";
    return Bytes(text.begin(), text.end());
}

// The exact two lines printed when an archive cannot be unpacked and the load then fails.
std::string cannot_unpack(const std::string& p) {
    return "VeltoNES: cannot unpack '" + p + "'\nVeltoNES: cannot open '" + p + "'\n";
}

using LoaderArchive = LoaderTest;

TEST_F(LoaderArchive, EveryArchiveKindGivesTheSameGame) {
    const Bytes bare = nrom_game(0x02, 7);
    // The CRC skips the first 16 bytes, so it covers only the game data. Every archive case must
    // end with this same value.
    const uint32_t bare_crc = crc32(bare.data() + 16, bare.size() - 16);
    const std::string bare_path = dir / "bare.nes";
    write_file(bare_path, bare);
    bool ok = false;
    std::string out = load(bare_path, &ok);
    ASSERT_TRUE(ok) << out;
    ASSERT_EQ(game->game_crc, bare_crc);

    struct Case {
        const char* what;
        const char* file;
        Bytes bytes;
        std::string member;
        const char* from;
    } cases[] = {
        {"zip, stored, readme first", "stored.zip",
         make_zip({{"README.txt", readme(), false}, {"Game (USA).nes", bare, false}}), "Game (USA).nes", "zip"},
        {"zip, deflated, readme first", "deflated.zip",
         make_zip({{"README.txt", readme(), true}, {"games/Game (USA).nes", bare, true}}), "games/Game (USA).nes", "zip"},
        {"zip, extension in capitals", "caps.zip", make_zip({{"notes.txt", readme()}, {"GAME.NES", bare}}), "GAME.NES",
         "zip"},
        {"zip without a game extension takes the first member", "first.zip",
         make_zip({{"game.bin", bare}, {"other.bin", readme()}}), "game.bin", "zip"},
        {"gzip", "Game (USA).nes.gz", deflate_bytes(bare, 31), "Game (USA).nes", "archive"},
        {"gzip, suffix in capitals", "Caps.nes.GZ", deflate_bytes(bare, 31), "Caps.nes", "archive"},
        {"tar, readme first", "pack.tar",
         make_archive(ARCHIVE_FORMAT_TAR_USTAR, false, {{"README.txt", readme()}, {"dir", {}, false, true}, {"dir/Game.nes", bare}}),
         "dir/Game.nes", "archive"},
        {"tar.gz", "pack.tar.gz", make_archive(ARCHIVE_FORMAT_TAR_USTAR, true, {{"README.txt", readme()}, {"Game.nes", bare}}),
         "Game.nes", "archive"},
        {"7z, readme first", "pack.7z", make_archive(ARCHIVE_FORMAT_7ZIP, false, {{"README.txt", readme()}, {"Game.nes", bare}}),
         "Game.nes", "archive"},
    };
    // Each case writes its archive and loads it. It then checks the first output line, which names
    // the chosen member and the reader ("zip" or "archive"), and checks that the image matches the
    // bare file byte for byte.
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        const std::string path = dir / t.file;
        write_file(path, t.bytes);
        out = load(path, &ok);
        ASSERT_TRUE(ok) << out;
        // Cases with no game-named member show the selection rule: in "first.zip" neither name has
        // a game extension, so game.bin is taken as the first member. For gzip the member name is
        // the file name minus a .gz suffix in any case, so "Caps.nes.GZ" gives "Caps.nes".
        EXPECT_EQ(out.substr(0, out.find('\n') + 1),
                  "VeltoNES: unpacked " + t.member + " from the " + t.from + "\n");
        EXPECT_NE(out.find("VeltoNES: loaded " + path + "\n"), std::string::npos) << out;
        EXPECT_EQ(game->game_crc, bare_crc);
        EXPECT_EQ(game->image, bare);
        EXPECT_EQ(game->inner_name, t.member);
        EXPECT_EQ(game->game_path, path);
    }
    // The save is named after the archive the user chose.
    EXPECT_EQ(game->save_path, save_path_for("pack"));
}

TEST_F(LoaderArchive, DamagedArchivesCannotBeUnpacked) {
    const Bytes bare = nrom_game();
    const Bytes zip = make_zip({{"Game.nes", bare}});
    const Bytes gz = deflate_bytes(bare, 31);
    const Bytes tar = make_archive(ARCHIVE_FORMAT_TAR_USTAR, false, {{"Game.nes", bare}});
    const Bytes seven = make_archive(ARCHIVE_FORMAT_7ZIP, false, {{"Game.nes", bare}});
    // Both lambdas take the archive by value, so each case damages its own copy.
    auto cut = [](Bytes b, size_t n) {
        b.resize(n);
        return b;
    };
    auto flip = [](Bytes b, size_t from, size_t to) {
        // XOR with 0xA5 changes every byte in [from, to). The range is clipped to the buffer, so a
        // short archive is not overrun.
        for (size_t i = from; i < to && i < b.size(); i++) b[i] ^= 0xA5;
        return b;
    };
    Bytes bad_tar = tar;
    // Offset 148 holds the checksum of the first ustar header, so changing one of its bytes makes
    // that header fail validation.
    bad_tar[148] ^= 0x11;  // header checksum
    // Only the seven signature bytes followed by zeros.
    Bytes rar(64, 0);
    std::memcpy(rar.data(), "Rar!\x1A\x07\x00", 7);
    struct Case {
        const char* what;
        const char* file;
        Bytes bytes;
    } cases[] = {
        {"zip cut in half", "half.zip", cut(zip, zip.size() / 2)},
        {"zip with the deflate stream damaged", "flip.zip", flip(zip, 60, 400)},
        {"gzip cut short", "cut.nes.gz", cut(gz, gz.size() - 300)},
        {"gzip with the stream damaged", "flip.nes.gz", flip(gz, 20, 200)},
        {"tar with a bad header checksum", "bad.tar", bad_tar},
        {"tar cut inside the member", "cut.tar", cut(tar, 2048)},
        {"7z cut short", "cut.7z", cut(seven, seven.size() / 2)},
        {"7z with its header damaged", "flip.7z", flip(seven, 8, 32)},
        {"7z holding only a folder", "empty.7z", make_archive(ARCHIVE_FORMAT_7ZIP, false, {{"dir", {}, false, true}})},
        {"tar holding an empty file", "void.tar", make_archive(ARCHIVE_FORMAT_TAR_USTAR, false, {{"Game.nes", {}}})},
        {"RAR signature with nothing behind it", "junk.rar", rar},
    };
    // Every damaged case must give exactly the two cannot_unpack lines and the same log error,
    // whatever kind of damage it has.
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        const std::string path = dir / t.file;
        write_file(path, t.bytes);
        bool ok = true;
        std::string out = load(path, &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(out, cannot_unpack(path));
        EXPECT_NE(log_text().find("ERROR  load: cannot read or unpack the file  (" + path + ")"), std::string::npos);
    }
}

TEST_F(LoaderArchive, ZipDirectoryFieldsAreCheckedBeforeUse) {
    const Bytes bare = nrom_game();
    std::vector<ZipLayout> where;
    const Bytes stored = make_zip({{"Game.nes", bare, false}}, &where);
    const Bytes deflated = make_zip({{"Game.nes", bare, true}});
    const ZipLayout z = where[0];
    const size_t cd = z.central, eocd = z.end_record, lh = z.local;
    // A one-member zip ends with the 22-byte end record, and the directory before it is 46 bytes
    // plus the 8 bytes of "Game.nes". This gives offsets in the deflated zip without a layout.
    const size_t deflated_eocd = deflated.size() - 22;
    const size_t deflated_cd = deflated_eocd - (46 + 8);

    std::vector<uint8_t> out;
    std::string name;
    // Both unmodified zips must extract; otherwise the refusals below would prove nothing.
    ASSERT_TRUE(zip_extract(stored.data(), static_cast<int64_t>(stored.size()), out, name));
    ASSERT_EQ(out, bare);
    ASSERT_TRUE(zip_extract(deflated.data(), static_cast<int64_t>(deflated.size()), out, name));
    ASSERT_EQ(out, bare);

    struct Case {
        const char* what;
        bool use_deflated;
        size_t at;
        int width;  // 2 or 4 bytes
        uint32_t value;
    } cases[] = {
        {"no end record", false, eocd, 4, 0x12345678},
        {"more entries than the directory holds", false, eocd + 10, 2, 2},
        {"directory offset past the end", false, eocd + 16, 4, static_cast<uint32_t>(stored.size())},
        {"directory offset near 4 GB", false, eocd + 16, 4, 0xFFFFFFF0u},
        {"directory entry signature", false, cd, 4, 0x02014B51},
        {"name length past the end", false, cd + 28, 2, 0xFFFF},
        {"extra length past the end", false, cd + 30, 2, 0xFFFF},
        {"comment length past the end", false, cd + 32, 2, 0xFFFF},
        {"local header offset past the end", false, cd + 42, 4, static_cast<uint32_t>(stored.size() - 10)},
        {"local header offset near 4 GB", false, cd + 42, 4, 0xFFFFFFFFu},
        {"local header signature", false, lh, 4, 0x04034B00},
        {"local name length runs the data past the end", false, lh + 26, 2, 0xFFFF},
        {"local extra length runs the data past the end", false, lh + 28, 2, 0xFFFF},
        {"packed size past the end", false, cd + 20, 4, 0xFFFFFFFFu},
        {"uncompressed size over 64 MB", true, deflated_cd + 24, 4, 64u * 1024 * 1024 + 1},
        {"stored sizes differ", false, cd + 24, 4, static_cast<uint32_t>(bare.size() - 1)},
        {"unknown method", false, cd + 10, 2, 12},
        {"deflate gives more than the stated size", true, deflated_cd + 24, 4, static_cast<uint32_t>(bare.size() - 1)},
        {"deflate gives less than the stated size", true, deflated_cd + 24, 4, static_cast<uint32_t>(bare.size() + 1)},
        {"deflate member marked stored", true, deflated_cd + 10, 2, 0},
        {"no entries", false, eocd + 10, 2, 0},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        Bytes b = t.use_deflated ? deflated : stored;
        // Makes sure the patched field lies fully inside the buffer before set16 or set32 writes
        // to it.
        ASSERT_LT(t.at + t.width, b.size() + 1);
        if (t.width == 2)
            set16(b, t.at, t.value);
        else
            set32(b, t.at, t.value);
        out.clear();
        EXPECT_FALSE(zip_extract(b.data(), static_cast<int64_t>(b.size()), out, name));
    }
    // Every prefix of a valid zip is refused without reading past it.
    for (size_t n = 0; n < stored.size(); n += 97) {
        Bytes b(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(zip_extract(b.data(), static_cast<int64_t>(b.size()), out, name)) << n;
    }
}

TEST_F(LoaderArchive, MemberNamesArePrintedWithoutControlCharacters) {
    // The name contains an escape byte, a carriage return and a DEL byte. The printed line below
    // must drop them all, while inner_name keeps the raw bytes.
    const std::string member = "ga\x1b[2Jme\r\x7f.nes";
    const std::string path = dir / "odd.zip";
    write_file(path, make_zip({{member, nrom_game()}}));
    bool ok = false;
    std::string out = load(path, &ok);
    ASSERT_TRUE(ok) << out;
    EXPECT_EQ(out.substr(0, out.find('\n') + 1), "VeltoNES: unpacked ga[2Jme.nes from the zip\n");
    EXPECT_EQ(game->inner_name, member);
    // The member name never becomes part of a file name.
    EXPECT_EQ(game->save_path, save_path_for("odd"));

    const std::string long_name = std::string(1500, 'x') + ".nes";
    const std::string long_path = dir / "long.zip";
    write_file(long_path, make_zip({{"readme", readme()}, {long_name, nrom_game()}}));
    out = load(long_path, &ok);
    ASSERT_TRUE(ok) << out;
    // inner_name keeps at most 1023 characters of a 1504-character name.
    EXPECT_EQ(game->inner_name, long_name.substr(0, 1023));
}

TEST_F(LoaderArchive, RawMemberOfAZipIsADiskImage) {
    const std::string path = dir / "disk.zip";
    // A .raw name counts as a game extension (see the names test), so this member is taken over
    // readme.txt.
    write_file(path, make_zip({{"readme.txt", readme()}, {"Game (Disk 1) Side A.raw", Bytes(8192, 0x50)}}));
    bool ok = true;
    std::string out = load(path, &ok);
    EXPECT_FALSE(ok);
    // Taken as a raw flux dump (which holds no disk block here).
    EXPECT_EQ(out, "VeltoNES: unpacked Game (Disk 1) Side A.raw from the zip\n"
                   "VeltoNES: '" + path + "' is not a Famicom Disk System image\n");
}

TEST_F(LoaderArchive, MembersOver64MbAreRefused) {
    // Concatenated gzip members read as one stream (the construction below
    // relies on it).
    {
        // First checks that two gzip members in a row unpack as one stream: the game followed by
        // the single byte 0x33.
        Bytes head = nrom_game();
        Bytes two = deflate_bytes(head, 31);
        Bytes tail = deflate_bytes(Bytes(1, 0x33), 31);
        two.insert(two.end(), tail.begin(), tail.end());
        std::vector<uint8_t> got;
        std::string member;
        ASSERT_TRUE(archive_extract(two.data(), static_cast<int64_t>(two.size()), "/x/t.gz", got, member));
        head.push_back(0x33);
        ASSERT_EQ(got, head);
    }
    // 64 MB of game-like data, packed once; a second gzip member of one
    // byte behind it makes the stream one byte longer than the cap.
    Bytes big(64 * 1024 * 1024, 0);
    // Copying the first 16 bytes of an NROM game gives the 64 MB block a game header.
    std::memcpy(big.data(), nrom_game().data(), 16);
    const Bytes packed = deflate_bytes(big, 31, 1);
    // packed unpacks to exactly 64 MB. Appending a one-byte gzip member makes the stream 64 MB +
    // 1, which is one byte over the cap.
    Bytes over = packed;
    const Bytes one_more = deflate_bytes(Bytes(1, 0), 31);
    over.insert(over.end(), one_more.begin(), one_more.end());
    // Frees the 64 MB source before loading; only the packed forms are needed from here on.
    big.clear();
    big.shrink_to_fit();

    const std::string gz_path = dir / "big.nes.gz";
    write_file(gz_path, over);
    bool ok = true;
    std::string out = load(gz_path, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(out, "VeltoNES: cannot unpack '" + gz_path + "': the game in it is too large (over 64 MB)\n" +
                       "VeltoNES: cannot open '" + gz_path + "'\n");

    // Exactly 64 MB is still accepted.
    std::vector<uint8_t> data;
    std::string name;
    // The same cap accepts the stream without the extra member. The member name is the path's base
    // name without .gz.
    EXPECT_TRUE(archive_extract(packed.data(), static_cast<int64_t>(packed.size()), "/x/big.nes.gz", data, name));
    EXPECT_EQ(data.size(), 64u * 1024 * 1024);
    EXPECT_EQ(name, "big.nes");
}

// A tar.gz whose first member is `filler` zero bytes (packed to almost
// nothing), then the game.
Bytes tar_gz_behind_filler(size_t filler, const Bytes& game) {
    // Same 4 MB output buffer as make_archive. The zero filler packs small enough to fit even at
    // 96 MB.
    Bytes out(4 * 1024 * 1024);
    size_t used = 0;
    archive* a = archive_write_new();
    archive_write_set_format(a, ARCHIVE_FORMAT_TAR_USTAR);
    archive_write_add_filter_gzip(a);
    // Compression level 1 keeps the time spent packing tens of megabytes of zeros low.
    archive_write_set_options(a, "gzip:compression-level=1");
    archive_write_open_memory(a, out.data(), out.size(), &used);
    const Bytes zeros(1024 * 1024, 0);
    auto member = [&](const char* name, size_t size, const Bytes* data) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, name);
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_size(e, static_cast<la_int64_t>(size));
        archive_write_header(a, e);
        if (data) {
            archive_write_data(a, data->data(), data->size());
        } else {
            // The filler is written in 1 MB chunks of zeros. The last chunk is cut to size - done,
            // so exactly `filler` bytes are written.
            for (size_t done = 0; done < size; done += zeros.size())
                archive_write_data(a, zeros.data(), std::min(zeros.size(), size - done));
        }
        archive_entry_free(e);
    };
    member("filler.bin", filler, nullptr);
    member("Game.nes", game.size(), &game);
    EXPECT_EQ(archive_write_close(a), ARCHIVE_OK) << archive_error_string(a);
    archive_write_free(a);
    out.resize(used);
    return out;
}

// A compressed archive can unpack to gigabytes in front of the game; the
// walk over members that are not games stops after 64 MB of them.
TEST_F(LoaderArchive, WorkOnOtherMembersIsBounded) {
    const Bytes bare = nrom_game(0x02, 9);
    const std::string near = dir / "near.tar.gz";
    // 32 MB of filler is under the 64 MB limit on non-game members, so the game behind it is still
    // reached.
    write_file(near, tar_gz_behind_filler(32u * 1024 * 1024, bare));
    bool ok = false;
    std::string out = load(near, &ok);
    EXPECT_TRUE(ok) << out;
    EXPECT_EQ(game->image, bare);

    const std::string far = dir / "far.tar.gz";
    // 96 MB of filler goes past the limit before the game, so the load fails with the "first 64
    // MB" message.
    write_file(far, tar_gz_behind_filler(96u * 1024 * 1024, bare));
    out = load(far, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(out, "VeltoNES: cannot unpack '" + far + "': no game found in its first 64 MB\n" +
                       "VeltoNES: cannot open '" + far + "'\n");
    EXPECT_NE(log_text().find("ERROR  load: cannot read or unpack the file  (" + far + ")"), std::string::npos);
}

TEST(LoaderArchiveNames, ExtensionTestAndPrintableNames) {
    struct Case {
        const char* name;
        bool game;
    } cases[] = {
        {"a.nes", true}, {"a.NES", true}, {"a.Fds", true}, {"b.raw", true}, {".nes", true},
        {"a.nes.txt", false}, {"nes", false}, {"a.ne", false}, {"anes", false}, {"", false},
    };
    // The extension match ignores case and needs a dot. ".nes" alone counts, while "anes" and
    // "a.nes.txt" do not.
    for (const Case& t : cases) EXPECT_EQ(has_game_extension(t.name, std::strlen(t.name)), t.game) << t.name;
    // The literal is split after \x7f because a hex escape would otherwise absorb the following
    // 'd'. Tab, newline, 0x01 and 0x7f are removed, while bytes at 0x80 and above are kept.
    EXPECT_EQ(printable_name(std::string("a\tb\nc\x01\x7f" "d\xc3\xa9", 10)), "abcd\xc3\xa9");
}

}  // namespace
