#include "services/save_state.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "cart/hooks.h"
#include "core/console.h"
#include "core/machine.h"
#include "frontend/paths.h"
#include "services/state_check.h"

namespace {

constexpr char kMagic[4] = {'V', 'N', 'S', 'T'};
constexpr uint32_t kVersion = 2;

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

std::string state_path(const Cartridge& game, int slot) {
    std::string folder = save_dir() + "states/";
    make_folder(folder);
    char buf[3500];
    std::snprintf(buf, sizeof buf, "%sstates/%s.st%d", save_dir().c_str(), base_name(game.game_path).c_str(), slot);
    return buf;
}

std::string state_bytes(const Console& c, const Cartridge& game) {
    std::string out(kStateHeaderSize + sizeof(Machine), '\0');
    auto* p = reinterpret_cast<uint8_t*>(out.data());
    fill_header(p, game);
    std::memcpy(p + kStateHeaderSize, &c.m, sizeof(Machine));
    return out;
}

bool save_state(Console& c, const Cartridge& game, int slot) {
    if (!game.loaded || slot < 0 || slot >= kStateSlots) return false;
    std::string path = state_path(game, slot);
    std::string tmp = path + ".tmp";
    std::string bytes = state_bytes(c, game);
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (std::fclose(f) == 0) && ok;
    if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(tmp.c_str());
    return ok;
}

bool load_state_bytes(Console& c, const Cartridge& game, const uint8_t* data, size_t size) {
    if (!game.loaded || !data || size < kStateHeaderSize) return false;
    if (std::memcmp(data, kMagic, 4) != 0) return false;
    if (get_u32(data + 4) != kVersion) return false;
    if (get_u32(data + 8) != layout_fingerprint()) return false;
    if (get_u32(data + 12) != game.game_crc) return false;
    if (get_u64(data + 40) != sizeof(Machine)) return false;
    if (size - kStateHeaderSize < sizeof(Machine)) return false;
    // The block goes into a separate record first; the running machine is
    // replaced only when every check passed.
    auto incoming = std::make_unique<Machine>();
    std::memcpy(incoming.get(), data + kStateHeaderSize, sizeof(Machine));
    if (!machine_block_valid(c, *incoming)) return false;
    c.m = *incoming;
    relink(c);
    return true;
}

bool load_state(Console& c, const Cartridge& game, int slot) {
    if (!game.loaded || slot < 0 || slot >= kStateSlots) return false;
    std::FILE* f = std::fopen(state_path(game, slot).c_str(), "rb");
    if (!f) return false;
    std::vector<uint8_t> bytes(kStateHeaderSize + sizeof(Machine));
    size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return load_state_bytes(c, game, bytes.data(), n);
}

int64_t peek_state(const Cartridge& game, int slot) {
    if (!game.loaded || slot < 0 || slot >= kStateSlots) return 0;
    std::FILE* f = std::fopen(state_path(game, slot).c_str(), "rb");
    if (!f) return 0;
    uint8_t h[kStateHeaderSize];
    size_t n = std::fread(h, 1, sizeof h, f);
    std::fclose(f);
    if (n < sizeof h || std::memcmp(h, kMagic, 4) != 0 || get_u32(h + 12) != game.game_crc) return 0;
    auto t = static_cast<int64_t>(get_u64(h + 32));
    return get_u32(h + 8) == layout_fingerprint() ? t : -t;
}

bool delete_state(const Cartridge& game, int slot) {
    if (slot < 0 || slot >= kStateSlots) return false;
    return std::remove(state_path(game, slot).c_str()) == 0;
}
