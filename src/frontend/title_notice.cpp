/*
 * Timed messages for the window title: title_notice_set stores the text and its end tick,
 * title_with_notice appends it while it lasts, and title_notice_changed reports each appearance or
 * expiry once.
 */
#include "frontend/title_notice.h"

namespace {

// Tick counts wrap after 49 days; compared as a signed difference.
bool lasts(const TitleNotice& n, uint32_t now_ms) {
    return !n.text.empty() && static_cast<int32_t>(n.until_ms - now_ms) > 0;
}

}  // namespace

void title_notice_set(TitleNotice& n, const std::string& text, uint32_t now_ms, uint32_t duration_ms, bool error) {
    n.text = text;
    n.error = error;
    n.until_ms = now_ms + duration_ms;
    // Cleared so that the next title_notice_changed reports the new notice even when an earlier
    // one was already showing.
    n.shown = false;
}

bool title_notice_shows_error(const TitleNotice& n, uint32_t now_ms) { return n.error && lasts(n, now_ms); }

std::string title_with_notice(const std::string& base, const TitleNotice& n, uint32_t now_ms) {
    std::string title = lasts(n, now_ms) ? base + " - " + n.text : base;
    if (title.size() > kMaxTitle) title.resize(kMaxTitle);
    return title;
}

bool title_notice_changed(TitleNotice& n, uint32_t now_ms) {
    bool want = lasts(n, now_ms);
    if (want == n.shown) return false;
    n.shown = want;
    return true;
}
