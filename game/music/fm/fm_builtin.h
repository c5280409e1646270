// The driver's own instrument table, in force after fm_reset.
#pragma once

#include "game/music/fm/fm.h"

#include <array>

constexpr int fm_builtin_records = 16; // programs above 15 wrap onto these

extern const std::array<Instrument, fm_builtin_records> fm_builtin_instruments;
