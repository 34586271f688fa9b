// Shared test helpers: a console on a synthetic NROM-style game image.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "cart/board_table.h"
#include "core/bus.h"
#include "core/console.h"

struct TestMachine {
    Cartridge cart;
    std::unique_ptr<Console> console = std::make_unique<Console>();
    Console& c = *console;

    // prg_kb / chr_kb of zeroed ROM (chr_kb 0: 8 KB CHR RAM), iNES header in front.
    explicit TestMachine(uint32_t prg_kb = 32, uint32_t chr_kb = 8, int mapper = 0, uint8_t submapper = 0) {
        cart.image.assign(16 + prg_kb * 1024 + chr_kb * 1024, 0);
        std::memcpy(cart.image.data(), "NES\x1A", 4);
        cart.has_header = true;
        cart.image_size = cart.image.size();
        cart.prg_offset = 16;
        cart.prg_size = prg_kb * 1024;
        cart.chr_offset = 16 + prg_kb * 1024;
        cart.chr_is_ram = chr_kb == 0;
        cart.chr_size = chr_kb ? chr_kb * 1024 : 8192;
        cart.mapper = static_cast<uint16_t>(mapper);
        cart.submapper = submapper;
        const BoardEntry* e = find_board(mapper);
        cart.board_init = e ? e->init : nullptr;
        console_init(c);
        c.cart = &cart;
    }

    // Byte of PRG ROM as seen at a CPU address with the power-on layout (NROM).
    uint8_t& prg_at(uint16_t cpu_address) {
        uint32_t off = (cpu_address - 0x8000u) % cart.prg_size;
        return cart.image[cart.prg_offset + off];
    }
    void load_program(uint16_t at, const std::vector<uint8_t>& bytes) {
        for (size_t i = 0; i < bytes.size(); i++) prg_at(static_cast<uint16_t>(at + i)) = bytes[i];
    }
    void set_vector(uint16_t vector, uint16_t target) {
        prg_at(vector) = static_cast<uint8_t>(target);
        prg_at(static_cast<uint16_t>(vector + 1)) = static_cast<uint8_t>(target >> 8);
    }
    void power() { power_on(c); }
};
