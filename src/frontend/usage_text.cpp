// The text --help prints.
#include "frontend/cmdline.h"

// The whole help text as one raw string literal, so every option line appears exactly as laid out
// here, with no escape sequences; the USAGE delimiter lets the text hold quotes, parentheses and
// backslashes freely. The text starts directly at "usage:" and ends with the newline after its
// last line, because a raw literal keeps every character between its delimiters. Being a const
// char array, its size is fixed at compile time and includes the closing NUL.
const char kUsageText[] = R"USAGE(usage: veltones [options] [game.nes | game.fds | game.raw | archive]

Information
  -h, --help              this help
  -V, --version           program version
      --list-mappers      supported cartridge boards (mapper numbers)
  -i, --info FILE         show what a game file is (board, sizes, region, CRC) and exit

Display and sound (this session only; the menu settings stay as saved)
  -f, --fullscreen        full screen
  -w, --window            in a window
      --stretch           fill the screen / window
      --aspect            keep the 8:7 pixel aspect
      --frameskip N       frame skip: leave out N frames after each one shown
                          (0 = off, 1-9)
      --volume N          volume 1-200 % (--mute for silence)
      --warp W            off, on (as fast as possible) or auto (fast while the
                          Disk System loads; default)
  -m, --mute              no sound
      --vsync on|off      present in step with the monitor (on: default)
      --gpu on|off        on (default): draw and filter the picture on the GPU
                          (OpenGL 3.3); off: the CPU filters (also used by
                          themselves when the GPU path cannot start)
      --filter F          sharp, smooth, sharp-smooth, scale2x (epx), scale3x,
                          scale4x, eagle, 2xsai, super2xsai, supereagle,
                          hq2x, hq3x, hq4x, 2xbr, 3xbr, 4xbr, superxbr,
                          saa5050, ntsc, svideo or rf
      --preset P          off, scanlines, crt, commodore, pal, arcade, cabinet, pvm,
                          svideo, rf, portable, shadowmask, bw, green,
                          amber, lcd, teletext,
                          projector, hd, painted, soft, flickerfree,
                          vivid or night
      --scanlines S       0 to 100 (% darker, steps of 5), off, light (25),
                          medium (50) or dark (75)
      --smoothing S       0.1 to 2.0 pixels of horizontal blur (PAL smear), off,
                          soft (0.5) or strong (1.0)
      --mask M            off, grille, slot, shadow or lcd
      --glow G            5 to 100 (%), off, light (30) or strong (60)
      --curve C           0 to 100 (% curved, steps of 5), off, low (20),
                          medium (40) or high (70); on = medium
      --vignette on|off   darker corners
      --blend on|off      mix each frame with the one before (no flicker)
      --colour C          normal, greyscale, green, amber, sepia, white
                          (paper-white), warm or cool (also --color)
      --palette P         the NES colours: 0-9, or 2c02 (default), vivid, sony,
                          smooth, pvm, classic, unsaturated, wavebeam, pal
                          or rgb
      --border B          full (all 256 x 240 lines, the default), thin (the
                          area a TV showed and a thin strip round it) or none
                          (only what a TV showed: the overscan cropped)
      --fast-ppu          fast mode: each line drawn in one go (1.5-2 times
                          faster; effects in the middle of a line show from
                          the next line on). --exact-ppu: the exact way
      --run-ahead N       0 (default) - 3: show each frame N frames early (less
                          delay between a button and the picture; each frame
                          is emulated N + 1 times)
      --game-speed N      25-400 % (default 100): how fast the game runs, with
                          its sound (pitch follows); 200 = twice as fast
      --brightness N      5-200 %
      --contrast N        5-200 %
      --lights L          disk and tape lights: off, title (window title) or
                          screen (a line of the info panel; also: window)
      --disk-lights L     only the Disk System drive lights (off, title, screen)
      --tape-lights L     only the Data Recorder lights (off, title, screen)
      --fps F             frames per second: off, screen (info panel, top left
                          of the picture) or title (window title)
      --underruns U       audio underrun count (UR): off, screen or title
                          (default)
      --overruns O        audio overrun count (OR): off (default), screen or
                          title
      --speed S           running speed in % of the console's (SP): off
                          (default), screen or title
      --osd-size N        size of the on-screen info panel, 25-400 % (100: the
                          default, grows with the window)
      --light-size N, --disk-light-size N, --tape-light-size N, --fps-size N
                          older size settings, still accepted (unused)
      --no-menu-grow      keep the window size when the F11 menu opens (the
                          menu is scaled down to fit instead)

Starting
  -d, --dir FOLDER        open the game list in FOLDER
  -r, --random            start a random game from the game list folder
      --menu              open the F11 menu once the game has started
      --menu-page P       ... on a page: tree, load, disk, accessories, controls,
                          filters, states, rewind, cheats, or a group of the
                          home page: display, sound or system
  -s, --state N           load save state N (0 = Quick, 1-10) after starting
      --load-state N      the same as --state
      --state-slot N      the slot the save / load state keys use (0-10)
      --region R          timing: auto, ntsc, pal or dendy
      --machine M         the console: auto (from the game), nes or famicom
                          (NTSC 2C02), pal (PAL NES, 2C07) or dendy
                          (Dendy famiclone); same as --region
      --accessory A       plug in: auto, pad, zapper, fourscore, hori, arkanoid,
                          arkanoid-fc, powerpad, trainer, keyboard, hypershot,
                          oekakids, boxing, pachinko, partytap, mahjong,
                          bandai-gun, turbofile, horitrack, 3d, advantage,
                          powerglove, rob, laserscope
      --ram-fill N        power-on RAM value 0-255 (0x.. hex allowed)
      --no-rewind         do not record rewind history (saves ~130 MB)
      --swap-pads         the first controller found is player 2, the second
                          player 1 (Controller setup: Swap controller ports)

Famicom Disk System
      --side N            start with disk side N in the drive (1 = disk 1 side A,
                          2 = side B, 3 = disk 2 side A ...)
      --bios FILE         Disk System BIOS (instead of disksys.rom)
      --make-blank-disk FILE  write an empty, formatted 2-sided disk image
                          (.fds) to FILE and exit

Cheats (Menu > Game > Cheats; saves/cheats/<game>.cht)
      --cheat CODE        switch this code on for the game started (ours,
                          Game Genie, AAAA:VV); more than one allowed
      --cheats on|off     the cheat engine's master switch
      --cheat-scan FOLDER deep search every game in FOLDER (no window) and
                          add what it finds to each game's cheat file
      --cheat-minutes N   deep search play time per game, 1-10 (default 2)

Files
  -c, --config FILE       settings file (instead of veltones.cfg)
      --save-dir FOLDER   battery saves, disk saves and save states go here
      --log FILE          errors and warnings go to FILE (default errors.log
                          next to the program; emptied when a game starts)

Testing (no window)
      --test FILE FRAMES [OUT.ppm]  run FRAMES frames, report, save the last frame
      --dump-frame FILE   --test: save the last frame as a PPM picture
      --nestest FILE      run the nestest CPU log test
      --autostart         --test: press Start every 2 s
      --autostart-a       --test: press Start and A in turn
      --audio-dump FILE   --test: write the sound (raw 16-bit mono 48 kHz)
      --trace-frame N     --test: print a CPU trace of frame N
      --jam-trace         --test: print the last instructions if the CPU jams

See COMMANDS.md for details.
)USAGE";
