// The game's music: the score compiler, the polled sequencer and the
// instrument bank.
#pragma once

#include <cstdint>

// 1 while FM music is available; set once at start-up from music_init.
extern std::int16_t music_on;
// The compiled score, 20000 bytes; allocated by music_init when there is an FM chip.
extern std::uint8_t* score_buffer;

// Allocates the score buffer and looks for the FM chip; 1 = music ready.
std::int16_t music_init();
// One step of the sequencer.
void music_service();
// Puts the loaded score back to its start.
void music_rewind();
// Silences the driver and puts the game's instruments back.
void music_stop();
// Silences the driver and leaves its own built-in instruments in force, as
// at the end of a game, until the next music_stop.
void music_reset();
// Compiles the score file path into score_buffer.
void compile_score(const char* path);
