// The window's sound path as a whole: events taken from the machine's queue
// on SDL's audio thread, rendered and handed to the device through the
// constant-lag stream reach SDL's disk driver sample for sample as the
// renderer makes them for the same events.
#include "platform/hosts/window/window_audio.h"
#include "platform/machine_state.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vpc::window {
namespace {

constexpr std::int64_t ms = 1'000'000;

// Puts an event into the machine's queue as a program does.
void queue_event(MachineState& m, const sound::Event& event) {
    const std::uint64_t tail = m.sound_tail.load(std::memory_order_relaxed);
    m.sound_events[tail % sound_ring_slots] = event;
    m.sound_tail.store(tail + 1, std::memory_order_release);
}

// The signal with leading silence cut and every silence of 8 samples or
// more cut to 8: what may differ between two renderings that hold the same
// sounds at a lag kept by growing or shrinking silences.
std::vector<std::int16_t> sounds_only(const std::vector<std::int16_t>& signal) {
    std::vector<std::int16_t> out;
    int zeros = 0;
    for (std::int16_t s : signal) {
        if (s == 0 && (out.empty() || ++zeros > hosts::AudioStream::quiet_run_samples)) continue;
        if (s != 0) zeros = 0;
        out.push_back(s);
    }
    return out;
}

TEST(WindowAudio, DiskDeviceGetsTheRenderersSamples) {
    const std::string file =
        testing::TempDir() + "window_audio_" + std::to_string(getpid()) + ".raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);

    auto machine = std::make_unique<MachineState>();
    machine->fm_present = true;
    // A speaker tone, an FM note (a plain sine on voice 0) and a second tone
    // over the end of the note.
    const std::vector<sound::Event> events = [] {
        std::vector<sound::Event> list{{60 * ms, sound::EventKind::speaker_tone, 1193, 0},
                                       {90 * ms, sound::EventKind::speaker_off, 0, 0}};
        const std::pair<std::uint16_t, std::uint8_t> note[] = {
            {0x20, 0x01}, {0x23, 0x01}, {0x40, 0x3F}, {0x43, 0x00}, {0x60, 0xF4},
            {0x63, 0xF4}, {0x80, 0x0F}, {0x83, 0x0F}, {0xA0, 0x41}, {0xB0, 0x32}};
        for (auto [reg, value] : note)
            list.push_back({120 * ms, sound::EventKind::opl_write, reg, value});
        list.push_back({200 * ms + 12345, sound::EventKind::speaker_tone, 2711, 0});
        list.push_back({230 * ms, sound::EventKind::opl_write, 0xB0, 0x12}); // key off
        list.push_back({260 * ms + 777, sound::EventKind::speaker_off, 0, 0});
        return list;
    }();
    for (const auto& event : events) queue_event(*machine, event);

    // Machine time moves one device block per callback, so the device's
    // clock and the machine's agree exactly and no silence is trimmed.
    std::atomic<std::int64_t> clock_ns = 20 * ms;
    {
        WindowAudio audio(*machine, [&] {
            return clock_ns += WindowAudio::block_samples * sound::ns_per_second / sound::rate_hz;
        });
        std::string error;
        if (!audio.open(error)) GTEST_SKIP() << "no disk audio driver: " << error;
        while (clock_ns < 450 * ms) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Only once the host has let go of its device: its keeper thread, still
    // watching the device, would close it a second time.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);

    std::ifstream in(file, std::ios::binary);
    std::vector<std::int16_t> played;
    for (std::int16_t s; in.read(reinterpret_cast<char*>(&s), sizeof s);) played.push_back(s);
    std::remove(file.c_str());

    sound::Renderer renderer(true);
    for (const auto& event : events) renderer.push(event);
    std::vector<std::int16_t> expected(sound::rate_hz * 400 / 1000);
    renderer.render(expected);

    const auto got = sounds_only(played), want = sounds_only(expected);
    ASSERT_GT(want.size(), 4800u); // the note and the tones are there
    ASSERT_GE(got.size(), want.size() * 9 / 10);
    const std::size_t n = std::min(got.size(), want.size());
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(got[i], want[i]) << "sample " << i;
}

std::vector<std::int16_t> read_raw(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::int16_t> played;
    for (std::int16_t s; in.read(reinterpret_cast<char*>(&s), sizeof s);) played.push_back(s);
    std::remove(file.c_str());
    return played;
}

std::size_t first_sound(const std::vector<std::int16_t>& signal) {
    return static_cast<std::size_t>(
        std::find_if(signal.begin(), signal.end(), [](auto s) { return s != 0; }) - signal.begin());
}

TEST(WindowAudio, DeviceStopsInARestAndRestartsAtTheSameLag) {
    const std::string base = testing::TempDir() + "window_rest_" + std::to_string(getpid());
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (base + "_1.raw").c_str(), 1);
    // A block every 2 ms of real time, each moving machine time 8 ms: the
    // rest of a second passes in a quarter of a second, and the host's
    // thread has as long again to see it and stop the device before machine
    // time passes 2 s, however loaded the machine is.
    setenv("SDL_DISKAUDIODELAY", "2", 1);
    auto machine = std::make_unique<MachineState>();
    machine->fm_present = false;
    constexpr std::int64_t block_ns =
        WindowAudio::block_samples * sound::ns_per_second / sound::rate_hz;
    std::atomic<std::int64_t> clock_ns = 0;
    std::int64_t stopped_at = 0;
    std::vector<sound::Event> events;
    int restarts = 0;
    {
        WindowAudio audio(*machine, [&] { return clock_ns += block_ns; });
        std::string error;
        if (!audio.open(error)) GTEST_SKIP() << "no disk audio driver: " << error;
        // The disk driver keeps running unless told: a restart would start
        // its file afresh. Here each run has a file of its own.
        EXPECT_FALSE(audio.stops_in_rest());
        audio.set_stops_in_rest(true);
        auto service_until = [&](auto done) {
            for (int i = 0; i < 5000 && !done(); ++i) {
                ASSERT_EQ(audio.service(error), WindowAudio::News::none) << error;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ASSERT_TRUE(done());
        };
        // Nothing sounds: after a second of rest the device stops, and
        // machine time (moved by its blocks) stands still.
        service_until([&] { return !audio.running(); });
        stopped_at = clock_ns;
        EXPECT_GE(stopped_at, sound::ns_per_second);
        EXPECT_LT(stopped_at, 2 * sound::ns_per_second);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(clock_ns, stopped_at);
        stopped_at = clock_ns += 3 * sound::ns_per_second; // the program goes on meanwhile
        // A tone comes: the device starts again.
        setenv("SDL_DISKAUDIOFILE", (base + "_2.raw").c_str(), 1);
        events = {{stopped_at + 5 * ms + 321, sound::EventKind::speaker_tone, 1193, 0},
                  {stopped_at + 35 * ms, sound::EventKind::speaker_off, 0, 0}};
        for (const auto& event : events) queue_event(*machine, event);
        service_until([&] { return audio.running() && clock_ns > stopped_at + 300 * ms; });
        restarts = audio.restarts();
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO); // as above
    unsetenv("SDL_DISKAUDIODELAY");
    EXPECT_EQ(restarts, 1);
    const auto before = read_raw(base + "_1.raw"), after = read_raw(base + "_2.raw");
    EXPECT_TRUE(std::all_of(before.begin(), before.end(), [](auto s) { return s == 0; }));

    sound::Renderer renderer(false);
    for (const auto& event : events) renderer.push(event);
    std::vector<std::int16_t> expected(
        static_cast<std::size_t>(sound::sample_at(stopped_at + 100 * ms)));
    renderer.render(expected);
    // The device's first block after the start is at the usual lag behind
    // machine time and a block more, which a starting sound server takes at
    // once. This device does not, so at its second block that surplus goes
    // from the silence before the tone. The tone is sample for sample as
    // rendered.
    const std::int64_t first_ready =
        sound::sample_at(stopped_at + block_ns - WindowAudio::margin_ns);
    const std::int64_t started_at =
        first_ready - (2 * WindowAudio::block_samples + hosts::AudioStream::headroom_samples);
    ASSERT_LT(first_sound(after), after.size()) << "the tone was played";
    EXPECT_EQ(static_cast<std::int64_t>(first_sound(after)),
              static_cast<std::int64_t>(first_sound(expected)) - started_at -
                  WindowAudio::block_samples);
    EXPECT_EQ(sounds_only(after), sounds_only(expected));
}

} // namespace
} // namespace vpc::window
