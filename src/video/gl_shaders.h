// The GPU path's shader sources: built into the program from
// src/video/shaders, or read from the folder VELTO_GPU_SHADERS names.
#pragma once
#include <string>

// Files larger than this are not read (the built-in text is used).
constexpr long kShaderFileLimit = 256 * 1024;

// The built-in text of a source ("f_copy.glsl"); nullptr when unknown.
const char* shader_builtin(const char* name);

// The text of a source: the file of that name in VELTO_GPU_SHADERS when it
// can be opened and is within the limit, else the built-in text. False
// when there is neither. `note` says why a file was passed over (empty
// when nothing to say).
bool shader_source(const char* name, std::string& text, std::string& note);
