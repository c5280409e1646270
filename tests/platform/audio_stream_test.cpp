// The constant-lag sample queue between the renderer and the sound device:
// what the device gets is the renderer's output, sample for sample, at a
// steady lag, whether the device's clock runs fast, slow or jittery.
#include "platform/hosts/shared/audio_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace vpc::hosts {
namespace {

constexpr int block = 256;

// A renderer stand-in whose every sample is known: with gaps, sounds of
// 30 ms (distinct values, so a dropped or repeated sample shows) and 70 ms
// silences; without, a sound that never stops.
struct Source {
    bool gaps;
    std::int64_t next = 0;
    static std::int16_t sample(std::int64_t i, bool gaps) {
        if (gaps && i % 4800 >= 1440) return 0;
        return static_cast<std::int16_t>(1 + i % 20000);
    }
    void render(std::span<std::int16_t> out) {
        for (auto& s : out) s = sample(next++, gaps);
    }
};

// The runs of sound (non-zero samples) in a signal.
std::vector<std::vector<std::int16_t>> sounds_in(const std::vector<std::int16_t>& signal) {
    std::vector<std::vector<std::int16_t>> runs;
    bool in = false;
    for (std::int16_t s : signal) {
        if (s != 0 && !in) runs.emplace_back();
        if (s != 0) runs.back().push_back(s);
        in = s != 0;
    }
    return runs;
}

struct Played {
    std::vector<std::int16_t> out;
    std::int64_t max_lag_error = 0;
};

// Drives the stream for seconds of machine time with the device taking
// blocks 1 + drift times as fast as machine time goes, each call jittered by
// up to jitter_samples. At the start it takes two blocks at once, as a sound
// server filling its buffer does, unless told otherwise.
Played drive(AudioStream& stream, double drift, int jitter_samples, double seconds,
             bool two_at_start = true, std::int64_t first_ready = 10000) {
    Played run;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> jitter(-jitter_samples, jitter_samples);
    std::vector<std::int16_t> out(block);
    // A device that has just started fills its buffer: two blocks at once.
    for (int k = 0; k < (two_at_start ? 2 : 1); ++k) {
        stream.fill(out, first_ready);
        run.out.insert(run.out.end(), out.begin(), out.end());
    }
    const int calls = static_cast<int>(seconds * 48000 / block);
    for (int k = 1; k < calls; ++k) {
        const double ideal = static_cast<double>(first_ready) + k * block / (1 + drift);
        stream.fill(out, static_cast<std::int64_t>(ideal) + (jitter_samples ? jitter(random) : 0));
        if (k > calls / 10) // after it settles
            run.max_lag_error = std::max<std::int64_t>(
                run.max_lag_error,
                std::llabs(stream.lag_samples() - stream.target_queue_samples()));
        run.out.insert(run.out.end(), out.begin(), out.end());
    }
    return run;
}

TEST(AudioStream, SteadyDeviceGetsEverySampleAtTheTargetLag) {
    // The first block starts exactly target_queue samples behind "ready",
    // and one block more for the second block a starting device takes at
    // once. A device that takes one block at a time from the start loses
    // that block from the silence at its second call instead.
    for (bool two_at_start : {true, false}) {
        SCOPED_TRACE(two_at_start);
        Source source{true};
        AudioStream stream(block, [&](std::span<std::int16_t> out) { source.render(out); });
        // Started in a silence, which the surplus can go from.
        const std::int64_t first_ready =
            4800 * 2 + 1440 + 2 * block + AudioStream::headroom_samples;
        const Played run = drive(stream, 0, 0, 2, two_at_start, first_ready);
        const std::int64_t first = first_ready - stream.target_queue_samples() - block;
        for (std::size_t i = 0; i < run.out.size(); ++i) {
            const auto skipped = two_at_start || i < block ? 0 : block;
            ASSERT_EQ(run.out[i],
                      Source::sample(first + static_cast<std::int64_t>(i) + skipped, true))
                << i;
        }
        EXPECT_EQ(run.max_lag_error, 0);
        EXPECT_EQ(stream.silent_corrections(), two_at_start ? 0 : block);
        EXPECT_EQ(stream.sound_corrections() + stream.early_samples(), 0);
    }
}

TEST(AudioStream, DriftingDeviceKeepsTheLagAndEverySoundIntact) {
    struct Case {
        const char* name;
        double drift;
        int jitter_samples;
    };
    const Case cases[] = {
        {"slow device", -0.02, 0}, {"fast device", 0.02, 0},        {"crystal error", 0.0001, 0},
        {"jittery", 0, 48},        {"slow and jittery", -0.01, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Source source{true};
        AudioStream stream(block, [&](std::span<std::int16_t> out) { source.render(out); });
        const Played run = drive(stream, c.drift, c.jitter_samples, 10);
        EXPECT_LE(run.max_lag_error, AudioStream::hard_long_samples);
        EXPECT_EQ(stream.sound_corrections(), 0);
        EXPECT_EQ(stream.early_samples(), 0);
        // Every sound reaches the device whole: only silences grew or shrank.
        const auto sounds = sounds_in(run.out);
        ASSERT_GT(sounds.size(), 90u);
        const std::int64_t first = 10000 - stream.target_queue_samples();
        for (std::size_t k = 1; k + 1 < sounds.size(); ++k) {
            const std::int64_t start = (first / 4800 + static_cast<std::int64_t>(k) + 1) * 4800;
            ASSERT_EQ(sounds[k].size(), 1440u) << "sound " << k;
            for (std::size_t i = 0; i < sounds[k].size(); ++i)
                ASSERT_EQ(sounds[k][i], Source::sample(start + static_cast<std::int64_t>(i), true))
                    << "sound " << k << " sample " << i;
        }
    }
}

TEST(AudioStream, NeverEndingSoundStillHoldsTheLag) {
    for (double drift : {-0.02, 0.02}) {
        SCOPED_TRACE(drift);
        Source source{false};
        AudioStream stream(block, [&](std::span<std::int16_t> out) { source.render(out); });
        const Played run = drive(stream, drift, 0, 10);
        // With no silence to use, single samples go or come inside the sound.
        EXPECT_LE(run.max_lag_error, AudioStream::hard_long_samples + block / 4);
        EXPECT_GT(stream.sound_corrections(), 0);
        EXPECT_EQ(stream.silent_corrections(), 0);
        EXPECT_EQ(stream.early_samples(), 0);
    }
}

TEST(AudioStream, StallIsCaughtUpAtOnce) {
    // The device stops for a while (a sound server starting up, a process
    // stopped), then takes blocks again, the first two at once to fill its
    // buffer: the lag is back at the target at once, and the sound goes on
    // from where machine time is.
    for (int stall_samples : {block, 3400, 48000}) {
        SCOPED_TRACE(stall_samples);
        Source source{false};
        AudioStream stream(block, [&](std::span<std::int16_t> out) { source.render(out); });
        std::vector<std::int16_t> out(block);
        std::int64_t ready = 10000;
        stream.fill(out, ready);
        for (int k = 0; k < 3; ++k) stream.fill(out, ready += k ? block : 0);
        stream.fill(out, ready += stall_samples);
        const bool resync = stall_samples > AudioStream::resync_samples;
        EXPECT_LE(
            std::llabs(stream.lag_samples() - stream.target_queue_samples() - (resync ? block : 0)),
            resync ? 0 : stall_samples);
        if (resync) stream.fill(out, ready);
        stream.fill(out, ready += block);
        const std::int64_t first = ready - stream.target_queue_samples();
        if (stall_samples > AudioStream::resync_samples) {
            for (int i = 0; i < block; ++i)
                ASSERT_EQ(out[static_cast<std::size_t>(i)], Source::sample(first + i, false)) << i;
        }
        EXPECT_EQ(stream.early_samples(), 0);
    }
}

TEST(AudioStream, RestartIsAtTheLagUnlessASoundCameEarlier) {
    // The device was stopped during a rest and starts again: the stream
    // takes up at the target lag behind "ready" (and a block more, which the
    // starting device takes at once), however long the stop, except that a
    // sound event which came just before is not cut: the stream then starts
    // at it, but never so early that the next fill would have to jump again.
    const int target = block + AudioStream::headroom_samples;
    struct Case {
        std::int64_t stopped_samples; // machine time the device was stopped for
        std::int64_t event_before;    // samples before ready - target; 0: none
        std::int64_t start_before;    // where the stream starts, before ready - target
        bool skipped_ahead = false;   // the rest was rendered ahead while stopped
    };
    const Case cases[] = {
        {48000 * 600, 0, block}, // ten minutes, no event: right at the lag
        {48000 * 600, 0, block, true},
        {48000, 0, block},
        {48000, 200, block}, // an event 4 ms early is inside the block anyway
        {48000, 400, 400, true},
        {48000, 400, 400},                              // an event 8 ms early: kept
        {48000, 5000, AudioStream::resync_samples / 2}, // far too early: bounded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event_before);
        Source source{false};
        AudioStream stream(block, [&](std::span<std::int16_t> out) { source.render(out); });
        std::vector<std::int16_t> out(block);
        std::int64_t ready = 10000;
        for (int k = 0; k < 5; ++k) stream.fill(out, ready += block);
        stream.restart();
        ready += c.stopped_samples;
        if (c.skipped_ahead) stream.skip_ahead(ready - 1000);
        if (c.event_before) stream.keep_from(ready - target - c.event_before);
        stream.fill(out, ready);
        const std::int64_t first = ready - target - c.start_before;
        for (int i = 0; i < block; ++i)
            ASSERT_EQ(out[static_cast<std::size_t>(i)], Source::sample(first + i, false)) << i;
        stream.fill(out, ready += block); // and goes on from there
        ASSERT_EQ(out[0], Source::sample(first + block, false));
    }
}

TEST(AudioStream, DeviceAskingTwiceInARowGetsNoGap) {
    // A sound server that was late asks for two blocks at once: the second
    // is rendered ahead of "ready", so the sound goes on without a hole.
    Source source{false};
    AudioStream stream(block, [&](std::span<std::int16_t> out) { source.render(out); });
    std::vector<std::int16_t> played, out(block);
    std::int64_t ready = 10000;
    stream.fill(out, ready); // the device starts: two blocks at once
    played.insert(played.end(), out.begin(), out.end());
    for (int k = 0; k < 10; ++k) {
        stream.fill(out, ready += k ? block : 0);
        played.insert(played.end(), out.begin(), out.end());
    }
    EXPECT_EQ(stream.early_samples(), 0);
    stream.fill(out, ready += block + block / 8); // a little late
    played.insert(played.end(), out.begin(), out.end());
    stream.fill(out, ready += 10); // at once again
    played.insert(played.end(), out.begin(), out.end());
    EXPECT_GT(stream.early_samples(), 0);
    const std::int64_t first = 10000 - stream.target_queue_samples() - block;
    for (std::size_t i = 0; i < played.size(); ++i)
        ASSERT_EQ(played[i], Source::sample(first + static_cast<std::int64_t>(i), false)) << i;
}

TEST(AudioStream, DeepDeviceBufferFilledAtStartFromBeforeReady) {
    // A sound server asked to buffer four blocks takes all four at once when
    // it starts, then one per block of machine time: the four come from
    // before "ready", so nothing is rendered ahead of it, no sample is
    // dropped or repeated, and the stream is at its lag from then on.
    Source source{false};
    AudioStream stream(
        block, [&](std::span<std::int16_t> out) { source.render(out); }, 4 * block);
    std::vector<std::int16_t> played, out(block);
    std::int64_t ready = 10000;
    for (int k = 0; k < 4; ++k) {
        stream.fill(out, ready);
        played.insert(played.end(), out.begin(), out.end());
    }
    for (int k = 0; k < 40; ++k) {
        stream.fill(out, ready += block);
        played.insert(played.end(), out.begin(), out.end());
    }
    EXPECT_EQ(stream.early_samples(), 0);
    EXPECT_EQ(stream.silent_corrections() + stream.sound_corrections(), 0);
    EXPECT_EQ(stream.lag_samples(), stream.target_queue_samples());
    const std::int64_t first = 10000 - stream.target_queue_samples() - 3 * block;
    for (std::size_t i = 0; i < played.size(); ++i)
        ASSERT_EQ(played[i], Source::sample(first + static_cast<std::int64_t>(i), false)) << i;
}

TEST(AudioStream, CorrectionPlanFollowsTheError) {
    // Soft bound 48, hard bounds 192 (too much queued) and 96 (too little);
    // inside silence at most a quarter of the block, inside sound one more
    // sample per 8 beyond the hard bound, at most one in 32 of the block.
    struct Case {
        double error;
        std::int64_t n;
        AudioStream::Plan plan;
    };
    const Case cases[] = {
        {0, 384, {false, 0, 0, 384}},      {48, 384, {true, 0, 0, 384}},  // jitter: left alone
        {-48, 384, {false, 0, 0, 384}},    {49, 384, {true, 49, 0, 384}}, // dropped in silence only
        {-60, 384, {false, 60, 0, 384}}, // repeated in silence only
        {192, 384, {true, 96, 0, 384}},  // a quarter of the block at most
        {-97, 384, {false, 96, 1, 192}}, // past the short bound: one in sound
        {200, 384, {true, 96, 2, 128}},  // 8 past the long bound: two
        {5000, 384, {true, 96, 12, 29}}, // one in 32 at most
        {-5000, 384, {false, 96, 12, 29}}, {100, 32, {true, 8, 0, 32}}, // a short block
    };
    for (const Case& c : cases) {
        const AudioStream::Plan got = AudioStream::plan(c.error, c.n);
        EXPECT_EQ(got, c.plan) << "error " << c.error << " n " << c.n << ": drop " << got.drop
                               << " silent " << got.silent << " sound " << got.sound << " stride "
                               << got.sound_stride;
    }
}

} // namespace
} // namespace vpc::hosts
