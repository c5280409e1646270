// The scenes' pace and sound on the in-process machine, watched without
// waking the program: a probe on the timer tick notes the frame on screen at
// every tick (and types the key that ends a scene at a chosen tick), and the
// machine's record of sound events shows every blip and FM register write
// with its time. The reward animations with and without the FM card, the
// speech blips' tones and pauses, and the scenes that must leave the music
// alone.
#include "game/clock/clock.h"
#include "game/data/data.h"
#include "game/music/fm/fm_pitch.h"
#include "game/music/music.h"
#include "game/music/score.h"
#include "game/scenes/scenes.h"
#include "game/screen/screen.h"
#include "game/shared.h"
#include "platform/capture.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/time_base.h"
#include "scenes_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vpc::sound::Event;
using vpc::sound::EventKind;

constexpr std::uint16_t space_key = 0x39 << 8 | ' ';

// What the tick probe saw: the colours at two far corners of the 96x96
// animation (equal once a frame is whole), one entry per tick.
struct Probe {
    std::vector<std::uint8_t> frames;
    int key_at = -1;         // the tick at which the probe types Space
    std::int64_t key_ns = 0; // machine time when it did
};
Probe probe;

void probe_tick() {
    tick_handler(); // the game's own count goes on
    const std::uint8_t first = screen[0], last = screen[95 * 320 + 95];
    probe.frames.push_back(first == last ? first : 0);
    if (static_cast<int>(probe.frames.size()) == probe.key_at) {
        vpc::push_key(vpc::detail::machine(), space_key);
        probe.key_ns = vpc::detail::host().now_ns();
    }
}

std::int64_t now_ns() {
    return vpc::detail::host().now_ns();
}

class ScenePace : public scenes_fixture::OwnScreen {
  protected:
    void SetUp() override {
        OwnScreen::SetUp();
        install_tick();
        probe = Probe{};
        vpc::set_tick_handler(probe_tick);
        vpc::capture::start();
    }
    void TearDown() override {
        vpc::capture::stop();
        remove_tick();
        if (music_on) {
            music_stop();
            music_on = 0;
            std::free(score_buffer);
            score_buffer = nullptr;
        }
        OwnScreen::TearDown();
    }
    // The FM card in use with score text loaded, as the stage script leaves it.
    void music_with(const std::string& text) {
        ASSERT_EQ(music_init(), 1);
        music_on = 1;
        const fs::path path = fs::path(KITTY_TEST_BINARY_DIR) / "pace_score.txt";
        std::ofstream(path, std::ios::binary) << text;
        compile_score(path.c_str());
    }
};

// The FM register writes recorded from machine time from_ns on.
std::vector<Event> fm_writes(std::int64_t from_ns = 0) {
    std::vector<Event> out;
    for (const Event& e : vpc::capture::events())
        if (e.kind == EventKind::opl_write && e.time_ns >= from_ns) out.push_back(e);
    return out;
}

// The chip's registers after every write recorded.
std::array<std::uint8_t, 256> chip_registers() {
    std::array<std::uint8_t, 256> regs{};
    for (const Event& e : fm_writes()) regs[e.reg & 0xFF] = e.value;
    return regs;
}

// The MIDI note of the first key-on recorded from from_ns on; -1 if none.
int first_note_on(std::int64_t from_ns) {
    std::array<std::uint8_t, 256> regs{};
    for (const Event& e : vpc::capture::events()) {
        if (e.kind != EventKind::opl_write) continue;
        regs[e.reg & 0xFF] = e.value;
        const int v = (e.reg & 0xFF) - 0xB0;
        if (e.time_ns < from_ns || v < 0 || v > 8 || !(e.value & 0x20)) continue;
        const FmPitch p = {static_cast<std::uint16_t>(regs[0xA0 + v] | (e.value & 3) << 8),
                           static_cast<std::uint8_t>((e.value >> 2) & 7)};
        for (int n = 0; n < 128; ++n) {
            const FmPitch want = fm_pitch(static_cast<std::uint8_t>(n));
            if (want.fnumber == p.fnumber && want.block == p.block) return n;
        }
    }
    return -1;
}

struct AnimationCase {
    const char* name;
    void (*scene)();
    std::vector<int> cycle; // scene_bank slots in the order shown
    int key_tick;
    bool ends_on_pair; // kitty_happy: the key test comes only before each pair
};

// The frames follow the cycle from its start, each on screen for exactly two
// ticks, however the key test before a frame idles; the key typed at a tick
// ends the scene within the frame then shown (kitty_happy's after its slot
// 6), which stays on screen; the keyboard is left empty. With the card the
// music plays from the score's first note while the frames are held, and
// is stopped at the end; without it no register is written at all.
TEST_F(ScenePace, RewardFramesHoldTwoTicksAndAKeyEndsTheScene) {
    const std::vector<AnimationCase> cases = {
        {"happy", kitty_happy, {5, 6}, 17, true},
        {"happy, key during slot 6", kitty_happy, {5, 6}, 20, true},
        {"had fun", kitty_had_fun, {11, 12, 13, 14, 13, 12}, 27, false},
        {"goodnight", kitty_goodnight, {7, 8, 9, 10, 9, 8}, 30, false},
    };
    for (const bool fm : {false, true}) {
        for (const AnimationCase& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << (fm ? ", with the FM card" : ""));
            TearDown();
            SetUp();
            // The score has already played on: the scene must rewind it.
            if (fm) {
                music_with("%C0\n%I6\nA0 3\nC1 3\nE1 3\n");
                for (int i = 0; i < 200; ++i) {
                    music_service();
                    vpc::delay_ms(1);
                }
                ASSERT_NE(channel_table[0].note, 69);
            }
            probe.frames.clear();
            probe.key_at = c.key_tick;
            const std::int64_t start_ns = now_ns();
            c.scene();
            const std::int64_t end_ns = now_ns();
            const std::vector<std::uint8_t> seen = probe.frames;

            // Runs of equal frames, from the first frame of the animation on.
            std::vector<std::pair<std::uint8_t, int>> runs;
            for (std::uint8_t f : seen) {
                if (f < scenes_fixture::scene_colour(5)) {
                    ASSERT_TRUE(runs.empty()) << "a tick without a whole frame";
                    continue;
                }
                if (!runs.empty() && runs.back().first == f)
                    ++runs.back().second;
                else
                    runs.emplace_back(f, 1);
            }
            ASSERT_GE(runs.size(), 6u);
            for (std::size_t i = 0; i < runs.size(); ++i) {
                EXPECT_EQ(runs[i].first, scenes_fixture::scene_colour(c.cycle[i % c.cycle.size()]))
                    << "frame " << i;
                if (i + 1 < runs.size()) {
                    EXPECT_EQ(runs[i].second, 2) << "frame " << i;
                }
            }
            EXPECT_LT(end_ns - probe.key_ns, 5 * 1000000) << "the key ends the scene at once";
            const std::uint8_t last = window[95 * 320 + 95];
            EXPECT_EQ(last,
                      c.ends_on_pair ? scenes_fixture::scene_colour(c.cycle[1]) : runs.back().first)
                << "the frame left on screen";
            EXPECT_FALSE(vpc::key_waiting());

            if (!fm) {
                EXPECT_TRUE(fm_writes(start_ns).empty()) << "no music call without the card";
                continue;
            }
            EXPECT_EQ(first_note_on(start_ns), 69) << "the music starts from its first note";
            const auto regs = chip_registers();
            for (int v = 0; v < 9; ++v) EXPECT_FALSE(regs[0xB0 + v] & 0x20) << "voice " << v;
            // The notes changed while the frames were held, every 3 ticks.
            int notes_on = 0;
            for (const Event& e : fm_writes(start_ns))
                notes_on += (e.reg & 0xF0) == 0xB0 && (e.value & 0x20);
            EXPECT_GE(notes_on, c.key_tick / 3 - 1);
        }
    }
}

// Each spoken letter: a tone of 1000 + 700 r1 / 32768 Hz for 100 + 50 r2 /
// 32768 ms, then 100 + 50 r3 / 32768 ms of silence, r1..r3 drawn in that
// order; a blank sounds nothing.
TEST_F(ScenePace, SpeechBlipsTakeTheirToneAndPausesFromTheDraws) {
    const char* const text = "Kit ty!";
    seed_random(4242);
    struct Blip {
        std::uint16_t divisor;
        int sound_ms, silence_ms;
    };
    std::vector<Blip> want;
    for (const char* c = text; *c; ++c) {
        if (*c == ' ') continue;
        const int r1 = random_value(), r2 = random_value(), r3 = random_value();
        const unsigned hz = static_cast<unsigned>(1000 + 700 * r1 / 32768);
        want.push_back({static_cast<std::uint16_t>(vpc::pit_hz / hz), 100 + 50 * r2 / 32768,
                        100 + 50 * r3 / 32768});
    }
    seed_random(4242);
    kitty_speaks(text);

    std::vector<Event> speaker;
    for (const Event& e : vpc::capture::events())
        if (e.kind != EventKind::opl_write) speaker.push_back(e);
    ASSERT_GE(speaker.size(), 2 * want.size() + 1);
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "blip " << i);
        const Event& on = speaker[2 * i];
        const Event& off = speaker[2 * i + 1];
        ASSERT_EQ(on.kind, EventKind::speaker_tone);
        ASSERT_EQ(off.kind, EventKind::speaker_off);
        EXPECT_EQ(on.reg, want[i].divisor);
        // Drawing costs the machine a few calls of 1 us each.
        EXPECT_NEAR((off.time_ns - on.time_ns) / 1e6, want[i].sound_ms, 0.1);
        if (2 * i + 2 < speaker.size() && i + 1 < want.size()) {
            EXPECT_NEAR((speaker[2 * i + 2].time_ns - off.time_ns) / 1e6, want[i].silence_ms, 0.1);
        }
    }
    EXPECT_EQ(speaker.back().kind, EventKind::speaker_off) << "the speaker is left silent";
}

// The thinking scene and the finale's growing book and closing pictures do
// not service the music: no register is written while they run, though a
// score is loaded and playing. The finale's closing music starts only in its
// key wait, and stops with its key.
TEST_F(ScenePace, ThinkingAndTheFinalesPicturesLeaveTheMusicAlone) {
    music_with("%C0\n%I6\nA0 3\nC1 3\n");
    for (int i = 0; i < 20; ++i) {
        music_service();
        vpc::delay_ms(10);
    }
    std::int64_t from_ns = now_ns();
    kitty_thinks("Hi");
    EXPECT_TRUE(fm_writes(from_ns).empty()) << "the thinking scene";

    const fs::path dir = fs::path(KITTY_TEST_BINARY_DIR) / "pace_finale";
    fs::create_directories(dir);
    std::ofstream(dir / "book.grp", std::ios::binary) << std::string(1024, '\x42');
    std::ofstream(dir / "masque.txt", std::ios::binary) << "%C0\n%I6\nE0 4\nG0 4\n";
    const fs::path back = fs::current_path();
    fs::current_path(dir);
    probe.frames.clear();
    probe.key_at = 60; // 3.3 s on: the pictures take 2.2 s
    music_stop();      // as the goodnight scene leaves it
    from_ns = now_ns();
    finale();
    fs::current_path(back);
    const std::vector<Event> writes = fm_writes(from_ns);
    ASSERT_FALSE(writes.empty());
    EXPECT_GE(writes.front().time_ns - from_ns, 2200 * 1000000LL) << "none during the pictures";
    EXPECT_EQ(first_note_on(from_ns), 64) << "the closing music from its first note";
    EXPECT_LT(writes.back().time_ns - probe.key_ns, 5 * 1000000) << "stopped at the key";
    const auto regs = chip_registers();
    for (int v = 0; v < 9; ++v) EXPECT_FALSE(regs[0xB0 + v] & 0x20) << "voice " << v;
}

// A bubble services the music while it opens and waits only when asked to:
// the warnings and refusals are, the wish and thanks bubbles are not.
TEST_F(ScenePace, BubblesServiceTheMusicOnlyWhenAsked) {
    music_with("%C0\n%I6\nA0 3\nC1 3\n");
    const Tile picture{};
    for (const std::int16_t service : {0, 1}) {
        probe.frames.clear();
        probe.key_at = 20; // closes the bubble 1.1 s on
        const std::int64_t from_ns = now_ns();
        show_bubble("Hi", picture, service);
        EXPECT_EQ(probe.frames.size(), 20u) << "the bubble waited for its key";
        EXPECT_EQ(fm_writes(from_ns).empty(), service == 0) << "service " << service;
    }
}

} // namespace
