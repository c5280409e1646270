// Inside the platform: what a host (window or headless) does for the machine,
// and the few machine services a host calls back. Programs never include this.
#pragma once

#include "sound/sound.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vpc {

struct MachineState; // the shared block of the machine (machine_state.h)

// One host drives the machine: it owns machine time, sleeps or jumps while the
// program has nothing to do, shows the screen and plays the sound.
class Host {
  public:
    virtual ~Host() = default;
    // Machine time now, in nanoseconds since power on.
    virtual std::int64_t now_ns() = 0;
    // A machine call was made (headless time moves on by a small fixed step).
    virtual void on_call() = 0;
    // The program has nothing to do before deadline_ns: headless jumps there;
    // the window sleeps, pumping events and presenting frames, and may return
    // early when a key arrives. Returns with now_ns() <= deadline_ns unless
    // the deadline has passed.
    virtual void idle_until(std::int64_t deadline_ns) = 0;
    // The program ends with exit_code: finish the sound, close down.
    virtual void close(int exit_code) = 0;
    // A program started through the command interpreter is running and moves
    // the machine itself; wait a moment without moving headless time. The
    // window keeps presenting and pumping keys.
    virtual void child_running() { idle_until(now_ns() + child_poll_ns); }
    // The child has made no machine call for a long while (stuck outside
    // the machine, e.g. opening a FIFO), or the program has waited as long
    // for a pipe's writer: a host whose time moves only with machine calls
    // moves it on to the time limit, so the run ends there.
    virtual void child_stalled() {}
    // The sound queue is half full: a host that renders in this process
    // takes the events out now so none are lost.
    virtual void sound_backlog() {}

    static constexpr std::int64_t child_poll_ns = 2000000; // 2 ms
};

// The hosts. A program that joins the machine of its parent gets a joined
// host: it only writes the shared state, the parent's host shows and sounds it.
std::unique_ptr<Host> make_headless_host(MachineState& machine);
std::unique_ptr<Host> make_headless_joined_host(MachineState& machine);
std::unique_ptr<Host> make_window_host(MachineState& machine, bool keep_screen_at_exit,
                                       const char* title);
std::unique_ptr<Host> make_window_joined_host(MachineState& machine);

// ---- machine services for the hosts ---------------------------------------

// Puts a key word into the BIOS buffer (dropped when 15 keys wait already).
void push_key(MachineState& machine, std::uint16_t key_word);

// The key word of the PC key with set-1 scan code scan (arrows 48h/50h/4Bh/4Dh,
// Enter 1Ch, ...), given the shift and caps lock state; 0 for keys that give none.
std::uint16_t key_word_for(std::uint8_t scan, bool shift, bool caps_lock);

// Takes the oldest sound event out of the machine's queue; false when empty.
// Safe to call from one other thread (the audio callback) while programs push.
bool pop_sound_event(MachineState& machine, sound::Event& event);

// Whether the machine has an FM card (VPC_FM=none takes it out).
bool machine_has_fm(const MachineState& machine);

// The screen as the monitor shows it now: 320x200 in mode 13h, 640x400 for
// the 80x25 text screen (8x16 cells); pixels are palette indices and palette
// holds 256 entries of 8-bit R, G, B.
struct Frame {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> palette; // 768 bytes
};
// show_cursor: draw the text-mode cursor (an underline in the cell's
// colour, as the VGA draws it in its visible blink phase).
void compose_frame(const MachineState& machine, Frame& frame, bool show_cursor = false);

} // namespace vpc
