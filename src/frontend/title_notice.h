// A short message shown in the window title for a while ("State saved",
// "save: could not write the battery save ..."): failures reach the user
// even with nothing drawn over the picture.
#pragma once
#include <cstdint>
#include <string>

struct TitleNotice {
    std::string text;
    uint32_t until_ms = 0;
    bool shown = false;  // the title currently carries the text
    bool error = false;  // the text is an error notice (it names its reason)
};

constexpr uint32_t kErrorNoticeMs = 4000;
constexpr uint32_t kStateNoticeMs = 1800;
constexpr size_t kMaxTitle = 511;

void title_notice_set(TitleNotice& n, const std::string& text, uint32_t now_ms, uint32_t duration_ms,
                      bool error = false);
// Whether an error notice is being shown at `now_ms`.
bool title_notice_shows_error(const TitleNotice& n, uint32_t now_ms);
// The title to show at `now_ms`: the base title, with " - " and the notice
// while it lasts; at most kMaxTitle characters.
std::string title_with_notice(const std::string& base, const TitleNotice& n, uint32_t now_ms);
// Whether the title has to be set again: a notice began or ran out.
bool title_notice_changed(TitleNotice& n, uint32_t now_ms);
