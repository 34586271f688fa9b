/*
 * Finds a shader's text by name. When VELTO_GPU_SHADERS names a folder, a regular file of that
 * name within kShaderFileLimit wins; otherwise the text comes from the generated built-in table. A
 * file that is passed over leaves a reason in `note`.
 */
#include "video/gl_shaders.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// One entry of the built-in table: a file name and its full text.
struct BuiltinShader {
    const char* name;
    const char* text;
};

// Generated at configure time from src/video/shaders/*.glsl.
#include "shader_sources.inc"

}  // namespace

const char* shader_builtin(const char* name) {
    // Linear search by exact name.
    for (const BuiltinShader& s : kBuiltinShaders)
        if (std::strcmp(s.name, name) == 0) return s.text;
    return nullptr;
}

bool shader_source(const char* name, std::string& text, std::string& note) {
    note.clear();
    const char* folder = std::getenv("VELTO_GPU_SHADERS");
    // An unset or empty variable skips files entirely.
    if (folder && *folder) {
        std::string path = std::string(folder) + "/" + name;
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            struct stat st {};
            // Directories and other non-regular files are refused.
            if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
                note = path + " is not a regular file";
            } else if (st.st_size > kShaderFileLimit) {
                note = path + " is larger than 256 KB";
            } else {
                std::string buf(static_cast<size_t>(st.st_size), '\0');
                size_t got = std::fread(buf.data(), 1, buf.size(), f);
                // A file that grew since fstat is read only up to the limit.
                char extra;
                // A short read, or one extra byte found after the expected size, means the file
                // changed, so the built-in text is used instead.
                if (got == buf.size() && std::fread(&extra, 1, 1, f) == 0) {
                    std::fclose(f);
                    text = std::move(buf);
                    return true;
                }
                note = path + " could not be read whole";
            }
            std::fclose(f);
        }
    }
    // Reached after any file problem, keeping its note.
    const char* builtin = shader_builtin(name);
    if (!builtin) return false;
    text = builtin;
    return true;
}
