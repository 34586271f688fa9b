// The video filters page's state: the highlighted row, an open drop-down
// list with what it holds and the settings saved when it opened (for
// preview and cancel), and a preset name being typed.
#pragma once
#include <string>

#include "video/video_presets.h"

constexpr int kFilterPageRows = 16;
constexpr int kFilterListLimit = 64;

struct FilterListItem {
    std::string text;
    int value = 0;
};

struct VideoFiltersPage {
    int row = 0;
    // The open list (row's list), or none.
    bool list_open = false;
    int list_row = 0;
    int list_count = 0;
    int list_highlight = 0;
    int list_scroll = 0;
    FilterListItem list[kFilterListLimit];
    // What the list's preview may change, as it was when the list opened.
    VideoSettings saved_settings;
    int saved_custom_bezel = -1;
    int saved_selected_user = -1;
    unsigned saved_override_mask = 0;
    // A name being typed for the selected user preset.
    bool typing = false;
    std::string typed;
};
