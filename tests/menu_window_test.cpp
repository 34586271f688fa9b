// The menu in the real window under a virtual display, driven with keys
// through xdotool: the bar's colours and places, greyed items without a
// game, the page frame, the game list's rows and messages, the options of
// the menu, and a whole session without command-line options (pick a game,
// change palette and volume, save and load the Quick state, redefine a key,
// quit through the question) whose settings survive a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/machine.h"
#include "frontend/settings.h"
#include "menu/canvas.h"
#include "menu/menu_pages.h"
#include "services/save_state.h"
#include "xvfb_session.h"

namespace {

const std::string kDemo = std::string(VELTO_SOURCE_DIR) + "/demo/demo.nes";

#define NEED_DISPLAY()                                                                                  \
    do {                                                                                                \
        if (!xvfb::have("xvfb-run") || !xvfb::have("xdotool"))                                          \
            GTEST_SKIP() << "xvfb-run or xdotool is not installed: window tests skipped";               \
    } while (0)

struct Folder {
    std::string path;
    Folder() {
        char name[] = "/tmp/velto_menu_XXXXXX";
        path = mkdtemp(name);
        std::filesystem::create_directories(path + "/home");
        std::filesystem::create_directories(path + "/games/Alpha");
        std::filesystem::create_directories(path + "/empty");
        for (const char* g : {"apple.nes", "Banana.nes", "Super Mario Bros.nes"})
            std::filesystem::copy_file(kDemo, path + "/games/" + g);
        std::ofstream(path + "/games/readme.txt") << "not a game";
    }
    ~Folder() {
        std::error_code ec;
        if (!std::getenv("VELTO_KEEP_TEST_FILES")) std::filesystem::remove_all(path, ec);
    }
    xvfb::Picture shot(const std::string& name) const {
        xvfb::Picture p;
        EXPECT_TRUE(xvfb::read_ppm(path + "/" + name + ".ppm", p)) << name;
        return p;
    }
};

// Whether the window shows `text` drawn by the menu font at (x, y) in
// `colour` on `back`, pixel for pixel.
::testing::AssertionResult shows_text(const xvfb::Picture& p, int x, int y, const std::string& text, uint32_t colour,
                                      uint32_t back, bool mnemonic = false) {
    int w = text_width(mnemonic ? text.c_str() : std::string(text.size(), 'x').c_str());
    std::vector<uint32_t> px(static_cast<size_t>(w) * 11, 0xFF000000 | back);
    Canvas c{px.data(), w, 11};
    if (mnemonic)
        draw_text(c, 0, 0, text, 0xFF000000 | colour);
    else
        draw_plain_text(c, 0, 0, text, 0xFF000000 | colour);
    int wrong = 0;
    for (int yy = 0; yy < 11; yy++)
        for (int xx = 0; xx < w; xx++)
            if ((px[static_cast<size_t>(yy) * w + xx] & 0xFFFFFF) != p.at(x + xx, y + yy)) wrong++;
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels differ from \"" << text << "\" at " << x << "," << y;
}

}  // namespace

// The bar over a running game at 768 x 720: its colours and places, the
// hint on the right, and the picture dimmed under it.
TEST(MenuWindow, BarOverTheDimmedGameAt768x720) {
    NEED_DISPLAY();
    Folder f;
    std::string out = xvfb::run(f.path, "start '" + kDemo + "'\nshot game\nxdotool key F11\nshot bar\n"
                                        "xdotool mousemove --window $W 100 10 click 1\nshot display\n"
                                        "xdotool mousemove --window $W 600 600 click 1\nshot closed\n"
                                        "xdotool key F11 Return; sleep 0.5\n"
                                        "echo \"grown=$(xdotool getwindowgeometry $W | grep Geometry)\"\n"
                                        "xdotool key Escape Escape; sleep 0.5\n"
                                        "echo \"back=$(xdotool getwindowgeometry $W | grep Geometry)\"\nfinish\n");
    ASSERT_NE(out.find("exit=0"), std::string::npos) << out;
    xvfb::Picture game = f.shot("game"), bar = f.shot("bar");
    ASSERT_EQ(bar.w, 768);
    ASSERT_EQ(bar.h, 720);
    EXPECT_EQ(bar.at(700, 2), 0x2B2B30u);
    EXPECT_EQ(bar.at(700, 23), 0x5C5C66u);
    EXPECT_EQ(bar.at(5, 2), 0x3C6EA8u);    // the open title's box
    EXPECT_EQ(bar.at(5, 23), 0x5C5C66u);
    EXPECT_TRUE(shows_text(bar, 16, 5, "_Game", 0xF0F0F0, 0x3C6EA8, true));
    EXPECT_TRUE(shows_text(bar, 768 - 10 - 23 * 9, 5, "Esc: back   F11: resume", 0x85858C, 0x2B2B30));
    // The drop-down: the first item highlighted, Reset enabled with a game.
    EXPECT_TRUE(shows_text(bar, 32, 31, "_Load game...", 0xF0F0F0, 0x3C6EA8, true));
    EXPECT_TRUE(shows_text(bar, 32, 88, "_Reset", 0xF0F0F0, 0x34343A, true));
    // Below: the picture under black at alpha 120 keeps 135/255 of each
    // channel. The game cycles its colours until the menu pauses it, so
    // the check is on the brightest channel: near white before, at most
    // 135 after, and not black.
    auto brightest = [](const xvfb::Picture& p) {
        int top = 0;
        for (int y = 400; y < 670; y++)
            for (int x = 300; x < 760; x++)
                for (int shift = 0; shift <= 16; shift += 8) top = std::max(top, static_cast<int>((p.at(x, y) >> shift) & 0xFF));
        return top;
    };
    int before = brightest(game), after = brightest(bar);
    EXPECT_GE(before, 230);
    EXPECT_LE(after, before * 135 / 255 + 2);
    EXPECT_GE(after, before * 135 / 255 - 2);
    // A click on a title opens it; a click outside the menu closes it.
    xvfb::Picture display = f.shot("display"), closed = f.shot("closed");
    EXPECT_EQ(display.at(70, 2), 0x3C6EA8u);
    EXPECT_EQ(display.at(5, 2), 0x2B2B30u);
    EXPECT_TRUE(shows_text(display, 64 + 12, 5, "_Display", 0xF0F0F0, 0x3C6EA8, true));
    EXPECT_NE(closed.at(700, 2), 0x2B2B30u);
    EXPECT_NE(closed.at(700, 23), 0x5C5C66u);
    // A page grows the window to 1440 x 720; closing the menu gives the size back.
    EXPECT_NE(out.find("grown=  Geometry: 1440x720"), std::string::npos) << out;
    EXPECT_NE(out.find("back=  Geometry: 768x720"), std::string::npos) << out;
}

// Without a game the program opens on the game list; Escape leads to the
// bar, where the items that need a game are grey.
TEST(MenuWindow, WithoutAGameTheListOpensAndGameItemsAreGrey) {
    NEED_DISPLAY();
    Folder f;
    std::ofstream(f.path + "/broken.nes") << "not a game at all";
    std::string out = xvfb::run(f.path, "start\nshot list\nxdotool key Escape\nshot bar\nfinish\n"
                                        "start \"$D/broken.nes\"\nshot broken\nfinish\n");
    ASSERT_NE(out.find("exit=0"), std::string::npos) << out;
    xvfb::Picture list = f.shot("list"), bar = f.shot("bar");
    ASSERT_EQ(list.w, 1440);  // the window grew for the page
    ASSERT_EQ(list.h, 720);
    // The empty home folder says so.
    EXPECT_TRUE(shows_text(list, page_x(20), page_y(row_y(5)), "(no .nes / .fds / .raw games or archives here)",
                           0x7F93A6, 0x27272C));
    EXPECT_TRUE(shows_text(list, 32, 700, "All saved.  No game loaded", 0x85858C, 0x27272C));
    EXPECT_TRUE(shows_text(bar, 32, 55, "Random game", 0xF0F0F0, 0x34343A));
    EXPECT_TRUE(shows_text(bar, 32, 88, "_Reset", 0x85858C, 0x34343A, true));
    EXPECT_TRUE(shows_text(bar, 32, 112, "_Power cycle", 0x85858C, 0x34343A, true));
    // A game that does not load says why in the window, over the list.
    xvfb::Picture broken = f.shot("broken");
    std::string why = "load: not an NES / Famicom / Disk System game";
    int w = static_cast<int>(why.size()) * 9 + 32;
    EXPECT_TRUE(shows_text(broken, 12 + (936 - w) / 2 + 16, 720 - 36 - 36 + 10, why, 0xF0F0F0, 0x202024));
    EXPECT_NE(out.find("is not an iNES ROM"), std::string::npos) << out;
}

// The page frame at 1440 x 720 and the list of a folder: rows, counter,
// the search with its counter and its "No matches" line, an empty folder.
TEST(MenuWindow, PageFrameAndGameListRows) {
    NEED_DISPLAY();
    Folder f;
    std::string out = xvfb::run(f.path, "start --dir \"$D/games\"\nshot list\nxdotool type mario\nshot mario\n"
                                        "xdotool key ctrl+u\nxdotool type zzz\nshot none\nfinish\n"
                                        "start --dir \"$D/empty\"\nshot empty\nfinish\n");
    ASSERT_NE(out.find("exit=0"), std::string::npos) << out;
    xvfb::Picture list = f.shot("list");
    ASSERT_EQ(list.w, 1440);
    ASSERT_EQ(list.h, 720);
    // Frame (the clock at the top right is left out).
    EXPECT_EQ(list.at(600, 20), 0x2B2B30u);
    EXPECT_EQ(list.at(600, 40), 0x4A4A52u);
    EXPECT_EQ(list.at(954, 300), 0x202024u);
    EXPECT_EQ(list.at(500, 660), 0x27272Cu);
    EXPECT_EQ(list.at(1200, 650), 0x27272Cu);
    EXPECT_EQ(list.at(975, 200), 0x5C5C66u);
    EXPECT_EQ(list.at(1350, 10), 0x30475Du);
    EXPECT_TRUE(shows_text(list, 16, 13, "Game > Load game", 0x85858C, 0x2B2B30));
    EXPECT_TRUE(shows_text(list, 976, 62, "Live preview", 0x85858C, 0x27272C));
    // Rows: parent (selected), Alpha/, apple.nes, Banana.nes, Super Mario Bros.nes.
    const uint32_t kRows[] = {0x285C80, 0x182B3B, 0x182B3B, 0x182B3B, 0x182B3B, 0x27272C};
    for (int r = 0; r < 6; r++) EXPECT_EQ(list.at(page_x(400), page_y(90 + 19 * r) + 2), kRows[r]) << "row " << r;
    EXPECT_TRUE(shows_text(list, page_x(24), page_y(90 + 3), "../   (parent folder)", 0xF0F0F0, 0x285C80));
    EXPECT_TRUE(shows_text(list, page_x(24), page_y(90 + 19 + 3), "Alpha/", 0xF0F0F0, 0x182B3B));
    EXPECT_TRUE(shows_text(list, page_x(24), page_y(90 + 57 + 3), "Banana.nes", 0xF0F0F0, 0x182B3B));
    EXPECT_TRUE(shows_text(list, page_x(20), page_y(row_y(22)), "1 of 5 entries", 0x85858C, 0x27272C));

    xvfb::Picture mario = f.shot("mario");
    EXPECT_EQ(mario.at(page_x(400), page_y(90 + 19) + 2), 0x285C80u);  // the match is highlighted
    EXPECT_EQ(mario.at(page_x(400), page_y(90 + 38) + 2), 0x27272Cu);
    EXPECT_TRUE(shows_text(mario, page_x(24), page_y(90 + 19 + 3), "Super Mario Bros.nes", 0xF0F0F0, 0x285C80));
    EXPECT_TRUE(shows_text(mario, page_x(20), page_y(row_y(22)), "1 of 4 entries match", 0x85858C, 0x27272C));

    xvfb::Picture none = f.shot("none");
    EXPECT_TRUE(shows_text(none, page_x(20), page_y(row_y(5)),
                           "No matches for \"zzz\"   (Backspace or Esc clears the search)", 0x7F93A6, 0x27272C));
    EXPECT_TRUE(shows_text(none, page_x(20), page_y(row_y(22)), "0 of 4 entries match", 0x85858C, 0x27272C));

    xvfb::Picture empty = f.shot("empty");
    EXPECT_TRUE(shows_text(empty, page_x(20), page_y(row_y(5)), "(no .nes / .fds / .raw games or archives here)",
                           0x7F93A6, 0x27272C));
}

// --random starts a game of the --dir folder; --menu-page opens a page
// once the game runs; --no-menu-grow keeps the window's size.
TEST(MenuWindow, MenuOptionsAct) {
    NEED_DISPLAY();
    Folder f;
    std::filesystem::create_directories(f.path + "/one");
    std::filesystem::copy_file(kDemo, f.path + "/one/only.nes");
    std::string out = xvfb::run(
        f.path, "start --dir \"$D/one\" --random\nsleep 0.5\necho \"title=$(xdotool getwindowname $W)\"\nfinish\n"
                "echo \"dirline=$(grep '^dir' \"$D/v.cfg\")\"\n"
                "start --menu-page controls '" + kDemo + "'\nshot controls\nfinish\n"
                "start --no-menu-grow --menu-page load '" + kDemo + "'\nshot small\nfinish\n"
                "rm -f \"$D/v.cfg\"\nstart games/apple.nes\nxdotool key F11 Return\nshot relative\nfinish\n");
    EXPECT_NE(out.find("title=VeltoNES 1.1 - only.nes"), std::string::npos) << out;
    EXPECT_NE(out.find("dirline=\n"), std::string::npos) << out;  // --dir is not saved
    xvfb::Picture controls = f.shot("controls"), small = f.shot("small");
    EXPECT_EQ(controls.w, 1440);
    EXPECT_TRUE(shows_text(controls, 16, 13, "Input > Controller setup", 0x85858C, 0x2B2B30));
    EXPECT_EQ(small.w, 768);
    EXPECT_EQ(small.h, 720);
    // A game given by a relative path: the list opens on its full folder
    // with the game highlighted and marked as running.
    xvfb::Picture relative = f.shot("relative");
    EXPECT_TRUE(shows_text(relative, page_x(20 + 8 * 6), page_y(row_y(1)), f.path + "/games", 0xF0F0F0, 0x27272C));
    EXPECT_TRUE(shows_text(relative, page_x(20 + 86 * 6), page_y(90 + 38 + 3), "running", 0x85858C, 0x285C80));
}

// A whole session with no command-line option but the settings and saves
// places: the list opens, a typed search and Enter start the game, the
// palette and the volume change, the Quick state is saved and loaded, a
// key is redefined and the quit question closes the program. A restart
// keeps every change and the kept line, and remembers the picked game.
TEST(MenuWindow, AUserSessionWithoutOptionsAndItsSettingsAfterARestart) {
    NEED_DISPLAY();
    Folder f;
    std::filesystem::remove_all(f.path + "/home");
    std::filesystem::create_directory_symlink(f.path + "/games", f.path + "/home");
    // A line kept for a feature this build does not have.
    std::ofstream(f.path + "/v.cfg") << "volume 100\nview 0\nframeskip 0\nfskipamt 1\ndrive-sounds 0 1\n";
    std::string out = xvfb::run(
        f.path,
        "start\n"
        "xdotool type banana; xdotool key Return; sleep 1\n"
        // Display > Palette > the fourth palette.
        "xdotool key F11 Right Down Down Right Down Down Down Return Escape Escape\n"
        // Sound > Volume > 50 %.
        "xdotool key F11 Next Next Right Down Down Return Escape Escape\n"
        // Game > Save state > Quick slot, then Game > Load state > Quick slot.
        "xdotool key F11 Down Down Down Down Right Return; sleep 0.5\n"
        "xdotool key F11 Down Down Down Down Down Right Return; sleep 0.5\n"
        // Input > Controller setup: player 1's Up key becomes W.
        "xdotool key F11 Next Next Next Return; sleep 0.3; xdotool key Return w Escape Escape\n"
        // Game > Quit VeltoNES, then "Quit without saving" on the Or: row.
        "xdotool key F11 End Return; sleep 0.3; xdotool key Up Return\n"
        "wait $pid; echo \"exit=$?\"\n"
        "cp \"$D/v.cfg\" \"$D/first.cfg\"\n"
        "start\nxdotool key Return; sleep 0.8\necho \"title=$(xdotool getwindowname $W)\"\n"
        "xdotool key F11 End Return; sleep 0.3; xdotool key Up Return\nwait $pid\n");
    EXPECT_NE(out.find("exit=0"), std::string::npos) << out;
    EXPECT_NE(out.find("VeltoNES: state saved"), std::string::npos) << out;
    EXPECT_NE(out.find("VeltoNES: state loaded"), std::string::npos) << out;
    EXPECT_TRUE(std::filesystem::exists(f.path + "/saves/states/Banana.st0"));
    std::string first = xvfb::slurp(f.path + "/first.cfg"), last = xvfb::slurp(f.path + "/v.cfg");
    for (const std::string* cfg : {&first, &last}) {
        EXPECT_NE(cfg->find("volume 50\n"), std::string::npos) << *cfg;
        EXPECT_NE(cfg->find("palette 3\n"), std::string::npos) << *cfg;
        EXPECT_NE(cfg->find("drive-sounds 0 1\n"), std::string::npos) << *cfg;
        EXPECT_NE(cfg->find("turbo6 2\n26 81 80 79 "), std::string::npos) << *cfg;
        EXPECT_NE(cfg->find("pick Banana.nes\n"), std::string::npos) << *cfg;
    }
    // The folder as the list had it, stored relative to the program's
    // folder; read back, its links are resolved.
    std::string program_folder = std::filesystem::canonical(VELTO_PROGRAM).parent_path().string() + "/";
    EXPECT_NE(first.find("dir " + stored_folder(f.path + "/home", program_folder) + "\n"), std::string::npos) << first;
    EXPECT_NE(last.find("dir " + stored_folder(f.path + "/games", program_folder) + "\n"), std::string::npos) << last;
    // After the restart the list highlights the game picked last time.
    EXPECT_NE(out.find("title=VeltoNES 1.1 - Banana.nes"), std::string::npos) << out;
}

// The controller picture lights the buttons held on the keyboard.
TEST(MenuWindow, ControllerPictureShowsHeldButtons) {
    NEED_DISPLAY();
    Folder f;
    std::string out = xvfb::run(f.path, "start --menu-page controls '" + kDemo + "'\nxdotool key Tab\nshot idle\n"
                                        "xdotool keydown x\nshot held\nxdotool keyup x\nfinish\n");
    ASSERT_NE(out.find("exit=0"), std::string::npos) << out;
    xvfb::Picture idle = f.shot("idle"), held = f.shot("held");
    int ax = page_x(457), ay = page_y(187), bx = page_x(397);  // the middles of A and B
    EXPECT_EQ(idle.at(ax, ay), 0x101014u);
    EXPECT_EQ(held.at(ax, ay), 0xE04040u);
    EXPECT_EQ(held.at(bx, ay), 0x101014u);
}

namespace {

// A colour laid over another at alpha `a` per channel, as the rewind
// page darkens its lower part.
uint32_t shaded(uint32_t back, uint32_t colour, int a) {
    uint32_t out = 0;
    for (int s = 0; s <= 16; s += 8) {
        int d = static_cast<int>((back >> s) & 0xFF), c = static_cast<int>((colour >> s) & 0xFF);
        out |= static_cast<uint32_t>(d + (c - d) * a / 255) << s;
    }
    return out;
}

// A console RAM byte of a state file the program wrote: the machine record
// follows the header, and its size (header bytes 40-47) must be this
// build's (-1 otherwise).
int state_ram_byte(const std::string& state, int address) {
    if (state.size() < kStateHeaderSize + sizeof(Machine)) return -1;
    uint64_t size = 0;
    for (int k = 7; k >= 0; k--) size = size << 8 | static_cast<uint8_t>(state[40 + k]);
    if (size != sizeof(Machine)) return -1;
    return static_cast<uint8_t>(state[kStateHeaderSize + offsetof(Machine, ram) + address]);
}

}  // namespace

// The save-states page: its texts, a save and a load of the Quick slot
// with their results; the quit question saves and exits 0 on Enter, and
// Cancel goes back to the running game.
TEST(MenuWindow, SaveStatesPageAndTheQuitQuestion) {
    NEED_DISPLAY();
    Folder f;
    std::string out = xvfb::run(
        f.path, "start --menu-page states '" + kDemo + "'\nshot states\n"
                "xdotool key Return; sleep 0.5\nshot saved\n"
                "xdotool key Right Return; sleep 0.5\nshot loaded\n"
                // Closed, then Game > Quit VeltoNES: Enter saves on Quick and quits.
                "xdotool key F11; sleep 0.3; xdotool key F11 End Return\nshot quit\n"
                "xdotool key Return\nwait $pid; echo \"quitexit=$?\"\n"
                // Cancel on the Or: row: the game goes on.
                "start '" + kDemo + "'\nxdotool key F11 End Return; sleep 0.3; xdotool key Up Right Return\n"
                "sleep 0.5\nkill -0 $pid && echo still-running\nshot cancelled\nfinish\n");
    EXPECT_NE(out.find("quitexit=0"), std::string::npos) << out;
    EXPECT_NE(out.find("still-running"), std::string::npos) << out;
    xvfb::Picture states = f.shot("states");
    ASSERT_EQ(states.w, 1440);
    EXPECT_TRUE(shows_text(states, 16, 13, "Game > Save states", 0x85858C, 0x2B2B30));
    EXPECT_TRUE(shows_text(states, page_x(24), page_y(row_y(4)), "Quick", 0xF0F0F0, 0x285C80));
    EXPECT_TRUE(shows_text(states, page_x(24), page_y(row_y(5)), "Slot 1", 0xF0F0F0, 0x182B3B));
    EXPECT_TRUE(shows_text(states, page_x(92), page_y(row_y(4)), "empty", 0x85858C, 0x285C80));
    EXPECT_TRUE(shows_text(states, page_x(20), page_y(row_y(24)),
                           "Up/Down: slot   Left/Right: Save / Load / Delete   Enter/A: do it   Esc/B: back", 0x85858C,
                           0x27272C));
    xvfb::Picture saved = f.shot("saved");
    EXPECT_TRUE(shows_text(saved, page_x(20), page_y(row_y(17)), "Saved.", 0xF0F0F0, 0x27272C));
    EXPECT_FALSE(shows_text(saved, page_x(92), page_y(row_y(4)), "empty", 0x85858C, 0x285C80));
    EXPECT_TRUE(shows_text(f.shot("loaded"), page_x(20), page_y(row_y(17)), "Loaded.", 0xF0F0F0, 0x27272C));
    xvfb::Picture quit = f.shot("quit");
    EXPECT_TRUE(shows_text(quit, 16, 13, "Game > Quit VeltoNES", 0x85858C, 0x2B2B30));
    EXPECT_TRUE(shows_text(quit, page_x(20), page_y(row_y(24)),
                           "Up/Down: slot   Enter/A: save there and quit   Esc/B: back to the game", 0x85858C, 0x27272C));
    EXPECT_TRUE(shows_text(quit, page_x(20), page_y(302), "Or:", 0xF0F0F0, 0x27272C));
    EXPECT_TRUE(shows_text(quit, 976, 482, "Quit VeltoNES", 0xF0F0F0, 0x27272C));
    // The question's save ran before the exit: two saves in all (the
    // page's and the question's).
    size_t saves = 0;
    for (size_t at = out.find("VeltoNES: state saved"); at != std::string::npos;
         at = out.find("VeltoNES: state saved", at + 1))
        saves++;
    EXPECT_EQ(saves, 2u) << out;
    EXPECT_TRUE(std::filesystem::exists(f.path + "/saves/states/demo.st0"));
    // After Cancel the game runs with the menu closed: no page frame.
    EXPECT_NE(f.shot("cancelled").at(600, 20), 0x2B2B30u);
}

// The rewind page: without a rewind buffer it says nothing is recorded;
// with one and a single snapshot (the present) its bar is full.
TEST(MenuWindow, RewindPageEmptyAndWithOneSnapshot) {
    NEED_DISPLAY();
    Folder f;
    std::string out = xvfb::run(f.path, "start --no-rewind --menu-page rewind '" + kDemo + "'\nshot empty\nfinish\n"
                                        "start --menu-page rewind '" + kDemo + "'\nshot one\nxdotool key Return\n"
                                        "sleep 0.3\nshot continued\nfinish\n");
    ASSERT_NE(out.find("exit=0"), std::string::npos) << out;
    uint32_t dark = shaded(0x27272C, 0x101820, 0xE8);
    xvfb::Picture empty = f.shot("empty");
    EXPECT_TRUE(shows_text(empty, 16, 13, "Game > Rewind", 0x85858C, 0x2B2B30));
    EXPECT_TRUE(shows_text(empty, page_x(20), page_y(row_y(21)),
                           "Nothing recorded yet - play for a moment, then come back.", 0xF0F0F0, dark));
    xvfb::Picture one = f.shot("one");
    EXPECT_TRUE(shows_text(one, page_x(20), page_y(row_y(24)),
                           "Left/Right: step   PgUp/PgDn: 5 s   Home/End   click the bar   Enter: continue here",
                           0x85858C, dark));
    EXPECT_EQ(one.at(page_x(610), page_y(413) + 5), 0x285C80u);
    EXPECT_EQ(one.at(page_x(30), page_y(413) + 5), 0x285C80u);
    // Enter continues: the menu closes.
    EXPECT_NE(f.shot("continued").at(600, 20), 0x2B2B30u);
}

// The cheats page: a code typed in (lower case, spaces) is added switched
// on, kept in the game's cheat file, and holds its byte: a state saved
// afterwards has it in RAM.
TEST(MenuWindow, CheatsPageAddsATypedCodeThatTakesEffect) {
    NEED_DISPLAY();
    Folder f;
    std::filesystem::copy_file(std::string(VELTO_SOURCE_DIR) + "/tests/fixtures/cheats/holdtest.nes",
                               f.path + "/holdtest.nes");
    std::string out = xvfb::run(
        f.path, "start --menu-page cheats \"$D/holdtest.nes\"\nshot list\n"
                "xdotool key Down Down Down Return\nxdotool type 'r 0300 05'\nshot typed\nxdotool key Return\n"
                "shot added\n"
                // Play, then Game > Save state > Quick slot.
                "xdotool key F11; sleep 0.5; xdotool key F11 Down Down Down Down Right Return; sleep 0.5\nfinish\n");
    ASSERT_NE(out.find("exit=0"), std::string::npos) << out;
    xvfb::Picture list = f.shot("list");
    EXPECT_TRUE(shows_text(list, 16, 13, "Game > Cheats", 0x85858C, 0x2B2B30));
    EXPECT_TRUE(shows_text(list, page_x(32), page_y(90 + 3), "Master switch", 0xF0F0F0, 0x285C80));
    EXPECT_TRUE(shows_text(list, page_x(32), page_y(90 + 3 * 19 + 3), "Type in a code  >", 0xF0F0F0, 0x182B3B));
    EXPECT_TRUE(shows_text(f.shot("typed"), page_x(380), page_y(90 + 3), "r 0300 05_", 0xF0F0F0, 0x285C80));
    xvfb::Picture added = f.shot("added");
    EXPECT_TRUE(shows_text(added, page_x(20), page_y(row_y(23)), "Cheat added - it is switched on", 0xF0F0F0,
                           0x27272C));
    EXPECT_TRUE(shows_text(added, page_x(32), page_y(90 + 6 * 19 + 3), "[ON ] Code r 0300 05", 0xF0F0F0, 0x285C80));
    EXPECT_TRUE(shows_text(added, page_x(380), page_y(90 + 6 * 19 + 3), "R:0300=05", 0xF0F0F0, 0x285C80));
    EXPECT_NE(xvfb::slurp(f.path + "/saves/cheats/holdtest.cht").find("1 R:0300=05 Code r 0300 05\n"),
              std::string::npos);
    EXPECT_NE(out.find("VeltoNES: state saved"), std::string::npos) << out;
    // The state's RAM holds the cheat's byte (the game itself clears it).
    std::string state = xvfb::slurp(f.path + "/saves/states/holdtest.st0");
    ASSERT_FALSE(state.empty());
    EXPECT_NE(xvfb::slurp(f.path + "/v-cheats.cfg").find("enabled 1\n"), std::string::npos);
    EXPECT_EQ(state_ram_byte(state, 0x300), 0x05);
}
