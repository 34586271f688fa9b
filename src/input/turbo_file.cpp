// ASCII's Turbo File: 8 KB of battery memory that games read and write one
// bit at a time through the ports. The memory is kept in one file shared by
// all games, like the real box.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cart/save_file.h"
#include "core/folders.h"
#include "core/log_entries.h"
#include "input/accessories.h"
#include "input/accessory_devices.h"

namespace {

// Output bit 1 clear rewinds to bit 0; with it set, a rising bit 2 stores
// output bit 0 at the position and moves on.
void turbo_write(Console& c, uint8_t value) {
    AccessoryRegs& r = c.m.ports.accessory;
    AccessoryInputs& a = c.input->acc;
    if (!(value & 2)) {
        r.turbo_position = 0;
    } else if ((value & 4) && !r.turbo_clock) {
        unsigned pos = r.turbo_position & 0xFFFFu;
        uint8_t& byte = a.turbo_memory[(pos >> 3) % kTurboFileSize];
        uint8_t mask = static_cast<uint8_t>(1u << (pos & 7));
        uint8_t bit = (value & 1) ? mask : 0;
        if ((byte & mask) != bit) {
            byte = static_cast<uint8_t>((byte & ~mask) | bit);
            a.turbo_changes.fetch_add(1, std::memory_order_relaxed);
            a.turbo_dirty.store(true, std::memory_order_release);
        }
        r.turbo_position = static_cast<uint16_t>(pos + 1);
    }
    r.turbo_clock = (value >> 2) & 1;
}

uint8_t turbo_read(Console& c, int port, uint8_t v, bool) {
    if (port != 1) return v;
    unsigned pos = c.m.ports.accessory.turbo_position & 0xFFFFu;
    uint8_t byte = c.input->acc.turbo_memory[(pos >> 3) % kTurboFileSize];
    return static_cast<uint8_t>(v | ((byte >> (pos & 7)) & 1) << 2);
}

}  // namespace

const AccessoryHooks kTurboFileHooks = {nullptr, turbo_write, turbo_read};

std::string turbo_file_path() { return save_dir() + "turbofile.tf"; }

bool turbo_file_load(AccessoryInputs& acc) {
    std::string path = turbo_file_path();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (errno == ENOENT) return true;   // nothing saved yet: the memory stays as it is
        log_error("turbofile", "cannot read the Turbo File memory", path.c_str());
        return false;
    }
    size_t n = std::fread(acc.turbo_memory, 1, kTurboFileSize, f);
    bool ok = !std::ferror(f);
    std::fclose(f);
    (void)n;   // a short file fills only its length
    if (!ok) log_error("turbofile", "cannot read the Turbo File memory", path.c_str());
    return ok;
}

bool turbo_file_flush(AccessoryInputs& acc) {
    if (!acc.turbo_loaded || !acc.turbo_dirty.exchange(false, std::memory_order_acq_rel)) return true;
    std::string path = turbo_file_path();
    if (write_file_replacing(path, acc.turbo_memory, kTurboFileSize)) return true;
    acc.turbo_dirty.store(true, std::memory_order_release);
    log_error("turbofile", "cannot write the Turbo File memory", path.c_str());
    return false;
}
