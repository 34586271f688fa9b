/*
 * Holds the process-wide GPU permission flag, which is on by default.
 */
#include "video/gpu_choice.h"

namespace {
bool g_allowed = true;
}

void gpu_set_allowed(bool allowed) { g_allowed = allowed; }
bool gpu_allowed() { return g_allowed; }
