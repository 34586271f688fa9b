// Board test rig: a synthetic game for one mapper, with helpers that read
// back which PRG / CHR bank and which nametable page each window shows.
#pragma once
#include <cstdint>
#include <vector>

#include "cart/board.h"
#include "core/bus.h"
#include "test_machine.h"

struct BoardRig {
    TestMachine t;
    Console& c = t.c;

    // chr_kb 0 gives 8 KB of CHR RAM (change t.cart.chr_size before power()
    // for more). Every PRG byte holds its 8 KB bank number and every CHR ROM
    // byte its 1 KB bank number.
    BoardRig(int mapper, uint32_t prg_kb, uint32_t chr_kb, uint8_t submapper = 0)
        : t(prg_kb, chr_kb, mapper, submapper) {
        for (uint32_t i = 0; i < t.cart.prg_size; i++)
            t.cart.image[t.cart.prg_offset + i] = static_cast<uint8_t>(i / 0x2000);
        if (!t.cart.chr_is_ram)
            for (uint32_t i = 0; i < t.cart.chr_size; i++)
                t.cart.image[t.cart.chr_offset + i] = static_cast<uint8_t>(i / 0x400);
    }

    BoardRig& power() {
        t.power();
        return *this;
    }

    // A CPU write that never lands on the cycle after the previous one.
    void write(uint16_t address, uint8_t value) {
        clock_tick(c);
        cpu_write(c, address, value);
    }
    uint8_t read(uint16_t address) { return cpu_read(c, address); }

    // 8 KB PRG bank shown in a CPU slot, -1 when the slot is not in PRG ROM.
    int prg_bank(int slot) const {
        const uint8_t* base = t.cart.image.data() + t.cart.prg_offset;
        const uint8_t* p = c.links.prg[slot];
        if (p < base || p >= base + t.cart.prg_size) return -1;
        long off = p - base;
        return off % 0x2000 ? -1 : static_cast<int>(off / 0x2000);
    }
    std::vector<int> prg_banks() const { return {prg_bank(0), prg_bank(1), prg_bank(2), prg_bank(3)}; }

    // 1 KB CHR ROM bank shown in a pattern slot, -1 when it is not CHR ROM.
    int chr_rom_bank(int slot) const {
        if (t.cart.chr_is_ram) return -1;
        const uint8_t* base = t.cart.image.data() + t.cart.chr_offset;
        const uint8_t* p = c.links.chr[slot];
        if (p < base || p >= base + t.cart.chr_size) return -1;
        long off = p - base;
        return off % 0x400 ? -1 : static_cast<int>(off / 0x400);
    }
    // 1 KB page of the record's CHR RAM shown in a slot, -1 when it is not CHR RAM.
    int chr_ram_page(int slot) const {
        const uint8_t* base = c.m.cart.chr_ram;
        const uint8_t* p = c.links.chr[slot];
        if (p < base || p >= base + kChrRamSize) return -1;
        long off = p - base;
        return off % 0x400 ? -1 : static_cast<int>(off / 0x400);
    }
    // Bank of each slot: CHR ROM bank, or 1000 + CHR RAM page, or -1.
    std::vector<int> chr_banks() const {
        std::vector<int> v;
        for (int i = 0; i < 8; i++) {
            int rom = chr_rom_bank(i);
            int ram = chr_ram_page(i);
            v.push_back(rom >= 0 ? rom : ram >= 0 ? 1000 + ram : -1);
        }
        return v;
    }

    // Offset / 400 hex of each nametable slot inside the console's nametable RAM.
    std::vector<int> nametable_pages() const {
        std::vector<int> v;
        for (int i = 0; i < 4; i++) {
            long off = c.links.nametable[i] - c.m.ppu.nametable_ram;
            v.push_back(off >= 0 && off < 4096 && off % 0x400 == 0 ? static_cast<int>(off / 0x400) : -1);
        }
        return v;
    }
};

inline const std::vector<int> kHorizontalPages{0, 0, 1, 1};
inline const std::vector<int> kVerticalPages{0, 1, 0, 1};
inline const std::vector<int> kSingleAPages{0, 0, 0, 0};
inline const std::vector<int> kSingleBPages{1, 1, 1, 1};
