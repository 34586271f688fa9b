/*
 * Loads libpng on first use by dlopen and resolves the three simplified-interface functions it
 * needs, caching the outcome in a PngLibrary. png_read_argb reads the header, checks the size,
 * asks for BGRA output, allocates the pixels and finishes the read. Every failure after the header
 * read calls png_image_free.
 */
#include "video/png_reader.h"

#include <dlfcn.h>
#include <png.h>

#include <cstring>
#include <new>

namespace {

using BeginRead = int (*)(png_imagep, const char*);
using FinishRead = int (*)(png_imagep, png_const_colorp, void*, png_int_32, void*);
using FreeImage = void (*)(png_imagep);

}  // namespace

bool png_library_open(PngLibrary& lib) {
    // One attempt per PngLibrary: a failure is cached too, since available stays false.
    if (lib.tried) return lib.available;
    lib.tried = true;
    // A bare name (no '/'): the dynamic linker's own search, never the
    // program's or the working folder.
    if (std::strchr(lib.name, '/')) return false;
    // RTLD_NOW resolves every symbol at load time, and RTLD_LOCAL keeps libpng's symbols out of
    // the global namespace.
    lib.handle = dlopen(lib.name, RTLD_NOW | RTLD_LOCAL);
    if (!lib.handle) return false;
    lib.begin_read = dlsym(lib.handle, "png_image_begin_read_from_file");
    lib.finish_read = dlsym(lib.handle, "png_image_finish_read");
    lib.free_image = dlsym(lib.handle, "png_image_free");
    // If any symbol is missing, the library is closed and every pointer cleared, so no half-loaded
    // state remains.
    if (!lib.begin_read || !lib.finish_read || !lib.free_image) {
        dlclose(lib.handle);
        lib.handle = lib.begin_read = lib.finish_read = lib.free_image = nullptr;
        return false;
    }
    lib.available = true;
    return true;
}

bool png_read_argb(PngLibrary& lib, const std::string& path, std::unique_ptr<uint32_t[]>& argb, int& width, int& height,
                   std::string& error) {
    if (!png_library_open(lib)) {
        error = "libpng16 not found";
        return false;
    }
    auto begin = reinterpret_cast<BeginRead>(lib.begin_read);
    auto finish = reinterpret_cast<FinishRead>(lib.finish_read);
    auto release = reinterpret_cast<FreeImage>(lib.free_image);
    png_image image;
    // The simplified interface expects a zeroed png_image with only its version set.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!begin(&image, path.c_str())) {
        // message is a fixed array, so strnlen bounds the copy without relying on a terminator.
        error = image.message[0] ? std::string(image.message, strnlen(image.message, sizeof image.message))
                                 : "not a usable PNG (RGBA, 8 to 4096 pixels a side)";
        release(&image);
        return false;
    }
    // Checked before allocation: the largest accepted picture, 4096 x 4096, takes 64 MiB.
    if (image.width < kPngMinSide || image.height < kPngMinSide || image.width > kPngMaxSide ||
        image.height > kPngMaxSide) {
        error = "not a usable PNG (RGBA, 8 to 4096 pixels a side)";
        release(&image);
        return false;
    }
    // BGRA bytes in memory are ARGB words on this little-endian host.
    image.format = PNG_FORMAT_BGRA;
    // Multiplied in size_t so the product cannot overflow int.
    size_t pixels = static_cast<size_t>(image.width) * image.height;
    argb.reset(new (std::nothrow) uint32_t[pixels]);
    if (!argb) {
        error = "out of memory for the bezel";
        release(&image);
        return false;
    }
    // The row stride is width*4 bytes, so rows are packed with no padding; a positive stride
    // stores them top-down.
    if (!finish(&image, nullptr, argb.get(), static_cast<png_int_32>(image.width * 4), nullptr)) {
        error = image.message[0] ? std::string(image.message, strnlen(image.message, sizeof image.message))
                                 : "the PNG could not be read";
        release(&image);
        // The buffer is dropped so the caller never gets a partly filled picture. width and height
        // are written only on success.
        argb.reset();
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    release(&image);
    return true;
}
