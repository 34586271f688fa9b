// The main thread's input poll: host keyboard and controllers into the pad
// bytes and held actions, once per main-loop pass.
#pragma once

struct Emulator;

void input_poll(Emulator& e, bool menu_open);
