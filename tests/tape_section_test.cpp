// The data recorder's part of the Disk & tape page, and the tape light's
// texts and settings file.
#include <gtest/gtest.h>


#include "fds/tape.h"
#include "frontend/paths.h"
#include "frontend/tape_lights.h"
#include "input/accessories.h"
#include "menu/tape_section.h"
#include "ines_file.h"

namespace {

// Builds a view in which the section is shown, because a game is loaded and the keyboard is
// plugged in. It defaults to a stopped, empty tape, and its game name becomes the tape file name
// in the help text.
TapeView keyboard_view(uint8_t mode = TAPE_STOPPED, uint32_t position = 0, uint32_t length = 0) {
    TapeView v;
    v.game_loaded = true;
    v.keyboard_plugged = true;
    v.mode = mode;
    v.position = position;
    v.length = length;
    v.game_name = "Family BASIC (Japan)";
    return v;
}

// Keeps only the texts of rows of one kind, in their original order, so index 0 is the first row
// of that kind.
std::vector<std::string> texts(const std::vector<TapeRow>& rows, TapeRowKind kind) {
    std::vector<std::string> out;
    for (const TapeRow& r : rows)
        if (r.kind == kind) out.push_back(r.text);
    return out;
}

}  // namespace

TEST(TapeSection, AbsentWithoutTheKeyboardAndNothingIsSent) {
    TapeView v = keyboard_view();
    v.keyboard_plugged = false;
    TapeSectionState s;
    // With no keyboard the section has no rows, and a press returns command 0, so nothing reaches
    // the tape.
    EXPECT_TRUE(tape_section_rows(v, s).empty());
    EXPECT_EQ(tape_section_press(s, TAPE_BUTTON_PLAY, v).command, 0);
}

TEST(TapeSection, ButtonsStatusAndHelp) {
    TapeSectionState s;
    const uint32_t sec = kTapeCyclesPerSecond;
    // A position of 12 s on a 90 s tape should read 0:12 of 1:30, with minutes and seconds derived
    // from cycles through kTapeCyclesPerSecond.
    auto rows = tape_section_rows(keyboard_view(TAPE_STOPPED, 12 * sec, 90 * sec), s);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].text, "DATA RECORDER  -  the cassette for the Family BASIC keyboard");
    EXPECT_EQ(texts(rows, TAPE_ROW_BUTTON),
              (std::vector<std::string>{"Play", "Record", "Stop", "Rewind", "To the end", "New blank tape"}));
    EXPECT_EQ(texts(rows, TAPE_ROW_STATUS), std::vector<std::string>{"Stopped at 0:12 of 1:30"});
    auto help = texts(rows, TAPE_ROW_HELP);
    ASSERT_EQ(help.size(), 3u);
    // The last help line names the tape file, built from the saves folder and the game name.
    EXPECT_EQ(help[2], "(also the Tape play/pause action in Controller setup). Tape: saves/Family BASIC (Japan).tape");

    struct Case {
        uint8_t mode;
        uint32_t position, length;
        const char* status;
        const char* first_button;
    };
    // Playing at 95 s on a 90 s tape shows 1:35 of 1:35, so the shown length is never below the
    // position. Recording onto length 0 does the same. Both at zero adds "(empty tape)". The first
    // button reads Pause while the tape moves.
    for (const Case& k : {Case{TAPE_PLAYING, 95 * sec, 90 * sec, "Playing 1:35 of 1:35", "Pause"},
                          Case{TAPE_RECORDING, 3 * sec, 0, "Recording 0:03 of 0:03", "Pause"},
                          Case{TAPE_STOPPED, 0, 0, "Stopped at 0:00 of 0:00 (empty tape)", "Play"}}) {
        auto r = tape_section_rows(keyboard_view(k.mode, k.position, k.length), s);
        EXPECT_EQ(texts(r, TAPE_ROW_STATUS)[0], k.status);
        EXPECT_EQ(texts(r, TAPE_ROW_BUTTON)[0], k.first_button);
    }
}

TEST(TapeSection, PressesSendTheCommandsAndNewTapeNeedsASecondPress) {
    TapeSectionState s;
    TapeView stopped = keyboard_view();
    struct Case {
        int button;
        uint8_t mode;
        uint8_t command;
        bool back;
    };
    // Only starting Play from stopped, and Record, return to the game. Pausing, Stop, Rewind and
    // To the end keep the menu open.
    for (const Case& k : {Case{TAPE_BUTTON_PLAY, TAPE_STOPPED, TAPE_CMD_PLAY_PAUSE, true},
                          Case{TAPE_BUTTON_PLAY, TAPE_PLAYING, TAPE_CMD_PLAY_PAUSE, false},   // Pause stays
                          Case{TAPE_BUTTON_RECORD, TAPE_STOPPED, TAPE_CMD_RECORD, true},
                          Case{TAPE_BUTTON_STOP, TAPE_PLAYING, TAPE_CMD_STOP, false},
                          Case{TAPE_BUTTON_REWIND, TAPE_STOPPED, TAPE_CMD_REWIND, false},
                          Case{TAPE_BUTTON_TO_END, TAPE_STOPPED, TAPE_CMD_TO_END, false}}) {
        TapePress p = tape_section_press(s, k.button, keyboard_view(k.mode));
        EXPECT_EQ(p.command, k.command) << k.button;
        EXPECT_EQ(p.back_to_game, k.back) << k.button;
    }
    // The first New press only arms the shared state s. It sends command 0 and relabels the sixth
    // button, and only the second press sends TAPE_CMD_NEW and disarms.
    EXPECT_EQ(tape_section_press(s, TAPE_BUTTON_NEW, stopped).command, 0);
    EXPECT_EQ(texts(tape_section_rows(stopped, s), TAPE_ROW_BUTTON)[5], "Sure? again");
    EXPECT_EQ(tape_section_press(s, TAPE_BUTTON_NEW, stopped).command, TAPE_CMD_NEW);
    EXPECT_FALSE(s.new_armed);
    // Another button in between disarms it.
    tape_section_press(s, TAPE_BUTTON_NEW, stopped);
    tape_section_press(s, TAPE_BUTTON_STOP, stopped);
    EXPECT_EQ(tape_section_press(s, TAPE_BUTTON_NEW, stopped).command, 0);
    // Without a game Play does not leave the menu.
    TapeView no_game = stopped;
    no_game.game_loaded = false;
    // Play from stopped normally returns to the game, but with no game loaded there is nothing to
    // return to.
    EXPECT_FALSE(tape_section_press(s, TAPE_BUTTON_PLAY, no_game).back_to_game);
}

TEST(TapeLights, ShownWithTheKeyboardAndItsTexts) {
    EXPECT_TRUE(tape_light_shown(true, ACC_KEYBOARD));
    EXPECT_FALSE(tape_light_shown(true, ACC_PAD));
    EXPECT_FALSE(tape_light_shown(false, ACC_KEYBOARD));
    const uint32_t sec = kTapeCyclesPerSecond;
    // The boolean selects between two wordings: a double space with a capitalised mode, or a colon
    // with a lower-case mode. Recording on a 0-length tape reports the position as the length.
    EXPECT_EQ(tape_light_text(TAPE_PLAYING, 12 * sec, 90 * sec, false), "Tape  Playing 0:12 / 1:30");
    EXPECT_EQ(tape_light_text(TAPE_RECORDING, 61 * sec, 0, true), "Tape: recording 1:01 / 1:01");
    EXPECT_EQ(tape_light_text(TAPE_STOPPED, 0, 0, true), "Tape: stopped 0:00 / 0:00");
    // Each of the three modes maps to its own colour value.
    EXPECT_EQ(tape_light_colour(TAPE_STOPPED), 0x143A18u);
    EXPECT_EQ(tape_light_colour(TAPE_PLAYING), 0x30FF40u);
    EXPECT_EQ(tape_light_colour(TAPE_RECORDING), 0xFF3020u);
}

TEST(TapeLights, PageStepsWrapTheModeClampTheSizeAndEndAOneRunChoice) {
    // Both settings start at their saved values, 2 and 40, with no one-run override.
    // override_setting then puts mode at 1 for this run only.
    OverridableSetting mode{2, 2, false}, size{40, 40, false};
    override_setting(mode, 1);   // --tape-lights title: this run only
    // A change on the page ends the one-run choice and is saved.
    tape_light_step_mode(mode, 1);
    EXPECT_FALSE(mode.overridden);
    EXPECT_STREQ(tape_light_mode_name(mode.value), "On screen");
    // Stepping forward from On screen gives Off, and stepping back from Off returns to value 2.
    tape_light_step_mode(mode, 1);
    EXPECT_STREQ(tape_light_mode_name(mode.value), "Off");
    tape_light_step_mode(mode, -1);
    EXPECT_EQ(mode.value, 2);
    // Thirty steps of 5 from 40 would reach 190, but the size stops at 100. Thirty steps of -5
    // from there stop at 5 rather than going to -50.
    for (int i = 0; i < 30; i++) tape_light_step_size(size, 5);
    EXPECT_EQ(size.value, 100);
    for (int i = 0; i < 30; i++) tape_light_step_size(size, -5);
    EXPECT_EQ(size.value, 5);
}
