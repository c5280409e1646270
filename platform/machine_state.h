// The machine's state: one block of shared memory made by the first program
// and joined by every program it starts, so that screen, keyboard buffer,
// clock and sound belong to the machine rather than to one process. Nothing
// in it is a pointer, because each process maps it at its own address.
#pragma once

#include "platform/sound/sound.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace vpc {

enum class HostKind : std::uint8_t { headless, window };

constexpr int text_columns = 80; // mode 3
constexpr int text_rows = 25;
constexpr std::uint8_t text_attribute = 0x07; // light grey on black, as after a mode set

constexpr int key_ring_slots = 16; // the BIOS buffer: one slot always free, so 15 keys

constexpr int script_max_events = 4096;
constexpr int script_names_bytes = 16384; // shot file names, NUL-terminated

// 64 Ki events of 16 bytes: a full second of OPL register writes at ISA speed.
constexpr std::uint64_t sound_ring_slots = 65536;

enum class ScriptKind : std::uint8_t { key, shot };

struct ScriptEvent {
    std::int64_t time_ns;
    ScriptKind kind;
    std::uint16_t key_word;   // for key
    std::int32_t name_offset; // for shot: into script_names
};

struct MachineState {
    // Who made the machine, so joiners can check they found the real thing.
    std::uint32_t magic;
    std::int32_t owner_pid;
    HostKind host_kind;
    std::uint8_t fm_present; // 0 or 1: no field of the block is a bool, so none can hold a bad one

    // ---- video
    std::uint8_t mode;
    std::array<std::uint8_t, 65536> video; // the A000h window
    std::array<std::uint8_t, 768> palette; // 6-bit R, G, B per colour register
    std::array<std::uint8_t, text_columns * text_rows * 2> text; // char, attribute
    std::int32_t cursor_column, cursor_row; // shared by both modes, as the BIOS page 0 cursor

    // ---- keyboard ring: one writer (the script or the window's key pump)
    // and one reader (the running program), possibly in two processes
    std::array<std::uint16_t, key_ring_slots> keys;
    std::atomic<std::uint32_t> key_head, key_tail; // head: next to read; tail: next free

    // ---- time
    std::atomic<std::int64_t> clock_ns;       // headless machine time
    std::int64_t real_clock_origin_ns;        // CLOCK_MONOTONIC at power on (window hosts)
    std::int64_t epoch_seconds;               // calendar time at machine time 0
    std::int64_t limit_ns;                    // 0: no limit
    std::atomic<std::uint8_t> limit_reported; // the limit's message is printed once per machine
    std::atomic<std::uint8_t> output_failed;  // a shot or the recording could not be written

    // ---- headless script timeline
    std::int32_t script_count, script_next;
    std::array<ScriptEvent, script_max_events> script;
    std::array<char, script_names_bytes> script_names;

    // ---- the console's original terminal, inherited by every program
    std::int32_t terminal_out_fd, terminal_err_fd;

    // ---- sound
    sound::OplPorts opl;
    std::uint16_t speaker_divisor;                     // 0: silent
    std::atomic<std::uint64_t> sound_head, sound_tail; // head: next to pop; tail: next to push
    std::array<sound::Event, sound_ring_slots> sound_events;
};

constexpr std::uint32_t machine_magic = 0x4B495459; // "KITY"

// Any program of the user can write the block while we read it. A field
// that steers an index, a count, a cursor or a time is read once into a
// copy with read_once (so no later use sees another value), the copy is
// checked, and only the copy is used; write_once stores a field whole.
template <class T> T read_once(const T& field) {
    return __atomic_load_n(&field, __ATOMIC_RELAXED);
}
template <class T> void write_once(T& field, T value) {
    __atomic_store_n(&field, value, __ATOMIC_RELAXED);
}

} // namespace vpc
