/*
 * Fills a GlApi table by building each "gl"-prefixed name from the function list and asking the
 * supplied lookup for it, in list order, and stops at the first name the lookup cannot find.
 * gl_api hands out the program's single table, which starts with every pointer null.
 */
#include "video/gl_api.h"

#include <cstring>

bool gl_load(GlApi& api, void* (*lookup)(const char* name), const char** missing) {
    // Sized for "gl" plus the longest listed name (glCheckFramebufferStatus, 24 characters).
    char name[64];
// One expansion per list entry: the untyped lookup result is cast to that entry's signature. kName
// is static, so the pointer stored in *missing stays valid after return.
#define VELTO_GL_LOAD(ret, fn, args)                                          \
    std::strcpy(name, "gl");                                                  \
    std::strcat(name, #fn);                                                   \
    api.fn = reinterpret_cast<ret(*) args>(lookup(name));                     \
    if (!api.fn) {                                                            \
        static const char kName[] = "gl" #fn;                                 \
        if (missing) *missing = kName;                                        \
        return false;                                                         \
    }
    // On failure, earlier members are already filled and later ones stay null.
    VELTO_GL_FUNCTIONS(VELTO_GL_LOAD)
#undef VELTO_GL_LOAD
    return true;
}

// A function-local static that every caller shares; it stays all null until gl_load fills it.
GlApi& gl_api() {
    static GlApi api;
    return api;
}
