// The user timer tick: its rate in machine time, holding it off, and the
// calendar clock.
#include "platform/machine.h"
#include "platform/sound/speaker.h"
#include "run_program.h"

#include <gtest/gtest.h>

namespace {

using kitty_test::run_program;

TEST(Timer, TickTimesAreExactWithoutDrift) {
    // Tick n is due at n * 65536 / 1193182 s, rounded up to the nanosecond.
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {0, 0},
        {1, 54925402},                   // 65536e9 / 1193182 = 54925401.2
        {1193182, 65536000000000},       // exactly 65536 s
        {1193183, 65536054925402},       // the pattern repeats exactly
        {10 * 1193182, 655360000000000}, // far beyond 64-bit overflow of a naive product
        {140737, 7730036182243},         // 2 h 8 min 50 s: the last before a split product
        {140738, 7730091107644},         // overflows
        {1193182 + 140738, 73266091107644},
        {4294967295, 235902801622149849}, // the last tick a 32-bit count reaches
    };
    for (const auto& [tick, due] : cases) EXPECT_EQ(vpc::detail::tick_due_ns(tick), due) << tick;
    for (std::int64_t t :
         {0LL, 54925401LL, 54925402LL, 3600000000000LL, 7730091107644LL, 235902801622149849LL}) {
        std::int64_t n = vpc::detail::first_tick_after(t);
        EXPECT_GT(vpc::detail::tick_due_ns(n), t);
        EXPECT_LE(vpc::detail::tick_due_ns(n - 1), t);
    }
}

TEST(Timer, SampleOfMachineTimeHoldsForTheClocksWholeRange) {
    // t * 48000 alone would overflow after 53 hours of machine time.
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {0, 0},
        {20833, 0},
        {20834, 1},                                         // 1 / 48000 s = 20833.3 ns
        {200LL * 3600 * 1000000000 + 20834, 34560000001LL}, // 200 h
        {235902801622149849, 11323334477863},               // the last tick of a 32-bit count
    };
    for (const auto& [t, sample] : cases) {
        EXPECT_EQ(vpc::sound::sample_at(t), sample) << t;
        const vpc::sound::SampleTime at = vpc::sound::sample_time_of(t);
        EXPECT_EQ(at.whole, sample) << t;
        EXPECT_GE(at.frac, 0.0);
        EXPECT_LT(at.frac, 1.0);
    }
}

TEST(Timer, TickRateOverMachineTime) {
    // 1193182 / 65536 = 18.2065 ticks a second of machine time.
    const std::pair<const char*, const char*> cases[] = {
        {"ticks:10000", "ticks 182\n"},     // 182.07
        {"ticks:3600000", "ticks 65543\n"}, // an hour: 65543.4, no drift
        // Ten seconds after 2 h 10 min and after 19 h still hold their 182 ticks.
        {"wait:7800000 ticks:10000", "ticks 182\n"},
        {"wait:68400000 ticks:10000", "ticks 182\n"},
    };
    for (const auto& [step, output] : cases) {
        auto run = run_program(std::string(VPC_PROBE " ") + step,
                               {{"VPC_HOST", "headless"}, {"VPC_LIMIT_MS", "70000000"}});
        EXPECT_EQ(run.exit_code, 0) << step;
        EXPECT_EQ(run.output, output) << step;
    }
}

TEST(Timer, HeldTicksComeWhenLetGo) {
    // Over 1 s with ticks held off none is delivered; all 18 come at ticks_on.
    auto run = run_program(VPC_PROBE " held:1000", {{"VPC_HOST", "headless"}});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, "held 0 then 18\n");
}

TEST(Timer, TicksMissedWhileAChildRanAreCaughtUp) {
    // The child's second of machine time is the parent's too: 18 ticks, given
    // to the parent's handler when run_command returns (none while it waits).
    auto run =
        run_program(VPC_PROBE " hook run:'vpc_probe ticks:1000' count", {{"VPC_HOST", "headless"}});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, "ticks 18\nstatus 0\ncount 18\n");
}

TEST(Timer, CalendarStartsAtTheEpochAndFollowsMachineTime) {
    auto run = run_program(VPC_PROBE " clock wait:2500 clock",
                           {{"VPC_HOST", "headless"}, {"VPC_EPOCH", "1700000000"}});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, "clock 1700000000\nclock 1700000002\n");
}

} // namespace
