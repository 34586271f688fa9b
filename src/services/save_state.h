// Save states: the machine record behind a 48-byte header, one file per
// game and slot (0 = Quick, 1-10). All of it runs on the emulation thread
// between frames; a load checks everything before touching the machine.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "cart/cartridge.h"

struct Console;
struct Machine;

constexpr int kStateSlots = 11;
constexpr size_t kStateHeaderSize = 48;

constexpr size_t kMaxStatePath = 3499;

// "<save_dir>states/<base>.st<slot>"; creates the states folder. Empty (and
// `why` says so) when the path would be longer than kMaxStatePath or the
// folder cannot be made: a path is never cut.
std::string state_path(const Cartridge& game, int slot, std::string* why = nullptr);
uint32_t layout_fingerprint();

// Both write `why` (when given) on failure: a reason fit for the user.
bool save_state(Console& c, const Cartridge& game, int slot, std::string* why = nullptr);
bool load_state(Console& c, const Cartridge& game, int slot, std::string* why = nullptr);
// 0: no usable file; the file's time; minus the time for another build's file.
int64_t peek_state(const Cartridge& game, int slot);
bool delete_state(const Cartridge& game, int slot);

// The whole state file as bytes, and its parse: the parse checks the header
// and the block and copies it into the console only when everything passed.
std::string state_bytes(const Console& c, const Cartridge& game);
bool load_state_bytes(Console& c, const Cartridge& game, const uint8_t* data, size_t size,
                      std::string* why = nullptr);
