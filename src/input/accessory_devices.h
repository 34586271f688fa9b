// The per-device port routines behind the accessory dispatch. Each device
// family lives in its own file; accessories.cpp holds the table by id.
#pragma once
#include <cstdint>

#include "core/console.h"
#include "input/input_host.h"

struct AccessoryHooks {
    void (*latch)(Console&);                                       // after the standard latch
    void (*write)(Console&, uint8_t value);                        // every $4016 write
    uint8_t (*read)(Console&, int port, uint8_t value, bool advance);
};

// Player byte as the standard latch sees it (0 without a host).
uint8_t accessory_player(const Console& c, int player);

// Shifts register k as the standard registers do (ones enter at the top).
inline void shift_right(Console& c, int k, bool advance) {
    if (advance) c.m.ports.shift[k] = (c.m.ports.shift[k] >> 1) | 0x80000000u;
}
inline uint8_t bit0(const Console& c, int k) { return static_cast<uint8_t>(c.m.ports.shift[k] & 1); }

extern const AccessoryHooks kFourScoreHooks, kHoriAdapterHooks, kHyperShotHooks, kPachinkoHooks, kPartyTapHooks,
    kMahjongHooks, kHoriTrackHooks;
extern const AccessoryHooks kArkanoidHooks, kArkanoidFcHooks;
extern const AccessoryHooks kPowerPadHooks, kTrainerHooks, kBoxingHooks;
extern const AccessoryHooks kZapperHooks, kBandaiGunHooks;
extern const AccessoryHooks kKeyboardHooks, kOekaKidsHooks;
extern const AccessoryHooks kTurboFileHooks;
