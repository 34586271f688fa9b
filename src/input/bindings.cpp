/*
 * Defines the default key and button tables and the name tables the menu shows, and converts
 * Bindings to and from the text settings block. write_bindings emits the newest "turbo6" form with
 * four rows. read_bindings accepts that form and the older, shorter rows. It parses one number at
 * a time, so a damaged block stops early but keeps what was already read. Port swapping changes
 * only the pad rows in memory, and writing swaps them back, so the file always holds the unswapped
 * order.
 */
#include "input/bindings.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "input/input_host.h"

namespace {

// Keyboard scancodes of the default keys.
constexpr int32_t kKeyUp = 82, kKeyDown = 81, kKeyLeft = 80, kKeyRight = 79;
constexpr int32_t kKeyX = 27, kKeyZ = 29, kKeyRightShift = 229, kKeyReturn = 40;
constexpr int32_t kKeyS = 22, kKeyA = 4, kKeyM = 16;

// These defaults are used for player 1 only. restore_default_controls leaves every player 2 key
// unbound.
constexpr int32_t kDefaultKeys[kActionCount] = {
    kKeyUp, kKeyDown, kKeyLeft, kKeyRight, kKeyX, kKeyZ, kKeyRightShift, kKeyReturn,
    kKeyS,  kKeyA,    kUnbound, kUnbound,  kUnbound, kKeyM, kUnbound, kUnbound,
};

// The east face button is the console's A, the south one its B.
constexpr int32_t kDefaultPad[kActionCount] = {
    BUTTON_DPAD_UP, BUTTON_DPAD_DOWN, BUTTON_DPAD_LEFT, BUTTON_DPAD_RIGHT,
    BUTTON_B,       BUTTON_A,         BUTTON_BACK,      BUTTON_START,
    BUTTON_Y,       BUTTON_X,         BUTTON_LB,        BUTTON_RIGHT_STICK,
    BUTTON_RB,      kUnbound,         kUnbound,         kUnbound,
};

// Indexed by InputAction.
const char* const kActionNames[kActionCount] = {
    "Up",     "Down",    "Left",          "Right",      "A",          "B",          "Select",       "Start",
    "Turbo A", "Turbo B", "Rewind (hold)", "Save state", "Load state", "Microphone", "Fast forward", "Tape play/pause",
};

// Turbo A and B share the A and B bits. Actions 10-15 press no console button.
constexpr uint8_t kActionBits[kActionCount] = {
    PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT, PAD_A, PAD_B, PAD_SELECT, PAD_START, PAD_A, PAD_B, 0, 0, 0, 0, 0, 0,
};

// Indexed by divisor - 1. The rate is 30 / divisor, so divisor 4 gives 7.5.
const char* const kTurboNames[5] = {"30 presses/s", "15 presses/s", "10 presses/s", "7.5 presses/s",
                                    "6 presses/s"};

// The index matches PadButtonNumber 0-14.
const char* const kPadButtonNames[15] = {
    "A",       "B",       "X",        "Y",          "Back",       "Guide",     "Start",     "L-stick",
    "R-stick", "LB / L1", "RB / R1", "D-pad Up", "D-pad Down", "D-pad Left", "D-pad Right",
};

// Older files hold fewer actions per row: turbo5 15, turbo4 14, turbo3 13, turbo2 11.
struct BlockVersion {
    const char* key;
    int actions;
};
// The first key that matches gives the number of actions per row that read_bindings expects.
constexpr BlockVersion kBlockVersions[] = {
    {"turbo6", 16}, {"turbo5", 15}, {"turbo4", 14}, {"turbo3", 13}, {"turbo2", 11},
};

// The key at `p`, followed by white space or the end.
bool word_at(const char* p, const char* word) {
    size_t n = std::strlen(word);
    if (std::strncmp(p, word, n) != 0) return false;
    // Requiring white space after the key keeps "turbo60" from matching "turbo6".
    return p[n] == '\0' || std::isspace(static_cast<unsigned char>(p[n]));
}

// One whole decimal number after white space; false (and `p` unmoved) when
// none is there or it runs into other characters.
bool read_number(const char*& p, long& value) {
    const char* q = p;
    while (*q && std::isspace(static_cast<unsigned char>(*q))) q++;
    if (!*q) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(q, &end, 10);
    if (end == q || errno == ERANGE) return false;
    // A number such as "12abc" is rejected whole rather than read as 12.
    if (*end && !std::isspace(static_cast<unsigned char>(*end))) return false;
    value = v;
    p = end;
    return true;
}

}  // namespace

Bindings default_bindings() {
    Bindings b{};
    restore_default_controls(b);
    return b;
}

void restore_default_controls(Bindings& b) {
    for (int p = 0; p < kBindingPlayers; p++) {
        for (int a = 0; a < kActionCount; a++) {
            b.key[p][a] = p == 0 ? kDefaultKeys[a] : kUnbound;
            // Both players get the same default controller buttons.
            b.pad[p][a] = kDefaultPad[a];
        }
    }
    b.turbo_divisor = 2;
}

const char* action_name(int action) {
    return action >= 0 && action < kActionCount ? kActionNames[action] : "";
}

const char* turbo_speed_name(int divisor) { return divisor >= 1 && divisor <= 5 ? kTurboNames[divisor - 1] : ""; }

std::string pad_button_name(int button) {
    if (button < 0) return "-";
    // Buttons past the table are named by number, such as 17 giving "Button 17". Unbound (-1)
    // gives "-".
    if (button < 15) return kPadButtonNames[button];
    char text[32];
    std::snprintf(text, sizeof text, "Button %d", button);
    return text;
}

uint8_t action_button_bit(int action) { return action >= 0 && action < kActionCount ? kActionBits[action] : 0; }

void swap_pad_bindings(Bindings& b) {
    for (int a = 0; a < kActionCount; a++) {
        int32_t t = b.pad[0][a];
        b.pad[0][a] = b.pad[1][a];
        b.pad[1][a] = t;
    }
}

std::string write_bindings(const Bindings& b, bool ports_swapped) {
    // The swap is done on a copy, so the caller's bindings keep their swapped order. Each output
    // row is 16 numbers followed by a space, then a newline.
    Bindings file = b;
    if (ports_swapped) swap_pad_bindings(file);
    const int32_t* rows[4] = {file.key[0], file.pad[0], file.key[1], file.pad[1]};
    std::string out = "turbo6 " + std::to_string(file.turbo_divisor) + "\n";
    for (const int32_t* row : rows) {
        for (int a = 0; a < kActionCount; a++) {
            out += std::to_string(row[a]);
            out += ' ';
        }
        out += '\n';
    }
    return out;
}

// Returns the position where reading stopped. If the turbo number is missing, only the key is
// consumed. If it is out of range, it is consumed and nothing changes. In older versions, the
// actions past the row length keep whatever b held.
size_t read_bindings(const char* text, Bindings& b) {
    const BlockVersion* version = nullptr;
    for (const BlockVersion& v : kBlockVersions) {
        if (word_at(text, v.key)) {
            version = &v;
            break;
        }
    }
    if (!version) return 0;
    const char* p = text + std::strlen(version->key);
    long turbo = 0;
    if (!read_number(p, turbo) || turbo < 1 || turbo > 5) return static_cast<size_t>(p - text);
    b.turbo_divisor = static_cast<int>(turbo);
    int32_t* rows[4] = {b.key[0], b.pad[0], b.key[1], b.pad[1]};
    for (int r = 0; r < 4; r++) {
        bool keys = (r & 1) == 0;
        for (int a = 0; a < version->actions; a++) {
            long v = 0;
            if (!read_number(p, v)) return static_cast<size_t>(p - text);
            // A value out of range is still consumed, so the next number stays aligned with its
            // action.
            if (keys ? key_value_acceptable(v) : pad_value_acceptable(v)) rows[r][a] = static_cast<int32_t>(v);
        }
    }
    return static_cast<size_t>(p - text);
}

InputSettings& input_settings() {
    // Built on first call and shared for the rest of the run.
    static InputSettings settings;
    return settings;
}
