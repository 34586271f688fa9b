// Runs mapper-0 test programs from the shared test ROM folder without the
// game loader: a tiny iNES reader, the $6000 status protocol (with the reset
// request) and a drain of the audio ring into a vector.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "apu/mixer.h"
#include "cart/board_table.h"
#include "core/audio_ring.h"
#include "core/bus.h"
#include "core/console.h"
#include "core/cpu.h"

#ifndef VELTO_TESTROMS_DIR
#define VELTO_TESTROMS_DIR "../shared/testroms"
#endif

inline std::string testrom_path(const std::string& relative) { return std::string(VELTO_TESTROMS_DIR) + "/" + relative; }

inline bool testrom_exists(const std::string& relative) {
    std::FILE* f = std::fopen(testrom_path(relative).c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

struct RomResult {
    bool finished = false;  // status below $80 was reported
    int status = -1;        // $6000 at the end (-1: the protocol never started)
    int frames = 0;
    std::string text;       // the log at $6004
};

struct RomRun {
    Cartridge cart;
    std::unique_ptr<Console> console = std::make_unique<Console>();
    Console& c = *console;
    std::unique_ptr<AudioRing> ring = std::make_unique<AudioRing>();
    Mixer mixer;
    std::vector<int16_t> samples;
    std::string error;

    // Reads an iNES file with mapper 0 (NROM); false with `error` set otherwise.
    bool load(const std::string& relative) {
        std::FILE* f = std::fopen(testrom_path(relative).c_str(), "rb");
        if (!f) {
            error = "cannot open";
            return false;
        }
        std::vector<uint8_t> data;
        uint8_t buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
        std::fclose(f);
        if (data.size() < 16 || data[0] != 'N' || data[1] != 'E' || data[2] != 'S' || data[3] != 0x1A) {
            error = "not an iNES file";
            return false;
        }
        int mapper = (data[6] >> 4) | (data[7] & 0xF0);
        uint32_t prg = data[4] * 16384u, chr = data[5] * 8192u;
        uint32_t prg_offset = 16 + ((data[6] & 4) ? 512u : 0u);
        if (mapper != 0 || prg == 0 || prg_offset + prg + chr > data.size()) {
            error = "not a usable mapper-0 image";
            return false;
        }
        cart.image = std::move(data);
        cart.image_size = cart.image.size();
        cart.has_header = true;
        for (int i = 0; i < 16; i++) cart.header[i] = cart.image[i];
        cart.prg_offset = prg_offset;
        cart.prg_size = prg;
        cart.chr_offset = prg_offset + prg;
        cart.chr_is_ram = chr == 0;
        cart.chr_size = chr ? chr : 8192;
        cart.mapper = 0;
        cart.header_mirroring = (cart.image[6] & 8) ? 4 : (cart.image[6] & 1);
        cart.board_init = find_board(0)->init;
        cart.loaded = true;
        console_init(c);
        c.cart = &cart;
        mixer.ring = ring.get();
        c.mixer = &mixer;
        return true;
    }

    void drain() {
        uint32_t w = ring->write_count.load();
        uint32_t r = ring->read_count.load();
        for (; r != w; r++) samples.push_back(ring->samples[r % kAudioRingSize]);
        ring->read_count.store(r);
    }

    uint8_t peek(uint16_t a) { return cpu_peek(c, a); }

    bool protocol_started() { return peek(0x6001) == 0xDE && peek(0x6002) == 0xB0 && peek(0x6003) == 0x61; }

    std::string log_text() {
        std::string s;
        for (uint16_t a = 0x6004; a < 0x7000; a++) {
            uint8_t ch = peek(a);
            if (!ch) break;
            s += static_cast<char>(ch);
        }
        return s;
    }

    // Powers on and runs up to max_frames frames (or until the result). A
    // reset request ($81) is answered with the reset button about 7 frames
    // later. With stop_early false it keeps running to max_frames.
    RomResult run(int max_frames, bool stop_early = true) {
        power_on(c);
        RomResult r;
        int reset_at = -1;
        bool reset_done_waiting = false;
        for (int frame = 0; frame < max_frames; frame++) {
            c.m.frame_done = 0;
            run_cpu(c);
            drain();
            r.frames = frame + 1;
            if (c.diag.jammed) break;
            if (!protocol_started()) continue;
            uint8_t st = peek(0x6000);
            if (st == 0x81) {
                if (reset_at < 0 && !reset_done_waiting) reset_at = frame + 7;
                if (frame == reset_at) {
                    soft_reset(c);
                    reset_at = -1;
                    reset_done_waiting = true;
                }
            } else {
                reset_done_waiting = false;
                if (st < 0x80 && !r.finished) {
                    r.finished = true;
                    r.status = st;
                    r.text = log_text();
                    if (stop_early) break;
                }
            }
        }
        if (!r.finished && protocol_started()) {
            r.status = peek(0x6000);
            r.text = log_text();
        }
        return r;
    }
};
