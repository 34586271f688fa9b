// The controller set-up page's state: the table of bindings, capturing a
// key or button, Define all, and the controller picture.
#pragma once

constexpr int kControlRows = 21;  // 16 actions, swap, two Define all rows, turbo, defaults

struct ControlsPage {
    int row = 0;
    int column = 0;           // 0 player 1 key, 1 player 1 pad, 2 player 2 key, 3 player 2 pad
    bool capturing = false;   // the cell (row, column) waits for a key or button
    bool define_all = false;  // walking rows 0-15 of one column
    int define_start_row = 0;
    int define_player[2] = {0, 0};  // rows 17 (keys) and 18 (pads)
    bool picture = false;     // the controller picture instead of the table
    int picture_player = 0;
    bool famicom = false;
    unsigned char held[2] = {0, 0};  // live button bytes of players 1 and 2 for the picture
};
