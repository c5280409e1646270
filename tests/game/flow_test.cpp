// Headless runs of the real game: the start-up's fatal messages and key wait,
// the title key, the menu's keys and the display set up for a game.
#include "run_program.h"
#include "walk_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

constexpr std::uint8_t title_colour = 3;
constexpr std::uint8_t menu_colour = 4;

// Every file the game reads, and the two pictures, in a directory of the test's own.
fs::path fixture(const std::string& name) {
    const fs::path dir = fs::path(KITTY_TEST_BINARY_DIR) / "flow_fixture" / name;
    walk_fixture::make_directory(dir);
    walk_fixture::write_plain_pcx(dir / "cattitle.pcx", title_colour);
    walk_fixture::write_plain_pcx(dir / "catmenu.pcx", menu_colour);
    return dir;
}

kitty_test::ProgramRun run_game(const fs::path& dir, const std::string& script) {
    return kitty_test::run_program(std::string(KITTY_RUN_DIR) + "/game",
                                   {{"VPC_HOST", "headless"},
                                    {"VPC_FM", "none"},
                                    {"VPC_SCRIPT", script},
                                    {"VPC_SHOT", "exit.png"},
                                    {"VPC_LIMIT_MS", "5000"}},
                                   dir.string());
}

bool all_colour(const kitty_test::Shot& shot, std::uint8_t colour) {
    return shot.width == 320 && shot.height == 200 &&
           std::all_of(shot.pixels.begin(), shot.pixels.end(),
                       [&](std::uint8_t p) { return p == colour; });
}

TEST(GameFlow, QAtTheFirstMenuEndsAtOnceInTextMode) {
    for (const char* key : {"q", "Q"}) {
        const fs::path dir = fixture(std::string("quit_") + (key[0] == 'q' ? "small" : "capital"));
        // No key follows q: a key wait would run into the time limit.
        const auto run = run_game(dir, std::string("+300 Space +300 ") + key);
        EXPECT_EQ(run.exit_code, 0) << key;
        EXPECT_EQ(run.output, "") << key;
        EXPECT_EQ(kitty_test::read_shot((dir / "exit.png").string()).width, 640) << key;
    }
}

TEST(GameFlow, AMissingOrFaultyStartUpFileStopsBeforeTheTitleAfterOneKey) {
    struct Case {
        const char* file;
        const char* replacement; // nullptr: the file is missing
        const char* message;
    };
    const Case cases[] = {
        {"maze.txt", nullptr, "Error: No such file or directory"},
        {"game.pal", nullptr, "game.pal, Error : No such file or directory"},
        {"gblock01.grp", nullptr, "gblock01.grp : Error : No such file or directory"},
        {"gblock02.grp", nullptr, "gblock02.grp : Error : No such file or directory"},
        {"maze.txt", "// one comment\r\n0 0 0 0 0 0\r\n1 1 1 1 1 1\r\n2 2 x 2 2 2\r\n",
         "Error in maze.txt line 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const fs::path dir = fixture(std::string(c.replacement ? "bad_" : "missing_") + c.file);
        fs::remove(dir / c.file);
        if (c.replacement) std::ofstream(dir / c.file, std::ios::binary) << c.replacement;
        // Half a second in, the message is on the text screen and the game
        // waits; the one key then ends it.
        const auto run = run_game(dir, "+500 shot:waiting.png +100 Space");
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.output, std::string(c.message) + "\n");
        const auto waiting = kitty_test::read_shot((dir / "waiting.png").string());
        ASSERT_EQ(waiting.width, 640); // still text mode: no title picture
        EXPECT_EQ(kitty_test::shot_text(waiting)[0], c.message);
        EXPECT_EQ(kitty_test::shot_text(kitty_test::read_shot((dir / "exit.png").string()))[0], "");
    }
}

TEST(GameFlow, TheTitleKeyIsConsumedAndOtherMenuKeysDoNothing) {
    const fs::path dir = fixture("menu_keys");
    // Enter ends the title wait; if it reached the menu a game would start.
    const auto run = run_game(dir, "+300 shot:title.png Enter +300 shot:menu.png "
                                   "x Space Esc Up Down Left Right F1 Backspace Tab 1 "
                                   "+300 shot:still_menu.png Q");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(all_colour(kitty_test::read_shot((dir / "title.png").string()), title_colour));
    EXPECT_TRUE(all_colour(kitty_test::read_shot((dir / "menu.png").string()), menu_colour));
    EXPECT_TRUE(all_colour(kitty_test::read_shot((dir / "still_menu.png").string()), menu_colour));
}

TEST(GameFlow, EnterSetsUpTheGameDisplayWithColourOneBlack) {
    const fs::path dir = fixture("enter");
    run_game(dir, "+300 Space +300 Enter +300 shot:game.png");
    const auto game = kitty_test::read_shot((dir / "game.png").string());
    ASSERT_EQ(game.width, 320);
    ASSERT_EQ(game.palette.size(), 768u);
    std::ifstream pal(dir / "game.pal", std::ios::binary);
    std::vector<char> file(768);
    pal.read(file.data(), 768);
    for (int i = 0; i < 768; ++i) {
        // The machine widens the 6-bit levels to 8 bits for the shot.
        const int level6 = i / 3 == 1 ? 0 : static_cast<std::uint8_t>(file[i]);
        ASSERT_EQ(game.palette[i], level6 << 2 | level6 >> 4) << "entry " << i / 3;
    }
    EXPECT_NE(file[3] | file[4] | file[5], 0); // the file's entry 1 is not black
    EXPECT_FALSE(all_colour(game, menu_colour));
}

} // namespace
