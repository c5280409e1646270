// Another program of the same user that writes nonsense into the machine it
// was started on.
//   vpc_scribble          once: the keyboard ring, the script position, the
//                         cursor and the sound queue, then "scribbled"
//   vpc_scribble SECONDS  for that long, again and again: every index,
//                         count, cursor and time of the block (the script's
//                         events and the sound events among them, the FM
//                         card's latch and timers), with values in range
//                         and out of it; the clock only near its time or
//                         behind it. Then the clock far past any limit, once.
// The file names of the script are left alone, so a shot taken at a
// scribbled event still lands in the directory the run was started in.
#include "platform/machine_state.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sys/mman.h>
#include <thread>

namespace {

std::uint64_t state = 0x9E3779B97F4A7C15;
std::uint64_t random64() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

// A value for a field of type T: its limits, small numbers either side of
// zero, or any value at all.
template <class T> T nonsense() {
    switch (random64() % 6) {
    case 0:
        return std::numeric_limits<T>::max();
    case 1:
        return std::numeric_limits<T>::min();
    case 2:
        return static_cast<T>(random64() % 100);
    case 3:
        return static_cast<T>(-static_cast<std::int64_t>(random64() % 100));
    default:
        return static_cast<T>(random64());
    }
}

template <class T> void scribble(T& field) {
    vpc::write_once(field, nonsense<T>());
}
template <class T> void scribble(std::atomic<T>& field) {
    field.store(nonsense<T>(), std::memory_order_relaxed);
}

void scribble_once(vpc::MachineState& m) {
    m.key_head = 0x40000000;
    m.key_tail = 0x7FFFFFF3;
    m.script_next = -5;
    m.script_count = 0x7FFFFFFF;
    m.cursor_column = -100000;
    m.cursor_row = 0x40000000;
    m.sound_head = 0xFFFFFFFFFFFF0000;
    m.sound_tail = 12;
}

void scribble_all(vpc::MachineState& m) {
    scribble(m.mode);
    scribble(m.cursor_column);
    scribble(m.cursor_row);
    scribble(m.key_head);
    scribble(m.key_tail);
    scribble(m.keys[random64() % m.keys.size()]);
    scribble(m.host_kind);
    scribble(m.fm_present);
    scribble(m.owner_pid);
    // Near the clock or behind it: a time far ahead ends the run at its limit.
    const std::int64_t now = std::clamp<std::int64_t>(m.clock_ns.load(), 0, std::int64_t{1} << 40);
    m.clock_ns.store(random64() % 2 ? now + static_cast<std::int64_t>(random64() % 20000)
                                    : now - static_cast<std::int64_t>(random64() % (now + 1)) -
                                          static_cast<std::int64_t>(random64() % 2));
    scribble(m.real_clock_origin_ns);
    scribble(m.epoch_seconds);
    scribble(m.limit_ns);
    scribble(m.limit_reported);
    scribble(m.output_failed);
    scribble(m.script_count);
    scribble(m.script_next);
    vpc::ScriptEvent& event = m.script[random64() % m.script.size()];
    scribble(event.time_ns);
    scribble(event.key_word);
    scribble(event.name_offset);
    vpc::write_once(event.kind, static_cast<vpc::ScriptKind>(random64() % 3));
    // Terminals that are there: the console is not written into files.
    vpc::write_once(m.terminal_out_fd, static_cast<std::int32_t>(random64() % 2 ? 1 : -1));
    vpc::write_once(m.terminal_err_fd, static_cast<std::int32_t>(random64() % 2 ? 2 : -7));
    // The FM card's state, byte by byte.
    reinterpret_cast<std::uint8_t*>(&m.opl)[random64() % sizeof m.opl] =
        static_cast<std::uint8_t>(random64());
    std::int64_t time = nonsense<std::int64_t>();
    std::memcpy(reinterpret_cast<std::uint8_t*>(&m.opl) + random64() % (sizeof m.opl - 7), &time,
                sizeof time);
    scribble(m.speaker_divisor);
    scribble(m.sound_head);
    scribble(m.sound_tail);
    vpc::sound::Event& sound = m.sound_events[random64() % m.sound_events.size()];
    scribble(sound.time_ns);
    scribble(sound.reg);
    scribble(sound.value);
    vpc::write_once(sound.kind, static_cast<vpc::sound::EventKind>(random64() % 4));
}

} // namespace

int main(int argc, char** argv) {
    const char* fd = std::getenv("VPC_MACHINE_FD");
    if (!fd) return 3;
    void* p = mmap(nullptr, sizeof(vpc::MachineState), PROT_READ | PROT_WRITE, MAP_SHARED,
                   std::atoi(fd), 0);
    if (p == MAP_FAILED) return 4;
    auto& m = *static_cast<vpc::MachineState*>(p);
    if (argc < 2) {
        scribble_once(m);
        std::puts("scribbled");
        return 0;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[1]));
    while (std::chrono::steady_clock::now() < end) {
        for (int i = 0; i < 100; ++i) scribble_all(m);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    m.clock_ns.store(std::numeric_limits<std::int64_t>::max());
    return 0;
}
