// The cheat download: an outside script writes cheat-file lines for the
// game into a result file, which is merged into the list.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/folders.h"
#include "services/cheats.h"

// environ is handed unchanged to the child, so posix_spawnp searches for python3 along the same
// PATH this program has.
extern char** environ;

namespace {

const char kFailed[] = "Download failed (no internet connection?)";

// nanosleep writes the time still left back into ts, and the loop resumes with it after each
// signal interruption, so the full wait is always served; 1500 ms becomes {1 s, 500000000 ns}.
void sleep_ms(int ms) {
    timespec ts{ms / 1000, static_cast<long>(ms % 1000) * 1000000};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// Starts python3 with the arguments as they are (never through a shell),
// polls it and gives up after `timeout_ms`. True when it ended with status 0.
bool run_script(const std::string& script, const std::string& game, const std::string& result, int timeout_ms,
                const std::atomic<bool>* cancel) {
    // The script gets the game path, the result file and the system name "nes" as separate
    // arguments, so spaces or quotes in a path need no escaping; exec requires the closing
    // nullptr.
    const char* argv[] = {"python3", script.c_str(), game.c_str(), result.c_str(), "nes", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard input is /dev/null, so the script can never sit waiting for a key press
    // on the terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    int err = posix_spawnp(&pid, "python3", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
        std::printf("VeltoNES: the cheat download could not start python3: %s\n", std::strerror(err));
        return false;
    }
    int status = 0;
    // waitpid with WNOHANG checks every 20 ms without blocking; waited only adds the planned
    // sleep, so a 30000 ms timeout ends after about 1500 polls.
    for (int waited = 0;; waited += 20) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) return false;
        if (cancel && cancel->load()) {
            // A cancelled or overdue child is killed and then reaped with a blocking waitpid, so
            // no zombie process is left behind.
            kill(pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return false;
        }
        if (waited >= timeout_ms) {
            kill(pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            std::printf("VeltoNES: the cheat download gave no answer in %d s and was stopped\n", timeout_ms / 1000);
            return false;
        }
        sleep_ms(20);
    }
    // A failed exec inside the child ends it with status 127.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::string fetch_script_path() { return program_dir() + "tools/fetch_cheats.py"; }

// Returns the status text it also stores in e.status, so the caller can show it directly.
std::string download_cheats(CheatEngine& e, const std::string& script, int timeout_ms,
                            const std::atomic<bool>* cancel) {
    // The game path and disk flag are copied under the lock, so the script can run for seconds
    // without holding e.lock.
    std::string game;
    bool disk = false;
    {
        std::lock_guard<std::mutex> guard(e.lock);
        if (!e.game_loaded) return e.status = "Start a game first";
        game = e.game_path;
        disk = e.disk_game;
    }
    std::string folder = save_dir() + "cheats/";
    std::string result = folder + "download.tmp";
    // The result path is checked before anything is spawned; a path over 4095 characters or a
    // cheats folder that cannot be made ends the download here.
    if (result.size() > 4095 || !make_folder(folder)) return e.status = kFailed;
    // The result file is created empty (truncated if present) before the script starts, so lines
    // left from an earlier download are never merged.
    int fd = open(result.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::printf("VeltoNES: cannot create '%s': %s\n", result.c_str(), std::strerror(errno));
        return e.status = kFailed;
    }
    close(fd);
    if (!run_script(script, game, result, timeout_ms, cancel)) {
        std::remove(result.c_str());
        std::printf("VeltoNES: %s\n", kFailed);
        return e.status = kFailed;
    }
    std::vector<Cheat> found;
    // The result is read like a game's cheat file: invalid lines are dropped, the game's disk flag
    // decides how codes parse, and at most 4096 cheats are taken.
    read_cheat_file(result, disk, found);
    std::remove(result.c_str());
    int added = 0;
    {
        std::lock_guard<std::mutex> guard(e.lock);
        // Another game started while the script ran: its list is not the one asked for.
        if (!e.game_loaded || e.game_path != game)
            return e.status = "Download: another game was started meanwhile - nothing added";
        // A code already in the list, compared by its formatted text, is skipped; since each added
        // cheat joins the list, repeats inside the download itself are skipped too. Adding stops
        // at kMaxCheats.
        for (Cheat ch : found) {
            if (e.list.count >= kMaxCheats) break;
            bool known = false;
            for (int i = 0; i < e.list.count && !known; i++) known = std::strcmp(e.list.items[i].code, ch.code) == 0;
            if (known) continue;
            ch.enabled = 0;
            e.list.items[e.list.count++] = ch;
            added++;
        }
        // The generation bump makes the emulation thread copy the new list at its next frame.
        if (added) e.generation++;
    }
    char line[160];
    if (added) {
        // save_cheats takes e.lock itself, so it is called only after the guarded block has ended.
        save_cheats(e);
        std::snprintf(line, sizeof line, "DOWNLOADED: %d new code(s) added to this list as our codes, switched off",
                      added);
    } else {
        std::snprintf(line, sizeof line, "%s",
                      "Download: no new codes for this game (none known under its name, or all are in the list)");
    }
    // e.status is read from other threads, so the final message is written under the lock.
    std::lock_guard<std::mutex> guard(e.lock);
    return e.status = line;
}
