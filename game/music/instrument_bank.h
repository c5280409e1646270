// The game's own ten FM instruments, handed to the driver by music_init and
// music_stop: program n is record n, 16 bytes each.
#pragma once

#include "game/music/fm/fm.h"

#include <array>

constexpr int instrument_records = 10;

extern const std::array<Instrument, instrument_records> instrument_bank;
