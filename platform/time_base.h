// The machine's time base: machine time is counted in nanoseconds from power
// on; the interval timer's input clock divided by 65536 gives the user tick.
#pragma once

#include <cstdint>

namespace vpc {

constexpr std::int64_t ns_per_second = 1000000000;
constexpr std::int64_t ns_per_ms = 1000000;
constexpr std::uint32_t pit_hz = 1193182;    // the interval timer's input clock
constexpr std::int64_t tick_divisor = 65536; // the BIOS leaves channel 0 at its slowest rate

// The longest run the clock serves: 2^32 ticks, the range of a 32-bit tick
// count (about 7.5 years). Settings that reach further are refused.
constexpr std::int64_t max_ticks = std::int64_t{1} << 32;
constexpr std::int64_t max_machine_ms = max_ticks * tick_divisor / pit_hz * 1000;

} // namespace vpc
