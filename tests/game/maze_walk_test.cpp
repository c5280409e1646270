// Scripted headless levels of the real game on the fixture maze: the
// warnings, refusals, the walk's frames and discarded keys, and the win.
#include "walk_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace {

using namespace walk_fixture;
namespace fs = std::filesystem;

constexpr long epoch = 1000000; // fixed, so both runs of a test draw alike
constexpr long move_ms = 1000;  // a move of 8 paced steps takes at most 880 ms
constexpr long settle_ms = 300;
constexpr long thinking_ms = 12000; // the first stage's opening scene lasts at most 10.2 s
constexpr int milk = 5, can = 3;

Shot load(const fs::path& dir, const std::string& name) {
    Shot shot;
    EXPECT_TRUE(read_shot(dir / name, shot)) << name;
    if (shot.pixels.empty()) shot = Shot{320, 200, std::vector<std::uint8_t>(320 * 200, 0)};
    return shot;
}

std::uint8_t cell_centre(const Shot& s, int col, int row) {
    return s.at(col * 32 + 16, row * 32 + 16);
}

// The bubble's grey box with its black border, and the picture in its box.
bool bubble_up(const Shot& s) {
    return s.at(102, 78) == 7 && s.at(100, 76) == 0 && s.at(219, 123) == 0;
}
std::uint8_t bubble_picture(const Shot& s) {
    return s.at(124, 100);
}

// Kitty on cell (col, row), to the pixel: her frame's colour from the inner
// edge of her transparent ring on each side, the floor in the ring.
bool kitty_at(const Shot& s, int col, int row, int frame_slot) {
    const std::uint8_t kitty = bank_colour(frame_slot);
    const int x = col * 32, y = row * 32, in = kitty_border, out = kitty_border - 1;
    return cell_centre(s, col, row) == kitty && s.at(x + in, y + 16) == kitty &&
           s.at(x + out, y + 16) != kitty && s.at(x + 31 - in, y + 16) == kitty &&
           s.at(x + 31 - out, y + 16) != kitty && s.at(x + 16, y + in) == kitty &&
           s.at(x + 16, y + out) != kitty && s.at(x + 16, y + 31 - in) == kitty &&
           s.at(x + 16, y + 31 - out) != kitty;
}

// Keys that bring the game to the first level's wish bubble.
Script to_first_level() {
    Script s;
    s.wait(100).key("Space").wait(100).key("Enter").wait(thinking_ms);
    return s;
}

class MazeWalk : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::path(KITTY_TEST_BINARY_DIR) /
              ("walk_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        make_directory(dir);
    }
    int run(const Script& s) { return run_game(dir, s.text, epoch, s.now_ms + 5000); }

    // The first level as drawn: the slot of the milk and the art set's floor.
    struct Layout {
        int target = 0;
        std::uint8_t floor = 0;
    };
    Layout first_level() {
        Script s = to_first_level();
        const std::string wish = s.shot();
        s.key("Esc").wait(settle_ms);
        const std::string after = s.shot();
        s.key("Esc").wait(settle_ms);
        EXPECT_EQ(run(s), 0) << "Esc in a level ends the program with 0";
        const Shot w = load(dir, wish), a = load(dir, after);
        EXPECT_TRUE(bubble_up(w));
        EXPECT_EQ(bubble_picture(w), item_colour(milk)) << "the wish shows the wanted item";
        EXPECT_FALSE(bubble_up(a)) << "Esc only closed the bubble";
        EXPECT_TRUE(kitty_at(a, 0, 5, 18));
        Layout layout;
        layout.floor = cell_centre(a, 5, 1);
        EXPECT_GE(layout.floor, background_colour(0));
        EXPECT_LE(layout.floor, background_colour(6));
        for (int k = 1; k <= 4; ++k) {
            const std::uint8_t c = cell_centre(a, 2 * k, 5);
            EXPECT_GE(c, item_colour(0));
            EXPECT_LE(c, item_colour(11));
            if (c == item_colour(milk)) {
                EXPECT_EQ(layout.target, 0) << "milk in two slots";
                layout.target = k;
            }
        }
        EXPECT_NE(layout.target, 0) << "no milk in the maze";
        return layout;
    }

    fs::path dir;
};

TEST_F(MazeWalk, DrawsTheLevelAndEscEndsTheProgram) {
    const Layout layout = first_level();
    // The drawn maze: walls over the floor, bottom 8 lines colour 0.
    Script s = to_first_level();
    s.key("Space").wait(settle_ms);
    const std::string name = s.shot();
    s.key("Esc").wait(settle_ms);
    ASSERT_EQ(run(s), 0);
    const Shot a = load(dir, name);
    const std::uint8_t wall =
        static_cast<std::uint8_t>(layout.floor - background_colour(0) + wall_colour(0));
    EXPECT_EQ(a.at(1, 128), wall);                  // (0, 4): checkerboard wall
    EXPECT_EQ(a.at(0, 130), layout.floor);          // its holes show the floor
    EXPECT_EQ(a.at(32 + 3, 96 + 2), wall);          // (1, 3)
    EXPECT_EQ(a.at(64 + 1, 160 + 1), layout.floor); // an item's clear ring
    for (int x = 0; x < 320; x += 7) EXPECT_EQ(a.at(x, 195), 0);
}

TEST_F(MazeWalk, WarningsComeOnceAndRefusedMovesChangeNothing) {
    Script s = to_first_level();
    s.key("Space").wait(settle_ms);
    const std::string rest = s.shot();
    s.key("Left").wait(settle_ms);
    const std::string edge = s.shot();
    s.key("Right").wait(settle_ms); // no character: the bubble stays
    const std::string arrow = s.shot();
    s.key("Space").wait(settle_ms);
    const std::string closed = s.shot();
    std::vector<std::string> silent;
    for (const char* k : {"Left", "Down"}) {
        s.key(k).wait(settle_ms);
        silent.push_back(s.shot());
    }
    s.key("Up").wait(settle_ms);
    const std::string wall = s.shot();
    s.key("Space").wait(settle_ms);
    s.key("Up").wait(settle_ms);
    silent.push_back(s.shot());
    // Into the wall at (0, 4) from (1, 4): another direction, still silent.
    s.key("Right").wait(move_ms).key("Up").wait(move_ms).key("Left").wait(settle_ms);
    const std::string still_warned = s.shot();
    s.key("Esc").wait(settle_ms);
    ASSERT_EQ(run(s), 0);

    const Shot base = load(dir, rest);
    ASSERT_TRUE(kitty_at(base, 0, 5, 18));
    const Shot e = load(dir, edge), w = load(dir, wall);
    EXPECT_TRUE(bubble_up(e));
    EXPECT_EQ(bubble_picture(e), bank_colour(12));
    EXPECT_TRUE(bubble_up(w));
    EXPECT_EQ(bubble_picture(w), bank_colour(12));
    int ink = 0;
    for (int y = 84; y < 116; ++y)
        for (int x = 148; x < 212; ++x) ink += e.at(x, y) == 14;
    EXPECT_GT(ink, 40) << "the warning's text in colour 14";
    EXPECT_TRUE(load(dir, arrow) == e) << "an arrow key left the bubble up";
    EXPECT_TRUE(load(dir, closed) == base) << "the bubble put back every pixel";
    for (const std::string& name : silent)
        EXPECT_TRUE(load(dir, name) == base) << name << ": a refused move left a trace";
    const Shot last = load(dir, still_warned);
    EXPECT_FALSE(bubble_up(last));
    EXPECT_TRUE(kitty_at(last, 1, 4, 26)) << "Kitty keeps her last frame after a refused move";
}

// Each edge is refused with the edge warning, not taken for a wall or walked
// off. Past the top and the right edge the next cell in the grid's order
// lies in another column (the previous one's bottom row) or outside the
// grid, so a bound one cell too wide would read a free cell or a byte of
// the level's texts there.
TEST_F(MazeWalk, EveryEdgeIsRefusedWithTheEdgeWarning) {
    struct Edge {
        const char* name;
        std::vector<std::string> route; // from the start, each move taken
        const char* key;                // then refused
    };
    const std::vector<std::string> to_corridor = {"Right", "Up"}; // (1, 4)
    std::vector<std::string> to_top = to_corridor, to_right = to_corridor;
    for (const char* k : {"Right", "Up", "Up", "Up", "Up"}) to_top.push_back(k); // (2, 0)
    for (int c = 1; c < 9; ++c) to_right.push_back("Right");                     // (9, 4)
    const Edge edges[] = {{"left", {}, "Left"},
                          {"bottom", {}, "Down"},
                          {"top", to_top, "Up"},
                          {"right", to_right, "Right"}};

    const auto bubble_box = [](const Shot& s) {
        std::vector<std::uint8_t> box;
        for (int y = 76; y <= 123; ++y)
            for (int x = 100; x <= 219; ++x) box.push_back(s.at(x, y));
        return box;
    };
    std::optional<std::vector<std::uint8_t>> left_warning;
    for (const Edge& e : edges) {
        Script s = to_first_level();
        s.key("Space").wait(settle_ms);
        for (const std::string& k : e.route) s.key(k).wait(move_ms);
        const std::string before = s.shot();
        s.key(e.key).wait(settle_ms);
        const std::string warned = s.shot();
        s.key("Space").wait(settle_ms);
        const std::string closed = s.shot();
        s.key("Esc").wait(settle_ms);
        ASSERT_EQ(run(s), 0) << e.name;

        const Shot w = load(dir, warned);
        ASSERT_TRUE(bubble_up(w)) << e.name << ": no warning";
        EXPECT_EQ(bubble_picture(w), bank_colour(12)) << e.name;
        if (!left_warning) left_warning = bubble_box(w);
        EXPECT_TRUE(bubble_box(w) == *left_warning) << e.name << ": not the edge warning";
        EXPECT_TRUE(load(dir, closed) == load(dir, before)) << e.name << ": Kitty moved";
    }
}

// Values 5 to 8 name no object and no wall: those cells are floor, drawn
// and walked as 0 is.
TEST_F(MazeWalk, ValuesFiveToEightAreFloor) {
    const Layout layout = first_level();
    Script s = to_first_level();
    s.key("Space").wait(settle_ms);
    const std::string drawn = s.shot();
    for (const char* k : {"Right", "Up", "Right", "Up", "Up"}) s.key(k).wait(move_ms); // onto the 8
    const std::string on_eight = s.shot();
    s.key("Up").wait(move_ms); // onto the 5
    const std::string on_five = s.shot();
    s.key("Esc").wait(settle_ms);
    ASSERT_EQ(run(s), 0);

    const Shot d = load(dir, drawn);
    EXPECT_EQ(cell_centre(d, 2, 1), layout.floor);
    EXPECT_EQ(cell_centre(d, 2, 2), layout.floor);
    for (const auto& [name, row] : {std::pair{on_eight, 2}, {on_five, 1}}) {
        const Shot on = load(dir, name);
        EXPECT_FALSE(bubble_up(on)) << "row " << row;
        EXPECT_TRUE(kitty_at(on, 2, row, 26)) << "row " << row;
    }
}

// Of the keys typed while Kitty stands still, only the last one read in a
// pass acts: Up alone meets the wall above the start (a warning), Right
// alone walks one cell.
TEST_F(MazeWalk, OnlyTheLastKeyOfAPassActs) {
    for (const bool right_last : {true, false}) {
        SCOPED_TRACE(right_last ? "Up Right" : "Right Up");
        Script s = to_first_level();
        s.key("Space").wait(settle_ms);
        s.key(right_last ? "Up" : "Right").key(right_last ? "Right" : "Up").wait(move_ms);
        const std::string after = s.shot();
        s.key("Esc").wait(settle_ms).key("Esc").wait(settle_ms);
        ASSERT_EQ(run(s), 0);
        const Shot a = load(dir, after);
        EXPECT_EQ(bubble_up(a), !right_last) << "the wall warning";
        EXPECT_TRUE(kitty_at(a, right_last ? 1 : 0, 5, 18));
    }
}

TEST_F(MazeWalk, AMoveDrawsEightFramesAndDiscardsKeysTyped) {
    Script s = to_first_level();
    s.key("Space").wait(settle_ms);
    s.key("Right");
    std::vector<std::string> steps;
    for (int i = 0; i < 9; ++i) {
        s.wait(50);
        steps.push_back(s.shot());
        if (i == 2) s.key("Right"); // typed while walking
        if (i == 4) s.key("Esc");
    }
    s.wait(move_ms);
    const std::string after = s.shot();
    s.key("Esc").wait(settle_ms);
    ASSERT_EQ(run(s), 0);

    const Shot a = load(dir, after);
    EXPECT_TRUE(kitty_at(a, 1, 5, 18)) << "one cell on, on the first frame";
    EXPECT_NE(cell_centre(a, 2, 5), bank_colour(18)) << "the key typed while walking moved her";
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(a.at(x, 160 + y), a.at(160 + x, 32 + y))
                << "the floor is back where she stood";

    int moving = 0;
    for (const std::string& name : steps) {
        const Shot shot = load(dir, name);
        int left = -1;
        for (int x = 0; x < 64 && left < 0; ++x)
            if (shot.at(x, 176) >= bank_colour(18) && shot.at(x, 176) <= bank_colour(21))
                left = x - kitty_border;
        ASSERT_GE(left, 0) << name;
        ASSERT_EQ(left % 4, 0) << name << ": steps are 4 pixels";
        EXPECT_EQ(shot.at(left + kitty_border, 176), bank_colour(18 + (left / 4) % 4))
            << name << " at x " << left;
        for (int x = 0; x < left; ++x)
            ASSERT_EQ(shot.at(x, 176), a.at(x, 176)) << name << ": floor not restored at x " << x;
        moving += left > 0 && left < 32;
    }
    EXPECT_GE(moving, 3) << "in-between frames seen";
}

TEST_F(MazeWalk, StillWalksAfterHoursOfMachineTime) {
    // Past 2 h 8 min 50 s a product of ticks overflowed once and the clock
    // stood still; the walk is paced by that clock.
    for (const long idle_ms : {7800000L, 68400000L}) { // 2 h 10 min, 19 h
        Script s = to_first_level();
        s.key("Space").wait(idle_ms).key("Right").wait(move_ms);
        const std::string after = s.shot();
        s.key("Esc").wait(settle_ms);
        ASSERT_EQ(run(s), 0) << idle_ms;
        EXPECT_TRUE(kitty_at(load(dir, after), 1, 5, 18)) << idle_ms << " ms: one cell on";
    }
}

TEST_F(MazeWalk, WrongObjectsCountOnceUntilAnotherIsCounted) {
    const Layout layout = first_level();
    ASSERT_NE(layout.target, 0);
    int wrong[2], n = 0;
    for (int k = 1; k <= 4 && n < 2; ++k)
        if (k != layout.target) wrong[n++] = k;

    Script s = to_first_level();
    s.key("Space").wait(settle_ms);
    s.key("Right").wait(move_ms).key("Up").wait(move_ms); // into the corridor at (1, 4)
    int col = 1;
    const auto go_down_at = [&](int k) {
        s.key("Up").wait(col == 1 ? settle_ms : move_ms); // from row 5, or refused at (1, 4)'s wall
        while (col < 2 * k) s.key("Right").wait(move_ms), ++col;
        while (col > 2 * k) s.key("Left").wait(move_ms), --col;
        s.key("Down").wait(move_ms);
    };
    // The first Up from the corridor hits (1, 3): the wall warning, closed at once.
    s.key("Up").wait(settle_ms).key("Space").wait(settle_ms);
    go_down_at(wrong[0]);
    const std::string first = s.shot();
    s.key("Space").wait(settle_ms);
    const std::string stayed = s.shot();
    s.key("Up").wait(move_ms).key("Down").wait(move_ms);
    const std::string back = s.shot();
    go_down_at(wrong[1]);
    const std::string second = s.shot();
    s.key("Space").wait(settle_ms);
    go_down_at(wrong[0]);
    const std::string again = s.shot();
    s.key("Space").wait(settle_ms);
    s.key("Esc").wait(settle_ms);
    ASSERT_EQ(run(s), 0);

    const Shot f = load(dir, first);
    EXPECT_TRUE(bubble_up(f)) << "the first wrong object is refused";
    EXPECT_EQ(bubble_picture(f), bank_colour(11));
    const Shot st = load(dir, stayed);
    EXPECT_FALSE(bubble_up(st)) << "standing on it counts no more";
    EXPECT_TRUE(kitty_at(st, 2 * wrong[0], 5, 22));
    EXPECT_TRUE(load(dir, back) == st) << "off and straight back: no refusal";
    EXPECT_TRUE(bubble_up(load(dir, second))) << "another wrong object is refused";
    EXPECT_TRUE(bubble_up(load(dir, again))) << "after another, the first counts again";
}

TEST_F(MazeWalk, TheWinGrowsThePictureOnTime) {
    const Layout layout = first_level();
    ASSERT_NE(layout.target, 0);
    Script s = to_first_level();
    s.key("Space").wait(settle_ms);
    s.key("Right").wait(move_ms).key("Up").wait(move_ms);
    for (int col = 1; col < 2 * layout.target; ++col) s.key("Right").wait(move_ms);
    s.key("Down").wait(move_ms);
    const std::string thanks = s.shot();
    s.key("Space"); // the thanks bubble closes at this moment
    const long closed_ms = s.now_ms;
    struct At {
        long after_ms;
        std::string name;
    };
    // Five waits of one to two ticks (275 to 550 ms), 200 ms, then 1000 ms.
    std::vector<At> at;
    for (long t : {30L, 460L, 760L, 1470L, 1760L}) {
        s.wait(t - (s.now_ms - closed_ms));
        at.push_back({t, s.shot()});
    }
    s.key("Esc").wait(settle_ms).key("Esc").wait(settle_ms);
    ASSERT_EQ(run(s), 0);

    const Shot t = load(dir, thanks);
    EXPECT_TRUE(bubble_up(t));
    EXPECT_EQ(bubble_picture(t), bank_colour(13));

    // Within the first wait (at least a tick) the picture stands at 1x.
    const Shot first = load(dir, at[0].name);
    EXPECT_EQ(first.at(160, 100), bank_colour(12)) << "the warning picture at 1x";
    EXPECT_NE(first.at(143, 100), bank_colour(12)) << "no larger than 1x";
    EXPECT_NE(first.at(176, 100), bank_colour(12)) << "no larger than 1x";

    // By 460 ms the fifth growth has come (four waits take at most 440 ms)
    // and the thanks picture has not (five and the pause take at least 475).
    const Shot growing = load(dir, at[1].name);
    for (const auto& [x, y] : {std::pair{160, 100}, {80, 20}, {239, 179}})
        EXPECT_EQ(growing.at(x, y), bank_colour(12))
            << "the warning picture at 5x, " << x << "," << y;
    for (std::uint8_t p : growing.pixels)
        ASSERT_NE(p, bank_colour(13)) << "the thanks picture came before 475 ms";

    const Shot large = load(dir, at[2].name);
    for (const auto& [x, y] : {std::pair{80, 20}, {239, 179}, {160, 100}, {80, 179}})
        EXPECT_EQ(large.at(x, y), bank_colour(13)) << x << "," << y;
    EXPECT_NE(large.at(79, 100), bank_colour(13));
    EXPECT_NE(large.at(240, 100), bank_colour(13));
    EXPECT_TRUE(load(dir, at[3].name) == large) << "held for a second";

    const Shot next = load(dir, at[4].name);
    EXPECT_TRUE(bubble_up(next)) << "the next level's wish";
    EXPECT_EQ(bubble_picture(next), item_colour(can));
    EXPECT_TRUE(kitty_at(next, 0, 5, 18));
}

} // namespace

namespace {

// All nine levels in a row. Each run replays the levels solved so far and
// looks at the next one: its wish names the wanted item, its cells show
// where that item lies. The waits between stages leave room for the scenes;
// a Space there closes either a scene or the wish, and a Space while Kitty
// stands still does nothing.
TEST_F(MazeWalk, AllNineLevelsPlayInOrderWithConsecutiveArtSets) {
    constexpr std::array<int, 9> wanted = {milk, can, 2, 6, 9, 0, 10, 1, 8};
    constexpr long scene_room_ms = 20000;
    const auto open_level = [&](Script& s, int level, std::string& shot_a, std::string& shot_b) {
        if (level % 3 == 0) {
            s.wait(scene_room_ms);
            shot_a = s.shot();
            s.key("Space").wait(scene_room_ms);
        } else {
            s.wait(2500);
        }
        shot_b = s.shot();
        s.key("Space").wait(settle_ms);
    };
    Script solved;
    solved.wait(100).key("Space").wait(100).key("Enter");
    std::vector<int> sets;
    for (int level = 0; level < 9; ++level) {
        SCOPED_TRACE(::testing::Message() << "level " << level);
        Script s = solved;
        std::string a, b;
        open_level(s, level, a, b);
        const std::string maze = s.shot();
        s.key("Esc").wait(settle_ms);
        ASSERT_EQ(run(s), 0);
        Shot wish = load(dir, b);
        if (!bubble_up(wish) && !a.empty()) wish = load(dir, a);
        ASSERT_TRUE(bubble_up(wish));
        EXPECT_EQ(bubble_picture(wish), item_colour(wanted[level]));
        const Shot m = load(dir, maze);
        sets.push_back(cell_centre(m, 5, 1) - background_colour(0));
        int target = 0;
        for (int k = 1; k <= 4; ++k)
            if (cell_centre(m, 2 * k, 5) == item_colour(wanted[level])) target = k;
        ASSERT_NE(target, 0);

        std::string unused_a, unused_b;
        open_level(solved, level, unused_a, unused_b);
        solved.key("Right").wait(move_ms).key("Up").wait(move_ms);
        for (int col = 1; col < 2 * target; ++col) solved.key("Right").wait(move_ms);
        solved.key("Down").wait(move_ms).key("Space"); // closes the thanks
    }
    for (std::size_t i = 1; i < sets.size(); ++i)
        EXPECT_EQ(sets[i], (sets[i - 1] + 1) % 7) << "art set of level " << i;

    // After the ninth level: the closing scenes, the menu again, and q.
    solved.wait(scene_room_ms).key("Space").wait(scene_room_ms).key("Space").wait(scene_room_ms);
    solved.key("q").wait(settle_ms);
    EXPECT_EQ(run(solved), 0);
    EXPECT_LT(solved.now_ms, 300000);
}

} // namespace
