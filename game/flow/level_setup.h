// The level set-up's tables and draws, written over a source of random values
// and a file loader so that the draws can be given and the loads observed.
#pragma once

#include "game/data/data.h"
#include "game/flow/flow.h"

#include <array>
#include <cstdint>
#include <cstring>

constexpr int item_count = 12;
constexpr int art_set_count = 7; // backg0..6 and wall0..6
constexpr int played_mazes = 7;  // only the first seven mazes of the file are played
constexpr int item_slots = 4;    // tile_bank slots 1..4
constexpr int wall_slot = 9;
constexpr int background_slot = 0;

// The item picture files by item index, each in a 15-byte field.
using ItemName = std::array<char, 15>;
constexpr std::array<ItemName, item_count> item_files = {{
    {"Blocks.grp"},
    {"book.grp"},
    {"bowl.grp"},
    {"can.grp"},
    {"coke.grp"},
    {"milk.grp"},
    {"mouse.grp"},
    {"opener.grp"},
    {"pillow.grp"},
    {"string.grp"},
    {"teddy.grp"},
    {"umbrella.grp"},
}};

// A choice among n values from the random value r (0..32767); the product
// needs 32 bits (32767 * 12 does not fit in 16).
constexpr std::int16_t choice_from(std::int16_t r, std::int16_t n) {
    return static_cast<std::int16_t>(static_cast<std::int32_t>(r) * n / 32768);
}

// The wanted item into a random slot 1..4, then a decoy for each other slot
// in rising order, each drawn anew until it is not the wanted item.
template <typename Random, typename Load>
void place_items_from(Level& level, std::int16_t wanted, Random&& next_random, Load&& load) {
    level.target_slot = static_cast<std::int16_t>(choice_from(next_random(), item_slots) + 1);
    load(item_files[wanted].data(), slot(tile_bank, level.target_slot));
    for (std::int16_t k = 1; k <= item_slots; ++k) {
        if (k == level.target_slot) continue;
        std::int16_t decoy = choice_from(next_random(), item_count);
        while (decoy == wanted) decoy = choice_from(next_random(), item_count);
        load(item_files[decoy].data(), slot(tile_bank, k));
    }
}

// A random maze of the first seven into the grid; the art set's wall into
// slot 9, then its background into slot 0.
template <typename Random, typename Load>
void choose_level_art_from(Level& level, std::int16_t set, Random&& next_random, Load&& load) {
    const std::int16_t m = choice_from(next_random(), played_mazes);
    std::memcpy(level.grid, maze_table.data() + m * maze_cells, maze_cells);

    char background_name[] = "backg .grp";
    char wall_name[] = "wall .grp";
    background_name[5] = static_cast<char>('0' + set);
    wall_name[4] = static_cast<char>('0' + set);
    load(wall_name, slot(tile_bank, wall_slot));
    load(background_name, slot(tile_bank, background_slot));
}
