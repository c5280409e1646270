// The PC's typematic repeat of a held key.
#include "platform/hosts/shared/key_repeat.h"

#include <gtest/gtest.h>

#include <vector>

namespace vpc::hosts {
namespace {

constexpr std::int64_t ms = 1'000'000;

// Every repeat taken by polling at each of the times, as (time, scan) pairs.
std::vector<std::pair<std::int64_t, int>> repeats_at(KeyRepeat& repeat,
                                                     std::initializer_list<std::int64_t> times) {
    std::vector<std::pair<std::int64_t, int>> got;
    for (std::int64_t t : times)
        while (std::uint8_t scan = repeat.take_due(t)) got.emplace_back(t / ms, scan);
    return got;
}

TEST(KeyRepeat, HeldKeyRepeatsAfterTheDelayAtTheRate) {
    KeyRepeat repeat;
    EXPECT_FALSE(repeat.next_repeat_ns());
    repeat.press(0x48, 0);
    EXPECT_EQ(repeat.next_repeat_ns(), 500 * ms);
    using Got = std::vector<std::pair<std::int64_t, int>>;
    EXPECT_EQ(repeats_at(repeat, {0, 499 * ms, 500 * ms, 599 * ms, 600 * ms}),
              (Got{{500, 0x48}, {600, 0x48}}));
    // A late look gets every repeat that fell due meanwhile.
    EXPECT_EQ(repeats_at(repeat, {950 * ms}), (Got{{950, 0x48}, {950, 0x48}, {950, 0x48}}));
    repeat.release(0x48);
    EXPECT_EQ(repeats_at(repeat, {5000 * ms}), Got{});
}

TEST(KeyRepeat, OnlyTheLastKeyPressedRepeats) {
    KeyRepeat repeat;
    using Got = std::vector<std::pair<std::int64_t, int>>;
    repeat.press(0x48, 0);
    repeat.press(0x4D, 300 * ms); // the second key takes over, with its own delay
    EXPECT_EQ(repeats_at(repeat, {700 * ms, 800 * ms}), (Got{{800, 0x4D}}));
    repeat.release(0x48); // the first key coming up does not stop the second
    EXPECT_EQ(repeats_at(repeat, {900 * ms}), (Got{{900, 0x4D}}));
    repeat.clear(); // focus lost
    EXPECT_EQ(repeats_at(repeat, {2000 * ms}), Got{});
}

} // namespace
} // namespace vpc::hosts
