// What the command line asked for. Choices that a setting also holds are
// kept as overrides (-1 = not given) and put in force for this run only
// after the settings file has been read; the file keeps its own values.
#pragma once
#include <string>
#include <vector>

struct CommandLine {
    std::string game_path;            // the last file name argument

    // Modes that end the program after parsing.
    bool info = false;
    std::string info_path;
    bool test = false;
    std::string test_path;
    int test_frames = 0;
    std::string test_picture;         // the optional OUT.ppm of --test
    std::string dump_frame;           // --dump-frame FILE
    bool nestest = false;
    std::string nestest_path;
    bool cheat_scan = false;
    std::string cheat_scan_folder;

    // Display and sound overrides (-1: not given).
    int fullscreen = -1;              // view mode's full-screen bit
    int stretch = -1;                 // view mode's stretch bit
    int frameskip = -1;               // 0-9
    int volume = -1;                  // 1-200, 0 with --mute
    int warp = -1;                    // 0 off, 1 on, 2 auto
    int disk_lights = -1;             // 0 off, 1 title, 2 screen
    int tape_lights = -1;
    int light_size = -1;              // older size settings: stored, unused
    int disk_light_size = -1;
    int tape_light_size = -1;
    bool no_menu_grow = false;
    int fps = -1;                     // 0 off, 1 screen, 2 title
    int fps_size = -1;
    int underruns = -1;
    int overruns = -1;
    int speed = -1;
    int osd_size = -1;                // 25-400 %
    int gpu = -1;                     // 0 off, 1 on
    int vsync = -1;                   // 0 off, 1 on

    // Picture settings (the video settings' units) and the preset (-1: not given).
    int filter = -1;                  // 0-20
    int scanlines = -1;               // steps of 5 %
    int mask = -1;                    // 0-4
    int curve = -1;                   // steps of 5 %
    int blend = -1;                   // 0-1
    int preset = -1;                  // 0-23
    int smoothing = -1;               // tenths of a pixel
    int glow = -1;                    // steps of 5 %
    int vignette = -1;                // 0-1
    int colour = -1;                  // colour look 0-7
    int brightness = -1;              // 5-200 %
    int contrast = -1;                // 5-200 %

    int palette = -1;                 // 0-9
    int border = -1;                  // 0-2
    int fast_ppu = -1;                // 0 exact, 1 fast
    int run_ahead = -1;               // 0-3
    int game_speed = -1;              // 25-400 %

    // Starting.
    std::string dir;
    bool random = false;
    bool menu = false;
    int menu_page = -1;               // index in the --menu-page word list
    std::vector<std::string> cheats;  // --cheat codes, in order
    int cheats_enabled = -1;          // 0 off, 1 on
    int cheat_minutes = -1;           // 1-10
    int load_state = -1;              // 0-10
    int state_slot = -1;              // 0-10
    int region = -2;                  // -2 not given, -1 auto, 0 NTSC, 1 PAL, 2 Dendy
    int ram_fill = -1;                // 0-255
    bool no_rewind = false;
    bool swap_pads = false;
    int accessory = -1;               // -1 not given, 0 auto, k: device k - 1
    int side = -1;                    // disk side, stored as N - 1
    std::string bios;
    std::string config;
    std::string save_dir;
    std::string log;
};
