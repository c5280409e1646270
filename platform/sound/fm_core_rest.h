// A resting emulator core: the only code that reads or writes the core's
// internal fields. The core is stopped while every operator is keyed off
// and fully faded; on waking, its free-running state (sample counter,
// tremolo and vibrato positions, noise register) is put where running it
// through the rest would have left it. tests/platform/fm_core_rest_test.cpp
// holds these fields to the core's own stepping, so a core whose insides
// change is caught there.
#pragma once

#include <cstdint>

struct _opl3_chip;

namespace vpc::sound {

// True when nothing can sound before a register is written: every operator
// is keyed off and at its envelope's greatest attenuation, where all that is
// left of it is the sign of its phase (0 or -1), far below hearing.
bool core_all_faded(const _opl3_chip& chip);

// Moves the core's free-running state on by `samples` chip samples, as
// generating them would have while every operator stayed faded. The faded
// operators' own phases stay: each restarts at key-on.
void core_run_through(_opl3_chip& chip, std::int64_t samples);

} // namespace vpc::sound
