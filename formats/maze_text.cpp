// The maze file, read line by line: comments and blank lines between mazes,
// ten lines a maze (one per column, six digits at even positions), and one
// separator line after each maze that is never looked at.
#include "formats/maze_text.h"

#include "formats/lines.h"

namespace {

constexpr std::size_t line_buffer_bytes = 100; // longer lines keep only their first 100 bytes

using Lines = LineReader<line_buffer_bytes>;

bool is_comment_or_blank(const Lines& line) {
    return line.length() == 0 || line[0] == '/' || line[0] == '\r';
}

MazeReadResult fault_at(MazeReadResult result, MazeFault fault, int line) {
    result.fault = fault;
    result.line = line;
    return result;
}

MazeReadResult read_within(std::span<const std::uint8_t> text,
                           std::span<std::uint8_t, maze_table_cells> table) {
    MazeReadResult result;
    Lines line(text);
    while (line.next()) {
        if (is_comment_or_blank(line)) continue;
        if (result.maze_count == max_mazes)
            return fault_at(result, MazeFault::too_many_mazes, line.number());
        std::uint8_t* maze = table.data() + result.maze_count * maze_cells;
        result.first_line[static_cast<std::size_t>(result.maze_count)] = line.number();
        for (int column = 0; column < maze_columns; ++column) {
            if (column > 0 && !line.next())
                return fault_at(result, MazeFault::ended_in_maze, line.number());
            for (int row = 0; row < maze_rows; ++row) {
                const int at = 2 * row;
                if (at >= line.length() || line[at] < '0' || line[at] > '9')
                    return fault_at(result, MazeFault::bad_digit, line.number());
                maze[column * maze_rows + row] = static_cast<std::uint8_t>(line[at] - '0');
            }
        }
        line.next(); // the separator after a maze, whatever it holds
        ++result.maze_count;
    }
    return result;
}

} // namespace

MazeReadResult read_mazes(std::span<const std::uint8_t> text,
                          std::span<std::uint8_t, maze_table_cells> table) {
    if (text.size() <= max_text_file_bytes) return read_within(text, table);
    // A fault inside the part read says more than the length does; a maze
    // cut short by the bound is the length's fault.
    const MazeReadResult result = read_within(text.first(max_text_file_bytes), table);
    if (result.fault != MazeFault::none && result.fault != MazeFault::ended_in_maze) return result;
    return fault_at(result, MazeFault::too_long, line_at(text, max_text_file_bytes));
}

const char* maze_fault_format(MazeFault fault) {
    switch (fault) {
    case MazeFault::none:
        break;
    case MazeFault::too_many_mazes:
        return "Error in maze.txt line %d: more than %d mazes\n";
    case MazeFault::too_long:
        return "Error in maze.txt line %d: the file is too long\n";
    case MazeFault::bad_digit:
    case MazeFault::ended_in_maze:
        return "Error in maze.txt line %d\n";
    }
    return nullptr;
}
