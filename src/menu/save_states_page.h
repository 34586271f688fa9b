// The save-states page's state; in quit mode it is the quit question.
#pragma once
#include <cstdint>

constexpr int kSaveSlots = 11;

struct SaveStatesPage {
    int slot_row = 0;          // 0 Quick, 1-10; 11 the "Or:" row in quit mode
    int column = 0;            // 0 Save, 1 Load, 2 Delete; on "Or:" 0 quit, 1 cancel
    bool delete_armed = false;
    int result = 0;            // 0 none, 1 saved, 2 loaded, 3 failed, 4 deleted
    bool quit_mode = false;
    int64_t times[kSaveSlots] = {};  // 0 none, negative another build's, else the file's time
    bool refresh = true;
};
