// The FM driver's register writes on a recording chip: pitch, voices,
// instrument loading with the velocity scaling, reset and set-up, the
// detection test and the held timer tick.
#include "game/music/fm/fm.h"
#include "game/music/fm/fm_builtin.h"
#include "game/music/fm/fm_machine.h"
#include "game/music/fm/fm_pitch.h"
#include "game/music/instrument_bank.h"
#include "game/music/music.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// A chip of registers only; its status answers as the test asks. Every
// thousandth port access delivers a timer tick to the installed handler.
struct FakeChip {
    enum class Kind { working, absent, timer_dead } kind = Kind::working;
    std::array<std::uint8_t, 256> regs{};
    std::vector<std::pair<std::uint8_t, std::uint8_t>> writes;
    std::uint8_t index = 0;
    int reads_since_start = -1; // status reads since timer 1 was started
};
FakeChip chip;
vpc::TickHandler installed = nullptr;
int game_ticks = 0;
constexpr int accesses_per_tick = 1000;
int accesses_to_tick = accesses_per_tick;

void game_tick() {
    ++game_ticks;
}
void deliver_tick() {
    if (--accesses_to_tick > 0) return;
    accesses_to_tick = accesses_per_tick;
    if (installed) installed();
}

void fake_out(std::uint16_t port, std::uint8_t value) {
    deliver_tick();
    if (port == 0x228) chip.index = value;
    if (port != 0x229) return;
    chip.regs[chip.index] = value;
    chip.writes.emplace_back(chip.index, value);
    if (chip.index == 0x04) chip.reads_since_start = value == 0x21 ? 0 : -1;
}
std::uint8_t fake_in(std::uint16_t port) {
    deliver_tick();
    if (port != 0x228 || chip.kind == FakeChip::Kind::absent) return 0xFF;
    if (chip.kind == FakeChip::Kind::timer_dead || chip.reads_since_start < 0) return 0x00;
    // Timer 1 runs out after 80 us, about 80 reads.
    return ++chip.reads_since_start > 80 ? 0xC0 : 0x00;
}
vpc::TickHandler fake_get() {
    return installed;
}
void fake_set(vpc::TickHandler handler) {
    installed = handler;
}

constexpr std::array<std::uint8_t, 9> modulator = {0x00, 0x01, 0x02, 0x08, 0x09,
                                                   0x0A, 0x10, 0x11, 0x12};

class FmDriver : public ::testing::Test {
  protected:
    void SetUp() override {
        saved = fm_machine;
        fm_machine = {fake_out, fake_in, fake_get, fake_set};
        fm_base_port = 0x220;
        chip = FakeChip{};
        installed = game_tick;
        game_ticks = 0;
        accesses_to_tick = accesses_per_tick;
        fm_init();
        chip.writes.clear();
    }
    void TearDown() override { fm_machine = saved; }

    static bool key_on(int voice) { return chip.regs[0xB0 + voice] & 0x20; }
    static FmPitch pitch_of(int voice) {
        return {static_cast<std::uint16_t>(chip.regs[0xA0 + voice] |
                                           (chip.regs[0xB0 + voice] & 0x03) << 8),
                static_cast<std::uint8_t>((chip.regs[0xB0 + voice] >> 2) & 0x07)};
    }
    static int voice_of(std::uint8_t note) {
        const FmPitch want = fm_pitch(note);
        for (int v = 0; v < 9; ++v) {
            const FmPitch p = pitch_of(v);
            if (key_on(v) && p.fnumber == want.fnumber && p.block == want.block) return v;
        }
        return -1;
    }
    // The 11 bytes a voice holds, in record order.
    static std::array<std::uint8_t, 11> voice_record(int v) {
        const int m = modulator[v], c = m + 3;
        return {chip.regs[0x20 + m], chip.regs[0x20 + c], chip.regs[0x40 + m], chip.regs[0x40 + c],
                chip.regs[0x60 + m], chip.regs[0x60 + c], chip.regs[0x80 + m], chip.regs[0x80 + c],
                chip.regs[0xE0 + m], chip.regs[0xE0 + c], chip.regs[0xC0 + v]};
    }
    static std::array<std::uint8_t, 11> record(const std::uint8_t* table, int n,
                                               std::uint8_t carrier_level) {
        std::array<std::uint8_t, 11> r{};
        for (int i = 0; i < 11; ++i) r[i] = table[n * 16 + i];
        r[3] = carrier_level;
        return r;
    }

    FmMachine saved{};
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
        {7, 127, 0x08},  // 56 * 255 / 256 = 55, attenuation 8; waveform bytes kept whole
    };
    for (const LevelCase& c : cases) {
        fm_program_change(4, static_cast<std::uint8_t>(c.record));
        fm_note_on(4, 60, c.velocity);
        const int v = voice_of(60);
        ASSERT_GE(v, 0);
        EXPECT_EQ(voice_record(v), record(instrument_bank.data(), c.record, c.carrier_level))
            << "record " << c.record << " velocity " << int(c.velocity);
        fm_note_off(4, 60, 200);
    }
}

TEST_F(FmDriver, ProgramChangeReachesSoundingNotesOfItsChannelOnly) {
    fm_set_instruments(instrument_bank);
    fm_note_on(2, 60, 200);
    fm_note_on(3, 64, 200);
    fm_program_change(2, 5);
    EXPECT_EQ(voice_record(voice_of(60)), record(instrument_bank.data(), 5, 0x8E));
    EXPECT_EQ(voice_record(voice_of(64)), record(instrument_bank.data(), 0, 0x0E));
    EXPECT_TRUE(key_on(voice_of(60))) << "the note goes on sounding";
}

TEST_F(FmDriver, ProgramsPastTheTableWrapOntoItsRecords) {
    // A table of the bank's first two records: whatever program a channel is
    // given, its notes take one of those two and nothing beyond them.
    fm_set_instruments(std::span(instrument_bank).first(32));
    const std::vector<std::pair<std::uint8_t, int>> cases = {
        {1, 1}, {2, 0}, {9, 1}, {150, 0}, {255, 1}};
    for (const auto& [program, want] : cases) {
        fm_program_change(3, program);
        fm_note_on(3, 60, 200);
        const std::uint8_t level = want == 0 ? 0x0E : 0x8E; // record 1 keeps its key-scale bit
        EXPECT_EQ(voice_record(voice_of(60)), record(instrument_bank.data(), want, level))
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
    fm_set_instruments(std::span(instrument_bank).subspan(16)); // a table starting at record 1
    fm_note_on(1, 64, 255);
    EXPECT_EQ(voice_record(voice_of(64)), record(instrument_bank.data(), 1, 0x81));

    // Reset: every note off, channels on program 0 of the built-in table.
    chip.writes.clear();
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
    EXPECT_EQ(voice_record(voice_of(60)), record(fm_builtin_instruments.data(), 0, 0x01));
    fm_program_change(1, 15 + 16); // the built-in table wraps at 16 records
    EXPECT_EQ(voice_record(voice_of(60)), record(fm_builtin_instruments.data(), 15, 0x01));

    // Set-up: waveform selection, deep tremolo and vibrato, melodic mode.
    chip.regs[0xBD] = 0x3F;
    fm_init();
    EXPECT_EQ(chip.regs[0x01], 0x20);
    EXPECT_EQ(chip.regs[0xBD], 0xC0);
    EXPECT_EQ(voice_of(60), -1) << "and everything as after a reset";
}

TEST_F(FmDriver, DetectionTimesTimerOne) {
    const std::vector<std::pair<FakeChip::Kind, std::uint16_t>> cases = {
        {FakeChip::Kind::working, 2}, {FakeChip::Kind::absent, 0}, {FakeChip::Kind::timer_dead, 0}};
    for (const auto& [kind, found] : cases) {
        chip.kind = kind;
        EXPECT_EQ(fm_detect() & 2, found) << static_cast<int>(kind);
        EXPECT_EQ(chip.regs[0x04], 0x80) << "timers stopped and flags reset afterwards";
    }
}

TEST_F(FmDriver, DetectAndInitHoldTheProgramsTick) {
    // A chip whose timer never runs out keeps the detection polling for
    // ticks; a tick falls due in the middle of the set-up's writes.
    chip.kind = FakeChip::Kind::timer_dead;
    fm_detect();
    accesses_to_tick = 5;
    fm_init();
    EXPECT_EQ(game_ticks, 0) << "the program's tick stands still meanwhile";
    EXPECT_EQ(installed, game_tick) << "and its routine is back afterwards";
    accesses_to_tick = 1;
    fm_note_on(0, 60, 200); // outside them the ticks come to the program
    EXPECT_EQ(game_ticks, 1);
}

TEST_F(FmDriver, MusicInitFindsTheCardAndStopPutsTheBankBack) {
    chip.kind = FakeChip::Kind::absent;
    fm_base_port = 0;
    EXPECT_EQ(music_init(), 0);
    EXPECT_EQ(score_buffer, nullptr) << "no card: the buffer is given back";
    EXPECT_EQ(fm_base_port, 0x220);

    chip.kind = FakeChip::Kind::working;
    chip.regs[0x01] = 0;
    ASSERT_EQ(music_init(), 1);
    EXPECT_NE(score_buffer, nullptr);
    EXPECT_EQ(chip.regs[0x01], 0x20) << "the chip is set up";
    fm_note_on(0, 60, 200);
    EXPECT_EQ(voice_record(voice_of(60)), record(instrument_bank.data(), 0, 0x0E));

    music_on = 1;
    fm_program_change(1, 4);
    fm_note_on(1, 62, 200);
    music_stop();
    for (int v = 0; v < 9; ++v) EXPECT_FALSE(key_on(v)) << v;
    fm_note_on(1, 62, 200);
    EXPECT_EQ(voice_record(voice_of(62)), record(instrument_bank.data(), 0, 0x0E))
        << "every channel back on the bank's record 0";
    music_on = 0;
    std::free(score_buffer);
    score_buffer = nullptr;
}

} // namespace
