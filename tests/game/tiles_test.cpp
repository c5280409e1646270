// Block routines, the maze drawing and the magnified drawings on a video
// window of our own, filled with a pattern so that a skipped or misplaced
// pixel shows.
#include "game/data/data.h"
#include "game/screen/scaled.h"
#include "game/screen/screen.h"
#include "game/shared.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

constexpr int width = 320;

class Tiles : public ::testing::Test {
  protected:
    void SetUp() override {
        for (std::size_t i = 0; i < window.size(); ++i)
            window[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
        saved_screen = screen;
        screen.base = window.data();
        saved_bank = tile_bank;
        tile_bank = bank;
    }
    void TearDown() override {
        screen = saved_screen;
        tile_bank = saved_bank;
    }

    std::uint8_t at(int x, int y) const {
        return window[static_cast<std::uint16_t>(y * width + x)];
    }

    std::vector<std::uint8_t> window = std::vector<std::uint8_t>(vpc::video_window_bytes);
    std::vector<Tile> bank = std::vector<Tile>(bank_slots);
    vpc::VideoWindow saved_screen{};
    Bank saved_bank;
};

// A Tile whose every pixel differs from its neighbours, 0 where hole(px, py).
template <typename Hole> Tile pattern_tile(std::uint8_t base, Hole hole) {
    Tile t{};
    for (int py = 0; py < tile_size; ++py)
        for (int px = 0; px < tile_size; ++px)
            t[py * tile_size + px] =
                hole(px, py) ? 0 : static_cast<std::uint8_t>(1 + (base + px * 3 + py * 5) % 250);
    return t;
}

struct Place {
    std::int16_t x, y;
};
// Corners of the screen, an odd x, and places whose rows wrap at 65536.
constexpr std::array<Place, 6> places = {
    {{0, 0}, {288, 168}, {101, 77}, {0, 160}, {300, 190}, {240, 204}}};

TEST_F(Tiles, SaveThenRestoreLeavesTheScreenAsItWas) {
    for (const Place p : places) {
        SCOPED_TRACE(::testing::Message() << "at " << p.x << "," << p.y);
        const std::vector<std::uint8_t> before = window;
        Tile buffer{};
        save_tile(p.x, p.y, buffer);
        for (int py = 0; py < tile_size; ++py)
            for (int px = 0; px < tile_size; ++px)
                ASSERT_EQ(buffer[py * tile_size + px], at(p.x + px, p.y + py));
        for (int py = 0; py < tile_size; ++py) // scribble over the area
            for (int px = 0; px < tile_size; ++px)
                window[static_cast<std::uint16_t>((p.y + py) * width + p.x + px)] = 0xEE;
        restore_tile(p.x, p.y, buffer);
        EXPECT_EQ(window, before);

        const auto kitty = pattern_tile(9, [](int px, int py) { return (px + py) % 3 == 0; });
        save_and_draw(p.x, p.y, kitty);
        EXPECT_NE(window, before);
        restore_under(p.x, p.y);
        EXPECT_EQ(window, before);
    }
}

TEST_F(Tiles, DrawTileSkipsColourZeroOnly) {
    const std::vector<std::uint8_t> before = window;
    const Tile empty{};
    draw_tile(37, 41, empty);
    EXPECT_EQ(window, before);

    const auto full = pattern_tile(3, [](int, int) { return false; });
    draw_tile(37, 41, full);
    for (int py = 0; py < tile_size; ++py)
        for (int px = 0; px < tile_size; ++px)
            ASSERT_EQ(at(37 + px, 41 + py), full[py * tile_size + px]);

    window = before;
    const auto holed = pattern_tile(5, [](int px, int py) { return px == py || px < 3; });
    draw_tile(37, 41, holed);
    for (int y = 38; y < 41 + tile_size + 3; ++y) {
        for (int x = 34; x < 37 + tile_size + 3; ++x) {
            const int px = x - 37, py = y - 41;
            const bool inside = px >= 0 && px < tile_size && py >= 0 && py < tile_size;
            const std::uint8_t want = inside && holed[py * tile_size + px] != 0
                                          ? holed[py * tile_size + px]
                                          : before[y * width + x];
            ASSERT_EQ(at(x, y), want) << x << "," << y;
        }
    }
}

TEST_F(Tiles, DrawGridPutsEachCellOverTheBackground) {
    // Background: colour 40 with a transparent-free pattern; wall slot 9 and
    // item slot 2 have holes where the background must show.
    auto background = pattern_tile(40, [](int, int) { return false; });
    auto wall = pattern_tile(90, [](int px, int) { return px % 2 == 0; });
    auto item = pattern_tile(20, [](int, int py) { return py < 8; });
    slot(tile_bank, 0) = background;
    slot(tile_bank, 9) = wall;
    slot(tile_bank, 2) = item;
    window[65535] = 0xAB;

    std::array<std::uint8_t, maze_cells> grid{};
    grid[0 * 6 + 0] = 9; // top-left
    grid[9 * 6 + 5] = 9; // bottom-right
    grid[3 * 6 + 4] = 2; // column 3, row 4
    grid[7 * 6 + 1] = 6; // a value with no picture: the floor alone
    for (int k = 5; k <= 8; ++k) slot(tile_bank, k).fill(0x77);
    draw_grid(grid);

    for (int col = 0; col < 10; ++col) {
        for (int row = 0; row < 6; ++row) {
            const std::uint8_t v = grid[col * 6 + row];
            const std::uint8_t* over = v == 9 ? wall.data() : v == 2 ? item.data() : nullptr;
            for (int py = 0; py < tile_size; ++py) {
                for (int px = 0; px < tile_size; ++px) {
                    const int i = py * tile_size + px;
                    const std::uint8_t want = over && over[i] != 0 ? over[i] : background[i];
                    ASSERT_EQ(at(col * 32 + px, row * 32 + py), want) << col << "," << row;
                }
            }
        }
    }
    for (int i = 192 * width; i < 65535; ++i) ASSERT_EQ(window[i], 0) << "offset " << i;
    EXPECT_EQ(window[65535], 0xAB);
}

// Checks a magnified picture: source pixel (sx, sy) fills the k x k block
// at (x0 + sx * k, y0 + sy * k), and nothing around the square changes.
void expect_magnified(const std::vector<std::uint8_t>& before,
                      const std::vector<std::uint8_t>& after, const Tile& picture, int x0, int y0,
                      int k) {
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < width; ++x) {
            const int sx = (x - x0) / k, sy = (y - y0) / k;
            const bool inside = x >= x0 && y >= y0 && sx < tile_size && sy < tile_size;
            const std::uint8_t want = inside ? picture[sy * tile_size + sx] : before[y * width + x];
            ASSERT_EQ(after[y * width + x], want) << "k " << k << " at " << x << "," << y;
        }
    }
}

TEST_F(Tiles, ZoomCentredWritesEveryPixelOfTheSquare) {
    // Colour 0 included: the magnified draws are opaque.
    const auto picture = pattern_tile(11, [](int px, int py) { return (px * py) % 5 == 0; });
    for (int k = 1; k <= 5; ++k) {
        const std::vector<std::uint8_t> before = window;
        zoom_centred(static_cast<std::int16_t>(k), picture);
        expect_magnified(before, window, picture, 160 - 16 * k, 100 - 16 * k, k);
    }
}

int service_calls = 0;
void count_service() {
    ++service_calls;
}

TEST_F(Tiles, DrawScaledServicesOncePerSourcePixelOnlyWhenAsked) {
    const auto picture = pattern_tile(17, [](int px, int) { return px == 31; });
    struct Case {
        std::int16_t flag;
        int calls;
    };
    for (const Case c : {Case{1, 1024}, Case{2, 1024}, Case{0, 0}, Case{-1, 0}}) {
        service_calls = 0;
        const std::vector<std::uint8_t> before = window;
        draw_scaled_serviced(13, 7, 3, picture, c.flag, count_service);
        EXPECT_EQ(service_calls, c.calls) << "flag " << c.flag;
        expect_magnified(before, window, picture, 13, 7, 3);
    }
    // Without the flag the game's own routine must not touch the music either.
    const std::vector<std::uint8_t> before = window;
    draw_scaled(200, 90, 2, picture, 0);
    expect_magnified(before, window, picture, 200, 90, 2);
}

} // namespace
