// What several rooms of the game share: the Tile and the two picture banks,
// the one Level record, the stage's mistake count and the program's random
// generator. The flow owns them; the rooms below it see them only here.
#pragma once

#include "formats/maze_text.h"
#include "formats/tile.h"

#include <array>
#include <cstdint>
#include <span>

constexpr int bank_bytes = 32000;                   // each picture bank
constexpr int bank_slots = bank_bytes / tile_bytes; // slots 0..30; the last 256 bytes are unused

// One picture: pixel (x, y) at byte y * 32 + x; colour 0 is transparent to draw_tile.
using Tile = std::array<std::uint8_t, tile_bytes>;
// A picture bank: its Tile slots, slot k at byte k * 1024 of the bank's block.
using Bank = std::span<Tile>;

// The two picture banks; empty until the start-up allocates them.
extern Bank tile_bank;
extern Bank scene_bank;

// The Tile of slot k of a bank.
inline Tile& slot(Bank bank, int k) {
    return bank[static_cast<std::size_t>(k)];
}
// The bytes of a run of Tiles, for the file loads that fill several at once.
inline std::span<std::uint8_t> tile_bytes_of(std::span<Tile> tiles) {
    return {tiles.empty() ? nullptr : tiles.front().data(), tiles.size() * tile_bytes};
}
static_assert(sizeof(Tile) == tile_bytes, "the slots of a bank lie back to back");

// The one level being played.
struct Level {
    std::int16_t target_slot;      // the item slot 1..4 holding the wanted item
    std::uint8_t grid[maze_cells]; // 10 columns x 6 rows, cell (c, r) at c * 6 + r
    char wish_text[50];
    char thanks_text[100];
    char refusal_text[50];
};

// Wrong items picked in the current stage.
extern std::int16_t mistake_count;

// The program's random generator: 0..32767, seeded once from the clock.
void seed_random(std::uint32_t seed);
std::int16_t random_value();
