// The headless machine powered on inside the test program itself, once per
// process, for the routines that need the machine's clock, keys or modes.
// Its script types Space and x at once and Enter 200 ms later; it has the FM
// card, so that platform/capture.h records what the driver writes to it.
#pragma once

#include "game/screen/screen.h"
#include "platform/vpc.h"
#include "run_program.h"

inline void power_on_in_process() {
    kitty_test::power_on_headless_once({{"VPC_SCRIPT", "Space x +200 Enter"}});
    screen = vpc::video_window();
}
