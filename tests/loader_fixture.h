// Helpers for the game loader tests: a scratch folder, synthetic iNES
// images, a console with the log and saves redirected, and captured output.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cart/loader.h"
#include "core/console.h"
#include "frontend/log.h"
#include "frontend/paths.h"

namespace loader_test {

using Bytes = std::vector<uint8_t>;

struct ScratchDir {
    std::string path;
    ScratchDir() {
        char pattern[] = "/tmp/velto-loader-XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made ? std::string(made) + "/" : std::string("/tmp/");
    }
    ~ScratchDir() {
        std::error_code ec;
        if (path.size() > 5) std::filesystem::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return path + name; }
};

inline void write_file(const std::string& path, const Bytes& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline std::string read_text(const std::string& path) {
    Bytes b = read_file(path);
    return std::string(b.begin(), b.end());
}

// A 16-byte iNES header: PRG in 16 KB units, CHR in 8 KB units.
inline Bytes ines_header(int prg16, int chr8, uint8_t flags6 = 0, uint8_t flags7 = 0) {
    Bytes h(16, 0);
    std::memcpy(h.data(), "NES\x1A", 4);
    h[4] = static_cast<uint8_t>(prg16);
    h[5] = static_cast<uint8_t>(chr8);
    h[6] = flags6;
    h[7] = flags7;
    return h;
}

// Header followed by `data_bytes` of a position-dependent pattern (seeded so
// different games have different CRCs).
inline Bytes ines_image(const Bytes& header, int64_t data_bytes, uint8_t seed = 1) {
    Bytes out = header;
    out.reserve(header.size() + static_cast<size_t>(data_bytes));
    for (int64_t i = 0; i < data_bytes; i++)
        out.push_back(static_cast<uint8_t>((i * 7 + (i >> 8) * 13 + seed * 31) & 0xFF));
    return out;
}

// An NROM game: 32 KB PRG, 8 KB CHR, with a reset vector pointing at $8000
// and a loop there that counts up $0000 (INC $00; JMP $8000).
inline Bytes nrom_game(uint8_t flags6 = 0, uint8_t seed = 1) {
    Bytes g = ines_image(ines_header(2, 1, flags6), 32 * 1024 + 8 * 1024, seed);
    const size_t prg = 16;
    const uint8_t loop[] = {0xE6, 0x00, 0x4C, 0x00, 0x80};
    std::memcpy(&g[prg], loop, sizeof loop);
    g[prg + 0x7FFC] = 0x00;
    g[prg + 0x7FFD] = 0x80;
    return g;
}

// Four bytes that, appended to `data`, make its CRC-32 equal `target`.
inline Bytes crc_forcing_suffix(const Bytes& data, uint32_t target) {
    uint32_t table[256];
    uint8_t by_top[256];
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t v = i;
        for (int k = 0; k < 8; k++) v = (v & 1) ? (v >> 1) ^ 0xEDB88320u : v >> 1;
        table[i] = v;
        by_top[v >> 24] = static_cast<uint8_t>(i);
    }
    uint8_t index[4];
    uint32_t r = ~target;
    for (int k = 3; k >= 0; k--) {
        index[k] = by_top[r >> 24];
        r = (r ^ table[index[k]]) << 8;
    }
    uint32_t reg = ~crc32(data.data(), data.size());
    Bytes suffix(4);
    for (int k = 0; k < 4; k++) {
        suffix[k] = static_cast<uint8_t>((reg ^ index[k]) & 0xFF);
        reg = (reg >> 8) ^ table[index[k]];
    }
    return suffix;
}

// A console with no game, saves and log in a scratch folder. The previous
// saves folder and log path are put back afterwards.
class LoaderTest : public ::testing::Test {
protected:
    ScratchDir dir;
    std::unique_ptr<Console> console = std::make_unique<Console>();
    Console& c = *console;
    std::unique_ptr<Cartridge> game;
    LoadSettings settings;
    std::string old_save_dir, old_log;

    void SetUp() override {
        old_save_dir = save_dir();
        old_log = log_path();
        std::filesystem::create_directories(dir / "saves");
        set_save_dir(dir / "saves");
        log_set_path(dir / "errors.log");
        std::memset(&c.m, 0, sizeof c.m);
        console_init(c);
    }
    void TearDown() override {
        set_save_dir(old_save_dir);
        log_set_path(old_log);
    }

    // Runs load_game and returns what it printed.
    std::string load(const std::string& path, bool* ok = nullptr) {
        ::testing::internal::CaptureStdout();
        bool result = load_game(c, game, path, settings);
        std::string out = ::testing::internal::GetCapturedStdout();
        if (ok) *ok = result;
        return out;
    }
    std::string save() {
        ::testing::internal::CaptureStdout();
        if (game) save_game_data(c, *game);
        return ::testing::internal::GetCapturedStdout();
    }
    std::string save_path_for(const std::string& stem) { return dir / ("saves/" + stem + ".sav"); }
    std::string log_text() { return read_text(dir / "errors.log"); }
};

}  // namespace loader_test
