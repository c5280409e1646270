// A whole game on the fixture, headless: the reward scenes with their score
// lines and frame order, the second stage's spoken title, and the finale with
// its growing book, closing pictures and key rule.
//
// The wanted item's slot of each level is found first, level by level, from a
// shot of its wish (the same epoch gives the same draws every run); then one
// run plays all nine levels with a wrong pick in levels 3, 6 and 7, so the
// stages end with 0, 1 and 2 mistakes.
#include "scenes_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace scenes_fixture;
using walk_fixture::item_colour;
using walk_fixture::Script;

constexpr long epoch = 2000000;
constexpr long thinking_room_ms = 15000; // the longest opening scene lasts at most 11.1 s
constexpr long move_ms = 1000;           // a move of 8 paced steps takes at most 880 ms
constexpr long settle_ms = 300;
constexpr double tick_ms = 65536.0 / 1193182 * 1000; // the timer tick, about 54.9 ms
constexpr long win_room_ms = 2500; // the won level's growing pictures take at most 1.8 s
constexpr std::array<int, 9> wanted = {5, 3, 2, 6, 9, 0, 10, 1, 8};
constexpr std::array<bool, 9> wrong_pick = {false, false, false, true, false,
                                            false, true,  true,  false};

// The fixture maze: item slot k lies at (2k, 5), reached from the corridor of row 4.
void play_level(Script& s, int target, int wrong) {
    s.key("Space").wait(settle_ms); // closes the wish
    s.key("Right").wait(move_ms).key("Up").wait(move_ms);
    int col = 1;
    const auto go_to = [&](int c) {
        for (; col < c; ++col) s.key("Right").wait(move_ms);
        for (; col > c; --col) s.key("Left").wait(move_ms);
    };
    if (wrong) {
        go_to(2 * wrong);
        s.key("Down").wait(move_ms).key("Space").wait(settle_ms).key("Up").wait(move_ms);
    }
    go_to(2 * target);
    s.key("Down").wait(move_ms).key("Space"); // closes the thanks
    s.wait(win_room_ms);
}

class ScenesGame : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = test_directory("scenes_");
        make_directory(dir);
    }
    // The keys up to the wish of level: with the targets known so far.
    Script up_to(int level) const {
        Script s;
        s.wait(100).key("Space").wait(100).key("Enter").wait(thinking_room_ms);
        for (int l = 0; l < level; ++l) {
            play_level(s, targets[l], 0);
            if (l % 3 == 2) s.key("Space").wait(thinking_room_ms); // ends the reward scene
        }
        return s;
    }
    int run(Script s, long room_ms = 2000) {
        return run_game(dir, s.text, epoch, s.now_ms + room_ms, dir / "game.wav");
    }
    // Finds every level's wanted slot, and what slot 1 holds in the last level.
    void find_targets() {
        for (int level = 0; level < 9; ++level) {
            Script s = up_to(level);
            const std::string wish = s.shot();
            s.key("Esc").wait(settle_ms).key("Esc").wait(settle_ms);
            ASSERT_EQ(run(s), 0);
            const Shot w = load(dir / wish);
            for (int k = 1; k <= 4; ++k)
                if (w.at(2 * k * 32 + 16, 5 * 32 + 16) == item_colour(wanted[level]))
                    targets[level] = k;
            ASSERT_NE(targets[level], 0) << "level " << level << ": no wanted item";
            last_slot_1 = w.at(2 * 32 + 16, 5 * 32 + 16);
        }
    }
    static int wrong_slot(int target) { return target == 1 ? 2 : 1; }

    fs::path dir;
    std::array<int, 9> targets{};
    std::uint8_t last_slot_1 = 0;
};

constexpr long sample_ms = 37; // shots through an animation, off the tick's beat

// Shots sample_ms apart through an animation: each shows the frame of the shot
// before or the next frame of cycle, the whole cycle is seen, and every frame
// stands for two to four shots, held about two ticks. (A shot wakes the key
// test before a pair of kitty_happy's frames early, which can move part of a
// tick from one frame to the other; the in-process probe measures the holds
// exactly.)
void expect_cycle(const std::vector<std::uint8_t>& seen, const std::vector<int>& cycle) {
    std::vector<int> steps;
    for (std::uint8_t c : seen) {
        int at = -1;
        for (std::size_t i = 0; i < cycle.size(); ++i)
            if (scene_colour(cycle[i]) == c) at = static_cast<int>(i);
        ASSERT_GE(at, 0) << "colour " << int(c) << " is no frame of the scene";
        steps.push_back(at);
    }
    int moves = 0;
    std::vector<int> held = {1}; // shots per frame shown
    for (std::size_t i = 1; i < steps.size(); ++i) {
        const int n = static_cast<int>(cycle.size());
        // Frames of a swing repeat in the cycle: compare the slots, not the places.
        const bool same = cycle[steps[i]] == cycle[steps[i - 1]];
        bool next = false;
        for (int p = 0; p < n; ++p)
            if (cycle[p] == cycle[steps[i - 1]] && cycle[(p + 1) % n] == cycle[steps[i]])
                next = true;
        EXPECT_TRUE(same || next) << "shot " << i << ": slot " << cycle[steps[i - 1]] << " then "
                                  << cycle[steps[i]];
        moves += !same;
        if (same)
            ++held.back();
        else
            held.push_back(1);
    }
    EXPECT_GE(moves, static_cast<int>(cycle.size()));
    // The first and the last frame seen are cut by the start and end of the shots.
    for (std::size_t i = 1; i + 1 < held.size(); ++i) {
        EXPECT_GE(held[i], 2) << "frame " << i << " held for less than two shots";
        EXPECT_LE(held[i], 4) << "frame " << i << " held for more than four shots";
    }
}

TEST_F(ScenesGame, RewardScenesSpeechAndFinale) {
    find_targets();
    if (HasFatalFailure()) return;
    ASSERT_NE(last_slot_1, item_colour(1)) << "the epoch left the book in slot 1 already";

    Script s;
    s.wait(100).key("Space").wait(100).key("Enter").wait(thinking_room_ms);
    struct Reward {
        std::vector<std::string> frames; // sample_ms apart
        std::string end;                 // just before its key
        long key_ms = 0;
    };
    std::array<Reward, 3> rewards;
    long finale_ms = 0;
    struct Picture {
        std::string shot;
        Canvas want;
    };
    std::vector<Picture> finale;
    const walk_fixture::Tile book = walk_fixture::solid(item_colour(1), walk_fixture::item_border);
    for (int level = 0; level < 9; ++level) {
        play_level(s, targets[level], wrong_pick[level] ? wrong_slot(targets[level]) : 0);
        if (level % 3 != 2) continue;
        Reward& r = rewards[level / 3];
        for (int i = 0; i < 24; ++i) r.frames.push_back(s.wait(sample_ms).shot());
        r.end = s.wait(500).shot();
        r.key_ms = s.now_ms;
        if (level < 8) {
            s.key("Space").wait(thinking_room_ms);
            continue;
        }
        // The finale: the book at 1x to 5x, 200 ms each, 400 ms more, then
        // slots 15 to 18, 200 ms each; two keys typed while it runs.
        s.key("x");
        finale_ms = s.now_ms;
        const auto shot_at = [&](long at_ms, Canvas want) {
            s.wait(finale_ms + at_ms - s.now_ms);
            finale.push_back({s.shot(), std::move(want)});
        };
        for (int k = 1; k <= 5; ++k) shot_at(200 * k - 100, Canvas{}.zoom(k, book));
        shot_at(1300, Canvas{}.zoom(5, book));
        for (int i = 0; i < 4; ++i) {
            if (i == 1) s.key("Space").wait(20).key("q");
            shot_at(1500 + 200 * i, Canvas{}.zoom(5, walk_fixture::solid(scene_colour(15 + i), 0)));
        }
    }
    // q was the second key: it must still wait for the menu, which quits on
    // it; were it taken, the game would wait on and hit the time limit.
    ASSERT_EQ(run(s, 10000), 0);

    const std::array<std::vector<int>, 3> cycles = {
        {{5, 6}, {11, 12, 13, 14, 13, 12}, {7, 8, 9, 10, 9, 8}}};
    const std::array<const char*, 3> titles = {"Kitty is happy!", "Kitty had fun!",
                                               "Goodnight Kitty..."};
    for (int stage = 0; stage < 3; ++stage) {
        SCOPED_TRACE(::testing::Message() << "reward scene " << stage);
        const Reward& r = rewards[stage];
        std::vector<std::uint8_t> seen;
        for (const std::string& name : r.frames) {
            const Shot shot = load(dir / name);
            seen.push_back(shot.at(0, 0));
            // The frame fills the 96x96 corner; the rest is the scene's text.
            Canvas want;
            want.picture(0, 0, 96, shot.at(0, 0)).score(stage);
            if (stage == 2) {
                want.shadowed(110, 20, titles[stage]);
            } else {
                want.text(110, 20, titles[stage]).shadowed(110, 70, "Thank you");
            }
            ASSERT_EQ(difference(shot.pixels, want), "") << name;
        }
        expect_cycle(seen, cycles[stage]);
        EXPECT_NE(load(dir / r.end).at(0, 0), 0) << "still animating until the key";
    }

    // The second stage's title, "Kitty wants to Play!": after its chirp, 17
    // blips for 20 characters with 3 blanks.
    const std::vector<Tone> t = tones(read_wav(dir / "game.wav"));
    std::size_t chirp = 0;
    while (chirp < t.size() && !(t[chirp].start_ms > rewards[0].key_ms && t[chirp].length_ms < 20))
        ++chirp;
    ASSERT_LT(chirp + 17, t.size());
    // The scene's last key test finds no key and idles to the next tick.
    EXPECT_GE(t[chirp].start_ms - rewards[0].key_ms, 2000.0);
    EXPECT_LE(t[chirp].start_ms - rewards[0].key_ms, 2000.0 + tick_ms + 2);
    double end_ms = t[chirp].start_ms + t[chirp].length_ms;
    for (std::size_t j = 1; j <= 17; ++j) {
        SCOPED_TRACE(::testing::Message() << "blip " << j);
        const Tone& b = t[chirp + j];
        EXPECT_GE(b.hz, 995.0);
        EXPECT_LE(b.hz, 1705.0);
        EXPECT_GE(b.length_ms, 99.0);
        EXPECT_LE(b.length_ms, 150.0);
        EXPECT_GE(b.start_ms - end_ms, j == 1 ? 1999.0 : 99.0);
        EXPECT_LE(b.start_ms - end_ms, j == 1 ? 2001.0 : 150.0);
        end_ms = b.start_ms + b.length_ms;
    }
    if (chirp + 18 < t.size()) { // nothing more until the 2 s hold is over
        EXPECT_GT(t[chirp + 18].start_ms - end_ms, 2000.0);
    }

    // The finale: the book growing, then the four pictures. The last level
    // left another item in slot 1, so the book shown was read from its file.
    for (const Picture& p : finale)
        EXPECT_EQ(difference(load(dir / p.shot).pixels, p.want), "") << p.shot;
}

// Sound measures over the WAV, in ms of machine time.
double wav_rms(const std::vector<std::int16_t>& wav, double from_ms, double to_ms) {
    double sum = 0;
    std::size_t n = 0;
    for (auto i = static_cast<std::size_t>(from_ms * samples_per_ms);
         i < static_cast<std::size_t>(to_ms * samples_per_ms) && i < wav.size(); ++i, ++n)
        sum += static_cast<double>(wav[i]) * wav[i];
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0;
}
// The pitch over [from_ms, from_ms + 200): the first lag at which the sound
// nearly repeats itself (normalised autocorrelation), 80 to 2000 Hz.
double wav_hz(const std::vector<std::int16_t>& wav, double from_ms) {
    const auto a = static_cast<std::size_t>(from_ms * samples_per_ms);
    const std::size_t n = 200 * samples_per_ms;
    constexpr int min_lag = 24, max_lag = 600;
    if (a + n + max_lag + 1 > wav.size()) return 0;
    std::vector<double> r(max_lag + 2, 0.0);
    for (int lag = min_lag - 1; lag <= max_lag + 1; ++lag) {
        double xy = 0, xx = 0, yy = 0;
        for (std::size_t i = a; i < a + n; ++i) {
            const double x = wav[i], y = wav[i + static_cast<std::size_t>(lag)];
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
        r[static_cast<std::size_t>(lag)] = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
    }
    const double best = *std::max_element(r.begin() + min_lag, r.begin() + max_lag + 1);
    for (std::size_t lag = min_lag; lag <= max_lag; ++lag)
        if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1])
            return 48000.0 / static_cast<double>(lag);
    return 0;
}

// The largest RMS over 100 ms windows of the sound below about 40 Hz (the
// WAV through a two-pole Butterworth low-pass at 40 Hz): the tunes' notes
// pass it at a few percent, the release of a voice dropped to a pitch of a
// few hertz, a thump, at nearly its whole level.
double rumble(const std::vector<std::int16_t>& wav) {
    const double w0 = 2 * std::numbers::pi * 40 / 48000, c = std::cos(w0);
    const double alpha = std::sin(w0) / std::sqrt(2.0), a0 = 1 + alpha;
    const double b0 = (1 - c) / 2 / a0, b1 = (1 - c) / a0, a1 = -2 * c / a0, a2 = (1 - alpha) / a0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0, sum = 0, worst = 0;
    const std::size_t window = 100 * samples_per_ms;
    for (std::size_t i = 0; i < wav.size(); ++i) {
        const double x = wav[i], y = b0 * x + b1 * x1 + b0 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        sum += y * y;
        if ((i + 1) % window == 0) {
            worst = std::max(worst, std::sqrt(sum / window));
            sum = 0;
        }
    }
    return worst;
}

// A whole game with the FM card and a tune of its own pitch for each place:
// every reward scene plays the reward tune from the scene's start to its key
// and stops it there, dying away without a thump; nothing in the game clips.
TEST_F(ScenesGame, WholeGameWithTheCardStartsAndStopsTheRewardMusic) {
    find_targets();
    if (HasFatalFailure()) return;
    // Record 6: both operators on the note's own period, a quick release.
    const std::vector<std::pair<const char*, const char*>> tunes = {
        {"lumo.txt", "%C0\n%I6\nE0 8\n"},   // 330 Hz
        {"tessin.txt", "%C0\n%I6\nC0 8\n"}, // 262 Hz
        {"morvad.txt", "%C0\n%I6\nA0 8\n"}, // 440 Hz
        {"masque.txt", "%C0\n%I6\nG0 8\n"}, // 392 Hz
    };
    for (const auto& [name, text] : tunes) std::ofstream(dir / name, std::ios::binary) << text;

    Script s;
    s.wait(100).key("Space").wait(100).key("Enter").wait(thinking_room_ms);
    std::array<long, 3> level_end_ms{}, key_ms{};
    for (int level = 0; level < 9; ++level) {
        play_level(s, targets[level], 0);
        if (level % 3 != 2) continue;
        level_end_ms[level / 3] = s.now_ms - win_room_ms;
        s.wait(3000);
        key_ms[level / 3] = s.now_ms;
        s.key("Space").wait(level < 8 ? thinking_room_ms : 3000);
    }
    s.key("Space").wait(1000).key("q");
    ASSERT_EQ(run_game(dir, s.text, epoch, s.now_ms + 3000, dir / "game.wav", true), 0);
    const std::vector<std::int16_t> wav = read_wav(dir / "game.wav");
    ASSERT_GT(wav.size(), static_cast<std::size_t>(s.now_ms - 2000) * samples_per_ms);

    double music_level = 32768; // the quietest reward tune's RMS
    for (int stage = 0; stage < 3; ++stage) {
        SCOPED_TRACE(::testing::Message() << "reward scene " << stage);
        const double key = static_cast<double>(key_ms[stage]);
        // The reward tune comes in after the level's growing picture, within
        // 2.5 s of its thanks, and plays on until the key.
        double start = static_cast<double>(level_end_ms[stage]);
        while (start < key && std::abs(wav_hz(wav, start) - 440) > 8) start += 50;
        EXPECT_LT(start, static_cast<double>(level_end_ms[stage]) + win_room_ms)
            << "the reward music starts with the scene";
        for (double t = start; t + 200 < key; t += 250)
            EXPECT_NEAR(wav_hz(wav, t), 440, 8) << "at " << t - key << " ms";
        const double playing = wav_rms(wav, key - 1000, key);
        ASSERT_GT(playing, 1000);
        music_level = std::min(music_level, playing);
        // Stopped at the key: the note dies away within its release.
        EXPECT_LT(wav_rms(wav, key + 200, key + 1000), playing / 100) << "stopped";
    }
    // No stop of the music anywhere in the game (the menu's, each level's,
    // the scenes') thumps.
    EXPECT_LT(rumble(wav), music_level / 5) << "a thump";
    int peak = 0;
    for (std::int16_t v : wav) peak = std::max(peak, std::abs(int{v}));
    EXPECT_LT(peak, 32767) << "nothing clips";
}

} // namespace
