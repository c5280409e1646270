// Data the game would take but play wrongly stops the build, at the line to
// mend: short maze files, mazes that force a mistake or cannot be won,
// pictures that lie about their maze, scores whose channels end early, start
// a channel out of step or fall silent before the others.
#include "fixture.h"
#include "tools/datac/compiler.h"
#include "tools/datac/maze_file.h"
#include "tools/datac/maze_rules.h"
#include "tools/datac/score_file.h"
#include "tools/datac/source_error.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Picture = std::array<std::string, 6>; // rows top to bottom, as the comments draw them

const Picture open_field = {"1........2", "..........", "...##.....",
                            "..........", "....4.....", "S........3"};

// A maze block: a title, its picture unless left out, its ten column lines
// (digits from the picture: "." and "S" 0, "#" 9) and a blank separator.
// With a picture a block is 18 lines, so maze m of maze_file() starts on
// line 10 + 18 m and its picture on line 4 + 18 m.
std::string block(const Picture& picture, bool drawn = true, const Picture* digits = nullptr) {
    const Picture& from = digits ? *digits : picture;
    std::string text = "/ a maze\n";
    if (drawn)
        for (const auto& row : picture) text += "/   " + row + "\n";
    for (int c = 0; c < 10; ++c) {
        for (int r = 0; r < 6; ++r) {
            const char ch = from[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            if (r) text += ' ';
            text += ch == '.' || ch == 'S' ? '0' : ch == '#' ? '9' : ch;
        }
        text += '\n';
    }
    return text + "\n";
}

std::string maze_file(const std::vector<std::string>& blocks) {
    std::string text = "/ test mazes\n\n";
    for (const auto& b : blocks) text += b;
    return text;
}

// Seven open fields with maze `at` replaced by `odd`.
std::string seven_with(int at, const std::string& odd) {
    std::vector<std::string> blocks(7, block(open_field));
    blocks[static_cast<std::size_t>(at)] = odd;
    return maze_file(blocks);
}

void check_mazes(const std::string& text) {
    datac::check_maze_rules(datac::parse_maze_file(text, "maze.txt"), text, "maze.txt");
}

std::string refusal(void (*check)(const std::string&), const std::string& text) {
    try {
        check(text);
    } catch (const datac::SourceError& e) {
        return e.what();
    }
    return "accepted";
}

TEST(MazeRules, RefusesUnfitMazesAtTheLineToMend) {
    const Picture behind_item = {"1........2", "..........", "..........",
                                 "..........", ".........4", "S.......#3"};
    const Picture walled_in = {"1.......#2", ".........#", "...##.....",
                               "..........", "....4.....", "S........3"};
    const Picture no_four = {"1........2", "..........", "...##.....",
                             "..........", "..........", "S........3"};
    const Picture start_in_wall = {"1........2", "..........", "...##.....",
                                   "..........", "....4.....", "#........3"};
    const Picture misdrawn = {"1........2", "..........", "...#......",
                              "..........", "....4.....", "S........3"};
    const auto ends = [](std::string text, const std::string& end) {
        std::string out;
        for (char ch : text) out += ch == '\n' ? end : std::string(1, ch);
        return out;
    };
    const std::string misdrawn_file = seven_with(4, block(misdrawn, true, &open_field));
    const std::string misdrawn_message =
        "maze.txt:78: maze 4, column 4, row 2: the picture has '.', the maze's digits give '#' "
        "(the row reads ...##.....)";
    std::string five_rows = block(open_field);
    five_rows.erase(five_rows.find("/   .........."), 15); // its second row
    const struct {
        const char* what;
        std::string text;
        std::string message;
    } cases[] = {
        {"six mazes", maze_file(std::vector<std::string>(6, block(open_field))),
         "maze.txt:110: the file has 6 mazes; the levels draw theirs from the first 7"},
        {"an item behind another", seven_with(2, block(behind_item)),
         "maze.txt:55: maze 2, column 9, row 5: Kitty cannot reach item 3 from her start "
         "without crossing a wall or another item"},
        {"an item walled in", seven_with(3, block(walled_in)),
         "maze.txt:73: maze 3, column 9, row 0: Kitty cannot reach item 2 from her start "
         "without crossing a wall or another item"},
        {"an item missing", seven_with(1, block(no_four)),
         "maze.txt:28: maze 1 has no item 4: a level that wants it could only be left with Esc"},
        {"a wall at the start", seven_with(0, block(start_in_wall)),
         "maze.txt:10: maze 0, column 0, row 5: Kitty's start holds 9; it must be free floor (0)"},
        {"a picture unlike its digits", misdrawn_file, misdrawn_message},
        {"the same with CR LF line ends", ends(misdrawn_file, "\r\n"), misdrawn_message},
        {"the same with zero bytes ending lines", ends(misdrawn_file, std::string(1, '\0')),
         misdrawn_message},
        {"a picture of five rows", seven_with(5, five_rows),
         "maze.txt:94: maze 5's picture has 5 rows; it needs 6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(refusal(check_mazes, c.text), c.message);
    }
}

TEST(MazeRules, TakesSparesUndrawnMazesAndFloorOfNoRole) {
    // Item 3 only through a cell of value 5, which the walk treats as floor.
    const Picture through_five = {"1........2", "..........", "...##.....",
                                  "..........", "....4....5", "S.......#3"};
    const Picture spare_walled = {"1.......#2", ".........#", "..........",
                                  "..........", "....4.....", "S........3"};
    std::vector<std::string> blocks(7, block(open_field));
    blocks[1] = block(open_field, false);
    blocks[2] = block(through_five);
    blocks.push_back(block(spare_walled)); // maze 7 is never played
    EXPECT_EQ(refusal(check_mazes, maze_file(blocks)), "accepted");
    EXPECT_EQ(datac::maze_picture(datac::parse_maze_file(maze_file(blocks), "m").mazes[2])[4],
              "....4....5");
}

void check_score(const std::string& text) {
    datac::check_score_file(text, "s.txt", "s.txt");
}

TEST(ScoreRules, RefusesScoresThatWouldPlayWrongly) {
    const std::string end_mark =
        "s.txt:2: this note compiles to the end mark (note 84 for 109 steps), so its channel "
        "would end here; give it another duration";
    const struct {
        const char* what;
        std::string text;
        std::string message;
    } cases[] = {
        {"a channel shorter than the longest", "%C0\nC0 8\nR 8\n%C1\n%I2\nC0 12\n",
         "s.txt:4: channel 1 lasts 12 steps, channel 0 (line 1) 16: the channels start over "
         "together when the longest ends, so a shorter one falls silent until then"},
        {"the longest not first", "%C0\nC0 4\n/ c\n%C1\nR 6\n%C2\nC0 6\n",
         "s.txt:1: channel 0 lasts 4 steps, channel 1 (line 4) 6: the channels start over "
         "together when the longest ends, so a shorter one falls silent until then"},
        {"C2 109 inside a channel", "%C0\nC2 109\nC0 8\n%C1\nR 117\n", end_mark},
        {"C2 109 as its last note", "%C0\nC2 109\n%C1\nR 109\n", end_mark},
        {"109 reached by 16-bit wrap-around", "%C0\nc2 65645\n", end_mark},
        {"a duration 37 before G0", "%C0\nR 37\nG0 8\n",
         "s.txt:2: this note's duration 37 and the next note, G0 (67), compile to the bytes of "
         "a channel marker (\"%C\"), which the game would take for the start of another "
         "channel"},
        {"C#-2 for 67 steps", "%C0\nC#-2 67\n",
         "s.txt:2: this note compiles to the bytes 37, 67 of a channel marker (\"%C\"), which "
         "the game would take for the start of another channel"},
        {"the game's own refusals first", "%C0\nC2 109\nC0 0\n",
         "s.txt:3: Duration : Error in music file s.txt line 3, aborted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(refusal(check_score, c.text), c.message);
    }
    for (const char* fine : {"", "/ only a comment\n", "%C0\nC0 8\n",
                             "%C0\n%I3\nC0 37\nR 8\n%C1\nR 37\nA0 8\n/ end\n%C2\nB-1 45\n"}) {
        SCOPED_TRACE(fine);
        EXPECT_EQ(refusal(check_score, fine), "accepted");
    }
}

// The build itself refuses them: the menu tune with one note shortened (its
// channels were 512 steps each) and a maze file cut to its first six mazes.
TEST(ScoreRules, TheBuildRefusesEditsOfTheRealData) {
    const auto shorten = [](std::string text) {
        return text.replace(text.find("D1 16"), 5, "D1 12");
    };
    const auto six_mazes = [](std::string text) { return text.substr(0, text.find("/ Maze 6")); };
    const struct {
        const char* file;
        std::string (*edit)(std::string);
        std::string error;
    } cases[] = {
        {"music/lumo.txt", +shorten,
         "/music/lumo.txt:6: channel 0 lasts 508 steps, channel 1 (line 87) 512"},
        {"maze.txt", +six_mazes, ": the file has 6 mazes; the levels draw theirs from the first 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto data = fixture::fresh_dir("rules-data");
        fs::copy(fixture::real_data_dir, data, fs::copy_options::recursive);
        fixture::write(data / c.file, c.edit(datac::read_text_file((data / c.file).string())));
        const auto out = data / "out";
        const auto report = datac::compile_data(
            {data.string(), out.string(), (data / "s.png").string(), (data / "i.png").string()});
        ASSERT_EQ(report.errors.size(), 1u);
        EXPECT_NE(report.errors[0].find(c.error), std::string::npos) << report.errors[0];
        EXPECT_FALSE(fs::exists(out / "maze.txt")) << "nothing written";
    }
}

} // namespace
