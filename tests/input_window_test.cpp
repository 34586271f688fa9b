// Input end to end. Without a display: host keys and buttons, resolved by
// the bindings, reach a test program (tests/fixtures/input/padtest.s) that
// draws one band per button, and the hot keys reach the emulation thread.
// With a display (Xvfb): keys typed into the program's window reach the
// game, and the settings file is written at shut-down with the saved values.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/emu_thread.h"
#include "frontend/paths.h"
#include "input/hotkeys.h"

namespace {

const std::string kPadTest = std::string(VELTO_SOURCE_DIR) + "/tests/fixtures/input/padtest.nes";

// What padtest.s keeps in battery RAM.
enum SaveOffset {
    P1_NOW = 4, P1_SEEN = 5, P2_NOW = 6, P2_SEEN = 7, MIC_SEEN = 8, A_PRESSES = 9, A_FRAMES = 10, FRAMES = 11
};
// Its colours: the bands of held buttons, released bands, the bottom strip.
const uint8_t kPressed[8] = {0x21, 0x2A, 0x16, 0x27, 0x24, 0x2C, 0x28, 0x11};
constexpr uint8_t kReleased = 0x2D;
constexpr uint8_t kBackdrop = 0x0F;
constexpr uint8_t kMicOn = 0x16;

constexpr int kX = 27, kZ = 29, kRShift = 229, kReturn = 40, kUp = 82, kDown = 81, kLeft = 80, kRight = 79;
constexpr int kS = 22, kM = 16;
const int kButtonKeys[8] = {kX, kZ, kRShift, kReturn, kUp, kDown, kLeft, kRight};

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

struct TempDir {
    std::string path;
    TempDir() {
        char name[] = "/tmp/velto_input_XXXXXX";
        path = mkdtemp(name);
        path += '/';
    }
    ~TempDir() {
        std::string cmd = "rm -rf '" + path + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
};

// The pad test program in an emulator driven frame by frame, with host
// input resolved by the default bindings before each frame.
struct PadTestRun {
    std::unique_ptr<Emulator> e = make_emulator();
    Bindings bindings = default_bindings();
    PollMemory memory;
    uint8_t keys[512] = {};
    ControllerSnapshot pads[4];

    bool load() {
        testing::internal::CaptureStdout();
        bool ok = emu_load_game(*e, kPadTest.c_str());
        testing::internal::GetCapturedStdout();
        return ok;
    }
    void poll() {
        InputSnapshot in;
        in.keys = keys;
        in.key_count = 512;
        for (int i = 0; i < 4; i++) in.pads[i] = pads[i];
        in.frames_offered = e->handoff.frames_offered.load();
        apply_poll_result(resolve_input(bindings, in, memory), e->input, e->requests, true, HotkeyTargets{});
    }
    void frames(int n) {
        for (int i = 0; i < n; i++) {
            poll();
            run_frame(e->console);
        }
    }
    uint8_t colour_at(int x, int y) const { return latest_frame(e->handoff)[y * 256 + x] & 0x3F; }
    uint8_t saved(int offset) const { return e->console.m.cart.prg_ram[offset]; }
    // The colour of each band, as the picture shows it.
    std::string bands() const {
        std::string s;
        for (int i = 0; i < 8; i++) {
            uint8_t c = colour_at(32 * i + 16, 100);
            s += c == kPressed[i] ? 'x' : c == kReleased ? '.' : '?';
        }
        return s;
    }
};

std::string program_path() {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "";
    std::string self(buffer, static_cast<size_t>(n));
    return self.substr(0, self.rfind('/') + 1) + "veltones";
}

bool have_program(const char* name) {
    std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Runs `script` with sh under a virtual display; returns its exit status.
int run_under_xvfb(const std::string& folder, const std::string& script) {
    const std::string file = folder + "drive.sh";
    std::ofstream(file) << script;
    std::string cmd = "timeout 120 xvfb-run -a sh " + file + " > " + folder + "xvfb.txt 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Starts the program on the pad test, waits for its window and gives it the
// keyboard focus; `keys` is a sequence of xdotool commands; then the program
// is asked to close (one SIGTERM quits without the quit question).
std::string window_script(const std::string& folder, const std::string& options, const std::string& keys) {
    return "P='" + program_path() + "'\n" +
           "SDL_AUDIODRIVER=dummy \"$P\" --config '" + folder + "veltones.cfg' --save-dir '" + folder +
           "saves' " + options + " '" + kPadTest + "' > '" + folder + "out.txt' 2>&1 &\n" +
           "pid=$!\n"
           "W=$(timeout 20 xdotool search --sync --name VeltoNES | head -1)\n"
           "[ -n \"$W\" ] || { kill -TERM $pid; exit 3; }\n"
           "xdotool windowfocus --sync $W\n"
           "sleep 1\n" +
           keys +
           "sleep 0.3\n"
           "kill -TERM $pid\n"
           "wait $pid\n";
}

const char kDefaultSettings[] =
    "volume 100\nview 0\nframeskip 0\nfskipamt 1\n"
    "video 0 0 0 0 0\nvideo2 0 0 0 0 100 100\ncurve4 0\ncurve 0\nslide 0 0 0 0\n"
    "fps 0 50\nosd 2 100 0 0\nwarp 2\npalette 0\nborder 0\nfastppu 0\nrunahead 0\nspeed 100\n"
    "menu-live 0\ndrive-sounds 1 1\nfocus-pause 0\nquit-ask 1\nturbo6 2\n"
    "82 81 80 79 27 29 229 40 22 4 -1 -1 -1 16 -1 -1 \n"
    "11 12 13 14 1 0 4 6 3 2 9 8 10 -1 -1 -1 \n"
    "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 \n"
    "11 12 13 14 1 0 4 6 3 2 9 8 10 -1 -1 -1 \n";

#define SKIP_WITHOUT_DISPLAY_TOOLS()                                                                     \
    do {                                                                                                 \
        if (!have_program("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed: no virtual display";  \
        if (!have_program("xdotool")) GTEST_SKIP() << "xdotool is not installed: no keys to send";       \
        if (access(program_path().c_str(), X_OK) != 0)                                                   \
            GTEST_SKIP() << "the program " << program_path() << " is not built";                       \
    } while (0)

}  // namespace

TEST(InputPicture, EachKeyLightsItsBand) {
    PadTestRun run;
    ASSERT_TRUE(run.load());
    run.frames(4);
    EXPECT_EQ(run.bands(), "........");
    EXPECT_EQ(run.colour_at(128, 220), kBackdrop);
    EXPECT_EQ(run.saved(0), 'V');
    for (int i = 0; i < 8; i++) {
        run.keys[kButtonKeys[i]] = 1;
        run.frames(3);
        std::string expect = "........";
        expect[i] = 'x';
        EXPECT_EQ(run.bands(), expect) << "key " << kButtonKeys[i];
        EXPECT_EQ(run.saved(P1_NOW), 1 << i);
        run.keys[kButtonKeys[i]] = 0;
    }
    // Left and Right together: neither reaches the game.
    run.keys[kLeft] = run.keys[kRight] = run.keys[kX] = 1;
    run.frames(3);
    EXPECT_EQ(run.bands(), "x.......");
    run.keys[kLeft] = run.keys[kRight] = run.keys[kX] = 0;
    // The microphone turns the bottom strip red.
    run.keys[kM] = 1;
    run.frames(3);
    EXPECT_EQ(run.colour_at(128, 220), kMicOn);
    EXPECT_EQ(run.saved(MIC_SEEN), 1);
    EXPECT_EQ(run.bands(), "........");
}

TEST(InputPicture, ControllersOfBothPortsAndTurboReachTheGame) {
    PadTestRun run;
    ASSERT_TRUE(run.load());
    run.frames(4);  // the program sets up its picture
    run.pads[0].present = run.pads[1].present = true;
    run.pads[0].buttons = 1u << BUTTON_START;
    run.pads[1].buttons = (1u << BUTTON_B) | (1u << BUTTON_DPAD_DOWN);
    run.pads[1].left_x = -30000;
    run.frames(3);
    EXPECT_EQ(run.bands(), "...x....");
    EXPECT_EQ(run.saved(P2_NOW), PAD_A | PAD_DOWN | PAD_LEFT);
    run.pads[0].buttons = run.pads[1].buttons = 0;
    run.pads[1].left_x = 0;
    run.frames(2);
    EXPECT_EQ(run.saved(P2_NOW), 0);
    EXPECT_EQ(run.saved(P2_SEEN), PAD_A | PAD_DOWN | PAD_LEFT);

    // Turbo A for 60 frames at the default 15 presses a second.
    uint8_t presses = run.saved(A_PRESSES);
    run.keys[kS] = 1;
    run.frames(60);
    run.keys[kS] = 0;
    run.frames(2);
    EXPECT_GE(run.saved(A_PRESSES) - presses, 14);
    EXPECT_LE(run.saved(A_PRESSES) - presses, 16);
    EXPECT_GE(run.saved(A_FRAMES), 29);
    EXPECT_LE(run.saved(A_FRAMES), 31);
    // Plain A held for 60 frames is one press.
    presses = run.saved(A_PRESSES);
    run.keys[kX] = 1;
    run.frames(60);
    EXPECT_EQ(run.saved(A_PRESSES) - presses, 1);
}

TEST(InputPicture, HotKeysReachTheEmulationThread) {
    TempDir t;
    const std::string old_saves = save_dir();
    set_save_dir(t.path + "saves");
    {
        PadTestRun run;
        ASSERT_TRUE(run.load());
        run.bindings.key[0][ACTION_REWIND] = 10;        // G
        run.bindings.key[0][ACTION_FAST_FORWARD] = 11;  // H
        run.frames(5);
        EmulatorRequests& r = run.e->requests;
        // Held actions.
        run.keys[11] = 1;
        run.poll();
        EXPECT_EQ(emu_thread_turn(*run.e, false), TurnResult::Warped);
        run.keys[11] = 0;
        run.keys[10] = 1;
        run.poll();
        EXPECT_EQ(emu_thread_turn(*run.e, false), TurnResult::Rewinding);
        run.keys[10] = 0;
        run.poll();
        EXPECT_FALSE(r.rewind_held.load());
        // The save-state button of the pad saves to the Quick slot.
        r.state_slot.store(4);
        run.pads[0].present = true;
        run.pads[0].buttons = 1u << BUTTON_RIGHT_STICK;
        run.poll();
        EXPECT_EQ(r.state_request.load(), STATE_SAVE);
        EXPECT_EQ(r.state_slot.load(), 0);
        testing::internal::CaptureStdout();
        emu_thread_turn(*run.e, false);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(r.state_result.load(), STATE_SAVED);
        EXPECT_EQ(r.state_request.load(), STATE_NONE);
        // Still held: no second request.
        run.poll();
        EXPECT_EQ(r.state_request.load(), STATE_NONE);
    }
    set_save_dir(old_saves);
}

TEST(InputWindow, KeysTypedIntoTheWindowReachTheGame) {
    SKIP_WITHOUT_DISPLAY_TOOLS();
    TempDir t;
    const std::string keys =
        "xdotool keydown x; sleep 0.4; xdotool keyup x; sleep 0.2\n"
        "xdotool keydown Return; sleep 0.4; xdotool keyup Return; sleep 0.2\n"
        "xdotool keydown m; sleep 0.4; xdotool keyup m; sleep 0.2\n"
        "xdotool keydown s; sleep 1.2; xdotool keyup s\n";
    int status = run_under_xvfb(t.path, window_script(t.path, "", keys));
    std::string out = read_file(t.path + "out.txt");
    ASSERT_EQ(status, 0) << read_file(t.path + "xvfb.txt") << out;
    EXPECT_NE(out.find("VeltoNES: bye\n"), std::string::npos) << out;

    std::string save = read_file(t.path + "saves/padtest.sav");
    ASSERT_GE(save.size(), 16u) << out;
    EXPECT_EQ(save.substr(0, 4), "VPAD");
    EXPECT_EQ(static_cast<uint8_t>(save[P1_SEEN]), PAD_A | PAD_START);
    EXPECT_EQ(static_cast<uint8_t>(save[P2_SEEN]), 0);
    EXPECT_EQ(save[MIC_SEEN], 1);
    // One press of X, then Turbo A for over a second at 15 presses a second.
    EXPECT_GE(static_cast<uint8_t>(save[A_PRESSES]), 10);
    EXPECT_LE(static_cast<uint8_t>(save[A_PRESSES]), 25);

    // No settings file before: the defaults, in order.
    EXPECT_EQ(read_file(t.path + "veltones.cfg"), kDefaultSettings);
}

TEST(InputWindow, OneRunChoicesLeaveTheSavedSettings) {
    SKIP_WITHOUT_DISPLAY_TOOLS();
    TempDir t;
    {
        std::ofstream f(t.path + "veltones.cfg");
        f << "volume 80\nquit-ask 0\nturbo4 1\n";
        for (int i = 0; i < 56; i++) f << (i < 14 ? i + 4 : -1) << ' ';
        f << "\n";
    }
    int status = run_under_xvfb(t.path, window_script(t.path, "--volume 50 --game-speed 200 --stretch", ""));
    std::string out = read_file(t.path + "out.txt");
    ASSERT_EQ(status, 0) << read_file(t.path + "xvfb.txt") << out;
    EXPECT_NE(out.find("VeltoNES: bye\n"), std::string::npos) << out;
    // Saved values, not the run's; the older bindings block is now turbo6.
    const std::string expect =
        "volume 80\nview 0\nframeskip 0\nfskipamt 1\n"
        "video 0 0 0 0 0\nvideo2 0 0 0 0 100 100\ncurve4 0\ncurve 0\nslide 0 0 0 0\n"
        "fps 0 50\nosd 2 100 0 0\nwarp 2\npalette 0\nborder 0\nfastppu 0\nrunahead 0\n"
        "speed 100\nmenu-live 0\ndrive-sounds 1 1\nfocus-pause 0\nquit-ask 0\nturbo6 1\n"
        "4 5 6 7 8 9 10 11 12 13 14 15 16 17 -1 -1 \n"
        "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 \n"
        "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 \n"
        "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 \n";
    EXPECT_EQ(read_file(t.path + "veltones.cfg"), expect);
}

TEST(InputWindow, F12IsSavedAtOnce) {
    SKIP_WITHOUT_DISPLAY_TOOLS();
    TempDir t;
    // The file is copied while the program still runs, after F12.
    const std::string keys = "xdotool key F12; sleep 0.5; cp '" + t.path + "veltones.cfg' '" + t.path +
                             "after_f12.cfg'\n";
    int status = run_under_xvfb(t.path, window_script(t.path, "--stretch", keys));
    std::string out = read_file(t.path + "out.txt");
    ASSERT_EQ(status, 0) << read_file(t.path + "xvfb.txt") << out;
    // --stretch put bit 0 on for the run only; F12 changed the view in the
    // program, so the view in force (stretched, full screen) is saved.
    std::string after = read_file(t.path + "after_f12.cfg");
    EXPECT_EQ(after.substr(0, 18), "volume 100\nview 3\n") << after;
    EXPECT_EQ(read_file(t.path + "veltones.cfg").substr(0, 18), "volume 100\nview 3\n");
}

TEST(InputPicture, CommittedImageMatchesItsSource) {
    if (!have_program("ca65") || !have_program("ld65")) GTEST_SKIP() << "cc65 is not installed";
    TempDir t;
    const std::string dir = std::string(VELTO_SOURCE_DIR) + "/tests/fixtures/input/";
    std::string cmd = "ca65 '" + dir + "padtest.s' -o '" + t.path + "padtest.o' && ld65 -C '" + dir +
                      "padtest.cfg' '" + t.path + "padtest.o' -o '" + t.path + "padtest.nes'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string built = read_file(t.path + "padtest.nes");
    ASSERT_EQ(built.size(), 16u + 16384u + 8192u);
    EXPECT_TRUE(built == read_file(kPadTest)) << "tests/fixtures/input/padtest.nes is older than padtest.s";
}

namespace {

// Frames the pad test ran in a windowed run where the window loses the
// focus for four seconds.
int frames_with_focus_away(bool focus_pause) {
    TempDir t;
    std::ofstream(t.path + "veltones.cfg") << "focus-pause " << (focus_pause ? 1 : 0) << "\n";
    // Another window takes the focus for four seconds.
    const std::string keys =
        "xmessage -name velto_away away &\n"
        "M=$!\n"
        "A=$(timeout 20 xdotool search --sync --classname velto_away | head -1)\n"
        "xdotool windowfocus --sync $A; sleep 4\n"
        "xdotool windowfocus --sync $W; sleep 1\n"
        "kill $M\n";
    int status = run_under_xvfb(t.path, window_script(t.path, "", keys));
    std::string out = read_file(t.path + "out.txt");
    EXPECT_EQ(status, 0) << read_file(t.path + "xvfb.txt") << out;
    std::string save = read_file(t.path + "saves/padtest.sav");
    EXPECT_GE(save.size(), 16u) << out;
    if (save.size() < 16) return -1;
    EXPECT_EQ(read_file(t.path + "veltones.cfg").find("focus-pause " + std::to_string(focus_pause ? 1 : 0)),
              std::string("volume 100\nview 0\nframeskip 0\nfskipamt 1\n"
                          "video 0 0 0 0 0\nvideo2 0 0 0 0 100 100\ncurve4 0\ncurve 0\nslide 0 0 0 0\n"
                          "fps 0 50\nosd 2 100 0 0\nwarp 2\npalette 0\nborder 0\n"
                          "fastppu 0\nrunahead 0\nspeed 100\nmenu-live 0\ndrive-sounds 1 1\n").size());
    return static_cast<uint8_t>(save[FRAMES]) | static_cast<uint8_t>(save[FRAMES + 1]) << 8;
}

}  // namespace

TEST(InputWindow, FocusPauseStopsTheGameWhileTheWindowIsAway) {
    SKIP_WITHOUT_DISPLAY_TOOLS();
    if (!have_program("xmessage")) GTEST_SKIP() << "xmessage is not installed: no other window to take the focus";
    int running = frames_with_focus_away(false);
    int pausing = frames_with_focus_away(true);
    ASSERT_GT(running, 0);
    ASSERT_GT(pausing, 0);
    // Four seconds away are about 240 frames; after the focus returns the game runs on.
    EXPECT_GT(running - pausing, 150) << running << " / " << pausing;
    EXPECT_GT(pausing, 60) << pausing;
}

#if VELTO_HAVE_SDL
#include <SDL.h>

#include "frontend/settings.h"
#include "input/poll.h"

namespace {

// SDL's game-controller layer with virtual controllers plugged in and out,
// their events handled as the main loop handles them.
struct VirtualControllers {
    bool ok = false;
    std::vector<SDL_Joystick*> sticks;  // our own handles, for setting buttons
    std::string lines;                  // what the slots printed
    VirtualControllers() {
        SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
        ok = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    }
    ~VirtualControllers() {
        controllers_close_all();
        while (!sticks.empty()) unplug(0);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        controllers_set_swap_pads(false);
    }
    void events() {
        testing::internal::CaptureStdout();
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            if (ev.type == SDL_CONTROLLERDEVICEADDED) controller_added(ev.cdevice.which);
            if (ev.type == SDL_CONTROLLERDEVICEREMOVED) controller_removed();
        }
        lines += testing::internal::GetCapturedStdout();
    }
    // Plugs a controller in; returns its joystick instance id.
    int plug() {
        int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
        if (index < 0) return -1;
        SDL_Joystick* j = SDL_JoystickOpen(index);
        sticks.push_back(j);
        events();
        return SDL_JoystickInstanceID(j);
    }
    void unplug(size_t which) {
        SDL_JoystickID id = SDL_JoystickInstanceID(sticks[which]);
        SDL_JoystickClose(sticks[which]);
        sticks.erase(sticks.begin() + static_cast<long>(which));
        for (int i = 0; i < SDL_NumJoysticks(); i++)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
        events();
    }
    void button(size_t which, int b, bool down) {
        SDL_JoystickSetVirtualButton(sticks[which], b, down ? SDL_PRESSED : SDL_RELEASED);
        SDL_JoystickUpdate();
    }
    void stick(size_t which, int x, int y) {
        SDL_JoystickSetVirtualAxis(sticks[which], SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x));
        SDL_JoystickSetVirtualAxis(sticks[which], SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(y));
        SDL_JoystickUpdate();
    }
};

std::string connected(int slot, int id) {
    return "VeltoNES: controller " + std::to_string(slot) + " connected: Virtual Controller (id " +
           std::to_string(id) + ")\n";
}

}  // namespace

TEST(Controllers, PluggedInAndOutWhileRunning) {
    VirtualControllers v;
    ASSERT_TRUE(v.ok) << SDL_GetError();
    auto e = make_emulator();
    int first = v.plug();
    int second = v.plug();
    ASSERT_GE(first, 0) << SDL_GetError();
    EXPECT_EQ(v.lines, connected(1, first) + connected(2, second));
    EXPECT_EQ(controller_name(0), "Virtual Controller (id " + std::to_string(first) + ")");
    EXPECT_EQ(controller_name(2), "");

    // Buttons and stick of the second controller are player 2's.
    v.button(1, BUTTON_B, true);
    v.stick(1, -30000, 0);
    v.button(0, BUTTON_DPAD_UP, true);
    poll_input(*e, false);
    EXPECT_EQ(e->input.pad[0].load(), PAD_UP);
    EXPECT_EQ(e->input.pad[1].load(), PAD_A | PAD_LEFT);
    EXPECT_EQ(e->input.pad[2].load(), 0);
    // The menu open: nothing held.
    poll_input(*e, true);
    EXPECT_EQ(e->input.pad[0].load() | e->input.pad[1].load(), 0);
    v.button(1, BUTTON_B, false);
    v.stick(1, 0, 0);
    v.button(0, BUTTON_DPAD_UP, false);
    poll_input(*e, false);  // nothing held after the menu closed

    // The first one unplugged: its slot is free and taken by the next one.
    v.unplug(0);
    EXPECT_FALSE(controller_present(0));
    EXPECT_TRUE(controller_present(1));
    v.lines.clear();
    int third = v.plug();
    EXPECT_EQ(v.lines, connected(1, third));
    // Its buttons are player 1's; hot keys through the pad too.
    e->requests.game_running.store(true);
    v.button(1, BUTTON_RIGHT_STICK, true);
    v.button(1, BUTTON_LB, true);
    poll_input(*e, false);
    EXPECT_EQ(e->requests.state_request.load(), STATE_SAVE);
    EXPECT_EQ(e->requests.state_slot.load(), 0);
    EXPECT_TRUE(e->requests.rewind_held.load());
}

TEST(Controllers, SwapPadsStartsWithSlotTwo) {
    VirtualControllers v;
    ASSERT_TRUE(v.ok) << SDL_GetError();
    controllers_set_swap_pads(true);
    int first = v.plug();
    int second = v.plug();
    int third = v.plug();
    EXPECT_EQ(v.lines, connected(2, first) + connected(1, second) + connected(3, third));
    auto e = make_emulator();
    v.button(0, BUTTON_START, true);
    poll_input(*e, false);
    EXPECT_EQ(e->input.pad[0].load(), 0);
    EXPECT_EQ(e->input.pad[1].load(), PAD_START);
}

TEST(Controllers, SwappingPortsKeepsEachPadsButtonsAndTheFileUnswapped) {
    VirtualControllers v;
    ASSERT_TRUE(v.ok) << SDL_GetError();
    TempDir t;
    const std::string old_path = settings_path();
    const InputSettings old_input = input_settings();
    set_settings_path(t.path + "veltones.cfg");
    input_settings() = InputSettings{};
    input_settings().bindings.pad[0][ACTION_A] = BUTTON_X;  // player 1 presses A with X
    input_settings().bindings.pad[0][ACTION_TURBO_B] = kUnbound;
    const std::string table = write_bindings(input_settings().bindings, false);

    int first = v.plug();
    int second = v.plug();
    auto e = make_emulator();
    e->input.pad[0].store(0xFF);
    swap_controller_ports(*e);
    ASSERT_TRUE(write_settings());  // as the menu does after the swap
    EXPECT_TRUE(input_settings().ports_swapped);
    EXPECT_EQ(e->input.pad[0].load(), 0);  // cleared
    EXPECT_EQ(controller_name(0), "Virtual Controller (id " + std::to_string(second) + ")");
    EXPECT_EQ(controller_name(1), "Virtual Controller (id " + std::to_string(first) + ")");
    // The pad that was player 1's is player 2 now and still presses A with X.
    v.button(0, BUTTON_X, true);
    poll_input(*e, false);
    EXPECT_EQ(e->input.pad[1].load(), PAD_A);
    EXPECT_EQ(e->input.pad[0].load(), 0);
    // The settings file holds the bindings as before the swap.
    std::string file = read_file(t.path + "veltones.cfg");
    EXPECT_NE(file.find(table), std::string::npos) << file;
    // Swapped back.
    swap_controller_ports(*e);
    EXPECT_FALSE(input_settings().ports_swapped);
    EXPECT_EQ(write_bindings(input_settings().bindings, false), table);

    set_settings_path(old_path);
    input_settings() = old_input;
}
#endif
