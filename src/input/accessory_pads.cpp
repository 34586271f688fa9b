// Accessories built around extra pads and buttons: the two 4-player
// adapters, Konami's Hyper Shot, the Pachinko controller, the Party Tap,
// the Jissen Mahjong pad and the Hori Track.
#include <algorithm>

#include "input/accessory_devices.h"

namespace {

AccessoryInputs& acc(Console& c) { return c.input->acc; }

// Four Score: players 3 and 4 follow players 1 and 2 on the same line,
// then a signature byte tells the game the adapter is there.
void four_score_latch(Console& c) {
    PortState& p = c.m.ports;
    p.shift[0] = 0xFF000000u | 0x08u << 16 | uint32_t(accessory_player(c, 2)) << 8 | accessory_player(c, 0);
    p.shift[1] = 0xFF000000u | 0x04u << 16 | uint32_t(accessory_player(c, 3)) << 8 | accessory_player(c, 1);
}

// Famicom adapter: D0 carries the built-in pads (zeros after eight
// buttons), D1 all four players with the adapter's signature.
void hori_latch(Console& c) {
    PortState& p = c.m.ports;
    p.shift[0] = accessory_player(c, 0);
    p.shift[1] = accessory_player(c, 1);
    p.shift[2] = 0xFF000000u | 0x04u << 16 | uint32_t(accessory_player(c, 2)) << 8 | accessory_player(c, 0);
    p.shift[3] = 0xFF000000u | 0x08u << 16 | uint32_t(accessory_player(c, 3)) << 8 | accessory_player(c, 1);
}

uint8_t hori_read(Console& c, int port, uint8_t v, bool advance) {
    int k = 2 + port;
    v = static_cast<uint8_t>(v | bit0(c, k) << 1);
    shift_right(c, k, advance);
    return v;
}

// Hyper Shot: output bits 1 and 2 (active low) enable each player's pair.
uint8_t hyper_shot_read(Console& c, int port, uint8_t v, bool) {
    if (port != 1) return v;
    uint8_t out = c.m.ports.out_bits;
    if (!(out & 2)) {
        uint8_t p1 = accessory_player(c, 0);
        if (p1 & PAD_B) v |= 0x02;
        if (p1 & PAD_A) v |= 0x04;
    }
    if (!(out & 4)) {
        uint8_t p2 = accessory_player(c, 1);
        if (p2 & PAD_B) v |= 0x08;
        if (p2 & PAD_A) v |= 0x10;
    }
    return v;
}

// Pachinko: player 1's byte, a 1, then the dial as 7 inverted bits, most
// significant first; on $4016 D1.
void pachinko_latch(Console& c) {
    uint32_t dial = acc(c).dial.load(std::memory_order_relaxed) & 0x7F;
    uint32_t word = accessory_player(c, 0) | 1u << 8;
    for (int k = 0; k < 7; k++)
        if (!((dial >> (6 - k)) & 1)) word |= 1u << (9 + k);
    c.m.ports.shift[2] = word | 0xFFFF0000u;
}

uint8_t d1_of_register_3_on_4016(Console& c, int port, uint8_t v, bool advance) {
    if (port != 0) return v;
    v = static_cast<uint8_t>(v | bit0(c, 2) << 1);
    shift_right(c, 2, advance);
    return v;
}

// Party Tap: three buzzers per read, then the 0x14 end mark.
void party_tap_latch(Console& c) { c.m.ports.accessory.party_counter = 0; }

uint8_t party_tap_read(Console& c, int port, uint8_t v, bool advance) {
    if (port != 1) return v;
    uint8_t& counter = c.m.ports.accessory.party_counter;
    if (counter > 3) counter = 3;   // from a loaded state
    if (counter < 2) {
        unsigned mat = acc(c).mat.load(std::memory_order_relaxed);
        v |= static_cast<uint8_t>(((mat >> (3 * counter)) & 7) << 2);
    } else {
        v |= 0x14;
    }
    if (advance && counter < 3) counter++;
    return v;
}

// Jissen Mahjong: output bits 1 and 2 at the latch pick a group of buttons.
void mahjong_latch(Console& c) {
    uint32_t bits = acc(c).mahjong.load(std::memory_order_relaxed);
    unsigned selector = (c.m.ports.out_bits >> 1) & 3;
    uint32_t byte = selector == 0 ? ((bits & 0xFF) | ((bits >> 8) & 0xFF)) : (bits >> (8 * (selector - 1))) & 0xFF;
    c.m.ports.shift[3] = 0xFFFFFF00u | byte;
}

uint8_t d1_of_register_4_on_4017(Console& c, int port, uint8_t v, bool advance) {
    if (port != 1) return v;
    v = static_cast<uint8_t>(v | bit0(c, 3) << 1);
    shift_right(c, 3, advance);
    return v;
}

// A 4-bit movement: clamped to -8..7, low four bits inverted, most
// significant bit first.
uint32_t track_nibble(int32_t delta) {
    uint32_t n = static_cast<uint32_t>(std::clamp(delta, -8, 7)) & 0xF;
    n ^= 0xF;
    uint32_t out = 0;
    for (int k = 0; k < 4; k++) out |= ((n >> (3 - k)) & 1) << k;
    return out;
}

// Hori Track: player 1's byte, dy, dx, the id bits 1,0,0,1,0,0,0,0, then 1s.
// The movement is taken (and the accumulators restarted) only by the latch
// that ends the strobe: the latches while the strobe is high would
// otherwise consume it before the game reads a bit of it.
void hori_track_latch(Console& c) {
    AccessoryInputs& a = acc(c);
    const bool take = !c.m.ports.strobe;
    int32_t dx = take ? a.track_dx.exchange(0) : a.track_dx.load();
    int32_t dy = take ? a.track_dy.exchange(0) : a.track_dy.load();
    uint32_t word = accessory_player(c, 0) | track_nibble(dy) << 8 | track_nibble(dx) << 12 | 0x09u << 16 |
                    0xFF000000u;
    c.m.ports.shift[3] = word;
}

}  // namespace

const AccessoryHooks kFourScoreHooks = {four_score_latch, nullptr, nullptr};
const AccessoryHooks kHoriAdapterHooks = {hori_latch, nullptr, hori_read};
const AccessoryHooks kHyperShotHooks = {nullptr, nullptr, hyper_shot_read};
const AccessoryHooks kPachinkoHooks = {pachinko_latch, nullptr, d1_of_register_3_on_4016};
const AccessoryHooks kPartyTapHooks = {party_tap_latch, nullptr, party_tap_read};
const AccessoryHooks kMahjongHooks = {mahjong_latch, nullptr, d1_of_register_4_on_4017};
const AccessoryHooks kHoriTrackHooks = {hori_track_latch, nullptr, d1_of_register_4_on_4017};
