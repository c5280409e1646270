// The maze file: mazes turned on their side, one line a column, the six
// digits of a column at positions 0, 2, 4, 6, 8 and 10 of its line; "/"
// comments and blank lines between mazes, one unread line after each.
#pragma once

#include <array>
#include <cstdint>
#include <span>

constexpr int maze_columns = 10;
constexpr int maze_rows = 6;
constexpr int maze_cells = maze_columns * maze_rows; // cell (c, r) at c * 6 + r
constexpr int max_mazes = 10;
constexpr int maze_table_cells = max_mazes * maze_cells;

enum class MazeFault {
    none,
    bad_digit,      // a digit position without a digit, or a line too short to have it
    too_many_mazes, // an eleventh maze starts
    ended_in_maze,  // the file ends before a maze's tenth line
    too_long,       // the file is longer than any reader takes
};

struct MazeReadResult {
    MazeFault fault = MazeFault::none;
    int line = 0;       // the line the fault is on (1 = first line of the file)
    int maze_count = 0; // mazes stored
    // The line each stored maze starts on: the line of its column 0, whose
    // column c stands on the line first_line + c.
    std::array<int, max_mazes> first_line{};
};

// Reads the mazes in text into table (10 mazes of 60 cells, grid order). A
// text longer than max_text_file_bytes is read up to there and refused.
MazeReadResult read_mazes(std::span<const std::uint8_t> text,
                          std::span<std::uint8_t, maze_table_cells> table);

// The game's printf format for a fault: the line number, then the most mazes
// the table holds; nullptr for none.
const char* maze_fault_format(MazeFault fault);
