#include "cart/loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "cart/archive_reader.h"
#include "cart/board.h"
#include "cart/board_table.h"
#include "cart/ines_header.h"
#include "cart/save_file.h"
#include "cart/zip_reader.h"
#include "core/console.h"
#include "frontend/log.h"
#include "frontend/paths.h"

namespace {

constexpr size_t kMaxGamePath = 4095;
constexpr int64_t kSmallestArchive = 30;

// Progress and error lines on standard output, which the program keeps
// unbuffered; flushed here too so a crash or a test capture sees them.
[[gnu::format(printf, 1, 2)]] void say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fflush(stdout);
}

void log_load_error(const char* message, const std::string& path) { log_error("load", message, path.c_str()); }

bool not_a_game(const std::string& path) {
    say("VeltoNES: '%s' is not an iNES ROM\n", path.c_str());
    log_load_error("not an NES / Famicom / Disk System game", path);
    return false;
}

bool truncated(const std::string& path) {
    say("VeltoNES: '%s' is truncated\n", path.c_str());
    log_load_error("the file is shorter than its header says (bad dump)", path);
    return false;
}

bool ends_with_nocase(const std::string& s, const char* tail) {
    size_t n = std::strlen(tail);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; i++)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
    return true;
}

// Disk System data: an .fds header, a bare side starting with block 1
// ("*NINTENDO-HVC*"), or a raw flux capture named .raw.
bool is_disk_data(const std::vector<uint8_t>& d, const std::string& inner_name) {
    if (std::memcmp(d.data(), "FDS\x1A", 4) == 0) return true;
    if (d[0] == 0x01 && std::memcmp(d.data() + 1, "*NIN", 4) == 0) return true;
    return ends_with_nocase(inner_name, ".raw");
}

// --- Companions of a game that other parts of the program will provide.
// Until they exist these do nothing; the names say so.

void load_tape_not_built_yet(const Cartridge& /*game*/) {}
void save_tape_not_built_yet(const Cartridge& /*game*/) {}
void save_disk_changes_not_built_yet(Console& /*c*/, const Cartridge& /*game*/) {}
void load_cheats_not_built_yet(const Cartridge& /*game*/) {}

// Formats still refused: the UNIF converter and the Disk System loader.
bool refuse_unif(const std::string& path) {
    say("VeltoNES: '%s' is a UNIF file; UNIF boards are not supported yet\n", path.c_str());
    log_load_error("unreadable UNIF file", path);
    return false;
}

bool refuse_disk(const std::string& path) {
    say("VeltoNES: '%s' is a Famicom Disk System image; Disk System games are not supported yet\n", path.c_str());
    log_load_error("Disk System games are not supported yet", path);
    return false;
}

// The file whole, refused when it is not a regular file, over the size cap
// or cannot be read completely.
bool read_whole_file(const std::string& path, std::vector<uint8_t>& data) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 && st.st_size <= kMaxGameFileSize;
    if (ok) {
        data.assign(static_cast<size_t>(st.st_size), 0);
        size_t got = 0;
        while (got < data.size()) {
            ssize_t n = read(fd, data.data() + got, data.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        ok = got == data.size();
    }
    close(fd);
    if (!ok) data.clear();
    return ok;
}

const char* const kTimingNames[3] = {"NTSC 60 Hz", "PAL 50 Hz", "Dendy 50 Hz"};
const char* const kMirroringNames[5] = {"horizontal", "vertical", "single-A", "single-B", "four-screen"};

void load_battery_save(Console& c, Cartridge& cart) {
    if (!cart.has_battery) return;
    size_t max = cart.save_ram_size < kPrgRamSize ? cart.save_ram_size : kPrgRamSize;
    switch (read_battery_save(cart.save_path, c.m.cart.prg_ram, max)) {
        case SaveRead::loaded: say("VeltoNES: loaded save %s\n", cart.save_path.c_str()); break;
        case SaveRead::too_large:
            cart.save_blocked = true;
            say("VeltoNES: %s is larger than 32 KB, so it is not a battery save: it is neither loaded nor "
                "replaced\n",
                cart.save_path.c_str());
            log_warn("load", "save file over 32 KB left alone (battery RAM not loaded, not saved)",
                     cart.save_path.c_str());
            break;
        case SaveRead::missing: break;
    }
}

}  // namespace

bool unpack_game_data(std::vector<uint8_t>& data, const std::string& path, std::string& inner_name) {
    inner_name = path;
    const int64_t size = static_cast<int64_t>(data.size());
    if (size < kSmallestArchive) return true;
    const bool zip = std::memcmp(data.data(), "PK\x03\x04", 4) == 0;
    if (!zip && !looks_like_other_archive(data.data(), size)) return true;

    std::vector<uint8_t> member;
    std::string name;
    bool ok = zip ? zip_extract(data.data(), size, member, name) : archive_extract(data.data(), size, path, member, name);
    data.clear();
    data.shrink_to_fit();
    if (!ok) {
        say("VeltoNES: cannot unpack '%s'\n", path.c_str());
        return false;
    }
    say(zip ? "VeltoNES: unpacked %s from the zip\n" : "VeltoNES: unpacked %s from the archive\n",
        printable_name(name).c_str());
    inner_name = name;
    data = std::move(member);
    return true;
}

bool read_game_file(const std::string& path, std::vector<uint8_t>& data, std::string& inner_name) {
    inner_name = path;
    if (!read_whole_file(path, data)) return false;
    return unpack_game_data(data, path, inner_name);
}

int guess_region(const uint8_t* header, const std::string& path) {
    if (header && (header[7] & 0x0C) == 0x08) {
        switch (header[12] & 3) {
            case 1: return REGION_PAL;
            case 3: return REGION_DENDY;
            default: return REGION_NTSC;
        }
    }
    static const char* const kPalTags[] = {
        "(Europe", "(PAL", "PAL)", "(Australia", "(Germany", "(France", "(Spain", "(Italy", "(Sweden", "(UK",
        "(Scandinavia", "(E)", "(A)", "(G)", "(F)", "(S)", "(I)", "(Sw)", "(Nl)",
    };
    for (const char* tag : kPalTags)
        if (path.find(tag) != std::string::npos) return REGION_PAL;
    return REGION_NTSC;
}

void save_game_data(Console& c, const Cartridge& game) {
    if (!game.loaded) return;
    save_tape_not_built_yet(game);
    if (game.is_disk) {
        save_disk_changes_not_built_yet(c, game);
        return;
    }
    if (!game.has_battery) return;
    const char* path = game.save_path.c_str();
    if (game.save_blocked || file_size_of(game.save_path) > kMaxBatterySave) {
        say("VeltoNES: not saving %s: a file of over 32 KB is there\n", path);
        log_warn("save", "battery RAM not saved: a file of over 32 KB has that name", path);
        return;
    }
    size_t size = game.save_ram_size < kPrgRamSize ? game.save_ram_size : kPrgRamSize;
    if (write_file_replacing(game.save_path, c.m.cart.prg_ram, size)) {
        say("VeltoNES: saved %s\n", path);
    } else {
        say("VeltoNES: could not save %s; the previous save is kept\n", path);
        log_warn("save", "could not write the battery save; the previous save is kept", path);
    }
}

bool load_game(Console& c, std::unique_ptr<Cartridge>& game, const std::string& path, const LoadSettings& settings) {
    log_game_started(path.c_str());

    std::vector<uint8_t> data;
    std::string inner_name;
    if (!read_game_file(path, data, inner_name)) {
        say("VeltoNES: cannot open '%s'\n", path.c_str());
        log_load_error("cannot read or unpack the file", path);
        return false;
    }
    const int64_t size = static_cast<int64_t>(data.size());
    if (size < kHeaderSize) return not_a_game(path);
    if (std::memcmp(data.data(), "UNIF", 4) == 0) return refuse_unif(path);
    if (is_disk_data(data, inner_name)) return refuse_disk(path);

    GameLayout g;
    switch (read_game_layout(data.data(), size, g)) {
        case LayoutResult::not_a_game: return not_a_game(path);
        case LayoutResult::truncated: return truncated(path);
        case LayoutResult::ok: break;
    }
    const int64_t body = kHeaderSize + g.trainer;
    const uint32_t game_crc = crc32(data.data() + body, static_cast<size_t>(size - body));
    apply_rom_fix(game_crc, size - body, g);

    const BoardEntry* board = find_board(g.mapper);
    if (!board || !board->init) {
        say("VeltoNES: mapper %d is not supported yet\n", g.mapper);
        char message[128];
        std::snprintf(message, sizeof message, "cartridge board (mapper %d) not supported", g.mapper);
        log_load_error(message, path);
        return false;
    }

    // Every check has passed: from here the load cannot fail. The old game's
    // battery RAM is stored before its memory is reused.
    auto next = std::make_unique<Cartridge>();
    if (game) save_game_data(c, *game);
    game = std::move(next);
    c.cart = game.get();
    Cartridge& cart = *game;
    std::memcpy(cart.header, data.data(), sizeof cart.header);
    cart.image = std::move(data);
    cart.image_size = static_cast<uint64_t>(size);
    cart.game_crc = game_crc;
    cart.has_header = true;
    cart.is_nes2 = g.nes2;
    cart.is_disk = false;
    cart.has_trainer = g.trainer != 0;
    cart.inner_name = inner_name;

    int fill = settings.ram_fill < 0 ? 0 : settings.ram_fill & 0xFF;
    c.ram_fill = static_cast<uint8_t>(needs_ff_ram_fill(game_crc) ? 0xFF : fill);

    cart.mapper = static_cast<uint16_t>(g.mapper);
    cart.submapper = static_cast<uint8_t>(g.submapper);
    cart.save_ram_size = g.save_ram_size;
    cart.prg_ram_size = g.prg_ram_size;
    cart.prg_offset = static_cast<uint32_t>(body);
    cart.prg_size = static_cast<uint32_t>(g.prg_size);
    if (g.chr_size > 0) {
        cart.chr_is_ram = false;
        cart.chr_offset = static_cast<uint32_t>(body + g.prg_size);
        cart.chr_size = static_cast<uint32_t>(g.chr_size);
    } else {
        cart.chr_is_ram = true;
        cart.chr_offset = 0;
        cart.chr_size = chr_ram_size_for(g.mapper, g.chr_ram_shift);
    }
    std::memset(c.m.cart.chr_ram, 0, sizeof c.m.cart.chr_ram);
    std::memset(c.m.cart.prg_ram, needs_ff_prg_ram(game_crc) ? 0xFF : 0x00, sizeof c.m.cart.prg_ram);
    if (g.trainer) std::memcpy(c.m.cart.prg_ram + 0x1000, cart.image.data() + kHeaderSize, kTrainerSize);
    cart.header_mirroring = g.mirroring;
    cart.has_battery = g.battery;

    cart.game_path = path.substr(0, kMaxGamePath);
    cart.save_path = build_save_path(save_dir(), cart.game_path);
    load_tape_not_built_yet(cart);

    int region = settings.region >= 0 && settings.region <= 2 ? settings.region : guess_region(cart.header, path);
    console_set_region(c, region);
    say("timing: %s\n", kTimingNames[c.region]);

    cart.board_init = board->init;
    board_reset(c);
    load_battery_save(c, cart);

    say("VeltoNES: loaded %s\n          mapper %d | PRG %d KB | CHR %s %d KB | %s mirroring%s\n", path.c_str(),
        cart.mapper, static_cast<int>(cart.prg_size / 1024), cart.chr_is_ram ? "RAM" : "ROM",
        static_cast<int>(cart.chr_size / 1024), kMirroringNames[cart.header_mirroring > 4 ? 1 : cart.header_mirroring],
        cart.has_battery ? " | battery" : "");
    cart.loaded = true;
    load_cheats_not_built_yet(cart);
    return true;
}
