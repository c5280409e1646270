#include "tools/datac/maze_rules.h"

#include "tools/datac/source_error.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <queue>

namespace datac {

namespace {

constexpr int start_column = 0;
constexpr int start_row = maze_rows - 1; // Kitty enters every level bottom left
constexpr int picture_width = maze_columns;

std::uint8_t cell(const Maze& maze, int column, int row) {
    return maze[static_cast<std::size_t>(column * maze_rows + row)];
}
bool is_item(std::uint8_t value) {
    return value >= 1 && value <= 4;
}
bool is_wall(std::uint8_t value) {
    return value > 8;
} // as the walk has it

std::string where(int maze, int column, int row) {
    return "maze " + std::to_string(maze) + ", column " + std::to_string(column) + ", row " +
           std::to_string(row);
}

// The cells Kitty can walk to from the start: walls stop her, and she may
// step onto an item but not walk on across it (a wrong one is a mistake).
std::array<bool, maze_cells> reachable(const Maze& maze) {
    std::array<bool, maze_cells> seen{};
    std::queue<std::pair<int, int>> open;
    open.push({start_column, start_row});
    seen[start_column * maze_rows + start_row] = true;
    while (!open.empty()) {
        const auto [c, r] = open.front();
        open.pop();
        if (is_item(cell(maze, c, r))) continue;
        const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& step : steps) {
            const int nc = c + step[0], nr = r + step[1];
            if (nc < 0 || nc >= maze_columns || nr < 0 || nr >= maze_rows) continue;
            const auto at = static_cast<std::size_t>(nc * maze_rows + nr);
            if (seen[at] || is_wall(maze[at])) continue;
            seen[at] = true;
            open.push({nc, nr});
        }
    }
    return seen;
}

void check_play(const Maze& maze, int m, int first_line, const std::string& file_name) {
    const std::uint8_t start = cell(maze, start_column, start_row);
    if (start != 0)
        throw SourceError(file_name, first_line + start_column,
                          where(m, start_column, start_row) + ": Kitty's start holds " +
                              std::to_string(start) + "; it must be free floor (0)");
    const auto seen = reachable(maze);
    std::array<bool, 5> present{};
    for (int c = 0; c < maze_columns; ++c)
        for (int r = 0; r < maze_rows; ++r) {
            const std::uint8_t value = cell(maze, c, r);
            if (!is_item(value)) continue;
            present[value] = true;
            if (!seen[static_cast<std::size_t>(c * maze_rows + r)])
                throw SourceError(file_name, first_line + c,
                                  where(m, c, r) + ": Kitty cannot reach item " +
                                      std::to_string(value) +
                                      " from her start without crossing a wall or another item");
        }
    for (int value = 1; value <= 4; ++value)
        if (!present[static_cast<std::size_t>(value)])
            throw SourceError(file_name, first_line,
                              "maze " + std::to_string(m) + " has no item " +
                                  std::to_string(value) +
                                  ": a level that wants it could only be left with Esc");
}

// The file's lines as the game counts them: a line feed or a zero byte ends
// one; a carriage return before the end is dropped.
std::vector<std::string> game_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\0') {
            line += text[i];
            if (i + 1 < text.size()) continue;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        line.clear();
    }
    return lines;
}

// The text of a picture row after "/" and its blanks, or "" for a line that
// is not one: ten characters of the picture's own.
std::string picture_row(const std::string& line) {
    if (line.empty() || line[0] != '/') return "";
    std::size_t from = line.find_first_not_of(" \t", 1);
    if (from == std::string::npos) return "";
    std::size_t to = line.find_last_not_of(" \t");
    std::string row = line.substr(from, to + 1 - from);
    if (row.size() != picture_width) return "";
    for (char ch : row)
        if (ch != '.' && ch != '#' && ch != 'S' && (ch < '0' || ch > '9')) return "";
    return row;
}

void check_picture(const Maze& maze, int m, int first_line, const std::vector<std::string>& lines,
                   const std::string& file_name) {
    // Picture rows directly above the maze's first line (line n is lines[n - 1]).
    if (first_line < 1 || first_line > static_cast<int>(lines.size())) return;
    int top = first_line;
    while (top > 1 && !picture_row(lines[static_cast<std::size_t>(top - 2)]).empty()) --top;
    const int rows = first_line - top;
    if (rows == 0) return;
    if (rows != maze_rows)
        throw SourceError(file_name, top,
                          "maze " + std::to_string(m) + "'s picture has " + std::to_string(rows) +
                              " rows; it needs " + std::to_string(maze_rows));
    const auto picture = maze_picture(maze);
    for (int r = 0; r < maze_rows; ++r) {
        const std::string drawn = picture_row(lines[static_cast<std::size_t>(top - 1 + r)]);
        for (int c = 0; c < maze_columns; ++c) {
            const auto at = static_cast<std::size_t>(c);
            if (drawn[at] == picture[static_cast<std::size_t>(r)][at]) continue;
            throw SourceError(file_name, top + r,
                              where(m, c, r) + ": the picture has '" + drawn.substr(at, 1) +
                                  "', the maze's digits give '" +
                                  picture[static_cast<std::size_t>(r)].substr(at, 1) +
                                  "' (the row reads " + picture[static_cast<std::size_t>(r)] + ")");
        }
    }
}

} // namespace

std::vector<std::string> maze_picture(const Maze& maze) {
    std::vector<std::string> rows(maze_rows, std::string(picture_width, '.'));
    for (int r = 0; r < maze_rows; ++r)
        for (int c = 0; c < maze_columns; ++c) {
            const std::uint8_t value = cell(maze, c, r);
            char& ch = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            if (c == start_column && r == start_row && value == 0)
                ch = 'S';
            else if (is_wall(value))
                ch = '#';
            else if (value != 0)
                ch = static_cast<char>('0' + value);
        }
    return rows;
}

std::string played_everywhere(const Maze& maze) {
    std::string text;
    for (int m = 0; m < played_mazes; ++m) {
        text += "/ the same maze in every place a level draws from\n";
        for (const auto& row : maze_picture(maze)) text += "/   " + row + "\n";
        for (int c = 0; c < maze_columns; ++c) {
            for (int r = 0; r < maze_rows; ++r) {
                if (r) text += ' ';
                text += static_cast<char>('0' + cell(maze, c, r));
            }
            text += '\n';
        }
        text += '\n';
    }
    return text;
}

void check_maze_rules(const MazeFile& file, const std::string& text, const std::string& file_name) {
    const std::vector<std::string> lines = game_lines(text);
    const int count = static_cast<int>(file.mazes.size());
    if (count < played_mazes)
        throw SourceError(file_name, std::max(1, static_cast<int>(lines.size())),
                          "the file has " + std::to_string(count) +
                              " mazes; the levels draw theirs from the first " +
                              std::to_string(played_mazes));
    for (int m = 0; m < count; ++m) {
        const auto at = static_cast<std::size_t>(m);
        if (m < played_mazes) check_play(file.mazes[at], m, file.first_line[at], file_name);
        check_picture(file.mazes[at], m, file.first_line[at], lines, file_name);
    }
}

} // namespace datac
