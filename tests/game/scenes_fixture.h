// Headless runs of the real game for the scenes: the walk fixture's data with
// one distinct solid colour per scene picture, the sound recorded as WAV and
// cut into tones, and the game's own glyphs for drawing the texts expected.
#pragma once

#include "game/screen/screen.h"
#include "game/shared.h"
#include "machine_in_process.h"
#include "walk_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace scenes_fixture {

namespace fs = std::filesystem;
using walk_fixture::Shot;

// scene_bank slot s is a solid picture of this colour (no 0 pixel).
constexpr std::uint8_t scene_colour(int slot) {
    return static_cast<std::uint8_t>(150 + slot);
}
constexpr std::uint8_t plain_colour = 1; // tile_bank slot 30, filled by the game itself

inline void make_directory(const fs::path& dir) {
    walk_fixture::make_directory(dir);
    std::vector<walk_fixture::Tile> block2;
    for (int s = 0; s < 19; ++s) block2.push_back(walk_fixture::solid(scene_colour(s), 0));
    walk_fixture::write(dir / "gblock02.grp", block2);
}

inline fs::path test_directory(const std::string& prefix) {
    return fs::path(KITTY_TEST_BINARY_DIR) /
           (prefix + ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

using walk_fixture::run_game;

inline Shot load(const fs::path& file) {
    Shot shot;
    EXPECT_TRUE(walk_fixture::read_shot(file, shot)) << file;
    if (shot.pixels.empty()) shot = Shot{320, 200, std::vector<std::uint8_t>(320 * 200, 0)};
    return shot;
}

// ---- sound ----------------------------------------------------------------

constexpr int samples_per_ms = 48; // the WAV is 48000 Hz mono

inline std::vector<std::int16_t> read_wav(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::int16_t> samples;
    // RIFF header, then chunks of (id, 32-bit size, data); the samples are in "data".
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id(bytes.data() + at, 4);
        std::uint32_t size = 0;
        for (int i = 3; i >= 0; --i)
            size =
                size << 8 | static_cast<std::uint8_t>(bytes[at + 4 + static_cast<std::size_t>(i)]);
        at += 8;
        if (id == "data") {
            const std::size_t end = std::min(bytes.size(), at + size);
            for (std::size_t i = at; i + 1 < end; i += 2)
                samples.push_back(
                    static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                              static_cast<std::uint8_t>(bytes[i + 1]) << 8));
            break;
        }
        at += size + (size & 1);
    }
    return samples;
}

// One stretch of sound: start and length in ms, and its frequency measured
// from the upward zero crossings.
struct Tone {
    double start_ms, length_ms, hz;
    int crossings;
};

// Cuts the recording into tones: sound louder than a faint floor, with gaps
// shorter than 2 ms (a square wave's own zero crossings) bridged.
inline std::vector<Tone> tones(const std::vector<std::int16_t>& wav) {
    constexpr int floor_level = 200; // silence settles to 0; a tone swings by thousands
    constexpr std::size_t bridge = 2 * samples_per_ms;
    std::vector<Tone> out;
    std::size_t i = 0;
    while (i < wav.size()) {
        while (i < wav.size() && std::abs(wav[i]) <= floor_level) ++i;
        if (i == wav.size()) break;
        const std::size_t start = i;
        std::size_t last = i;
        for (; i < wav.size() && i - last <= bridge; ++i)
            if (std::abs(wav[i]) > floor_level) last = i;
        int ups = 0;
        for (std::size_t k = start + 1; k <= last; ++k) ups += wav[k - 1] < 0 && wav[k] >= 0;
        const double length_ms = static_cast<double>(last + 1 - start) / samples_per_ms;
        out.push_back({static_cast<double>(start) / samples_per_ms, length_ms,
                       ups / length_ms * 1000.0, ups});
        i = last + 1;
    }
    return out;
}

// ---- text -----------------------------------------------------------------

// The game's own glyphs, captured once as the game does at every start.
inline void capture_glyphs() {
    static bool captured = false;
    if (captured) return;
    power_on_in_process();
    init_graphics();
    captured = true;
}

// The pixels of text drawn at (x, y) in colour on colour 0: a 320x200 map.
inline std::vector<std::uint8_t> text_pixels(int x, int y, const char* text, std::uint8_t colour) {
    capture_glyphs();
    std::vector<std::uint8_t> window(vpc::video_window_bytes, 0);
    const vpc::VideoWindow saved = screen;
    screen = vpc::VideoWindow{window.data()};
    draw_text(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), text, colour);
    screen = saved;
    window.resize(320 * 200);
    return window;
}

// ---- expected screens -------------------------------------------------------

// The solid refusal and thanks pictures (tile_bank slots 11 and 13).
constexpr std::uint8_t refusal_colour = walk_fixture::bank_colour(11);
constexpr std::uint8_t thanks_colour = walk_fixture::bank_colour(13);

// The screen expected: colour 0, solid pictures and texts.
struct Canvas {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(320 * 200, 0);
    Canvas& picture(int x, int y, int size, std::uint8_t colour) {
        for (int py = y; py < y + size; ++py)
            for (int px = x; px < x + size; ++px)
                pixels[static_cast<std::size_t>(py) * 320 + px] = colour;
        return *this;
    }
    Canvas& text(int x, int y, const std::string& t, std::uint8_t colour = 15) {
        const std::vector<std::uint8_t> ink = text_pixels(x, y, t.c_str(), colour);
        for (std::size_t i = 0; i < ink.size(); ++i)
            if (ink[i]) pixels[i] = ink[i];
        return *this;
    }
    Canvas& shadowed(int x, int y, const std::string& t) {
        return text(x + 1, y + 1, t, 7).text(x, y, t, 15);
    }
    // tile magnified k times and centred on (160, 100), every pixel written.
    Canvas& zoom(int k, const walk_fixture::Tile& tile) {
        const int x0 = 160 - 16 * k, y0 = 100 - 16 * k;
        for (int y = 0; y < 32 * k; ++y)
            for (int x = 0; x < 32 * k; ++x)
                pixels[static_cast<std::size_t>(y0 + y) * 320 + x0 + x] =
                    tile[(y / k) * 32 + x / k];
        return *this;
    }
    // The score block for count mistakes.
    Canvas& score(int count) {
        shadowed(110, 150, "Kitty says :");
        if (count > 0) {
            picture(16, 120, 64, refusal_colour).text(110, 176, "You made ");
            text(190, 176, std::to_string(count))
                .text(214, 176, count > 1 ? "mistakes" : "mistake");
        } else {
            picture(16, 120, 64, thanks_colour).text(110, 176, "Well done ! ");
        }
        return *this;
    }
};

// Where the first 320x200 pixels of got differ from want; empty when alike.
inline std::string difference(const std::vector<std::uint8_t>& got, const Canvas& want) {
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * 320 + x;
            if (got[i] != want.pixels[i])
                return "first difference at (" + std::to_string(x) + ", " + std::to_string(y) +
                       "): " + std::to_string(got[i]) + " instead of " +
                       std::to_string(want.pixels[i]);
        }
    return "";
}

// ---- in process -------------------------------------------------------------

// The scenes drawn in the test program itself, on a video window and two
// banks of our own (solid pictures: tile_bank slot s colour 100 + s,
// scene_bank slot s scene_colour(s)), with the in-process machine's own
// scripted keys gone by and none waiting. The game's are put back after.
class OwnScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        capture_glyphs();
        saved_screen = screen;
        saved_tiles = tile_bank;
        saved_scenes = scene_bank;
        window.assign(vpc::video_window_bytes, 0);
        screen = vpc::VideoWindow{window.data()};
        for (int s = 0; s < bank_slots; ++s)
            slot(tiles, s).fill(static_cast<std::uint8_t>(100 + s));
        for (int s = 0; s < 19; ++s) slot(scenes, s).fill(scene_colour(s));
        tile_bank = tiles;
        scene_bank = scenes;
        vpc::delay_ms(300);
        while (vpc::key_waiting()) vpc::read_key();
    }
    void TearDown() override {
        screen = saved_screen;
        tile_bank = saved_tiles;
        scene_bank = saved_scenes;
    }

    std::vector<std::uint8_t> window;
    std::vector<Tile> tiles = std::vector<Tile>(bank_slots);
    std::vector<Tile> scenes = std::vector<Tile>(bank_slots);
    vpc::VideoWindow saved_screen{};
    Bank saved_tiles;
    Bank saved_scenes;
};

} // namespace scenes_fixture
