// The main thread's accessory poll: the host mouse and keyboard into the
// plugged-in device's inputs, once per main-loop pass, plus the Turbo File's
// delayed write.
#include <SDL.h>

#include <algorithm>

#include "core/emu_thread.h"
#include "input/accessories.h"
#include "input/aim_geometry.h"
#include "input/poll.h"
#include "video/video_settings.h"

namespace {

// Main-thread memory kept between polls. x and y start far outside any window so the first poll
// counts as a mouse move. turbo_changes and turbo_changed_ms hold the last Turbo File change
// counter seen and the tick it was seen at. cursor_hidden starts at -1, which is neither 0 nor 1,
// so the first poll always calls SDL_ShowCursor.
struct MouseMemory {
    int x = -100000, y = -100000;
    uint32_t turbo_changes = 0;
    uint32_t turbo_changed_ms = 0;
    int cursor_hidden = -1;
};
// Only accessory_poll reads or writes this, on the main thread, so it needs no atomics.
MouseMemory g_mouse;
// Null until accessory_set_picture_source is called; while null, have_rect is false and no window
// point maps to the picture.
PictureRectSource g_picture_rect = nullptr;

// Checks the scancode against the array length SDL reported, so a scancode past the end reads as
// released instead of reading out of bounds.
bool key(const uint8_t* keys, int count, SDL_Scancode s) { return s < count && keys[s]; }

// Bit i is set when order[i] is held, so n must stay at 16 or less. For example, with kMatKeys and
// keys 5 and T held, bits 0 and 4 give 0x11.
uint16_t keys_to_bits(const uint8_t* keys, int count, const SDL_Scancode* order, int n) {
    uint16_t bits = 0;
    for (int i = 0; i < n; i++)
        if (key(keys, count, order[i])) bits = static_cast<uint16_t>(bits | 1u << i);
    return bits;
}

// Zeroes the held-button inputs while the menu is open. The aim, knob, paddle, dial, tablet
// position and track deltas keep their last values.
void clear_inputs(AccessoryInputs& a) {
    a.trigger.store(0);
    a.fire.store(0);
    a.mat.store(0);
    for (auto& k : a.keys) k.store(0);
    a.tablet_buttons.store(0);
    a.sensors.store(0);
    a.mahjong.store(0);
    a.crosshair.store(0);
}

// Family BASIC keyboard: (row, half) bytes, keys from D4 down to D1.
const SDL_Scancode kMatrix[9][2][4] = {
    {{SDL_SCANCODE_RIGHTBRACKET, SDL_SCANCODE_LEFTBRACKET, SDL_SCANCODE_RETURN, SDL_SCANCODE_F8},
     {SDL_SCANCODE_END, SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_RSHIFT, SDL_SCANCODE_RALT}},
    {{SDL_SCANCODE_SEMICOLON, SDL_SCANCODE_APOSTROPHE, SDL_SCANCODE_GRAVE, SDL_SCANCODE_F7},
     {SDL_SCANCODE_EQUALS, SDL_SCANCODE_MINUS, SDL_SCANCODE_SLASH, SDL_SCANCODE_PAGEDOWN}},
    {{SDL_SCANCODE_K, SDL_SCANCODE_L, SDL_SCANCODE_O, SDL_SCANCODE_F6},
     {SDL_SCANCODE_0, SDL_SCANCODE_P, SDL_SCANCODE_COMMA, SDL_SCANCODE_PERIOD}},
    {{SDL_SCANCODE_J, SDL_SCANCODE_U, SDL_SCANCODE_I, SDL_SCANCODE_F5},
     {SDL_SCANCODE_8, SDL_SCANCODE_9, SDL_SCANCODE_N, SDL_SCANCODE_M}},
    {{SDL_SCANCODE_H, SDL_SCANCODE_G, SDL_SCANCODE_Y, SDL_SCANCODE_F4},
     {SDL_SCANCODE_6, SDL_SCANCODE_7, SDL_SCANCODE_V, SDL_SCANCODE_B}},
    {{SDL_SCANCODE_D, SDL_SCANCODE_R, SDL_SCANCODE_T, SDL_SCANCODE_F3},
     {SDL_SCANCODE_4, SDL_SCANCODE_5, SDL_SCANCODE_C, SDL_SCANCODE_F}},
    {{SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_W, SDL_SCANCODE_F2},
     {SDL_SCANCODE_3, SDL_SCANCODE_E, SDL_SCANCODE_Z, SDL_SCANCODE_X}},
    {{SDL_SCANCODE_LCTRL, SDL_SCANCODE_Q, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_F1},
     {SDL_SCANCODE_2, SDL_SCANCODE_1, SDL_SCANCODE_LALT, SDL_SCANCODE_LSHIFT}},
    {{SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_UP, SDL_SCANCODE_HOME},
     {SDL_SCANCODE_INSERT, SDL_SCANCODE_DELETE, SDL_SCANCODE_SPACE, SDL_SCANCODE_DOWN}},
};

// Bit i of the mat word is kMatKeys[i]: the 4x3 block 5-8, T-I, G-K gives bits 0-11.
const SDL_Scancode kMatKeys[12] = {SDL_SCANCODE_5, SDL_SCANCODE_6, SDL_SCANCODE_7, SDL_SCANCODE_8,
                                   SDL_SCANCODE_T, SDL_SCANCODE_Y, SDL_SCANCODE_U, SDL_SCANCODE_I,
                                   SDL_SCANCODE_G, SDL_SCANCODE_H, SDL_SCANCODE_J, SDL_SCANCODE_K};
// Sensor bit i is kBoxingKeys[i], drawn from the same key block as the mat.
const SDL_Scancode kBoxingKeys[8] = {SDL_SCANCODE_5, SDL_SCANCODE_T, SDL_SCANCODE_I, SDL_SCANCODE_8,
                                     SDL_SCANCODE_6, SDL_SCANCODE_7, SDL_SCANCODE_Y, SDL_SCANCODE_U};

// Builds 18 bytes, one per (row, half). Table entry k sets bit 4 - k, so the four keys land on
// 0x10, 0x08, 0x04 and 0x02, and bit 0 stays clear. For example, row 2 half 0 with K and O held
// gives 0x10 | 0x04 = 0x14.
void keyboard_matrix(AccessoryInputs& a, const uint8_t* keys, int count) {
    for (int row = 0; row < 9; row++)
        for (int half = 0; half < 2; half++) {
            // Each byte is rebuilt from zero on every poll, so a released key clears its bit.
            uint8_t b = 0;
            for (int k = 0; k < 4; k++)
                if (key(keys, count, kMatrix[row][half][k])) b = static_cast<uint8_t>(b | 1u << (4 - k));
            // Delete and Backspace are both DEL.
            if (row == 8 && half == 1 && key(keys, count, SDL_SCANCODE_BACKSPACE)) b |= 0x08;
            // The bytes are stored row-major: row 8 half 1 goes to keys[17].
            a.keys[row * 2 + half].store(b);
        }
}

// Packs the mahjong word. The 14 tile keys N down to A go to bits 2-15. Keys 5, 4, 1, 2 and 3 go
// to bits 17-21. Start and Select go to bits 22 and 23, from Return or Right Shift or from player
// 1's pad. Bits 0, 1 and 16 are never set.
uint32_t mahjong_bits(const uint8_t* keys, int count, uint8_t pad1) {
    static const SDL_Scancode kTiles[14] = {SDL_SCANCODE_N, SDL_SCANCODE_M, SDL_SCANCODE_L, SDL_SCANCODE_K,
                                            SDL_SCANCODE_J, SDL_SCANCODE_I, SDL_SCANCODE_H, SDL_SCANCODE_G,
                                            SDL_SCANCODE_F, SDL_SCANCODE_E, SDL_SCANCODE_D, SDL_SCANCODE_C,
                                            SDL_SCANCODE_B, SDL_SCANCODE_A};
    // The shift by 2 puts N, bit 0 of keys_to_bits, at bit 2 (0x4) and A at bit 15.
    uint32_t bits = uint32_t(keys_to_bits(keys, count, kTiles, 14)) << 2;
    if (key(keys, count, SDL_SCANCODE_5)) bits |= 1u << 17;
    if (key(keys, count, SDL_SCANCODE_4)) bits |= 1u << 18;
    if (key(keys, count, SDL_SCANCODE_1)) bits |= 1u << 19;
    if (key(keys, count, SDL_SCANCODE_2)) bits |= 1u << 20;
    if (key(keys, count, SDL_SCANCODE_3)) bits |= 1u << 21;
    if (key(keys, count, SDL_SCANCODE_RETURN) || (pad1 & PAD_START)) bits |= 1u << 22;
    if (key(keys, count, SDL_SCANCODE_RSHIFT) || (pad1 & PAD_SELECT)) bits |= 1u << 23;
    return bits;
}

}  // namespace

// The callback gives the picture rectangle in window pixels, or false when there is none.
// accessory_poll calls it on every pass.
void accessory_set_picture_source(PictureRectSource source) { g_picture_rect = source; }

// Runs the steps in order. The Turbo File timer and the cursor visibility come first, so they run
// even with the menu open. The menu then clears the inputs and returns early. Otherwise the poll
// reads the mouse, maps it onto the picture, sums the controllers' right sticks and triggers, and
// fills the inputs of whichever device is plugged.
void accessory_poll(Emulator& e, bool menu_open) {
    AccessoryInputs& a = e.input.acc;
    const int id = a.plugged.load(std::memory_order_relaxed);

    // The Turbo File is written a second after the game's last change.
    uint32_t now = SDL_GetTicks();
    uint32_t changes = a.turbo_changes.load(std::memory_order_relaxed);
    // Each new change restarts the one-second wait, so the write happens only after changes stop.
    // For example, a last change seen at 5000 ms is flushed on the first pass at or after 6000 ms.
    // The unsigned subtraction stays correct when the tick counter wraps.
    if (changes != g_mouse.turbo_changes) {
        g_mouse.turbo_changes = changes;
        g_mouse.turbo_changed_ms = now;
    } else if (a.turbo_dirty.load(std::memory_order_acquire) && now - g_mouse.turbo_changed_ms >= 1000) {
        // A failed write is logged (and shown) and tried again a second later.
        if (!turbo_file_flush(a)) g_mouse.turbo_changed_ms = now;
    }

    // SDL_ShowCursor is called only when the device kind changes, not on every pass.
    int hide = accessory_uses_mouse(id) ? 1 : 0;
    if (hide != g_mouse.cursor_hidden) {
        g_mouse.cursor_hidden = hide;
        SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
    }
    // Returning here skips the mouse read, so g_mouse keeps the point from before the menu opened.
    // The first poll after the menu compares against that point.
    if (menu_open) {
        clear_inputs(a);
        return;
    }

    int wx = 0, wy = 0;
    uint32_t buttons = SDL_GetMouseState(&wx, &wy);
    // A move is detected by comparing the window point with the previous poll's point, so a mouse
    // that stays still never overwrites an aim the stick has set.
    bool moved = wx != g_mouse.x || wy != g_mouse.y;
    g_mouse.x = wx;
    g_mouse.y = wy;
    // px and py stay -1 when there is no source, or the source reports no rectangle, because
    // aim_point_in_picture is then never called.
    int rx = 0, ry = 0, rw = 0, rh = 0, px = -1, py = -1;
    bool have_rect = g_picture_rect && g_picture_rect(rx, ry, rw, rh);
    // On curved glass the mouse points at the bent picture: aim through it.
    const int curvature = video_settings().curvature;
    bool on_picture = have_rect && aim_point_in_picture(AimRect{rx, ry, rw, rh}, curvature, wx, wy, px, py);
    // The right sticks of all controllers add up; any right trigger fires.
    int stick_x = 0, stick_y = 0;
    bool trigger = false;
    // Each stick axis gives -7 to 7 per pad, so four pads can move the aim by up to 28 pixels per
    // poll.
    for (int slot = 0; slot < kControllerSlots; slot++) {
        ControllerSnapshot pad = controller_snapshot(slot);
        if (!pad.present) continue;
        stick_x += stick_step(pad.right_x);
        stick_y += stick_step(pad.right_y);
        // The trigger axis runs 0-32767, so 16000 is about half pressed.
        if (pad.right_trigger >= 16000) trigger = true;
    }
    bool left = buttons & SDL_BUTTON(SDL_BUTTON_LEFT);
    bool right = buttons & SDL_BUTTON(SDL_BUTTON_RIGHT);
    int key_count = 0;
    const uint8_t* keys = SDL_GetKeyboardState(&key_count);
    // Player 1's console button byte serves as an alternate input for the paddle and the mahjong
    // Start and Select.
    uint8_t pad1 = e.input.pad[0].load(std::memory_order_relaxed);

    switch (id) {
        case ACC_ZAPPER: case ACC_BANDAI_GUN: case ACC_LASERSCOPE:
            // Crosshair 1 asks for the aim cross to be drawn. aim_cross_bars draws nothing while
            // the aim is -1.
            a.crosshair.store(1);
            if (moved) {
                // A mouse move sets the aim to the picture pixel, or to -1 off the picture. The
                // stick then nudges from that point, starting from the centre if it is off the
                // picture.
                a.aim_x.store(on_picture ? px : -1);
                a.aim_y.store(on_picture ? py : -1);
            }
            if (stick_x || stick_y) {
                int x = a.aim_x.load(), y = a.aim_y.load();
                aim_by_stick(x, y, stick_x, stick_y);
                a.aim_x.store(x);
                a.aim_y.store(y);
            }
            a.trigger.store(left || trigger ? 1 : 0);
            break;
        case ACC_ARKANOID: case ACC_ARKANOID_FC: case ACC_PACHINKO: {
            int knob = a.knob.load(std::memory_order_relaxed);
            if (moved)
                knob = have_rect && rw > 0 ? std::clamp(static_cast<int>(int64_t(wx - rx) * 256 / rw), 0, 255) : 128;
            knob += stick_x;
            // The d-pad moves the knob 4 per poll. The clamp after it holds the knob in 0-255.
            if (pad1 & PAD_LEFT) knob -= 4;
            if (pad1 & PAD_RIGHT) knob += 4;
            knob = std::clamp(knob, 0, 255);
            a.knob.store(static_cast<uint8_t>(knob));
            a.paddle.store(paddle_byte(a.paddle_base.load(), knob));
            a.dial.store(pachinko_dial(knob));
            a.fire.store(left || trigger || (pad1 & PAD_A) ? 1 : 0);
            break;
        }
        case ACC_POWER_PAD: case ACC_TRAINER: case ACC_PARTY_TAP:
            a.mat.store(keys_to_bits(keys, key_count, kMatKeys, 12));
            break;
        case ACC_KEYBOARD:
            keyboard_matrix(a, keys, key_count);
            break;
        case ACC_OEKA_KIDS:
            a.crosshair.store(1);
            if (on_picture) {
                a.aim_x.store(px);
                a.aim_y.store(py);
                // Rescales the 256 x 240 picture to the tablet's range. x 255 becomes 255 * 240 /
                // 256 = 239, and y 239 becomes 239 * 256 / 240 = 254.
                a.tablet_x.store(static_cast<uint8_t>(px * 240 / 256));
                a.tablet_y.store(static_cast<uint8_t>(std::min(py * 256 / 240, 255)));
                // The left button is 2 and the right is 1.
                a.tablet_buttons.store(static_cast<uint8_t>((left ? 2 : 0) | (right ? 1 : 0)));
            } else {
                // Off the picture, the aim goes to -1 and the buttons are released. tablet_x and
                // tablet_y keep their last values.
                a.aim_x.store(-1);
                a.tablet_buttons.store(0);
            }
            break;
        case ACC_BOXING:
            a.sensors.store(static_cast<uint8_t>(keys_to_bits(keys, key_count, kBoxingKeys, 8)));
            break;
        case ACC_MAHJONG:
            a.mahjong.store(mahjong_bits(keys, key_count, pad1));
            break;
        case ACC_HORI_TRACK: {
            int dx = 0, dy = 0;
            // SDL gives the motion since its previous call. Halving truncates toward zero, so a
            // one-pixel move adds nothing. fetch_add adds to the totals rather than replacing
            // them.
            SDL_GetRelativeMouseState(&dx, &dy);
            a.track_dx.fetch_add(dx / 2 + stick_x);
            a.track_dy.fetch_add(dy / 2 + stick_y);
            break;
        }
        default:
            // Other devices, or none plugged, draw no aim cross.
            a.crosshair.store(0);
            break;
    }
}
