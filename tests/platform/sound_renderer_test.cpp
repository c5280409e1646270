// The sound renderer: timing of events, pitch of the speaker and the FM chip,
// band-limiting, the chip's waveform rules and block-size independence.
#include "platform/sound/fm_chip.h"
#include "sound_test_signal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

using namespace sound_test;
using vpc::sound::pit_hz;
using vpc::sound::rate_hz;

constexpr int kernel_half_width = 16; // samples of ring either side of a band-limited edge

// Magnitude of the component at hz in s[from, to), Hann-windowed.
double magnitude_at(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to,
                    double hz) {
    double re = 0, im = 0;
    const double n = static_cast<double>(to - from);
    for (std::size_t i = from; i < to; ++i) {
        double k = static_cast<double>(i - from);
        double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * k / n);
        double phase = 2 * std::numbers::pi * hz * k / rate_hz;
        re += w * s[i] * std::cos(phase);
        im += w * s[i] * std::sin(phase);
    }
    return std::hypot(re, im) / n;
}

std::size_t first_louder(const std::vector<std::int16_t>& s, int level) {
    for (std::size_t i = 0; i < s.size(); ++i)
        if (std::abs(s[i]) > level) return i;
    return s.size();
}

std::size_t last_louder(const std::vector<std::int16_t>& s, int level) {
    for (std::size_t i = s.size(); i-- > 0;)
        if (std::abs(s[i]) > level) return i;
    return s.size();
}

TEST(SoundRenderer, SameOutputWhateverTheBlockSizes) {
    std::vector<Event> events = sine_note(3 * ms, 580, 4);
    for (const Event& e : sine_note(40 * ms + 123457, 0x2AE, 5)) {
        Event moved = e; // voice 1: its operator and channel registers are all one up
        moved.reg = static_cast<std::uint16_t>(e.reg + 1);
        events.push_back(moved);
    }
    std::vector<Event> speaker = {tone(5 * ms + 333, 1000), tone(17 * ms + 41, 440),
                                  tone(30 * ms, 30000), // above half the sample rate
                                  tone(31 * ms + 7, 2000),  quiet(52 * ms + 999),
                                  tone(60 * ms, 150)};
    events.insert(events.end(), speaker.begin(), speaker.end());
    events.push_back(opl(70 * ms, 0xB0, 0x00)); // voice 0 key off
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.time_ns < b.time_ns; });

    constexpr std::size_t length = 96 * 48;
    for (bool fm : {true, false}) {
        std::vector<std::int16_t> whole = render(fm, events, length);
        ASSERT_GT(rms(whole, 0, length), 500) << "the fixture must make sound";
        for (unsigned seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(testing::Message() << "fm " << fm << " seed " << seed);
            EXPECT_EQ(render(fm, events, length, random_blocks(seed)), whole);
        }
        EXPECT_EQ(render(fm, events, length, {1}), whole);
    }
}

// A note with a fast release keyed off at 30 ms: a second after it has faded
// the chip's core stops, and the next note at 1300 ms wakes it.
std::vector<Event> note_rest_and_wake() {
    std::vector<Event> events = sine_note(0, 580, 4);
    events.push_back(opl(0, 0x80, 0x0F)); // both operators release at the fastest rate
    events.push_back(opl(0, 0x83, 0x0F));
    events.push_back(opl(30 * ms, 0xB0, (4 << 2) | 2)); // key off, same F-number
    for (const Event& e : sine_note(1300 * ms, 0x2AE, 5)) events.push_back(e);
    return events;
}

TEST(SoundRenderer, ChipRestsAfterALongFadeAndWakesOnAWrite) {
    vpc::sound::FmChip chip;
    auto write_all = [&](std::int64_t at_ns) {
        for (const Event& e : note_rest_and_wake())
            if (e.time_ns == at_ns) chip.write(static_cast<std::uint8_t>(e.reg), e.value);
    };
    std::vector<std::int16_t> out(48 * 800);
    write_all(0);
    chip.render(std::span(out).first(48 * 30));
    write_all(30 * ms);
    chip.render(out); // faded, but not yet for a second
    EXPECT_FALSE(chip.resting());
    chip.render(std::span(out).first(48 * 400));
    EXPECT_TRUE(chip.resting());
    std::fill(out.begin(), out.end(), 1);
    EXPECT_TRUE(chip.render(std::span(out).first(48 * 70))) << "a resting chip gives zeros";
    EXPECT_TRUE(std::all_of(out.begin(), out.begin() + 48 * 70, [](auto v) { return v == 0; }));
    write_all(1300 * ms);
    EXPECT_FALSE(chip.resting());
    EXPECT_FALSE(chip.render(out)) << "the woken chip sounds";
    EXPECT_GT(rms(out, 48 * 50, out.size()), 500);
}

TEST(SoundRenderer, AtRestOnlyWhileNothingCanSoundBeforeTheNextEvent) {
    // What a player may stop its device on: no event waiting, the chip
    // resting, the speaker off and settled.
    vpc::sound::Renderer r(true);
    std::vector<std::int16_t> out;
    auto render_to_ms = [&](std::int64_t t_ms) {
        out.resize(static_cast<std::size_t>(t_ms * 48 - r.samples_rendered()));
        r.render(out);
    };
    struct Step {
        std::vector<Event> events;
        std::int64_t until_ms;
        bool at_rest;
        bool silent; // every sample of the stretch is zero
    };
    std::vector<Event> note = sine_note(2500 * ms, 0x244, 4);
    const Step steps[] = {
        {{}, 900, false, true},                       // a new chip rests only after a second
        {{}, 1100, true, true},                       //
        {{tone(1200 * ms, 1000)}, 1150, false, true}, // an event waits
        {{}, 1210, false, false},                     // the tone sounds
        {{quiet(1250 * ms)}, 1300, false, false},     // off, but its last edge still rings
        {{}, 2400, true, true},                       // settled
        {note, 2600, false, false},                   // a write wakes the chip
        {{opl(2600 * ms, 0x80, 0x0F), opl(2600 * ms, 0x83, 0x0F), opl(2600 * ms, 0xB0, 0x11)},
         3400,
         false,
         false},                 // keyed off, fast release: fading, then faded
        {{}, 3700, true, false}, // faded for a second (the core's faded output still flickers)
        {{}, 4000, true, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.until_ms);
        for (const Event& e : step.events) r.push(e);
        render_to_ms(step.until_ms);
        EXPECT_EQ(r.at_rest(), step.at_rest);
        EXPECT_EQ(std::all_of(out.begin(), out.end(), [](auto v) { return v == 0; }), step.silent);
    }
}

TEST(SoundRenderer, SameOutputWhateverTheBlockSizesAcrossARest) {
    const std::vector<Event> events = note_rest_and_wake();
    constexpr std::size_t length = 1400 * 48;
    const std::vector<std::int16_t> whole = render(true, events, length);
    ASSERT_GT(rms(whole, 0, 30 * 48), 500) << "the first note sounds";
    ASSERT_GT(rms(whole, 1310 * 48, length), 500) << "the note after the rest sounds";
    ASSERT_TRUE(std::all_of(whole.begin() + 1100 * 48, whole.begin() + 1300 * 48, [](auto v) {
        return v == 0;
    })) << "the chip rests before the second note";
    for (unsigned seed : {4u, 5u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        EXPECT_EQ(render(true, events, length, random_blocks(seed)), whole);
    }
    EXPECT_EQ(render(true, events, length, {1}), whole);
    EXPECT_EQ(render(true, events, length, {384}), whole);
}

TEST(SoundRenderer, AWokenChipSoundsAsIfItHadRunThrough) {
    // Deep tremolo and vibrato on the carrier and a hi-hat after the wake:
    // what follows depends on the chip's free-running clocks and its noise.
    std::vector<Event> events = note_rest_and_wake();
    events.push_back(opl(0, 0xBD, 0xC0));
    events.push_back(opl(0, 0x23, 0xE1));
    constexpr std::int64_t wake_ns = 1300 * ms;
    for (auto [reg, value] : {std::pair{0x23, 0xE1},
                              {0x31, 0x01},
                              {0x51, 0x00},
                              {0x71, 0xF0},
                              {0x91, 0x03},
                              {0xA7, 0x50},
                              {0xB7, 0x0A},
                              {0xBD, 0xE1}})
        events.push_back(
            opl(wake_ns, static_cast<std::uint16_t>(reg), static_cast<std::uint8_t>(value)));
    // The same with a write that changes nothing heard (timer 1's count)
    // every 200 ms, which keeps the chip from ever resting.
    std::vector<Event> awake = events;
    for (std::int64_t t = 200 * ms; t < wake_ns; t += 200 * ms) awake.push_back(opl(t, 0x02, 0));
    for (auto* list : {&events, &awake})
        std::stable_sort(list->begin(), list->end(),
                         [](const Event& a, const Event& b) { return a.time_ns < b.time_ns; });
    constexpr std::size_t length = 1800 * 48, woken = 1300 * 48;
    const std::vector<std::int16_t> rested = render(true, events, length);
    const std::vector<std::int16_t> ran = render(true, awake, length);
    ASSERT_GT(rms(ran, woken, length), 1000);
    int worst = 0;
    for (std::size_t i = woken; i < length; ++i)
        worst = std::max(worst, std::abs(rested[i] - ran[i]));
    // Only the faded operators' phases stayed put: each adds 0 or -1 to the
    // chip's output, which the mix raises by fm_gain and rounds.
    EXPECT_LE(worst, 2 * vpc::sound::fm_gain + 1);
}

TEST(SoundRenderer, SpeakerToneSoundsExactlyWhenAndAsLongAsAsked) {
    struct Case {
        std::int64_t start_ns, length_ns;
        double hz;
    };
    const Case cases[] = {
        {10 * ms, 1 * ms, 1000}, // a 1 ms blip: 48 samples
        {3333333, 5 * ms, 440},  // starting between two samples
        {20 * ms, 250000, 2000}, // a quarter millisecond, half a period
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start_ns << " ns, " << c.hz << " Hz");
        std::vector<std::int16_t> s =
            render(false, {tone(c.start_ns, c.hz), quiet(c.start_ns + c.length_ns)}, 2400);
        double start = static_cast<double>(c.start_ns) * rate_hz / 1e9;
        double end = static_cast<double>(c.start_ns + c.length_ns) * rate_hz / 1e9;
        // Nothing before the event's own sample: the band limit never reaches back.
        std::size_t first = first_louder(s, 0);
        EXPECT_GE(first, static_cast<std::size_t>(start));
        EXPECT_LE(first, static_cast<std::size_t>(start) + kernel_half_width);
        // The audible part is the tone's length, its edges centred a fixed
        // kernel half-width later.
        double loud_from = static_cast<double>(first_louder(s, 1000));
        double loud_to = static_cast<double>(last_louder(s, 1000)) + 1;
        EXPECT_NEAR(loud_from, start + kernel_half_width, 1.5);
        EXPECT_NEAR(loud_to, end + kernel_half_width, 1.5);
        // And it settles: past the kernel only the DC blocker's slow return
        // to zero is left, no ring and no click.
        auto tail = static_cast<std::size_t>(end) + 2 * kernel_half_width + 2;
        EXPECT_LT(std::abs(*std::min_element(s.begin() + tail, s.end())), 150);
        EXPECT_LT(*std::max_element(s.begin() + tail, s.end()), 150);
    }
}

TEST(SoundRenderer, SpeakerPitchFollowsTheTimerDivisor) {
    for (double hz : {1000.0, 440.0, 150.0, 3000.0}) {
        SCOPED_TRACE(hz);
        Event on = tone(0, hz);
        std::vector<std::int16_t> s = render(false, {on, quiet(200 * ms)}, 200 * 48);
        double exact = static_cast<double>(pit_hz) / on.reg;
        EXPECT_NEAR(frequency_hz(s, 480, s.size()), exact, 0.05);
    }
}

TEST(SoundRenderer, SpeakerToneChangesKeepTheWaveGoing) {
    // The same tone asked for again goes on unbroken.
    std::vector<std::int16_t> plain = render(false, {tone(0, 1000)}, 2400);
    EXPECT_EQ(render(false, {tone(0, 1000), tone(10 * ms + 300, 1000)}, 2400), plain);
    // A new pitch, asked for while the wave is low, starts from where the
    // wave is: no short pulse appears, every level lasts at least the
    // shorter half period (24 samples at 1000 Hz).
    std::vector<std::int16_t> changed =
        render(false, {tone(0, 1000), tone(10 * ms + 750000, 700)}, 2400);
    double last = -1, shortest = 1e9;
    for (std::size_t i = 400; i < changed.size(); ++i) {
        if ((changed[i - 1] < 0) == (changed[i] < 0)) continue;
        if (last >= 0) shortest = std::min(shortest, static_cast<double>(i) - last);
        last = static_cast<double>(i);
    }
    EXPECT_GE(shortest, 23);
    EXPECT_NEAR(frequency_hz(changed, 1000, 2400), static_cast<double>(pit_hz) / (pit_hz / 700), 1);
}

TEST(SoundRenderer, SpeakerSquareWaveDoesNotAlias) {
    // A 7 kHz square has harmonics at 21, 35 and 49 kHz; sampled naively the
    // 35 and 49 kHz ones fold back to about 12.9 kHz and 1.1 kHz.
    Event on = tone(0, 7000);
    std::vector<std::int16_t> s = render(false, {on}, 9600);
    double f = static_cast<double>(pit_hz) / on.reg;
    double fundamental = magnitude_at(s, 2400, 9600, f);
    ASSERT_GT(fundamental, 500);
    for (double alias : {5 * f - rate_hz, 7 * f - rate_hz}) {
        SCOPED_TRACE(alias);
        EXPECT_LT(magnitude_at(s, 2400, 9600, std::abs(alias)), fundamental * 1e-3);
    }
}

TEST(SoundRenderer, FmNoteSoundsAtItsFNumberPitch) {
    struct Case {
        int fnum, block;
    };
    for (Case c : {Case{580, 4}, Case{0x2AE, 5}, Case{0x158, 3}}) {
        SCOPED_TRACE(testing::Message() << "fnum " << c.fnum << " block " << c.block);
        std::vector<std::int16_t> s = render(true, sine_note(0, c.fnum, c.block), 48000);
        double expected = c.fnum * 49716.0 / std::pow(2.0, 20 - c.block);
        EXPECT_NEAR(frequency_hz(s, 4800, s.size()), expected, 0.05);
        EXPECT_GT(rms(s, 4800, s.size()), 1000);
    }
}

TEST(SoundRenderer, FmRateConversionLeavesNoImage) {
    // A 10 kHz sine from the chip (multiplier 10) has its image about the
    // chip's 49716 Hz rate at 39.7 kHz, which would fold to 8.3 kHz.
    std::vector<Event> e = sine_note(0, 659, 5);
    for (Event& x : e)
        if (x.reg == 0x23) x.value = 0x2A;
    std::vector<std::int16_t> s = render(true, e, 24000);
    double f = 659 * 49716.0 / 32768 * 10;
    double tone_level = magnitude_at(s, 2400, s.size(), f);
    ASSERT_GT(tone_level, 900); // a full-volume sine, not cut by the conversion
    EXPECT_LT(magnitude_at(s, 2400, s.size(), rate_hz - (49716 - f)), tone_level * 1e-3);
}

TEST(SoundRenderer, EventsInTheMiddleOfABlockTakeEffectAtTheirSample) {
    std::vector<std::int16_t> spk = render(false, {tone(10 * ms, 1000)}, 1000);
    EXPECT_GE(first_louder(spk, 0), 480u);
    EXPECT_LE(first_louder(spk, 0), 480u + kernel_half_width);
    EXPECT_NEAR(static_cast<double>(first_louder(spk, 1000)), 480 + kernel_half_width, 1);

    std::vector<std::int16_t> fm = render(true, sine_note(10 * ms, 580, 4), 1000);
    EXPECT_GE(first_louder(fm, 0), 480u);
    EXPECT_LE(first_louder(fm, 0), 484u); // the chip's own pipeline is a few samples
}

TEST(SoundRenderer, WithoutAnFmCardTheChipIsSilent) {
    std::vector<std::int16_t> s = render(false, sine_note(0, 580, 4), 4800);
    EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](std::int16_t v) { return v == 0; }));
}

TEST(SoundRenderer, WaveformsActOnlyWhileRegister1EnablesThem) {
    // Carrier waveform 1 is a half sine: the negative half is cut away.
    std::vector<Event> e = sine_note(0, 580, 4);
    e.push_back(opl(0, 0xE3, 0x01));
    e.push_back(opl(100 * ms, 0x01, 0x20)); // enable: the stored waveform applies
    e.push_back(opl(200 * ms, 0x01, 0x00)); // disable: back to the sine
    std::vector<std::int16_t> s = render(true, e, 300 * 48);
    auto lowest = [&](int from_ms) {
        return *std::min_element(s.begin() + from_ms * 48 + 480, s.begin() + (from_ms + 100) * 48);
    };
    EXPECT_LT(lowest(0), -3000);
    EXPECT_GT(lowest(100), -50);
    EXPECT_LT(lowest(200), -3000);
}

TEST(SoundRenderer, LoudMixSaturatesInsteadOfWrapping) {
    std::vector<Event> e;
    const std::uint8_t slot_of_voice[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
    for (int v = 0; v < 9; ++v) {
        auto m = slot_of_voice[v];
        for (Event x : sine_note(0, 580, 4)) {
            if (x.reg >= 0x20 && x.reg < 0xA0)
                x.reg = static_cast<std::uint16_t>(x.reg + m);
            else
                x.reg = static_cast<std::uint16_t>(x.reg + v);
            e.push_back(x);
        }
    }
    e.push_back(tone(0, 300));
    std::vector<std::int16_t> s = render(true, e, 9600);
    EXPECT_EQ(*std::max_element(s.begin(), s.end()), 32767);
    EXPECT_EQ(*std::min_element(s.begin(), s.end()), -32768);
    int biggest_jump = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
        biggest_jump = std::max(biggest_jump, std::abs(s[i] - s[i - 1]));
    EXPECT_LT(biggest_jump, 20000); // a wrap-around would jump by about 65535
}

} // namespace
