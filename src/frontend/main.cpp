// Program entry. The command line, the headless modes and the window are
// added by their own modules; until then this prints the version.
#include <cstdio>

int main(int, char**) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::printf("VeltoNES 1.1\n");
    return 0;
}
