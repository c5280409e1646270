// A host's naps through a quiet machine's waits, and the catching up after.
#include "platform/hosts/shared/quiet_pace.h"

#include <gtest/gtest.h>

#include <vector>

namespace vpc::hosts {
namespace {

constexpr std::int64_t ms = 1'000'000;

TEST(QuietPace, NapsOnlyWhenAllowedAfterAQuietSecond) {
    struct Case {
        std::int64_t activity, now, wake;
        bool may_nap;
        std::int64_t expected;
    };
    const Case cases[] = {
        {0, 999 * ms, 1'050 * ms, true, 1'050 * ms},          // quiet for less than a second
        {0, 1'000 * ms, 1'050 * ms, true, 1'250 * ms},        // a quiet second: a nap
        {0, 1'000 * ms, 1'050 * ms, false, 1'050 * ms},       // the host may not nap
        {0, 1'000 * ms, 2'000 * ms, true, 2'000 * ms},        // the wait is longer than a nap
        {900 * ms, 1'500 * ms, 1'550 * ms, true, 1'550 * ms}, // something new since
    };
    for (const Case& c : cases) {
        QuietPace pace;
        pace.activity(c.activity);
        EXPECT_EQ(pace.wake_at(c.now, c.wake, c.may_nap), c.expected)
            << "activity " << c.activity / ms << " ms, now " << c.now / ms << " ms";
    }
}

// A program that waits from tick to tick (every 55 ms) naps from 1,200 ms
// and the host wakes 250 ms later: the machine goes through each tick it
// slept through, in order, and is back at the host's clock at the next one.
TEST(QuietPace, CatchesUpThroughEveryWaitItSleptThroughInOrder) {
    constexpr std::int64_t tick = 55 * ms;
    QuietPace pace;
    std::int64_t now = 1'200 * ms;
    std::int64_t deadline = 1'210 * ms; // the next tick
    const std::int64_t host = pace.wake_at(now, deadline, true);
    ASSERT_EQ(host, 1'450 * ms);
    ASSERT_TRUE(pace.woke(host, deadline));
    std::vector<std::int64_t> ran{deadline}; // the machine times the program's waits end at
    for (deadline += tick; pace.behind(); deadline += tick)
        if (pace.passes(deadline, host)) ran.push_back(deadline);
    EXPECT_EQ(ran, (std::vector<std::int64_t>{1'210 * ms, 1'265 * ms, 1'320 * ms, 1'375 * ms,
                                              1'430 * ms}));
    EXPECT_EQ(deadline - tick, 1'485 * ms); // the first wait past the host's clock is waited out
    EXPECT_FALSE(pace.behind());
}

TEST(QuietPace, WokenBeforeTheWaitEndsOrRejoiningIsNotBehind) {
    QuietPace pace;
    EXPECT_FALSE(pace.woke(1'100 * ms, 1'210 * ms)); // a key woke the host early
    EXPECT_FALSE(pace.behind());
    ASSERT_TRUE(pace.woke(1'450 * ms, 1'210 * ms));
    pace.rejoin(); // the program turned busy
    EXPECT_FALSE(pace.behind());
}

} // namespace
} // namespace vpc::hosts
