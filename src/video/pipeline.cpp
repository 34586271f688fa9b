#include "video/pipeline.h"

#include "video/filters.h"
#include "video/palette.h"
#include "video/video_settings.h"

namespace {

std::unique_ptr<uint32_t[]> picture() { return std::make_unique<uint32_t[]>(kFilterMaxPixels); }

}  // namespace

VideoPipeline::VideoPipeline() {
    out_[0] = picture();
    out_[1] = picture();
    blend_ = picture();
    work_[0] = picture();
    work_[1] = picture();
}

PipelinePicture VideoPipeline::capture(const uint16_t* cells) {
    const VideoSettings& s = video_settings();
    PipelinePicture pic;
    uint32_t* out = out_[1 - current_].get();
    run_filter(s.filter, cells, colour_table(), sharp_smooth_, out, FilterWork{work_[0].get(), work_[1].get()},
               pic.width, pic.height);
    pic.pixels = out;
    pic.bilinear = filter_info(s.filter).bilinear;
    // The capture used the free buffer: the previous frame stays for blending.
    return pic;
}

PipelinePicture VideoPipeline::filter_frame(const uint16_t* cells, bool same_frame) {
    const VideoSettings& s = video_settings();
    palette_state().refilter_pending.store(false, std::memory_order_release);
    int slot = same_frame ? current_ : 1 - current_;
    uint32_t* out = out_[slot].get();
    PipelinePicture pic;
    run_filter(s.filter, cells, colour_table(), sharp_smooth_, out, FilterWork{work_[0].get(), work_[1].get()},
               pic.width, pic.height);
    pic.pixels = out;
    pic.bilinear = filter_info(s.filter).bilinear;

    // Frame blending with the previous frame's own filter output (never a
    // blended or toned picture), when the sizes agree.
    bool blend = s.frame_blend && !same_frame && have_previous_ && pic.width == prev_width_ &&
                 pic.height == prev_height_;
    if (blend) {
        const uint8_t* a = reinterpret_cast<const uint8_t*>(out);
        const uint8_t* b = reinterpret_cast<const uint8_t*>(out_[1 - slot].get());
        uint8_t* d = reinterpret_cast<uint8_t*>(blend_.get());
        long bytes = static_cast<long>(pic.width) * pic.height * 4;
        for (long i = 0; i < bytes; i++) d[i] = static_cast<uint8_t>((a[i] + b[i] + 1) >> 1);
        pic.pixels = blend_.get();
    }
    prev_width_ = pic.width;
    prev_height_ = pic.height;
    current_ = slot;
    have_previous_ = true;

    // Tone writes into the blend picture, so the filter outputs kept for
    // the next frame's blending are toned exactly once, on the way out.
    if (!tone_is_identity(s.colour_look, s.brightness, s.contrast)) {
        if (tone_.look != s.colour_look || tone_.brightness != s.brightness || tone_.contrast != s.contrast)
            tone_make(tone_, s.colour_look, s.brightness, s.contrast);
        tone_apply(tone_, pic.pixels, blend_.get(), pic.width, pic.height);
        pic.pixels = blend_.get();
    }
    return pic;
}

bool VideoPipeline::set_picture_height(int height) {
    int k = height / 240;
    k = k < 1 ? 1 : k > 4 ? 4 : k;
    if (k == sharp_smooth_) return false;
    sharp_smooth_ = k;
    return video_settings().filter == 2;
}

VideoPipeline& video_pipeline() {
    static VideoPipeline pipeline;
    return pipeline;
}
