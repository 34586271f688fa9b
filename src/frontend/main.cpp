// Program entry: the command line first; the information and test modes
// end the program there. The window front end starts after it.
#include <cstdio>

#include "frontend/cmdline.h"

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    CommandLine cl;
    int status = parse_command_line(argc, argv, cl);
    if (status >= 0) return status;
    apply_command_line_overrides(cl);
    // The window, audio device and main loop are not part of this build yet.
    std::printf("VeltoNES: no window in this build; use --test or --nestest (see --help)\n");
    return 0;
}
