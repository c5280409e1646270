// Score files for the music tests, written into the test's binary directory
// and compiled into a buffer of our own, then played through the FM driver on
// the in-process machine's card with the game's tick clock. What reached the
// card is read back from the machine's record of register writes.
#pragma once

#include "game/clock/clock.h"
#include "game/music/fm/fm.h"
#include "game/music/fm/fm_pitch.h"
#include "game/music/instrument_bank.h"
#include "game/music/score.h"
#include "machine_in_process.h"
#include "platform/capture.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace music_fixture {

// The notes that the card's voices started and stopped, decoded from the
// register writes: "on 60", "off 60" (MIDI note numbers). A voice struck
// anew while it sounds shows as its release, then its start.
class ChipNotes {
  public:
    // The notes started or stopped since the last call.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        const std::vector<vpc::sound::Event>& events = vpc::capture::events();
        for (; seen < events.size(); ++seen) {
            const vpc::sound::Event& e = events[seen];
            if (e.kind != vpc::sound::EventKind::opl_write) continue;
            const int reg = e.reg & 0xFF;
            const bool was_on = regs[reg] & key_bit;
            regs[reg] = e.value;
            if (reg < 0xB0 || reg > 0xB8) continue;
            const bool on = e.value & key_bit;
            if (on)
                out.push_back("on " + std::to_string(note_of(reg - 0xB0)));
            else if (was_on)
                out.push_back("off " + std::to_string(note_of(reg - 0xB0)));
        }
        return out;
    }
    // The bank record that voice v holds, as a note on at velocity 200
    // loads it; -1 if none.
    int record_of_voice(int v) const {
        constexpr std::array<int, 9> modulator = {0x00, 0x01, 0x02, 0x08, 0x09,
                                                  0x0A, 0x10, 0x11, 0x12};
        const int m = modulator[static_cast<std::size_t>(v)];
        for (std::size_t n = 0; n < instrument_bank.size(); ++n) {
            const Instrument& r = instrument_bank[n];
            const int loud = 63 - (r.carrier_level & 0x3F);
            const int level = (r.carrier_level & 0xC0) | (63 - loud * 200 / 256);
            if (regs[0x20 + m] == r.modulator_character && regs[0x23 + m] == r.carrier_character &&
                regs[0x40 + m] == r.modulator_level && regs[0x43 + m] == level &&
                regs[0x60 + m] == r.modulator_attack_decay &&
                regs[0x63 + m] == r.carrier_attack_decay &&
                regs[0x80 + m] == r.modulator_sustain_release &&
                regs[0x83 + m] == r.carrier_sustain_release &&
                regs[0xE0 + m] == r.modulator_waveform && regs[0xE3 + m] == r.carrier_waveform &&
                regs[0xC0 + v] == r.feedback_connection)
                return static_cast<int>(n);
        }
        return -1;
    }
    // The voice whose key is on, the last one started; -1 if none.
    int last_voice_on() const { return last_on; }

  private:
    static constexpr std::uint8_t key_bit = 0x20;
    int note_of(int v) {
        const FmPitch p = {static_cast<std::uint16_t>(regs[0xA0 + v] | (regs[0xB0 + v] & 3) << 8),
                           static_cast<std::uint8_t>((regs[0xB0 + v] >> 2) & 7)};
        if (regs[0xB0 + v] & key_bit) last_on = v;
        for (int n = 0; n < 128; ++n) {
            const FmPitch want = fm_pitch(static_cast<std::uint8_t>(n));
            if (want.fnumber == p.fnumber && want.block == p.block) return n;
        }
        return -1;
    }
    std::size_t seen = 0;
    std::array<std::uint8_t, 256> regs{};
    int last_on = -1;
};

// The card set up with the game's bank, the game's tick clock counting from
// 0, and the machine recording the register writes.
class OnTheCard : public ::testing::Test {
  protected:
    void SetUp() override {
        power_on_in_process();
        fm_base_port = 0x220;
        fm_init();
        fm_set_instruments(instrument_bank);
        install_tick();
        vpc::capture::start();
    }
    void TearDown() override {
        vpc::capture::stop();
        remove_tick();
    }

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
    // The bank record that channel k's notes sound with now, found by
    // striking one and reading the voice back.
    int program_of(int k) {
        fm_note_on(static_cast<std::uint8_t>(k), 60, music_velocity);
        notes.take();
        const int record = notes.record_of_voice(notes.last_voice_on());
        fm_note_off(static_cast<std::uint8_t>(k), 60, music_velocity);
        notes.take();
        return record;
    }
    // Waits on the machine's clock until the game's tick count is t.
    static void wait_for_tick(std::uint32_t t) {
        std::uint32_t now = 0;
        for (read_ticks(&now); now < t; read_ticks(&now)) vpc::delay_ms(1);
    }

    static constexpr std::size_t guard_bytes = 64;
    static constexpr std::uint8_t guard = 0xA5; // never a note number the tests write
    std::vector<std::uint8_t> buffer;
    std::filesystem::path path;
    ChipNotes notes;
};

} // namespace music_fixture
