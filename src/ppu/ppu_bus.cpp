// The picture memory bus shared by the rendering fetches and the CPU's
// $2006/$2007 accesses. While rendering, odd dots 1-339 latch a fetch's
// address and the even dot after reads it: nametable, attribute and the
// two pattern planes per tile, two dummy nametable reads and the two
// pattern planes per sprite slot on 257-320, two nametable reads at
// 337-340. The plain dot sequence performs each fetch on its latch dot;
// this file works out what the bus reads when a register access lands
// among those dots.
#include "ppu/ppu_bus.h"

#include "ppu/ppu_internal.h"

namespace ppu {

namespace {

// bus_address bit that marks the sprite pattern view (8x16 sprites and
// some boards see other banks there).
constexpr uint16_t kSpriteView = 0x8000;

// bus_fill_dot bit: the dot due is a fetch latched just before a $2006
// write's new v reached the bus, not a read buffer fill.
constexpr uint16_t kMixedAddress = 0x8000;

enum class Fetch : uint8_t { none, nametable, attribute, pattern_lo, pattern_hi, sprite_lo, sprite_hi, dummy_nametable };

// The fetch whose address is latched on dot d of a rendered line.
Fetch fetch_latched_on(int d) {
    if (d < 1 || d > 339 || !(d & 1)) return Fetch::none;
    if (d >= 257 && d <= 320) {
        switch ((d - 257) & 7) {
            case 4: return Fetch::sprite_lo;
            case 6: return Fetch::sprite_hi;
            default: return Fetch::dummy_nametable;
        }
    }
    if (d >= 337) return Fetch::dummy_nametable;
    switch ((d - 1) & 7) {
        case 0: return Fetch::nametable;
        case 2: return Fetch::attribute;
        case 4: return Fetch::pattern_lo;
        default: return Fetch::pattern_hi;
    }
}

// The fetch's address as the state gives it once the fetch of its latch
// dot d has run (a sprite's pattern address is known only then).
uint16_t fetch_address(const PpuState& p, Fetch f, int d) {
    switch (f) {
        case Fetch::nametable:
        case Fetch::dummy_nametable: return static_cast<uint16_t>(nametable_address(p.v));
        case Fetch::attribute: return static_cast<uint16_t>(attribute_address(p.v));
        case Fetch::pattern_lo: return static_cast<uint16_t>(background_pattern_address(p));
        case Fetch::pattern_hi: return static_cast<uint16_t>(background_pattern_address(p) + 8);
        case Fetch::sprite_lo: return static_cast<uint16_t>(kSpriteView | p.sprite_fetch_addr[(d - 257) >> 3]);
        case Fetch::sprite_hi: return static_cast<uint16_t>(kSpriteView | (p.sprite_fetch_addr[(d - 257) >> 3] + 8));
        default: return 0;
    }
}

// A byte of picture memory as the external bus reads it: palette addresses
// reach the nametable memory beneath them.
uint8_t bus_read(Console& c, unsigned address) {
    if (address & kSpriteView) return sprite_chr_read(c, address & 0x1FFF);
    address &= 0x3FFF;
    return address < 0x2000 ? chr_read(c, address) : nametable_read(c, address);
}

// The fetch of this latch dot read `value` instead of its own byte.
void corrupt_fetch(PpuState& p, Fetch f, uint8_t value) {
    switch (f) {
        case Fetch::nametable: p.nt_latch = value; break;
        case Fetch::attribute: p.at_latch = attribute_bits(p.v, value); break;
        case Fetch::pattern_lo: p.pattern_lo_latch = value; break;
        case Fetch::pattern_hi: p.pattern_hi_latch = value; break;
        case Fetch::sprite_lo: p.sprite_lo_latch = value; break;
        // The slot's pixels are placed by its high-plane fetch as it runs;
        // the dummy reads feed nothing.
        default: break;
    }
}

}  // namespace

bool bus_rendering(const Console& c, const PpuState& p) {
    return (p.mask & kRenderBits) && (p.scanline < 240 || p.scanline == c.timing->prerender_line);
}

void bus_finish_read(Console& c) {
    PpuState& p = c.m.ppu;
    const bool read = p.bus_fill_dot && !(p.bus_fill_dot & kMixedAddress);
    p.bus_fill_dot = 0;
    if (read) increment_after_2007(c);
}

void bus_schedule_read(Console& c) {
    PpuState& p = c.m.ppu;
    if (p.bus_fill_dot) bus_finish_read(c);
    // Past dot 340 the count goes on into the next line (see bus_dot).
    p.bus_fill_dot = static_cast<uint16_t>(p.dot + kReadFillDots);
}

void bus_address_written(Console& c, uint16_t old_v) {
    PpuState& p = c.m.ppu;
    if (!bus_rendering(c, p) || p.tile_source) return;
    // The copy into v reaches the bus kAddressWriteDots after the write: a
    // nametable or attribute fetch latched just before it reads with the new
    // v's high bits and the old v's low byte, which the external latch holds.
    const int latch = p.dot + kAddressWriteDots - 1;
    const Fetch f = fetch_latched_on(latch);
    if (f != Fetch::nametable && f != Fetch::attribute) return;
    if (p.bus_fill_dot) bus_finish_read(c);
    // The old v as the fetches would have moved it by then.
    unsigned was = old_v;
    for (int d = p.dot; d < latch; d++)
        if ((d & 7) == 0 && (d <= 256 || d >= 328)) was = coarse_x_step(was);
    p.bus_address = static_cast<uint16_t>(f == Fetch::nametable ? nametable_address(was) : attribute_address(was));
    p.bus_fill_dot = static_cast<uint16_t>(kMixedAddress | latch);
}

void bus_dot(Console& c, PpuState& p, int d, bool after) {
    const uint16_t mixed = p.bus_fill_dot & kMixedAddress;
    int fill = p.bus_fill_dot & ~kMixedAddress;
    if (d == 0 && fill > 340 && !after) {
        // Carried into this line; on a frame whose pre-render line skipped
        // its last dot, one dot sooner.
        fill -= (p.scanline == 0 && p.odd_skip) ? 340 : 341;
        p.bus_fill_dot = static_cast<uint16_t>(mixed | fill);
    }
    // Rendering stopped, or the dots of the fill ran elsewhere: the buffer
    // keeps the plain fill made at the read.
    if (d > fill || d + kReadFillDots < fill || !bus_rendering(c, p)) {
        bus_finish_read(c);
        return;
    }
    const Fetch f = fetch_latched_on(d);
    if (mixed) {
        if (after && d == fill) {
            p.bus_fill_dot = 0;
            const unsigned address = (fetch_address(p, f, d) & 0xFF00) | (p.bus_address & 0xFF);
            corrupt_fetch(p, f, nametable_read(c, address));
        }
        return;
    }
    if (!after) {
        // The dummy nametable read of dot 257 latches v before that dot's
        // horizontal copy changes it.
        if (d == 257) p.bus_address = static_cast<uint16_t>(nametable_address(p.v));
        return;
    }
    if (d != fill) {
        if (f != Fetch::none && d != 257) p.bus_address = fetch_address(p, f, d);
        return;
    }
    p.bus_fill_dot = 0;
    if (!(d & 1)) {
        // A read dot: the buffer takes the byte the fetch reads.
        p.read_buffer = bus_read(c, p.bus_address);
        increment_after_2007(c);
        return;
    }
    // A latch dot: the fetch latches its address while the read's strobe is
    // on. The pins still carry the byte the previous dot read, which the
    // latch keeps as the low address byte; the buffer and the fetch both
    // read from the fetch's high bits with that low byte.
    const uint8_t low = bus_read(c, p.bus_address);
    const uint8_t value = bus_read(c, static_cast<unsigned>((fetch_address(p, f, d) & 0xFF00) | low));
    p.read_buffer = value;
    corrupt_fetch(p, f, value);
    increment_after_2007(c);
}

}  // namespace ppu
