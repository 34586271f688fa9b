// Keyboard poll with player 1's default keys for the eight console buttons.
#include <SDL.h>

#include "core/emu_thread.h"
#include "input/poll.h"

void input_poll(Emulator& e, bool menu_open) {
    if (menu_open) return;
    static const struct {
        SDL_Scancode key;
        uint8_t bit;
    } kKeys[] = {
        {SDL_SCANCODE_UP, PAD_UP},     {SDL_SCANCODE_DOWN, PAD_DOWN},        {SDL_SCANCODE_LEFT, PAD_LEFT},
        {SDL_SCANCODE_RIGHT, PAD_RIGHT}, {SDL_SCANCODE_X, PAD_A},            {SDL_SCANCODE_Z, PAD_B},
        {SDL_SCANCODE_RSHIFT, PAD_SELECT}, {SDL_SCANCODE_RETURN, PAD_START},
    };
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    uint8_t pad = 0;
    for (const auto& k : kKeys)
        if (keys[k.key]) pad |= k.bit;
    input_set_pad(e.input, 0, pad);
}
