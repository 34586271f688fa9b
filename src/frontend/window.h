// The program's window: SDL window, renderer and textures, view modes,
// presentation of the game picture, and the audio device that drains the
// sample ring. Main thread only (the audio callback runs on SDL's thread).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct FrameHandoff;
struct AudioRing;
struct SDL_Window;
struct RenderTexture;

struct WindowConfig {
    bool vsync = true;
};

// Creates window, renderer and textures; prints the renderer line, or
// "VeltoNES: SDL error: %s" and returns false.
bool open_window(const WindowConfig& config);
void close_window();
bool window_is_open();

// Two bits: VIEW_STRETCH, VIEW_FULLSCREEN.
void set_view_mode(int mode);
int view_mode();
void set_window_title_text(const std::string& title);
void set_window_size(int w, int h);

// Takes the newest published frame (if any) and draws it. Returns true when
// a new frame was shown. `region` selects the border rectangle.
bool present(FrameHandoff& handoff, int region);
// Draws a given picture; with `read_back`, the window's pixels are read
// into rgb (before the buffers are swapped) as rows of R, G, B bytes.
void present_picture(const uint16_t* cells, int region, std::vector<uint8_t>* read_back, int* w, int* h);

// The menu's part of every present (menu_sdl.cpp).
struct PresentHooks {
    // A page shows the picture in its preview box: that box in window
    // pixels, filled whole. False: the picture takes its usual place.
    bool (*picture_area)(int out_w, int out_h, int* x, int* y, int* w, int* h) = nullptr;
    // Draws the menu or a notice over the picture, before the frame is shown.
    void (*overlay)(RenderTexture* canvas, int out_w, int out_h) = nullptr;
};
void set_present_hooks(const PresentHooks& hooks);
// Where the aim cross goes (picture pixels), asked at every present; false
// while no cross is to be shown.
using AimSource = bool (*)(int* x, int* y);
void set_aim_source(AimSource source);
SDL_Window* window_handle();
// The canvas texture's size: wide enough for the menu bar's canvas.
constexpr int kCanvasTextureW = 2048;
constexpr int kCanvasTextureH = 1440;

// 48 kHz mono 16-bit device draining `ring`. Prints its line; false (and
// pacing by the clock) when no device could be opened.
bool open_audio(AudioRing& ring);
void close_audio();
void set_audio_volume(int percent);

// The picture rectangle of the last presented frame in window coordinates
// (where mouse positions are given); false before any frame.
bool picture_rect_in_window(int& x, int& y, int& w, int& h);
