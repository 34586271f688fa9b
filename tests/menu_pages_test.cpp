// The menu's own pages without a window: the save-states page and its quit
// question, the rewind page's time bar and requests, and the cheats pages
// (typing a code, a cheat's page, the RAM search through the emulation
// thread's steps, the deep search's request).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/emu_thread.h"
#include "core/region.h"
#include "frontend/paths.h"
#include "frontend/settings.h"
#include "ines_file.h"
#include "menu/canvas.h"
#include "menu/menu.h"
#include "menu/menu_keys.h"
#include "menu/menu_pages.h"
#include "services/cheat_deep_search.h"
#include "services/cheat_search.h"
#include "services/cheats.h"
#include "services/save_state.h"
#include "xvfb_session.h"

namespace {

using xvfb::slurp;

const std::string kGame = std::string(VELTO_SOURCE_DIR) + "/tests/fixtures/cheats/holdtest.nes";

class MenuPagesTest : public testing::Test {
protected:
    TempDir dir;
    std::string saved_saves = save_dir();
    std::string saved_settings = settings_path();
    Settings saved = program_settings();
    std::unique_ptr<Emulator> e = make_emulator();
    Menu m;

    void SetUp() override {
        ASSERT_TRUE(set_save_dir(dir.path));
        set_settings_path(dir.file("v.cfg"));
        program_settings() = Settings{};
        m.emu = e.get();
        m.write_settings = [] { return true; };
    }
    void TearDown() override {
        set_save_dir(saved_saves);
        set_settings_path(saved_settings);
        program_settings() = saved;
    }
    // The test game, loaded on this thread (no emulation thread runs).
    void load_game() {
        cheats_take_command_line(cheat_engine(), {}, -1, -1);
        ASSERT_TRUE(emu_load_game(*e, kGame.c_str()));
        e->requests.paused.store(true);
    }
    void keys(std::initializer_list<int> scancodes) {
        for (int sc : scancodes) menu_key(m, sc, 0, false);
    }
    void type(const std::string& text) {
        for (char ch : text) {
            int sc = ch == ' '                  ? SC_SPACE
                     : ch == '0'                ? SC_0
                     : ch >= '1' && ch <= '9'   ? SC_1 + ch - '1'
                     : ch >= 'a' && ch <= 'z'   ? SC_A + ch - 'a'
                     : ch == '='                ? SC_EQUALS
                                                : SC_SEMICOLON;  // ':' with Shift
            menu_key(m, sc, ch == ':' ? MOD_SHIFT : 0, false);
        }
    }
    // One turn of the emulation thread's loop: the requests are served.
    void serve() { emu_thread_turn(*e, false); }
};

}  // namespace

// Delete arms on the first press and deletes on the second on the same
// slot; moving to another slot or column in between disarms it.
TEST_F(MenuPagesTest, SaveStatesDeleteNeedsTwoPressesOnTheSameSlot) {
    load_game();
    ASSERT_TRUE(save_state(e->console, *e->game, 3));
    ASSERT_TRUE(save_state(e->console, *e->game, 4));
    save_states_open(m, false);
    ASSERT_EQ(m.page, PAGE_SAVE_STATES);
    keys({SC_DOWN, SC_DOWN, SC_DOWN, SC_LEFT});  // slot 3, Delete (wrapping left from Save)
    ASSERT_EQ(m.states.slot_row, 3);
    ASSERT_EQ(m.states.column, 2);
    std::vector<uint32_t> px(1440 * 720);
    Canvas c{px.data(), 1440, 720};
    draw_menu_page(m, c);
    EXPECT_GT(m.states.times[3], 0);
    EXPECT_EQ(m.states.times[5], 0);
    keys({SC_RETURN});
    EXPECT_TRUE(m.states.delete_armed);
    keys({SC_DOWN, SC_RETURN});  // another slot: armed afresh, nothing deleted
    EXPECT_TRUE(m.states.delete_armed);
    EXPECT_GT(peek_state(*e->game, 4), 0);
    keys({SC_UP});
    EXPECT_FALSE(m.states.delete_armed);
    keys({SC_RETURN, SC_LEFT, SC_RIGHT, SC_RETURN});  // the column moved away and back
    EXPECT_TRUE(m.states.delete_armed);
    EXPECT_GT(peek_state(*e->game, 3), 0);
    keys({SC_RETURN});
    EXPECT_EQ(m.states.result, 4);
    EXPECT_EQ(peek_state(*e->game, 3), 0);
    EXPECT_EQ(m.states.times[3], 0);
    EXPECT_GT(peek_state(*e->game, 4), 0);
    // A load sent from the page shows its result there; the menu stays.
    keys({SC_DOWN, SC_LEFT});
    keys({SC_RETURN});
    EXPECT_EQ(e->requests.state_request.load(), STATE_LOAD);
    EXPECT_EQ(e->requests.state_slot.load(), 4);
    serve();
    menu_state_result(m, e->requests.state_result.exchange(STATE_RESULT_NONE));
    EXPECT_TRUE(m.open);
    EXPECT_EQ(m.states.result, 2);
}

// The quit question: it starts on the slot of the last request, Up from the
// first slot reaches "Or:", Cancel resumes without saving, a failed save
// keeps the question with the failure, "Quit without saving" quits.
TEST_F(MenuPagesTest, QuitQuestionRowsAndChoices) {
    load_game();
    e->requests.state_slot.store(7);
    quit_request(m);
    ASSERT_TRUE(m.states.quit_mode);
    EXPECT_EQ(m.states.slot_row, 7);
    keys({SC_LEFT});  // only Save in quit mode
    EXPECT_EQ(m.states.column, 0);
    m.states.slot_row = 0;
    keys({SC_UP});
    EXPECT_EQ(m.states.slot_row, 11);
    keys({SC_RIGHT, SC_RETURN});
    EXPECT_FALSE(m.open);
    EXPECT_FALSE(m.quit);
    EXPECT_EQ(e->requests.state_request.load(), STATE_NONE);

    quit_request(m);
    keys({SC_DOWN, SC_RETURN});  // slot 8: saved there
    EXPECT_EQ(e->requests.state_request.load(), STATE_SAVE);
    EXPECT_EQ(e->requests.state_slot.load(), 8);
    e->requests.state_request.store(STATE_NONE);
    menu_state_result(m, STATE_FAILED);
    EXPECT_FALSE(m.quit);
    EXPECT_TRUE(m.open);
    EXPECT_EQ(m.states.result, 3);
    keys({SC_DOWN, SC_DOWN, SC_DOWN, SC_RETURN});  // "Or:" row, Quit without saving
    EXPECT_EQ(m.states.slot_row, 11);
    EXPECT_TRUE(m.quit);
    EXPECT_EQ(e->requests.state_request.load(), STATE_NONE);

    // A slot of 11 or more from the command line starts the question on Quick.
    m.quit = false;
    menu_resume(m);
    e->requests.state_slot.store(11);
    quit_request(m);
    EXPECT_EQ(m.states.slot_row, 0);
}

// The rewind page: keys move the chosen moment within the history and ask
// the emulation thread to show it; Home then Enter continues from the
// oldest; Escape goes back to the present; closing the menu continues.
TEST_F(MenuPagesTest, RewindPageMovesContinuesAndGoesBack) {
    load_game();
    ASSERT_TRUE(rewind_allocate(e->rewind, 60));
    EmulatorRequests& r = e->requests;
    for (int i = 0; i < 50; i++) rewind_push(e->rewind, e->console);
    rewind_open(m);
    ASSERT_EQ(m.page, PAGE_REWIND);
    EXPECT_TRUE(r.take_snapshot_now.exchange(false));
    keys({SC_PAGEUP});  // 100 back from the present: the oldest of 50
    EXPECT_EQ(m.rewind.position, 49);
    EXPECT_TRUE(r.show_position.exchange(false));
    EXPECT_EQ(r.shown_position.load(), 49);
    keys({SC_LEFT});  // no further back than the oldest: nothing to show
    EXPECT_EQ(m.rewind.position, 49);
    EXPECT_FALSE(r.show_position.load());
    keys({SC_END, SC_RIGHT});
    EXPECT_EQ(m.rewind.position, 0);
    keys({SC_LEFT, SC_LEFT, SC_PAGEDOWN});
    EXPECT_EQ(m.rewind.position, 0);
    keys({SC_HOME, SC_RETURN});
    EXPECT_TRUE(r.continue_from_position.exchange(false));
    EXPECT_EQ(r.continue_position.load(), 49);
    EXPECT_FALSE(m.open);
    // Served: the oldest moment becomes the newest and the game runs.
    r.continue_from_position.store(true);
    serve();
    EXPECT_EQ(e->rewind.count, 1);
    EXPECT_EQ(e->rewind.shown_count.load(), 1);

    for (int i = 0; i < 9; i++) rewind_push(e->rewind, e->console);
    rewind_open(m);
    keys({SC_LEFT, SC_LEFT, SC_ESCAPE});
    EXPECT_TRUE(r.back_to_present.exchange(false));
    EXPECT_FALSE(r.continue_from_position.load());
    EXPECT_TRUE(m.open);
    EXPECT_EQ(m.page, PAGE_NONE);

    rewind_open(m);
    keys({SC_LEFT, SC_LEFT, SC_LEFT});
    menu_toggle(m);  // F11 on the page: the game carries on from there
    EXPECT_TRUE(r.continue_from_position.exchange(false));
    EXPECT_EQ(r.continue_position.load(), 3);
}

// The bar is filled up to the chosen moment; a history of one snapshot is
// all "now" and draws a full bar; an empty history draws no bar (and says
// so), and Enter then only resumes.
TEST_F(MenuPagesTest, RewindBarWithOneSnapshotOrNone) {
    load_game();
    ASSERT_TRUE(rewind_allocate(e->rewind, 60));
    std::vector<uint32_t> px(1440 * 720);
    Canvas c{px.data(), 1440, 720};
    // Inside the bar near its right end, and near its left end.
    auto right = [&] { return px[static_cast<size_t>(page_y(413) + 5) * 1440 + page_x(20 + 590)]; };
    auto left = [&] { return px[static_cast<size_t>(page_y(413) + 5) * 1440 + page_x(20 + 10)]; };
    rewind_open(m);
    draw_menu_page(m, c);
    EXPECT_NE(right(), kColourSelected);
    EXPECT_NE(left(), kColourSelected);
    keys({SC_HOME, SC_LEFT});
    EXPECT_EQ(m.rewind.position, 0);
    keys({SC_RETURN});
    EXPECT_FALSE(e->requests.continue_from_position.load());
    EXPECT_FALSE(m.open);

    rewind_push(e->rewind, e->console);
    rewind_open(m);
    draw_menu_page(m, c);
    EXPECT_EQ(right(), kColourSelected);
    for (int i = 0; i < 10; i++) rewind_push(e->rewind, e->console);
    keys({SC_HOME});
    draw_menu_page(m, c);
    EXPECT_EQ(right(), kColourRow);
    EXPECT_EQ(left(), kColourRow);
    keys({SC_END});
    draw_menu_page(m, c);
    EXPECT_EQ(right(), kColourSelected);

    char text[16];
    rewind_time_text(1199, REGION_NTSC, text, sizeof text);
    EXPECT_STREQ(text, "59.8");
    rewind_time_text(1199, REGION_PAL, text, sizeof text);
    EXPECT_STREQ(text, "71.9");
    rewind_time_text(1, REGION_NTSC, text, sizeof text);
    EXPECT_STREQ(text, "0.0");
}

// "Type in a code": a typed code (lower case and spaces) is added switched
// on and kept in the cheat file; a bad code is refused with the message,
// and a full list is refused before typing. On the cheat's page the value
// steps with wrap-around and the code follows; Delete removes it.
TEST_F(MenuPagesTest, CheatsTypeInACodeAndEditIt) {
    load_game();
    CheatEngine& engine = cheat_engine();
    cheats_open(m);
    ASSERT_EQ(m.page, PAGE_CHEATS);
    keys({SC_DOWN, SC_DOWN, SC_DOWN, SC_RETURN});
    ASSERT_EQ(m.cheats.sub, CHEATS_TYPE);
    type("r 2000 05");
    keys({SC_RETURN});
    EXPECT_EQ(m.cheats.status, "That code is not valid (see the help line for the formats)");
    EXPECT_EQ(copy_cheat_list(engine).count, 0);
    for (int i = 0; i < 7; i++) keys({SC_BACKSPACE});
    type("0300 05");
    keys({SC_RETURN});
    EXPECT_EQ(m.cheats.status, "Cheat added - it is switched on");
    EXPECT_EQ(m.cheats.sub, CHEATS_LIST);
    CheatList list = copy_cheat_list(engine);
    ASSERT_EQ(list.count, 1);
    EXPECT_STREQ(list.items[0].code, "R:0300=05");
    EXPECT_STREQ(list.items[0].name, "Code r 0300 05");
    EXPECT_EQ(list.items[0].enabled, 1);
    std::string file = dir.file("cheats/holdtest.cht");
    EXPECT_NE(slurp(file).find("1 R:0300=05 Code r 0300 05\n"), std::string::npos) << slurp(file);
    // The RAM hold acts before every frame (the game clears the byte in
    // its first frame, at reset, and never again).
    e->requests.paused.store(false);
    serve();
    serve();
    EXPECT_EQ(e->console.m.ram[0x300], 0x05);

    // The new cheat's row is highlighted: Left switches it off, Enter opens it.
    keys({SC_LEFT});
    EXPECT_EQ(copy_cheat_list(engine).items[0].enabled, 0);
    keys({SC_RETURN});
    ASSERT_EQ(m.cheats.sub, CHEATS_ONE);
    keys({SC_DOWN, SC_DOWN, SC_DOWN, SC_RIGHT});  // Value + 1
    EXPECT_STREQ(copy_cheat_list(engine).items[0].code, "R:0300=06");
    keys({SC_PAGEDOWN});  // - 16 wraps within 8 bits
    EXPECT_STREQ(copy_cheat_list(engine).items[0].code, "R:0300=F6");
    keys({SC_UP});  // Code: typed and parsed on Enter
    for (int i = 0; i < 9; i++) keys({SC_BACKSPACE});
    type("sxiopo");
    keys({SC_RETURN});
    EXPECT_EQ(m.cheats.status, "Code changed");
    EXPECT_STREQ(copy_cheat_list(engine).items[0].code, "P:91D9=AD");
    EXPECT_STREQ(copy_cheat_list(engine).items[0].name, "Code r 0300 05");
    keys({SC_DOWN, SC_DOWN, SC_RETURN});
    EXPECT_EQ(m.cheats.status, "Cheat deleted");
    EXPECT_EQ(copy_cheat_list(engine).count, 0);
    EXPECT_EQ(m.cheats.sub, CHEATS_LIST);

    // A full list: typing a code is refused at once.
    for (int i = 0; i < kMaxCheats; i++) ASSERT_GE(add_cheat(engine, "R:0300=01", "", false), 0);
    m.cheats.row = 3;
    keys({SC_RETURN});
    EXPECT_EQ(m.cheats.status, "The cheat list is full (128)");
    EXPECT_EQ(m.cheats.sub, CHEATS_LIST);
    // Del on a cheat's row removes it.
    m.cheats.row = 6;
    keys({SC_DELETE});
    EXPECT_EQ(copy_cheat_list(engine).count, kMaxCheats - 1);
    // Every action but the switch and Back needs a game.
    e->requests.game_running.store(false);
    m.cheats.row = 1;
    keys({SC_RETURN});
    EXPECT_EQ(m.cheats.status, "Start a game first");
}

// The RAM search from its page: each step runs on the emulation thread;
// a byte that changed is the one candidate left, listed with its values,
// undo brings every candidate back, and Enter on the result makes a cheat
// and opens its page.
TEST_F(MenuPagesTest, CheatSearchPageStepsThroughTheEmulationThread) {
    load_game();
    cheats_open(m);
    keys({SC_DOWN, SC_RETURN});
    ASSERT_EQ(m.cheats.sub, CHEATS_SEARCH);
    serve();
    keys({SC_RETURN});  // Start a new search
    EXPECT_EQ(e->requests.search_request.load(), SEARCH_OP_START);
    serve();
    EXPECT_EQ(e->requests.search_request.load(), -1);
    uint32_t all = cheat_search().remaining;
    EXPECT_EQ(all, 2048u + 8192u);
    e->console.m.ram[0x123] = static_cast<uint8_t>(e->console.m.ram[0x123] + 77);
    uint8_t now = e->console.m.ram[0x123];
    m.cheats.row = 3 + KEEP_CHANGED;
    keys({SC_RETURN});
    serve();
    EXPECT_EQ(cheat_search().remaining, 1u);
    EXPECT_EQ(cheat_search_rows(m), 14 + 1 + 1);
    EXPECT_EQ(cheat_search().result_now[0], now);
    m.cheats.row = 13;  // Undo
    keys({SC_RETURN});
    serve();
    EXPECT_EQ(cheat_search().remaining, all);
    // Changed, then equal to the typed value.
    m.cheats.row = 3 + KEEP_CHANGED;
    keys({SC_RETURN});
    serve();
    m.cheats.row = 2;
    for (char d : std::to_string(now)) keys({d == '0' ? SC_0 : SC_1 + d - '1'});
    EXPECT_EQ(m.cheats.search_value, now);
    m.cheats.row = 3 + KEEP_EQUAL;
    keys({SC_RETURN});
    serve();
    ASSERT_EQ(cheat_search().result_count, 1);
    m.cheats.row = 14;
    keys({SC_RETURN});
    EXPECT_EQ(m.cheats.sub, CHEATS_ONE);
    EXPECT_EQ(m.cheats.status, "Cheat added - it is switched on");
    CheatList list = copy_cheat_list(cheat_engine());
    ASSERT_EQ(list.count, 1);
    char code[16];
    std::snprintf(code, sizeof code, "R:0123=%02X", now);
    EXPECT_STREQ(list.items[0].code, code);
    EXPECT_STREQ(list.items[0].name, "Found by cheat search");
    // 16 bits: the search starts again with two-byte values.
    keys({SC_ESCAPE});
    m.cheats.row = 1;
    keys({SC_RETURN});
    serve();
    m.cheats.row = 1;
    keys({SC_RIGHT});
    serve();
    EXPECT_EQ(cheat_search().search_size, 2);
    EXPECT_EQ(cheat_search().remaining, all);
}

// The deep search page: the play time wraps within 1-10 minutes and is
// written to the engine settings; Enter on Run asks the emulation thread,
// and once the search has ended the list shows its outcome.
TEST_F(MenuPagesTest, DeepSearchPageAsksForTheSearchAndSetsThePlayTime) {
    load_game();
    cheats_open(m);
    keys({SC_DOWN, SC_DOWN, SC_RETURN});
    ASSERT_EQ(m.cheats.sub, CHEATS_DEEP);
    set_deep_minutes(cheat_engine(), 10);
    keys({SC_DOWN, SC_RIGHT});
    EXPECT_EQ(cheat_engine().deep_minutes, 1);
    EXPECT_NE(slurp(dir.file("v-cheats.cfg")).find("deep_minutes 1\n"), std::string::npos);
    keys({SC_LEFT});
    EXPECT_EQ(cheat_engine().deep_minutes, 10);
    keys({SC_RIGHT, SC_UP, SC_RETURN});  // 1 minute, then Run
    EXPECT_TRUE(e->requests.deep_search.load());
    // Served: the search plays, finds nothing on this game (no counters),
    // and the page goes back to the list with the outcome.
    serve();
    EXPECT_FALSE(e->requests.deep_search.load());
    EXPECT_EQ(deep_search_state().deep_state.load(), 2);
    std::vector<uint32_t> px(1440 * 720);
    Canvas c{px.data(), 1440, 720};
    draw_menu_page(m, c);
    EXPECT_EQ(m.cheats.sub, CHEATS_LIST);
    EXPECT_EQ(m.cheats.status,
              "DEEP SEARCH FINISHED - nothing new found (start it while playing a level, not on a title)");
}

// Clicks on the save-states page: a button acts on its row; a click beside
// the buttons only selects; rows are clamped (to "Or:" in quit mode).
TEST_F(MenuPagesTest, SaveStatesClicksSelectAndAct) {
    load_game();
    ASSERT_TRUE(save_state(e->console, *e->game, 2));
    save_states_open(m, false);
    auto click = [&](int lx, int ly) { menu_mouse(m, MOUSE_DOWN, page_x(lx) + 1, page_y(ly) + 1, MOUSE_LEFT); };
    int slot2 = 17 + 19 * 6 - 3;
    click(470, slot2);  // Load on slot 2
    EXPECT_EQ(m.states.slot_row, 2);
    EXPECT_EQ(e->requests.state_request.load(), STATE_LOAD);
    EXPECT_EQ(e->requests.state_slot.load(), 2);
    e->requests.state_request.store(STATE_NONE);
    click(550, slot2);  // Delete: armed, then done
    EXPECT_TRUE(m.states.delete_armed);
    EXPECT_GT(peek_state(*e->game, 2), 0);
    click(550, slot2);
    EXPECT_EQ(peek_state(*e->game, 2), 0);
    click(100, 17 + 19 * 16);  // below the slots: the last one, selected only
    EXPECT_EQ(m.states.slot_row, 10);
    EXPECT_EQ(e->requests.state_request.load(), STATE_NONE);
    menu_resume(m);
    quit_request(m);
    click(100, 17 + 19 * 16);
    EXPECT_EQ(m.states.slot_row, 11);
    click(560, 299);  // Cancel
    EXPECT_FALSE(m.open);
    EXPECT_FALSE(m.quit);
}
