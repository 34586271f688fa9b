// Writes a starting corpus for loader_fuzz into a folder: small iNES and
// NES 2.0 images (with trainer, exponent sizes, sizes that need repair) and
// the same game inside zip (stored and deflated), gzip, tar, tar.gz and 7z.
#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes image(const uint8_t header[16], size_t data) {
    Bytes b(header, header + 16);
    for (size_t i = 0; i < data; i++) b.push_back(static_cast<uint8_t>(i * 7 + (i >> 9)));
    return b;
}

bool write(const std::string& path, const Bytes& b) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return std::fclose(f) == 0 && ok;
}

// One archive through libarchive's writer; filter and options as given.
Bytes pack(int format, bool gzip, const char* options, const std::vector<std::pair<std::string, Bytes>>& members) {
    Bytes out(1 << 20);
    size_t used = 0;
    archive* a = archive_write_new();
    archive_write_set_format(a, format);
    if (gzip) archive_write_add_filter_gzip(a);
    if (options) archive_write_set_options(a, options);
    archive_write_open_memory(a, out.data(), out.size(), &used);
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
    archive_write_close(a);
    archive_write_free(a);
    out.resize(used);
    return out;
}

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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 1;
    }
    const std::string dir = std::string(argv[1]) + "/";
    const uint8_t nrom[16] = {'N', 'E', 'S', 0x1A, 1, 1, 0x01, 0};
    const uint8_t trainer[16] = {'N', 'E', 'S', 0x1A, 1, 0, 0x06, 0};
    const uint8_t nes2[16] = {'N', 'E', 'S', 0x1A, (13 << 2) | 1, 0, 0x12, 0x08, 0x10, 0x0F, 0x70, 0x07, 0x01, 0, 0, 0};
    const uint8_t repair[16] = {'N', 'E', 'S', 0x1A, 2, 2, 0, 0};
    const Bytes game = image(nrom, 16 * 1024 + 8 * 1024);
    const Bytes readme(200, 'r');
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
    if (!ok) {
        std::fprintf(stderr, "could not write the corpus to %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
