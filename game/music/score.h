// The compiled score and its channel table, shared by the score compiler and
// the sequencer.
#pragma once

#include "formats/score_text.h"

#include <array>
#include <cstdint>
#include <span>

constexpr std::uint8_t music_velocity = 200;

struct Channel {
    std::uint16_t start = 0;     // offset of the channel's first note pair
    std::uint16_t pos = 0;       // offset of the next pair to play
    std::uint16_t remaining = 0; // countdown steps of the current pair; 0 = fetch
    std::uint16_t note = 0;      // current note, 0 for a rest
};

extern std::int16_t channel_count;
extern std::array<Channel, max_channels> channel_table;
// Tick count of the sequencer's last countdown step.
extern std::int32_t last_countdown;
// Offset just past the compiled score's final end mark.
extern std::uint16_t score_end;

// Compiles the score file at path into buffer, fills the channel table and
// sends each channel's program change. On an error the table is left empty
// and nothing is sent; cannot_open leaves errno telling why.
ScoreResult compile_score_file(const char* path, std::span<std::uint8_t, score_bytes> buffer);

// One step of the sequencer over the loaded score in buffer.
void sequencer_step(const std::uint8_t* buffer);
// Every channel back to its first pair, countdowns 0.
void sequencer_rewind();
