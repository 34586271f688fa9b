// The menu in the program's window: SDL events in, the bar, pages and
// notices out through the window's present hooks.
#pragma once
#include <SDL.h>

struct Emulator;
struct CommandLine;

// Start-up, after the game of the command line was tried: hooks, the game
// list's folder, and the menu a start without a game (or --menu,
// --menu-page, --random) asks for.
void menu_start(Emulator& e, const CommandLine& cl, bool game_loaded);
// The menu's hooks into the window (start-up and screenshots).
void menu_attach(Emulator& e);
// The screenshot run (VELTO_SHOT_MENU, VELTO_SHOT_PAGE, VELTO_SHOT_CTLPIC):
// the menu bar, with selectable item n - 2 highlighted for a value n of 2
// or more, a page, or the controller picture.
void menu_for_screenshot(Emulator& e);
// An event for the menu (F11, guide button, keys and mouse while open,
// quit, file drop). True when the menu took it.
bool menu_handle_event(Emulator& e, const SDL_Event& ev);
// Once per main-loop pass: the list's load watch and pad navigation (the
// main loop hands notices and save-state results to the menu).
void menu_main_pass();
// The game changed (a load finished): the list's idea of the running game.
void menu_game_changed(Emulator& e);
// The program is to end (a quit without the question, or its answer).
bool menu_wants_quit();
bool menu_is_open();
