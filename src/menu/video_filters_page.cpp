// The page "Display > Video filters": sixteen rows of picture settings in
// two columns, drop-down lists that preview the highlighted value at once
// and restore the old values when closed without a choice, and "My
// presets" with a name typed in place.
#include <cstdio>

#include "menu/canvas.h"
#include "menu/font.h"
#include "menu/game_list.h"
#include "menu/menu_keys.h"
#include "menu/menu_pages.h"
#include "video/filters.h"
#include "video/palette.h"
#include "video/video_presets.h"

namespace {

// The row order indexes kLabels, kSetting and kHelp. Rows 0 to 7 form the left column and rows 8
// to 15 the right one.
enum Row : int {
    ROW_PRESET, ROW_FILTER, ROW_SMOOTHING, ROW_SCANLINES, ROW_MASK, ROW_GLOW, ROW_CURVATURE, ROW_BEZEL,
    ROW_VIGNETTE, ROW_BLEND, ROW_COLOUR, ROW_BRIGHTNESS, ROW_CONTRAST, ROW_MY_PRESETS, ROW_ALL_OFF, ROW_BACK,
};

constexpr const char* kLabels[kFilterPageRows] = {
    "Preset",   "Filter",         "Smoothing", "Scanlines",  "Screen mask", "Glow",       "Curvature",       "Bezel",
    "Vignette", "Frame blending", "Colour",    "Brightness", "Contrast",    "My presets", "All filters off", "Back to the menu"};

// The video setting each row changes, or -1.
constexpr int kSetting[kFilterPageRows] = {-1, 0, 5, 1, 2, 6, 3, -1, 7, 4, 8, 9, 10, -1, -1, -1};

// Two help lines per row. The Preset row's entry is empty because its help comes from
// preset_description instead.
constexpr const char* kHelp[kFilterPageRows][2] = {
    {"", ""},
    {"How the console's pixels become the picture: sharp or smooth pixels, pixel-art",
     "scalers, or the NTSC signal of a composite, S-Video or antenna TV."},
    {"A soft horizontal smear, in picture pixels, as a TV's limited sharpness gives.", ""},
    {"Dark gaps between the picture lines, as on a CRT, in steps of 5 %.", ""},
    {"The pattern of a screen's phosphors: aperture grille (stripes), slot mask,",
     "shadow mask (dot triads) or the grid of an LCD."},
    {"A soft glow round bright parts of the picture, as a CRT's phosphors give.", ""},
    {"A curved glass screen, in steps of 5 %.", ""},
    {"The frame round the picture: the preset's own, or one picked for your settings.", ""},
    {"Darker corners, as on a tube television.", ""},
    {"Mixes each frame with the one before: slow phosphors, and no flicker in", "games that blink their sprites."},
    {"Colour looks: greyscale, green or amber monitor, sepia, paper-white, warm", "or cool colours."},
    {"The picture's brightness in percent.", ""},
    {"The contrast in percent, around mid grey.", ""},
    {"Save the settings as one of your own presets (up to 16), rename or delete", "the one in use."},
    {"Every filter and effect off: sharp pixels exactly as the console makes them.", ""},
    {"Back to the menu bar. Every change is already saved.", ""},
};

// Layout units: rows start at y 90 and are 19 tall, each column is 298 wide, and an open list
// shows at most 14 items before it scrolls.
constexpr int kRowTop = 90;
constexpr int kRowHeight = 19;
constexpr int kColumnWidth = 298;
constexpr int kListRows = 14;
// The order in which filter ids appear in the Filter list: ids 7, 8 and 9 are moved to the end,
// and every other id keeps its place.
constexpr int kFilterMenuOrder[kFilterCount] = {0, 1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 7, 8, 9};

// The right column starts at 322 (20 + 298 + 4). Taking row % 8 puts row 8 level with row 0.
int row_x(int row) { return row < 8 ? 20 : 322; }
int row_top(int row) { return kRowTop + kRowHeight * (row % 8); }

VideoFiltersPage& P(Menu& m) { return m.filters; }

// Vignette and Frame blending are on/off ticks that Enter or a click flips, with no list.
bool is_tick(int row) { return row == ROW_VIGNETTE || row == ROW_BLEND; }

// Sliders in steps of 5 %, and smoothing in tenths of a pixel.
std::string slider_text(int row, int v) {
    // Zero reads "Off". Smoothing 13 gives "1.3 px"; every other slider shows v times 5, so 7
    // gives "35 %".
    if (v == 0) return "Off";
    char buf[24];
    if (row == ROW_SMOOTHING)
        std::snprintf(buf, sizeof buf, "%d.%d px", v / 10, v % 10);
    else
        std::snprintf(buf, sizeof buf, "%d %%", v * 5);
    return buf;
}

// Combined index: ready presets first, then user presets. Anything else, such as a negative
// current_preset(), reads "Custom".
std::string preset_text(int combined) {
    const VideoPresetState& p = video_presets();
    if (combined >= 0 && combined < kReadyPresetCount) return preset_name(combined);
    if (combined >= kReadyPresetCount && combined < kReadyPresetCount + p.user_count)
        return p.user[combined - kReadyPresetCount].name;
    return "Custom";
}

// A ready preset brings its own bezel, so the Bezel row can be chosen only under Custom or a user
// preset.
bool bezel_choosable() { return current_preset() < 0 || current_preset() >= kReadyPresetCount; }

std::string bezel_text() {
    int cur = current_preset();
    // Under a ready preset the row names that preset's bezel. Otherwise it names custom_bezel, or
    // "None" when that value is no ready preset's index.
    if (cur >= 0 && cur < kReadyPresetCount) return std::string(preset_name(cur)) + " (preset's)";
    int b = video_presets().custom_bezel;
    return b >= 0 && b < kReadyPresetCount ? preset_name(b) : "None";
}

// Finds the row for a setting by scanning kSetting, where the last match wins. A setting no row
// uses leaves row 0 and falls to the default branch.
std::string setting_value_text(int setting, int v) {
    int row = 0;
    for (int r = 0; r < kFilterPageRows; r++)
        if (kSetting[r] == setting) row = r;
    switch (row) {
        case ROW_FILTER: return filter_info(v).name;
        case ROW_SMOOTHING:
        case ROW_SCANLINES:
        case ROW_GLOW:
        case ROW_CURVATURE: return slider_text(row, v);
        case ROW_BRIGHTNESS:
        case ROW_CONTRAST: return std::to_string(v) + " %";
        default: {
            const char* n = video_value_name(setting, v);
            return n ? n : std::to_string(v);
        }
    }
}

std::string row_value(Menu& m, int row) {
    const VideoSettings& s = video_settings();
    if (row == ROW_PRESET) return preset_text(current_preset());
    if (row == ROW_BEZEL) return bezel_text();
    // While a name is typed, the row shows it with "_" as the cursor.
    if (row == ROW_MY_PRESETS) return P(m).typing ? P(m).typed + "_" : "Save / rename / delete...";
    // Ticks, All filters off and Back draw no value text.
    if (row >= ROW_ALL_OFF || is_tick(row)) return "";
    return setting_value_text(kSetting[row], video_setting_get(s, kSetting[row]));
}

// ---- lists ----

// My presets list values.
enum MyPresetAction : int { MY_SAVE_NEW = 0, MY_SAVE_OVER = 1, MY_RENAME = 2, MY_DELETE = 3, MY_FULL = 4 };

// Items beyond kFilterListLimit are dropped without notice.
void add_item(VideoFiltersPage& p, const std::string& text, int value) {
    if (p.list_count >= kFilterListLimit) return;
    p.list[p.list_count].text = text;
    p.list[p.list_count].value = value;
    p.list_count++;
}

void fill_list(Menu& m, int row) {
    VideoFiltersPage& p = P(m);
    const VideoPresetState& presets = video_presets();
    p.list_count = 0;
    int setting = kSetting[row];
    // The current value starts the highlight search. The Preset, Bezel and My presets cases
    // replace it with their own.
    int current = setting >= 0 ? video_setting_get(video_settings(), setting) : 0;
    int highlight = 0;
    switch (row) {
        case ROW_PRESET:
            // Preset list values are combined indexes, so current_preset() matches directly.
            // Custom matches no item and leaves item 0 highlighted.
            current = current_preset();
            for (int i = 0; i < kReadyPresetCount + presets.user_count; i++) add_item(p, preset_text(i), i);
            break;
        case ROW_FILTER:
            for (int id : kFilterMenuOrder) add_item(p, filter_info(id).name, id);
            break;
        case ROW_BEZEL:
            current = presets.custom_bezel;
            add_item(p, "None", kBezelNone);
            for (int i = 0; i < kReadyPresetCount; i++) add_item(p, preset_name(i), i);
            break;
        case ROW_BRIGHTNESS:
        case ROW_CONTRAST:
            // 40 items, from 5 % to 200 % in steps of 5.
            for (int v = 5; v <= 200; v += 5) add_item(p, std::to_string(v) + " %", v);
            break;
        case ROW_MY_PRESETS: {
            // -1 matches no action value, so this list always opens on its first item.
            current = -1;
            bool full = presets.user_count >= kUserPresetLimit;
            // When full, the first item carries MY_FULL, which choose leaves without effect.
            add_item(p, full ? "Save as a new preset (16 saved: delete one first)" : "Save as a new preset",
                     full ? MY_FULL : MY_SAVE_NEW);
            int sel = presets.selected_user_preset;
            if (sel >= 0 && sel < presets.user_count) {
                std::string name = presets.user[sel].name;
                add_item(p, "Save over \"" + name + "\"", MY_SAVE_OVER);
                add_item(p, "Rename \"" + name + "\"", MY_RENAME);
                add_item(p, "Delete \"" + name + "\"", MY_DELETE);
            }
            break;
        }
        default: {
            // Screen mask has 5 values and Colour 8. Every other row has 21 (0 to 20): sliders
            // from Off to 100 %, smoothing from Off to 2.0 px.
            int count = row == ROW_MASK ? 5 : row == ROW_COLOUR ? 8 : 21;
            for (int v = 0; v < count; v++) add_item(p, setting_value_text(setting, v), v);
            break;
        }
    }
    for (int i = 0; i < p.list_count; i++)
        if (p.list[i].value == current) highlight = i;
    p.list_highlight = highlight;
    p.list_scroll = 0;
    // The highlight is scrolled into view: highlight 20 gives scroll 7, showing items 7 to 20.
    if (p.list_highlight >= kListRows) p.list_scroll = p.list_highlight - kListRows + 1;
}

// A snapshot taken as a list opens. preview, choose and cancel all start from it.
void save_for_cancel(VideoFiltersPage& p) {
    const VideoPresetState& presets = video_presets();
    p.saved_settings = video_settings();
    p.saved_custom_bezel = presets.custom_bezel;
    p.saved_selected_user = presets.selected_user_preset;
    p.saved_override_mask = presets.override_mask;
}

void restore_saved(VideoFiltersPage& p) {
    VideoPresetState& presets = video_presets();
    video_settings() = p.saved_settings;
    presets.custom_bezel = p.saved_custom_bezel;
    presets.selected_user_preset = p.saved_selected_user;
    presets.override_mask = p.saved_override_mask;
    // palette_state is flagged for a refilter so that the restored settings take effect.
    palette_state().refilter_pending.store(true, std::memory_order_release);
}

// The highlighted item shown at once: the settings change for the preview
// only (nothing is written until an item is chosen).
void preview(Menu& m) {
    VideoFiltersPage& p = P(m);
    if (!p.list_open || p.list_count == 0) return;
    int v = p.list[p.list_highlight].value;
    // Each preview starts from the snapshot, so only the highlighted value differs and earlier
    // previews do not pile up.
    restore_saved(p);
    int setting = kSetting[p.list_row];
    VideoPresetState& presets = video_presets();
    if (p.list_row == ROW_PRESET) {
        // A user index past the current count leaves the restored settings as they are.
        if (v < kReadyPresetCount)
            video_settings() = ready_preset(v);
        else if (v - kReadyPresetCount < presets.user_count)
            video_settings() = presets.user[v - kReadyPresetCount].settings;
    } else if (p.list_row == ROW_BEZEL) {
        presets.custom_bezel = v;
    } else if (setting >= 0) {
        video_setting_put(video_settings(), setting, v);
    }
}

// Returns without opening when the bezel is not choosable. An empty list leaves list_open false.
void open_list(Menu& m, int row) {
    VideoFiltersPage& p = P(m);
    if (row == ROW_BEZEL && !bezel_choosable()) return;
    save_for_cancel(p);
    p.list_row = row;
    fill_list(m, row);
    p.list_open = p.list_count > 0;
}

// Closing without a choice puts back every value the previews changed.
void close_list_cancel(Menu& m) {
    VideoFiltersPage& p = P(m);
    if (!p.list_open) return;
    restore_saved(p);
    p.list_open = false;
}

// Works only with a valid selected user preset. The edit starts from its current name and moves
// the selection to the My presets row.
void start_typing(Menu& m) {
    VideoFiltersPage& p = P(m);
    const VideoPresetState& presets = video_presets();
    int sel = presets.selected_user_preset;
    if (sel < 0 || sel >= presets.user_count) return;
    p.typing = true;
    p.typed = presets.user[sel].name;
    p.row = ROW_MY_PRESETS;
}

// The preview is undone first, then the chosen value goes through the same routines that steps and
// ticks use, not preview's direct edits.
void choose(Menu& m) {
    VideoFiltersPage& p = P(m);
    if (!p.list_open || p.list_count == 0) return;
    int v = p.list[p.list_highlight].value;
    int row = p.list_row;
    restore_saved(p);
    p.list_open = false;
    if (row == ROW_PRESET) {
        preset_apply(v);
    } else if (row == ROW_BEZEL) {
        video_presets().custom_bezel = v;
        palette_state().settings_changed.store(true, std::memory_order_release);
    } else if (row == ROW_MY_PRESETS) {
        switch (v) {
            case MY_SAVE_NEW:
                // The new preset is offered for renaming only when saving it succeeded.
                if (user_preset_save_new()) start_typing(m);
                break;
            case MY_SAVE_OVER: user_preset_save_over(); break;
            case MY_RENAME: start_typing(m); break;
            case MY_DELETE: user_preset_delete(); break;
            default: break;
        }
    } else if (kSetting[row] >= 0) {
        video_setting_set(kSetting[row], v);
    }
}

void move_highlight(VideoFiltersPage& p, int to) {
    if (p.list_count == 0) return;
    // Wraps in both directions: to = -1 with 5 items gives ((-1 % 5) + 5) % 5 = 4.
    p.list_highlight = (to % p.list_count + p.list_count) % p.list_count;
    // The scroll keeps the highlight within the 14 visible items.
    if (p.list_highlight < p.list_scroll) p.list_scroll = p.list_highlight;
    if (p.list_highlight >= p.list_scroll + kListRows) p.list_scroll = p.list_highlight - kListRows + 1;
}

// ---- rows ----

// Left / Right and the wheel on a row.
void step_row(Menu& m, int row, int delta) {
    VideoPresetState& presets = video_presets();
    if (row == ROW_PRESET) {
        int total = kReadyPresetCount + presets.user_count;
        int cur = current_preset();
        // From Custom any step goes to preset 0. Otherwise the step wraps, so the last user preset
        // plus 1 gives preset 0.
        int next = cur < 0 ? 0 : ((cur + delta) % total + total) % total;
        preset_apply(next);
    } else if (row == ROW_BEZEL) {
        if (!bezel_choosable()) return;
        // None, then the 24 presets, round.
        int b = presets.custom_bezel + 1 + delta;
        // Shifting by one maps -1 to 0 so that the modulo covers None and every preset, then
        // shifts back. From the last preset, +1 gives b = kReadyPresetCount + 1, then 0, then -1.
        presets.custom_bezel = (b % (kReadyPresetCount + 1) + kReadyPresetCount + 1) % (kReadyPresetCount + 1) - 1;
        palette_state().settings_changed.store(true, std::memory_order_release);
    } else if (kSetting[row] >= 0) {
        video_setting_step(kSetting[row], delta);
    }
    (void)m;
}

// The row becomes selected first, so a click both selects and acts.
void activate_row(Menu& m, int row) {
    VideoFiltersPage& p = P(m);
    p.row = row;
    if (is_tick(row)) {
        int setting = kSetting[row];
        // A tick flips: any non-zero value becomes 0, and 0 becomes 1.
        video_setting_set(setting, video_setting_get(video_settings(), setting) ? 0 : 1);
    } else if (row == ROW_ALL_OFF) {
        all_filters_off();
    } else if (row == ROW_BACK) {
        menu_back_to_bar(m);
    } else {
        open_list(m, row);
    }
}

bool typing_key(Menu& m, int sc, int mods) {
    VideoFiltersPage& p = P(m);
    switch (sc) {
        // Esc ends the edit without renaming, so the preset keeps its old name.
        case SC_ESCAPE: p.typing = false; return true;
        case SC_RETURN:
        case SC_KP_ENTER:
            user_preset_rename(p.typed);
            p.typing = false;
            return true;
        case SC_BACKSPACE:
            if (!p.typed.empty()) p.typed.pop_back();
            return true;
        default: break;
    }
    bool shift = (mods & MOD_SHIFT) != 0;
    char c = typed_character(sc, shift);
    // Caps Lock turns letters only, and Shift with it turns them back.
    if ((mods & MOD_CAPS) && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    else if ((mods & MOD_CAPS) && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // Nothing is added when typed_character gives 0, when Ctrl, Alt or GUI is held, or when the
    // name is already at kUserPresetNameLimit.
    if (c && !(mods & (MOD_CTRL | MOD_ALT | MOD_GUI)) && p.typed.size() < static_cast<size_t>(kUserPresetNameLimit))
        p.typed += c;
    return true;  // every key belongs to the name while it is typed
}

bool filters_key(Menu& m, int sc, int mods, bool) {
    VideoFiltersPage& p = P(m);
    // Keys go to the name edit first, then to an open list, and only then to the rows.
    if (p.typing) return typing_key(m, sc, mods);
    if (p.list_open) {
        switch (sc) {
            case SC_UP: move_highlight(p, p.list_highlight - 1); break;
            case SC_DOWN: move_highlight(p, p.list_highlight + 1); break;
            // Page Up stops at the first item instead of wrapping. Page Down below stops at the
            // last.
            case SC_PAGEUP: move_highlight(p, p.list_highlight < kListRows ? 0 : p.list_highlight - kListRows); break;
            case SC_PAGEDOWN:
                move_highlight(p, p.list_highlight + kListRows >= p.list_count ? p.list_count - 1
                                                                               : p.list_highlight + kListRows);
                break;
            case SC_HOME: move_highlight(p, 0); break;
            case SC_END: move_highlight(p, p.list_count - 1); break;
            case SC_RETURN:
            case SC_KP_ENTER: choose(m); return true;
            case SC_ESCAPE:
            case SC_LEFT:
            // Left and Right close the list like Esc, undoing the preview.
            case SC_RIGHT: close_list_cancel(m); return true;
            // Other keys are consumed while a list is open, so they never move the rows
            // underneath.
            default: return true;
        }
        // Every movement previews the newly highlighted item at once.
        preview(m);
        return true;
    }
    switch (sc) {
        // Up and Down wrap over all 16 rows across both columns: Up from Preset reaches "Back to
        // the menu".
        case SC_UP: p.row = (p.row + kFilterPageRows - 1) % kFilterPageRows; return true;
        case SC_DOWN: p.row = (p.row + 1) % kFilterPageRows; return true;
        case SC_LEFT: step_row(m, p.row, -1); return true;
        case SC_RIGHT: step_row(m, p.row, 1); return true;
        case SC_RETURN:
        case SC_KP_ENTER: activate_row(m, p.row); return true;
        default: return false;
    }
}

// ---- layout of the open list ----

struct ListBox {
    int x, y, w, h, rows;
};

ListBox list_box(const VideoFiltersPage& p) {
    // At most 14 visible rows. Shorter lists get a shorter box.
    int rows = p.list_count < kListRows ? p.list_count : kListRows;
    // Beside its row, over the other column.
    int x = p.list_row < 8 ? 322 : 20;
    int y = row_top(p.list_row);
    // The box may reach no lower than 16 rows under kRowTop (394) and no higher than 30. A full
    // list for row 5 (y 185, height 266) would end at 451, so it moves up to y 128.
    int bottom_limit = kRowTop + kRowHeight * 16;
    if (y + rows * kRowHeight > bottom_limit) y = bottom_limit - rows * kRowHeight;
    if (y < kRowTop - 60) y = kRowTop - 60;
    return ListBox{x, y, kColumnWidth, rows * kRowHeight, rows};
}

int list_item_at(const VideoFiltersPage& p, int lx, int ly) {
    ListBox b = list_box(p);
    if (!in_layout_box(lx, ly, b.x, b.y, b.w, b.h)) return -1;
    // The scroll offset maps the pointer's visible row to the item index.
    int i = p.list_scroll + (ly - b.y) / kRowHeight;
    return i < p.list_count ? i : -1;
}

int row_at(int lx, int ly) {
    for (int r = 0; r < kFilterPageRows; r++)
        if (in_layout_box(lx, ly, row_x(r), row_top(r), kColumnWidth, kRowHeight)) return r;
    return -1;
}

void filters_mouse(Menu& m, int kind, int x, int y, int button) {
    VideoFiltersPage& p = P(m);
    int lx = layout_x(x), ly = layout_y(y);
    // While a name is typed, any mouse press keeps it, as Enter does. Moves and the wheel are
    // ignored.
    if (p.typing) {
        if (kind == MOUSE_DOWN) {
            user_preset_rename(p.typed);
            p.typing = false;
        }
        return;
    }
    if (p.list_open) {
        int i = list_item_at(p, lx, ly);
        // Hovering over another item previews it, as arrow keys do.
        if (kind == MOUSE_MOVE && i >= 0 && i != p.list_highlight) {
            p.list_highlight = i;
            preview(m);
            m.redraw = true;
        } else if (kind == MOUSE_WHEEL) {
            // button carries the wheel amount, and a positive amount scrolls up. The scroll is
            // clamped to 0 through list_count - 14, and the highlight and preview stay as they
            // are.
            int max_scroll = p.list_count > kListRows ? p.list_count - kListRows : 0;
            p.list_scroll -= button;
            p.list_scroll = p.list_scroll < 0 ? 0 : p.list_scroll > max_scroll ? max_scroll : p.list_scroll;
            m.redraw = true;
        } else if (kind == MOUSE_DOWN && button == MOUSE_LEFT) {
            // A press outside the list's items cancels it.
            if (i >= 0) {
                p.list_highlight = i;
                choose(m);
            } else {
                close_list_cancel(m);
            }
            m.redraw = true;
        }
        return;
    }
    int r = row_at(lx, ly);
    if (r < 0) return;
    if (kind == MOUSE_DOWN && button == MOUSE_LEFT) {
        activate_row(m, r);
        m.redraw = true;
    } else if (kind == MOUSE_WHEEL && button != 0) {
        p.row = r;
        step_row(m, r, button > 0 ? 1 : -1);
        m.redraw = true;
    }
}

bool filters_details(Menu& m, int x, int y, std::string& name, std::string& text) {
    int r = row_at(layout_x(x), layout_y(y));
    // No hover help while a list is open, since the list covers the other column.
    if (r < 0 || P(m).list_open) return false;
    name = kLabels[r];
    if (r == ROW_PRESET) {
        int cur = current_preset();
        // The Preset row describes the current ready preset. Custom and user presets get the
        // general line.
        text = cur >= 0 && cur < kReadyPresetCount ? std::string(preset_description(cur, 0)) + " " +
                                                         preset_description(cur, 1)
                                                   : "Ready-made looks of a television or monitor, and your own presets.";
    } else {
        text = std::string(kHelp[r][0]) + " " + kHelp[r][1];
    }
    return true;
}

void draw_tick(Canvas& c, int x, int y, bool on) {
    int cx = page_x(x), cy = page_y(y);
    canvas_fill(c, cx, cy, 16, 16, on ? 0xFF3C6EA8 : 0xFF1E1E22);
    canvas_outline(c, cx, cy, 16, 16, on ? 0xFF6A9AD0 : 0xFF85858C);
}

void filters_draw(Menu& m, Canvas& c) {
    VideoFiltersPage& p = P(m);
    const VideoSettings& s = video_settings();
    page_text(c, 20, row_y(3), "Video filters  -  the preview shows every change at once", kColourText);
    for (int r = 0; r < kFilterPageRows; r++) {
        int x = row_x(r), y = row_top(r);
        page_box(c, x, y, kColumnWidth, kRowHeight - 1, p.row == r ? kColourSelected : kColourRow);
        int cx = page_x(x), cy = page_y(y) + 5;
        // The Bezel row is drawn dim while a ready preset supplies the bezel.
        bool greyed = r == ROW_BEZEL && !bezel_choosable();
        draw_plain_text(c, cx + 2 * kGlyphAdvance, cy, kLabels[r], kColourText);
        if (is_tick(r)) {
            // Tick rows draw a box at the right edge and no value text.
            draw_tick(c, x + kColumnWidth - 20, y + 1, video_setting_get(s, kSetting[r]) != 0);
            continue;
        }
        std::string value = row_value(m, r);
        // Values are right-aligned to 49 glyph advances from the row's left edge.
        int right = cx + 49 * kGlyphAdvance;
        draw_plain_text(c, right - text_width(value), cy, value, greyed ? kColourDim : kColourText);
    }
    // The highlighted row's help.
    int help_row = p.list_open ? p.list_row : p.row;
    if (help_row == ROW_PRESET) {
        // While the preset list is open, the help follows the highlighted item, not the applied
        // preset.
        int shown = p.list_open ? p.list[p.list_highlight].value : current_preset();
        if (shown >= 0 && shown < kReadyPresetCount) {
            page_text(c, 20, row_y(15), preset_description(shown, 0), kColourHelpText);
            page_text(c, 20, row_y(16), preset_description(shown, 1), kColourHelpText);
        } else {
            // A negative index is Custom. Indexes past the ready presets are user presets.
            page_text(c, 20, row_y(15), shown >= kReadyPresetCount ? "One of your own presets." : "Settings of your own (Custom).",
                      kColourHelpText);
        }
    } else {
        page_text(c, 20, row_y(15), kHelp[help_row][0], kColourHelpText);
        page_text(c, 20, row_y(16), kHelp[help_row][1], kColourHelpText);
    }
    if (p.typing) page_text(c, 20, row_y(18), "Type a name, Enter: keep it, Esc: leave it as it was", kColourDim);
    page_text(c, 20, row_y(24),
              "Up/Down: choose   Enter/A, click: open the list / tick   Left/Right, wheel: step   Esc/B: back",
              kColourDim);
    // The list is drawn last so it lies over the other column.
    if (!p.list_open) return;
    ListBox b = list_box(p);
    page_box(c, b.x - 2, b.y - 2, b.w + 4, b.h + 4, 0xFF4A4A52);
    for (int k = 0; k < b.rows; k++) {
        int i = p.list_scroll + k;
        int y = b.y + k * kRowHeight;
        page_box(c, b.x, y, b.w, kRowHeight, i == p.list_highlight ? kColourSelected : 0xFF202A34);
        draw_plain_text(c, page_x(b.x) + 8, page_y(y) + 5, p.list[i].text, kColourText);
    }
    // When the list scrolls, a counter such as "8-21 of 40" shows which items are visible.
    if (p.list_count > kListRows) {
        char more[32];
        std::snprintf(more, sizeof more, "%d-%d of %d", p.list_scroll + 1, p.list_scroll + b.rows, p.list_count);
        page_text(c, b.x + b.w - 70, b.y + b.h + 4, more, kColourDim);
    }
}

void filters_open(Menu& m) {
    VideoFiltersPage& p = P(m);
    // Every opening starts at the first row, with no list open and no name being edited.
    p.row = 0;
    p.list_open = false;
    p.typing = false;
}

}  // namespace

// Leaving with a list open undoes its preview. A name being typed is dropped without renaming.
void video_filters_leave(Menu& m) {
    close_list_cancel(m);
    P(m).typing = false;
}

// The routine table the menu uses for this page. Its final entry is null.
const PageRoutines kVideoFiltersPage = {"Display > Video filters", filters_open, filters_key, filters_mouse,
                                        filters_draw, filters_details, nullptr};
