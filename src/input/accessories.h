// The accessories that plug into the controller ports: which one is in,
// the automatic choice from a game's file name, and the port hooks that the
// standard controller code calls so each device can change what $4016 /
// $4017 return and how $4016 writes are understood.
#pragma once
#include <cstdint>
#include <string>

struct Console;
struct InputHost;
struct AccessoryInputs;
struct ColourTable;

enum AccessoryId : int {
    ACC_PAD = 0,
    ACC_ZAPPER = 1,
    ACC_FOUR_SCORE = 2,
    ACC_HORI_ADAPTER = 3,
    ACC_ARKANOID = 4,
    ACC_ARKANOID_FC = 5,
    ACC_POWER_PAD = 6,
    ACC_TRAINER = 7,
    ACC_KEYBOARD = 8,
    ACC_HYPER_SHOT = 9,
    ACC_OEKA_KIDS = 10,
    ACC_BOXING = 11,
    ACC_PACHINKO = 12,
    ACC_PARTY_TAP = 13,
    ACC_MAHJONG = 14,
    ACC_BANDAI_GUN = 15,
    ACC_TURBO_FILE = 16,
    ACC_HORI_TRACK = 17,
    ACC_3D_SYSTEM = 18,
    ACC_ADVANTAGE = 19,
    ACC_POWER_GLOVE = 20,
    ACC_ROB = 21,
    ACC_LASERSCOPE = 22,
};
constexpr int kAccessoryCount = 23;

// Shown name of a device id ("Standard controllers" for an id out of range).
const char* accessory_name(int id);
// --accessory word of a device id, and the word list (0 "auto", k + 1 device k).
const char* accessory_word(int id);

// The automatic choice from a game file's name (the part after the last
// '/'); `paddle_base` (when given) receives 98, or 77 for "Arkanoid II".
int accessory_for_name(const std::string& path, int* paddle_base = nullptr);

// At every game load: the automatic id from the file name, the manual
// choice back to Auto (or to the pending --accessory choice, once), then
// plug_in.
void choose_accessory_for_game(InputHost& in, const std::string& game_path);
// The --accessory choice for the first game (0 Auto, k: device k - 1).
void accessory_set_pending(InputHost& in, int choice);
// Puts the manual choice or the automatic id in force; loads the Turbo
// File's memory the first time it is plugged in.
void plug_in(InputHost& in);
// The menu's step over Auto and the 23 devices, wrapping around.
int accessory_step(int choice, int direction);
// Takes this device's own copy of which colours count as light.
void accessory_take_colours(AccessoryInputs& acc, const ColourTable& table);
// Whether a device uses the mouse (light guns, paddles, Pachinko, Oeka Kids,
// Hori Track): the cursor is hidden while one is plugged in.
bool accessory_uses_mouse(int id);

// Port hooks, emulation thread. The latch runs after the standard latch;
// the read adds the device's bits to `value` (what the standard port gives)
// and clocks its registers unless `advance` is false (a side-effect-free peek).
void accessory_latch(Console& c);
void accessory_write(Console& c, uint8_t value);
uint8_t accessory_read(Console& c, int port, uint8_t value, bool advance);

// Light gun: whether the aim point sees light in the frame being drawn.
bool light_sensed(Console& c);

// Turbo File memory: the file is save_dir + "turbofile.tf".
std::string turbo_file_path();
// Reads the file into memory (a missing file leaves it as it is). False
// (with a logged, shown error) when the file exists but cannot be read.
bool turbo_file_load(AccessoryInputs& acc);
// Writes the memory when a game changed it: to a temporary name, then
// renamed. False (logged and shown) when the write failed; the memory
// stays marked changed so the next flush tries again.
bool turbo_file_flush(AccessoryInputs& acc);

// A window point in picture pixels through the picture rectangle (x 0-255,
// y 0-239); false and (-1, -1) outside it or when the rectangle is empty.
bool picture_point(int rect_x, int rect_y, int rect_w, int rect_h, int wx, int wy, int& x, int& y);
// Paddle byte of a knob position (limited to 255) and the Pachinko dial.
uint8_t paddle_byte(int base, int knob);
uint8_t pachinko_dial(int knob);
