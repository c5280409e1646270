// The user timer tick, the millisecond wait and the calendar clock.
#include "platform/machine.h"
#include "platform/vpc.h"

#include <limits>

namespace vpc::detail {
namespace {

void bios_tick() {} // the BIOS's own user tick does nothing

TickHandler handler = bios_tick;
bool held = false;
std::int64_t next_tick = 0; // index of the next tick this process has not been given

// Nanoseconds per tick, rounded down: 54925401.
constexpr std::int64_t tick_ns_floor = tick_divisor * ns_per_second / pit_hz;

} // namespace

std::int64_t tick_due_ns(std::int64_t tick) {
    // tick * 65536 * 1e9 overflows 64 bits after about two hours, so whole
    // runs of 1193182 ticks (exactly 65536 s) are split off first, and the
    // rest is divided in two steps that stay far below 2^63.
    const std::int64_t whole = tick / pit_hz;
    const std::int64_t part = tick % pit_hz * tick_divisor; // below 7.9e10
    const std::int64_t seconds = part / pit_hz;
    const std::int64_t rest = part % pit_hz * ns_per_second; // below 1.2e15
    return (whole * tick_divisor + seconds) * ns_per_second + (rest + pit_hz - 1) / pit_hz;
}

std::int64_t first_tick_after(std::int64_t t_ns) {
    // The smallest n with tick_due_ns(n) > t_ns, starting from an estimate.
    std::int64_t n = t_ns / tick_ns_floor;
    while (n > 0 && tick_due_ns(n - 1) > t_ns) --n;
    while (tick_due_ns(n) <= t_ns) ++n;
    return n;
}

void start_ticks(std::int64_t now_ns) {
    next_tick = first_tick_after(now_ns);
}

void deliver_due_ticks(std::int64_t now_ns) {
    if (held) return;
    // A program that waited for a child catches up on every tick it missed.
    while (tick_due_ns(next_tick) <= now_ns) {
        ++next_tick;
        note_happening();
        handler();
    }
}

std::int64_t next_tick_ns() {
    // A held tick is nothing to wait for: it comes only after ticks_on.
    return held ? std::numeric_limits<std::int64_t>::max() : tick_due_ns(next_tick);
}

} // namespace vpc::detail

namespace vpc {

using namespace detail;

TickHandler get_tick_handler() {
    machine_call();
    return handler;
}

void set_tick_handler(TickHandler new_handler) {
    machine_call();
    handler = new_handler ? new_handler : bios_tick;
}

void ticks_off() {
    machine_call();
    held = true;
}

void ticks_on() {
    held = false;
    machine_call();
}

void delay_ms(unsigned ms) {
    machine_call();
    std::int64_t end = host().now_ns() + std::int64_t{ms} * ns_per_ms;
    while (host().now_ns() < end) idle_until(end);
}

std::int64_t calendar_seconds() {
    machine_call();
    return epoch_seconds() + host().now_ns() / ns_per_second;
}

} // namespace vpc
