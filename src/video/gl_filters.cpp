/*
 * Runs the same filters on the GPU. The index frame goes up as an integer texture, the palette as
 * four words per entry (ARGB and two YUV forms), and the hq and signal tables as lookup textures;
 * then each filter's passes from kPasses draw into render textures, and each later pass reads the
 * one before it on unit 2. All GL objects live in the file-level state g, so gpu_filters_start
 * must run with a current context before any frame, and gpu_filters_stop only forgets the names.
 * Two output targets alternate, so the previous frame's picture stays available for blending; a
 * tone pass runs only when blending or tone needs it.
 */
#include "video/gl_filters.h"

#include <cstring>
#include <memory>

#include "video/filters.h"
#include "video/gl_programs.h"
#include "video/hq_tables.h"
#include "video/ntsc.h"
#include "video/palette.h"
#include "video/scaler_prep.h"
#include "video/tone.h"
#include "video/video_settings.h"

namespace {

struct Pass {
    // A program index passed to gl_program.
    int program;
    int scale;  // 0: the sharp-smooth factor
    bool floats = false;  // an RGBA32F target (Super xBR's intermediates)
    // -1 uses `scale` down as well; the signal passes set 1 and give 1024 x 240.
    int scale_y = -1;     // down, when it differs from across
};

// Up to three passes; only the first `count` are run.
struct FilterPasses {
    int count;
    Pass pass[3];
};

// Shader passes of each filter.
constexpr FilterPasses kPasses[kFilterCount] = {
    {1, {{PROG_COPY, 1}}},
    {1, {{PROG_COPY, 1}}},
    {1, {{PROG_COPY, 0}}},
    {1, {{PROG_SCALE2X, 2}}},
    {1, {{PROG_SCALE3X, 3}}},
    {2, {{PROG_SCALE2X, 2}, {PROG_SCALE2X_RGBA, 2}}},
    {1, {{PROG_EAGLE, 2}}},
    {1, {{PROG_NTSC, 4, false, 1}}},
    {1, {{PROG_NTSC, 4, false, 1}}},
    {1, {{PROG_NTSC, 4, false, 1}}},
    {1, {{PROG_SAA, 2}}},
    {1, {{PROG_2XSAI, 2}}},
    {1, {{PROG_S2XSAI, 2}}},
    {1, {{PROG_SEAGLE, 2}}},
    {1, {{PROG_HQ, 2}}},
    {1, {{PROG_HQ, 3}}},
    {1, {{PROG_HQ, 4}}},
    {2, {{PROG_XBR_DECIDE, 1}, {PROG_XBR, 2}}},
    {2, {{PROG_XBR_DECIDE, 1}, {PROG_XBR, 3}}},
    {2, {{PROG_XBR_DECIDE, 1}, {PROG_XBR, 4}}},
    {3, {{PROG_SXBR1, 2, true}, {PROG_SXBR2, 1, true}, {PROG_SXBR3, 1}}},
};

// w and h stay 0 until fit first makes the texture.
struct Target {
    GLuint texture = 0;
    int w = 0, h = 0;
    bool floats = false;
};

struct GpuFilters {
    GLuint vao = 0, fbo = 0, src_tex = 0, pal_tex = 0, tab_tex = 0, ntsc_tex = 0;
    // -1 matches no variant, so the first signal frame uploads the table.
    int ntsc_variant = -1;  // the signal table ntsc_tex holds
    Target scratch[2];  // intermediate passes
    Target out[2];      // this frame's and the previous frame's filter output
    Target final_picture;
    // Slot of out holding the latest frame's output; the other slot holds the frame before it.
    int current = 0;
    bool have_previous = false;
    int prev_w = 0, prev_h = 0;
    // The ARGB entries last uploaded, compared each frame so an unchanged palette is not sent
    // again.
    uint32_t palette_copy[512] = {};
    // -1 matches no count, so the first frame after a start always uploads.
    int palette_entries = -1;
    std::unique_ptr<uint16_t[]> remapped;  // cells through the arcade chips' index map
};

// Single state for the one GL context, used on the main thread only.
GpuFilters g;

// Allocates storage without data and leaves the texture bound on the active unit.
GLuint make_texture(GLenum internal, GLenum format, GLenum type, int w, int h) {
    GlApi& a = gl_api();
    GLuint t = 0;
    a.GenTextures(1, &t);
    a.BindTexture(gl::kTexture2D, t);
    a.TexParameteri(gl::kTexture2D, gl::kTextureMinFilter, gl::kNearest);
    a.TexParameteri(gl::kTexture2D, gl::kTextureMagFilter, gl::kNearest);
    a.TexParameteri(gl::kTexture2D, gl::kTextureWrapS, gl::kClampToEdge);
    a.TexParameteri(gl::kTexture2D, gl::kTextureWrapT, gl::kClampToEdge);
    a.TexImage2D(gl::kTexture2D, 0, static_cast<GLint>(internal), w, h, 0, format, type, nullptr);
    return t;
}

// A target of w x h (RGBA8, or RGBA32F), made again when that changed.
void fit(Target& t, int w, int h, bool floats = false) {
    // Same size and format keep the texture and its contents, which the previous frame's output
    // needs for blending.
    if (t.texture && t.w == w && t.h == h && t.floats == floats) return;
    if (t.texture) gl_api().DeleteTextures(1, &t.texture);
    t.texture = floats ? make_texture(gl::kRgba32f, gl::kRgba, gl::kFloat, w, h)
                       : make_texture(gl::kRgba8, gl::kBgra, gl::kUnsignedByte, w, h);
    t.w = w;
    t.h = h;
    t.floats = floats;
}

void release(Target& t) {
    if (t.texture) gl_api().DeleteTextures(1, &t.texture);
    t = Target{};
}

// Leaves `unit` active; gpu_filter_frame resets unit 0 before it returns.
void bind_unit(int unit, GLuint texture) {
    GlApi& a = gl_api();
    a.ActiveTexture(gl::kTexture0 + static_cast<GLenum>(unit));
    a.BindTexture(gl::kTexture2D, texture);
}

// The location is -1 when the program has no such uniform, and the check skips it, so every pass
// can be given the same uniforms.
void set_int2(GLuint program, const char* name, int x, int y) {
    GLint at = gl_api().GetUniformLocation(program, name);
    if (at >= 0) gl_api().Uniform2i(at, x, y);
}

void set_int4(GLuint program, const char* name, int x, int y, int z, int w) {
    GLint at = gl_api().GetUniformLocation(program, name);
    if (at >= 0) gl_api().Uniform4i(at, x, y, z, w);
}

void set_int(GLuint program, const char* name, int v) {
    GLint at = gl_api().GetUniformLocation(program, name);
    if (at >= 0) gl_api().Uniform1i(at, v);
}

// One full-target triangle of `program` into `target`.
void run_pass(GLuint program, const Target& target) {
    GlApi& a = gl_api();
    a.BindFramebuffer(gl::kFramebuffer, g.fbo);
    a.FramebufferTexture2D(gl::kFramebuffer, gl::kColorAttachment0, gl::kTexture2D, target.texture, 0);
    a.Viewport(0, 0, target.w, target.h);
    // A pass writes its target whole: no blending or clipping left over
    // from the window's drawing (a multiplied overlay, a clipped picture).
    a.Disable(gl::kBlend);
    a.Disable(gl::kScissorTest);
    a.UseProgram(program);
    set_int2(program, "u_outsize", target.w, target.h);
    a.BindVertexArray(g.vao);
    a.DrawArrays(gl::kTriangles, 0, 3);
}

// Entries past `entries` count as 0. A change of count alone also forces an upload: going from 64
// to 512 entries uploads even when the 64 colours are the same.
void upload_palette(const ColourTable& table, int entries) {
    bool changed = entries != g.palette_entries;
    uint32_t now[512];
    for (int i = 0; i < 512; i++) {
        now[i] = i < entries ? table.at(static_cast<unsigned>(i)) : 0;
        if (now[i] != g.palette_copy[i]) changed = true;
    }
    if (!changed) return;
    // Each entry is four words: ARGB, hq YUV, xBR YUV and 0, the colour
    // spaces exactly as the processor's scalers prepare them.
    const ScalerPrep& prep = scaler_prepare(table);
    // Static so the 8 KB array stays off the stack.
    static uint32_t texels[512 * 4];
    for (int i = 0; i < 512; i++) {
        texels[i * 4] = now[i];
        texels[i * 4 + 1] = prep.hq_yuv[i];
        texels[i * 4 + 2] = prep.xbr_yuv[i];
        texels[i * 4 + 3] = 0;
    }
    GlApi& a = gl_api();
    a.BindTexture(gl::kTexture2D, g.pal_tex);
    // 512 entries of four words fill a 256 x 2 texture, so entry i sits at x = i % 256, y = i /
    // 256.
    a.TexSubImage2D(gl::kTexture2D, 0, 0, 0, 256, 2, gl::kRgbaInteger, gl::kUnsignedInt, texels);
    std::memcpy(g.palette_copy, now, sizeof now);
    g.palette_entries = entries;
}

// The integer tables texture, 64 bytes a row: rows 0-255 the hq4x pattern
// table, 256-511 hq3x, 512-767 hq2x (condition, rule if, rule else, 0 per
// sub-pixel), 768-870 the hq rules (neighbours, weights, shift, 0, scaled
// weights).
constexpr int kTabWidth = 64, kTabRows = 898;
// The rules follow the three pattern tables of 256 rows each.
constexpr int kHqRuleRow = 768;

GLuint make_tables() {
    // Static, so the table buffer stays off the stack; it is cleared first so unused bytes read as
    // 0.
    static uint8_t bytes[kTabWidth * kTabRows];
    std::memset(bytes, 0, sizeof bytes);
    auto hq = std::make_unique<HqTables>();
    hq_build_tables(*hq);
    // Four bytes per sub-pixel, with byte 3 left 0: hq4x's 16 sub-pixels fill a whole 64-byte row,
    // hq3x's 9 use 36 bytes and hq2x's 4 use 16.
    auto entries = [&](int row, const HqEntry* e, int count) {
        for (int i = 0; i < count; i++) {
            uint8_t* b = &bytes[row * kTabWidth + i * 4];
            b[0] = e[i].condition;
            b[1] = e[i].rule_if;
            b[2] = e[i].rule_else;
        }
    };
    for (int p = 0; p < 256; p++) {
        entries(p, hq->hq4[p], 16);
        entries(256 + p, hq->hq3[p], 9);
        entries(512 + p, hq->hq2[p], 4);
    }
    for (int r = 0; r < kHqRuleCount; r++) {
        const HqRule& rule = hq->rules[r];
        // Rule layout: bytes 0-2 neighbours, 3-5 weights, 6 shift, 7 zero and 8-10 scaled weights.
        uint8_t* b = &bytes[(kHqRuleRow + r) * kTabWidth];
        for (int k = 0; k < 3; k++) {
            b[k] = rule.neighbour[k];
            b[3 + k] = rule.weight[k];
            b[8 + k] = rule.scaled[k];
        }
        b[6] = rule.shift;
    }
    // An R8UI texture holds one byte per texel, so texel x of row y is bytes[y * 64 + x].
    GLuint t = make_texture(gl::kR8ui, gl::kRedInteger, gl::kUnsignedByte, kTabWidth, kTabRows);
    gl_api().TexSubImage2D(gl::kTexture2D, 0, 0, 0, kTabWidth, kTabRows, gl::kRedInteger, gl::kUnsignedByte, bytes);
    return t;
}

// Same clamp as the processor path, so both paths give the same sizes.
int clamp_factor(int k) { return k < 1 ? 1 : k > 4 ? 4 : k; }

// The signal filters read the same table as the processor's, uploaded as
// 36 x 512 floats when another variant was built; the arcade picture
// chips' cells go through their index map first. Returns the cells to use.
const uint16_t* prepare_ntsc(int variant, const uint16_t* cells) {
    // The table itself may have been rebuilt by the processor path; the upload follows only
    // whichever variant the texture last received.
    const uint16_t* remap = nullptr;
    const NtscTable& table = ntsc_filter_table(variant, &remap);
    if (table.variant != g.ntsc_variant) {
        GlApi& a = gl_api();
        // Made once, on the first signal frame, kNtscEntries wide by 512 rows.
        if (!g.ntsc_tex) g.ntsc_tex = make_texture(gl::kRgba32f, gl::kRgba, gl::kFloat, kNtscEntries, 512);
        a.BindTexture(gl::kTexture2D, g.ntsc_tex);
        a.TexSubImage2D(gl::kTexture2D, 0, 0, 0, kNtscEntries, 512, gl::kRgba, gl::kFloat, &table.entry[0][0][0]);
        g.ntsc_variant = table.variant;
    }
    if (!remap) return cells;
    if (!g.remapped) g.remapped = std::make_unique<uint16_t[]>(256 * 240);
    // Each index is masked to 9 bits before the lookup; the map is applied again every frame into
    // a copy that is reused.
    for (int i = 0; i < 256 * 240; i++) g.remapped[i] = remap[cells[i] & 511];
    return g.remapped.get();
}

}  // namespace

// Needs a current context with gl_api loaded. It makes the shared objects and checks that a
// texture can be rendered to, and returns false with `why` set when it cannot.
bool gpu_filters_start(std::string& why) {
    GlApi& a = gl_api();
    // Rows are taken tightly packed, with no padding, for uploads and reads.
    a.PixelStorei(gl::kUnpackAlignment, 1);
    a.PixelStorei(gl::kPackAlignment, 1);
    a.GenVertexArrays(1, &g.vao);
    a.GenFramebuffers(1, &g.fbo);
    g.src_tex = make_texture(gl::kR16ui, gl::kRedInteger, gl::kUnsignedShort, 256, 240);
    g.pal_tex = make_texture(gl::kRgba32ui, gl::kRgbaInteger, gl::kUnsignedInt, 256, 2);
    g.tab_tex = make_tables();
    // Forces a palette upload into the new pal_tex on the first frame.
    g.palette_entries = -1;
    // A texture must take rendering, or no pass can run.
    Target probe;
    fit(probe, 4, 4);
    a.BindFramebuffer(gl::kFramebuffer, g.fbo);
    a.FramebufferTexture2D(gl::kFramebuffer, gl::kColorAttachment0, gl::kTexture2D, probe.texture, 0);
    bool complete = a.CheckFramebufferStatus(gl::kFramebuffer) == gl::kFramebufferComplete;
    a.BindFramebuffer(gl::kFramebuffer, 0);
    release(probe);
    if (!complete) {
        why = "render targets do not work";
        return false;
    }
    return true;
}

void gpu_filters_stop() {
    // The textures die with the context; forget their names.
    g.vao = g.fbo = g.src_tex = g.pal_tex = g.tab_tex = g.ntsc_tex = 0;
    g.ntsc_variant = -1;
    // Cleared without deleting, so fit makes new textures in the next context.
    for (Target& t : g.scratch) t = Target{};
    for (Target& t : g.out) t = Target{};
    g.final_picture = Target{};
    g.have_previous = false;
}

// The next frame is then not blended with a stale output.
void gpu_forget_previous() { g.have_previous = false; }

// Draws the overlay program over `texture` itself, as run_pass's target. Returns false when the
// program is missing or the texture or size is empty.
bool gpu_overlay(GLuint texture, int w, int h, int scanlines, int mask, bool vignette) {
    GLuint program = gl_program(PROG_OVERLAY);
    if (!program || !texture || w <= 0 || h <= 0) return false;
    GlApi& a = gl_api();
    a.UseProgram(program);
    set_int4(program, "u_ovl", scanlines, mask, vignette ? 1 : 0, 256);
    set_int4(program, "u_ovl2", 240, 240, 0, 0);
    run_pass(program, Target{texture, w, h, false});
    a.BindFramebuffer(gl::kFramebuffer, 0);
    return true;
}

GpuPicture gpu_filter_frame(const uint16_t* cells, const ColourTable& table, int entries, int sharp_smooth,
                            bool same_frame) {
    GlApi& a = gl_api();
    const VideoSettings& s = video_settings();
    int id = filter_valid(s.filter);
    GpuPicture pic;
    int w = 0, h = 0;
    filter_output_size(id, sharp_smooth, w, h);
    // A redrawn frame (same_frame) writes the current slot and keeps the previous output in the
    // other; a new frame takes the other slot, e.g. current 0 gives slot 1.
    int slot = same_frame ? g.current : 1 - g.current;
    Target& out = g.out[slot];
    fit(out, w, h);
    const FilterPasses& passes = kPasses[id];
    // Ids 7-9 are signal variants 0-2; with an arcade chip the cells are swapped for the remapped
    // copy.
    if (id >= 7 && id <= 9) cells = prepare_ntsc(id - 7, cells);
    a.BindTexture(gl::kTexture2D, g.src_tex);
    a.TexSubImage2D(gl::kTexture2D, 0, 0, 0, 256, 240, gl::kRedInteger, gl::kUnsignedShort, cells);
    upload_palette(table, entries);
    bind_unit(0, g.src_tex);
    bind_unit(1, g.pal_tex);
    bind_unit(3, g.tab_tex);
    // ntsc_tex is 0 until a signal filter has run, which binds no texture to unit 4.
    bind_unit(4, g.ntsc_tex);
    int cw = 256, ch = 240;
    for (int i = 0; i < passes.count; i++) {
        const Pass& p = passes.pass[i];
        int k = p.scale ? p.scale : clamp_factor(sharp_smooth);
        // Super xBR: 256 x 240 becomes 512 x 480 floats, then 512 x 480 floats, then 512 x 480
        // out. 3xBR: a 256 x 240 decision pass, then 768 x 720.
        int nw = cw * k, nh = ch * (p.scale_y >= 0 ? p.scale_y : k);
        bool last = i == passes.count - 1;
        // Intermediate passes alternate scratch[0] and scratch[1] by pass number, so each pass
        // reads what the one before it wrote.
        Target& target = last ? out : g.scratch[i & 1];
        fit(target, nw, nh, p.floats);
        GLuint program = gl_program(p.program);
        a.UseProgram(program);
        set_int2(program, "u_srcsize", 256, 240);
        set_int2(program, "u_insize", cw, ch);
        set_int(program, "u_scale", k);
        set_int(program, "u_variant", id);
        set_int(program, "u_idxmask", 511);
        if (i > 0) bind_unit(2, g.scratch[(i - 1) & 1].texture);
        run_pass(program, target);
        cw = nw;
        ch = nh;
    }

    // Blending with the previous frame's own filter output, as on the processor.
    bool blend = s.frame_blend && !same_frame && g.have_previous && w == g.prev_w && h == g.prev_h;
    g.prev_w = w;
    g.prev_h = h;
    g.current = slot;
    g.have_previous = true;

    pic.width = w;
    pic.height = h;
    pic.bilinear = filter_info(id).bilinear;
    // Nothing to blend or tone: the filter output is the picture.
    if (!blend && tone_is_identity(s.colour_look, s.brightness, s.contrast)) {
        // Rebinds the window's framebuffer and unit 0 so later drawing starts from the default
        // state.
        a.BindFramebuffer(gl::kFramebuffer, 0);
        a.ActiveTexture(gl::kTexture0);
        pic.texture = out.texture;
        return pic;
    }
    fit(g.final_picture, w, h);
    GLuint tone = gl_program(PROG_TONE);
    a.UseProgram(tone);
    // White and not mono, unless tone_look_colour sets a tint for the colour look.
    int lr = 255, lg = 255, lb = 255;
    bool mono = false;
    tone_look_colour(s.colour_look, lr, lg, lb, mono);
    set_int2(tone, "u_insize", w, h);
    set_int4(tone, "u_tone", s.colour_look, s.brightness, s.contrast, mono ? 1 : 0);
    set_int4(tone, "u_tint", lr, lg, lb, blend ? 1 : 0);
    bind_unit(2, out.texture);
    // The other slot holds the previous frame's output, read on unit 5 when u_tint's last value
    // asks for blending.
    bind_unit(5, g.out[1 - slot].texture);
    run_pass(tone, g.final_picture);
    a.BindFramebuffer(gl::kFramebuffer, 0);
    a.ActiveTexture(gl::kTexture0);

    pic.texture = g.final_picture.texture;
    return pic;
}
