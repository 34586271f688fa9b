// Three picture buffers shared by the emulation thread (drawing, publishing)
// and the main thread (showing), one atomic exchange per side.
#pragma once
#include <atomic>
#include <cstdint>

constexpr int kFrameWidth = 256;
constexpr int kFrameHeight = 240;

// 256 x 240 cells, row-major: bits 0-5 colour, bits 6-8 emphasis (bit 6 red).
struct FramePicture {
    uint16_t cells[kFrameWidth * kFrameHeight];
};

struct FrameHandoff {
    FramePicture buffers[3] = {};
    uint8_t write_slot = 0;                  // emulation thread
    std::atomic<uint32_t> ready_slot{1};     // bits 0-1 index, bit 2 new-frame bit
    uint8_t read_slot = 2;                   // main thread
    std::atomic<uint32_t> frames_offered{0};
    uint32_t frame_skip = 0;                 // 0-9
    uint32_t skip_count = 0;
    bool publish_off = false;
};

// Emulation thread.
uint16_t* current_frame(FrameHandoff& h);
// Buffer last published (screenshots, headless dumps).
const uint16_t* latest_frame(const FrameHandoff& h);
// Publishes the current frame (honouring publish_off and frame_skip); returns
// the buffer to draw the next frame into.
uint16_t* publish_frame(FrameHandoff& h);
// Main thread: newest published picture, or nullptr when none is new.
const FramePicture* take_new_frame(FrameHandoff& h);
