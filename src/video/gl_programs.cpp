/*
 * Builds the shader programs listed in kPrograms, in table order, so an entry's index is its
 * GpuProgram number and its slot in g_programs. For each entry, gl_build_programs reads both
 * sources through shader_source, which uses a file from the override folder or the built-in text.
 * It compiles the vertex shader from the version line plus its text, and the fragment shader from
 * the version line, the optional define, common.glsl and its text. It then links the two and fixes
 * the sampler units. The first failure stops the build with `why` set, and programs built before
 * it stay in g_programs.
 */
#include "video/gl_programs.h"

#include <cstdio>
#include <vector>

#include "core/log_entries.h"
#include "video/gl_shaders.h"

namespace {

// The file names of one program. `define`, when not null, goes after the version line and before
// common.glsl, so one fragment source yields two programs (the Scale2x pair, the xBR pair).
struct ProgramSources {
    const char* vertex;
    const char* fragment;
    const char* define;
};

// In program order.
constexpr ProgramSources kPrograms[] = {
    {"v_draw.glsl", "f_tex.glsl", nullptr},
    {"v_draw.glsl", "f_fill.glsl", nullptr},
    {"v_quad.glsl", "f_tone.glsl", nullptr},
    {"v_quad.glsl", "f_ovl.glsl", nullptr},
    {"v_quad.glsl", "f_copy.glsl", nullptr},
    {"v_quad.glsl", "f_scale2x.glsl", nullptr},
    {"v_quad.glsl", "f_scale2x.glsl", "#define SRC_RGBA 1\n"},
    {"v_quad.glsl", "f_scale3x.glsl", nullptr},
    {"v_quad.glsl", "f_eagle.glsl", nullptr},
    {"v_quad.glsl", "f_ntsc.glsl", nullptr},
    {"v_quad.glsl", "f_saa.glsl", nullptr},
    {"v_quad.glsl", "f_2xsai.glsl", nullptr},
    {"v_quad.glsl", "f_s2xsai.glsl", nullptr},
    {"v_quad.glsl", "f_seagle.glsl", nullptr},
    {"v_quad.glsl", "f_hq.glsl", nullptr},
    {"v_quad.glsl", "f_xbr.glsl", nullptr},
    {"v_quad.glsl", "f_sxbr1.glsl", nullptr},
    {"v_quad.glsl", "f_sxbr2.glsl", nullptr},
    {"v_quad.glsl", "f_sxbr3.glsl", nullptr},
    {"v_quad.glsl", "f_xbr.glsl", "#define XBR_DECIDE 1\n"},
};

// Indexed by GpuProgram, where 0 means not built; kPrograms holds 20 entries, matching
// PROG_COUNT_MAX.
GLuint g_programs[PROG_COUNT_MAX] = {};

void report(const char* source, const char* what, const std::string& driver_log) {
    std::fprintf(stderr, "%s: GPU shader %s %s:\n%s\n", "VeltoNES", source, what, driver_log.c_str());
    std::string message = std::string("GPU shader ") + source + " " + what;
    // The log keeps one line per entry: the driver's lines are joined.
    std::string detail;
    // Example: "a\r\nb\n" gives "a | " at '\r', skips '\n' because the text ends in a space, then
    // gives "a | b | ", which the trim below cuts to "a | b".
    for (char c : driver_log) {
        if (c == '\n' || c == '\r') {
            if (!detail.empty() && detail.back() != ' ') detail += " | ";
        } else {
            detail += c;
        }
    }
    while (!detail.empty() && (detail.back() == ' ' || detail.back() == '|')) detail.pop_back();
    log_warn("gpu", message.c_str(), detail.c_str());
}

std::string shader_log(GLuint shader) {
    GlApi& g = gl_api();
    GLint length = 0;
    g.GetShaderiv(shader, gl::kInfoLogLength, &length);
    // The reported length counts the terminator; logs above 64 KiB are cut to that size.
    if (length <= 0) return "";
    if (length > 65536) length = 65536;
    std::string text(static_cast<size_t>(length), '\0');
    GLsizei got = 0;
    g.GetShaderInfoLog(shader, length, &got, text.data());
    // `got` excludes the terminator; a value outside 1..length gives an empty log.
    text.resize(got > 0 && got <= length ? static_cast<size_t>(got) : 0);
    return text;
}

std::string program_log(GLuint program) {
    GlApi& g = gl_api();
    GLint length = 0;
    g.GetProgramiv(program, gl::kInfoLogLength, &length);
    if (length <= 0) return "";
    if (length > 65536) length = 65536;
    std::string text(static_cast<size_t>(length), '\0');
    GLsizei got = 0;
    g.GetProgramInfoLog(program, length, &got, text.data());
    text.resize(got > 0 && got <= length ? static_cast<size_t>(got) : 0);
    return text;
}

// Compiles from pieces, each passed with its length (no terminator needed).
GLuint compile(GLenum kind, const char* name, const std::vector<std::string>& pieces) {
    GlApi& g = gl_api();
    GLuint shader = g.CreateShader(kind);
    std::vector<const GLchar*> texts;
    std::vector<GLint> lengths;
    for (const std::string& p : pieces) {
        texts.push_back(p.data());
        lengths.push_back(static_cast<GLint>(p.size()));
    }
    // Passing lengths joins the pieces without terminators, and the version line must be the first
    // piece because GLSL requires #version first.
    g.ShaderSource(shader, static_cast<GLsizei>(texts.size()), texts.data(), lengths.data());
    g.CompileShader(shader);
    GLint ok = 0;
    g.GetShaderiv(shader, gl::kCompileStatus, &ok);
    if (!ok) {
        report(name, "does not compile", shader_log(shader));
        // A failed shader is deleted and 0 is returned, which callers treat as failure.
        g.DeleteShader(shader);
        return 0;
    }
    return shader;
}

bool read_source(const char* name, std::string& text) {
    std::string note;
    // When a file is passed over, the built-in text is used, so the note is only a warning and the
    // build continues.
    bool ok = shader_source(name, text, note);
    if (!note.empty()) log_warn("gpu", "shader file passed over, built-in text used", note.c_str());
    return ok;
}

}  // namespace

bool gl_build_programs(std::string& why) {
    GlApi& g = gl_api();
    const std::string version = "#version 330 core\n";
    std::string common;
    // common.glsl is read once and pasted into every fragment shader.
    if (!read_source("common.glsl", common)) {
        why = "shader common.glsl failed (see errors.log)";
        return false;
    }
    int count = static_cast<int>(sizeof kPrograms / sizeof kPrograms[0]);
    for (int i = 0; i < count; i++) {
        const ProgramSources& entry = kPrograms[i];
        std::string vertex_text, fragment_text;
        // The fragment source is read first, so when both are missing, `why` names the fragment
        // file.
        for (const char* name : {entry.fragment, entry.vertex}) {
            if (!read_source(name, name == entry.vertex ? vertex_text : fragment_text)) {
                why = std::string("shader ") + name + " failed (see errors.log)";
                return false;
            }
        }
        GLuint vs = compile(gl::kVertexShader, entry.vertex, {version, vertex_text});
        if (!vs) {
            why = std::string("shader ") + entry.vertex + " failed (see errors.log)";
            return false;
        }
        std::vector<std::string> pieces{version};
        if (entry.define) pieces.emplace_back(entry.define);
        pieces.push_back(common);
        pieces.push_back(fragment_text);
        GLuint fs = compile(gl::kFragmentShader, entry.fragment, pieces);
        if (!fs) {
            g.DeleteShader(vs);
            why = std::string("shader ") + entry.fragment + " failed (see errors.log)";
            return false;
        }
        GLuint program = g.CreateProgram();
        g.AttachShader(program, vs);
        g.AttachShader(program, fs);
        g.LinkProgram(program);
        // The shaders are attached, so GL keeps them until the program itself is deleted; deleting
        // them here only drops these names.
        g.DeleteShader(vs);
        g.DeleteShader(fs);
        GLint ok = 0;
        g.GetProgramiv(program, gl::kLinkStatus, &ok);
        if (!ok) {
            report(entry.fragment, "does not link", program_log(program));
            why = std::string("shader ") + entry.fragment + " failed (see errors.log)";
            return false;
        }
        g_programs[i] = program;
        // Samplers keep their units for the life of the program.
        g.UseProgram(program);
        // u_tex and u_src share unit 0. A name the program lacks has location -1 and is skipped.
        // Uniform1i acts on the bound program, which is why UseProgram comes first.
        const char* samplers[] = {"u_tex", "u_src", "u_pal", "u_in", "u_tab", "u_ntsc", "u_prev"};
        const int units[] = {0, 0, 1, 2, 3, 4, 5};
        for (int s = 0; s < 7; s++) {
            GLint at = g.GetUniformLocation(program, samplers[s]);
            if (at >= 0) g.Uniform1i(at, units[s]);
        }
    }
    // Leaves no program bound for the callers that draw next.
    g.UseProgram(0);
    return true;
}

// After this, gl_program returns 0 for every id until the programs are built again.
void gl_release_programs() {
    // The programs go with the context; only the names are forgotten.
    for (GLuint& p : g_programs) p = 0;
}

// An out-of-range id gives 0, just as a program that was not built does.
GLuint gl_program(int id) { return id >= 0 && id < PROG_COUNT_MAX ? g_programs[id] : 0; }
