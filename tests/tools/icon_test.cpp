// The desktop icons keep every pixel of the tile: each size shows every tile
// column and row, in order, each repeated as evenly as the size allows, with
// colour 0 transparent; the SVG covers exactly the tile's coloured pixels.
#include "tools/datac/icon.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

using datac::Palette;
using datac::TilePixels;

// Colour i is (i, 255 - i, 7): a pixel's colour names its palette entry.
Palette ramp() {
    Palette p{};
    for (int i = 0; i < datac::palette_entries; ++i)
        p[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7};
    return p;
}

// Entry (1 + what(x, y)) at each pixel, and colour 0 in the top-left corner.
template <typename F> TilePixels tile_of(F what) {
    TilePixels t{};
    for (int y = 0; y < tile_size; ++y)
        for (int x = 0; x < tile_size; ++x)
            t[y * tile_size + x] = static_cast<std::uint8_t>(x + y == 0 ? 0 : 1 + what(x, y));
    return t;
}

// The tile column (or row) that each icon column (or row) shows, read back
// from the colour of the icon's middle row (or column).
std::vector<int> shown(const datac::RgbaImage& icon, bool columns) {
    std::vector<int> out;
    for (int i = 0; i < icon.width; ++i) {
        const int x = columns ? i : icon.width / 2, y = columns ? icon.height / 2 : i;
        out.push_back(icon.rgba[(y * icon.width + x) * 4] - 1);
    }
    return out;
}

TEST(Icons, EverySizeShowsEveryTilePixelInOrderAndEvenly) {
    const Palette palette = ramp();
    for (int size : datac::icon_sizes) {
        SCOPED_TRACE("size " + std::to_string(size));
        for (bool columns : {true, false}) {
            const auto tile = tile_of([&](int x, int y) { return columns ? x : y; });
            const auto icon = datac::icon_image(tile, palette, size);
            ASSERT_EQ(icon.width, size);
            ASSERT_EQ(icon.height, size);
            const auto seen = shown(icon, columns);
            std::vector<int> repeats(tile_size, 0);
            for (std::size_t i = 0; i < seen.size(); ++i) {
                ASSERT_GE(seen[i], 0);
                ASSERT_LT(seen[i], tile_size);
                if (i) {
                    EXPECT_LE(seen[i - 1], seen[i]) << "out of order at " << i;
                }
                ++repeats[seen[i]];
            }
            for (int n : repeats) {
                EXPECT_GE(n, size / tile_size);
                EXPECT_LE(n, (size + tile_size - 1) / tile_size);
            }
        }
        const auto icon = datac::icon_image(tile_of([](int, int) { return 0; }), palette, size);
        const int corner = size / tile_size; // the last icon pixel of tile pixel (0, 0)
        EXPECT_EQ(icon.rgba[3], 0) << "colour 0 is transparent";
        EXPECT_EQ(icon.rgba[((corner + 1) * size + corner + 1) * 4 + 3], 255);
    }
}

TEST(Icons, SvgCoversExactlyTheColouredPixels) {
    const Palette palette = ramp();
    TilePixels tile{}; // stripes of four colours, with holes
    for (int y = 0; y < tile_size; ++y)
        for (int x = 0; x < tile_size; ++x)
            tile[y * tile_size + x] =
                static_cast<std::uint8_t>((x / 3 + y / 5) % 4 ? 1 + x / 2 % 4 : 0);
    const std::string svg = datac::icon_svg(tile, palette);
    std::array<int, tile_bytes> painted{};
    painted.fill(-1);
    const std::regex path(R"re(<path fill="#([0-9a-f]{2})[0-9a-f]{4}" d="([^"]*)"/>)re");
    const std::regex run(R"(M(\d+) (\d+)h(\d+)v1h-(\d+)z)");
    int paths = 0;
    for (std::sregex_iterator p(svg.begin(), svg.end(), path), end; p != end; ++p, ++paths) {
        const int colour = std::stoi((*p)[1], nullptr, 16);
        const std::string d = (*p)[2];
        std::size_t covered = 0;
        for (std::sregex_iterator r(d.begin(), d.end(), run); r != end; ++r) {
            const int x = std::stoi((*r)[1]), y = std::stoi((*r)[2]), w = std::stoi((*r)[3]);
            ASSERT_EQ(w, std::stoi((*r)[4]));
            for (int i = x; i < x + w; ++i) {
                ASSERT_LT(i, tile_size);
                EXPECT_EQ(painted[y * tile_size + i], -1) << "painted twice at " << i << "," << y;
                painted[y * tile_size + i] = colour;
            }
            covered += r->length();
        }
        EXPECT_EQ(covered, d.size()) << "only runs in a path";
    }
    EXPECT_EQ(paths, 4) << "one path per colour";
    for (int i = 0; i < tile_bytes; ++i)
        EXPECT_EQ(painted[i], tile[i] ? tile[i] : -1)
            << "pixel " << i % tile_size << "," << i / tile_size;
}

} // namespace
