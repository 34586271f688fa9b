// libFuzzer target for the game file reader, the header checks and the
// Disk System image reader: the
// input is handed to read_game_file as a file (so plain files, ZIP, gzip,
// tar, 7z and RAR are all reached), and whatever comes out goes through the
// UNIF conversion (for data that begins with "UNIF") and the header parsing,
// size repair and ROM fixes the loader applies before it accepts a game. Any read outside a buffer is caught by AddressSanitizer;
// a layout that would let the board read past the image stops the run.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cart/ines_header.h"
#include "cart/loader.h"
#include "cart/unif.h"
#include "fds/bios.h"
#include "fds/disk_image.h"
#include "frontend/log.h"

namespace {

int g_file = -1;
std::string g_path;
std::vector<uint8_t> g_side(65500);

void check(bool condition) {
    if (!condition) __builtin_trap();
}

// Disk System data: the .fds path (side count, drive layout, identities)
// with a stand-in BIOS, and the same bytes read as a raw flux capture.
void check_disk(const std::vector<uint8_t>& data, const std::string& inner_name) {
    DiskImage image;
    if (load_disk_image(data.data(), data.size(), g_path, inner_name, image)) {
        check(image.side_count >= 1 && image.side_count <= kMaxDiskSides);
        check(image.buffer.size() == kBiosSize + static_cast<size_t>(image.side_count) * kDiskSlotSize);
        for (int s = 0; s < image.side_count; s++)
            check(image.side_length[s] >= kFdsSideSize && image.side_length[s] <= kDiskSlotSize);
    }
    check(decode_flux(data.data(), data.size(), g_side.data()) <= g_side.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The reader prints progress lines; they are not what is being tested.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    log_set_path("/dev/null");
    g_file = memfd_create("game.nes", 0);
    if (g_file < 0) std::abort();
    g_path = "/proc/self/fd/" + std::to_string(g_file);
    // An 8 KB stand-in BIOS, so disk images get as far as their sides.
    int bios = memfd_create("bios.rom", 0);
    if (bios < 0 || ftruncate(bios, 8192) != 0) std::abort();
    disk_options().bios_path = "/proc/self/fd/" + std::to_string(bios);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (ftruncate(g_file, 0) != 0 || pwrite(g_file, data, size, 0) != static_cast<ssize_t>(size)) return 0;

    std::vector<uint8_t> game;
    std::string inner_name;
    if (!read_game_file(g_path, game, inner_name)) return 0;
    check(game.size() <= 64u * 1024 * 1024);
    if (game.size() >= 5 && (std::memcmp(game.data(), "FDS\x1A", 4) == 0 ||
                             (game[0] == 0x01 && std::memcmp(game.data() + 1, "*NIN", 4) == 0))) {
        check_disk(game, inner_name);
        return 0;
    }
    if (game.size() >= 4 && std::memcmp(game.data(), "UNIF", 4) == 0) {
        std::vector<uint8_t> converted;
        if (!convert_unif(game.data(), game.size(), converted)) {
            check(converted.empty());
            return 0;
        }
        // A converted image states its PRG exactly and holds all it states.
        GameLayout u;
        check(read_game_layout(converted.data(), static_cast<int64_t>(converted.size()), u) == LayoutResult::ok);
        check(u.nes2 && u.prg_size >= 8192);
        check(kHeaderSize + u.prg_size + u.chr_size <= static_cast<int64_t>(converted.size()));
        check(u.chr_size == 0 || kHeaderSize + u.prg_size + u.chr_size == static_cast<int64_t>(converted.size()));
        game = std::move(converted);
    }

    const int64_t length = static_cast<int64_t>(game.size());
    GameLayout g;
    if (read_game_layout(game.data(), length, g) != LayoutResult::ok) return 0;
    const int64_t body = kHeaderSize + g.trainer;
    check(g.prg_size >= 8192);
    check(g.chr_size == 0 || g.chr_size >= 1024);
    check(body + g.prg_size + g.chr_size <= length);

    const uint32_t crc = crc32(game.data() + body, static_cast<size_t>(length - body));
    apply_rom_fix(crc, length - body, g);
    check(g.prg_size >= 8192);
    check(body + g.prg_size + g.chr_size <= length);
    check(g.mapper >= 0 && g.mapper <= 0xFFFF);
    check(g.save_ram_size >= 8192 && g.save_ram_size <= 32768);
    const uint32_t chr_ram = chr_ram_size_for(g.mapper, g.chr_ram_shift);
    check(chr_ram >= 8192 && chr_ram <= 65536);
    (void)guess_region(game.data(), inner_name);
    return 0;
}
