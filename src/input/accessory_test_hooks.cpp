// Scripted accessory input for headless test runs, driven by the frame
// number: the paddle, keyboard, tablet and light-gun hooks.
#include "input/accessory_test_hooks.h"

#include "core/console.h"
#include "input/input_host.h"

// Each hook runs only when its script field is set, and every value comes from the frame number,
// so runs repeat exactly. The Arkanoid hook holds fire on frames 60-65 of every 120.
void accessory_test_frame(Console& c, InputHost& in, const AccessoryTestScript& s, int f, std::FILE* out) {
    AccessoryInputs& a = in.acc;
    if (s.arkanoid >= 0) {
        a.paddle.store(static_cast<uint8_t>(s.arkanoid & 0xFF));
        a.fire.store(f % 120 >= 60 && f % 120 <= 65 ? 1 : 0);
    }
    if (s.keyboard >= 0) {
        // From frame 600, the key is held for 4 frames of every 30. Key n goes to byte n / 4 at
        // bit 4 - n % 4. For example, key 9 sets keys[2] to 0x08.
        for (auto& k : a.keys) k.store(0);
        // Numbers past the 72 keys press nothing instead of writing past the matrix.
        if (f >= 600 && f % 30 < 4 && s.keyboard < 72)
            a.keys[s.keyboard / 4].store(static_cast<uint8_t>(1u << (4 - s.keyboard % 4)));
    }
    if (s.tablet) {
        // x sweeps 3 pixels per frame and is capped at 239. y sweeps 7 pixels per frame.
        int x = (3 * f) % 256;
        a.tablet_x.store(static_cast<uint8_t>(x < 239 ? x : 239));
        a.tablet_y.store(static_cast<uint8_t>((7 * f) % 256));
        a.tablet_buttons.store(static_cast<uint8_t>((f % 60 < 20 ? 2 : 0) | (f % 120 < 6 ? 1 : 0)));
    }
    if (s.zapper) {
        // In the second half of each 40 frames, the aim moves to the mean of the sprites whose OAM
        // y is below 239, offset by +4 and +5. With no such sprites the aim is -1.
        if (f % 40 >= 20) {
            int n = 0, sx = 0, sy = 0;
            for (int i = 0; i < 64; i++) {
                int y = c.m.ppu.oam[i * 4];
                if (y >= 239) continue;
                n++;
                sx += c.m.ppu.oam[i * 4 + 3];
                sy += y;
            }
            a.aim_x.store(n ? sx / n + 4 : -1);
            a.aim_y.store(n ? sy / n + 5 : -1);
        }
        // Start is held on frames 60-65. From frame 200, the trigger is held for 3 frames of every
        // 40, and a log line is written on the first of them.
        input_set_pad(in, 0, f >= 60 && f <= 65 ? PAD_START : 0);
        a.trigger.store(f >= 200 && f % 40 < 3 ? 1 : 0);
        if (f >= 200 && f % 40 == 0 && out)
            std::fprintf(out, "zaptest frame %d aim %d,%d light %u visreads %u\n", f, a.aim_x.load(), a.aim_y.load(),
                         a.light_hits.load(), a.light_reads.load());
    }
}
