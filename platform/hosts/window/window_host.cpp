// The window host: machine time is the monotonic clock from power on; the
// screen is shown in an SDL window, keys come from it, sound goes to the
// sound device. It is a module of its own (vpc_window.so), loaded only by a
// program that makes a window, so other runs never load SDL. While the program has nothing to do
// the host sleeps until the next thing that can happen: a tick, a key, a key repeat or a frame.
#include "platform/host.h"
#include "platform/hosts/shared/host_time.h"
#include "platform/hosts/shared/key_repeat.h"
#include "platform/hosts/shared/screen_watch.h"
#include "platform/hosts/window/window_audio.h"
#include "platform/hosts/window/window_gamepad.h"
#include "platform/hosts/window/window_keys.h"
#include "platform/hosts/window/window_video.h"
#include "platform/machine.h"
#include "platform/machine_state.h"
#include "platform/vpc.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <string>

namespace vpc {
namespace {

using hosts::frame_period_ns;
using hosts::machine_call_ns;
using hosts::monotonic_ns;
using hosts::sleep_until_monotonic;

constexpr std::int64_t pump_period_ns = ns_per_ms; // keys are looked at every 1 ms while busy
// The text cursor blinks as the VGA's does: 16 frames of its 70 Hz on, 16 off.
constexpr std::int64_t cursor_blink_ns = 16 * 1'000'000'000LL / 70;
// While a program draws without waiting, what it has drawn so far is shown
// this often; otherwise the screen is shown as it stands at the program's
// waits and idle polls, so a picture half drawn is never presented.
constexpr std::int64_t busy_frame_ns = 40'000'000;
// The exit code when the window cannot go on: no window, or the display lost.
constexpr int exit_code_no_display = 2;

// Xlib's own handler for a lost display connection calls exit() while it
// holds the display's lock, and the exit path would then wait on the
// presenting thread, which waits on that lock: the program would hang with
// no window. Ours ends the process at once with one line instead (the
// machine's memory, the sound stream and any child go with it).
int display_lost(void*) {
    detail::terminal_error("vpc: the connection to the display was lost\n");
    std::_Exit(exit_code_no_display);
}

// SDL reaches the X server through Xlib, which is loaded with SDL already;
// nothing is loaded here for another video driver.
void end_on_lost_display() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string(driver) != "x11") return;
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!xlib) return;
    using IoErrorHandler = int (*)(void*);
    using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
    if (auto set = reinterpret_cast<SetIoErrorHandler>(dlsym(xlib, "XSetIOErrorHandler")))
        set(display_lost);
    dlclose(xlib); // SDL keeps it loaded
}

// With no display to reach, SDL falls back on its own to a video driver that
// draws nowhere; the program would then wait for keys that can never come.
// Those drivers serve only when asked for by name (SDL_VIDEODRIVER).
bool draws_nowhere(const char* driver) {
    return driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy");
}

class WindowHost final : public Host {
  public:
    WindowHost(MachineState& machine_state, bool keep_screen, const char* title)
        : m(machine_state), keep_screen_at_exit(keep_screen) {
        origin_ns = read_once(m.real_clock_origin_ns);
        if (origin_ns == 0) write_once(m.real_clock_origin_ns, origin_ns = monotonic_ns());
        window::WindowAudio::ask_server_buffer();      // no other thread runs yet
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // Ctrl+C ends the program as before
        if (SDL_Init(SDL_INIT_VIDEO) != 0) fail(std::string("no window: ") + SDL_GetError());
        refuse_window_nobody_sees();
        std::string error;
        if (!video.open(title, error)) fail("no window: " + error);
        gamepads.open();
        end_on_lost_display();
        audio = std::make_unique<window::WindowAudio>(m, [this] { return now_ns(); });
        if (!audio->open(error)) {
            detail::terminal_error("vpc: no sound device (" + error + "), running silently\n");
            audio.reset();
        }
        const std::int64_t now = now_ns();
        next_frame_ns = now;
        next_busy_frame_ns = now + busy_frame_ns;
        next_pump_ns = now;
    }

    ~WindowHost() override { shut_down(); }

    std::int64_t now_ns() override { return monotonic_ns() - origin_ns; }

    void on_call() override {
        std::int64_t now = now_ns();
        while (now < last_call_ns + machine_call_ns) now = now_ns();
        last_call_ns = now;
        if (now >= next_pump_ns) {
            next_pump_ns = now + pump_period_ns;
            pump(now);
        }
        if (now >= next_busy_frame_ns) {
            next_busy_frame_ns = now + busy_frame_ns;
            frame(now);
        }
    }

    void idle_until(std::int64_t deadline_ns) override {
        idle(deadline_ns);
        // The program waited: what it drew before is finished. A drawing
        // that starts now is shown whole at the next wait, or in part once
        // it has gone on for busy_frame_ns.
        next_busy_frame_ns = now_ns() + busy_frame_ns;
    }

    void sound_backlog() override {
        service_sound(); // a lost device's events are taken there
    }

    void close(int exit_code) override {
        (void)exit_code;
        if (!video_open) return;
        if (audio) audio->finish();
        if (keep_screen_at_exit && !window_closed) show_until_key();
        shut_down();
    }

  private:
    void refuse_window_nobody_sees() {
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        if (draws_nowhere(SDL_GetCurrentVideoDriver()) && !(asked && *asked))
            fail("no window: no display to show it on (DISPLAY or WAYLAND_DISPLAY)");
    }

    [[noreturn]] void fail(const std::string& why) {
        detail::terminal_error("vpc: " + why + "\n");
        std::_Exit(exit_code_no_display);
    }

    void shut_down() {
        if (!video_open) return;
        video_open = false;
        audio.reset();
        gamepads.close();
        video.close();
        SDL_Quit();
    }

    void idle(std::int64_t deadline_ns) {
        for (;;) {
            std::int64_t now = now_ns();
            if (pump(now)) return; // a key: the program wants to see it now
            if (now >= next_frame_ns) {
                frame(now);
                now = now_ns();
            }
            if (now >= deadline_ns) return;
            std::int64_t wake = std::min(deadline_ns, next_frame_ns);
            if (auto repeat = keys.next_repeat_ns()) wake = std::min(wake, *repeat);
            wait_until(wake);
        }
    }

    // Sleeps until wake_ns, or less if a window event comes first.
    void wait_until(std::int64_t wake_ns) {
        const std::int64_t left = wake_ns - now_ns();
        if (left <= 0) return;
        // SDL waits on the display connection in whole milliseconds and may
        // overshoot by one; it stops a millisecond short and the rest of the
        // time is slept exactly.
        if (left >= 2 * ns_per_ms) {
            const auto wait_ms =
                static_cast<int>(std::min<std::int64_t>(left / ns_per_ms - 1, 1000));
            SDL_WaitEventTimeout(nullptr, wait_ms);
            if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
                return;
        }
        sleep_until_monotonic(std::min(wake_ns, now_ns() + ns_per_ms) + origin_ns);
    }

    // Takes the window's events: keys into the BIOS buffer, repeats that
    // fell due, the window closed. True if a key went into the buffer.
    bool pump(std::int64_t now) {
        bool keyed = false;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            switch (event.type) {
            case SDL_QUIT:
                window_closed = true;
                if (in_close) return true;
                // Closing the window ends the program at once, with the
                // code it has said it would end with.
                exit_program(detail::close_code());
            case SDL_WINDOWEVENT:
                window_event(event.window);
                break;
            case SDL_KEYDOWN:
                keyed |= key_down(event.key, now);
                break;
            case SDL_KEYUP:
                if (std::uint8_t scan = window::pc_scan_code(event.key.keysym.scancode))
                    keys.release(scan);
                break;
            case SDL_CONTROLLERDEVICEADDED:
            case SDL_CONTROLLERDEVICEREMOVED:
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
            case SDL_CONTROLLERAXISMOTION:
                keyed |= pad_event(event, now);
                break;
            default:
                break;
            }
        }
        while (std::uint8_t scan = keys.take_due(now)) keyed |= push(scan, SDL_GetModState());
        service_sound();
        return keyed;
    }

    void window_event(const SDL_WindowEvent& event) {
        switch (event.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focused = false;
            keys.clear();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            shown_stale = true;
            break;
        default:
            break;
        }
    }

    bool key_down(const SDL_KeyboardEvent& event, std::int64_t now) {
        if (!focused || event.repeat) return false; // repeats are the PC's own, below
        const SDL_Scancode code = event.keysym.scancode;
        if ((code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) &&
            (event.keysym.mod & KMOD_ALT)) {
            video.toggle_fullscreen();
            return false;
        }
        any_key_pressed = true;
        const std::uint8_t scan = window::pc_scan_code(code);
        if (!push(scan, event.keysym.mod)) return false;
        keys.press(scan, now);
        return true;
    }

    // A gamepad's keys, as keys typed without shift.
    bool pad_event(const SDL_Event& event, std::int64_t now) {
        bool keyed = false;
        for (const window::PadKey& key : gamepads.handle(event)) {
            if (!key.down) {
                keys.release(key.scan);
            } else if (focused && push(key.scan, 0)) {
                any_key_pressed = true;
                keys.press(key.scan, now);
                keyed = true;
            }
        }
        return keyed;
    }

    // mod: the shift state that goes with the key (a key event carries its
    // own; by the time a burst of events is read the keys may be up again).
    bool push(std::uint8_t scan, std::uint16_t mod) {
        if (!scan) return false;
        const std::uint16_t word =
            key_word_for(scan, (mod & KMOD_SHIFT) != 0, (mod & KMOD_CAPS) != 0);
        if (!word) return false;
        push_key(m, word);
        return true;
    }

    // Shows the screen if it changed since the last frame (or the window
    // needs it again); with vsync this waits for the display's refresh.
    void frame(std::int64_t now) {
        next_frame_ns = std::max(next_frame_ns + frame_period_ns, now + frame_period_ns / 2);
        if (screen_changed(now)) {
            compose_frame(m, composed, seen.cursor().on);
            video.present(composed);
        } else if (shown_stale) {
            video.present_again();
        }
        shown_stale = false;
    }

    // Whether what the monitor shows differs from the last frame, the
    // blinking text cursor included.
    bool screen_changed(std::int64_t now) {
        const bool cursor_on = m.mode != mode_graphics && (now / cursor_blink_ns) % 2 == 0;
        return seen.changed(m, {cursor_on, m.cursor_column, m.cursor_row});
    }

    // Stops the sound device during long rests and starts it for the next
    // sound; while a lost device is looked for again the machine goes on
    // silently, and says so, once each way.
    void service_sound() {
        std::string error;
        switch (audio ? audio->service(error) : window::WindowAudio::News::none) {
        case window::WindowAudio::News::lost:
            detail::terminal_error("vpc: sound device lost (" + error +
                                   "), running silently until it is back\n");
            break;
        case window::WindowAudio::News::back:
            detail::terminal_error("vpc: sound device back\n");
            break;
        case window::WindowAudio::News::none:
            break;
        }
        if (!audio) drop_sound();
    }

    // Without a sound device nobody takes the sound events: throw them away
    // so the queue never fills.
    void drop_sound() {
        sound::Event event{};
        while (pop_sound_event(m, event)) {
        }
    }

    // Run alone, a viewer's last screen stays up until a key or the close box.
    void show_until_key() {
        in_close = true;
        any_key_pressed = false;
        shown_stale = true;
        while (!window_closed && !any_key_pressed) {
            const std::int64_t now = now_ns();
            pump(now);
            if (now >= next_frame_ns) frame(now);
            wait_until(next_frame_ns);
        }
    }

    MachineState& m;
    bool keep_screen_at_exit;
    std::int64_t origin_ns = 0;
    window::WindowVideo video;
    std::unique_ptr<window::WindowAudio> audio;
    hosts::KeyRepeat keys;
    window::GamePads gamepads;
    Frame composed;
    hosts::ScreenWatch seen;
    std::int64_t next_frame_ns = 0, next_busy_frame_ns = 0, next_pump_ns = 0, last_call_ns = 0;
    bool video_open = true;
    bool focused = true;
    bool shown_stale = true;
    bool window_closed = false;
    bool in_close = false;
    bool any_key_pressed = false;
};

} // namespace

} // namespace vpc

// The module's one entry point, looked up by hosts/window_module_loader.cpp.
extern "C" vpc::Host* vpc_window_make_host(vpc::MachineState* machine, bool keep_screen_at_exit,
                                           const char* title) {
    return new vpc::WindowHost(*machine, keep_screen_at_exit, title);
}
