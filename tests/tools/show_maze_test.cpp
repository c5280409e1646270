// tools/show-maze N shows maze N as a level draws it: two mazes shot at the
// same epoch share the level's art and items, so a cell looks the same in
// both shots exactly where the two mazes hold the same value.
#include "fixture.h"
#include "run_program.h"
#include "tools/datac/maze_file.h"
#include "tools/datac/source_error.h"

#include <gtest/gtest.h>

namespace {

const std::string build_dir = std::string(KITTY_RUN_DIR) + "/..";
const std::string show_maze = std::string(KITTY_TEST_SOURCE_DIR) + "/../tools/show-maze";

kitty_test::ProgramRun show(const std::string& args) {
    return kitty_test::run_program("NO_BUILD=1 BUILD=" + build_dir + " sh " + show_maze + " " +
                                   args);
}

bool same_cell(const kitty_test::Shot& a, const kitty_test::Shot& b, int c, int r) {
    for (int y = r * 32; y < r * 32 + 32; ++y)
        for (int x = c * 32; x < c * 32 + 32; ++x)
            if (a.at(x, y) != b.at(x, y)) return false;
    return true;
}

TEST(ShowMaze, ShotsDrawTheirMaze) {
    const auto dir = fixture::fresh_dir("show-maze");
    const std::string maze_path = fixture::real_data_dir + "/maze.txt";
    const auto mazes = datac::parse_maze_file(datac::read_text_file(maze_path), maze_path).mazes;
    const int first = 3, second = 8;
    kitty_test::Shot shots[2];
    for (int i = 0; i < 2; ++i) {
        const std::string png = (dir / ("maze" + std::to_string(i) + ".png")).string();
        const auto run = show(std::to_string(i ? second : first) + " " + png);
        ASSERT_EQ(run.exit_code, 0) << run.output << run.errors;
        shots[i] = kitty_test::read_shot(png);
        ASSERT_EQ(shots[i].width, 320) << png;
    }
    int differing = 0;
    for (int c = 0; c < 10; ++c)
        for (int r = 0; r < 6; ++r) {
            if (c == 0 && r == 5) continue; // Kitty stands there in both
            const auto at = static_cast<std::size_t>(c * 6 + r);
            const bool same_value = mazes[first][at] == mazes[second][at];
            differing += !same_value;
            EXPECT_EQ(same_cell(shots[0], shots[1], c, r), same_value)
                << "column " << c << ", row " << r;
        }
    EXPECT_GT(differing, 10);

    const auto none = show("10 " + (dir / "none.png").string());
    EXPECT_NE(none.exit_code, 0);
    EXPECT_NE((none.output + none.errors).find("there is no maze 10"), std::string::npos)
        << none.output << none.errors;
}

} // namespace
