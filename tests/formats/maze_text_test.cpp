// The maze file's rules: where the digits stand, what is skipped between
// mazes, and the line each fault is reported on.
#include "formats/lines.h"
#include "formats/maze_text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using Table = std::array<std::uint8_t, maze_table_cells>;

// Ten lines of a maze whose cell (c, r) is (c + r + seed) % 10, digits
// separated by sep, each line ended by eol.
std::string maze_text(int seed, const std::string& sep = " ", const std::string& eol = "\n") {
    std::string text;
    for (int c = 0; c < 10; ++c) {
        for (int r = 0; r < 6; ++r) text += (r ? sep : "") + std::to_string((c + r + seed) % 10);
        text += eol;
    }
    return text;
}

void expect_maze(const Table& table, int m, int seed) {
    for (int c = 0; c < 10; ++c)
        for (int r = 0; r < 6; ++r)
            ASSERT_EQ(table[m * maze_cells + c * 6 + r], (c + r + seed) % 10)
                << "maze " << m << " column " << c << " row " << r;
}

MazeReadResult read(const std::string& text, Table& table) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    return read_mazes(bytes, table);
}

TEST(MazeText, ReadsEveryLayoutOfTheFormat) {
    struct Case {
        const char* what;
        std::string text;
        int mazes;
    };
    const std::string crlf_maze = maze_text(1, " ", "\r\n");
    const Case cases[] = {
        {"comments first, single blank separators",
         "// mazes\n/ one more\n" + maze_text(0) + "\n" + maze_text(1) + "\n" + maze_text(2), 3},
        {"CR LF line ends", "// mazes\r\n" + maze_text(0, " ", "\r\n") + "\r\n" + crlf_maze, 2},
        {"commas between the digits", maze_text(0, ",") + "\n" + maze_text(1, ","), 2},
        {"any text as separator, then blank lines",
         maze_text(0) + "this is never read\n\n\r\n" + maze_text(1) + "// end\n" + maze_text(2), 3},
        {"tenth line last, no final line feed",
         maze_text(0) + "\n" + maze_text(1).substr(0, maze_text(1).size() - 1), 2},
        {"bytes after position 10 and overlong lines are ignored",
         [] {
             std::string t;
             for (int c = 0; c < 10; ++c) {
                 for (int r = 0; r < 6; ++r) {
                     if (r) t += '.';
                     t += std::to_string((c + r) % 10);
                 }
                 t += " tail " + std::string(c * 40, 'x') + "\n";
             }
             return t + "\n" + maze_text(1);
         }(),
         2},
        {"a zero byte ends a line",
         std::string("// c\0", 5) + maze_text(0).substr(0, 11) + std::string(1, '\0') +
             maze_text(0).substr(12),
         1},
        {"ten mazes fill the table",
         [] {
             std::string t;
             for (int m = 0; m < 10; ++m) t += maze_text(m) + "\n";
             return t;
         }(),
         10},
        {"an empty file", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Table table{};
        const MazeReadResult result = read(c.text, table);
        EXPECT_EQ(result.fault, MazeFault::none);
        EXPECT_EQ(result.maze_count, c.mazes);
        for (int m = 0; m < c.mazes; ++m) expect_maze(table, m, m); // maze m has seed m
        // Mazes the file does not supply stay all zero.
        for (std::size_t i = static_cast<std::size_t>(c.mazes) * maze_cells; i < table.size(); ++i)
            ASSERT_EQ(table[i], 0) << i;
    }
}

TEST(MazeText, ReportsTheLineOfEachFault) {
    const std::string good = maze_text(0);
    auto with_line = [&](int index, const std::string& line) { // replaces maze line index
        std::string t;
        std::size_t start = 0;
        for (int i = 0; i < 10; ++i) {
            const std::size_t end = good.find('\n', start) + 1;
            t += i == index ? line + "\n" : good.substr(start, end - start);
            start = end;
        }
        return t;
    };
    struct Case {
        const char* what;
        std::string text;
        MazeFault fault;
        int line;
    };
    const Case cases[] = {
        {"third maze line after one comment", "// mazes\n" + with_line(2, "0 0 x 0 0 0"),
         MazeFault::bad_digit, 4},
        {"sixth digit missing its digit", with_line(5, "0 0 0 0 0 ."), MazeFault::bad_digit, 6},
        {"an indented maze line", with_line(1, " 0 0 0 0 0 0"), MazeFault::bad_digit, 2},
        {"a comment among the maze lines", with_line(3, "// a note here"), MazeFault::bad_digit, 4},
        {"a blank line among the maze lines", with_line(7, ""), MazeFault::bad_digit, 8},
        {"a line shorter than 11 bytes", with_line(9, "0 0 0 0 0"), MazeFault::bad_digit, 10},
        {"short before its carriage return", with_line(0, "0 0 0 0 0\r"), MazeFault::bad_digit, 1},
        {"a maze right after the tenth line loses its first line to the separator",
         good + maze_text(1) + "\n", MazeFault::bad_digit, 21},
        {"file ends inside a maze", "/\n" + good + "\n" + good.substr(0, 24),
         MazeFault::ended_in_maze, 14},
        {"an eleventh maze",
         [] {
             std::string t;
             for (int m = 0; m < 11; ++m) t += maze_text(m) + "\n";
             return t;
         }(),
         MazeFault::too_many_mazes, 111},
        // Past the bound the reader takes, as from /dev/zero (empty lines
        // without end) or /dev/urandom (a fault on the first line).
        {"endless empty lines", std::string(max_text_file_bytes + 1, '\0'), MazeFault::too_long,
         static_cast<int>(max_text_file_bytes) + 1},
        {"mazes, then comments past the bound",
         maze_text(0) + "\n" +
             [] {
                 std::string t;
                 while (t.size() <= max_text_file_bytes) t += "// more and more\n";
                 return t;
             }(),
         MazeFault::too_long, 61685}, // 121 bytes of maze, then 17-byte lines
        {"a fault before the bound is told first", "x" + std::string(max_text_file_bytes, 'y'),
         MazeFault::bad_digit, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Table table{};
        const MazeReadResult result = read(c.text, table);
        EXPECT_EQ(result.fault, c.fault);
        EXPECT_EQ(result.line, c.line);
    }
}

} // namespace
