// The game's data files: the palette, the picture banks with their slot map,
// and the maze file.
#pragma once

#include "formats/maze_text.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// Up to 10 mazes of 60 cells in grid order; all zero until loaded.
extern std::array<std::uint8_t, maze_table_cells> maze_table;

// Reads up to dest.size() bytes of the file name into dest (a shorter file
// fills only its front); fatal when it cannot be opened.
void load_file(const char* name, std::span<std::uint8_t> dest);
// Reads the 768-byte palette file name into dest; fatal with its own message.
void load_palette(const char* name, std::span<std::uint8_t, 768> dest);
// The start-up loads: palette, plain tile, both picture blocks.
void load_game_art();
// Reads "maze.txt" into maze_table; fatal with the line number on a fault.
void load_mazes();

// Reads the text file name whole into text, but never much more than the
// text readers take (formats/lines.h), so that they can refuse the rest;
// false (errno telling why) when it cannot be opened or read.
bool read_text_file(const char* name, std::vector<std::uint8_t>& text);
