// The FM card's status register and timers, computed from the machine clock
// when the program looks, so nothing has to run while it does not.
#include "platform/sound/sound.h"

#include <algorithm>

namespace vpc::sound {
namespace {

constexpr std::uint8_t timer1_reg = 0x02, timer2_reg = 0x03, control_reg = 0x04;
constexpr std::int64_t timer_step_ns[2] = {80000, 320000}; // 80 us and 320 us per count
constexpr std::uint8_t start_bit[2] = {0x01, 0x02};
constexpr std::uint8_t mask_bit[2] = {0x40, 0x20};
constexpr std::uint8_t flag_bit[2] = {0x40, 0x20};
constexpr std::uint8_t irq_bit = 0x80;
constexpr std::uint8_t reset_flags_bit = 0x80; // in register 04h
// Bits 2 and 1 of the status read back set on this chip (they read 0 on its
// four-operator successor, which is how programs tell the two apart).
constexpr std::uint8_t chip_id_bits = 0x06;

std::int64_t period_ns(std::uint8_t preset, int timer) {
    return (256 - preset) * timer_step_ns[timer];
}

// How many overflows have happened by t_ns (0 before the first).
std::int64_t overflows_by(std::int64_t t_ns, std::int64_t first_ns, std::int64_t period) {
    if (t_ns < first_ns) return 0;
    return (t_ns - first_ns) / period + 1;
}

} // namespace

void OplPorts::write_index(std::uint8_t index) {
    index_ = index;
}

std::uint8_t OplPorts::flags_at(std::int64_t now_ns) const {
    std::uint8_t result = flags;
    for (int i = 0; i < 2; ++i) {
        const Timer& t = timers[i];
        if (!t.running || (control & mask_bit[i])) continue;
        std::int64_t period = period_ns(t.preset, i);
        if (overflows_by(now_ns, t.first_overflow_ns, period) >
            overflows_by(t.counted_from_ns, t.first_overflow_ns, period))
            result |= flag_bit[i];
    }
    return result;
}

void OplPorts::latch(std::int64_t now_ns) {
    flags = flags_at(now_ns);
    for (Timer& t : timers) t.counted_from_ns = now_ns;
}

void OplPorts::write_data(std::uint8_t value, std::int64_t now_ns) {
    if (index_ == timer1_reg || index_ == timer2_reg) {
        latch(now_ns);
        int i = index_ - timer1_reg;
        Timer& t = timers[i];
        if (t.running && now_ns >= t.first_overflow_ns) {
            // The counter holds the old preset until its next reload.
            std::int64_t period = period_ns(t.preset, i);
            t.first_overflow_ns += overflows_by(now_ns, t.first_overflow_ns, period) * period;
        }
        t.preset = value;
        return;
    }
    if (index_ != control_reg) return;
    latch(now_ns);
    if (value & reset_flags_bit) {
        flags = 0; // the other bits are ignored by a reset
        return;
    }
    for (int i = 0; i < 2; ++i) {
        Timer& t = timers[i];
        bool start = (value & start_bit[i]) != 0;
        if (start && !t.running) t.first_overflow_ns = now_ns + period_ns(t.preset, i);
        t.running = start ? 1 : 0;
    }
    control = value;
}

void OplPorts::keep_in_range(std::int64_t now_ns) {
    now_ns = std::max<std::int64_t>(now_ns, 0);
    const std::int64_t latest = now_ns + period_ns(0, 1); // the longest period
    for (Timer& t : timers) {
        t.running = t.running != 0;
        t.first_overflow_ns = std::clamp<std::int64_t>(t.first_overflow_ns, 0, latest);
        t.counted_from_ns = std::clamp<std::int64_t>(t.counted_from_ns, 0, now_ns);
    }
}

std::uint8_t OplPorts::read_status(std::int64_t now_ns) const {
    std::uint8_t f = flags_at(now_ns);
    return static_cast<std::uint8_t>(f | (f ? irq_bit : 0) | chip_id_bits);
}

} // namespace vpc::sound
