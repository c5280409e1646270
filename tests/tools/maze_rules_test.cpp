// The real maze file keeps the game's rules, and the maze reader refuses
// what the game could not read, at the right line.
#include "fixture.h"
#include "tools/datac/maze_file.h"
#include "tools/datac/source_error.h"

#include <gtest/gtest.h>

#include <array>
#include <queue>
#include <set>

namespace {

using datac::Maze;

std::vector<Maze> real_mazes() {
    const std::string path = fixture::real_data_dir + "/maze.txt";
    return datac::parse_maze_file(datac::read_text_file(path), path).mazes;
}

// Cells that Kitty can walk to from the start (0, 5), walls blocking. She
// may step onto an item but does not walk on across it: passing a wrong item
// counts a mistake, so an item behind another could not be fetched without.
std::array<bool, 60> reachable(const Maze& maze) {
    std::array<bool, 60> seen{};
    std::queue<std::pair<int, int>> open;
    open.push({0, 5});
    seen[0 * 6 + 5] = true;
    while (!open.empty()) {
        const auto [c, r] = open.front();
        open.pop();
        const std::uint8_t here = maze[c * 6 + r];
        if (here >= 1 && here <= 4) continue;
        const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& s : steps) {
            const int nc = c + s[0], nr = r + s[1];
            if (nc < 0 || nc >= 10 || nr < 0 || nr >= 6) continue;
            if (seen[nc * 6 + nr] || maze[nc * 6 + nr] == 9) continue;
            seen[nc * 6 + nr] = true;
            open.push({nc, nr});
        }
    }
    return seen;
}

TEST(RealMazes, TenMazesOfTheGame) {
    EXPECT_EQ(real_mazes().size(), 10u);
}

TEST(RealMazes, PlayedMazesHaveEveryItemWithinReachPastNoOtherItem) {
    const auto mazes = real_mazes();
    ASSERT_GE(mazes.size(), 7u);
    std::set<Maze> distinct;
    for (int m = 0; m < 7; ++m) {
        SCOPED_TRACE("maze " + std::to_string(m));
        const Maze& maze = mazes[m];
        distinct.insert(maze);
        EXPECT_EQ(maze[0 * 6 + 5], 0) << "the start cell (0, 5) is free";
        const auto seen = reachable(maze);
        int walls = 0;
        for (int value = 1; value <= 4; ++value) {
            int found = 0;
            for (int cell = 0; cell < 60; ++cell)
                if (maze[cell] == value) {
                    ++found;
                    EXPECT_TRUE(seen[cell])
                        << "value " << value << " at column " << cell / 6 << ", row " << cell % 6;
                }
            EXPECT_GE(found, 1) << "value " << value;
        }
        for (int cell = 0; cell < 60; ++cell) {
            EXPECT_TRUE(maze[cell] < 5 || maze[cell] == 9)
                << "column " << cell / 6 << ", row " << cell % 6;
            walls += maze[cell] == 9;
        }
        EXPECT_GE(walls, 10) << "a real little maze has walls";
    }
    EXPECT_EQ(distinct.size(), 7u) << "every played maze is different";
}

TEST(MazeFile, ReadsCommentsBlankSeparatorsAndAnyLineEnd) {
    std::string maze;
    for (int c = 0; c < 10; ++c) maze += "1 2,3 4 0 " + std::to_string(c) + " tail\n";
    const std::string text = "/ a comment\n\n" + maze + "\n" + maze + "anything\n";
    std::string crlf;
    for (char ch : text) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    for (const auto& file : {text, crlf}) {
        const auto mazes = datac::parse_maze_file(file, "m.txt").mazes;
        ASSERT_EQ(mazes.size(), 2u);
        EXPECT_EQ(mazes[1][9 * 6 + 5], 9); // column 9, bottom row
        EXPECT_EQ(mazes[0][4 * 6 + 2], 3);
    }
}

TEST(MazeFile, RefusesFaultsAtTheirLine) {
    const std::string good = "0 0 0 0 0 0\n";
    std::string ten;
    for (int i = 0; i < 10; ++i) ten += good;
    std::string eleven_mazes;
    for (int i = 0; i < 11; ++i) eleven_mazes += ten + "\n";
    struct Case {
        const char* what;
        std::string text;
        int line;
    } cases[] = {
        {"letter in the third maze line after a comment",
         "/ c\n" + good + good + "0 0 x 0 0 0\n" + ten, 4},
        {"comment among the maze lines", good + "/ no\n" + ten, 2},
        {"indented line", good + " 0 0 0 0 0 0\n" + ten, 2},
        {"short line", good + "0 0 0\n" + ten, 2},
        {"file ends inside a maze", good + good, 2},
        {"eleven mazes", eleven_mazes, 111},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            datac::parse_maze_file(c.text, "m.txt");
            ADD_FAILURE() << "accepted";
        } catch (const datac::SourceError& e) {
            EXPECT_EQ(e.line(), c.line) << e.what();
        }
    }
}

} // namespace
