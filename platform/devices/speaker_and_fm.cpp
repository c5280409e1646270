// The PC speaker, the I/O ports of the FM card and the machine's sound queue.
#include "platform/machine.h"
#include "platform/vpc.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace vpc::detail {
namespace {

constexpr std::uint16_t slowest_divisor = 65535; // below 19 Hz the timer runs at its slowest
constexpr std::uint16_t port_index = fm_card_base + 8;
constexpr std::uint16_t port_data = fm_card_base + 9;
constexpr std::uint8_t empty_bus = 0xFF; // what an unanswered port read sees

// The queue is full and the consumer is elsewhere (the window's audio thread,
// or the parent waiting for us): give it this long to make room.
constexpr auto full_queue_patience = std::chrono::seconds(2);

// The card's latch, status and timers live in the shared block: they are
// copied out once, and the copy is brought into range before it is used.
sound::OplPorts read_card(const MachineState& m, std::int64_t now_ns) {
    sound::OplPorts card;
    std::memcpy(&card, &m.opl, sizeof card);
    card.keep_in_range(now_ns);
    return card;
}

} // namespace

void push_sound_event(const sound::Event& event) {
    note_happening(); // a speaker change or an FM register write
    capture_sound_event(event);
    MachineState& m = machine();
    std::uint64_t tail = m.sound_tail.load(std::memory_order_relaxed);
    // More than the ring holds: the indices were scribbled over, and the
    // consumer starts again from our tail (pop_sound_event).
    const auto used = [&m, tail] {
        const std::uint64_t n = tail - m.sound_head.load(std::memory_order_acquire);
        return n > sound_ring_slots ? 0 : n;
    };
    if (used() >= sound_ring_slots / 2) host().sound_backlog();
    auto waited = std::chrono::steady_clock::duration::zero();
    while (used() >= sound_ring_slots) {
        if (waited > full_queue_patience) return; // nobody listens: lose the event
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        waited += std::chrono::microseconds(100);
    }
    m.sound_events[tail % sound_ring_slots] = event;
    m.sound_tail.store(tail + 1, std::memory_order_release);
}

} // namespace vpc::detail

namespace vpc {

using namespace detail;

bool pop_sound_event(MachineState& m, sound::Event& event) {
    std::uint64_t head = m.sound_head.load(std::memory_order_relaxed);
    const std::uint64_t tail = m.sound_tail.load(std::memory_order_acquire);
    if (tail - head > sound_ring_slots) { // scribbled over: what it held is lost
        m.sound_head.store(tail, std::memory_order_release);
        return false;
    }
    if (head == tail) return false;
    event = m.sound_events[head % sound_ring_slots];
    m.sound_head.store(head + 1, std::memory_order_release);
    return true;
}

bool machine_has_fm(const MachineState& m) {
    return read_once(m.fm_present) != 0;
}

void speaker_tone(unsigned hz) {
    machine_call();
    if (hz == 0) {
        speaker_off();
        return;
    }
    unsigned divisor = sound::pit_hz / hz;
    if (divisor > slowest_divisor || divisor == 0) divisor = divisor ? slowest_divisor : 1;
    machine().speaker_divisor = static_cast<std::uint16_t>(divisor);
    push_sound_event(
        {host().now_ns(), sound::EventKind::speaker_tone, static_cast<std::uint16_t>(divisor), 0});
}

void speaker_off() {
    machine_call();
    machine().speaker_divisor = 0;
    push_sound_event({host().now_ns(), sound::EventKind::speaker_off, 0, 0});
}

void port_out(std::uint16_t port, std::uint8_t value) {
    machine_call();
    note_happening();
    MachineState& m = machine();
    if (!machine_has_fm(m) || (port != port_index && port != port_data)) return;
    const std::int64_t now = host().now_ns();
    sound::OplPorts card = read_card(m, now);
    if (port == port_index) {
        card.write_index(value);
    } else {
        card.write_data(value, now);
        push_sound_event({now, sound::EventKind::opl_write, card.index(), value});
    }
    std::memcpy(&m.opl, &card, sizeof card);
}

std::uint8_t port_in(std::uint16_t port) {
    machine_call();
    if (!machine_has_fm(machine()) || port != port_index) return empty_bus;
    const std::int64_t now = host().now_ns();
    return read_card(machine(), now).read_status(now);
}

} // namespace vpc
