// Text drawing from glyph_table and the display set-up's glyph capture.
#include "game/screen/screen.h"
#include "machine_in_process.h"
#include "platform/vpc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr std::uint8_t paper = 9; // what lies under the text before it is drawn

// A screen of its own for each test, every byte paper.
class Text : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_screen_ = screen;
        saved_glyphs_ = glyph_table;
        window_.assign(vpc::video_window_bytes, paper);
        screen = vpc::VideoWindow{window_.data()};
        glyph_table.fill(0);
        // 'A': an asymmetric glyph, so that a swapped row and column shows.
        ink('A', 1, 0);
        ink('A', 7, 6);
        ink('A', 0, 7);
        // 'B': one pixel in each corner.
        for (int k : {0, 7})
            for (int r : {0, 7}) ink('B', k, r);
        // Control codes with ink of their own: drawing them must still do nothing.
        std::fill_n(glyph_table.begin() + 10 * 64, 64, 1);
        std::fill_n(glyph_table.begin() + 31 * 64, 64, 1);
    }
    void TearDown() override {
        screen = saved_screen_;
        glyph_table = saved_glyphs_;
    }
    static void ink(char code, int column, int row) {
        glyph_table[code * 64 + row * 8 + column] = 15;
    }
    std::uint8_t at(int x, int y) const { return window_[static_cast<std::size_t>(y * 320 + x)]; }
    // The pixels that differ from paper.
    std::vector<std::pair<int, int>> changed() const {
        std::vector<std::pair<int, int>> out;
        for (std::size_t i = 0; i < window_.size(); ++i)
            if (window_[i] != paper)
                out.emplace_back(static_cast<int>(i % 320), static_cast<int>(i / 320));
        return out;
    }

    std::vector<std::uint8_t> window_;
    vpc::VideoWindow saved_screen_{};
    std::array<std::uint8_t, 128 * 64> saved_glyphs_{};
};

TEST_F(Text, DrawCharWritesOnlyTheInk) {
    draw_char(100, 50, 'A', 4);
    const std::vector<std::pair<int, int>> expected = {{100, 57}, {101, 50}, {107, 56}};
    auto got = changed();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(at(101, 50), 4);
}

TEST_F(Text, CodesOutsidePrintableDrawNothing) {
    for (int code : {0, 10, 31, 128, 200, 255}) {
        draw_char(40, 40, static_cast<std::uint8_t>(code), 4);
        EXPECT_TRUE(changed().empty()) << code;
    }
}

TEST_F(Text, DrawTextAdvancesEightPixelsEvenOverControlCodes) {
    draw_text(16, 100, "A\nB", 6);
    auto got = changed();
    std::sort(got.begin(), got.end());
    // A at x = 16, nothing in the cell of the line feed, B at x = 32, one row.
    const std::vector<std::pair<int, int>> expected = {{16, 107}, {17, 100}, {23, 106}, {32, 100},
                                                       {32, 107}, {39, 100}, {39, 107}};
    EXPECT_EQ(got, expected);

    draw_text(16, 120, "", 6);
    EXPECT_EQ(changed().size(), expected.size());
}

TEST_F(Text, DrawingAgainInColourZeroErasesExactlyTheInk) {
    draw_text(60, 30, "BAB", 12);
    const auto inked = changed();
    draw_text(60, 30, "BAB", 0);
    for (const auto& [x, y] : inked) EXPECT_EQ(at(x, y), 0) << x << "," << y;
    std::size_t zeros = static_cast<std::size_t>(std::count(window_.begin(), window_.end(), 0));
    EXPECT_EQ(zeros, inked.size());
    EXPECT_EQ(changed().size(), inked.size()); // nothing else was touched
}

TEST_F(Text, ClearScreenZeroesTheWholeWindow) {
    clear_screen();
    EXPECT_TRUE(std::all_of(window_.begin(), window_.end(), [](std::uint8_t b) { return b == 0; }));
}

// On the machine itself: the capture fills codes 32..127 from the machine's
// 8x8 font and leaves 0..31 empty; the screen is left in colour 0.
TEST(GlyphCapture, InitGraphicsCapturesThePrintableFont) {
    power_on_in_process();
    std::fill_n(screen.base, vpc::video_window_bytes, 0x55);
    // Codes 0..31 are never captured; 32..127 must all be overwritten.
    glyph_table.fill(0);
    std::fill(glyph_table.begin() + 32 * 64, glyph_table.end(), 7);

    init_graphics();

    const std::uint8_t* font = vpc::rom_font_8x8();
    for (int c = 0; c < 128; ++c)
        for (int r = 0; r < 8; ++r)
            for (int k = 0; k < 8; ++k) {
                const bool font_ink = c >= 32 && (font[c * 8 + r] & (0x80 >> k));
                ASSERT_EQ(glyph_table[c * 64 + r * 8 + k], font_ink ? 15 : 0)
                    << "code " << c << " row " << r << " column " << k;
            }
    EXPECT_TRUE(
        std::all_of(screen.base, screen.base + 64000, [](std::uint8_t b) { return b == 0; }));
}

} // namespace
