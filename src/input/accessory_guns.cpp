// Light guns (Zapper, LaserScope, Bandai's Hyper Shot gun): the trigger and
// the light sensor on $4017. The sensor looks at the picture the picture
// unit is drawing around the aim point; only lines drawn a short while ago
// still glow on a real screen.
#include "input/accessories.h"
#include "input/accessory_devices.h"

namespace {

uint8_t gun_bits(Console& c) {
    uint8_t trigger = c.input->acc.trigger.load(std::memory_order_relaxed) ? 0x10 : 0;
    return static_cast<uint8_t>(trigger | (light_sensed(c) ? 0 : 0x08));
}

uint8_t zapper_read(Console& c, int port, uint8_t v, bool) { return port == 1 ? v | gun_bits(c) : v; }

// The Bandai gun has a pad built in: player 1's buttons without A on $4016 D1.
void bandai_latch(Console& c) {
    c.m.ports.shift[2] = 0xFFFFFF00u | (accessory_player(c, 0) & ~PAD_A & 0xFF);
}

uint8_t bandai_read(Console& c, int port, uint8_t v, bool advance) {
    if (port == 1) return v | gun_bits(c);
    v = static_cast<uint8_t>(v | bit0(c, 2) << 1);
    shift_right(c, 2, advance);
    return v;
}

}  // namespace

bool light_sensed(Console& c) {
    if (!c.input) return false;
    AccessoryInputs& a = c.input->acc;
    const int x = a.aim_x.load(std::memory_order_relaxed);
    const int y = a.aim_y.load(std::memory_order_relaxed);
    const int line = c.m.ppu.scanline;
    if (x < 0 || line >= 240 || line < 0 || !c.current_frame) return false;
    a.light_reads.fetch_add(1, std::memory_order_relaxed);
    for (int row = y - 2; row <= y + 2; row++) {
        if (row < 0 || row > 239) continue;
        if (row < line - 20 || row > line - 1) continue;   // not drawn lately in this frame
        for (int col = x - 2; col <= x + 2; col++) {
            if (col < 0 || col > 255) continue;
            if (a.light[c.current_frame[row * 256 + col] & 511]) {
                a.light_hits.fetch_add(1, std::memory_order_relaxed);
                return true;
            }
        }
    }
    return false;
}

const AccessoryHooks kZapperHooks = {nullptr, nullptr, zapper_read};
const AccessoryHooks kBandaiGunHooks = {bandai_latch, nullptr, bandai_read};
