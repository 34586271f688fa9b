/*
 * Routes every drawing call either to SDL's renderer or, when the OpenGL setup succeeded at open,
 * to a small OpenGL renderer. That renderer has one streaming vertex buffer and a fixed index
 * buffer of quads. One global state, g_render, holds the window, the SDL renderer, the GL objects,
 * the draw colour, the clip rectangle and the current render target, and every public call reads
 * it to pick a path. render_open must run before any other call, and render_close returns the
 * state to its defaults. Each GL draw runs begin_draw to set the surface, program, projection,
 * blending and scissor, then uploads vertices in batches that fit the buffer.
 */
#include "frontend/render_sdl.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "frontend/gpu_sdl.h"
#include "video/gl_api.h"
#include "video/gl_programs.h"

// One record for a texture on either path: `sdl` is set on SDL's path and `gl` on the GPU path.
// `w` and `h` are its size in pixels. On the SDL path, `linear`, `blend` and `alpha` are passed to
// the SDL texture as soon as they are set; on the GPU path they are only stored and are applied
// when the texture is drawn.
struct RenderTexture {
    SDL_Texture* sdl = nullptr;
    GLuint gl = 0;
    bool owned = true;  // the GL texture is this record's (not the filters')
    int w = 0, h = 0;
    bool linear = false;
    RenderBlend blend = RENDER_BLEND_NONE;
    uint8_t alpha = 255;
};

namespace {

// The layout must match the attribute pointers in make_buffers: position at byte 0, four colour
// bytes at byte 8 (normalised to 0..1), texture coordinates at byte 12.
struct Vertex {
    float x, y;
    uint8_t r, g, b, a;
    float u, v;
};
static_assert(sizeof(Vertex) == 20, "vertices are 20 bytes");

// 245760 bytes / 20 = 12288 vertices, or 3072 quads per batch; the highest index, 4*3071+3 =
// 12287, still fits the 16-bit indices.
constexpr int kVertexBufferBytes = 245760;
constexpr int kMaxVertices = kVertexBufferBytes / static_cast<int>(sizeof(Vertex));
constexpr int kMaxQuads = kMaxVertices / 4;

// The whole renderer's state. `gpu_picture` is the one record that render_texture_for_gpu lends
// out. `target_fbo` is a single framebuffer that every render target shares, so a target's texture
// is attached again each time it is bound.
struct RenderState {
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    bool gpu = false;
    std::string fallback_reason;
    GLuint vao = 0, vbo = 0, ibo = 0;
    uint8_t colour[4] = {0, 0, 0, 255};
    bool clip_on = false;
    SDL_Rect clip{0, 0, 0, 0};
    bool default_linear = false;
    RenderTexture gpu_picture;
    GLuint target_fbo = 0;
    RenderTexture* target = nullptr;  // drawing goes here instead of the window
    std::vector<Vertex> corners;      // geometry's triangle corners, kept between draws
};

RenderState g_render;

// Passed to gpu_init so that GL functions are looked up through SDL's loader.
void* gl_lookup(const char* name) { return SDL_GL_GetProcAddress(name); }

// Vertex array and buffers of the 2D renderer; the index buffer holds
// two triangles for every quad the vertex buffer can take.
void make_buffers() {
    GlApi& a = gl_api();
    a.GenVertexArrays(1, &g_render.vao);
    a.BindVertexArray(g_render.vao);
    a.GenBuffers(1, &g_render.vbo);
    a.BindBuffer(gl::kArrayBuffer, g_render.vbo);
    a.BufferData(gl::kArrayBuffer, kVertexBufferBytes, nullptr, gl::kStreamDraw);
    a.VertexAttribPointer(0, 2, gl::kFloat, gl::kFalse, sizeof(Vertex), reinterpret_cast<const void*>(0));
    a.VertexAttribPointer(1, 4, gl::kUnsignedByte, gl::kTrue, sizeof(Vertex), reinterpret_cast<const void*>(8));
    a.VertexAttribPointer(2, 2, gl::kFloat, gl::kFalse, sizeof(Vertex), reinterpret_cast<const void*>(12));
    a.EnableVertexAttribArray(0);
    a.EnableVertexAttribArray(1);
    a.EnableVertexAttribArray(2);
    // Quad q uses vertices 4q..4q+3 in the order quad() writes them (top-left, top-right,
    // bottom-left, bottom-right) and splits them into triangles (b, b+1, b+2) and (b+2, b+1, b+3);
    // for q = 1 the indices are 4, 5, 6, 6, 5, 7.
    std::vector<uint16_t> indices(static_cast<size_t>(kMaxQuads) * 6);
    for (int q = 0; q < kMaxQuads; q++) {
        uint16_t b = static_cast<uint16_t>(q * 4);
        uint16_t* i = &indices[static_cast<size_t>(q) * 6];
        i[0] = b;
        i[1] = static_cast<uint16_t>(b + 1);
        i[2] = static_cast<uint16_t>(b + 2);
        i[3] = static_cast<uint16_t>(b + 2);
        i[4] = static_cast<uint16_t>(b + 1);
        i[5] = static_cast<uint16_t>(b + 3);
    }
    a.GenBuffers(1, &g_render.ibo);
    a.BindBuffer(gl::kElementArrayBuffer, g_render.ibo);
    // Two bytes per 16-bit index.
    a.BufferData(gl::kElementArrayBuffer, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(), gl::kStaticDraw);
    // The element buffer binding was made while the vertex array was bound, so it is recorded in
    // it; begin_draw binds the array again before each draw.
    a.BindVertexArray(0);
}

// The drawable size in pixels, which can differ from the window's size in screen units.
void output_size(int& w, int& h) { SDL_GL_GetDrawableSize(g_render.window, &w, &h); }

// The surface drawn into: the current render target, or the window. A
// target keeps its rows from the top (as uploaded textures do), the window
// from the bottom.
void bind_surface(int& w, int& h) {
    GlApi& a = gl_api();
    if (RenderTexture* t = g_render.target) {
        a.BindFramebuffer(gl::kFramebuffer, g_render.target_fbo);
        // Since all targets share one framebuffer, the current target's texture is attached every
        // time rather than once.
        a.FramebufferTexture2D(gl::kFramebuffer, gl::kColorAttachment0, gl::kTexture2D, t->gl, 0);
        w = t->w;
        h = t->h;
    } else {
        a.BindFramebuffer(gl::kFramebuffer, 0);
        output_size(w, h);
    }
    a.Viewport(0, 0, w, h);
}

// State of a 2D draw: program, projection, blending, clip.
void begin_draw(int program, RenderBlend blend) {
    GlApi& a = gl_api();
    int w = 0, h = 0;
    bind_surface(w, h);
    GLuint p = gl_program(program);
    a.UseProgram(p);
    GLint at = a.GetUniformLocation(p, "u_proj");
    // Pixels (y down) to clip space: y up for the window, y down for a target.
    const float flip = g_render.target ? 1.0f : -1.0f;
    // The four values are x scale, y scale, x offset and y offset. For an 800x600 window they are
    // (0.0025, -0.00333, -1, 1), so pixel x 0..800 becomes -1..1 and pixel row 0 becomes +1, the
    // top.
    if (at >= 0) a.Uniform4f(at, 2.0f / static_cast<float>(w), flip * 2.0f / static_cast<float>(h), -1.0f, -flip);
    if (blend == RENDER_BLEND_NONE) {
        a.Disable(gl::kBlend);
    } else {
        a.Enable(gl::kBlend);
        a.BlendEquation(gl::kFuncAdd);
        // Ordinary "over" blending; the destination alpha builds up with the source's.
        if (blend == RENDER_BLEND_ALPHA) a.BlendFuncSeparate(gl::kSrcAlpha, gl::kOneMinusSrcAlpha, gl::kOne, gl::kOneMinusSrcAlpha);
        // The colour is added, weighted by source alpha; the destination alpha is left as it was.
        if (blend == RENDER_BLEND_ADD) a.BlendFuncSeparate(gl::kSrcAlpha, gl::kOne, gl::kZero, gl::kOne);
        // Destination colour times source colour; the destination alpha is kept.
        if (blend == RENDER_BLEND_MUL) a.BlendFuncSeparate(gl::kZero, gl::kSrcColor, gl::kZero, gl::kOne);
    }
    // The clip applies only to the window. GL counts scissor rows from the bottom, so clip y = 10,
    // h = 20 in a 600-pixel-high window becomes y = 570.
    if (g_render.clip_on && !g_render.target) {
        a.Enable(gl::kScissorTest);
        a.Scissor(g_render.clip.x, h - g_render.clip.y - g_render.clip.h, g_render.clip.w, g_render.clip.h);
    } else {
        a.Disable(gl::kScissorTest);
    }
    a.BindVertexArray(g_render.vao);
    a.BindBuffer(gl::kArrayBuffer, g_render.vbo);
}

// Draws quads (four vertices each), as many batches as the buffer needs.
void draw_quads(const Vertex* v, int quads) {
    GlApi& a = gl_api();
    // 5000 quads are drawn as one batch of 3072 and one of 1928. Each batch first gives the buffer
    // fresh storage, so the upload does not overwrite data a previous draw may still be reading.
    for (int done = 0; done < quads; done += kMaxQuads) {
        int n = quads - done < kMaxQuads ? quads - done : kMaxQuads;
        a.BufferData(gl::kArrayBuffer, kVertexBufferBytes, nullptr, gl::kStreamDraw);  // orphan the last batch
        a.BufferData(gl::kArrayBuffer, static_cast<GLsizeiptr>(n) * 4 * sizeof(Vertex), v + static_cast<size_t>(done) * 4,
                     gl::kStreamDraw);
        a.DrawElements(gl::kTriangles, n * 6, gl::kUnsignedShort, nullptr);
    }
}

// Vertex order top-left, top-right, bottom-left, bottom-right; make_buffers' index pattern depends
// on it.
void quad(Vertex* v, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, const uint8_t* c) {
    const float xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1}, us[4] = {u0, u1, u0, u1}, vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; i++) v[i] = Vertex{xs[i], ys[i], c[0], c[1], c[2], c[3], us[i], vs[i]};
}

// Binds `t` to the active texture unit and sets its min/mag filter; copy_float and render_geometry
// rely on that bind to draw the texture.
void apply_scale(const RenderTexture& t) {
    GlApi& a = gl_api();
    a.BindTexture(gl::kTexture2D, t.gl);
    GLint f = static_cast<GLint>(t.linear ? gl::kLinear : gl::kNearest);
    a.TexParameteri(gl::kTexture2D, gl::kTextureMinFilter, f);
    a.TexParameteri(gl::kTexture2D, gl::kTextureMagFilter, f);
}

// Values outside the three blend modes give no blending.
SDL_BlendMode sdl_blend(RenderBlend b) {
    switch (b) {
        case RENDER_BLEND_ALPHA: return SDL_BLENDMODE_BLEND;
        case RENDER_BLEND_ADD: return SDL_BLENDMODE_ADD;
        case RENDER_BLEND_MUL: return SDL_BLENDMODE_MOD;
        default: return SDL_BLENDMODE_NONE;
    }
}

// A textured quad of `t` (its `src` part, all of it for nullptr) at a
// window rectangle given in floats, with the texture's blend and alpha.
void copy_float(RenderTexture* t, const SDL_Rect* src, float x, float y, float w, float h) {
    // Does nothing on SDL's path or for a record without a GL texture.
    if (!g_render.gpu || !t->gl) return;
    SDL_Rect s = src ? *src : SDL_Rect{0, 0, t->w, t->h};
    float tw = static_cast<float>(t->w), th = static_cast<float>(t->h);
    Vertex v[4];
    // The vertex colour is white, with the texture's own alpha setting as its alpha.
    const uint8_t colour[4] = {255, 255, 255, t->alpha};
    // Source pixels become 0..1 coordinates: src {16, 0, 16, 16} of a 64x64 texture gives u
    // 0.25..0.5 and v 0..0.25.
    quad(v, x, y, x + w, y + h, s.x / tw, s.y / th, (s.x + s.w) / tw, (s.y + s.h) / th, colour);
    // The program and surface are set before the texture is bound to unit 0 and drawn.
    begin_draw(PROG_TEX, t->blend);
    GlApi& a = gl_api();
    a.ActiveTexture(gl::kTexture0);
    apply_scale(*t);
    draw_quads(v, 1);
}

// Tries an accelerated renderer (with vsync if asked), then falls back to any renderer with no
// flags; false only when both fail.
bool open_sdl_renderer(SDL_Window* window, bool vsync) {
    Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    g_render.sdl = SDL_CreateRenderer(window, -1, flags);
    if (!g_render.sdl) g_render.sdl = SDL_CreateRenderer(window, -1, 0);
    if (!g_render.sdl) return false;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(g_render.sdl, &info);
    std::printf("VeltoNES: renderer '%s'%s%s\n", info.name ? info.name : "",
                (info.flags & SDL_RENDERER_ACCELERATED) ? " [GPU accelerated]" : "",
                (info.flags & SDL_RENDERER_PRESENTVSYNC) ? " [vsync]" : "");
    return true;
}

}  // namespace

// Records the window, then takes the GPU path only when it is allowed, the window has the OpenGL
// flag, and gpu_init succeeds. Otherwise SDL's renderer is opened. A gpu_init failure leaves its
// reason in fallback_reason.
bool render_open(SDL_Window* window, bool vsync) {
    g_render.window = window;
    g_render.fallback_reason.clear();
    if (!gpu_allowed()) {
        std::printf("%s: GPU path off (--gpu off): CPU filters, SDL renderer\n", "VeltoNES");
    } else if (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) {
        std::string why;
        if (gpu_init(window, vsync, gl_lookup, why)) {
            make_buffers();
            g_render.gpu = true;
            const char* hint = SDL_GetHint(SDL_HINT_RENDER_SCALE_QUALITY);
            // SDL's scale-quality hint selects linear filtering for new textures when it starts
            // with 'l', 'b', '1' or '2'; no hint, or anything else, means nearest.
            g_render.default_linear = hint && (hint[0] == 'l' || hint[0] == 'b' || hint[0] == '1' || hint[0] == '2');
            std::printf("VeltoNES: renderer '%s'%s\n", "opengl3.3-core (Velto GPU filters)", vsync ? " [vsync]" : "");
            return true;
        }
        g_render.fallback_reason = why;
    }
    return open_sdl_renderer(window, vsync);
}

void render_close() {
    // The shared framebuffer is deleted while the GL context still exists, before gpu_release.
    if (g_render.gpu && g_render.target_fbo) gl_api().DeleteFramebuffers(1, &g_render.target_fbo);
    if (g_render.gpu) gpu_release();
    if (g_render.sdl) SDL_DestroyRenderer(g_render.sdl);
    // Back to the defaults, so render_open can be called again.
    g_render = RenderState{};
}

bool render_gpu_active() { return g_render.gpu; }

const std::string& render_gpu_fallback_reason() { return g_render.fallback_reason; }

// On the GPU path, makes a GL texture with clamped edges, uninitialised RGBA8 storage and the
// default filter. On SDL's path, makes a streaming ARGB8888 texture and returns nullptr if SDL
// cannot create it.
RenderTexture* render_texture_create(int w, int h) {
    auto* t = new RenderTexture;
    t->w = w;
    t->h = h;
    if (g_render.gpu) {
        GlApi& a = gl_api();
        a.GenTextures(1, &t->gl);
        a.BindTexture(gl::kTexture2D, t->gl);
        a.TexParameteri(gl::kTexture2D, gl::kTextureWrapS, gl::kClampToEdge);
        a.TexParameteri(gl::kTexture2D, gl::kTextureWrapT, gl::kClampToEdge);
        a.TexImage2D(gl::kTexture2D, 0, static_cast<GLint>(gl::kRgba8), w, h, 0, gl::kBgra, gl::kUnsignedByte, nullptr);
        t->linear = g_render.default_linear;
        apply_scale(*t);
        return t;
    }
    t->sdl = SDL_CreateTexture(g_render.sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!t->sdl) {
        delete t;
        return nullptr;
    }
    return t;
}

// On SDL's path this is an SDL target texture. On the GPU path it is an ordinary texture attached
// to the shared framebuffer once to check completeness; an incomplete one is destroyed and nullptr
// is returned.
RenderTexture* render_target_create(int w, int h) {
    if (!g_render.gpu) {
        if (!g_render.sdl) return nullptr;
        SDL_Texture* sdl = SDL_CreateTexture(g_render.sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!sdl) return nullptr;
        auto* t = new RenderTexture;
        t->sdl = sdl;
        t->w = w;
        t->h = h;
        return t;
    }
    if (w <= 0 || h <= 0) return nullptr;
    RenderTexture* t = render_texture_create(w, h);
    if (!t) return nullptr;
    GlApi& a = gl_api();
    if (!g_render.target_fbo) a.GenFramebuffers(1, &g_render.target_fbo);
    a.BindFramebuffer(gl::kFramebuffer, g_render.target_fbo);
    a.FramebufferTexture2D(gl::kFramebuffer, gl::kColorAttachment0, gl::kTexture2D, t->gl, 0);
    bool complete = a.CheckFramebufferStatus(gl::kFramebuffer) == gl::kFramebufferComplete;
    a.BindFramebuffer(gl::kFramebuffer, 0);
    if (!complete) {
        render_texture_destroy(t);
        return nullptr;
    }
    return t;
}

bool render_target(RenderTexture* t) {
    if (!g_render.gpu) return g_render.sdl && SDL_SetRenderTarget(g_render.sdl, t ? t->sdl : nullptr) == 0;
    if (t && !t->gl) return false;
    // On the GPU path this only records the target; bind_surface attaches it at the next draw or
    // clear.
    g_render.target = t;
    if (!t) gl_api().BindFramebuffer(gl::kFramebuffer, 0);
    return true;
}

unsigned render_texture_gl(const RenderTexture* t) { return t && g_render.gpu ? t->gl : 0; }

// Every call rewrites and returns the same record. `owned` is false and render_texture_destroy
// skips this record, so its GL texture is never deleted here.
RenderTexture* render_texture_for_gpu(unsigned gl_texture, int w, int h) {
    RenderTexture& t = g_render.gpu_picture;
    t.gl = gl_texture;
    t.owned = false;
    t.w = w;
    t.h = h;
    return &t;
}

void render_texture_destroy(RenderTexture* t) {
    if (!t || t == &g_render.gpu_picture) return;
    // Drawing goes back to the window first, so g_render.target never points at a deleted record.
    if (t == g_render.target) render_target(nullptr);
    if (t->sdl) SDL_DestroyTexture(t->sdl);
    if (t->gl && t->owned && g_render.gpu) gl_api().DeleteTextures(1, &t->gl);
    delete t;
}

bool render_texture_update(RenderTexture* t, const SDL_Rect* rect, const void* pixels, int pitch) {
    if (!t) return false;
    if (t->sdl) return SDL_UpdateTexture(t->sdl, rect, pixels, pitch) == 0;
    SDL_Rect r = rect ? *rect : SDL_Rect{0, 0, t->w, t->h};
    // On the GPU path the rectangle must lie inside the texture and the pitch must be whole pixels
    // (a multiple of 4).
    if (r.x < 0 || r.y < 0 || r.w <= 0 || r.h <= 0 || r.x + r.w > t->w || r.y + r.h > t->h || pitch % 4) return false;
    GlApi& a = gl_api();
    a.BindTexture(gl::kTexture2D, t->gl);
    // The row length is given in pixels: a pitch of 1024 bytes is 256 pixels. It is reset to 0
    // afterwards so later uploads are not affected.
    a.PixelStorei(gl::kUnpackRowLength, pitch / 4);
    a.TexSubImage2D(gl::kTexture2D, 0, r.x, r.y, r.w, r.h, gl::kBgra, gl::kUnsignedByte, pixels);
    a.PixelStorei(gl::kUnpackRowLength, 0);
    return true;
}

void render_texture_scale(RenderTexture* t, bool linear) {
    if (!t) return;
    t->linear = linear;
    // On the GPU path the filter is applied by apply_scale at the next draw.
    if (t->sdl) SDL_SetTextureScaleMode(t->sdl, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

void render_texture_blend(RenderTexture* t, RenderBlend blend) {
    if (!t) return;
    t->blend = blend;
    if (t->sdl) SDL_SetTextureBlendMode(t->sdl, sdl_blend(blend));
}

void render_texture_size(const RenderTexture* t, int* w, int* h) {
    if (w) *w = t ? t->w : 0;
    if (h) *h = t ? t->h : 0;
}

void render_draw_colour(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    g_render.colour[0] = r;
    g_render.colour[1] = g;
    g_render.colour[2] = b;
    g_render.colour[3] = a;
    if (g_render.sdl) SDL_SetRenderDrawColor(g_render.sdl, r, g, b, a);
}

void render_clear() {
    // The choice here is made by whether an SDL renderer exists, not by the GPU flag.
    if (g_render.sdl) {
        SDL_RenderClear(g_render.sdl);
        return;
    }
    GlApi& a = gl_api();
    int w = 0, h = 0;
    bind_surface(w, h);
    // Like SDL's renderer, a clear ignores the clip rectangle.
    a.Disable(gl::kScissorTest);
    const uint8_t* c = g_render.colour;
    a.ClearColor(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f);
    a.Clear(gl::kColorBufferBit);
}

void render_fill_rects(const SDL_Rect* rects, int count) {
    if (count <= 0) return;
    if (g_render.sdl) {
        // An opaque colour is drawn without blending; any lower alpha uses alpha blending. The GPU
        // path below makes the same choice.
        SDL_SetRenderDrawBlendMode(g_render.sdl, g_render.colour[3] == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderFillRects(g_render.sdl, rects, count);
        return;
    }
    // One quad per rectangle, with zero texture coordinates; draw_quads splits it into
    // buffer-sized batches.
    std::vector<Vertex> v(static_cast<size_t>(count) * 4);
    for (int i = 0; i < count; i++) {
        const SDL_Rect& r = rects[i];
        quad(&v[static_cast<size_t>(i) * 4], static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.x + r.w),
             static_cast<float>(r.y + r.h), 0, 0, 0, 0, g_render.colour);
    }
    begin_draw(PROG_FILL, g_render.colour[3] == 255 ? RENDER_BLEND_NONE : RENDER_BLEND_ALPHA);
    draw_quads(v.data(), count);
}

void render_fill(const SDL_Rect& rect) { render_fill_rects(&rect, 1); }

void render_clip(const SDL_Rect* rect) {
    // On the GPU path the rectangle is only stored; begin_draw applies it, and only when drawing
    // to the window.
    g_render.clip_on = rect != nullptr;
    if (rect) g_render.clip = *rect;
    if (g_render.sdl) SDL_RenderSetClipRect(g_render.sdl, rect);
}

void render_copy(RenderTexture* t, const SDL_Rect* src, const SDL_Rect* dst) {
    if (!t) return;
    if (t->sdl) {
        SDL_RenderCopy(g_render.sdl, t->sdl, src, dst);
        return;
    }
    int ow = 0, oh = 0;
    // With no destination rectangle, the texture fills the whole output: the target's size, or the
    // window's drawable size.
    if (g_render.target)
        ow = g_render.target->w, oh = g_render.target->h;
    else if (g_render.gpu)
        output_size(ow, oh);
    SDL_Rect d = dst ? *dst : SDL_Rect{0, 0, ow, oh};
    copy_float(t, src, static_cast<float>(d.x), static_cast<float>(d.y), static_cast<float>(d.w),
               static_cast<float>(d.h));
}

void render_copy_float(RenderTexture* t, float x, float y, float w, float h) {
    if (!t) return;
    if (t->sdl) {
        SDL_FRect d{x, y, w, h};
        SDL_RenderCopyF(g_render.sdl, t->sdl, nullptr, &d);
        return;
    }
    copy_float(t, nullptr, x, y, w, h);
}

void render_geometry(RenderTexture* t, const SDL_Vertex* vertices, int vertex_count, const int* indices,
                     int index_count) {
    // Fewer than three indices, or no vertices, draws nothing.
    if (vertex_count <= 0 || index_count < 3) return;
    if (!g_render.gpu) {
        if (!g_render.sdl) return;
        // Untextured triangles are blended by their vertex alpha on both paths.
        if (!t) SDL_SetRenderDrawBlendMode(g_render.sdl, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(g_render.sdl, t ? t->sdl : nullptr, vertices, vertex_count, indices, index_count);
        return;
    }
    if (t && !t->gl) return;
    // The triangles' corners one after another, drawn in batches of whole
    // triangles that fit the vertex buffer; a wrong index draws nothing.
    index_count -= index_count % 3;
    std::vector<Vertex>& corners = g_render.corners;
    // The corner array only grows and is kept between calls, so repeated draws do not reallocate.
    if (corners.size() < static_cast<size_t>(index_count)) corners.resize(static_cast<size_t>(index_count));
    for (int k = 0; k < index_count; k++) {
        int i = indices[k];
        // An out-of-range index returns before anything has been drawn.
        if (i < 0 || i >= vertex_count) return;
        const SDL_Vertex& s = vertices[i];
        corners[static_cast<size_t>(k)] = Vertex{s.position.x, s.position.y, s.color.r, s.color.g, s.color.b,
                                                 s.color.a, s.tex_coord.x, s.tex_coord.y};
    }
    GlApi& a = gl_api();
    if (t) {
        begin_draw(PROG_TEX, t->blend);
        a.ActiveTexture(gl::kTexture0);
        apply_scale(*t);
    } else {
        begin_draw(PROG_FILL, RENDER_BLEND_ALPHA);
    }
    // 12288 is a multiple of 3, so each batch holds 4096 whole triangles.
    constexpr int kBatch = kMaxVertices - kMaxVertices % 3;
    for (int done = 0; done < index_count; done += kBatch) {
        int n = index_count - done < kBatch ? index_count - done : kBatch;
        a.BufferData(gl::kArrayBuffer, kVertexBufferBytes, nullptr, gl::kStreamDraw);
        a.BufferData(gl::kArrayBuffer, static_cast<GLsizeiptr>(n) * sizeof(Vertex), &corners[static_cast<size_t>(done)],
                     gl::kStreamDraw);
        a.DrawArrays(gl::kTriangles, 0, n);
    }
}

void render_texture_alpha(RenderTexture* t, uint8_t alpha) {
    if (!t) return;
    t->alpha = alpha;
    if (t->sdl) SDL_SetTextureAlphaMod(t->sdl, alpha);
}

bool render_output_size(int* w, int* h) {
    // On the GPU path this is the window's drawable size, even while a render target is set.
    if (g_render.sdl) return SDL_GetRendererOutputSize(g_render.sdl, w, h) == 0;
    if (!g_render.window) return false;
    output_size(*w, *h);
    return true;
}

bool render_read_pixels(std::vector<uint32_t>& argb, int w, int h) {
    // The output is sized to w*h and zero-filled first, so it has that size even when the read
    // fails.
    argb.assign(static_cast<size_t>(w) * h, 0);
    if (g_render.sdl)
        return SDL_RenderReadPixels(g_render.sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), w * 4) == 0;
    if (!g_render.gpu) return false;
    GlApi& a = gl_api();
    // Reads the window, not a render target, with rows packed without padding.
    a.BindFramebuffer(gl::kFramebuffer, 0);
    a.PixelStorei(gl::kPackAlignment, 1);
    std::vector<uint32_t> rows(argb.size());
    // BGRA bytes read into 32-bit words are ARGB values on a little-endian machine.
    a.ReadPixels(0, 0, w, h, gl::kBgra, gl::kUnsignedByte, rows.data());
    // The window's rows come from the bottom.
    for (int y = 0; y < h; y++)
        std::memcpy(&argb[static_cast<size_t>(y) * w], &rows[static_cast<size_t>(h - 1 - y) * w], static_cast<size_t>(w) * 4);
    return true;
}

// Presents through the SDL renderer if one exists, otherwise swaps the GL window on the GPU path.
void render_present() {
    if (g_render.sdl)
        SDL_RenderPresent(g_render.sdl);
    else if (g_render.gpu)
        SDL_GL_SwapWindow(g_render.window);
}
