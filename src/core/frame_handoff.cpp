/*
 * Triple buffering through one atomic: the drawing and showing threads each own a buffer index,
 * and ready_slot holds the third plus a new-frame bit. Each side swaps its index for the shared
 * one by exchange, so the three indices stay distinct; from 0/1/2, a publish leaves ready 0|4 and
 * write 1.
 */
#include "core/frame_handoff.h"

namespace {
constexpr uint32_t kNewFrame = 4;
}

uint16_t* current_frame(FrameHandoff& h) { return h.buffers[h.write_slot].cells; }

const uint16_t* latest_frame(const FrameHandoff& h) {
    return h.buffers[h.ready_slot.load(std::memory_order_acquire) & 3].cells;
}

uint16_t* publish_frame(FrameHandoff& h) {
    if (h.publish_off) return h.buffers[h.write_slot].cells;
    h.frames_offered.fetch_add(1, std::memory_order_relaxed);
    if (h.frame_skip > 0) {
        // With frame_skip 2, two calls return the same buffer to be drawn over, and the third call
        // publishes.
        if (++h.skip_count <= h.frame_skip) return h.buffers[h.write_slot].cells;
        h.skip_count = 0;
    }
    uint32_t old = h.ready_slot.exchange(h.write_slot | kNewFrame, std::memory_order_acq_rel);
    h.write_slot = static_cast<uint8_t>(old & 3);
    return h.buffers[h.write_slot].cells;
}

const FramePicture* take_new_frame(FrameHandoff& h) {
    if (!(h.ready_slot.load(std::memory_order_acquire) & kNewFrame)) return nullptr;
    uint32_t old = h.ready_slot.exchange(h.read_slot, std::memory_order_acq_rel);
    h.read_slot = static_cast<uint8_t>(old & 3);
    return &h.buffers[h.read_slot];
}
