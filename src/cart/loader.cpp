/*
 * Reads a game file, unpacks it if its bytes look like an archive, and converts UNIF. Disk System
 * data goes to the disk path; everything else goes through the header reader and the board table.
 * Every check that can refuse the file runs before adopt_new_cartridge, which stores the old
 * game's battery RAM or disk changes and only then replaces it, so a refused file leaves the
 * running cartridge in place. The new Cartridge then gets its layout, the record's PRG and CHR RAM
 * are cleared, the region is chosen, the board is reset and the battery save is read back.
 */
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
#include "cart/unif.h"
#include "cart/zip_reader.h"
#include "core/console.h"
#include "core/folders.h"
#include "core/log_entries.h"
#include "fds/disk_image.h"
#include "fds/disk_saves.h"
#include "fds/fds_board.h"
#include "fds/tape.h"

namespace {

// The stored game_path is cut to this many characters before the save path is built from it.
constexpr size_t kMaxGamePath = 4095;
// Files shorter than this are never treated as archives and pass through unchanged.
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

// Returns false so that load_game can return the call's result directly as its own.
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

// Only s is lowered, so tail must already be lowercase: "GAME.RAW" matches ".raw".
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
    // Reads the first five bytes without a size check, so the caller must supply at least that
    // many; load_game checks its 16-byte minimum first.
    if (std::memcmp(d.data(), "FDS\x1A", 4) == 0) return true;
    if (d[0] == 0x01 && std::memcmp(d.data() + 1, "*NIN", 4) == 0) return true;
    return ends_with_nocase(inner_name, ".raw");
}

// A UNIF file becomes an NES 2.0 image in place. The converter prints the
// console line for an unknown board; the log gets the entry here.
bool convert_unif_data(std::vector<uint8_t>& data, const std::string& path) {
    std::vector<uint8_t> converted;
    if (!convert_unif(data.data(), data.size(), converted)) {
        log_load_error("unreadable UNIF file", path);
        return false;
    }
    // data is replaced only on success, so a failed conversion leaves the caller's bytes as they
    // were.
    data = std::move(converted);
    return true;
}

const char* const kTimingNames[3] = {"NTSC 60 Hz", "PAL 50 Hz", "Dendy 50 Hz"};
// Indexed by header_mirroring: the codes 0, 1 and 4 land on horizontal, vertical and four-screen.
const char* const kMirroringNames[5] = {"horizontal", "vertical", "single-A", "single-B", "four-screen"};

// The outcome sets save_blocked, which save_battery_ram checks on every later save. A missing file
// leaves PRG RAM as load_game filled it.
void load_battery_save(Console& c, Cartridge& cart) {
    if (!cart.has_battery) return;
    size_t max = 0;
    uint8_t* ram = battery_ram(c, cart, max);
    std::string why;
    switch (read_battery_save(cart.save_path, ram, max, &why)) {
        case SaveRead::loaded: say("VeltoNES: loaded save %s\n", cart.save_path.c_str()); break;
        case SaveRead::too_large:
            cart.save_blocked = SaveBlock::too_large;
            say("VeltoNES: %s is larger than 32 KB, so it is not a battery save: it is neither loaded nor "
                "replaced\n",
                cart.save_path.c_str());
            log_warn("load", "save file over 32 KB left alone (battery RAM not loaded, not saved)",
                     cart.save_path.c_str());
            break;
        case SaveRead::unreadable: {
            // The file may hold the player's progress: it is never replaced
            // by this session's RAM, which started without it.
            cart.save_blocked = SaveBlock::unreadable;
            say("VeltoNES: cannot read the battery save %s (%s); the game runs without it and it is kept: "
                "nothing is saved this session\n",
                cart.save_path.c_str(), why.c_str());
            std::string detail = cart.save_path + ": " + why;
            log_error("save", "battery save unreadable: kept, and not saved this session", detail.c_str());
            break;
        }
        case SaveRead::missing: break;
    }
}

}  // namespace

ReadProblem read_game_file_checked(const std::string& path, std::vector<uint8_t>& data, std::string& inner_name,
                                   std::string* why) {
    // inner_name starts as the path, and only a successful unpack replaces it with the member's
    // name.
    inner_name = path;
    switch (read_regular_file(path, data, kMaxGameFileSize, why)) {
        case FileRead::ok: break;
        case FileRead::too_large: return ReadProblem::too_large;
        case FileRead::missing: return ReadProblem::missing;
        case FileRead::unreadable: return ReadProblem::unreadable;
    }
    return unpack_game_data(data, path, inner_name) ? ReadProblem::none : ReadProblem::unpack_failed;
}

// Returns true with data untouched when the bytes carry neither the zip signature nor another
// archive's. In both archive cases the packed bytes are dropped before the error is examined, so
// on failure data comes back empty.
bool unpack_game_data(std::vector<uint8_t>& data, const std::string& path, std::string& inner_name) {
    inner_name = path;
    const int64_t size = static_cast<int64_t>(data.size());
    if (size < kSmallestArchive) return true;
    const bool zip = std::memcmp(data.data(), "PK\x03\x04", 4) == 0;
    if (!zip && !looks_like_other_archive(data.data(), size)) return true;

    std::vector<uint8_t> member;
    std::string name;
    UnpackError error = zip ? zip_unpack(data.data(), size, member, name)
                            : archive_unpack(data.data(), size, path, member, name);
    data.clear();
    data.shrink_to_fit();
    switch (error) {
        case UnpackError::none: break;
        case UnpackError::too_large:
            say("VeltoNES: cannot unpack '%s': the game in it is too large (over 64 MB)\n", path.c_str());
            return false;
        case UnpackError::no_game_found:
            say("VeltoNES: cannot unpack '%s': no game found in its first 64 MB\n", path.c_str());
            return false;
        case UnpackError::broken:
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
    return read_game_file_checked(path, data, inner_name, nullptr) == ReadProblem::none;
}

int guess_region(const uint8_t* header, const std::string& path) {
    // For a NES 2.0 header, byte 12's low two bits give 1 for PAL and 3 for Dendy; 0 and 2 give
    // NTSC.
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
    // A case-sensitive substring search: "Game (Europe).nes" gives PAL. Disk games pass no header,
    // so only the path decides.
    for (const char* tag : kPalTags)
        if (path.find(tag) != std::string::npos) return REGION_PAL;
    return REGION_NTSC;
}

// Clamps both values to the record's 32 KB of PRG RAM. An offset at or past 32 KB falls back to 0,
// and offset 8192 with a save size of 32768 yields 24576 bytes.
uint8_t* battery_ram(Console& c, const Cartridge& cart, size_t& size) {
    size_t offset = cart.save_ram_offset < kPrgRamSize ? cart.save_ram_offset : 0;
    size = cart.save_ram_size < kPrgRamSize - offset ? cart.save_ram_size : kPrgRamSize - offset;
    return c.m.cart.prg_ram + offset;
}

// Returns true when there is nothing to save (not loaded, a disk game, or no battery). It returns
// false when saving is refused or fails.
bool save_battery_ram(Console& c, Cartridge& game, bool announce) {
    if (!game.loaded || game.is_disk || !game.has_battery) return true;
    const char* path = game.save_path.c_str();
    if (game.save_blocked == SaveBlock::unreadable) {
        if (announce) say("VeltoNES: not saving %s: it could not be read at the start, so it is kept as it was\n", path);
        return false;
    }
    // The file size is checked on every save, so a file over 32 KB that appears later is left
    // alone too.
    if (game.save_blocked == SaveBlock::too_large || file_size_of(game.save_path) > kMaxBatterySave) {
        if (announce) {
            say("VeltoNES: not saving %s: a file of over 32 KB is there\n", path);
            log_warn("save", "battery RAM not saved: a file of over 32 KB has that name", path);
        }
        return false;
    }
    size_t size = 0;
    const uint8_t* ram = battery_ram(c, game, size);
    std::string why;
    if (write_file_replacing(game.save_path, ram, size, &why)) {
        if (announce) say("VeltoNES: saved %s\n", path);
        // After a success, the next failure is reported again.
        game.save_failure_shown = false;
        return true;
    }
    // Shown once per run of failures, so a full disk does not flood the log
    // with the periodic saves.
    if (announce || !game.save_failure_shown) {
        say("VeltoNES: could not save %s (%s); the previous save is kept\n", path, why.c_str());
        std::string detail = game.save_path + ": " + why;
        log_error("save", "could not write the battery save; the previous save is kept", detail.c_str());
        game.save_failure_shown = true;
    }
    return false;
}

// The tape is saved for both kinds of game. A disk game stores its disk changes in place of
// battery RAM.
void save_game_data(Console& c, Cartridge& game) {
    if (!game.loaded) return;
    if (c.tape) save_tape(*c.tape, c.m.cycle_count);
    if (game.is_disk) {
        save_disk_changes(c, game);
        return;
    }
    save_battery_ram(c, game, true);
}

// Replaces the running game with an empty record once every check of the
// new one has passed; the old game's battery RAM and disk changes are
// stored first, before its memory is reused.
static Cartridge& adopt_new_cartridge(Console& c, std::unique_ptr<Cartridge>& game) {
    // The new record is allocated first, so an allocation failure throws before the old game is
    // saved or replaced.
    auto next = std::make_unique<Cartridge>();
    if (game) save_game_data(c, *game);
    game = std::move(next);
    // From here the console sees only the new, still empty cartridge, and c.disk starts empty.
    c.cart = game.get();
    c.disk = nullptr;
    return *game;
}

// A Disk System image: the disk loader builds the buffer (BIOS and sides)
// or has printed why not; then the new game is adopted as board 20.
static bool load_disk_game(Console& c, std::unique_ptr<Cartridge>& game, const std::string& path,
                           const std::string& inner_name, std::vector<uint8_t>& data, const LoadSettings& settings) {
    // The file bytes are released whether or not the disk image could be built.
    DiskImage image;
    bool ok = load_disk_image(data.data(), data.size(), path, inner_name, image);
    data.clear();
    data.shrink_to_fit();
    if (!ok) return false;

    Cartridge& cart = adopt_new_cartridge(c, game);
    cart.image = std::move(image.buffer);
    cart.image_size = cart.image.size();
    cart.game_crc = image.crc;
    cart.is_disk = true;
    cart.mapper = 20;
    cart.prg_offset = 0;
    // The PRG is the BIOS at the start of the disk loader's buffer. The game gets 8 KB of CHR RAM
    // and the whole 32 KB of PRG RAM.
    cart.prg_size = kBiosSize;
    cart.chr_is_ram = true;
    cart.chr_size = 8192;
    cart.prg_ram_size = static_cast<uint32_t>(kPrgRamSize);
    cart.header_mirroring = 0;
    cart.inner_name = inner_name;
    // A negative setting gives 0, and any other value keeps its low byte: 0x1FF gives 0xFF.
    c.ram_fill = static_cast<uint8_t>(settings.ram_fill < 0 ? 0 : settings.ram_fill & 0xFF);
    std::memset(c.m.cart.chr_ram, 0, sizeof c.m.cart.chr_ram);
    std::memset(c.m.cart.prg_ram, 0, sizeof c.m.cart.prg_ram);

    // The save path is built from the cut path, so the save name stays stable however long the
    // given path is.
    cart.game_path = path.substr(0, kMaxGamePath);
    cart.save_path = build_save_path(save_dir(), cart.game_path);
    if (c.tape) load_tape(*c.tape, cart.save_path);

    // A setting of 0-2 is used as given. Any other value, such as -1, falls back to the path tags
    // alone.
    int region = settings.region >= 0 && settings.region <= 2 ? settings.region : guess_region(nullptr, path);
    console_set_region(c, region);
    say("timing: %s\n", kTimingNames[c.region]);

    cart.board_init = board_init_fds;
    board_reset(c);
    // Saved disk changes are applied only after board_reset has run with the disk board's init,
    // and loaded is set last.
    load_disk_changes(c, cart, image);
    cart.loaded = true;
    return true;
}

bool load_game(Console& c, std::unique_ptr<Cartridge>& game, const std::string& path, const LoadSettings& settings) {
    log_game_started(path.c_str());

    std::vector<uint8_t> data;
    std::string inner_name;
    std::string why;
    // Each read problem prints its own console line and log entry, then returns before the running
    // game is touched.
    switch (read_game_file_checked(path, data, inner_name, &why)) {
        case ReadProblem::none: break;
        case ReadProblem::too_large:
            say("VeltoNES: '%s' is too large to be a game (over 64 MB)\n", path.c_str());
            log_load_error("the file is too large to be a game (over 64 MB)", path);
            return false;
        case ReadProblem::missing:
            say("VeltoNES: cannot open '%s'\n", path.c_str());
            log_load_error("cannot read or unpack the file", path);
            return false;
        case ReadProblem::unreadable:
            // A FIFO, a device or a folder is refused at once (it is opened
            // without blocking), and the reason is given.
            say("VeltoNES: cannot open '%s' (%s)\n", path.c_str(), why.c_str());
            log_load_error("cannot read or unpack the file", path);
            return false;
        case ReadProblem::unpack_failed:
            say("VeltoNES: cannot open '%s'\n", path.c_str());
            log_load_error("cannot read or unpack the file", path);
            return false;
    }
    // The 16-byte minimum is checked before the UNIF signature and is_disk_data read the first
    // bytes.
    if (static_cast<int64_t>(data.size()) < kHeaderSize) return not_a_game(path);
    if (std::memcmp(data.data(), "UNIF", 4) == 0 && !convert_unif_data(data, path)) return false;
    // The size is taken after any UNIF conversion, since the converted image has another length.
    const int64_t size = static_cast<int64_t>(data.size());
    if (is_disk_data(data, inner_name)) return load_disk_game(c, game, path, inner_name, data, settings);

    GameLayout g;
    switch (read_game_layout(data.data(), size, g)) {
        case LayoutResult::not_a_game: return not_a_game(path);
        case LayoutResult::truncated: return truncated(path);
        case LayoutResult::ok: break;
    }
    // body is 16, or 528 with a trainer. The CRC covers everything after it, CHR included, and
    // apply_rom_fix may change g by that CRC.
    const int64_t body = kHeaderSize + g.trainer;
    const uint32_t game_crc = crc32(data.data() + body, static_cast<size_t>(size - body));
    apply_rom_fix(game_crc, size - body, g);

    // An unknown mapper, or a board without an init routine, is refused before
    // adopt_new_cartridge, so the running game stays.
    const BoardEntry* board = find_board(g.mapper);
    if (!board || !board->init) {
        say("VeltoNES: mapper %d is not supported yet\n", g.mapper);
        char message[128];
        std::snprintf(message, sizeof message, "cartridge board (mapper %d) not supported", g.mapper);
        log_load_error(message, path);
        return false;
    }

    // Every check has passed: from here the load cannot fail.
    Cartridge& cart = adopt_new_cartridge(c, game);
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
    // A per-game override forces 0xFF whatever the setting says.
    c.ram_fill = static_cast<uint8_t>(needs_ff_ram_fill(game_crc) ? 0xFF : fill);

    cart.mapper = static_cast<uint16_t>(g.mapper);
    cart.submapper = static_cast<uint8_t>(g.submapper);
    cart.save_ram_size = g.save_ram_size;
    cart.prg_ram_size = g.prg_ram_size;
    cart.save_ram_offset = g.save_ram_offset;
    cart.prg_offset = static_cast<uint32_t>(body);
    cart.prg_size = static_cast<uint32_t>(g.prg_size);
    if (g.chr_size > 0) {
        cart.chr_is_ram = false;
        // CHR ROM follows the PRG directly: with no trainer and 32 KB of PRG it starts at 16 +
        // 32768 = 32784.
        cart.chr_offset = static_cast<uint32_t>(body + g.prg_size);
        cart.chr_size = static_cast<uint32_t>(g.chr_size);
    } else {
        cart.chr_is_ram = true;
        cart.chr_offset = 0;
        cart.chr_size = chr_ram_size_for(g.mapper, g.chr_ram_shift);
    }
    // The whole 64 KB CHR RAM area is cleared, whatever chr_size says.
    std::memset(c.m.cart.chr_ram, 0, sizeof c.m.cart.chr_ram);
    std::memset(c.m.cart.prg_ram, needs_ff_prg_ram(game_crc) ? 0xFF : 0x00, sizeof c.m.cart.prg_ram);
    // The trainer is copied after the clear so that it survives, at offset 0x1000 of PRG RAM.
    if (g.trainer) std::memcpy(c.m.cart.prg_ram + 0x1000, cart.image.data() + kHeaderSize, kTrainerSize);
    cart.header_mirroring = g.mirroring;
    cart.has_battery = g.battery;

    cart.game_path = path.substr(0, kMaxGamePath);
    cart.save_path = build_save_path(save_dir(), cart.game_path);
    if (c.tape) load_tape(*c.tape, cart.save_path);

    // A NES 2.0 header's timing field decides before any path tag is tried.
    int region = settings.region >= 0 && settings.region <= 2 ? settings.region : guess_region(cart.header, path);
    console_set_region(c, region);
    say("timing: %s\n", kTimingNames[c.region]);

    cart.board_init = board->init;
    board_reset(c);
    // The battery save is read into PRG RAM after board_reset has run with the new board_init.
    load_battery_save(c, cart);

    // A mirroring code above 4 prints the name at index 1. Sizes are floored to whole KB, so 8192
    // bytes show as 8.
    say("VeltoNES: loaded %s\n          mapper %d | PRG %d KB | CHR %s %d KB | %s mirroring%s\n", path.c_str(),
        cart.mapper, static_cast<int>(cart.prg_size / 1024), cart.chr_is_ram ? "RAM" : "ROM",
        static_cast<int>(cart.chr_size / 1024), kMirroringNames[cart.header_mirroring > 4 ? 1 : cart.header_mirroring],
        cart.has_battery ? " | battery" : "");
    // Set last; save_battery_ram and save_game_data do nothing while it is false.
    cart.loaded = true;
    return true;
}
