// The accessory table, the automatic choice from a game's file name and the
// dispatch from the port code to the plugged-in device's routines.
#include "input/accessories.h"

#include <cstring>

#include "input/accessory_devices.h"
#include "video/palette.h"

namespace {

// Shown names indexed by AccessoryId; the order must match the enum and kHooks.
const char* const kNames[kAccessoryCount] = {
    "Standard controllers",     "Zapper light gun",        "Four Score (4 players)",
    "Famicom 4-player adapter", "Arkanoid paddle (NES)",   "Arkanoid paddle (Famicom)",
    "Power Pad",                "Family Trainer mat",      "Family BASIC keyboard",
    "Hyper Shot (Konami)",      "Oeka Kids tablet",        "Exciting Boxing bag",
    "Pachinko controller",      "Party Tap",               "Jissen Mahjong pad",
    "Hyper Shot (Bandai gun)",  "Turbo File (ASCII)",      "Hori Track",
    "Famicom 3D System",        "NES Advantage / Max",     "Power Glove / U-Force",
    "R.O.B. (robot)",           "LaserScope",
};

// Words indexed by device id in the same order as kNames.
const char* const kWords[kAccessoryCount] = {
    "pad",      "zapper",     "fourscore", "hori",      "arkanoid",  "arkanoid-fc", "powerpad", "trainer",
    "keyboard", "hypershot",  "oekakids",  "boxing",    "pachinko",  "partytap",    "mahjong",  "bandai-gun",
    "turbofile", "horitrack", "3d",        "advantage", "powerglove", "rob",        "laserscope",
};

// One row of the automatic choice: the `device` number is an AccessoryId value, and `title` is
// searched for as a case-sensitive substring of the file name.
struct TitleRow {
    int device;
    const char* title;
};

// Searched in this order; the first title found in the name decides.
constexpr TitleRow kTitles[] = {
    {1, "Duck Hunt"}, {1, "Hogan's Alley"}, {1, "Wild Gunman"}, {1, "Gumshoe"}, {1, "Freedom Force"},
    {1, "Mechanized Attack"}, {1, "Baby Boomer"}, {1, "Barker Bill"}, {1, "Chiller"}, {1, "To the Earth"},
    {1, "Shooting Range"}, {1, "Laser Invasion"}, {1, "Lone Ranger"}, {1, "Bayou Billy"}, {1, "Operation Wolf"},
    {1, "Gotcha!"}, {1, "Crime Busters"}, {1, "Master Shooter"},
    {4, "Arkanoid"},
    {6, "World Class Track Meet"}, {6, "Stadium Events"}, {6, "Dance Aerobics"}, {6, "Short Order"},
    {6, "Athletic World"}, {6, "Street Cop"}, {6, "Super Team Games"}, {6, "Family Trainer"},
    {8, "Family BASIC"}, {8, "Playbox BASIC"},
    {9, "Hyper Olympic"}, {9, "Hyper Sports (Japan"},
    {2, "Gauntlet II"}, {2, "Spike V'Ball"}, {2, "Nintendo World Cup"}, {2, "Nightmare on Elm Street"},
    {2, "Indy Heat"}, {2, "Harlem Globetrotters"}, {2, "Kings of the Beach"}, {2, "M.U.L.E."}, {2, "Fast Break"},
    {2, "Play Action Football"}, {2, "Pro-Am II"}, {2, "Roundball"}, {2, "Smash T.V."}, {2, "Super Jeopardy"},
    {2, "Swords and Serpents"}, {2, "Top Players' Tennis"}, {2, "Monster Truck Rally"}, {2, "Greg Norman"},
    {2, "Bomberman II (USA"},
    {10, "Oeka Kids"},
    {11, "Exciting Boxing"},
    {12, "Pachinko Daisakusen"}, {12, "Pachio Kun 4"}, {12, "Pachio Kun 5"},
    {13, "Casino Derby"}, {13, "Gimmi a Break"}, {13, "Project Q"},
    {14, "Jissen Mahjong"},
    {15, "Space Shadow"},
    {16, "Derby Stallion"}, {16, "Best Play Pro Yakyuu"}, {16, "Castle Excellent"},
    {16, "Downtown - Nekketsu Monogatari"}, {16, "Dungeon Kid"}, {16, "Ryuuousen"}, {16, "Fleet Commander"},
    {16, "Haja no Fuuin"}, {16, "Itadaki Street"}, {16, "Money Game 2"}, {16, "Ninjara Hoi"}, {16, "Wizardry"},
    {16, "Best Keiba"},
    {21, "Gyromite"}, {21, "Stack-Up"},
};

// All three hooks null: the dispatch then latches and writes nothing and returns the standard port
// value unchanged.
const AccessoryHooks kNoHooks = {nullptr, nullptr, nullptr};

// Hook table by device id: the 3D System, Advantage, Power Glove and R.O.B. add nothing to the
// standard ports, and the LaserScope shares the Zapper's routines.
const AccessoryHooks* const kHooks[kAccessoryCount] = {
    &kNoHooks,          &kZapperHooks,   &kFourScoreHooks, &kHoriAdapterHooks, &kArkanoidHooks,
    &kArkanoidFcHooks,  &kPowerPadHooks, &kTrainerHooks,   &kKeyboardHooks,    &kHyperShotHooks,
    &kOekaKidsHooks,    &kBoxingHooks,   &kPachinkoHooks,  &kPartyTapHooks,    &kMahjongHooks,
    &kBandaiGunHooks,   &kTurboFileHooks, &kHoriTrackHooks, &kNoHooks,         &kNoHooks,
    &kNoHooks,          &kNoHooks,       &kZapperHooks,
};

// Falls back to no hooks when there is no input host or the plugged id is out of range, so the
// dispatchers never index past kHooks.
inline const AccessoryHooks& hooks_of(const Console& c) {
    if (!c.input) return kNoHooks;
    unsigned id = c.input->acc.plugged.load(std::memory_order_relaxed);
    return id < kAccessoryCount ? *kHooks[id] : kNoHooks;
}

}  // namespace

const char* accessory_name(int id) { return id >= 0 && id < kAccessoryCount ? kNames[id] : kNames[0]; }

const char* accessory_word(int id) { return id >= 0 && id < kAccessoryCount ? kWords[id] : kWords[0]; }

// Only the part after the last '/' is searched. Example: "roms/Arkanoid II (Japan).nes" gives
// paddle base 77, matches the row {4, "Arkanoid"}, contains "(Japan" and so returns
// ACC_ARKANOID_FC.
int accessory_for_name(const std::string& path, int* paddle_base) {
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (paddle_base) *paddle_base = name.find("Arkanoid II") != std::string::npos ? 77 : 98;
    for (const TitleRow& row : kTitles) {
        if (name.find(row.title) == std::string::npos) continue;
        // A name without "(Japan" gets the device exactly as listed.
        if (name.find("(Japan") == std::string::npos) return row.device;
        // Japanese releases use the Famicom form of the device.
        if (row.device == ACC_FOUR_SCORE) return ACC_PAD;
        // Arkanoid and the Power Pad have Famicom forms with different port wiring; other devices
        // are kept as they are.
        if (row.device == ACC_ARKANOID) return ACC_ARKANOID_FC;
        if (row.device == ACC_POWER_PAD) return ACC_TRAINER;
        return row.device;
    }
    // No title found: standard controllers.
    return ACC_PAD;
}

void accessory_set_pending(InputHost& in, int choice) {
    // Accepts 0 (Auto) through kAccessoryCount (device k - 1); anything else becomes -1, meaning
    // no pending choice.
    in.acc.pending = choice >= 0 && choice <= kAccessoryCount ? choice : -1;
}

void choose_accessory_for_game(InputHost& in, const std::string& game_path) {
    AccessoryInputs& a = in.acc;
    int base = 98;
    a.automatic = accessory_for_name(game_path, &base);
    // Stored atomically because the emulation thread reads the paddle base.
    a.paddle_base.store(static_cast<uint8_t>(base), std::memory_order_relaxed);
    // The pending choice applies to one game load only and is cleared next; later loads return to
    // Auto.
    a.manual = a.pending >= 0 ? a.pending : 0;
    a.pending = -1;
    plug_in(in);
}

void plug_in(InputHost& in) {
    AccessoryInputs& a = in.acc;
    // Manual k > 0 means device k - 1, so manual 1 plugs in ACC_PAD and manual 0 uses the
    // automatic id.
    int id = a.manual > 0 && a.manual <= kAccessoryCount ? a.manual - 1 : a.automatic;
    if (id < 0 || id >= kAccessoryCount) id = ACC_PAD;
    // turbo_loaded stays false when the load fails, so a later plug_in of the Turbo File tries
    // again.
    if (id == ACC_TURBO_FILE && !a.turbo_loaded) {
        // A file that exists but cannot be read is reported and never
        // overwritten: the memory stays unloaded and is not flushed.
        a.turbo_loaded = turbo_file_load(a);
    }
    // The dispatch on the emulation thread reads this id through hooks_of.
    a.plugged.store(static_cast<uint8_t>(id), std::memory_order_relaxed);
}

int accessory_step(int choice, int direction) {
    constexpr int n = kAccessoryCount + 1;   // Auto and the devices
    // Any direction that is not negative counts as forward. With n = 24: choice 0 and direction -1
    // gives -1 % 24 = -1, then 23; choice 23 and direction +1 gives 24 % 24 = 0.
    int next = (choice + (direction < 0 ? -1 : 1)) % n;
    return next < 0 ? next + n : next;
}

void accessory_take_colours(AccessoryInputs& acc, const ColourTable& table) {
    for (int i = 0; i < 512; i++) {
        uint32_t argb = table.at(static_cast<unsigned>(i));
        // Reads the red, green and blue bytes of the ARGB entry.
        uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
        // Brightness 85 of 255 in 8.8 fixed point (77 + 150 + 29 = 256).
        acc.light[i] = 77 * r + 150 * g + 29 * b >= 21760 ? 1 : 0;
    }
}

bool accessory_uses_mouse(int id) {
    switch (id) {
        case ACC_ZAPPER: case ACC_BANDAI_GUN: case ACC_LASERSCOPE: case ACC_ARKANOID: case ACC_ARKANOID_FC:
        case ACC_PACHINKO: case ACC_OEKA_KIDS: case ACC_HORI_TRACK:
            return true;
        default:
            return false;
    }
}

// `player` is 0-3. For player 1 a non-negative override replaces the pad byte.
uint8_t accessory_player(const Console& c, int player) {
    if (!c.input || player < 0 || player > 3) return 0;
    if (player == 0) {
        int16_t o = c.input->player1_override.load(std::memory_order_relaxed);
        if (o >= 0) return static_cast<uint8_t>(o);
    }
    return c.input->pad[player].load(std::memory_order_relaxed);
}

void accessory_latch(Console& c) {
    if (auto f = hooks_of(c).latch) f(c);
}

void accessory_write(Console& c, uint8_t value) {
    if (auto f = hooks_of(c).write) f(c, value);
}

uint8_t accessory_read(Console& c, int port, uint8_t value, bool advance) {
    auto f = hooks_of(c).read;
    // The port is reduced to its low bit, so device routines only ever see 0 ($4016) or 1 ($4017).
    return f ? f(c, port & 1, value, advance) : value;
}

bool picture_point(int rect_x, int rect_y, int rect_w, int rect_h, int wx, int wy, int& x, int& y) {
    // Outside first, so an empty rectangle never divides.
    if (rect_w <= 0 || rect_h <= 0 || wx < rect_x || wy < rect_y || wx >= rect_x + rect_w ||
        wy >= rect_y + rect_h) {
        x = y = -1;
        return false;
    }
    // The 64-bit product keeps large window offsets from overflowing. Example: a rectangle of 512
    // x 480 at (0, 0) and point (511, 479) give x = 511 * 256 / 512 = 255 and y = 479 * 240 / 480
    // = 239.
    x = static_cast<int>(static_cast<int64_t>(wx - rect_x) * 256 / rect_w);
    y = static_cast<int>(static_cast<int64_t>(wy - rect_y) * 240 / rect_h);
    return true;
}

uint8_t paddle_byte(int base, int knob) {
    // Knob 0-255 adds 0-159. Example: base 98 with knob 255 gives 257, clamped to 255; base 77
    // gives 236.
    int v = base + knob * 160 / 256;
    return static_cast<uint8_t>(v > 255 ? 255 : v < 0 ? 0 : v);
}

// Knob 0-255 maps to 4-99, the dial's range: knob 0 gives 4 and knob 255 gives 95 + 4 = 99.
uint8_t pachinko_dial(int knob) { return static_cast<uint8_t>(knob * 95 / 255 + 4); }
