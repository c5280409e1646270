// Inside the platform: the process's view of the machine, shared by the
// modules that implement the machine calls. Programs never include this.
#pragma once

#include "platform/host.h"
#include "platform/machine_state.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vpc {
struct Settings; // settings.h
}

namespace vpc::detail {

MachineState& machine();
Host& host();
// True in the program that powered the machine on (it owns the host's
// window or WAV and writes the final shot); false in the programs it started.
bool first_program();
// The code the program ends with when its window is closed (set_close_code).
int close_code();
// The descriptor of the machine's memory; run_command hands it to its child.
int machine_fd();
// What the machine was made with, as this program found it at power on:
// the time limit (0: none) and the calendar at machine time 0.
std::int64_t limit_ns();
std::int64_t epoch_seconds();
// The machine's settings, as read at power on (first program only; the
// programs it starts read none).
const Settings& settings();

// Every machine call starts here: the host moves time, then due script
// events, ticks and the time limit are serviced.
void machine_call();
// Services what is due at the current machine time, without moving it.
void service();
// The time limit is reached: say so (once per machine), close down, end 124.
[[noreturn]] void stop_at_limit();
// The machine time of the next thing that happens by itself: the next tick,
// the next script event or the time limit.
std::int64_t next_event_ns();
// Nothing to do until deadline_ns (or an earlier event): drain the console,
// let the host idle, then service what came due.
void idle_until(std::int64_t deadline_ns);

// A program that waits this long (real time) without a machine call is
// stuck outside the machine (a child opening a FIFO, a pipe with a silent
// writer): headless time then moves on to the time limit.
constexpr auto stall_time = std::chrono::seconds(2);

// ---- command interpreter (machine/command.cpp)
// Where the command interpreter runs a program inside this process (the
// browser has no processes), its exit ends only that program: this returns
// to run_command with code and never comes back. Anywhere else it returns.
void end_inner_program(int code);

// An output that was asked for (a shot, the sound recording) could not be
// written: what and why go to the terminal now, and the machine's run ends
// with a non-zero code (2 where the program's own code was 0).
void output_failed(const std::string& what, const std::string& reason);

// ---- idle polls (devices/idle_poll.cpp)
// Something a polling program may follow up happened: a tick, a key read, a
// port write. Drawing is seen by comparing the screen.
void note_happening();
// A key test found nothing typed: true if nothing happened since the
// previous such test, so the host may idle to the next event; false makes
// the test return at once, as a PC's polling loop would come round again.
bool empty_poll_may_idle();

// ---- timer (devices/timer.cpp)
// Tick n falls due at n * 65536 / 1193182 s, in integers so nothing drifts.
std::int64_t tick_due_ns(std::int64_t tick);
// The first tick that falls due after machine time t_ns.
std::int64_t first_tick_after(std::int64_t t_ns);
void start_ticks(std::int64_t now_ns);
void deliver_due_ticks(std::int64_t now_ns);
std::int64_t next_tick_ns();

// ---- script (recording/script.cpp)
// Parses a timeline into the machine; false and a message on a bad token.
bool parse_script(MachineState& m, std::string_view text, std::string& error);
// The next event of the timeline not yet serviced, copied out of the
// shared block (any program of the machine can write it), with its place;
// nothing at the timeline's end, or when its position is out of range.
struct NextScriptEvent {
    std::int32_t index;
    ScriptEvent event;
};
std::optional<NextScriptEvent> next_script_event(const MachineState& m);
// The event at index has been serviced: the timeline goes on after it.
void script_event_done(MachineState& m, std::int32_t index);
// A shot event's file name, bounded by the names table.
std::string script_shot_name(const MachineState& m, const ScriptEvent& event);
// The key word a script key name gives ("Enter", "F1", "q", "Q", ...); 0 if none.
std::uint16_t key_word_for_name(std::string_view name);

// ---- console (devices/console.cpp)
void console_start();
void console_drain();
// The program ends: a last drain, then standard output and error go straight
// to the terminal, and a program still printing into the console (one the
// interpreter left running) finds it closed.
void console_close();
void console_write(std::string_view bytes); // onto the machine screen only
void terminal_error(std::string_view line); // one line on the original error output

// ---- video (devices/video.cpp)
void reset_video(MachineState& m);

// ---- shots (recording/png_shot.cpp)
bool write_shot(const MachineState& m, const std::string& path);

// ---- sound (devices/speaker_and_fm.cpp)
void push_sound_event(const sound::Event& event);
// ---- the tests' record of it (recording/capture.cpp)
void capture_sound_event(const sound::Event& event);

} // namespace vpc::detail
