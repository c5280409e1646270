// The maze file, checked as the game reads it (formats/maze_text.h), so that
// a maze the game would refuse stops the build instead.
#pragma once

#include "formats/maze_text.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace datac {

// Cell (column c, row r) at c * 6 + r, as the game keeps it.
using Maze = std::array<std::uint8_t, maze_cells>;

// The mazes of a file in file order, with the line each starts on (column c
// of maze m stands on line first_line[m] + c).
struct MazeFile {
    std::vector<Maze> mazes;
    std::vector<int> first_line;
};

// Reads the file with the game's reader; whatever the game would refuse
// throws SourceError with the line number and the game's own message.
MazeFile parse_maze_file(const std::string& text, const std::string& file_name);

} // namespace datac
