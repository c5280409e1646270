// The browser host: machine time is the page's monotonic clock from power on;
// the screen goes to the page's canvas, keys, taps and gamepad presses come
// from the page as PC keys, and the sound goes to Web Audio. The program runs
// on the page's only thread, so every idle point gives the page its turn: the
// program's stack is put aside until the next tick, key or frame is due.
// Asked for a headless machine (VPC_HOST=headless), the page keeps virtual
// time as the headless host does (each call a fixed step, waits jumped over)
// and takes its keys from the script alone, so the machine makes the very
// events of a headless run; the screen and the sound still go to the page.
// Until the page can play a sound (before its first gesture) a program that
// only waits lets the page sleep through several ticks at a time, and runs
// them on waking, each at its own machine time (hosts::QuietPace).
#include "platform/hosts/web/web_host.h"
#include "platform/host.h"
#include "platform/hosts/shared/host_time.h"
#include "platform/hosts/shared/key_repeat.h"
#include "platform/hosts/shared/quiet_pace.h"
#include "platform/hosts/shared/screen_watch.h"
#include "platform/hosts/web/web_audio.h"
#include "platform/machine.h"
#include "platform/machine_state.h"
#include "platform/vpc.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace vpc {
namespace {

using hosts::frame_period_ns; // the page's frames, at most
// The page's clock is too coarse to wait out a machine call's least length,
// so machine time is pushed on by it instead: it never runs behind the
// page's clock.
using hosts::machine_call_ns;
// A program busy this long without an idle point still lets the page in,
// so keys, frames and the page itself stay alive.
constexpr std::int64_t busy_yield_ns = 50 * ns_per_ms;
// A machine in virtual time gives the page its turn this often (page clock).
constexpr std::int64_t virtual_turn_ns = 10 * ns_per_ms;
// A busy program hands its sound over at least this often.
constexpr std::int64_t sound_hand_over_ns = 2 * ns_per_ms;

// The page's key events (web_take_key): a press of a key that repeats while
// it is held, and the release of such a key.
constexpr int key_shift = 0x100, key_caps = 0x200, key_held = 0x400, key_release = 0x800;
// Machine times of the last keys that went into the BIOS buffer, for the tests.
constexpr std::size_t key_times_kept = 64;

std::int64_t page_clock_ns() {
    return static_cast<std::int64_t>(std::llround(emscripten_get_now() * 1e6));
}

class WebHost;
WebHost* the_web_host = nullptr; // for the page's look at the screen

class WebHost final : public Host {
  public:
    WebHost(MachineState& machine, bool virtual_time)
        : m(machine), audio(machine), virtual_time(virtual_time) {
        origin_ns = page_clock_ns();
        origin_ms = emscripten_get_now();
        last_yield_ns = 0;
        the_web_host = this;
    }
    ~WebHost() override { the_web_host = nullptr; }

    // Machine time: the page's clock since power on, less the time paused
    // (virtual in a headless machine). While the machine catches up with the
    // page after a nap, it is where the program has got to.
    std::int64_t now_ns() override {
        if (virtual_time || pace.behind()) return pushed_ns;
        return std::max(page_now_ns(), pushed_ns);
    }

    void on_call() override {
        // A program that turns busy while catching up joins the page's clock
        // at once: what it does next is not held back.
        if (pace.behind() && page_now_ns() - last_yield_ns >= busy_yield_ns) pace.rejoin();
        if (paused && !pace.behind()) wait_while_paused();
        const std::int64_t now = now_ns();
        pushed_ns = now + machine_call_ns;
        // A program busy for long hands its sound over as it goes, so that
        // no event waits long for the next yield.
        if (now >= next_audio_ns) hand_over_sound(now);
        if (now - last_yield_ns >= busy_yield_ns) {
            program_ran = true;
            present_if_changed(now);
            yield(0);
            take_keys();
        }
    }

    void idle_until(std::int64_t deadline_ns) override {
        program_ran = true;
        if (virtual_time) {
            // Virtual time stands until the page can play the sound, so all
            // of it is heard; then it runs on at once, and the page has its
            // turn now and then, so it stays alive while the machine races.
            if (!sound_ready) {
                while (!web_audio_ready()) {
                    present_if_changed(pushed_ns, true);
                    yield(50);
                    take_keys();
                }
                // The page's clock counts from here as machine time does,
                // so the sound plays from now on at the lag.
                origin_ns = page_clock_ns() - pushed_ns;
                sound_ready = true;
            }
            pushed_ns = std::max(pushed_ns, deadline_ns);
            present_if_changed(pushed_ns);
            if (page_clock_ns() - last_page_turn_ns >= virtual_turn_ns) {
                yield(0);
                take_keys();
                last_page_turn_ns = page_clock_ns();
            }
            return;
        }
        // Behind the page after a nap: the waits it slept through end at
        // once, each at its own time, until one ends after the page's clock.
        if (pace.behind() && pace.passes(deadline_ns, page_now_ns())) {
            pushed_ns = std::max(pushed_ns, deadline_ns);
            present_if_changed(pushed_ns);
            return;
        }
        for (;;) {
            if (paused) wait_while_paused();
            std::int64_t now = now_ns();
            if (take_keys()) return; // a key: the program wants to see it now
            present_if_changed(now);
            now = now_ns();
            if (now >= deadline_ns) return;
            std::int64_t wake = deadline_ns;
            if (present_waiting) wake = std::min(wake, next_frame_ns);
            if (auto repeat = repeats.next_repeat_ns()) wake = std::min(wake, *repeat);
            // The page's timers count whole milliseconds and often wake a
            // little early. The last part of a wait, under a millisecond of
            // the page's clock, is not waited out in further turns of the
            // page (each wake-up costs the browser more than the wait is
            // worth): machine time is pushed on to the wait's end, so it
            // runs at most that much ahead of the page's clock.
            if (wake - page_now_ns() < ns_per_ms) {
                pushed_ns = std::max(pushed_ns, wake);
                continue;
            }
            // A machine that has been quiet, with nothing to show and no
            // way to be heard yet, lets the page nap through several ticks.
            const std::int64_t wake_at = pace.wake_at(now, wake, may_nap());
            yield(static_cast<int>(std::clamp<std::int64_t>((wake_at - now) / ns_per_ms, 1, 1000)));
            if (wake_at > wake && pace.woke(page_now_ns(), deadline_ns)) {
                pushed_ns = std::max(pushed_ns, deadline_ns);
                return; // the program goes on from the end of its wait
            }
        }
    }

    void close(int exit_code) override {
        program_ran = true;
        present_if_changed(now_ns(), true);
        hand_over_sound(now_ns()); // the last sounds play out
        web_program_end(exit_code);
    }

    void child_running() override {} // programs run in-module, never beside us

    void sound_backlog() override {
        if (audio.collect()) pace.activity(now_ns());
    }

    // The page's pause: machine time stands still, and the programs with
    // it, at their next machine call; the screen stays as it was shown.
    void pause(bool on) {
        if (on == paused) return;
        if (on)
            paused_at_ns = page_clock_ns();
        else
            origin_ns += page_clock_ns() - paused_at_ns;
        paused = on;
    }

    const Frame& shown() const { return composed; }
    // The page's clock (performance.now) at machine time 0.
    double clock_origin_ms() const { return origin_ms; }

  private:
    // The page's clock as machine time: where the machine stands when it
    // keeps pace (the moment of the pause while paused).
    std::int64_t page_now_ns() const {
        return (paused ? paused_at_ns : page_clock_ns()) - origin_ns;
    }

    // Nothing can be seen or heard to change while the program waits: no
    // screen waits to be shown, no key is held, the page cannot play.
    bool may_nap() const {
        return !paused && !present_waiting && !repeats.next_repeat_ns() && !web_audio_ready();
    }

    // Gives the page its turn until it ends the pause (which wakes us).
    void wait_while_paused() {
        program_ran = true;
        present_if_changed(now_ns(), true);
        while (paused) web_wait(1000);
        last_yield_ns = now_ns();
    }

    // Every stretch the program runs ends here: what it sounded goes to the
    // page before the page has its turn.
    void yield(int ms) {
        hand_over_sound(now_ns());
        web_wait(ms);
        last_yield_ns = now_ns();
    }

    // Puts the page's keys, and the held key's repeats that fell due, into
    // the BIOS buffer; true if any went in. A late look delivers every
    // repeat it missed, as the window does.
    bool take_keys() {
        const std::int64_t now = now_ns();
        bool keyed = false;
        for (int key = web_take_key(); key >= 0; key = web_take_key()) {
            if (virtual_time) continue; // the script types
            const auto scan = static_cast<std::uint8_t>(key & 0xFF);
            if (key & key_release) {
                repeats.release(scan);
                continue;
            }
            keyed |= deliver(key, now);
            if (key & key_held) {
                repeats.press(scan, now);
                held_key = key;
            }
        }
        for (auto due = repeats.next_repeat_ns(); due && repeats.take_due(now);
             due = repeats.next_repeat_ns())
            keyed |= deliver(held_key, *due);
        return keyed;
    }

    bool deliver(int key, std::int64_t at_ns) {
        const std::uint16_t word = key_word_for(static_cast<std::uint8_t>(key & 0xFF),
                                                (key & key_shift) != 0, (key & key_caps) != 0);
        if (!word) return false;
        const std::uint32_t before = keys_waiting();
        push_key(m, word);
        if (keys_waiting() == before) return false; // the buffer was full: the BIOS drops it
        pace.activity(at_ns);
        key_times[keys_in++ % key_times_kept] = static_cast<double>(at_ns) / ns_per_ms;
        return true;
    }

    std::uint32_t keys_waiting() const {
        return (m.key_tail.load() - m.key_head.load()) % key_ring_slots;
    }

  public:
    // Keys that went into the BIOS buffer so far, and those the programs read.
    std::uint64_t keys_put() const { return keys_in; }
    std::uint64_t keys_read() const { return keys_in - keys_waiting(); }
    // The machine time (ms) at which key n (from 0) went in, or was due as a
    // repeat; -1 for one not kept.
    double key_time_ms(std::uint64_t n) const {
        return n < keys_in && n + key_times_kept >= keys_in ? key_times[n % key_times_kept] : -1;
    }

  private:
    // Shows the screen if it changed, at most once a page frame (or now,
    // when the program ends). The screen (64 KiB) is compared only when the
    // program has run since the last look: nothing else draws.
    void present_if_changed(std::int64_t now, bool at_once = false) {
        if (!present_waiting && program_ran) {
            present_waiting = seen.changed(m); // the page draws no cursor
            if (present_waiting) pace.activity(now);
        }
        program_ran = false;
        if (!present_waiting || (!at_once && now < next_frame_ns)) return;
        present_waiting = false;
        next_frame_ns = now + frame_period_ns;
        compose_frame(m, composed);
        rgba.resize(composed.pixels.size() * 4);
        for (std::size_t i = 0; i < composed.pixels.size(); ++i) {
            const std::uint8_t* colour = &composed.palette[composed.pixels[i] * 3u];
            rgba[i * 4] = colour[0];
            rgba[i * 4 + 1] = colour[1];
            rgba[i * 4 + 2] = colour[2];
            rgba[i * 4 + 3] = 255;
        }
        web_present(rgba.data(), composed.width, composed.height);
    }

    void hand_over_sound(std::int64_t now) {
        next_audio_ns = now + sound_hand_over_ns;
        if (audio.collect()) pace.activity(now);
        audio.post(page_clock_ns() - origin_ns);
    }

    MachineState& m;
    web::WebAudio audio;
    bool virtual_time;
    bool sound_ready = false; // in virtual time: the page plays
    std::int64_t last_page_turn_ns = 0;
    std::int64_t origin_ns = 0, pushed_ns = 0, last_yield_ns = 0;
    bool paused = false;
    std::int64_t paused_at_ns = 0;
    double origin_ms = 0;
    std::int64_t next_frame_ns = 0, next_audio_ns = 0;
    hosts::ScreenWatch seen;
    hosts::KeyRepeat repeats;
    hosts::QuietPace pace;
    int held_key = 0;
    std::uint64_t keys_in = 0;
    std::array<double, key_times_kept> key_times{};
    bool present_waiting = false;
    bool program_ran = true; // since the last look at the screen
    Frame composed;
    std::vector<std::uint8_t> rgba;
};

} // namespace

// The browser is the web build's window: the programs it starts run in this
// same module and never join from elsewhere.
std::unique_ptr<Host> make_window_host(MachineState& machine, bool, const char*) {
    return std::make_unique<WebHost>(machine, false);
}

std::unique_ptr<Host> make_window_joined_host(MachineState& machine) {
    return std::make_unique<WebHost>(machine, false);
}

std::unique_ptr<Host> make_headless_host(MachineState& machine) {
    return std::make_unique<WebHost>(machine, true);
}

std::unique_ptr<Host> make_headless_joined_host(MachineState& machine) {
    return std::make_unique<WebHost>(machine, true);
}

} // namespace vpc

// For the page and its tests: the screen as last shown, as palette indices
// and 8-bit colours, exactly what the headless host writes into its shots.
extern "C" {
EMSCRIPTEN_KEEPALIVE int web_shown_width() {
    return vpc::the_web_host ? vpc::the_web_host->shown().width : 0;
}
EMSCRIPTEN_KEEPALIVE int web_shown_height() {
    return vpc::the_web_host ? vpc::the_web_host->shown().height : 0;
}
EMSCRIPTEN_KEEPALIVE const std::uint8_t* web_shown_pixels() {
    return vpc::the_web_host ? vpc::the_web_host->shown().pixels.data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE const std::uint8_t* web_shown_palette() {
    return vpc::the_web_host ? vpc::the_web_host->shown().palette.data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE double web_clock_origin_ms() {
    return vpc::the_web_host ? vpc::the_web_host->clock_origin_ms() : 0;
}
EMSCRIPTEN_KEEPALIVE void web_pause(int on) {
    if (vpc::the_web_host) vpc::the_web_host->pause(on != 0);
}
// The machine's time now, in ms.
EMSCRIPTEN_KEEPALIVE double web_machine_ms() {
    return vpc::the_web_host ? static_cast<double>(vpc::the_web_host->now_ns()) / vpc::ns_per_ms
                             : 0;
}
EMSCRIPTEN_KEEPALIVE double web_keys_put() {
    return vpc::the_web_host ? static_cast<double>(vpc::the_web_host->keys_put()) : 0;
}
EMSCRIPTEN_KEEPALIVE double web_keys_read() {
    return vpc::the_web_host ? static_cast<double>(vpc::the_web_host->keys_read()) : 0;
}
EMSCRIPTEN_KEEPALIVE double web_key_time_ms(double n) {
    return vpc::the_web_host ? vpc::the_web_host->key_time_ms(static_cast<std::uint64_t>(n)) : -1;
}
}

// A fingerprint of the machine's screen memory and colours now, so the page
// can tell whether a picture it knows (the menu) is still what shows.
extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t web_screen_hash() {
    const vpc::MachineState& m = vpc::detail::machine();
    std::uint32_t hash = 2166136261u; // FNV-1a
    auto mix = [&hash](std::uint8_t byte) { hash = (hash ^ byte) * 16777619u; };
    mix(m.mode);
    for (std::size_t i = 0; i < vpc::screen_width * vpc::screen_height; ++i) mix(m.video[i]);
    for (std::uint8_t level : m.palette) mix(level);
    return hash;
}
