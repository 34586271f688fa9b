// Program entry: the command line first; the information and test modes
// end the program there. The window front end starts after it.
#include <cstdio>
#include <memory>

#include "core/emu_thread.h"
#include "frontend/cmdline.h"
#include "core/headless.h"
#include "frontend/program.h"
#include "frontend/screenshot.h"
#include "frontend/settings.h"

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    set_picture_test_hook(screenshot_hook);
    CommandLine cl;
    int status = parse_command_line(argc, argv, cl);
    if (status >= 0) return status;
    read_settings();
    apply_command_line_overrides(cl);
    std::unique_ptr<Emulator> emulator = make_emulator();
    return run_windowed(cl, *emulator);
}
