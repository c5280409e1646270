// What makes a maze file fit to play, beyond what the game's reader takes:
// enough mazes for the levels, every played maze winnable without a forced
// mistake, and each maze's picture in the comments true to its digits.
#pragma once

#include "tools/datac/maze_file.h"

#include <string>
#include <vector>

namespace datac {

constexpr int played_mazes = 7; // the levels draw their maze from the first seven

// Throws SourceError at the line of the first fault:
// - fewer than played_mazes mazes (at the file's last line);
// - a played maze whose start cell is not free floor, that lacks one of the
//   items 1-4, or with an item Kitty cannot reach from the start without
//   crossing a wall or another item (at the item's column line);
// - a maze with a picture above it (comment lines of ten cells each, "."
//   free, "#" wall, "S" the start, a digit for any other value) that is not
//   six rows or differs from the maze's digits (at the row that differs).
// A maze with no picture above it is not checked for one.
void check_maze_rules(const MazeFile& file, const std::string& text, const std::string& file_name);

// The picture of a maze as its comment rows draw it, top row first.
std::vector<std::string> maze_picture(const Maze& maze);

// A maze file whose played mazes are all the given one, each with its
// picture: every level then draws that maze.
std::string played_everywhere(const Maze& maze);

} // namespace datac
