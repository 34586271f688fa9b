// Helpers of the tests that run the program in a real window under Xvfb.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace window_test {

inline bool have_xvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") == 0; }

inline std::string run(const std::string& command, int* status) {
    std::string out;
    std::FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int rc = pclose(p);
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

struct Ppm {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
};

inline bool read_ppm(const std::string& path, Ppm& ppm) {
    std::ifstream f(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    if (!(f >> magic >> ppm.w >> ppm.h >> maxval) || magic != "P6" || maxval != 255) return false;
    f.get();
    ppm.rgb.resize(static_cast<size_t>(ppm.w) * ppm.h * 3);
    f.read(reinterpret_cast<char*>(ppm.rgb.data()), static_cast<std::streamsize>(ppm.rgb.size()));
    return static_cast<size_t>(f.gcount()) == ppm.rgb.size();
}

inline std::string temp_dir() {
    // One folder per test process: suites run side by side (ctest -j, several
    // checkouts on one machine) must not share window files.
    std::string d = testing::TempDir() + "velto_window_" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(d);
    return d;
}

inline const std::string kDemo = std::string(VELTO_SOURCE_DIR) + "/demo/demo.nes";

}  // namespace window_test
