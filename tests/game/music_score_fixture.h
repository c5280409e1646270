// Score files for the music tests: written into the test's binary directory
// and compiled into a buffer of our own, with the program changes recorded.
#pragma once

#include "game/music/score.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace music_fixture {

// The driver calls of one run, in order, as text: "on 0 60", "off 0 60",
// "program 1 3".
inline std::vector<std::string> calls;
inline std::uint32_t ticks_now = 0;

inline std::uint16_t record_on(std::uint8_t c, std::uint8_t n, std::uint8_t v) {
    calls.push_back("on " + std::to_string(c) + " " + std::to_string(n) +
                    (v == music_velocity ? "" : " v" + std::to_string(v)));
    return 0;
}
inline std::uint16_t record_off(std::uint8_t c, std::uint8_t n, std::uint8_t v) {
    calls.push_back("off " + std::to_string(c) + " " + std::to_string(n) +
                    (v == music_velocity ? "" : " v" + std::to_string(v)));
    return 0;
}
inline std::uint16_t record_program(std::uint8_t c, std::uint8_t p) {
    calls.push_back("program " + std::to_string(c) + " " + std::to_string(p));
    return 0;
}
inline std::uint32_t fake_ticks() {
    return ticks_now;
}

// Puts the recording driver in place for the test's life.
class RecordingDriver : public ::testing::Test {
  protected:
    void SetUp() override {
        saved = music_driver;
        music_driver = {record_on, record_off, record_program, fake_ticks};
        calls.clear();
        ticks_now = 0;
    }
    void TearDown() override { music_driver = saved; }

    // Writes text as a score file of the test's own and compiles it.
    ScoreResult compile(const std::string& text) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("score_") + info->name() + ".txt";
        for (char& c : name)
            if (c == '/') c = '_';
        path = std::filesystem::path(KITTY_TEST_BINARY_DIR) / name;
        std::ofstream(path, std::ios::binary) << text;
        buffer.assign(score_bytes + guard_bytes, guard);
        return compile_score_file(path.c_str(),
                                  std::span<std::uint8_t, score_bytes>(buffer.data(), score_bytes));
    }
    std::vector<std::uint8_t> compiled() const {
        return {buffer.begin(), buffer.begin() + score_end};
    }

    static constexpr std::size_t guard_bytes = 64;
    static constexpr std::uint8_t guard = 0xA5; // never a note number the tests write
    std::vector<std::uint8_t> buffer;
    std::filesystem::path path;
    MusicDriver saved{};
};

} // namespace music_fixture
