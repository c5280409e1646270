// The compiler's outputs on the real data: each file has the size and layout
// its format says, and the PCX pictures decode to the composed pictures.
#include "fixture.h"
#include "formats/pcx.h"
#include "tools/datac/compiler.h"
#include "tools/datac/icon.h"
#include "tools/datac/legend.h"
#include "tools/datac/manifest.h"
#include "tools/datac/palette.h"
#include "tools/datac/pcx.h"
#include "tools/datac/source_error.h"
#include "tools/datac/titles.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Decodes the pixels of a 320x200 PCX file with the viewer's decoder.
std::vector<unsigned char> decode_pcx(const std::vector<unsigned char>& file) {
    std::vector<unsigned char> window(pcx_window_bytes, 0);
    PcxDecoder decoder;
    decoder.feed(std::span(file).subspan(pcx_header_bytes),
                 std::span<std::uint8_t, pcx_window_bytes>(window.data(), pcx_window_bytes));
    window.resize(pcx_screen_bytes);
    return window;
}

class RealData : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        out_ = fixture::fresh_dir("round-trip");
        report_ = datac::compile_data({fixture::real_data_dir, (out_ / "kitty").string(),
                                       (out_ / "sheet.png").string(), (out_ / "icons").string()});
    }
    static fs::path out_;
    static datac::CompilerReport report_;
};
fs::path RealData::out_;
datac::CompilerReport RealData::report_;

TEST_F(RealData, CompilesWithoutErrors) {
    for (const auto& error : report_.errors) ADD_FAILURE() << error;
    EXPECT_TRUE(fs::file_size(out_ / "sheet.png") > 0);
    for (int size : datac::icon_sizes)
        EXPECT_TRUE(
            fs::file_size(out_ / "icons" / ("kitty-maze-" + std::to_string(size) + ".png")) > 0);
    EXPECT_TRUE(fs::file_size(out_ / "icons" / "kitty-maze.svg") > 0);
}

TEST_F(RealData, WritesExactlyTheFilesTheBuildExpects) {
    std::set<std::string> expected, written;
    std::istringstream names(KITTY_DATA_FILES);
    for (std::string name; names >> name;) expected.insert(name);
    for (const auto& entry : fs::directory_iterator(out_ / "kitty"))
        written.insert(entry.path().filename().string());
    EXPECT_EQ(written, expected) << "data/CMakeLists.txt lists what the data step writes";
}

TEST_F(RealData, PaletteIsSixBitAndKeepsTheFixedColours) {
    const auto pal = fixture::read_bytes(out_ / "kitty" / "game.pal");
    ASSERT_EQ(pal.size(), 768u);
    for (unsigned char level : pal) EXPECT_LE(level, 63);
    const auto rgb = [&](int i) {
        return std::vector<int>{pal[i * 3], pal[i * 3 + 1], pal[i * 3 + 2]};
    };
    EXPECT_EQ(rgb(0), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(rgb(1), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(rgb(7), (std::vector<int>{42, 42, 42}));
    EXPECT_EQ(rgb(14), (std::vector<int>{63, 63, 21}));
    EXPECT_EQ(rgb(15), (std::vector<int>{63, 63, 63}));
}

TEST(PaletteLevels, RoundToTheNearestDacLevel) {
    const std::pair<int, int> cases[] = {{0, 0}, {2, 0}, {3, 1}, {128, 32}, {170, 42}, {255, 63}};
    for (auto [level, dac] : cases)
        EXPECT_EQ(datac::to_dac_level(static_cast<std::uint8_t>(level)), dac) << level;
}

TEST_F(RealData, EveryPictureFileHasItsTileCount) {
    EXPECT_EQ(fs::file_size(out_ / "kitty" / "gblock01.grp"), 20480u);
    EXPECT_EQ(fs::file_size(out_ / "kitty" / "gblock02.grp"), 19456u);
    int singles = 0;
    for (const auto& file : datac::game_picture_files())
        if (file.tiles == 1) {
            ++singles;
            EXPECT_EQ(fs::file_size(out_ / "kitty" / (file.name + ".grp")), 1024u) << file.name;
        }
    EXPECT_EQ(singles, 7 + 7 + 12);
    EXPECT_TRUE(fs::exists(out_ / "kitty" / "Blocks.grp"));
}

TEST_F(RealData, MazeAndScoresAreCopiedAsTheyStand) {
    EXPECT_EQ(fixture::read_bytes(out_ / "kitty" / "maze.txt"),
              fixture::read_bytes(fixture::real_data_dir + "/maze.txt"));
    for (const auto& name : datac::score_file_names())
        EXPECT_EQ(fixture::read_bytes(out_ / "kitty" / name),
                  fixture::read_bytes(fixture::real_data_dir + "/music/" + name))
            << name;
}

TEST_F(RealData, TitlePicturesDecodeToTheComposedPictures) {
    const auto game_palette = datac::read_gpl(fixture::real_data_dir + "/game.gpl");
    const auto letters_path = fixture::real_data_dir + "/titles/letters.txt";
    const auto letters = datac::parse_letters(datac::read_text_file(letters_path), letters_path);
    // The composition needs the art; the compiler's own folders give it.
    const auto legend = datac::read_legend(fixture::real_data_dir + "/art/legend.txt");
    std::vector<datac::ArtFile> art;
    for (const auto& file : datac::game_picture_files())
        art.push_back(datac::compile_art_folder(fixture::real_data_dir + "/art/" + file.name,
                                                file.name, file.tiles, legend));

    for (const std::string name : {"cattitle", "catmenu"}) {
        SCOPED_TRACE(name);
        const auto script = fixture::real_data_dir + "/titles/" + name + ".txt";
        const auto picture =
            datac::compose_title(datac::read_text_file(script), script, game_palette, letters, art);
        const auto file = fixture::read_bytes(out_ / "kitty" / (name + ".pcx"));
        ASSERT_GT(file.size(), 128u + 769u);
        EXPECT_EQ(file[0], 0x0A); // manufacturer
        EXPECT_EQ(file[1], 5);    // version
        EXPECT_EQ(file[2], 1);    // run-length coded
        EXPECT_EQ(file[3], 8);    // bits per pixel
        EXPECT_EQ(file[8] | file[9] << 8, 319);
        EXPECT_EQ(file[10] | file[11] << 8, 199);
        EXPECT_EQ(file[65], 1);                   // planes
        EXPECT_EQ(file[66] | file[67] << 8, 320); // bytes per line
        EXPECT_EQ(decode_pcx(file), std::vector<unsigned char>(picture.image.pixels.begin(),
                                                               picture.image.pixels.end()));
        const std::size_t marker = file.size() - 769;
        EXPECT_EQ(file[marker], 0x0C);
        for (int i = 0; i < 256; ++i) {
            EXPECT_EQ(file[marker + 1 + i * 3], picture.palette[i].r);
            EXPECT_EQ(file[marker + 2 + i * 3], picture.palette[i].g);
            EXPECT_EQ(file[marker + 3 + i * 3], picture.palette[i].b);
        }
        // A picture of a single colour would pass the decode; these use many.
        std::vector<bool> used(256);
        for (auto p : picture.image.pixels) used[p] = true;
        EXPECT_GT(std::count(used.begin(), used.end(), true), 16);
    }
}

TEST(PcxEncoding, RunsStayWithinSixBitsAndHighPixelsAreRuns) {
    datac::IndexedImage image(320, 200, 0);
    image.set(5, 0, 0xC5);                                 // a single pixel that looks like a count
    for (int x = 100; x < 230; ++x) image.set(x, 3, 0xF0); // 130: runs of 63, 63 and 4
    for (int x = 0; x < 320; ++x) image.set(x, 7, static_cast<std::uint8_t>(x % 7)); // no runs
    image.set(319, 199, 9);
    datac::Palette palette{};
    palette[9] = {1, 2, 3};
    const auto bytes = datac::encode_pcx(image, palette);
    const std::vector<unsigned char> file(bytes.begin(), bytes.end());
    EXPECT_EQ(decode_pcx(file),
              std::vector<unsigned char>(image.pixels.begin(), image.pixels.end()));
    // Row 0 begins: a run of five 0s, then C1h C5h for the single high pixel.
    EXPECT_EQ(std::vector<unsigned char>(file.begin() + 128, file.begin() + 132),
              (std::vector<unsigned char>{0xC5, 0x00, 0xC1, 0xC5}));
    EXPECT_EQ(file[file.size() - 769], 0x0C);
    EXPECT_EQ(file[file.size() - 768 + 9 * 3], 1);
}

} // namespace
