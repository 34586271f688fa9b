#include "frontend/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

void set_settings_path(const std::string& path) { paths().settings = path.substr(0, 4095); }

const std::string& save_dir() {
    Paths& p = paths();
    if (!p.saves_made) {
        p.saves_made = true;
        make_folder(p.saves);
    }
    return p.saves;
}

void set_save_dir(const std::string& folder) {
    Paths& p = paths();
    p.saves = folder;
    if (p.saves.empty() || p.saves.back() != '/') p.saves += '/';
    p.saves_made = true;
    make_folder(p.saves);
}

bool make_folder(const std::string& path) {
    if (path.empty()) return true;
    if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return true;
    return false;
}
