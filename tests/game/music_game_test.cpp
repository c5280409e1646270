// The real game run headless with music: what the menu and a level sound
// like in the recorded WAV, the pitch and tempo of fixture scores, and the
// score messages that end the program.
#include "run_program.h"
#include "walk_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kitty_test::run_program;

constexpr double rate_hz = 48000.0;
constexpr double tick_s = 65536.0 / 1193182.0; // one duration unit
constexpr double a4_hz = 440.0, c4_hz = 261.626, e4_hz = 329.628;

// The samples of a mono 16-bit WAV, as fractions of full scale.
std::vector<double> read_wav(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<double> samples;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        std::uint32_t size = 0;
        std::memcpy(&size, &bytes[at + 4], 4);
        if (bytes.compare(at, 4, "data") == 0) {
            for (std::size_t i = at + 8; i + 1 < at + 8 + size && i + 1 < bytes.size(); i += 2) {
                std::int16_t s = 0;
                std::memcpy(&s, &bytes[i], 2);
                samples.push_back(s / 32768.0);
            }
            break;
        }
        at += 8 + size + (size & 1);
    }
    return samples;
}

std::size_t sample_at(double t_s) {
    return static_cast<std::size_t>(std::llround(t_s * rate_hz));
}

double rms(const std::vector<double>& x, double from_s, double to_s) {
    const std::size_t a = std::min(sample_at(from_s), x.size()),
                      b = std::min(sample_at(to_s), x.size());
    double sum = 0;
    for (std::size_t i = a; i < b; ++i) sum += x[i] * x[i];
    return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0.0;
}

// The pitch of 0.2 s of sound from from_s: the first lag at which the sound
// nearly repeats itself (normalised autocorrelation), refined between samples.
double pitch_hz(const std::vector<double>& x, double from_s) {
    const std::size_t a = sample_at(from_s), n = sample_at(0.2);
    if (a + n + 1000 > x.size()) return 0;
    const int min_lag = 24, max_lag = 600; // 2000 Hz .. 80 Hz
    std::vector<double> r(max_lag + 2, 0.0);
    for (int lag = min_lag - 1; lag <= max_lag + 1; ++lag) {
        double xy = 0, xx = 0, yy = 0;
        for (std::size_t i = a; i < a + n; ++i) {
            xy += x[i] * x[i + lag];
            xx += x[i] * x[i];
            yy += x[i + lag] * x[i + lag];
        }
        r[lag] = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
    }
    const double best = *std::max_element(r.begin() + min_lag, r.begin() + max_lag + 1);
    for (int lag = min_lag; lag <= max_lag; ++lag) {
        if (r[lag] < 0.9 * best || r[lag] < r[lag - 1] || r[lag] < r[lag + 1]) continue;
        const double bend = r[lag - 1] - 2 * r[lag] + r[lag + 1];
        const double shift = bend != 0 ? 0.5 * (r[lag - 1] - r[lag + 1]) / bend : 0;
        return rate_hz / (lag + shift);
    }
    return 0;
}

// Times at which the sound rises past high after at least 50 ms below low.
std::vector<double> onsets(const std::vector<double>& x, double low, double high) {
    std::vector<double> found;
    const std::size_t block = sample_at(0.001);
    int quiet_blocks = 50;
    for (std::size_t at = 0; at + block <= x.size(); at += block) {
        double peak = 0;
        for (std::size_t i = at; i < at + block; ++i) peak = std::max(peak, std::abs(x[i]));
        if (peak >= high && quiet_blocks >= 50) found.push_back(static_cast<double>(at) / rate_hz);
        if (peak >= high)
            quiet_blocks = 0;
        else if (peak < low)
            ++quiet_blocks;
    }
    return found;
}

class MusicGame : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::path(KITTY_TEST_BINARY_DIR) /
              ("music_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        walk_fixture::make_directory(dir);
        for (const char* name : {"lumo.txt", "tessin.txt", "morvad.txt", "masque.txt"})
            score(name, "%C0\nR 10\n");
    }
    void score(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    // Runs the game with the script; the WAV lands in wav.
    kitty_test::ProgramRun run(const std::string& script, bool fm = true) {
        kitty_test::Settings settings = {{"VPC_HOST", "headless"},
                                         {"VPC_SCRIPT", script},
                                         {"VPC_EPOCH", "1000000"},
                                         {"VPC_WAV", (dir / "out.wav").string()}};
        if (!fm) settings.emplace_back("VPC_FM", "none");
        auto result = run_program(std::string(KITTY_RUN_DIR) + "/game", settings, dir.string());
        wav = read_wav(dir / "out.wav");
        return result;
    }

    fs::path dir;
    std::vector<double> wav;
};

TEST_F(MusicGame, MenuMusicSoundsOnlyWithTheCard) {
    score("lumo.txt", "/ menu\n%C0\nE0 40\nG0 40\n%C1\n%I3\nC0 80\n");
    ASSERT_EQ(run("+100 Space +4000 q").exit_code, 0);
    ASSERT_GT(wav.size(), sample_at(4.0));
    EXPECT_GT(rms(wav, 0.5, 4.0), 0.003) << "the menu music sounds";

    ASSERT_EQ(run("+100 Space +4000 q", false).exit_code, 0);
    ASSERT_GT(wav.size(), sample_at(4.0));
    EXPECT_EQ(rms(wav, 0.0, 4.0), 0.0) << "without the card the menu is silent";
}

TEST_F(MusicGame, PitchAndOneDurationUnitPerTick) {
    // Record 6: both operators on the note's own period and a quick release,
    // so that every note starts out of silence.
    score("lumo.txt", "%C0\n%I6\nR 10\nA0 10\nR 10\nA0 10\nR 10\nC0 10\n");
    ASSERT_EQ(run("+100 Space +12000 q").exit_code, 0);
    const std::vector<double> starts = onsets(wav, 0.002, 0.02);
    ASSERT_GE(starts.size(), 9u);
    for (std::size_t k = 0; k + 2 < starts.size(); k += 3) {
        // A rest and a note of 10 units each between two starts of one note.
        EXPECT_NEAR(starts[k + 1] - starts[k], 20 * tick_s, 0.001) << "start " << k;
        EXPECT_NEAR(pitch_hz(wav, starts[k] + 0.15), a4_hz, a4_hz * 0.003) << "start " << k;
        EXPECT_NEAR(pitch_hz(wav, starts[k + 2] + 0.15), c4_hz, c4_hz * 0.003) << "start " << k;
        // The restart costs no tick: the score repeats every 60 units.
        if (k + 3 < starts.size()) {
            EXPECT_NEAR(starts[k + 3] - starts[k], 60 * tick_s, 0.001) << "start " << k;
        }
    }
}

TEST_F(MusicGame, LevelMusicStartsFromItsFirstNote) {
    score("lumo.txt", "%C0\n%I6\nE0 200\n");
    score("tessin.txt", "%C0\n%I6\nA0 20\nC0 20\n");
    // Enter ends the menu at 1.1 s; the opening scene, with the speaker's
    // blips, is over by 12 s; Space closes the level's wish bubble at 13.1 s.
    constexpr double walk_s = 13.1;
    ASSERT_EQ(run("+100 Space +1000 Enter +12000 Space +3000 Esc").exit_code, 0);
    EXPECT_NEAR(pitch_hz(wav, 0.6), e4_hz, e4_hz * 0.003) << "the menu's tune";
    EXPECT_LT(rms(wav, 12.0, walk_s), 0.0005) << "no music before the walk";
    const std::vector<double> starts = onsets(wav, 0.002, 0.02);
    const auto level =
        std::find_if(starts.begin(), starts.end(), [=](double t) { return t >= walk_s; });
    ASSERT_NE(level, starts.end()) << "the level's music starts";
    EXPECT_LT(*level - walk_s, 0.06) << "as soon as the walk begins";
    EXPECT_NEAR(pitch_hz(wav, *level + 0.2), a4_hz, a4_hz * 0.003) << "with the first note";
    EXPECT_NEAR(pitch_hz(wav, *level + 20 * tick_s + 0.2), c4_hz, c4_hz * 0.003);
}

struct FailCase {
    const char* name;
    const char* file;
    const char* text; // nullptr: the file is missing
    bool fm;
    const char* script;
    int exit_code;
    const char* message;
};

TEST_F(MusicGame, ScoreErrorsEndTheGameWithTheirMessage) {
    const std::vector<FailCase> cases = {
        {"duration", "lumo.txt", "/ menu\n%C0\nR4\n", true, "+100 Space +500 Space", 1,
         "Duration : Error in music file lumo.txt line 3, aborted\n"},
        {"missing", "lumo.txt", nullptr, true, "+100 Space +500 Space", 1,
         "Error: No such file or directory\n"},
        {"stage", "tessin.txt", "%C0\n\nX0 1\n", true, "+100 Space +100 Enter +500 Space", 1,
         "Note name : Error in music file tessin.txt line 3, aborted\n"},
        {"not read without the card", "lumo.txt", "%C13\n", false, "+100 Space +300 q", 0, ""},
    };
    for (const FailCase& c : cases) {
        SetUp();
        if (c.text)
            score(c.file, c.text);
        else
            fs::remove(dir / c.file);
        const kitty_test::ProgramRun r = run(c.script, c.fm);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.name;
        const std::string all = r.output + r.errors;
        if (*c.message) {
            EXPECT_NE(all.find(c.message), std::string::npos) << c.name << ": " << all;
        }
        const auto first = all.find("aborted");
        EXPECT_EQ(first == std::string::npos ? first : all.find("aborted", first + 1),
                  std::string::npos)
            << c.name << ": one message at most";
    }
}

} // namespace
