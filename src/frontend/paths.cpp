#include "frontend/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string find_program_dir() {
    char buf[4001];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    std::string exe(buf, static_cast<size_t>(n));
    size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return "";
    return exe.substr(0, slash + 1);
}

struct Paths {
    std::string program = find_program_dir();
    std::string settings = program + "veltones.cfg";
    std::string saves = program + "saves/";
    bool saves_made = false;
};

Paths& paths() {
    static Paths p;
    return p;
}

}  // namespace

const std::string& program_dir() { return paths().program; }

const std::string& settings_path() { return paths().settings; }

// The command line refuses a path too long for the system, so it is taken whole.
void set_settings_path(const std::string& path) { paths().settings = path; }

const std::string& save_dir() {
    Paths& p = paths();
    if (!p.saves_made) {
        p.saves_made = true;
        make_folder(p.saves);
    }
    return p.saves;
}

bool set_save_dir(const std::string& folder, std::string* why) {
    std::string saves = folder;
    if (saves.empty() || saves.back() != '/') saves += '/';
    // Made now, with the folders above it, so a folder that cannot be used
    // is refused at start-up rather than found out when the game quits.
    for (size_t at = saves.find('/', 1); at != std::string::npos; at = saves.find('/', at + 1)) {
        if (!make_folder(saves.substr(0, at + 1))) {
            if (why) *why = std::strerror(errno);
            return false;
        }
    }
    struct stat st;
    if (stat(saves.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (why) *why = "not a folder";
        return false;
    }
    if (access(saves.c_str(), W_OK | X_OK) != 0) {
        if (why) *why = std::strerror(errno);
        return false;
    }
    Paths& p = paths();
    p.saves = saves;
    p.saves_made = true;
    return true;
}

bool make_folder(const std::string& path) {
    if (path.empty()) return true;
    if (mkdir(path.c_str(), 0755) == 0) return true;
    if (errno != EEXIST) return false;
    // Something of that name: only a folder will do.
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    errno = ENOTDIR;
    return false;
}
