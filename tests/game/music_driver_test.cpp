// The FM driver on the machine's own card, read back through the machine's
// record of queued register writes: pitch, voices, instrument loading with
// the velocity scaling, reset and set-up, the detection test and the held
// timer tick.
#include "game/music/fm/fm.h"
#include "game/music/fm/fm_builtin.h"
#include "game/music/fm/fm_pitch.h"
#include "game/music/instrument_bank.h"
#include "game/music/music.h"
#include "machine_in_process.h"
#include "platform/capture.h"
#include "platform/machine.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

constexpr std::array<std::uint8_t, 9> modulator = {0x00, 0x01, 0x02, 0x08, 0x09,
                                                   0x0A, 0x10, 0x11, 0x12};
using Registers = std::array<std::uint8_t, 11>; // a voice's registers in record order

int game_ticks = 0;
void game_tick() {
    ++game_ticks;
}

// The chip's registers as the driver left them: every register write the
// machine queued since SetUp, replayed in order.
class FmDriver : public ::testing::Test {
  protected:
    void SetUp() override {
        power_on_in_process();
        fm_base_port = 0x220;
        vpc::capture::start();
        fm_init();
        game_ticks = 0;
        vpc::set_tick_handler(game_tick);
    }
    void TearDown() override {
        vpc::capture::stop();
        vpc::set_tick_handler(nullptr);
        vpc::detail::machine().fm_present = true;
    }

    static std::array<std::uint8_t, 256> chip() {
        std::array<std::uint8_t, 256> regs{};
        for (const vpc::sound::Event& e : vpc::capture::events())
            if (e.kind == vpc::sound::EventKind::opl_write) regs[e.reg & 0xFF] = e.value;
        return regs;
    }
    static bool key_on(int voice) { return chip()[0xB0 + voice] & 0x20; }
    static FmPitch pitch_of(int voice) {
        const auto regs = chip();
        return {static_cast<std::uint16_t>(regs[0xA0 + voice] | (regs[0xB0 + voice] & 0x03) << 8),
                static_cast<std::uint8_t>((regs[0xB0 + voice] >> 2) & 0x07)};
    }
    static int voice_of(std::uint8_t note) {
        const FmPitch want = fm_pitch(note);
        for (int v = 0; v < 9; ++v) {
            const FmPitch p = pitch_of(v);
            if (key_on(v) && p.fnumber == want.fnumber && p.block == want.block) return v;
        }
        return -1;
    }
    static Registers voice_record(int v) {
        const auto regs = chip();
        const int m = modulator[v], c = m + 3;
        return {regs[0x20 + m], regs[0x20 + c], regs[0x40 + m], regs[0x40 + c],
                regs[0x60 + m], regs[0x60 + c], regs[0x80 + m], regs[0x80 + c],
                regs[0xE0 + m], regs[0xE0 + c], regs[0xC0 + v]};
    }
    static Registers record(std::span<const Instrument> table, int n, std::uint8_t carrier_level) {
        const Instrument& r = table[static_cast<std::size_t>(n)];
        return {r.modulator_character,       r.carrier_character,
                r.modulator_level,           carrier_level,
                r.modulator_attack_decay,    r.carrier_attack_decay,
                r.modulator_sustain_release, r.carrier_sustain_release,
                r.modulator_waveform,        r.carrier_waveform,
                r.feedback_connection};
    }
};

double cents(double hz, double want_hz) {
    return 1200.0 * std::log2(hz / want_hz);
}

TEST(FmPitch, EqualTemperamentFromMiddleC) {
    EXPECT_NEAR(fm_pitch_hz(fm_pitch(60)), 261.63, 0.2);
    EXPECT_NEAR(fm_pitch_hz(fm_pitch(69)), 440.0, 0.25);
    for (int n = 1; n < 256; ++n) {
        const FmPitch p = fm_pitch(static_cast<std::uint8_t>(n));
        ASSERT_LE(p.fnumber, 1023) << n;
        ASSERT_LE(p.block, 7) << n;
        // Above the chip's reach a note sounds whole octaves lower.
        int folded = n;
        while (440.0 * std::exp2((folded - 69) / 12.0) > 6208.0) folded -= 12;
        const double want_hz = 440.0 * std::exp2((folded - 69) / 12.0);
        // The nearest F-number of the finest block that reaches the note.
        const double exact = want_hz * std::exp2(20 - p.block) / fm_chip_rate_hz;
        EXPECT_LE(std::abs(p.fnumber - exact), 0.5) << "note " << n;
        if (p.block > 0) {
            EXPECT_GE(p.fnumber, 512) << "note " << n;
            EXPECT_LT(std::abs(cents(fm_pitch_hz(p), want_hz)), 2.0) << "note " << n;
        }
    }
}

TEST_F(FmDriver, NoteOnWritesPitchAndKeyAndNoteOffReleases) {
    fm_note_on(0, 69, 200);
    ASSERT_TRUE(key_on(0));
    EXPECT_NEAR(fm_pitch_hz(pitch_of(0)), 440.0, 0.25);
    const FmPitch before = pitch_of(0);
    fm_note_off(0, 70, 200); // not sounding: nothing happens
    EXPECT_TRUE(key_on(0));
    fm_note_off(0, 69, 0);
    EXPECT_FALSE(key_on(0));
    EXPECT_EQ(pitch_of(0).fnumber, before.fnumber) << "the release keeps its pitch";
    EXPECT_EQ(pitch_of(0).block, before.block);

    fm_note_on(0x13, 72, 200); // channel 3: only the low four bits count
    ASSERT_GE(voice_of(72), 0);
    fm_note_on(3, 72, 0); // velocity 0 is a note off
    EXPECT_EQ(voice_of(72), -1);
}

TEST_F(FmDriver, NineVoicesThenTheLongestSoundingYields) {
    for (int k = 0; k < 9; ++k) fm_note_on(static_cast<std::uint8_t>(k % 3), 50 + k, 200);
    for (int k = 0; k < 9; ++k) EXPECT_TRUE(key_on(k)) << k;
    const int first = voice_of(50);
    fm_note_on(5, 70, 200);
    EXPECT_EQ(voice_of(70), first) << "the first note's voice is taken";
    EXPECT_EQ(voice_of(50), -1);

    const int freed = voice_of(53);
    fm_note_off(0, 53, 200);
    fm_note_on(6, 71, 200);
    EXPECT_EQ(voice_of(71), freed) << "a free voice before a sounding one";
    EXPECT_EQ(voice_of(53), -1);
    for (int k : {1, 2, 4, 5, 6, 7, 8})
        EXPECT_GE(voice_of(static_cast<std::uint8_t>(50 + k)), 0)
            << "note " << 50 + k << " sounds on";
}

// The first two voices are chosen by the same rules as the others: a note
// struck again keeps voice 0, a free voice 0 comes before a sounding one,
// and a voice 1 that has sounded longest yields first.
TEST_F(FmDriver, TheFirstVoicesAreChosenLikeTheOthers) {
    const auto sounding = [] {
        int n = 0;
        for (int v = 0; v < 9; ++v) n += key_on(v);
        return n;
    };
    fm_note_on(0, 60, 200);
    ASSERT_EQ(voice_of(60), 0);
    fm_note_on(0, 60, 200);
    EXPECT_EQ(voice_of(60), 0) << "struck again on its own voice";
    EXPECT_EQ(sounding(), 1);
    fm_reset(); // every voice fresh again

    for (int k = 0; k < 9; ++k) fm_note_on(1, static_cast<std::uint8_t>(40 + k), 200);
    ASSERT_EQ(voice_of(40), 0);
    ASSERT_EQ(voice_of(41), 1);
    fm_note_off(1, 40, 200);
    fm_note_on(2, 70, 200);
    EXPECT_EQ(voice_of(70), 0) << "the free voice 0";
    EXPECT_EQ(voice_of(41), 1) << "keeps sounding";
    fm_note_on(2, 71, 200); // all nine sound: voice 1's note is the oldest
    EXPECT_EQ(voice_of(71), 1);
    EXPECT_EQ(voice_of(42), 2) << "keeps sounding";
}

TEST_F(FmDriver, FreeVoiceReleasedLongestAgoIsTakenFirst) {
    fm_note_on(0, 60, 200);
    fm_note_on(0, 62, 200);
    const int v60 = voice_of(60), v62 = voice_of(62);
    fm_note_off(0, 62, 200);
    fm_note_off(0, 60, 200);
    // Seven voices were never used; after them the one released first.
    for (int k = 0; k < 7; ++k) fm_note_on(1, 40 + k, 200);
    fm_note_on(1, 64, 200);
    EXPECT_EQ(voice_of(64), v62);
    fm_note_on(1, 65, 200);
    EXPECT_EQ(voice_of(65), v60);
}

struct LevelCase {
    int record;
    std::uint8_t velocity;
    std::uint8_t carrier_level; // register 40h + carrier after the scaling
};

TEST_F(FmDriver, LoadsTheRecordWithTheCarrierScaledByVelocity) {
    fm_set_instruments(instrument_bank);
    const std::vector<LevelCase> cases = {
        {0, 200, 0x0E},  // 63 * 200 / 256 = 49 of 63 loud: attenuation 14
        {3, 200, 0x4E},  // the key-scale bits stay
        {2, 200, 0x12},  // 58 * 200 / 256 = 45: attenuation 18
        {0, 0x10, 0x1C}, // (16 | 128) / 256: 63 * 144 / 256 = 35, attenuation 28
        {0, 2, 0x20},    // 63 * 130 / 256 = 31.99: rounded down, attenuation 32
        {0, 27, 0x19},   // 63 * 155 / 256 = 38.14: by 256, not 257, attenuation 25
        {7, 127, 0x08},  // 56 * 255 / 256 = 55, attenuation 8; waveform bytes kept whole
    };
    for (const LevelCase& c : cases) {
        fm_program_change(4, static_cast<std::uint8_t>(c.record));
        fm_note_on(4, 60, c.velocity);
        const int v = voice_of(60);
        ASSERT_GE(v, 0);
        EXPECT_EQ(voice_record(v), record(instrument_bank, c.record, c.carrier_level))
            << "record " << c.record << " velocity " << int(c.velocity);
        fm_note_off(4, 60, 200);
    }
}

// The ten records as they were voiced, as a voice holds them after a note on
// at the game's velocity 200: the carrier's total level scaled by 200 / 256
// (attenuation 63 - (63 - level) * 200 / 256), its key-scale bits kept.
TEST_F(FmDriver, BankRecordsSoundAsVoiced) {
    constexpr std::array<Registers, 10> voiced = {{
        {0x21, 0x11, 0x4C, 0x0E, 0xF1, 0xF2, 0x63, 0x72, 0x00, 0x00, 0x04},
        {0xA5, 0xB1, 0xD2, 0x8E, 0x81, 0xF1, 0x03, 0x05, 0x00, 0x00, 0x02},
        {0x72, 0x62, 0x1C, 0x12, 0x51, 0x52, 0x03, 0x13, 0x00, 0x00, 0x0E},
        {0x11, 0x01, 0x8A, 0x4E, 0xF1, 0xF1, 0x11, 0xB3, 0x00, 0x00, 0x06},
        {0x21, 0x11, 0x11, 0x0E, 0xA3, 0xC4, 0x43, 0x22, 0x02, 0x00, 0x0D},
        {0x31, 0xA1, 0x1C, 0x8E, 0x41, 0x92, 0x0B, 0x3B, 0x00, 0x00, 0x0E},
        {0x71, 0x62, 0xC5, 0x12, 0x6E, 0x8B, 0x17, 0x0E, 0x00, 0x00, 0x02},
        {0x3B, 0x6E, 0x2E, 0x14, 0x04, 0x6E, 0x07, 0x12, 0x2F, 0x0C, 0x04},
        {0x32, 0x16, 0x87, 0x8E, 0xA1, 0x7D, 0x10, 0x33, 0x00, 0x00, 0x08},
        {0x01, 0x13, 0x8D, 0x0E, 0x51, 0x52, 0x53, 0x7C, 0x01, 0x00, 0x0C},
    }};
    fm_set_instruments(instrument_bank);
    for (int n = 0; n < 10; ++n) {
        fm_program_change(6, static_cast<std::uint8_t>(n));
        fm_note_on(6, 57, 200);
        const int v = voice_of(57);
        ASSERT_GE(v, 0);
        EXPECT_EQ(voice_record(v), voiced[static_cast<std::size_t>(n)]) << "record " << n;
        fm_note_off(6, 57, 200);
    }
    // Record 7 keeps its reserved bytes as voiced; no record loads them.
    EXPECT_EQ(instrument_bank[7].reserved, (std::array<std::uint8_t, 5>{0x04, 0x6F, 0x07, 0, 0}));
    for (int n : {0, 1, 2, 3, 4, 5, 6, 8, 9})
        EXPECT_EQ(instrument_bank[static_cast<std::size_t>(n)].reserved,
                  (std::array<std::uint8_t, 5>{}))
            << n;
}

TEST_F(FmDriver, ProgramChangeReachesSoundingNotesOfItsChannelOnly) {
    fm_set_instruments(instrument_bank);
    fm_note_on(2, 60, 200);
    fm_note_on(3, 64, 200);
    fm_program_change(2, 5);
    EXPECT_EQ(voice_record(voice_of(60)), record(instrument_bank, 5, 0x8E));
    EXPECT_EQ(voice_record(voice_of(64)), record(instrument_bank, 0, 0x0E));
    EXPECT_TRUE(key_on(voice_of(60))) << "the note goes on sounding";
}

TEST_F(FmDriver, ProgramsPastTheTableWrapOntoItsRecords) {
    // A table of the bank's first two records: whatever program a channel is
    // given, its notes take one of those two and nothing beyond them.
    fm_set_instruments(std::span(instrument_bank).first(2));
    const std::vector<std::pair<std::uint8_t, int>> cases = {
        {1, 1}, {2, 0}, {9, 1}, {150, 0}, {255, 1}};
    for (const auto& [program, want] : cases) {
        fm_program_change(3, program);
        fm_note_on(3, 60, 200);
        const std::uint8_t level = want == 0 ? 0x0E : 0x8E; // record 1 keeps its key-scale bit
        EXPECT_EQ(voice_record(voice_of(60)), record(instrument_bank, want, level))
            << "program " << int(program);
        fm_note_off(3, 60, 200);
    }
}

TEST_F(FmDriver, TablesResetAndSetUp) {
    fm_set_instruments(instrument_bank);
    fm_program_change(1, 4);
    fm_note_on(1, 60, 255); // 63 * 255 / 256 = 62 of 63 loud: attenuation 1
    fm_note_on(2, 62, 255);
    // A new table puts every channel back on program 0.
    fm_set_instruments(std::span(instrument_bank).subspan(1)); // a table starting at record 1
    fm_note_on(1, 64, 255);
    EXPECT_EQ(voice_record(voice_of(64)), record(instrument_bank, 1, 0x81));

    // Reset: every note off, channels on program 0 of the built-in table.
    fm_program_change(1, 4);
    const int v64 = voice_of(64);
    const FmPitch sounding = pitch_of(v64);
    fm_reset();
    for (int v = 0; v < 9; ++v) EXPECT_FALSE(key_on(v)) << v;
    // Key-off only: a releasing note keeps its pitch, also through the second
    // reset of a music_stop, so it dies away instead of dropping to a thump.
    fm_init();
    EXPECT_EQ(pitch_of(v64).fnumber, sounding.fnumber);
    EXPECT_EQ(pitch_of(v64).block, sounding.block);
    fm_note_on(1, 60, 255);
    EXPECT_EQ(voice_record(voice_of(60)), record(fm_builtin_instruments, 0, 0x01));
    fm_program_change(1, 15 + 16); // the built-in table wraps at 16 records
    EXPECT_EQ(voice_record(voice_of(60)), record(fm_builtin_instruments, 15, 0x01));

    // Set-up: waveform selection, deep tremolo and vibrato, melodic mode,
    // and neither speech synthesis mode nor keyboard split.
    for (const auto& [reg, value] : {std::pair{0xBD, 0x3F}, {0x08, 0xC0}}) {
        vpc::port_out(0x228, static_cast<std::uint8_t>(reg));
        vpc::port_out(0x229, static_cast<std::uint8_t>(value));
    }
    fm_init();
    EXPECT_EQ(chip()[0x01], 0x20);
    EXPECT_EQ(chip()[0xBD], 0xC0);
    EXPECT_EQ(chip()[0x08], 0x00);
    EXPECT_EQ(voice_of(60), -1) << "and everything as after a reset";
}

TEST_F(FmDriver, DetectionTimesTimerOne) {
    EXPECT_EQ(fm_detect() & 2, 2) << "the machine's card";
    EXPECT_EQ(chip()[0x04], 0x80) << "timers stopped and flags reset afterwards";
    EXPECT_EQ(chip()[0x02], 0xFF) << "timer 1 was started at its shortest count";
    vpc::detail::machine().fm_present = false;
    EXPECT_EQ(fm_detect() & 2, 0) << "a machine without the card";
}

// Brings machine time to about lead_us before the next timer tick: each
// machine call of the headless host lasts 1 us.
void come_close_to_a_tick(std::int64_t lead_us) {
    vpc::delay_ms(1);
    const std::int64_t due = vpc::detail::next_tick_ns();
    while (vpc::detail::host().now_ns() < due - lead_us * 1000) vpc::port_in(0);
}

TEST_F(FmDriver, DetectAndInitHoldTheProgramsTick) {
    // A tick falls due in the middle of the detection's status reads, and
    // one in the middle of the set-up's writes.
    using Operation = std::uint16_t (*)();
    const std::pair<Operation, int> cases[] = {{fm_detect, 30}, {fm_init, 10}};
    for (const auto& [run, lead_us] : cases) {
        come_close_to_a_tick(lead_us);
        const int before = game_ticks;
        const std::int64_t due = vpc::detail::next_tick_ns();
        run();
        ASSERT_GT(vpc::detail::host().now_ns(), due) << "the tick fell due during the call";
        EXPECT_EQ(game_ticks, before) << "the program's tick stands still meanwhile";
        EXPECT_EQ(vpc::get_tick_handler(), game_tick) << "and its routine is back afterwards";
        vpc::delay_ms(60); // outside them the ticks come to the program
        EXPECT_EQ(game_ticks, before + 1);
    }
}

TEST_F(FmDriver, MusicInitFindsTheCardAndStopPutsTheBankBack) {
    vpc::detail::machine().fm_present = false;
    fm_base_port = 0;
    EXPECT_EQ(music_init(), 0);
    EXPECT_EQ(score_buffer, nullptr) << "no card: the buffer is given back";
    EXPECT_EQ(fm_base_port, 0x220);

    vpc::detail::machine().fm_present = true;
    vpc::port_out(0x228, 0x01);
    vpc::port_out(0x229, 0x00);
    ASSERT_EQ(music_init(), 1);
    EXPECT_NE(score_buffer, nullptr);
    EXPECT_EQ(chip()[0x01], 0x20) << "the chip is set up";
    fm_note_on(0, 60, 200);
    EXPECT_EQ(voice_record(voice_of(60)), record(instrument_bank, 0, 0x0E));

    music_on = 1;
    fm_program_change(1, 4);
    fm_note_on(1, 62, 200);
    music_stop();
    for (int v = 0; v < 9; ++v) EXPECT_FALSE(key_on(v)) << v;
    fm_note_on(1, 62, 200);
    EXPECT_EQ(voice_record(voice_of(62)), record(instrument_bank, 0, 0x0E))
        << "every channel back on the bank's record 0";
    music_on = 0;
    std::free(score_buffer);
    score_buffer = nullptr;
}

} // namespace
