// The headless machine powered on inside the test program itself, once per
// process, for the routines that need the machine's clock, keys or modes.
// Its script types Space and x at once and Enter 200 ms later; it has the FM
// card, so that platform/capture.h records what the driver writes to it.
#pragma once

#include "game/screen/screen.h"
#include "platform/vpc.h"
#include "run_program.h"

#include <cstdlib>

inline void power_on_in_process() {
    static bool powered = false;
    if (powered) return;
    kitty_test::clear_machine_settings();
    setenv("VPC_HOST", "headless", 1);
    setenv("VPC_SCRIPT", "Space x +200 Enter", 1);
    vpc::power_on();
    screen = vpc::video_window();
    powered = true;
}
