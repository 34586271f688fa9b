// The picture pipeline on the main thread: filter, frame blending and tone,
// from a frame of colour indices to the ARGB picture the window uploads.
#pragma once
#include <cstdint>
#include <memory>

#include "video/tone.h"

struct PipelinePicture {
    const uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    bool bilinear = false;  // screen scaling of the filter
};

class VideoPipeline {
public:
    VideoPipeline();

    // Filters a new frame (256 x 240 cells). `same_frame` marks a re-filter
    // of the frame filtered last (palette or setting changed): it replaces
    // that frame's output and is never blended with the frame before, so
    // old and new colours never mix.
    PipelinePicture filter_frame(const uint16_t* cells, bool same_frame);
    // The filter step alone (the dump hook): the output and its size.
    PipelinePicture capture(const uint16_t* cells);

    // Sharp smooth's factor from the picture rectangle's height (height /
    // 240, 1 to 4). True when the change calls for a re-filter.
    bool set_picture_height(int height);
    int sharp_smooth_factor() const { return sharp_smooth_; }
    // The next frame is shown unblended (blending switched on, preset applied).
    void forget_previous() { have_previous_ = false; }

private:
    std::unique_ptr<uint32_t[]> out_[2];
    std::unique_ptr<uint32_t[]> blend_;
    std::unique_ptr<uint32_t[]> work_[2];
    int current_ = 0;           // the out buffer of the frame filtered last
    bool have_previous_ = false;
    int prev_width_ = 0, prev_height_ = 0;
    int sharp_smooth_ = 1;
    ToneTables tone_;
};

VideoPipeline& video_pipeline();

