// The maze walk: one level of play.
#pragma once

#include "game/shared.h"

#include <cstdint>

// Plays the level, already set up and drawn. Returns 1 when Esc ended it,
// 0 when the wanted object was reached.
std::int16_t walk_maze(Level& level);
