// Bindings, the input poll's resolution of keys, buttons and sticks into pad
// bytes, turbo, hot keys and their requests, port swapping, the settings
// block, pad menu navigation and the swap rumble.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/frame_loop.h"
#include "input/bindings.h"
#include "input/hotkeys.h"
#include "input/input_host.h"
#include "input/ports.h"
#include "test_machine.h"

namespace {

// Keyboard scancodes and controller buttons used below.
constexpr int kUp = 82, kDown = 81, kLeft = 80, kRight = 79, kX = 27, kZ = 29, kRShift = 229, kReturn = 40;
// Keys rebound in the tests below. By the default table, `kS` is player 1's Turbo A key and `kM`
// the Microphone key; `kG` and `kF5` are unbound by default.
constexpr int kS = 22, kG = 10, kM = 16, kF5 = 62;

// A host state to poll: keys held by scancode, controllers by slot.
struct Host {
    // One byte per scancode, non-zero when held; the constructor points the snapshot at this
    // array.
    uint8_t keys[512] = {};
    InputSnapshot in;
    // `in.keys` points into this object's own `keys`, and `key_count` matches its size of 512.
    Host() {
        in.keys = keys;
        in.key_count = 512;
    }
    // The builder methods return `*this` so a test can chain several holds on one host.
    Host& key(int scancode, bool down = true) {
        keys[scancode] = down ? 1 : 0;
        return *this;
    }
    // Holding a button also marks the slot present, because buttons on an absent slot are never
    // read. `b` is a bit index into the 32-bit `buttons` mask.
    Host& button(int slot, int b, bool down = true) {
        in.pads[slot].present = true;
        if (down)
            in.pads[slot].buttons |= 1u << b;
        else
            in.pads[slot].buttons &= ~(1u << b);
        return *this;
    }
    Host& plug(int slot) {
        in.pads[slot].present = true;
        return *this;
    }
    // Marks the slot present and sets the left stick. The tests keep `x` and `y` within the
    // int16_t range.
    Host& stick(int slot, int x, int y) {
        in.pads[slot].present = true;
        in.pads[slot].left_x = static_cast<int16_t>(x);
        in.pads[slot].left_y = static_cast<int16_t>(y);
        return *this;
    }
};

// What follows `used` characters, without the white space before it.
std::string rest_after(const std::string& text, size_t used) {
    // Skips only spaces and newlines. For example, if `used` stops just before the "\n" that ends
    // a block followed by "dir /x\n", the result is "dir /x\n".
    size_t i = used;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\n')) i++;
    return text.substr(i);
}

// A fresh `PollMemory` for every call, so each poll acts as if nothing had been held before. The
// press-edge tests keep their own memory instead.
PollResult poll_once(const Host& h, const Bindings& b = default_bindings()) {
    PollMemory memory;
    return resolve_input(b, h.in, memory);
}

}  // namespace

// Each row has one entry per action, in the order of `action_name`, and -1 means unbound. Player 2
// has no default keys, and both pad rows are the same.
TEST(Bindings, DefaultTablesAreTheStandardKeysAndButtons) {
    const Bindings b = default_bindings();
    const int32_t keys1[kActionCount] = {82, 81, 80, 79, 27, 29, 229, 40, 22, 4, -1, -1, -1, 16, -1, -1};
    const int32_t pads[kActionCount] = {11, 12, 13, 14, 1, 0, 4, 6, 3, 2, 9, 8, 10, -1, -1, -1};
    for (int a = 0; a < kActionCount; a++) {
        EXPECT_EQ(b.key[0][a], keys1[a]) << action_name(a);
        EXPECT_EQ(b.key[1][a], -1) << action_name(a);
        EXPECT_EQ(b.pad[0][a], pads[a]) << action_name(a);
        EXPECT_EQ(b.pad[1][a], pads[a]) << action_name(a);
    }
    EXPECT_EQ(b.turbo_divisor, 2);

    // Changes a key, a pad button and the turbo speed. Comparing the written text after
    // `restore_default_controls` checks every field of the tables at once.
    Bindings changed = b;
    changed.key[1][3] = 7;
    changed.pad[0][0] = 20;
    changed.turbo_divisor = 5;
    restore_default_controls(changed);
    EXPECT_EQ(std::string(write_bindings(changed, false)), write_bindings(b, false));
}

TEST(Bindings, NamesShownInTheMenu) {
    const char* const actions[kActionCount] = {"Up", "Down", "Left", "Right", "A", "B", "Select", "Start",
                                               "Turbo A", "Turbo B", "Rewind (hold)", "Save state", "Load state",
                                               "Microphone", "Fast forward", "Tape play/pause"};
    for (int a = 0; a < kActionCount; a++) EXPECT_STREQ(action_name(a), actions[a]);
    // Rates are 30 / divisor presses a second, e.g. 30 / 4 = 7.5. Divisors outside 1 to 5 get an
    // empty name.
    const struct {
        int divisor;
        const char* text;
    } turbo[] = {{1, "30 presses/s"}, {2, "15 presses/s"}, {3, "10 presses/s"},
                 {4, "7.5 presses/s"}, {5, "6 presses/s"}, {0, ""}, {6, ""}};
    for (const auto& t : turbo) EXPECT_STREQ(turbo_speed_name(t.divisor), t.text) << t.divisor;
    // -1 shows as "-", named buttons show by name, and unnamed indices fall back to "Button N", as
    // 15 and 20 do.
    const struct {
        int button;
        const char* text;
    } buttons[] = {{-1, "-"}, {0, "A"}, {1, "B"}, {4, "Back"}, {5, "Guide"}, {8, "R-stick"}, {9, "LB / L1"},
                   {10, "RB / R1"}, {11, "D-pad Up"}, {14, "D-pad Right"}, {15, "Button 15"}, {20, "Button 20"}};
    for (const auto& t : buttons) EXPECT_EQ(pad_button_name(t.button), t.text) << t.button;
}

// Each default key alone sets only its own bit for player 1, with nothing for players 2 to 4. F5
// and M set no pad bit at all.
TEST(InputPoll, DefaultKeysGivePlayerOnesButtons) {
    const struct {
        int key;
        uint8_t bit;
    } cases[] = {{kUp, PAD_UP},    {kDown, PAD_DOWN},     {kLeft, PAD_LEFT},      {kRight, PAD_RIGHT},
                 {kX, PAD_A},      {kZ, PAD_B},           {kRShift, PAD_SELECT}, {kReturn, PAD_START},
                 {kF5, 0},         {kM, 0}};
    for (const auto& c : cases) {
        Host h;
        h.key(c.key);
        PollResult r = poll_once(h);
        EXPECT_EQ(r.pad[0], c.bit) << "key " << c.key;
        for (int p = 1; p < 4; p++) EXPECT_EQ(r.pad[p], 0) << "key " << c.key << " player " << p + 1;
    }
    Host all;
    all.key(kUp).key(kLeft).key(kX).key(kZ).key(kRShift).key(kReturn);
    EXPECT_EQ(poll_once(all).pad[0], PAD_UP | PAD_LEFT | PAD_A | PAD_B | PAD_SELECT | PAD_START);
}

// Covers 9 buttons in each of the 4 slots, with every slot plugged so presence cannot hide a
// mistake. The controller's B gives the pad's A and its A gives the pad's B.
TEST(InputPoll, ControllerButtonsForFourPlayers) {
    const struct {
        int button;
        uint8_t bit;
    } cases[] = {{BUTTON_DPAD_UP, PAD_UP},     {BUTTON_DPAD_DOWN, PAD_DOWN}, {BUTTON_DPAD_LEFT, PAD_LEFT},
                 {BUTTON_DPAD_RIGHT, PAD_RIGHT}, {BUTTON_B, PAD_A},          {BUTTON_A, PAD_B},
                 {BUTTON_BACK, PAD_SELECT},    {BUTTON_START, PAD_START},   {BUTTON_GUIDE, 0}};
    for (const auto& c : cases) {
        for (int slot = 0; slot < 4; slot++) {
            Host h;
            for (int s = 0; s < 4; s++) h.plug(s);
            h.button(slot, c.button);
            PollResult r = poll_once(h);
            for (int p = 0; p < 4; p++) EXPECT_EQ(r.pad[p], p == slot ? c.bit : 0) << c.button << " slot " << slot;
        }
    }
}

// Slots 0, 2 and 3 follow player 1's table (X is A), while slot 1 follows player 2's (Y is A).
TEST(InputPoll, PlayersThreeAndFourUsePlayerOnesPadBindings) {
    Bindings b = default_bindings();
    b.pad[0][ACTION_A] = BUTTON_X;  // player 1: X is A
    b.pad[1][ACTION_A] = BUTTON_Y;  // player 2: Y is A
    for (int slot = 0; slot < 4; slot++) {
        Host x;
        x.button(slot, BUTTON_X);
        Host y;
        y.button(slot, BUTTON_Y);
        EXPECT_EQ(poll_once(x, b).pad[slot] & PAD_A, slot == 1 ? 0 : PAD_A) << slot;
        EXPECT_EQ(poll_once(y, b).pad[slot] & PAD_A, slot == 1 ? PAD_A : 0) << slot;
    }
    // Keys are for players 1 and 2 only.
    b.key[1][ACTION_START] = kS;
    // `kS` is also player 1's default Turbo A key. Unbinding that leaves player 2's Start as the
    // key's only action, so player 1 must stay at 0.
    b.key[0][ACTION_TURBO_A] = kUnbound;
    Host k;
    k.key(kS);
    PollResult r = poll_once(k, b);
    EXPECT_EQ(r.pad[1], PAD_START);
    EXPECT_EQ(r.pad[0] | r.pad[2] | r.pad[3], 0);
}

// Left with right, or up with down, from keys, the D-pad or the stick, clears both bits of the
// pair. All other held bits are kept.
TEST(InputPoll, OppositeDirectionsCancelInAnyMix) {
    struct Case {
        const char* what;
        void (*hold)(Host&);
        uint8_t expect;
    };
    // Stick y is negative upwards, so -20000 is up.
    const Case cases[] = {
        {"keys left+right", [](Host& h) { h.key(kLeft).key(kRight); }, 0},
        {"keys up+down", [](Host& h) { h.key(kUp).key(kDown); }, 0},
        {"key left, pad right", [](Host& h) { h.key(kLeft).button(0, BUTTON_DPAD_RIGHT); }, 0},
        {"stick left, key right", [](Host& h) { h.key(kRight).stick(0, -32768, 0); }, 0},
        {"stick up, pad down", [](Host& h) { h.button(0, BUTTON_DPAD_DOWN).stick(0, 0, -20000); }, 0},
        {"all four", [](Host& h) { h.key(kLeft).key(kRight).key(kUp).key(kDown); }, 0},
        {"left+right with up", [](Host& h) { h.key(kLeft).key(kRight).key(kUp); }, PAD_UP},
        {"up+down with A and right", [](Host& h) { h.key(kUp).key(kDown).key(kX).stick(0, 32767, 0); },
         PAD_A | PAD_RIGHT},
    };
    for (const Case& c : cases) {
        Host h;
        c.hold(h);
        EXPECT_EQ(poll_once(h).pad[0], c.expect) << c.what;
    }
}

// The threshold is inclusive: ±16000 presses, ±15999 does not. Slots 0 and 3 check both the first
// slot and the last.
TEST(InputPoll, LeftStickAddsDirectionsFrom16000) {
    const struct {
        int x, y;
        uint8_t expect;
    } cases[] = {{0, 0, 0},           {-15999, 15999, 0},       {-16000, 0, PAD_LEFT},
                 {16000, 0, PAD_RIGHT}, {0, -16000, PAD_UP},     {0, 16000, PAD_DOWN},
                 {-32768, -32768, PAD_LEFT | PAD_UP}, {32767, 32767, PAD_RIGHT | PAD_DOWN}};
    for (const auto& c : cases) {
        for (int slot : {0, 3}) {
            Host h;
            h.stick(slot, c.x, c.y);
            EXPECT_EQ(poll_once(h).pad[slot], c.expect) << c.x << "," << c.y << " slot " << slot;
        }
    }
    // A stick of an empty slot says nothing.
    Host h;
    // Slot 1 is not present here, so its stick is ignored even at full deflection.
    h.in.pads[1].left_x = -32768;
    EXPECT_EQ(poll_once(h).pad[1], 0);
}

// With divisor d, frame f is pressed when f / d is odd. For d = 3, frames 0 to 2 are off and
// frames 3 to 5 are on.
TEST(InputPoll, TurboAlternatesByTheDivisor) {
    // Pressed frames out of the first 20 frames offered for each divisor.
    const struct {
        int divisor;
        const char* pattern;  // one character per frame, 'x' pressed
    } cases[] = {
        {1, ".x.x.x.x.x.x.x.x.x.x"},
        {2, "..xx..xx..xx..xx..xx"},
        {3, "...xxx...xxx...xxx.."},
        {5, ".....xxxxx.....xxxxx"},
    };
    for (const auto& c : cases) {
        Bindings b = default_bindings();
        b.turbo_divisor = c.divisor;
        std::string seen_a, seen_b;
        for (uint32_t frame = 0; frame < 20; frame++) {
            Host h;
            // Player 2's Turbo B comes from controller slot 1 through player 2's pad table.
            h.key(kS).button(1, BUTTON_X);  // player 1 Turbo A key, player 2 Turbo B button
            h.in.frames_offered = frame;
            PollResult r = poll_once(h, b);
            seen_a += (r.pad[0] & PAD_A) ? 'x' : '.';
            seen_b += (r.pad[1] & PAD_B) ? 'x' : '.';
            // Turbo sets only its own bit, and no other.
            EXPECT_EQ(r.pad[0] & ~PAD_A, 0);
            EXPECT_EQ(r.pad[1] & ~PAD_B, 0);
        }
        EXPECT_EQ(seen_a, c.pattern) << "divisor " << c.divisor;
        EXPECT_EQ(seen_b, c.pattern) << "divisor " << c.divisor;
    }
    // Plain A held with Turbo A stays pressed.
    Host h;
    // Frame 0 is an off frame for turbo, yet A stays pressed because plain A is held as well.
    h.key(kS).key(kX);
    h.in.frames_offered = 0;
    EXPECT_EQ(poll_once(h).pad[0], PAD_A);
    EXPECT_EQ(turbo_phase(7, 9), turbo_phase(7, 2));  // a bad divisor counts as 2
}

// The microphone is a flag of its own, never a pad bit.
TEST(InputPoll, MicrophoneFromAnyPlayer) {
    Host key;
    key.key(kM);
    PollResult r = poll_once(key);
    EXPECT_EQ(r.microphone, 1);
    EXPECT_EQ(r.pad[0], 0);

    Bindings b = default_bindings();
    // Slots 0, 2 and 3 use player 1's table and so find the binding; slot 1 uses player 2's table,
    // which has no microphone button.
    b.pad[0][ACTION_MICROPHONE] = BUTTON_GUIDE;
    for (int slot = 0; slot < 4; slot++) {
        Host pad;
        pad.button(slot, BUTTON_GUIDE);
        EXPECT_EQ(poll_once(pad, b).microphone, slot == 1 ? 0 : 1) << slot;
    }
    EXPECT_EQ(poll_once(Host{}).microphone, 0);
}

// Rewind, fast forward and the press actions come only from slots 0 and 1. Slots 2 and 3 use
// player 1's game buttons but never these actions.
TEST(InputPoll, HeldActionsAndPressesFromPlayersOneAndTwoOnly) {
    const struct {
        int slot;
        int button;
        bool rewind;
        bool fast_forward;
        uint8_t press;
    } cases[] = {
        {0, BUTTON_LB, true, false, 0},           {1, BUTTON_LB, true, false, 0},
        {2, BUTTON_LB, false, false, 0},          {3, BUTTON_LB, false, false, 0},
        {0, BUTTON_RIGHT_STICK, false, false, PRESS_SAVE}, {1, BUTTON_RB, false, false, PRESS_LOAD},
        {2, BUTTON_RIGHT_STICK, false, false, 0}, {3, BUTTON_RB, false, false, 0},
        {0, BUTTON_LEFT_STICK, false, true, 0},   {1, BUTTON_GUIDE, false, false, PRESS_TAPE},
        {2, BUTTON_LEFT_STICK, false, false, 0},
    };
    // Adds fast forward on player 1's left stick and tape on player 2's Guide button, so both
    // tables are tested.
    Bindings b = default_bindings();
    b.pad[0][ACTION_FAST_FORWARD] = BUTTON_LEFT_STICK;
    b.pad[1][ACTION_TAPE] = BUTTON_GUIDE;
    for (const auto& c : cases) {
        Host h;
        h.button(c.slot, c.button);
        PollResult r = poll_once(h, b);
        EXPECT_EQ(r.rewind_held, c.rewind) << c.slot << "/" << c.button;
        EXPECT_EQ(r.fast_forward_held, c.fast_forward) << c.slot << "/" << c.button;
        EXPECT_EQ(r.press_edges, c.press) << c.slot << "/" << c.button;
        // None of these actions ever sets a pad bit.
        for (int p = 0; p < 4; p++) EXPECT_EQ(r.pad[p], 0);
    }
}

// One memory is shared across polls, so the save edge fires only on a poll where the key goes from
// up to down. Tracing `held`: it fires at index 1, index 5 and index 8.
TEST(InputPoll, PressEdgesFireOncePerPress) {
    Bindings b = default_bindings();
    b.key[0][ACTION_SAVE_STATE] = kF5;
    PollMemory memory;
    std::string edges;
    const bool held[] = {false, true, true, true, false, true, false, false, true};
    for (bool down : held) {
        Host h;
        h.key(kF5, down);
        edges += (resolve_input(b, h.in, memory).press_edges & PRESS_SAVE) ? '!' : '.';
    }
    EXPECT_EQ(edges, ".!...!..!");
}

// While the menu is open, every output is zero, but the memory still records what is held.
TEST(InputPoll, OpenMenuReleasesEverythingAndSwallowsHeldPresses) {
    Bindings b = default_bindings();
    b.key[0][ACTION_LOAD_STATE] = kF5;
    b.key[0][ACTION_REWIND] = kG;
    PollMemory memory;
    Host h;
    h.key(kX).key(kM).key(kF5).key(kG).button(2, BUTTON_START);
    h.in.menu_open = true;
    PollResult r = resolve_input(b, h.in, memory);
    for (int p = 0; p < 4; p++) EXPECT_EQ(r.pad[p], 0);
    EXPECT_EQ(r.microphone, 0);
    EXPECT_FALSE(r.rewind_held);
    EXPECT_EQ(r.press_edges, 0);
    // The menu closes with the load key still held: no load.
    h.in.menu_open = false;
    // Pad bits and rewind are levels, so they return at once. The load key was already down before
    // the menu closed, so it has no new edge.
    r = resolve_input(b, h.in, memory);
    EXPECT_EQ(r.press_edges, 0);
    EXPECT_EQ(r.pad[0], PAD_A);
    EXPECT_TRUE(r.rewind_held);
    // Released and pressed again: it fires.
    h.key(kF5, false);
    resolve_input(b, h.in, memory);
    h.key(kF5);
    EXPECT_EQ(resolve_input(b, h.in, memory).press_edges, PRESS_LOAD);
}

// With the keyboard accessory on, keys are ignored (no A from X, no microphone from M), but
// controllers still work.
TEST(InputPoll, KeyboardAccessoryTakesTheKeysButNotThePads) {
    Host h;
    h.key(kX).key(kM).button(0, BUTTON_START);
    h.in.keyboard_accessory = true;
    PollResult r = poll_once(h);
    EXPECT_EQ(r.pad[0], PAD_START);
    EXPECT_EQ(r.microphone, 0);
}

TEST(InputPoll, BindingsOutOfRangeOrOnEmptySlotsAreNeverHeld) {
    Host h;
    std::vector<uint8_t> big(1024, 1);  // every key down, even beyond 511
    h.in.keys = big.data();
    h.in.key_count = 1024;
    // Slot 1 is never marked present, so its claimed buttons must be ignored.
    h.in.pads[1].buttons = 0xFFFFFFFFu;  // slot 1 empty but claiming buttons
    Bindings b{};
    for (int p = 0; p < 2; p++) {
        for (int a = 0; a < kActionCount; a++) {
            // Odd actions get numbers beyond the table limits and even ones negative numbers other
            // than -1. For example, action 1 gets key 513 and action 2 gets key -4.
            b.key[p][a] = (a & 1) ? 512 + a : -2 - a;
            b.pad[p][a] = (a & 1) ? kPadButtonLimit + a : -2;
        }
    }
    // Divisor 1 at frame 1 is an on frame, so a turbo binding counted by mistake would show as a
    // pressed bit.
    b.turbo_divisor = 1;
    h.in.frames_offered = 1;
    PollResult r = poll_once(h, b);
    for (int p = 0; p < 4; p++) EXPECT_EQ(r.pad[p], 0);
    EXPECT_EQ(r.microphone, 0);
    EXPECT_FALSE(r.rewind_held || r.fast_forward_held);
    EXPECT_EQ(r.press_edges, 0);
    // Valid bindings act on the keys; the empty slot still gives nothing.
    b = default_bindings();
    // With all 1024 key bytes held, valid bindings give player 1 a non-zero pad. Slot 1 still
    // gives nothing, because it is not present.
    r = poll_once(h, b);
    EXPECT_NE(r.pad[0], 0);
    EXPECT_EQ(r.pad[1], 0);
    // A keyboard state array shorter than a binding.
    Host shorter;
    shorter.key(kRShift);
    // `kRShift` is 229, which is beyond a 200-entry array, so it must read as up rather than out
    // of bounds.
    shorter.in.key_count = 200;
    EXPECT_EQ(poll_once(shorter).pad[0], 0);
}

// Pads, microphone and held flags are copied into the atomics the emulation side reads. A second
// call with an empty result clears them, so each poll overwrites and never accumulates.
TEST(Hotkeys, PollResultReachesTheEmulationThreadsFlags) {
    InputHost input;
    EmulatorRequests requests;
    PollResult r;
    r.pad[0] = PAD_A | PAD_RIGHT;
    r.pad[3] = PAD_START;
    r.microphone = 1;
    r.rewind_held = true;
    r.fast_forward_held = true;
    apply_poll_result(r, input, requests, true, HotkeyTargets{});
    EXPECT_EQ(input.pad[0].load(), PAD_A | PAD_RIGHT);
    EXPECT_EQ(input.pad[1].load(), 0);
    EXPECT_EQ(input.pad[3].load(), PAD_START);
    EXPECT_EQ(input.microphone.load(), 1);
    EXPECT_TRUE(requests.rewind_held.load());
    EXPECT_TRUE(requests.fast_forward_held.load());
    EXPECT_EQ(requests.state_request.load(), STATE_NONE);
    apply_poll_result(PollResult{}, input, requests, true, HotkeyTargets{});
    EXPECT_EQ(input.pad[0].load(), 0);
    EXPECT_EQ(input.microphone.load(), 0);
    EXPECT_FALSE(requests.rewind_held.load() || requests.fast_forward_held.load());
}

// Save or load uses slot 0 and replaces slot 7. Both pressed in one poll gives save. With no game
// loaded nothing is requested, and a request still waiting is neither replaced nor re-slotted.
TEST(Hotkeys, SaveAndLoadKeysUseTheQuickSlot) {
    const struct {
        uint8_t edges;
        bool loaded;
        uint8_t waiting;
        uint8_t expect_request;
        uint8_t expect_slot;
    } cases[] = {
        {PRESS_SAVE, true, STATE_NONE, STATE_SAVE, 0},
        {PRESS_LOAD, true, STATE_NONE, STATE_LOAD, 0},
        {PRESS_SAVE | PRESS_LOAD, true, STATE_NONE, STATE_SAVE, 0},  // both in one poll: save
        {PRESS_SAVE, false, STATE_NONE, STATE_NONE, 7},              // no game
        {PRESS_LOAD, true, STATE_SAVE, STATE_SAVE, 7},               // an earlier request waits
        {PRESS_TAPE, true, STATE_NONE, STATE_NONE, 7},
        {0, true, STATE_NONE, STATE_NONE, 7},
    };
    for (const auto& c : cases) {
        InputHost input;
        EmulatorRequests requests;
        requests.state_slot.store(7);
        requests.state_request.store(c.waiting);
        PollResult r;
        r.press_edges = c.edges;
        apply_poll_result(r, input, requests, c.loaded, HotkeyTargets{});
        EXPECT_EQ(requests.state_request.load(), c.expect_request) << int(c.edges) << " " << c.loaded;
        EXPECT_EQ(requests.state_slot.load(), c.expect_slot) << int(c.edges) << " " << c.loaded;
    }
}

// The tape callback gets `context`. It runs for both tape presses, including the one made with no
// game loaded, and not for the save press: 2 calls in all.
TEST(Hotkeys, TapeKeyGoesToItsTargetWhenThereIsOne) {
    int toggles = 0;
    HotkeyTargets targets;
    targets.tape_toggle = [](void* context) { ++*static_cast<int*>(context); };
    targets.context = &toggles;
    InputHost input;
    EmulatorRequests requests;
    PollResult r;
    r.press_edges = PRESS_TAPE;
    apply_poll_result(r, input, requests, true, targets);
    apply_poll_result(r, input, requests, false, targets);
    r.press_edges = PRESS_SAVE;
    apply_poll_result(r, input, requests, true, targets);
    EXPECT_EQ(toggles, 2);
    // Without a data recorder the key is accepted and nothing happens.
    r.press_edges = PRESS_TAPE;
    requests.state_request.store(STATE_NONE);
    // With no callback set, the tape press is dropped and no state request appears.
    apply_poll_result(r, input, requests, true, HotkeyTargets{});
    EXPECT_EQ(requests.state_request.load(), STATE_NONE);
}

// This is the full path: poll, then the shared atomics, then the ports. A latch write of 1 then 0
// is followed by eight reads per port, and read `bit` supplies bit `bit` of the byte. Bit 2 of
// port 0 is collected as the microphone line.
TEST(Hotkeys, KeysReachTheGameThroughThePorts) {
    TestMachine t;
    t.power();
    InputHost input;
    t.c.input = &input;
    EmulatorRequests requests;
    Host h;
    h.key(kZ).key(kReturn).key(kM).button(1, BUTTON_DPAD_LEFT);
    apply_poll_result(poll_once(h), input, requests, true, HotkeyTargets{});
    port_write_latch(t.c, 1);
    port_write_latch(t.c, 0);
    uint8_t p1 = 0, p2 = 0, mic = 0;
    for (int bit = 0; bit < 8; bit++) {
        uint8_t v = port_read(t.c, 0);
        mic |= v & 0x04;
        p1 |= static_cast<uint8_t>((v & 1) << bit);
        p2 |= static_cast<uint8_t>((port_read(t.c, 1) & 1) << bit);
    }
    EXPECT_EQ(p1, PAD_B | PAD_START);
    EXPECT_EQ(p2, PAD_LEFT);
    EXPECT_EQ(mic, 0x04);
}

// Swapping exchanges the two pad tables and leaves the keys alone. Writing with `true` undoes the
// swap in the text, so the saved settings do not depend on the current swap.
TEST(PortSwap, PadTablesChangePlacesAndAreWrittenUnswapped) {
    Bindings b = default_bindings();
    b.pad[0][ACTION_A] = 17;
    b.pad[1][ACTION_B] = 18;
    const std::string before = write_bindings(b, false);
    Bindings swapped = b;
    swap_pad_bindings(swapped);
    EXPECT_EQ(swapped.pad[1][ACTION_A], 17);
    EXPECT_EQ(swapped.pad[0][ACTION_B], 18);
    // Player 1's A button now comes from player 2's old table, which still holds the default
    // `BUTTON_B`.
    EXPECT_EQ(swapped.pad[0][ACTION_A], BUTTON_B);
    for (int a = 0; a < kActionCount; a++) EXPECT_EQ(swapped.key[0][a], b.key[0][a]);
    EXPECT_EQ(write_bindings(swapped, true), before);
    EXPECT_NE(write_bindings(swapped, false), before);
    // Each physical pad keeps its buttons: the pad that was player 1's, now
    // in slot 1, still presses A with button 17.
    Host h;
    h.button(1, 17);
    EXPECT_EQ(poll_once(h, swapped).pad[1], PAD_A);
    // A second swap restores the original tables exactly.
    swap_pad_bindings(swapped);
    EXPECT_EQ(write_bindings(swapped, false), before);
}

// The block is "turbo6" and the divisor, then four rows of 16: player 1 keys, player 1 pads,
// player 2 keys, player 2 pads. Each number is followed by a space.
TEST(BindingsBlock, WrittenAsTurbo6WithFourRowsOfSixteen) {
    Bindings b = default_bindings();
    b.turbo_divisor = 4;
    const std::string expect =
        "turbo6 4\n"
        "82 81 80 79 27 29 229 40 22 4 -1 -1 -1 16 -1 -1 \n"
        "11 12 13 14 1 0 4 6 3 2 9 8 10 -1 -1 -1 \n"
        "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 \n"
        "11 12 13 14 1 0 4 6 3 2 9 8 10 -1 -1 -1 \n";
    EXPECT_EQ(write_bindings(b, false), expect);
    Bindings back{};
    // `read_bindings` returns how many characters it used; an empty rest shows it used the whole
    // block.
    EXPECT_EQ(rest_after(expect, read_bindings(expect.c_str(), back)), "");
    EXPECT_EQ(write_bindings(back, false), expect);
}

namespace {

// n numbers per row for 4 rows, row r action a = 100 * r + a (keys) or a (pads).
std::string older_block(const char* key, int turbo, int n) {
    std::string s = std::string(key) + " " + std::to_string(turbo) + "\n";
    for (int r = 0; r < 4; r++) {
        for (int a = 0; a < n; a++) s += std::to_string((r & 1) ? a : 100 * r + a) + " ";
        s += "\n";
    }
    return s;
}

}  // namespace

// Older blocks carry 11 to 16 actions per row. Actions past the end keep their defaults, and the
// text after the block is left unread.
TEST(BindingsBlock, OlderVersionsFillTheirActionsAndLeaveTheRest) {
    const struct {
        const char* key;
        int actions;
    } cases[] = {{"turbo6", 16}, {"turbo5", 15}, {"turbo4", 14}, {"turbo3", 13}, {"turbo2", 11}};
    const Bindings def = default_bindings();
    for (const auto& c : cases) {
        Bindings b = default_bindings();
        std::string text = older_block(c.key, 3, c.actions) + "dir /x\n";
        EXPECT_EQ(rest_after(text, read_bindings(text.c_str(), b)), "dir /x\n") << c.key;
        EXPECT_EQ(b.turbo_divisor, 3) << c.key;
        for (int a = 0; a < kActionCount; a++) {
            bool read = a < c.actions;
            EXPECT_EQ(b.key[0][a], read ? a : def.key[0][a]) << c.key << " " << a;
            EXPECT_EQ(b.pad[0][a], read ? a : def.pad[0][a]) << c.key << " " << a;
            EXPECT_EQ(b.key[1][a], read ? 200 + a : def.key[1][a]) << c.key << " " << a;
            EXPECT_EQ(b.pad[1][a], read ? a : def.pad[1][a]) << c.key << " " << a;
        }
    }
    Bindings none = default_bindings();
    // An unknown block name consumes nothing and changes nothing.
    EXPECT_EQ(read_bindings("turbo7 2\n1 2 3\n", none), 0u);
    EXPECT_EQ(read_bindings("turbo 2\n", none), 0u);
    EXPECT_EQ(write_bindings(none, false), write_bindings(def, false));
}

TEST(BindingsBlock, BadValuesAreRefusedOneByOne) {
    const Bindings def = default_bindings();
    // A turbo value outside 1-5 takes nothing.
    for (const char* text : {"turbo6 0 1 1 1 1\n", "turbo6 6 1 1 1\n", "turbo6 -1 1\n", "turbo6 x 1\n"}) {
        Bindings b = default_bindings();
        read_bindings(text, b);
        EXPECT_EQ(write_bindings(b, false), write_bindings(def, false)) << text;
    }
    // Out-of-range numbers keep the default; reading goes on after them.
    Bindings b = default_bindings();
    // Tracing the first row: 512 is beyond the key range and -2 below it, so both keep their
    // defaults and reading goes on. 7 is taken. The overlong number ends the block, so 5 is never
    // read.
    read_bindings("turbo6 1\n512 -2 7 99999999999999999999 5\n", b);
    EXPECT_EQ(b.turbo_divisor, 1);
    EXPECT_EQ(b.key[0][0], def.key[0][0]);
    EXPECT_EQ(b.key[0][1], def.key[0][1]);
    EXPECT_EQ(b.key[0][2], 7);
    // A number too large to read stops the block.
    EXPECT_EQ(b.key[0][3], def.key[0][3]);
    EXPECT_EQ(b.key[0][4], def.key[0][4]);

    b = default_bindings();
    std::string text = "turbo6 5\n";
    for (int a = 0; a < 16; a++) text += "511 ";
    // Tracing player 1's pad row: 21 is refused, 20 taken, -1 (unbound) taken, 0 taken, and "abc"
    // ends reading.
    text += "\n21 20 -1 0 abc 3\n";
    read_bindings(text.c_str(), b);
    for (int a = 0; a < 16; a++) EXPECT_EQ(b.key[0][a], 511);
    EXPECT_EQ(b.pad[0][0], def.pad[0][0]);  // 21 is no button
    EXPECT_EQ(b.pad[0][1], 20);
    EXPECT_EQ(b.pad[0][2], -1);
    EXPECT_EQ(b.pad[0][3], 0);
    EXPECT_EQ(b.pad[0][4], def.pad[0][4]);  // reading stopped at "abc"
    EXPECT_EQ(b.pad[0][5], def.pad[0][5]);
    EXPECT_EQ(b.turbo_divisor, 5);
}

// The D-pad wins over the stick, and stick y over stick x. The stick must pass ±20000: 20000 gives
// nothing, -20001 counts. Only slots 0 and 1 navigate.
TEST(PadNavigation, DirectionsAndTheirRepeat) {
    const struct {
        int slot;
        int button;
        int x, y;
        NavDirection expect;
    } cases[] = {
        {0, BUTTON_DPAD_UP, 0, 0, NAV_UP},         {1, BUTTON_DPAD_RIGHT, 0, 0, NAV_RIGHT},
        {0, BUTTON_DPAD_LEFT, 0, 30000, NAV_LEFT},  // D-pad before the stick
        {0, -1, 25000, -25000, NAV_UP},            // y before x
        {1, -1, -20001, 0, NAV_LEFT},              {0, -1, 20000, 20000, NAV_NONE},
        {2, BUTTON_DPAD_UP, 0, 0, NAV_NONE},       // only slots 0 and 1 navigate
    };
    for (const auto& c : cases) {
        Host h;
        h.stick(c.slot, c.x, c.y);
        if (c.button >= 0) h.button(c.slot, c.button);
        EXPECT_EQ(menu_pad_direction(h.in), c.expect) << c.slot << " " << c.button;
    }
    Host both;
    both.button(0, BUTTON_DPAD_DOWN).button(1, BUTTON_DPAD_UP);
    // When both slots point different ways, slot 0's direction is used.
    EXPECT_EQ(menu_pad_direction(both.in), NAV_DOWN);

    PadNavigator nav;
    std::string acted;
    // Steps every 10 ms from 1000 to 1700 with down held. `times` holds each action's offset from
    // the first step.
    for (uint32_t t = 1000; t <= 1700; t += 10) acted += pad_nav_step(nav, NAV_DOWN, t) ? 'x' : '.';
    // At once, after 400 ms, then every 90 ms.
    std::vector<uint32_t> times;
    for (size_t i = 0; i < acted.size(); i++)
        if (acted[i] == 'x') times.push_back(static_cast<uint32_t>(i * 10));
    EXPECT_EQ(times, (std::vector<uint32_t>{0, 400, 490, 580, 670}));
    // Releasing resets the repeat, so the next press acts at once.
    EXPECT_EQ(pad_nav_step(nav, NAV_NONE, 1710), NAV_NONE);
    EXPECT_EQ(pad_nav_step(nav, NAV_DOWN, 1720), NAV_DOWN);   // released and pressed again: at once
    EXPECT_EQ(pad_nav_step(nav, NAV_LEFT, 1730), NAV_LEFT);   // a new direction: at once
    // Held for only 10 ms, well short of the 400 ms delay, so it does not act.
    EXPECT_EQ(pad_nav_step(nav, NAV_LEFT, 1740), NAV_NONE);
}

// `rumble_due` returns a mask with bit i set for each sequence entry due by time `at`. Entries
// fire at 5000, 5650 and 6200 (masks 1, 2, 4), and after the last the state is no longer active.
TEST(PortSwap, RumbleOnceForPlayerOneTwiceForPlayerTwo) {
    const RumbleEntry* seq = rumble_sequence();
    EXPECT_EQ(seq[0].slot, 0);
    EXPECT_EQ(seq[0].duration_ms, 400u);
    EXPECT_EQ(seq[1].slot, 1);
    EXPECT_EQ(seq[2].slot, 1);
    EXPECT_EQ(seq[1].duration_ms, 150u);
    RumbleState r;
    EXPECT_EQ(rumble_due(r, 5000), 0);  // nothing before a swap
    rumble_start(r, 5000);
    const struct {
        uint32_t at;
        uint8_t due;
    } steps[] = {{5000, 1}, {5010, 0}, {5649, 0}, {5650, 2}, {5899, 0}, {6200, 4}, {7000, 0}};
    for (const auto& s : steps) EXPECT_EQ(rumble_due(r, s.at), s.due) << s.at;
    EXPECT_FALSE(r.active);
    // A late poll fires every entry whose time has passed.
    rumble_start(r, 100);
    // Polled long after the start, all three bits are set at once (mask 7).
    EXPECT_EQ(rumble_due(r, 1000), 7);
}

// Returns the first free slot, or -1 when all are taken. With `swap`, slots 0 and 1 trade places
// in the search order: all free gives 1, and only slot 0 taken still gives 1.
TEST(ControllerSlots, NewControllersTakeTheFirstFreeSlot) {
    const struct {
        bool taken[4];
        bool swap;
        int expect;
    } cases[] = {
        {{false, false, false, false}, false, 0}, {{false, false, false, false}, true, 1},
        {{true, false, false, false}, false, 1},  {{false, true, false, false}, true, 0},
        {{true, false, false, false}, true, 1},   {{true, true, false, false}, true, 2},
        {{true, true, false, true}, false, 2},    {{false, true, true, true}, false, 0},
        {{true, true, true, true}, false, -1},    {{true, true, true, true}, true, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(free_controller_slot(c.taken, c.swap), c.expect);
}
