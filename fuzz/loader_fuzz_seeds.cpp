// Writes a starting corpus for loader_fuzz into a folder: small iNES and
// NES 2.0 images (with trainer, exponent sizes, sizes that need repair),
// UNIF files (pieces out of order, miscounted lengths, odd CHR sizes, an
// unknown board) and the same game inside zip (stored and deflated), gzip,
// tar, tar.gz and 7z, and Disk System images.
#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Returns the 16-byte header followed by `data` bytes of the pattern i * 7 + (i >> 9), cut to 8
// bits. The shift changes the pattern every 512 bytes: byte 0 is 0, but byte 512 is 1.
Bytes image(const uint8_t header[16], size_t data) {
    Bytes b(header, header + 16);
    for (size_t i = 0; i < data; i++) b.push_back(static_cast<uint8_t>(i * 7 + (i >> 9)));
    return b;
}

// True only if every byte was written and the close succeeded. The file is closed even after a
// short write.
bool write(const std::string& path, const Bytes& b) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return std::fclose(f) == 0 && ok;
}

// One archive through libarchive's writer; filter and options as given.
Bytes pack(int format, bool gzip, const char* options, const std::vector<std::pair<std::string, Bytes>>& members) {
    // Holds up to 1 MiB of archive. libarchive counts the bytes it wrote in `used`, and the vector
    // is cut to that count at the end.
    Bytes out(1 << 20);
    size_t used = 0;
    archive* a = archive_write_new();
    archive_write_set_format(a, format);
    if (gzip) archive_write_add_filter_gzip(a);
    if (options) archive_write_set_options(a, options);
    archive_write_open_memory(a, out.data(), out.size(), &used);
    // Each member becomes a regular file with mode 0644. Its size is set before the header is
    // written, because the header records it.
    for (const auto& [name, data] : members) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, name.c_str());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_size(e, static_cast<la_int64_t>(data.size()));
        archive_write_header(a, e);
        archive_write_data(a, data.data(), data.size());
        archive_entry_free(e);
    }
    // Closing finishes the archive and its gzip trailer, so `used` is only final after this call.
    archive_write_close(a);
    archive_write_free(a);
    out.resize(used);
    return out;
}

// The raw format with the gzip filter gives a bare .gz stream of the data. Its one entry needs
// only the regular-file type.
Bytes gzip_raw(const Bytes& data) {
    Bytes out(1 << 20);
    size_t used = 0;
    archive* a = archive_write_new();
    archive_write_set_format_raw(a);
    archive_write_add_filter_gzip(a);
    archive_write_open_memory(a, out.data(), out.size(), &used);
    archive_entry* e = archive_entry_new();
    archive_entry_set_filetype(e, AE_IFREG);
    archive_write_header(a, e);
    archive_write_data(a, data.data(), data.size());
    archive_entry_free(e);
    archive_write_close(a);
    archive_write_free(a);
    out.resize(used);
    return out;
}

// One UNIF chunk; `delta` miscounts its length field.
void unif_chunk(Bytes& f, const char id[4], const Bytes& data, int delta = 0) {
    f.insert(f.end(), id, id + 4);
    const uint32_t n = static_cast<uint32_t>(static_cast<int64_t>(data.size()) + delta);
    for (int i = 0; i < 4; i++) f.push_back(static_cast<uint8_t>(n >> (8 * i)));
    f.insert(f.end(), data.begin(), data.end());
}

Bytes unif_header() {
    // 32 bytes: the tag "UNIF", 7 in byte 4, zeros elsewhere.
    Bytes f(32, 0);
    std::memcpy(f.data(), "UNIF", 4);
    f[4] = 7;
    return f;
}

Bytes filler(size_t n, uint8_t seed) {
    Bytes b(n);
    // The pattern is seed + i * 13 mod 256, e.g. 1, 14, 27 for seed 1. Different seeds keep the
    // chunks apart.
    for (size_t i = 0; i < n; i++) b[i] = static_cast<uint8_t>(seed + i * 13);
    return b;
}

// Keeps the terminating zero byte, so the chunk holds a C string.
Bytes name(const char* s) { return Bytes(s, s + std::strlen(s) + 1); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 1;
    }
    const std::string dir = std::string(argv[1]) + "/";
    const uint8_t nrom[16] = {'N', 'E', 'S', 0x1A, 1, 1, 0x01, 0};
    const uint8_t trainer[16] = {'N', 'E', 'S', 0x1A, 1, 0, 0x06, 0};
    // Byte 7 = 0x08 marks NES 2.0. With byte 9's low nibble at 0xF, byte 4 gives the PRG size as
    // 2^13 * (2 * 1 + 1) = 24576 bytes, which is exactly the 24 KB written below.
    const uint8_t nes2[16] = {'N', 'E', 'S', 0x1A, (13 << 2) | 1, 0, 0x12, 0x08, 0x10, 0x0F, 0x70, 0x07, 0x01, 0, 0, 0};
    // States 2 PRG and 2 CHR banks (48 KB) but is given only 32 KB, so the sizes need repair.
    const uint8_t repair[16] = {'N', 'E', 'S', 0x1A, 2, 2, 0, 0};
    // 16 KB PRG plus 8 KB CHR, as the nrom header states.
    const Bytes game = image(nrom, 16 * 1024 + 8 * 1024);
    const Bytes readme(200, 'r');
    // The && chain stops at the first failed write. Most archives put README.txt first, so the
    // reader must find the game among several members.
    bool ok = write(dir + "nrom.nes", game) && write(dir + "trainer.nes", image(trainer, 512 + 16 * 1024)) &&
              write(dir + "nes2.nes", image(nes2, 24 * 1024)) && write(dir + "repair.nes", image(repair, 32 * 1024)) &&
              write(dir + "stored.zip", pack(ARCHIVE_FORMAT_ZIP, false, "zip:compression=store",
                                             {{"README.txt", readme}, {"game.nes", game}})) &&
              write(dir + "deflated.zip", pack(ARCHIVE_FORMAT_ZIP, false, "zip:compression=deflate",
                                               {{"README.txt", readme}, {"game.nes", game}})) &&
              write(dir + "game.nes.gz", gzip_raw(game)) &&
              write(dir + "game.tar", pack(ARCHIVE_FORMAT_TAR_USTAR, false, nullptr, {{"README.txt", readme}, {"game.nes", game}})) &&
              write(dir + "game.tar.gz", pack(ARCHIVE_FORMAT_TAR_USTAR, true, nullptr, {{"game.nes", game}})) &&
              write(dir + "game.7z", pack(ARCHIVE_FORMAT_7ZIP, false, nullptr, {{"README.txt", readme}, {"game.nes", game}}));
    Bytes unif_plain = unif_header();
    unif_chunk(unif_plain, "MAPR", name("NES-TLROM"));
    unif_chunk(unif_plain, "MIRR", {1});
    unif_chunk(unif_plain, "BATR", {0});
    unif_chunk(unif_plain, "PRG0", filler(32 * 1024, 1));
    unif_chunk(unif_plain, "CHR0", filler(8 * 1024, 2));
    // PRG1 comes before MAPR and PRG0, so the chunks are out of order.
    Bytes unif_odd = unif_header();
    unif_chunk(unif_odd, "PRG1", filler(8 * 1024, 3), -2);  // two bytes short: resynced
    unif_chunk(unif_odd, "MAPR", name("UNL-Sachen-8259A"));
    unif_chunk(unif_odd, "PRG0", filler(16 * 1024, 4));
    unif_chunk(unif_odd, "CHR0", filler(9 * 1024, 5));  // padded to a size the header can state
    // The length claims 3 bytes more than remain, so it runs past the end of the file.
    unif_chunk(unif_odd, "DINF", filler(204, 6), 3);
    // A board name and 16 KB of PRG with no CHR chunk.
    Bytes unif_unknown = unif_header();
    unif_chunk(unif_unknown, "MAPR", name("nes-nrom"));
    unif_chunk(unif_unknown, "PRG0", filler(16 * 1024, 7));
    ok = ok && write(dir + "plain.unf", unif_plain) && write(dir + "odd.unf", unif_odd) &&
         write(dir + "unknown.unf", unif_unknown) &&
         write(dir + "unif.zip", pack(ARCHIVE_FORMAT_ZIP, false, "zip:compression=deflate", {{"game.unf", unif_plain}}));
    // Disk System: a headered side with a file, and a bare side cut short.
    Bytes disk = {'F', 'D', 'S', 0x1A, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const char* info = "\x01*NINTENDO-HVC*";
    disk.insert(disk.end(), info, info + 15);
    // Pads the block after the 16-byte header to 56 bytes.
    disk.resize(16 + 56, 0);
    const uint8_t files[] = {0x02, 0x01, 0x03, 0, 0, 'F', 'I', 'L', 'E', '0', '0', '0', '1', 0, 0, 0x20, 0, 0, 0x04};
    disk.insert(disk.end(), files, files + sizeof files);
    // Fills one side of 65500 bytes after the header, the rest as 0x5A.
    disk.resize(16 + 65500, 0x5A);
    // The first 5000 bytes of that side, without the header.
    Bytes bare(disk.begin() + 16, disk.begin() + 16 + 5000);
    ok = ok && write(dir + "disk.fds", disk) && write(dir + "bare.fds", bare);
    if (!ok) {
        std::fprintf(stderr, "could not write the corpus to %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
