// The key numbers the menu acts on: the host library's scancodes (USB HID
// usage numbers), kept here so the menu logic builds without it.
#pragma once

enum MenuScancode : int {
    SC_A = 4, SC_F = 9, SC_R = 21, SC_U = 24, SC_Z = 29,
    SC_1 = 30, SC_2 = 31, SC_0 = 39,
    SC_RETURN = 40, SC_ESCAPE = 41, SC_BACKSPACE = 42, SC_TAB = 43, SC_SPACE = 44,
    SC_MINUS = 45, SC_EQUALS = 46, SC_LEFTBRACKET = 47, SC_RIGHTBRACKET = 48, SC_BACKSLASH = 49,
    SC_SEMICOLON = 51, SC_APOSTROPHE = 52, SC_GRAVE = 53, SC_COMMA = 54, SC_PERIOD = 55, SC_SLASH = 56,
    SC_F11 = 68, SC_F12 = 69,
    SC_HOME = 74, SC_PAGEUP = 75, SC_DELETE = 76, SC_END = 77, SC_PAGEDOWN = 78,
    SC_RIGHT = 79, SC_LEFT = 80, SC_DOWN = 81, SC_UP = 82,
    SC_KP_ENTER = 88,
};

// Modifier bits handed to the menu with a key.
enum MenuModifier : int { MOD_SHIFT = 1, MOD_CTRL = 2, MOD_ALT = 4, MOD_GUI = 8, MOD_CAPS = 16 };
