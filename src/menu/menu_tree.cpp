// The menu-bar tree and what its items do.
#include <cstdio>

#include "video/video_presets.h"
#include "core/emu_thread.h"
#include "frontend/drive_sound.h"
#include "fds/disk_drive.h"
#include "fds/disk_lights.h"
#include "frontend/settings.h"
#include "input/accessories.h"
#include "menu/menu.h"
#include "menu/menu_pages.h"
#include "video/palette.h"

namespace {

// Every setter and getter below reads and writes the one shared settings object through this.
// Fields with a .value go through change_setting, while the plain flags quit_ask and focus_pause
// are assigned directly.
Settings& S() { return program_settings(); }

// Game.
void open_load_page(Menu& m, int) { menu_open_page(m, PAGE_LOAD_GAME); }
// Tries to start a random game through the game list. The table marks this item KEEP_OPEN, so the
// menu is still up when no game starts; if the load page was left showing, the step below returns
// to the bar instead.
void random_game(Menu& m, int) {
    game_list_start_random(m, true);
    // No game came up: the menu bar stays.
    if (m.open && m.page == PAGE_LOAD_GAME) menu_back_to_bar(m);
}
// Only raises the reset flag in the shared requests, for whatever reads it to act on, then closes
// the menu so the reset plays out over the game. The table marks this item NEEDS_GAME.
void reset_console(Menu& m, int) {
    m.emu->requests.reset.store(true);
    menu_resume(m);
}
// Same pattern as reset_console, but with the power_cycle flag: the cycle itself happens where
// that flag is read, not here.
void power_cycle(Menu& m, int) {
    m.emu->requests.power_cycle.store(true);
    menu_resume(m);
}
// The slot number is the item's arg from SLOTS: 0 for the quick slot and 1 to 10 for the numbered
// ones. It is passed on unchanged together with the save or load kind.
void save_slot(Menu& m, int slot) { menu_state_request(m, slot, STATE_SAVE); }
void load_slot(Menu& m, int slot) { menu_state_request(m, slot, STATE_LOAD); }
void open_states_page(Menu& m, int) { save_states_open(m, false); }
void open_rewind(Menu& m, int) { rewind_open(m); }
void open_cheats(Menu& m, int) { cheats_open(m); }
// Check items hand over a value that is 0 or nonzero. v != 0 turns it into the bool, and quit_ask
// below maps the bool back to 1 or 0 for the tick.
void set_quit_ask(Menu&, int v) { S().quit_ask = v != 0; }
// The drive sound switches are atomics, so any nonzero v is stored as exactly 1. The getters load
// them straight back for the check mark.
void set_disk_sounds(Menu&, int v) { drive_sound_switches().disk.store(v ? 1 : 0); }
int disk_sounds(Menu&) { return drive_sound_switches().disk.load(); }
void set_tape_sounds(Menu&, int v) { drive_sound_switches().tape.store(v ? 1 : 0); }
int tape_sounds(Menu&) { return drive_sound_switches().tape.load(); }
int quit_ask(Menu&) { return S().quit_ask ? 1 : 0; }
void resume(Menu& m, int) { menu_resume(m); }
void quit(Menu& m, int) { quit_request(m); }

// Display.
void set_view(Menu& m, int v) {
    // The setting is recorded first, so the choice is kept even when no window hook is set.
    change_setting(S().view, v);
    // apply_view is an optional hook; without it only the stored setting changes.
    if (m.platform.apply_view) m.platform.apply_view(v);
}
int view(Menu&) { return S().view.value; }
// The palette module steps one at a time; the steps end a command-line choice.
void set_border(Menu&, int v) {
    // border_step only moves one mode forward, so this steps until border_mode equals v. The bound
    // of 3, one step per border choice, ends the loop when v is never reached, for instance for a
    // value outside 0 to 2.
    for (int k = 0; k < 3 && palette_state().border_mode != v; k++) border_step(1);
}
int border(Menu&) { return palette_state().border_mode; }
void set_palette(Menu&, int v) {
    // Same stepping as set_border, bounded by kPaletteCount steps, so at most one pass over the
    // palettes is made before it gives up on an index that never comes.
    for (int k = 0; k < kPaletteCount && palette_state().palette_index != v; k++) palette_step(1);
}
int palette(Menu&) { return palette_state().palette_index; }
void set_focus_pause(Menu&, int v) { S().focus_pause = v != 0; }
void set_bezel(Menu&, int v) { video_presets().bezel_enabled = v != 0; }
int bezel(Menu&) { return video_presets().bezel_enabled ? 1 : 0; }
int focus_pause(Menu&) { return S().focus_pause ? 1 : 0; }
void set_frameskip(Menu& m, int v) {
    // Saved for later runs, then posted to the emulator requests as an int8_t. The radios only
    // pass 0 to 9, which fits.
    change_setting(S().frameskip, v);
    m.emu->requests.frame_skip_request.store(static_cast<int8_t>(v));
}
int frameskip(Menu&) { return S().frameskip.value; }
// On-screen info: the choices are 0 off, 1 on the screen, 2 in the title;
// the lights number screen and title the other way round.
int light_choice(int mode) { return mode == 1 ? 2 : mode == 2 ? 1 : 0; }
// The four info setters store the menu choice 0, 1 or 2 as it is; only the disk and tape lights
// below go through light_choice.
void set_fps(Menu&, int v) { change_setting(S().fps, v); }
int fps(Menu&) { return S().fps.value; }
void set_underruns(Menu&, int v) { change_setting(S().osd_underruns, v); }
int underruns(Menu&) { return S().osd_underruns.value; }
void set_overruns(Menu&, int v) { change_setting(S().osd_overruns, v); }
int overruns(Menu&) { return S().osd_overruns.value; }
void set_speed_info(Menu&, int v) { change_setting(S().osd_speed, v); }
int speed_info(Menu&) { return S().osd_speed.value; }
// The lights store screen and title swapped. Choice 1 (on the screen) is saved as 2, choice 2 (in
// the title bar) is saved as 1, and 0 stays 0.
void set_disk_light(Menu&, int v) { change_setting(S().disk_lights, light_choice(v)); }
// light_choice is its own inverse, so the same call turns the stored value back into the menu's
// numbering: a stored 2 reads as choice 1.
int disk_light(Menu&) { return light_choice(S().disk_lights.value); }
void set_tape_light(Menu&, int v) { change_setting(S().tape_lights, light_choice(v)); }
int tape_light(Menu&) { return light_choice(S().tape_lights.value); }
// The radio's arg is the percentage itself (50 to 300), stored as it is.
void set_osd_size(Menu&, int v) { change_setting(S().osd_size, v); }
int osd_size(Menu&) { return S().osd_size.value; }

// Sound.
void set_volume(Menu& m, int v) {
    // Stored before the optional hook runs, as in set_view. The arg is the percentage from the
    // radios, 10 to 200.
    change_setting(S().volume, v);
    if (m.platform.apply_volume) m.platform.apply_volume(v);
}
int volume(Menu&) { return S().volume.value; }

// Disk System.
void put_disk_side(Menu& m, int side) {
    // The side index is ORed with 0x80. Choosing Disk 2 side B (arg 3) stores 0x83, and side 0
    // still gives a nonzero 0x80. The menu then closes so the swap shows over the game.
    disk_side_request().store(static_cast<uint8_t>(0x80 | side));
    menu_resume(m);
}
// The radio tick follows the side the drive status reports, not the value last requested through
// put_disk_side.
int disk_side(Menu&) { return disk_status().side_in_drive.load(); }
void open_disk_tape(Menu& m, int) { menu_open_page(m, PAGE_DISK_TAPE); }

// Input.
void open_controls(Menu& m, int) { menu_open_page(m, PAGE_CONTROLS); }
void open_video_filters(Menu& m, int) { menu_open_page(m, PAGE_VIDEO_FILTERS); }

// Emulation.
void set_exact(Menu& m, int v) {
    // Arg 0 is the Exact radio and 1 the Fast one. The value is saved in fast_ppu and posted as
    // the fast_ppu request.
    change_setting(S().fast_ppu, v);
    m.emu->requests.fast_ppu_request.store(static_cast<int8_t>(v));
}
int ppu_mode(Menu&) { return S().fast_ppu.value; }
void set_run_ahead(Menu& m, int v) {
    // Saved, then posted as the run-ahead request; the radios give 0 to 3 frames.
    change_setting(S().run_ahead, v);
    m.emu->requests.run_ahead_request.store(static_cast<int8_t>(v));
}
int run_ahead(Menu&) { return S().run_ahead.value; }
void set_speed(Menu& m, int v) {
    // Saved, then set_game_speed hands the percentage (50 to 300) to the requests.
    change_setting(S().game_speed, v);
    set_game_speed(m.emu->requests, v);
}
int speed(Menu&) { return S().game_speed.value; }
void set_warp(Menu& m, int v) {
    // 0 is off, 1 is on and 2 is the automatic mode. The value is saved and posted as a uint8_t.
    change_setting(S().warp, v);
    m.emu->requests.warp_mode.store(static_cast<uint8_t>(v));
}
int warp(Menu&) { return S().warp.value; }
// The table flags this item PRESS_TWICE and KEEP_OPEN; the reset itself is done by
// reset_all_settings.
void reset_all(Menu& m, int) { reset_all_settings(m); }

// NAMED items have no label of their own. The item's arg, here the palette index 0 to 9, is passed
// to its names function.
const char* palette_label(int i) { return palette_name(i); }
const char* accessory_label(int i) {
    static const char* const kNames[] = {
        "Standard controllers", "Zapper light gun", "Four Score (4 players)", "Famicom 4-player adapter",
        "Arkanoid paddle (NES)", "Arkanoid paddle (Famicom)", "Power Pad", "Family Trainer mat",
        "Family BASIC keyboard", "Hyper Shot (Konami)", "Oeka Kids tablet", "Exciting Boxing bag",
        "Pachinko controller", "Party Tap", "Jissen Mahjong pad", "Hyper Shot (Bandai gun)", "Turbo File (ASCII)",
        "Hori Track", "Famicom 3D System", "NES Advantage / Max", "Power Glove / U-Force", "R.O.B. (robot)",
        "LaserScope"};
    // Valid choices are 1 to 23, in the order of kNames, so choice 3 gives "Four Score (4
    // players)". Choice 0 is the Auto row, which has its own label in the table; 0 and any other
    // value outside the range give an empty string.
    return (i >= 1 && i <= 23) ? kNames[i - 1] : "";
}
// The manual choice, lasting until the next game (0 Auto).
int accessory(Menu& m) { return m.emu ? m.emu->input.acc.manual : 0; }
void set_accessory(Menu& m, int choice) {
    // Ignored without an emulator, or for a choice outside 0 to 23, which is the range the radios
    // offer.
    if (!m.emu || choice < 0 || choice > 23) return;
    m.emu->input.acc.manual = choice;
    // plug_in runs after the manual choice is stored, so the input setup is redone with the new
    // choice.
    plug_in(m.emu->input);
}
void open_accessory_page(Menu& m, int) { menu_open_page(m, PAGE_ACCESSORY_NOTES); }

// Every macro fills a MenuItem in the same field order: kind, flags, arg, label, name function,
// action, state getter and help text. SUB opens a submenu whose items follow it in the flat table.
#define SUB(f, label, help) {MENU_SUBMENU, f, 0, label, nullptr, nullptr, nullptr, help}
// END closes the innermost open SUB. The tree's nesting exists only through this pairing of SUB
// and END in the flat array.
#define END {MENU_END, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr}
#define SEP {MENU_SEPARATOR, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr}
// ACT carries the arg its action is given and has no state getter.
#define ACT(f, label, action, arg, help) {MENU_ACTION, f, arg, label, nullptr, action, nullptr, help}
#define RADIO(f, arg, label, action, state, help) {MENU_RADIO, f, arg, label, nullptr, action, state, help}
// NAMED is a RADIO with the NAME_TABLE flag added and no label or help; its name comes from
// names(arg). The ORed flags are cast back to uint8_t.
#define NAMED(f, arg, names, action, state) {MENU_RADIO, static_cast<uint8_t>((f) | NAME_TABLE), arg, nullptr, names, action, state, nullptr}
// CHECK items carry arg 0 and pair an on/off setter with a getter that returns 1 or 0, as quit_ask
// and bezel do.
#define CHECK(f, label, action, state, help) {MENU_CHECK, f, 0, label, nullptr, action, state, help}

// Saving or loading closes the menu: the result shows over the game.
#define SLOTS(action)                                                                                     \
    ACT(0, "Quick slot", action, 0, nullptr), SEP, ACT(0, "Slot 1", action, 1, nullptr),                    \
        ACT(0, "Slot 2", action, 2, nullptr), ACT(0, "Slot 3", action, 3, nullptr),                         \
        ACT(0, "Slot 4", action, 4, nullptr), ACT(0, "Slot 5", action, 5, nullptr),                         \
        ACT(0, "Slot 6", action, 6, nullptr), ACT(0, "Slot 7", action, 7, nullptr),                         \
        ACT(0, "Slot 8", action, 8, nullptr), ACT(0, "Slot 9", action, 9, nullptr),                         \
        ACT(0, "Slot 10", action, 10, nullptr)

// Args 0, 1 and 2 use the menu's numbering, which light_choice converts for the disk and tape
// lights.
#define INFO_CHOICES(set, get) RADIO(0, 0, "Off", set, get, nullptr), RADIO(0, 1, "On the screen", set, get, nullptr), \
        RADIO(0, 2, "In the title bar", set, get, nullptr)

// Shared help for the two stretched views, which carry NOT_WITH_BEZEL.
const char kBezelHelp[] = "Not with a bezel: the picture keeps the TV shape in the bezel's screen.";

// The whole menu as one flat array. Each top-level SUB is a menu-bar title, followed by its items
// and nested SUB blocks, each ended by END. Item flags such as NEEDS_GAME, DISK_ONLY,
// EXISTING_SIDE, KEEP_OPEN and PRESS_TWICE go in the second field.
const MenuItem kItems[] = {
    SUB(0, "_Game", nullptr),
        ACT(0, "_Load game...", open_load_page, 0,
            "Pick a game from a folder: the game list with search, folders and a picture of each game."),
        ACT(KEEP_OPEN, "Random game", random_game, 0, "Start a random game from the folder the last game came from."),
        SEP,
        ACT(NEEDS_GAME, "_Reset", reset_console, 0, "Press the console's Reset button."),
        ACT(NEEDS_GAME, "_Power cycle", power_cycle, 0,
            "Switch the console off and on again: the game starts from the beginning with its memory cleared."),
        SEP,
        SUB(NEEDS_GAME, "_Save state",
            "Save the whole game as it is now into a slot; Load state brings it back exactly."),
            SLOTS(save_slot),
        END,
        SUB(NEEDS_GAME, "L_oad state",
            "Go back to a saved moment of this game. The Save states page shows what each slot holds."),
            SLOTS(load_slot),
        END,
        ACT(NEEDS_GAME, "Save states...", open_states_page, 0,
            "All slots with their date and a picture: save, load or delete them."),
        CHECK(0, "As_k to save on quit", set_quit_ask, quit_ask,
              "When you close VeltoNES while a game runs, it first asks whether to save a state, and in which slot."),
        ACT(NEEDS_GAME, "Re_wind...", open_rewind, 0,
            "Step back through the last minutes of play and carry on from any moment."),
        SEP,
        SUB(DISK_ONLY, "_Disk side",
            "Disk System games: put another disk side into the drive, as you would when the game asks for it."),
            RADIO(EXISTING_SIDE, 0, "Disk 1 side A", put_disk_side, disk_side, nullptr),
            RADIO(EXISTING_SIDE, 1, "Disk 1 side B", put_disk_side, disk_side, nullptr),
            RADIO(EXISTING_SIDE, 2, "Disk 2 side A", put_disk_side, disk_side, nullptr),
            RADIO(EXISTING_SIDE, 3, "Disk 2 side B", put_disk_side, disk_side, nullptr),
            RADIO(EXISTING_SIDE, 4, "Disk 3 side A", put_disk_side, disk_side, nullptr),
            RADIO(EXISTING_SIDE, 5, "Disk 3 side B", put_disk_side, disk_side, nullptr),
            RADIO(EXISTING_SIDE, 6, "Disk 4 side A", put_disk_side, disk_side, nullptr),
            RADIO(EXISTING_SIDE, 7, "Disk 4 side B", put_disk_side, disk_side, nullptr),
            RADIO(EXISTING_SIDE, 8, "Disk 5 side A", put_disk_side, disk_side, nullptr),
            RADIO(EXISTING_SIDE, 9, "Disk 5 side B", put_disk_side, disk_side, nullptr),
            RADIO(EXISTING_SIDE, 10, "Disk 6 side A", put_disk_side, disk_side, nullptr),
            RADIO(EXISTING_SIDE, 11, "Disk 6 side B", put_disk_side, disk_side, nullptr),
        END,
        ACT(0, "Disk and _tape...", open_disk_tape, 0,
            "Disk System disks, the Family BASIC data recorder (cassette) and their lights."),
        ACT(NEEDS_GAME, "_Cheats...", open_cheats, 0, "Game Genie, Pro Action Replay and RAM cheats for this game."),
        SEP,
        ACT(0, "Resume (F11)", resume, 0, "Close the menu and carry on playing."),
        ACT(0, "_Quit VeltoNES", quit, 0, "Save everything and close the program."),
    END,
    SUB(0, "_Display", nullptr),
        SUB(0, "_View",
            "Window or full screen, and whether the picture keeps the TV's shape or fills the space."),
            RADIO(0, 0, "Window, TV shape", set_view, view, nullptr),
            RADIO(NOT_WITH_BEZEL, 1, "Window, stretched", set_view, view, kBezelHelp),
            RADIO(0, 2, "Full screen, TV shape", set_view, view, nullptr),
            RADIO(NOT_WITH_BEZEL, 3, "Full screen, stretched", set_view, view, kBezelHelp),
        END,
        SUB(0, "_Border",
            "How much of the picture's edge shows: all 256 x 240 pixels, or only what a TV of the time showed."),
            RADIO(0, 0, "Full (256 x 240)", set_border, border, nullptr),
            RADIO(0, 1, "Thin (TV area + 4 pixels)", set_border, border, nullptr),
            RADIO(0, 2, "None (TV area)", set_border, border, nullptr),
        END,
        SUB(0, "_Palette",
            "The colours the console's picture is turned into. Each is a measured or popular NES palette."),
            NAMED(PALETTE_ENTRY, 0, palette_label, set_palette, palette),
            NAMED(PALETTE_ENTRY, 1, palette_label, set_palette, palette),
            NAMED(PALETTE_ENTRY, 2, palette_label, set_palette, palette),
            NAMED(PALETTE_ENTRY, 3, palette_label, set_palette, palette),
            NAMED(PALETTE_ENTRY, 4, palette_label, set_palette, palette),
            NAMED(PALETTE_ENTRY, 5, palette_label, set_palette, palette),
            NAMED(PALETTE_ENTRY, 6, palette_label, set_palette, palette),
            NAMED(PALETTE_ENTRY, 7, palette_label, set_palette, palette),
            NAMED(PALETTE_ENTRY, 8, palette_label, set_palette, palette),
            NAMED(PALETTE_ENTRY, 9, palette_label, set_palette, palette),
        END,
        ACT(0, "Video _filters...", open_video_filters, 0,
            "Scalers, NTSC signal, scanlines, shadow mask, curved screen, glow and colour, drawn on the graphics card."),
        SEP,
        SUB(0, "_On-screen info",
            "What the program shows over the picture or in the window title while you play: speed, sound trouble, the disk drive and the cassette."),
            SUB(0, "_FPS (frames per second)",
                "How many frames the console runs each second: 60.1 for an American or Japanese console at full speed, 50 for a European one."),
                INFO_CHOICES(set_fps, fps),
            END,
            SUB(0, "Audio _underruns (UR)",
                "UR: how often the sound ran dry since the program started: each one is a short crackle, when the computer was too busy to keep up."),
                INFO_CHOICES(set_underruns, underruns),
            END,
            SUB(0, "Audio o_verruns (OR)",
                "OR: how often the sound buffer was full and sound was thrown away since the program started, when the emulator ran ahead of the sound card."),
                INFO_CHOICES(set_overruns, overruns),
            END,
            SUB(0, "Running s_peed (SP)",
                "SP: how fast the emulator is running, in percent of the real console's speed: 100 % is full speed, more in fast forward, less when the computer cannot keep up."),
                INFO_CHOICES(set_speed_info, speed_info),
            END,
            SUB(0, "_Disk drive (floppy)",
                "Disk System games: a drive light (red while reading), the disk side in the drive and a bar with where the head is on the disk."),
                INFO_CHOICES(set_disk_light, disk_light),
            END,
            SUB(0, "_Tape (cassette)",
                "Family BASIC data recorder: a light (green playing, red recording), the time on the tape and a bar with how far it has got."),
                INFO_CHOICES(set_tape_light, tape_light),
            END,
            SEP,
            SUB(0, "Overlay _size", "How big the on-screen info is. 100 % grows with the window."),
                RADIO(0, 50, "50 %", set_osd_size, osd_size, nullptr), RADIO(0, 75, "75 %", set_osd_size, osd_size, nullptr),
                RADIO(0, 100, "100 %", set_osd_size, osd_size, nullptr), RADIO(0, 125, "125 %", set_osd_size, osd_size, nullptr),
                RADIO(0, 150, "150 %", set_osd_size, osd_size, nullptr), RADIO(0, 200, "200 %", set_osd_size, osd_size, nullptr),
                RADIO(0, 300, "300 %", set_osd_size, osd_size, nullptr),
            END,
        END,
        CHECK(0, "Be_zel", set_bezel, bezel,
              "A frame round the picture: bezels/<preset>-bezel.png in the program's folder, for the Video filters preset in use (e.g. bezels/CRT TV-bezel.png). The picture keeps its TV shape in the frame's screen."),
        CHECK(0, "P_ause when not focused", set_focus_pause, focus_pause,
              "Pause the game (and its sound) while another window has the focus; it carries on when you come back."),
        SUB(0, "Frame s_kip",
            "Leave out frames to save time on a slow computer. The game itself still runs at full speed."),
            RADIO(0, 0, "Off", set_frameskip, frameskip, nullptr), SEP,
            RADIO(0, 1, "1 frame", set_frameskip, frameskip, nullptr),
            RADIO(0, 2, "2 frames", set_frameskip, frameskip, nullptr),
            RADIO(0, 3, "3 frames", set_frameskip, frameskip, nullptr),
            RADIO(0, 4, "4 frames", set_frameskip, frameskip, nullptr),
            RADIO(0, 5, "5 frames", set_frameskip, frameskip, nullptr),
            RADIO(0, 6, "6 frames", set_frameskip, frameskip, nullptr),
            RADIO(0, 7, "7 frames", set_frameskip, frameskip, nullptr),
            RADIO(0, 8, "8 frames", set_frameskip, frameskip, nullptr),
            RADIO(0, 9, "9 frames", set_frameskip, frameskip, nullptr),
        END,
    END,
    SUB(0, "_Sound", nullptr),
        SUB(0, "_Volume", "How loud the game plays. 100 % is the console's own level."),
            RADIO(0, 10, "10 %", set_volume, volume, nullptr), RADIO(0, 25, "25 %", set_volume, volume, nullptr),
            RADIO(0, 50, "50 %", set_volume, volume, nullptr), RADIO(0, 75, "75 %", set_volume, volume, nullptr),
            RADIO(0, 100, "100 %", set_volume, volume, nullptr), RADIO(0, 125, "125 %", set_volume, volume, nullptr),
            RADIO(0, 150, "150 %", set_volume, volume, nullptr), RADIO(0, 175, "175 %", set_volume, volume, nullptr),
            RADIO(0, 200, "200 %", set_volume, volume, nullptr),
        END,
        SEP,
        CHECK(0, "_Disk drive sounds", set_disk_sounds, disk_sounds,
              "Disk System games: the drive's motor spinning up and humming, the head reading, the clunk as it goes back to the start of the disk, disks going in and out."),
        CHECK(0, "_Tape recorder sounds", set_tape_sounds, tape_sounds,
              "Family BASIC data recorder: the cassette motor and tape hiss while it plays or records, and the clunk of the Play, Record and Stop keys."),
    END,
    SUB(0, "_Input", nullptr),
        ACT(0, "_Controller setup...", open_controls, 0,
            "Choose the keys and controller buttons for each player, with a live test picture."),
        SUB(0, "_Accessory",
            "What is plugged into the console besides the controllers. Auto picks it for the game."),
            RADIO(0, 0, "Auto (per game)", set_accessory, accessory, nullptr), SEP,
            NAMED(0, 1, accessory_label, set_accessory, accessory), NAMED(0, 2, accessory_label, set_accessory, accessory),
            NAMED(0, 3, accessory_label, set_accessory, accessory), NAMED(0, 4, accessory_label, set_accessory, accessory),
            NAMED(0, 5, accessory_label, set_accessory, accessory), NAMED(0, 6, accessory_label, set_accessory, accessory),
            NAMED(0, 7, accessory_label, set_accessory, accessory), NAMED(0, 8, accessory_label, set_accessory, accessory),
            NAMED(0, 9, accessory_label, set_accessory, accessory), NAMED(0, 10, accessory_label, set_accessory, accessory),
            NAMED(0, 11, accessory_label, set_accessory, accessory), NAMED(0, 12, accessory_label, set_accessory, accessory),
            NAMED(0, 13, accessory_label, set_accessory, accessory), NAMED(0, 14, accessory_label, set_accessory, accessory),
            NAMED(0, 15, accessory_label, set_accessory, accessory), NAMED(0, 16, accessory_label, set_accessory, accessory),
            NAMED(0, 17, accessory_label, set_accessory, accessory), NAMED(0, 18, accessory_label, set_accessory, accessory),
            NAMED(0, 19, accessory_label, set_accessory, accessory), NAMED(0, 20, accessory_label, set_accessory, accessory),
            NAMED(0, 21, accessory_label, set_accessory, accessory), NAMED(0, 22, accessory_label, set_accessory, accessory),
            NAMED(0, 23, accessory_label, set_accessory, accessory),
        END,
        ACT(0, "Accessory _notes...", open_accessory_page, 0, "How each accessory is played with the keyboard, mouse and controllers."),
    END,
    SUB(0, "_Emulation", nullptr),
        RADIO(0, 0, "_Exact", set_exact, ppu_mode, "The picture chip run dot by dot, as the console does it. Right for every game."),
        RADIO(0, 1, "_Fast", set_exact, ppu_mode,
              "Each picture line drawn in one go: a third to half less CPU. Effects in the middle of a line (some status bars) may show a line late."),
        SEP,
        SUB(0, "_Run-ahead",
            "Shows each frame 1-3 frames early: the game answers a button that much sooner. Each frame is emulated 2-4 times."),
            RADIO(0, 0, "Off", set_run_ahead, run_ahead, nullptr),
            RADIO(0, 1, "1 frame", set_run_ahead, run_ahead, nullptr),
            RADIO(0, 2, "2 frames", set_run_ahead, run_ahead, nullptr),
            RADIO(0, 3, "3 frames", set_run_ahead, run_ahead, nullptr),
        END,
        SUB(0, "_Speed",
            "How fast the game runs, with its sound: 200 % is twice as fast. The sound's pitch follows the speed."),
            RADIO(0, 50, "50 %", set_speed, speed, nullptr), RADIO(0, 75, "75 %", set_speed, speed, nullptr),
            RADIO(0, 100, "100 % (normal)", set_speed, speed, nullptr),
            RADIO(0, 125, "125 %", set_speed, speed, nullptr), RADIO(0, 150, "150 %", set_speed, speed, nullptr),
            RADIO(0, 200, "200 %", set_speed, speed, nullptr), RADIO(0, 250, "250 %", set_speed, speed, nullptr),
            RADIO(0, 300, "300 %", set_speed, speed, nullptr),
        END,
        SUB(0, "_Warp (fast forward)",
            "Run the game as fast as the computer can. Auto does it only while a Disk System game loads."),
            RADIO(0, 0, "Off", set_warp, warp, nullptr), RADIO(0, 1, "On (no sound)", set_warp, warp, nullptr),
            RADIO(0, 2, "Auto (Disk System loading)", set_warp, warp, nullptr),
        END,
        SEP,
        ACT(PRESS_TWICE | KEEP_OPEN, "Reset all settings", reset_all, 0,
            "Picture, sound, controls, filters and on-screen info back to how they came. Press it twice."),
    END,
};

}  // namespace

// The count is the array's full length, taken at compile time, so separators and END markers count
// as entries too.
const MenuItem* menu_items(int* count) {
    *count = static_cast<int>(sizeof kItems / sizeof kItems[0]);
    return kItems;
}
