// load_mazes: "maze.txt" into maze_table, or a fatal line-numbered message.
#include "formats/maze_text.h"
#include "game/data/data.h"
#include "game/shutdown.h"

#include <cstdio>
#include <vector>

std::array<std::uint8_t, maze_table_cells> maze_table{};

void load_mazes() {
    std::vector<std::uint8_t> text;
    if (!read_text_file("maze.txt", text)) {
        std::fflush(stdout);
        std::perror("Error");
        shutdown(1);
    }
    const MazeReadResult result = read_mazes(text, maze_table);
    if (result.fault == MazeFault::none) return;
    std::printf(maze_fault_format(result.fault), result.line, max_mazes);
    shutdown(1);
}
