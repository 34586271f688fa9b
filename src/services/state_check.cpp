#include "services/state_check.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "apu/apu_tables.h"

#include "cart/board_inits.h"
#include "cart/hooks.h"
#include "core/console.h"
#include "core/machine.h"
#include "fds/disk_drive.h"

namespace {

struct Area {
    size_t offset, size;
};

// Memory inside the record that windows may point at.
const Area kWindowAreas[] = {
    {offsetof(Machine, cart) + offsetof(CartState, prg_ram), sizeof(CartState::prg_ram)},
    {offsetof(Machine, cart) + offsetof(CartState, chr_ram), sizeof(CartState::chr_ram)},
    {offsetof(Machine, cart) + offsetof(CartState, board_area), sizeof(CartState::board_area)},
    {offsetof(Machine, ppu) + offsetof(PpuState, nametable_ram), sizeof(PpuState::nametable_ram)},
};

bool window_valid(const Console& c, WindowRef ref, size_t extent) {
    if (ref & kRefInRecord) {
        size_t off = ref & ~kRefInRecord;
        for (const Area& a : kWindowAreas)
            if (off >= a.offset && off + extent <= a.offset + a.size) return true;
        return false;
    }
    return c.cart && static_cast<uint64_t>(ref) + extent <= c.cart->image.size();
}

bool flag(uint8_t v) { return v <= 1; }
bool finite_level(float v) { return std::isfinite(v) && std::fabs(v) <= 1.0e6f; }
template <size_t N>
bool one_of(uint32_t v, const uint16_t (&table)[N]) {
    for (uint16_t t : table)
        if (v == t) return true;
    return false;
}

// The parts of a channel every channel uses: envelope, length, sweep.
bool channel_common_valid(const PulseChannel& p) {
    return flag(p.enabled) && p.duty <= 3 && flag(p.halt) && flag(p.constant_volume) && p.volume <= 15 &&
           flag(p.envelope_start) && p.envelope_divider <= 15 && p.envelope_level <= 15 && p.length <= 254 &&
           flag(p.sweep_enabled) && p.sweep_period <= 7 && flag(p.sweep_negate) && p.sweep_shift <= 7 &&
           flag(p.sweep_reload) && p.sweep_divider <= 7 && p.linear_reload_value <= 0x7F && flag(p.linear_reload) &&
           p.linear_counter <= 0x7F && flag(p.mode) && p.shift <= 0x7FFF;
}

// Every field of the sound unit in the range its registers and counters
// can give it. The sweep shift, the periods and the counters feed shifts,
// table lookups and divisions, so a crafted value is refused here rather
// than reaching them.
bool apu_valid(const Console& c, const ApuState& a) {
    for (int i = CH_PULSE1; i <= CH_NOISE; i++) {
        const PulseChannel& p = a.channel[i];
        if (!channel_common_valid(p)) return false;
        if (p.negate_extra != (i == CH_PULSE1 ? 1 : 0)) return false;
    }
    for (int i = CH_PULSE1; i <= CH_TRIANGLE; i++) {
        const PulseChannel& p = a.channel[i];
        if (p.period > 0x7FF || p.counter > 0x7FF) return false;
        if (p.step > (i == CH_TRIANGLE ? 31 : 7)) return false;
    }
    // Periods come from the tables of either timing (a state may be loaded
    // with another region chosen); a counter keeps running down from an
    // older, longer period after a register write.
    const PulseChannel& noise = a.channel[CH_NOISE];
    if (!one_of(noise.period, kNoisePeriodsPal) && !one_of(noise.period, kNoisePeriodsNtsc)) return false;
    if (noise.counter > kNoisePeriodsNtsc[15] || noise.step > 31) return false;

    const DmcChannel& d = a.dmc;
    if (!flag(d.irq_enable) || !flag(d.loop) || d.output_level > 0x7F || d.bits_remaining < 1 ||
        d.bits_remaining > 8 || !flag(d.buffer_empty) || !flag(d.silence) || d.dmc_start_delay > 3 ||
        d.stop_delay > 3 || d.end_delay > 3)
        return false;
    if ((!one_of(d.period, kDmcRatesPal) && !one_of(d.period, kDmcRatesNtsc)) || d.counter > kDmcRatesNtsc[0])
        return false;
    // The addresses are whole CPU addresses (any value is a bus read); the
    // lengths come from $4013 (at most 4081 bytes).
    if (d.sample_length > 0xFF1 || d.bytes_remaining > 0xFF1) return false;

    // The longest frame-counter sequence of any timing (PAL's five steps)
    // with room to spare; the counter only meets comparisons.
    constexpr int32_t kLastStep = 1 << 16;
    if (a.frame_cycle < -3 || a.frame_cycle > kLastStep) return false;
    if (!flag(a.five_step) || !flag(a.irq_inhibit) || !flag(a.irq_repeat) || a.frame_write_delay > 3) return false;
    for (int i = 0; i < 4; i++) {
        if (a.pending_length[i] > 254 || !flag(a.pending_countdown[i])) return false;
        if (a.pending_halt[i] > 1 && a.pending_halt[i] != 255) return false;
    }
    if (!flag(a.length_clocked) || !flag(a.apu_parity) || !flag(a.mix_dirty)) return false;
    // The quiet stretch never crosses a frame-counter step.
    if (a.quiet_left > kLastStep || a.lag > kLastStep) return false;

    const MixerState& mix = a.mix;
    for (float v : {mix.pulse_part, mix.tnd_part, mix.mix_sum, mix.accumulator, mix.x_prev, mix.y_prev, mix.z_prev})
        if (!finite_level(v)) return false;
    // About 37 cycles make one sample at full speed, four times that at 400 %.
    if (mix.count > 4096) return false;
    // Below one CPU clock rate plus one step of the fastest output rate.
    if (mix.resample_phase >= 2u * c.timing->cpu_hz) return false;
    return true;
}

// The drive's side numbers index the loaded disk's sides and the head stays
// inside a side's slot; the sound's table positions stay inside their tables.
bool fds_valid(const Console& c, const FdsState& f) {
    if (!c.disk || c.disk->side_count == 0) return true;
    const FdsDrive& d = f.drive;
    if (d.side_in_drive >= c.disk->side_count || d.next_side >= c.disk->side_count) return false;
    if (d.head_pos >= kDiskSlotSize || d.byte_delay > kHeadReturnCycles) return false;
    const FdsSound& s = f.sound;
    return s.wave_pos < 64 && s.mod_pos < 64 && s.master_volume <= 3 && s.volume.gain <= 63 && s.mod.gain <= 63;
}

}  // namespace

bool machine_block_valid(const Console& c, const Machine& m) {
    const CartState& cs = m.cart;
    for (int k = 0; k < HOOK_KIND_COUNT; k++)
        if (cs.hooks[k] != 0 && hook_kind(cs.hooks[k]) != k) return false;
    for (WindowRef r : cs.prg_slots)
        if (!window_valid(c, r, 0x2000)) return false;
    for (WindowRef r : cs.chr_slots)
        if (!window_valid(c, r, 0x400)) return false;
    for (WindowRef r : cs.sprite_chr_slots)
        if (!window_valid(c, r, 0x400)) return false;
    for (WindowRef r : cs.nametable_slots)
        if (!window_valid(c, r, 0x400)) return false;
    if (!window_valid(c, cs.prg_ram_window, 0x2000)) return false;
    if (cs.mirroring > 4) return false;
    if (!board_regs_offset_valid(c.cart->mapper, cs.board_regs_offset)) return false;

    if (m.dot_phase > 2 || m.pal_dot_counter > 4) return false;
    const RegionTiming& t = *c.timing;
    if (m.ppu.scanline < -1 || m.ppu.scanline >= t.lines_per_frame) return false;
    if (m.ppu.dot < 0 || m.ppu.dot > 340) return false;
    if (m.ppu.fine_x > 7 || m.ppu.tile_source > 3) return false;
    // Sprite pipeline counters that index its buffers.
    if (m.ppu.sec_addr > 32 || m.ppu.eval_copy > 3 || m.ppu.oam_corrupt > 32) return false;
    if (m.ppu.sprite_clock > ppu::kSpriteClockEnd || m.ppu.mask_delay > ppu::kMaskDelayDots) return false;
    if (m.ppu.eval_next > 341) return false;
    for (int16_t x : m.ppu.slot_x)
        if (x < -7 || x > 255) return false;
    if (m.ppu.blank_line >= t.lines_per_frame || m.ppu.blank_dot > 340) return false;
    if (m.ppu.v > 0x7FFF || m.ppu.t > 0x7FFF) return false;
    // The extended-attribute RAM the picture unit reads must be board memory.
    if (m.ppu.ext_ram_offset != 0 && !window_valid(c, kRefInRecord | m.ppu.ext_ram_offset, 0x400)) return false;
    if (!fds_valid(c, m.fds)) return false;
    return apu_valid(c, m.apu);
}
