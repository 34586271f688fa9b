// The GPU path's shader programs, compiled once when the path starts.
#pragma once
#include <string>

#include "video/gl_api.h"

enum GpuProgram : int {
    PROG_TEX = 0,      // textured 2D draws
    PROG_FILL = 1,     // filled rectangles, untextured geometry
    PROG_TONE = 2,     // frame blending and tone
    PROG_OVERLAY = 3,  // the effects' overlay
    PROG_COPY = 4,     // filters 0, 1, 2
    PROG_SCALE2X = 5,  // filter 3, first step of 5
    PROG_SCALE2X_RGBA = 6,
    PROG_SCALE3X = 7,
    PROG_EAGLE = 8,
    PROG_NTSC = 9,     // filters 7-9
    PROG_SAA = 10,
    PROG_2XSAI = 11,
    PROG_S2XSAI = 12,
    PROG_SEAGLE = 13,
    PROG_HQ = 14,
    PROG_XBR = 15,
    PROG_SXBR1 = 16,   // Super xBR's three passes
    PROG_SXBR2 = 17,
    PROG_SXBR3 = 18,
    PROG_XBR_DECIDE = 19,
    PROG_COUNT_MAX = 20
};

// Compiles and links every program whose sources exist. A source that does
// not compile or a program that does not link is reported on standard
// error and in the log (module "gpu"), and `why` says "shader %s failed
// (see errors.log)".
bool gl_build_programs(std::string& why);
void gl_release_programs();
// The program's GL name, 0 when it was not built.
GLuint gl_program(int id);
