#include "services/save_state.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "cart/hooks.h"
#include "cart/save_file.h"
#include "core/console.h"
#include "core/folders.h"
#include "core/machine.h"
#include "fds/disk_saves.h"
#include "services/state_check.h"

namespace {

constexpr char kMagic[4] = {'V', 'N', 'S', 'T'};
// 3: the picture unit's sprite pipeline (secondary OAM, slots, $2001 delay)
//    and the sound unit's delayed $4017 and DMC-enable writes.
// 4: the picture unit's evaluation position (eval_next) and the slots'
//    dot-339 X-counter load, in bytes that version 3 left zero.
// 5: the picture-memory bus (a $2007 fill under way, the latched address),
//    the sprite slots' X and attributes kept through forced blank, the
//    evaluation's write-dot flag, and the $2001 delay of four dots, in bytes
//    that version 4 left zero.
constexpr uint32_t kVersion = 5;

void put_u32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void put_u64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t get_u32(const uint8_t* p) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; i--) v = (v << 8) | p[i];
    return v;
}
uint64_t get_u64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; i--) v = (v << 8) | p[i];
    return v;
}

// Base name of the game path: after the last '/', at most 500 bytes, without
// its last extension.
std::string base_name(const std::string& game_path) {
    size_t slash = game_path.rfind('/');
    std::string name = slash == std::string::npos ? game_path : game_path.substr(slash + 1);
    if (name.size() > 500) name.resize(500);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

void fill_header(uint8_t* h, const Cartridge& game) {
    std::memcpy(h, kMagic, 4);
    put_u32(h + 4, kVersion);
    put_u32(h + 8, layout_fingerprint());
    put_u32(h + 12, game.game_crc);
    // Windows are offsets into the image, so the image base is always 0.
    put_u64(h + 16, 0);
    put_u64(h + 24, game.image_size);
    put_u64(h + 32, static_cast<uint64_t>(std::time(nullptr)));
    put_u64(h + 40, sizeof(Machine));
}

bool fail(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
}

// A state file: the header, the block and at most a disk image behind it.
constexpr int64_t kMaxStateFile = static_cast<int64_t>(kStateHeaderSize + sizeof(Machine)) + 8 + 64 * 1024 * 1024;

}  // namespace

uint32_t layout_fingerprint() {
    uint32_t h = static_cast<uint32_t>(sizeof(Machine));
    const uint32_t places[7] = {
        static_cast<uint32_t>(offsetof(Machine, ram)),
        static_cast<uint32_t>(offsetof(Machine, ppu)),
        static_cast<uint32_t>(offsetof(Machine, cart) + offsetof(CartState, prg_slots)),
        static_cast<uint32_t>(offsetof(Machine, cart) + offsetof(CartState, chr_ram)),
        static_cast<uint32_t>(offsetof(Machine, cart) + offsetof(CartState, prg_ram)),
        static_cast<uint32_t>(offsetof(Machine, ppu) + offsetof(PpuState, bg_pattern_shift)),
        0u,
    };
    for (uint32_t p : places) h = h * 31u + p;
    // Hook identifiers follow the registry: another set of routines is another build.
    h = h * 31u + static_cast<uint32_t>(hook_count());
    return h;
}

std::string state_path(const Cartridge& game, int slot, std::string* why) {
    std::string folder = save_dir() + "states/";
    char buf[kMaxStatePath + 1];
    int n = std::snprintf(buf, sizeof buf, "%s%s.st%d", folder.c_str(), base_name(game.game_path).c_str(), slot);
    // A cut path could name another slot's or another game's file.
    if (n < 0 || static_cast<size_t>(n) > kMaxStatePath) {
        if (why) *why = "the save folder's path is too long for a state file name";
        return "";
    }
    if (!make_folder(folder)) {
        if (why) *why = "cannot create the folder " + folder + " (" + std::strerror(errno) + ")";
        return "";
    }
    return buf;
}

std::string state_bytes(const Console& c, const Cartridge& game) {
    std::string out(kStateHeaderSize + sizeof(Machine), '\0');
    auto* p = reinterpret_cast<uint8_t*>(out.data());
    fill_header(p, game);
    std::memcpy(p + kStateHeaderSize, &c.m, sizeof(Machine));
    // A disk game's sides follow, with the game's writes up to this moment.
    const DiskSet& disk = game.disk;
    if (game.is_disk && disk.sides && disk.data_size() > 0) {
        uint8_t size[8];
        put_u64(size, disk.data_size());
        out.append(reinterpret_cast<const char*>(size), 8);
        out.append(reinterpret_cast<const char*>(disk.sides), disk.data_size());
    }
    return out;
}

bool save_state(Console& c, const Cartridge& game, int slot, std::string* why) {
    if (!game.loaded) return fail(why, "no game is running");
    if (slot < 0 || slot >= kStateSlots) return fail(why, "no such slot");
    std::string path = state_path(game, slot, why);
    if (path.empty()) return false;
    std::string bytes = state_bytes(c, game);
    std::string error;
    if (write_file_replacing(path, bytes.data(), bytes.size(), &error)) return true;
    return fail(why, path + ": " + error);
}

static const char* state_bytes_problem(const Console& c, const Cartridge& game, const uint8_t* data, size_t size) {
    if (!game.loaded) return "no game is running";
    if (!data || size < kStateHeaderSize || std::memcmp(data, kMagic, 4) != 0) return "not a save state";
    if (get_u32(data + 4) < kVersion) return "made by an older version of the emulator, whose states this one cannot read";
    if (get_u32(data + 4) != kVersion || get_u32(data + 8) != layout_fingerprint() ||
        get_u64(data + 40) != sizeof(Machine))
        return "made by another emulator build";
    if (get_u32(data + 12) != game.game_crc) return "it belongs to another game";
    if (size - kStateHeaderSize < sizeof(Machine)) return "the file is cut short";
    // The block goes into a separate record first; the running machine is
    // replaced only when every check passed.
    auto incoming = std::make_unique<Machine>();
    std::memcpy(incoming.get(), data + kStateHeaderSize, sizeof(Machine));
    if (!machine_block_valid(c, *incoming)) return "the state is damaged";
    return nullptr;
}

bool load_state_bytes(Console& c, const Cartridge& game, const uint8_t* data, size_t size, std::string* why) {
    const char* problem = state_bytes_problem(c, game, data, size);
    if (problem) return fail(why, problem);
    std::memcpy(&c.m, data + kStateHeaderSize, sizeof(Machine));
    relink(c);
    // The disk block, when it is there and of this disk's size; a state
    // without it keeps the disks as they are.
    size_t disk_size = 0;
    uint8_t* disk = disk_data(c, disk_size);
    if (game.is_disk && disk && disk_size > 0) {
        size_t at = kStateHeaderSize + sizeof(Machine);
        if (size - at >= 8 && get_u64(data + at) == disk_size && size - at - 8 >= disk_size)
            std::memcpy(disk, data + at + 8, disk_size);
        disk_state_loaded(c);
    }
    return true;
}

bool load_state(Console& c, const Cartridge& game, int slot, std::string* why) {
    if (!game.loaded) return fail(why, "no game is running");
    if (slot < 0 || slot >= kStateSlots) return fail(why, "no such slot");
    std::string path = state_path(game, slot, why);
    if (path.empty()) return false;
    std::vector<uint8_t> bytes;
    std::string error;
    switch (read_regular_file(path, bytes, kMaxStateFile, &error)) {
        case FileRead::ok: break;
        case FileRead::missing: return fail(why, "no saved state in this slot");
        case FileRead::too_large: return fail(why, path + ": too large to be a save state");
        case FileRead::unreadable: return fail(why, path + ": " + error);
    }
    return load_state_bytes(c, game, bytes.data(), bytes.size(), why);
}

int64_t peek_state(const Cartridge& game, int slot) {
    if (!game.loaded || slot < 0 || slot >= kStateSlots) return 0;
    std::string path = state_path(game, slot);
    std::vector<uint8_t> h;
    if (path.empty() || read_file_head(path, h, kStateHeaderSize) != FileRead::ok) return 0;
    if (h.size() < kStateHeaderSize || std::memcmp(h.data(), kMagic, 4) != 0 || get_u32(h.data() + 12) != game.game_crc)
        return 0;
    // The time is a count of seconds since 1970; anything not above 0 is a
    // damaged header (and the most negative value has no negation).
    auto t = static_cast<int64_t>(get_u64(h.data() + 32));
    if (t <= 0) return 0;
    return get_u32(h.data() + 8) == layout_fingerprint() ? t : -t;
}

bool delete_state(const Cartridge& game, int slot) {
    if (slot < 0 || slot >= kStateSlots) return false;
    std::string path = state_path(game, slot);
    return !path.empty() && std::remove(path.c_str()) == 0;
}
