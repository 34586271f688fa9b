// Test helpers for driving the program's real window under a virtual X
// display: a shell script runs the program and xdotool, and `shot NAME`
// in the script asks the program (VELTO_SHOT_LIVE, SIGUSR1) for a PPM of
// its window.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace xvfb {

inline bool have(const char* name) {
    std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

inline std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    uint32_t at(int x, int y) const {
        if (x < 0 || y < 0 || x >= w || y >= h) return 0xFFFFFFFF;
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
        return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
    }
};

inline bool read_ppm(const std::string& path, Picture& pic) {
    std::ifstream f(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    if (!(f >> magic >> pic.w >> pic.h >> maxval) || magic != "P6" || maxval != 255) return false;
    f.get();
    pic.rgb.resize(static_cast<size_t>(pic.w) * pic.h * 3);
    f.read(reinterpret_cast<char*>(pic.rgb.data()), static_cast<std::streamsize>(pic.rgb.size()));
    return static_cast<size_t>(f.gcount()) == pic.rgb.size();
}

// Runs `body` (sh) under a 1920 x 1080 virtual display in `folder` with
// $P the program, $D the folder, `start OPTIONS...` starting it with its
// settings and saves in the folder (pid in $pid, window in $W), `shot NAME`
// writing $D/NAME.ppm and `finish` closing it (one SIGTERM, which quits
// without the quit question) and printing "exit=N". Returns the script's
// output.
inline std::string run(const std::string& folder, const std::string& body) {
    std::string script = folder + "/drive.sh";
    std::ofstream(script) << "P='" << VELTO_PROGRAM << "'\nD='" << folder << "'\n"
                          << "start() {\n"
                             "  rm -f \"$D/live.ppm\"\n"
                             "  SDL_AUDIODRIVER=dummy VELTO_SHOT_LIVE=\"$D/live.ppm\" \"$P\" --config \"$D/v.cfg\" "
                             "--save-dir \"$D/saves\" \"$@\" >> \"$D/out.txt\" 2>&1 &\n"
                             "  pid=$!\n"
                             "  W=$(timeout 20 xdotool search --sync --name VeltoNES | head -1)\n"
                             "  xdotool windowfocus --sync $W\n"
                             "  sleep 1\n"
                             "}\n"
                             "shot() {\n"
                             "  sleep 0.4\n"
                             "  rm -f \"$D/live.ppm\"\n"
                             "  kill -USR1 $pid\n"
                             "  for i in 1 2 3 4 5 6 7 8 9 10; do [ -f \"$D/live.ppm\" ] && break; sleep 0.2; done\n"
                             "  mv \"$D/live.ppm\" \"$D/$1.ppm\"\n"
                             "}\n"
                             "finish() {\n"
                             "  kill -TERM $pid\n"
                             "  wait $pid; echo \"exit=$?\"\n"
                             "}\n"
                          << body;
    std::string cmd = "cd '" + folder + "' && HOME='" + folder + "/home' timeout 120 xvfb-run -a -s '-screen 0 1920x1080x24' sh '" +
                      script + "' > '" + folder + "/xvfb.txt' 2>&1";
    int status = std::system(cmd.c_str());
    (void)status;
    return slurp(folder + "/xvfb.txt") + slurp(folder + "/out.txt");
}

}  // namespace xvfb
