// Faults in a source stop the build with the file and line; art that is only
// missing is padded with placeholders and a warning.
#include "fixture.h"
#include "tools/datac/compiler.h"
#include "tools/datac/legend.h"
#include "tools/datac/source_error.h"
#include "tools/datac/tiles.h"
#include "tools/datac/titles.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

const std::string row_dots(32, '.');
const std::string row_mixed = std::string(16, '#') + std::string(16, 'A');

datac::Legend tiny_legend() {
    return datac::parse_legend("# comment line\n.   0 clear\n#   1 black\nA  16 fur\n",
                               "legend.txt");
}

TEST(TileFile, ReadsPixelsThroughTheLegend) {
    const auto tiles = datac::parse_tile_file(
        "-- two tiles\n\n" + fixture::tile_text("one", row_mixed) +
            fixture::tile_text("two", "--" + std::string(30, '.')),
        "t.txt", datac::parse_legend(".   0 clear\n#   1 black\nA  16 fur\n-  111 orange\n", "l"));
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[0].name, "one");
    EXPECT_EQ(tiles[0].origin, "t.txt:3");
    EXPECT_EQ(tiles[0].pixels[0], 1);
    EXPECT_EQ(tiles[0].pixels[31 * 32 + 16], 16);
    // A row starting "--" inside a tile is pixels, not a comment.
    EXPECT_EQ(tiles[1].pixels[0], 111);
}

TEST(TileFile, FaultsNameTheirLine) {
    std::string short_tile = "tile short\n";
    for (int i = 0; i < 31; ++i) short_tile += row_dots + "\n";
    struct Case {
        const char* what;
        std::string text;
        int line;
        const char* message;
    } cases[] = {
        {"unknown character", "tile a\n" + row_dots + "\n" + std::string(31, '.') + "Z\n", 3,
         "unknown character 'Z' in column 32"},
        {"row too short", "-- c\ntile a\n" + std::string(31, '.') + "\n", 3,
         "row has 31 characters"},
        {"row too long", "tile a\n" + row_dots + ".\n", 2, "row has 33 characters"},
        {"file ends inside a tile", short_tile, 1, "has 31 rows, expected 32"},
        {"stray text", "hello\n", 1, "expected \"tile NAME\""},
        {"tile without a name", "tile \n", 1, "expected \"tile NAME\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            datac::parse_tile_file(c.text, "t.txt", tiny_legend());
            ADD_FAILURE() << "accepted";
        } catch (const datac::SourceError& e) {
            EXPECT_EQ(e.line(), c.line) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).rfind("t.txt:" + std::to_string(c.line) + ": ", 0), 0u);
        }
    }
}

TEST(ArtFolder, FilesJoinInNameOrderAndMissingTilesArePadded) {
    const auto dir = fixture::fresh_dir("folder-order");
    fixture::write(dir / "b" / "10-second.txt", fixture::tile_text("second", row_dots));
    fixture::write(dir / "b" / "02-first.txt", fixture::tile_text("first", row_mixed));
    fixture::write(dir / "b" / "notes.md", "not art");
    const auto art = datac::compile_art_folder((dir / "b").string(), "b", 4, tiny_legend());
    ASSERT_EQ(art.tiles.size(), 4u);
    EXPECT_EQ(art.tiles[0].name, "first");
    EXPECT_EQ(art.tiles[1].name, "second");
    EXPECT_TRUE(art.tiles[2].placeholder);
    EXPECT_TRUE(art.tiles[3].placeholder);
    EXPECT_EQ(art.tiles[3].pixels, datac::placeholder_tile().pixels);
    ASSERT_EQ(art.warnings.size(), 1u);
    EXPECT_NE(art.warnings[0].find("2 of 4 tiles"), std::string::npos) << art.warnings[0];
    EXPECT_EQ(datac::grp_bytes(art.tiles).size(), 4u * 1024u);
    // As a floor, the all-. second tile would show black; placeholders are not art.
    const auto holes = datac::floor_warnings(art);
    ASSERT_EQ(holes.size(), 1u);
    EXPECT_NE(holes[0].find("10-second.txt:1: floor tile \"second\" has 1024 pixels"),
              std::string::npos)
        << holes[0];

    const auto absent =
        datac::compile_art_folder((dir / "none").string(), "none", 1, tiny_legend());
    EXPECT_TRUE(absent.tiles.at(0).placeholder);
    EXPECT_EQ(absent.warnings.size(), 1u);
}

TEST(ArtFolder, OneTileTooManyIsAnError) {
    const auto dir = fixture::fresh_dir("too-many");
    fixture::write(dir / "milk" / "00-milk.txt",
                   fixture::tile_text("milk", row_dots) + fixture::tile_text("again", row_dots));
    try {
        datac::compile_art_folder((dir / "milk").string(), "milk", 1, tiny_legend());
        ADD_FAILURE() << "accepted";
    } catch (const datac::SourceError& e) {
        EXPECT_EQ(e.line(), 34) << e.what();
        EXPECT_NE(std::string(e.what()).find("one too many"), std::string::npos) << e.what();
    }
}

TEST(TitleScript, FaultsNameTheirLine) {
    const auto letters = datac::parse_letters("height 2\nspace 1\nletter K\n#.\n##\n", "l.txt");
    std::vector<datac::ArtFile> art(1);
    art[0].name = "milk";
    art[0].tiles = {datac::placeholder_tile()};
    const datac::Palette palette{};
    const std::pair<std::string, std::string> cases[] = {
        {"sparkle 1 2 3", "unknown command"},
        {"fill 0 0 10", "expected a number"},
        {"fill 0 0 10 10 300", "lies outside"},
        {"tile cheese 0 0 0 2", "no art file"},
        {"tile milk 0 0 0 2", "not drawn yet"},
        {"text 0 0 2 15 1 left KO", "no letter shape for 'O'"},
        {"text 0 0 2 15 1 middle K", "align"},
    };
    for (const auto& [line, message] : cases) {
        SCOPED_TRACE(line);
        try {
            datac::compose_title("-- c\n" + line + "\n", "s.txt", palette, letters, art);
            ADD_FAILURE() << "accepted";
        } catch (const datac::SourceError& e) {
            EXPECT_EQ(e.line(), 2) << e.what();
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

TEST(Compiler, AFaultFailsTheBuildAndWritesNothing) {
    const auto data = fixture::fresh_dir("broken-data");
    // The real sources, with one broken tile in place of the bowl.
    fs::copy(fixture::real_data_dir, data, fs::copy_options::recursive);
    fs::remove_all(data / "art" / "bowl");
    fixture::write(data / "art" / "bowl" / "00-bowl.txt",
                   fixture::tile_text("bowl", std::string(31, '.') + " "));
    const auto out = data / "out";
    const auto report = datac::compile_data(
        {data.string(), out.string(), (data / "s.png").string(), (data / "i.png").string()});
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_NE(report.errors[0].find("00-bowl.txt:2: unknown character ' ' in column 32"),
              std::string::npos)
        << report.errors[0];
    EXPECT_FALSE(fs::exists(out / "game.pal"));
}

// A maze or a score that the game would refuse stops the build with the
// game's own message, at the line the game would name.
TEST(Compiler, RefusesWhatTheGameWouldRefuse) {
    std::string maze;
    for (int c = 0; c < 10; ++c) maze += c == 3 ? "0 0 x 0 0 0\n" : "0 0 0 0 0 0\n";
    const struct {
        const char* file;
        std::string text;
        std::string error;
    } cases[] = {
        {"maze.txt", "// one maze\n" + maze, "maze.txt:5: Error in maze.txt line 5"},
        {"music/tessin.txt", "%C0\n%I3\n/ a rest\nR 4\nC0 201\n",
         "music/tessin.txt:5: Duration : Error in music file tessin.txt line 5, aborted"},
        {"music/lumo.txt", "C0 8\n",
         "music/lumo.txt:1: Channel Number : Missing in music file lumo.txt line 1, aborted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto data = fixture::fresh_dir("refused-data");
        fs::copy(fixture::real_data_dir, data, fs::copy_options::recursive);
        fixture::write(data / c.file, c.text);
        const auto out = data / "out";
        const auto report = datac::compile_data(
            {data.string(), out.string(), (data / "s.png").string(), (data / "i.png").string()});
        ASSERT_EQ(report.errors.size(), 1u);
        EXPECT_EQ(report.errors[0], (data / c.error).string());
        EXPECT_FALSE(fs::exists(out / "maze.txt")) << "nothing written";
    }
}

} // namespace
