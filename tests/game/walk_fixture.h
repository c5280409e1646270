// A small data directory for headless runs of the game: solid, distinct
// colours per picture so that every cell and every frame can be told apart
// in a screenshot, and one known maze repeated as all seven played mazes.
//
// The maze (c = column, r = row; Kitty enters at (0, 5)):
//   row 3: wall at column 1
//   row 4: wall at column 0, otherwise a free corridor
//   row 5: start, free, item 1, wall, item 2, wall, item 3, wall, item 4, wall
//   column 2: values 5 and 8 at rows 1 and 2, which are floor like 0
// so item slot k lies at (2k, 5) and is reached from the corridor above it.
#pragma once

#include <gtest/gtest.h>

#include "run_program.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace walk_fixture {

// Colours of the fixture's pictures (palette indices).
constexpr std::uint8_t background_colour(int set) {
    return static_cast<std::uint8_t>(40 + set);
}
constexpr std::uint8_t wall_colour(int set) {
    return static_cast<std::uint8_t>(50 + set);
}
constexpr std::uint8_t item_colour(int item) {
    return static_cast<std::uint8_t>(60 + item);
}
constexpr std::uint8_t bank_colour(int slot) { // tile_bank slots 10..29 from gblock01
    return slot >= 14 ? static_cast<std::uint8_t>(200 + slot - 14)
                      : static_cast<std::uint8_t>(100 + slot);
}
constexpr int item_border = 4;  // items: transparent 4-pixel ring
constexpr int kitty_border = 2; // Kitty's frames: transparent 2-pixel ring

constexpr std::array<const char*, 12> item_names = {
    "Blocks.grp", "book.grp",   "bowl.grp",   "can.grp",    "coke.grp",  "milk.grp",
    "mouse.grp",  "opener.grp", "pillow.grp", "string.grp", "teddy.grp", "umbrella.grp"};

using Tile = std::array<std::uint8_t, 1024>;

inline Tile solid(std::uint8_t colour, int border) {
    Tile t{};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool ring = x < border || y < border || x >= 32 - border || y >= 32 - border;
            t[y * 32 + x] = ring ? 0 : colour;
        }
    return t;
}

// The floor: its set's colour, crossed by stripes of other colours so that a
// pixel put back in the wrong place shows (every cell's centre is plain).
inline Tile floor(int set) {
    Tile t{};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            t[y * 32 + x] = (x * 3 + y) % 5 == 0 ? static_cast<std::uint8_t>(30 + (x + 2 * y) % 8)
                                                 : background_colour(set);
    return t;
}

inline void write(const std::filesystem::path& file, const std::vector<Tile>& tiles) {
    std::ofstream out(file, std::ios::binary);
    for (const Tile& t : tiles) out.write(reinterpret_cast<const char*>(t.data()), t.size());
}

// The cell values, column by column.
inline std::array<std::uint8_t, 60> maze() {
    std::array<std::uint8_t, 60> m{};
    const std::array<std::uint8_t, 10> bottom = {0, 0, 1, 9, 2, 9, 3, 9, 4, 9};
    for (int c = 0; c < 10; ++c) m[c * 6 + 5] = bottom[c];
    m[0 * 6 + 4] = 9;
    m[1 * 6 + 3] = 9;
    m[2 * 6 + 1] = 5;
    m[2 * 6 + 2] = 8;
    return m;
}

inline void make_directory(const std::filesystem::path& dir) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        std::ofstream pal(dir / "game.pal", std::ios::binary);
        for (int i = 0; i < 256; ++i) {
            const char rgb[3] = {static_cast<char>(i * 7 % 64), static_cast<char>(i * 13 % 64),
                                 static_cast<char>(i * 29 % 64)};
            pal.write(rgb, 3);
        }
    }
    std::vector<Tile> block1;
    for (int slot = 10; slot < 30; ++slot)
        block1.push_back(solid(bank_colour(slot), slot >= 14 ? kitty_border : 0));
    write(dir / "gblock01.grp", block1);
    write(dir / "gblock02.grp", std::vector<Tile>(19, solid(5, 0)));
    for (int i = 0; i < 12; ++i) write(dir / item_names[i], {solid(item_colour(i), item_border)});
    for (int set = 0; set < 7; ++set) {
        write(dir / ("backg" + std::to_string(set) + ".grp"), {floor(set)});
        Tile wall{};
        for (int i = 0; i < 1024; ++i)
            wall[i] = (i / 32 + i % 32) % 2 ? wall_colour(set) : 0; // checkerboard over the floor
        write(dir / ("wall" + std::to_string(set) + ".grp"), {wall});
    }
    std::ofstream text(dir / "maze.txt", std::ios::binary);
    const auto m = maze();
    text << "// seven copies of the test maze\n";
    for (int copy = 0; copy < 7; ++copy) {
        for (int c = 0; c < 10; ++c) {
            for (int r = 0; r < 6; ++r) text << (r ? " " : "") << static_cast<int>(m[c * 6 + r]);
            text << "\n";
        }
        text << "\n";
    }
}

// A PCX picture of one colour: 64000 pixels in runs of 63 and one of 55.
inline void write_plain_pcx(const std::filesystem::path& file, std::uint8_t colour) {
    std::vector<char> bytes(128, 0);
    bytes[0] = 0x0A;
    for (int left = 64000; left > 0; left -= 63) {
        bytes.push_back(static_cast<char>(0xC0 | std::min(left, 63)));
        bytes.push_back(static_cast<char>(colour));
    }
    std::ofstream(file, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// An indexed screenshot: one palette index per pixel, compared whole.
struct Shot {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    bool operator==(const Shot&) const = default;
};

inline bool read_shot(const std::filesystem::path& file, Shot& shot) {
    kitty_test::Shot read = kitty_test::read_shot(file.string());
    if (!read.indexed || read.width == 0) return false;
    shot.width = read.width;
    shot.height = read.height;
    shot.pixels = std::move(read.pixels);
    return true;
}

// Runs the game headless in dir with the script, recording its sound into
// wav when one is named, on a machine with the FM card if fm_card; returns
// its exit status.
inline int run_game(const std::filesystem::path& dir, const std::string& script, long epoch,
                    long limit_ms, const std::filesystem::path& wav = {}, bool fm_card = false) {
    kitty_test::Settings settings = {{"VPC_HOST", "headless"},
                                     {"VPC_SCRIPT", script},
                                     {"VPC_EPOCH", std::to_string(epoch)},
                                     {"VPC_LIMIT_MS", std::to_string(limit_ms)}};
    if (!wav.empty()) settings.emplace_back("VPC_WAV", wav.string());
    if (!fm_card) settings.emplace_back("VPC_FM", "none");
    return kitty_test::run_program(std::string(KITTY_RUN_DIR) + "/game", settings, dir.string())
        .exit_code;
}

// A script built step by step with its machine time kept, in ms.
struct Script {
    std::string text;
    long now_ms = 0;
    int shots = 0;
    Script& key(const std::string& name) {
        text += name + " ";
        return *this;
    }
    Script& wait(long ms) {
        // Appended piece by piece: GCC 12 at -O3 takes "+" + std::string&& for
        // an overlapping copy (-Wrestrict, a false alarm).
        text += '+';
        text += std::to_string(ms);
        text += ' ';
        now_ms += ms;
        return *this;
    }
    // Adds a shot now and returns its file name.
    std::string shot() {
        const std::string name = "shot" + std::to_string(shots++) + ".png";
        text += "shot:" + name + " ";
        return name;
    }
};

} // namespace walk_fixture
