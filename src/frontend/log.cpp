/*
 * Formats each line as time stamp, level, module, message and detail, then writes it to the log
 * file, which is opened and closed for every line under one mutex. The path is set lazily to
 * errors.log in the program folder unless log_set_path chose one, and log_set_off drops lines
 * until a new path is set. The game-start line truncates the file, so it holds only the current
 * game's lines. log_error also keeps the first error as a notice, published through an atomic
 * flag, until log_take_error_notice takes it.
 */
#include "frontend/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "frontend/paths.h"

namespace {

std::mutex g_lock;
std::string g_path;
bool g_path_set = false;
bool g_off = false;
// Longer notices are cut to fit by snprintf.
char g_notice[190];
std::atomic<bool> g_notice_pending{false};

// The stamp stays empty if localtime_r fails; a null module or message prints empty, a null or
// empty detail as "-". The line is built before taking the lock.
void write_line(const char* level, const char* module, const char* message, const char* detail, bool truncate) {
    char stamp[32] = "";
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    char line[4608];
    std::snprintf(line, sizeof line, "%s  %-5s  %s: %s  (%s)\n", stamp, level, module ? module : "",
                  message ? message : "", detail && *detail ? detail : "-");
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_path_set) {
        g_path = program_dir() + "errors.log";
        g_path_set = true;
    }
    if (g_off) return;
    // Opened without blocking: a log path that names a FIFO with no reader
    // loses the line instead of stalling the game load that writes it.
    int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | (truncate ? O_TRUNC : O_APPEND);
    int fd = open(g_path.c_str(), flags, 0644);
    if (fd < 0) return;
    const size_t length = std::strlen(line);
    size_t done = 0;
    // Short writes are continued and EINTR retried; any other error or a zero-byte write gives up,
    // losing the rest of the line.
    while (done < length) {
        ssize_t n = write(fd, line + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    close(fd);
}

}  // namespace

bool log_set_path(const std::string& path) {
    // A refused path leaves the old one in place; an accepted one also turns logging back on after
    // log_set_off.
    if (path.size() >= 4096) return false;
    std::lock_guard<std::mutex> hold(g_lock);
    g_path = path;
    g_path_set = true;
    g_off = false;
    return true;
}

void log_set_off() {
    std::lock_guard<std::mutex> hold(g_lock);
    g_off = true;
}

const std::string& log_path() {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_path_set) {
        g_path = program_dir() + "errors.log";
        g_path_set = true;
    }
    return g_path;
}

void log_game_started(const char* game_path) { write_line("INFO", "load", "game started", game_path, true); }

void log_warn(const char* module, const char* message, const char* detail) {
    write_line("WARN", module, message, detail, false);
}

void log_error(const char* module, const char* message, const char* detail) {
    write_line("ERROR", module, message, detail, false);
    // While a notice is pending, later errors do not overwrite it; the release store makes the
    // text visible to the acquire load in log_take_error_notice.
    if (!g_notice_pending.load(std::memory_order_acquire)) {
        std::snprintf(g_notice, sizeof g_notice, "%s: %s", module ? module : "", message ? message : "");
        g_notice_pending.store(true, std::memory_order_release);
    }
}

bool log_take_error_notice(std::string& text) {
    if (!g_notice_pending.load(std::memory_order_acquire)) return false;
    // The text is copied before the flag is cleared, so the next error cannot overwrite it
    // mid-copy.
    text = g_notice;
    g_notice_pending.store(false, std::memory_order_release);
    return true;
}
