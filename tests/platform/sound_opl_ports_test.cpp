// The FM card's status register and timers as a program sees them.
#include "platform/sound/sound.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using vpc::sound::OplPorts;

constexpr std::int64_t us = 1000; // nanoseconds

void write(OplPorts& p, std::uint8_t reg, std::uint8_t value, std::int64_t t_ns) {
    p.write_index(reg);
    p.write_data(value, t_ns);
}

TEST(SoundOplPorts, DetectionSequenceFindsTheCard) {
    OplPorts p;
    std::int64_t t = 5 * us;
    write(p, 0x04, 0x60, t += us);
    write(p, 0x04, 0x80, t += us);
    EXPECT_EQ(p.read_status(t += us) & 0xE0, 0x00);
    write(p, 0x02, 0xFF, t += us);
    write(p, 0x04, 0x21, t += us);
    EXPECT_EQ(p.read_status(t + 79 * us) & 0xE0, 0x00); // one count is 80 us
    EXPECT_EQ(p.read_status(t + 80 * us) & 0xE0, 0xC0);
    EXPECT_EQ(p.read_status(t + 80 * us), 0xC6); // bits 2 and 1 say: a two-operator chip
    EXPECT_EQ(p.read_status(t + 100 * us) & 0xE0, 0xC0);
    write(p, 0x04, 0x60, t += 100 * us);
    write(p, 0x04, 0x80, t += us);
    EXPECT_EQ(p.read_status(t += us) & 0xE0, 0x00);
}

// Each case: preset and control written at time 0, then status expected at
// a time (the flags reset by 0x80 at reset_at_us when not negative).
struct TimerCase {
    const char* name;
    std::uint8_t reg, preset, control;
    std::int64_t reset_at_us;
    std::int64_t read_at_us;
    std::uint8_t expected; // status & 0xE0
};

class SoundOplTimers : public testing::TestWithParam<TimerCase> {};

TEST_P(SoundOplTimers, FlagsFollowTheClock) {
    const TimerCase& c = GetParam();
    OplPorts p;
    write(p, c.reg, c.preset, 0);
    write(p, 0x04, c.control, 0);
    if (c.reset_at_us >= 0) write(p, 0x04, 0x80, c.reset_at_us * us);
    EXPECT_EQ(p.read_status(c.read_at_us * us) & 0xE0, c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    , SoundOplTimers,
    testing::Values(TimerCase{"Timer1TenCountsNotYet", 0x02, 246, 0x01, -1, 799, 0x00},
                    TimerCase{"Timer1TenCountsOverflowed", 0x02, 246, 0x01, -1, 800, 0xC0},
                    TimerCase{"Timer2Counts320us", 0x03, 255, 0x02, -1, 319, 0x00},
                    TimerCase{"Timer2Overflowed", 0x03, 255, 0x02, -1, 320, 0xA0},
                    TimerCase{"PresetZeroIs256Counts", 0x02, 0, 0x01, -1, 256 * 80 - 1, 0x00},
                    TimerCase{"Timer1Masked", 0x02, 255, 0x41, -1, 1000, 0x00},
                    TimerCase{"Timer2Masked", 0x03, 255, 0x22, -1, 1000, 0x00},
                    TimerCase{"NotStarted", 0x02, 255, 0x00, -1, 1000, 0x00},
                    TimerCase{"ResetReloadsAndOverflows", 0x02, 250, 0x01, 500, 960, 0xC0},
                    TimerCase{"ResetBeforeTheNextOverflow", 0x02, 250, 0x01, 500, 959, 0x00}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SoundOplPorts, FlagsStayUntilResetAndMaskingKeepsNewOnesOut) {
    OplPorts p;
    write(p, 0x02, 255, 0);
    write(p, 0x04, 0x01, 0);
    write(p, 0x04, 0x00, 200 * us); // stopping keeps the flag it raised
    EXPECT_EQ(p.read_status(10000 * us) & 0xE0, 0xC0);
    write(p, 0x04, 0x80, 10000 * us);
    EXPECT_EQ(p.read_status(20000 * us) & 0xE0, 0x00); // stopped: no more overflows

    write(p, 0x04, 0x41, 20000 * us); // running, masked
    EXPECT_EQ(p.read_status(21000 * us) & 0xE0, 0x00);
    // Unmasked: earlier overflows stay unseen; the timer kept running since
    // 20000 us, so the next one is at 21040 us.
    write(p, 0x04, 0x01, 21000 * us);
    EXPECT_EQ(p.read_status(21039 * us) & 0xE0, 0x00);
    EXPECT_EQ(p.read_status(21040 * us) & 0xE0, 0xC0);
}

TEST(SoundOplPorts, NewPresetTakesEffectAtTheNextReload) {
    OplPorts p;
    write(p, 0x02, 246, 0); // 800 us
    write(p, 0x04, 0x01, 0);
    write(p, 0x02, 255, 100 * us); // loaded already: this count still takes 800 us
    EXPECT_EQ(p.read_status(799 * us) & 0xE0, 0x00);
    EXPECT_EQ(p.read_status(800 * us) & 0xE0, 0xC0);
    write(p, 0x04, 0x80, 800 * us);
    EXPECT_EQ(p.read_status(879 * us) & 0xE0, 0x00); // now 80 us per overflow
    EXPECT_EQ(p.read_status(880 * us) & 0xE0, 0xC0);
}

} // namespace
