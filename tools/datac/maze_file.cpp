#include "tools/datac/maze_file.h"

#include "tools/datac/source_error.h"

#include <algorithm>
#include <cstdio>
#include <span>

namespace datac {

MazeFile parse_maze_file(const std::string& text, const std::string& file_name) {
    std::array<std::uint8_t, maze_table_cells> table{};
    const MazeReadResult result = read_mazes(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), table);
    if (result.fault != MazeFault::none) {
        char message[100];
        std::snprintf(message, sizeof message, maze_fault_format(result.fault), result.line,
                      max_mazes);
        std::string said(message);
        if (!said.empty() && said.back() == '\n') said.pop_back();
        throw SourceError(file_name, result.line, said);
    }
    MazeFile file;
    file.mazes.resize(static_cast<std::size_t>(result.maze_count));
    for (std::size_t m = 0; m < file.mazes.size(); ++m) {
        std::copy_n(table.begin() + static_cast<std::ptrdiff_t>(m * maze_cells), maze_cells,
                    file.mazes[m].begin());
        file.first_line.push_back(result.first_line[m]);
    }
    return file;
}

} // namespace datac
