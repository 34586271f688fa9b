// The OpenGL 3.3 core entry points the GPU path uses, looked up by name at
// run time (no link-time dependency on a GL library), and the few enum
// values it needs. Main thread only: the table belongs to the context.
#pragma once
#include <cstddef>
#include <cstdint>

using GLenum = unsigned int;
using GLuint = unsigned int;
using GLint = int;
using GLsizei = int;
using GLboolean = unsigned char;
using GLbitfield = unsigned int;
using GLfloat = float;
using GLchar = char;
using GLubyte = unsigned char;
using GLsizeiptr = std::ptrdiff_t;
using GLintptr = std::ptrdiff_t;

namespace gl {
// Texture unit n is kTexture0 + n, as bind_unit computes it.
constexpr GLenum kTexture2D = 0x0DE1;
constexpr GLenum kTexture0 = 0x84C0;
// Every texture here samples nearest and clamps at its edges; any smoothing is done by the
// shaders.
constexpr GLenum kTextureMinFilter = 0x2801, kTextureMagFilter = 0x2800;
constexpr GLenum kTextureWrapS = 0x2802, kTextureWrapT = 0x2803;
constexpr GLenum kNearest = 0x2600, kLinear = 0x2601, kClampToEdge = 0x812F;
// Internal formats: RGBA8 for pictures, RGBA32F for float intermediates and the signal table,
// R16UI for the index frame, RGBA32UI for the palette and R8UI for the hq tables.
constexpr GLenum kRgba8 = 0x8058, kRgba32f = 0x8814, kR16ui = 0x8234, kRgba32ui = 0x8D70, kR8ui = 0x8232;
// Upload formats. Integer internal formats need the *_INTEGER formats, and the picture uses BGRA
// so the ARGB words match it byte for byte.
constexpr GLenum kRgba = 0x1908, kBgra = 0x80E1, kRedInteger = 0x8D94, kRgbaInteger = 0x8D99;
constexpr GLenum kUnsignedByte = 0x1401, kUnsignedShort = 0x1403, kUnsignedInt = 0x1405, kFloat = 0x1406;
// Pixel-store settings, set to 1 at start so each row upload and read is taken tightly packed.
constexpr GLenum kUnpackRowLength = 0x0CF2, kUnpackAlignment = 0x0CF5, kPackAlignment = 0x0D05;
// Render-to-texture through one framebuffer object; a pass runs only if the status check reports
// complete.
constexpr GLenum kFramebuffer = 0x8D40, kColorAttachment0 = 0x8CE0, kFramebufferComplete = 0x8CD5;
constexpr GLenum kVertexShader = 0x8B31, kFragmentShader = 0x8B30;
// Status queries after compiling and linking, and the length of their logs.
constexpr GLenum kCompileStatus = 0x8B81, kLinkStatus = 0x8B82, kInfoLogLength = 0x8B84;
// Buffer targets and usage hints for vertex and index data.
constexpr GLenum kArrayBuffer = 0x8892, kElementArrayBuffer = 0x8893, kStreamDraw = 0x88E0, kStaticDraw = 0x88E4;
constexpr GLenum kTriangles = 0x0004;
// Both are switched off before each filter pass so the pass writes its whole target.
constexpr GLenum kBlend = 0x0BE2, kScissorTest = 0x0C11;
// Blend factors for separate colour and alpha blending.
constexpr GLenum kZero = 0, kOne = 1, kSrcColor = 0x0300, kSrcAlpha = 0x0302, kOneMinusSrcAlpha = 0x0303;
constexpr GLenum kFuncAdd = 0x8006;
constexpr GLenum kColorBufferBit = 0x4000;
// Strings for GetString, and the context's major and minor version for GetIntegerv.
constexpr GLenum kVersion = 0x1F02, kRenderer = 0x1F01;
constexpr GLenum kMajorVersion = 0x821B, kMinorVersion = 0x821C;
constexpr GLenum kFalse = 0, kTrue = 1;
}  // namespace gl

// X-macro listing each entry point as its return type, its name without the "gl" prefix and its
// parameter list. The same list declares GlApi's members and drives gl_load, so one new line adds
// both the member and its lookup; the line order is the lookup order, so `missing` names the first
// absent function in this order.
#define VELTO_GL_FUNCTIONS(X)                                                                             \
    X(const GLubyte*, GetString, (GLenum))                                                                \
    X(void, GetIntegerv, (GLenum, GLint*))                                                                \
    X(void, Viewport, (GLint, GLint, GLsizei, GLsizei))                                                   \
    X(void, ClearColor, (GLfloat, GLfloat, GLfloat, GLfloat))                                             \
    X(void, Clear, (GLbitfield))                                                                          \
    X(void, Enable, (GLenum))                                                                             \
    X(void, Disable, (GLenum))                                                                            \
    X(void, BlendFuncSeparate, (GLenum, GLenum, GLenum, GLenum))                                          \
    X(void, BlendEquation, (GLenum))                                                                      \
    X(void, Scissor, (GLint, GLint, GLsizei, GLsizei))                                                    \
    X(void, GenTextures, (GLsizei, GLuint*))                                                              \
    X(void, DeleteTextures, (GLsizei, const GLuint*))                                                     \
    X(void, BindTexture, (GLenum, GLuint))                                                                \
    X(void, ActiveTexture, (GLenum))                                                                      \
    X(void, TexImage2D, (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*))     \
    X(void, TexSubImage2D, (GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*))  \
    X(void, TexParameteri, (GLenum, GLenum, GLint))                                                       \
    X(void, PixelStorei, (GLenum, GLint))                                                                 \
    X(void, GetTexImage, (GLenum, GLint, GLenum, GLenum, void*))                                          \
    X(void, GenFramebuffers, (GLsizei, GLuint*))                                                          \
    X(void, DeleteFramebuffers, (GLsizei, const GLuint*))                                                 \
    X(void, BindFramebuffer, (GLenum, GLuint))                                                            \
    X(void, FramebufferTexture2D, (GLenum, GLenum, GLenum, GLuint, GLint))                                \
    X(GLenum, CheckFramebufferStatus, (GLenum))                                                           \
    X(void, ReadPixels, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))                          \
    X(GLuint, CreateShader, (GLenum))                                                                     \
    X(void, ShaderSource, (GLuint, GLsizei, const GLchar* const*, const GLint*))                          \
    X(void, CompileShader, (GLuint))                                                                      \
    X(void, GetShaderiv, (GLuint, GLenum, GLint*))                                                        \
    X(void, GetShaderInfoLog, (GLuint, GLsizei, GLsizei*, GLchar*))                                       \
    X(void, DeleteShader, (GLuint))                                                                       \
    X(GLuint, CreateProgram, ())                                                                          \
    X(void, AttachShader, (GLuint, GLuint))                                                               \
    X(void, LinkProgram, (GLuint))                                                                        \
    X(void, GetProgramiv, (GLuint, GLenum, GLint*))                                                       \
    X(void, GetProgramInfoLog, (GLuint, GLsizei, GLsizei*, GLchar*))                                      \
    X(void, UseProgram, (GLuint))                                                                         \
    X(GLint, GetUniformLocation, (GLuint, const GLchar*))                                                 \
    X(void, Uniform1i, (GLint, GLint))                                                                    \
    X(void, Uniform2i, (GLint, GLint, GLint))                                                             \
    X(void, Uniform4i, (GLint, GLint, GLint, GLint, GLint))                                               \
    X(void, Uniform4f, (GLint, GLfloat, GLfloat, GLfloat, GLfloat))                                       \
    X(void, GenVertexArrays, (GLsizei, GLuint*))                                                          \
    X(void, BindVertexArray, (GLuint))                                                                    \
    X(void, GenBuffers, (GLsizei, GLuint*))                                                               \
    X(void, BindBuffer, (GLenum, GLuint))                                                                 \
    X(void, BufferData, (GLenum, GLsizeiptr, const void*, GLenum))                                        \
    X(void, VertexAttribPointer, (GLuint, GLint, GLenum, GLboolean, GLsizei, const void*))                \
    X(void, EnableVertexAttribArray, (GLuint))                                                            \
    X(void, DrawArrays, (GLenum, GLint, GLsizei))                                                         \
    X(void, DrawElements, (GLenum, GLsizei, GLenum, const void*))                                         \
    X(void, Finish, ())

// One function pointer per list entry, each null until gl_load finds it.
struct GlApi {
#define VELTO_GL_MEMBER(ret, name, args) ret(*name) args = nullptr;
    VELTO_GL_FUNCTIONS(VELTO_GL_MEMBER)
#undef VELTO_GL_MEMBER
};

// Fills `api` through `lookup` (the context's function lookup by name,
// e.g. "glGetString"). False with `missing` naming the first function the
// driver does not have.
bool gl_load(GlApi& api, void* (*lookup)(const char* name), const char** missing);

// The table of the current context.
GlApi& gl_api();
