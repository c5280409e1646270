// What the hosts agree on about time: the least a machine call lasts, how
// often a screen is shown at most, and the native hosts' monotonic clock.
#pragma once

#include "platform/time_base.h"

#include <cerrno>
#include <cstdint>
#include <ctime>

namespace vpc::hosts {

// A machine call lasts at least as long as an I/O cycle on the PC's ISA bus,
// so a program that times the FM chip by reading its status port a hundred
// times waits about as long as it did there (the chip's timer needs 80 us).
// Headless time moves on by exactly this much at each call.
constexpr std::int64_t machine_call_ns = 1'000;

// A 60 Hz display: a changed screen is shown at most this often.
constexpr std::int64_t frame_period_ns = 16'666'667;

inline std::int64_t monotonic_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t{ts.tv_sec} * ns_per_second + ts.tv_nsec;
}

// Sleeps until the monotonic clock reads t_ns, through any signal.
inline void sleep_until_monotonic(std::int64_t t_ns) {
    timespec ts{static_cast<time_t>(t_ns / ns_per_second), static_cast<long>(t_ns % ns_per_second)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

} // namespace vpc::hosts
