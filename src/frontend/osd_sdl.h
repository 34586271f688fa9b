// The on-screen info in the program's window: the title's figures and the
// panel, built on every present (window_sdl.cpp calls osd_present).
#pragma once
#include <string>

#include "frontend/osd.h"

struct AudioRing;
struct FrameHandoff;

// The counters the figures read (start-up).
void osd_attach(FrameHandoff& handoff, AudioRing& ring);
// The title without the figures (the game's name, a notice). The next
// present (or title update) sets the window title again.
void osd_set_base_title(const std::string& title);
// Whether the panel may be drawn: not while a menu page is open (the title
// keeps updating).
void osd_set_panel_allowed(bool allowed);
// Where the lights' state comes from: called once per present to fill the
// drive's and the recorder's state. Without a source both lights stay dark.
void osd_set_lights_source(void (*fill)(OsdLights& lights));
// The modes in force, from the settings.
OsdModes osd_modes_in_force();
// Sets the window title from the base title and the figures when it changed.
void osd_update_title();
// Per present, before the menu's overlay: measures, sets the title and
// draws the panel. `picture` is the picture's visible rectangle.
void osd_present(int out_w, int out_h, const Rect& picture, int region);
// Releases the panel's texture (before the renderer is destroyed).
void osd_close();
