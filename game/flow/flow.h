// The game's flow: start-up, the menu loop, the stage script and level set-up.
// Its shared records are in game/shared.h, its exit path in game/shutdown.h.
#pragma once

#include "game/shared.h"

#include <cstdint>

// The start-up in its fixed order: banks, tick, random seed, mazes, art,
// music, the title picture and one key.
void start_up();
// Shows the menu and plays a game on Enter until q or Q ends the program.
[[noreturn]] void menu_loop();

// Runs the three stages of one game; returns after the ninth level.
void play_stages();
// Fills target_slot and loads the wanted item and three decoys into slots 1..4.
void place_items(Level& level, std::int16_t wanted);
// Copies a random maze into the grid and loads art set set's wall and background.
void choose_level_art(Level& level, std::int16_t set);
