// Streaming the machine's sound to the SDL sound device.
#include "platform/hosts/window/window_audio.h"
#include "platform/machine_state.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>

namespace vpc::window {

WindowAudio::WindowAudio(MachineState& machine_state, std::function<std::int64_t()> now)
    : machine(machine_state), now_ns(std::move(now)),
      renderer(std::make_unique<sound::Renderer>(machine_has_fm(machine_state))),
      stream(block_samples, [this](std::span<std::int16_t> out) { renderer->render(out); }) {}

WindowAudio::~WindowAudio() {
    stop_keeper();
    if (device) SDL_CloseAudioDevice(device);
}

namespace {

// The sound libraries under SDL report a missing sound card on standard
// error, which is the machine's console: keep it off the screen, one notice
// line of our own says it instead.
class QuietErrors {
  public:
    QuietErrors() : saved(dup(STDERR_FILENO)) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietErrors() {
        if (saved < 0) return;
        dup2(saved, STDERR_FILENO);
        ::close(saved);
    }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

  private:
    int saved;
};

} // namespace

void WindowAudio::ask_server_buffer() {
    setenv("PULSE_LATENCY_MSEC", std::to_string(server_buffer_ms).c_str(), 0);
}

bool WindowAudio::open(std::string& error) {
    {
        // Only here, on the host's thread before the program runs: later the
        // program may be writing to standard error itself.
        const QuietErrors quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return false;
        }
        if (!start_device(error)) return false;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    const std::string name = driver ? driver : "";
    stop_in_rest = name != "disk" && name != "dummy";
    // A PulseAudio server asked for a buffer of its own fills all of it at
    // a start; other devices hold about two blocks.
    const char* server_ms = std::getenv("PULSE_LATENCY_MSEC");
    if (name == "pulseaudio" && server_ms && std::atoi(server_ms) > 0) {
        device_buffer_samples =
            std::max(std::atoi(server_ms) * sound::rate_hz / 1000, 2 * device_samples);
        stream.set_device_buffer(device_buffer_samples);
    }
    keeper = std::thread([this] { keeper_loop(); });
    return true;
}

bool WindowAudio::start_device(std::string& error) {
    SDL_AudioSpec wanted{};
    wanted.freq = sound::rate_hz;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = block_samples;
    wanted.callback = &WindowAudio::callback;
    wanted.userdata = this;
    SDL_AudioSpec got{};
    // No changes allowed: SDL converts to what the device takes, so the
    // renderer always sees 48000 Hz mono blocks of block_samples.
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
    if (!device) {
        error = SDL_GetError();
        return false;
    }
    device_samples = got.samples;
    SDL_PauseAudioDevice(device, 0);
    device_running = true;
    return true;
}

WindowAudio::News WindowAudio::service(std::string& error) {
    {
        const std::lock_guard lock(keeper_mutex);
        if (lost) {
            // Nobody plays the events: only the state they leave is kept.
            sound::Event event{};
            while (pop_sound_event(machine, event)) keep_state(event);
        }
        if (news != News::none) {
            error = lost_reason;
            return std::exchange(news, News::none);
        }
        if (lost) return News::none;
    }
    if (changing.load(std::memory_order_acquire)) return News::none;
    if (device_running.load(std::memory_order_relaxed)) {
        if (stop_in_rest && rested.load(std::memory_order_relaxed)) ask(Change::stop);
        return News::none;
    }
    if (machine.sound_head.load(std::memory_order_relaxed) !=
        machine.sound_tail.load(std::memory_order_acquire))
        ask(Change::start);
    return News::none;
}

void WindowAudio::keep_state(const sound::Event& event) {
    switch (event.kind) {
    case sound::EventKind::opl_write:
        if (event.reg < registers.size()) registers[event.reg] = event.value;
        break;
    case sound::EventKind::speaker_tone:
        speaker_divisor = event.reg;
        break;
    case sound::EventKind::speaker_off:
        speaker_divisor = 0;
        break;
    }
}

void WindowAudio::ask(Change change) {
    changing.store(true, std::memory_order_release);
    {
        const std::lock_guard lock(keeper_mutex);
        wanted = change;
    }
    keeper_wake.notify_one();
}

void WindowAudio::close_device() {
    device_running = false;
    SDL_CloseAudioDevice(device); // waits for the audio thread to end
    device = 0;
    rest_samples = 0;
    rested = false;
    // The next samples the device takes are at the target lag behind
    // machine time, whatever was skipped in between.
    stream.restart();
}

void WindowAudio::lose_device(const std::string& why) {
    lost = true;
    lost_reason = why;
    news = News::lost;
    next_retry = std::chrono::steady_clock::now() + retry_period;
}

bool WindowAudio::reopen(std::string& error) {
    // A sound server that went away took SDL's connection to it along:
    // the sound system is started afresh to find the new one.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    // A renderer of its own from here on, with nothing of the time lost to
    // render: it starts at the lag, from the state the events left.
    renderer = std::make_unique<sound::Renderer>(machine_has_fm(machine));
    const std::int64_t start = sound::sample_at(std::max<std::int64_t>(now_ns() - margin_ns, 0)) -
                               stream.target_queue_samples();
    renderer->skip_to(start);
    stream.restart_at(start);
    for (std::size_t reg = 0; reg < registers.size(); ++reg)
        renderer->push(
            {0, sound::EventKind::opl_write, static_cast<std::uint16_t>(reg), registers[reg]});
    if (speaker_divisor != 0)
        renderer->push({0, sound::EventKind::speaker_tone, speaker_divisor, 0});
    return start_device(error);
}

void WindowAudio::keeper_loop() {
    std::unique_lock lock(keeper_mutex);
    for (;;) {
        if (!keeper_wake.wait_for(lock, watch_period, [this] { return wanted != Change::none; })) {
            if (device) {
                // SDL goes on calling a device that went away, as if it
                // played: it is closed instead, and looked for again.
                if (SDL_GetAudioDeviceStatus(device) != SDL_AUDIO_STOPPED) continue;
                lock.unlock();
                close_device();
                lock.lock();
                lose_device("it went away");
                continue;
            }
            if (lost) {
                if (std::chrono::steady_clock::now() < next_retry) continue;
                // The host takes no events from now until the device is open.
                lost = false;
                changing.store(true, std::memory_order_release);
                lock.unlock();
                std::string error;
                const bool open = reopen(error);
                lock.lock();
                if (open) {
                    news = News::back;
                } else {
                    lose_device(error);
                    news = News::none; // said once, when it went
                }
                changing.store(false, std::memory_order_release);
                continue;
            }
            if (++rest_wakes * watch_period < std::chrono::seconds(1)) continue;
            rest_wakes = 0;
            // Stopped: keep the renderer near machine time, a second's rest
            // at a time, so that starting again never waits on it.
            lock.unlock();
            stream.skip_ahead(sound::sample_at(std::max<std::int64_t>(now_ns() - margin_ns, 0)));
            lock.lock();
            continue;
        }
        const Change change = wanted;
        if (change == Change::quit) return;
        rest_wakes = 0; // a second's rest from the stop before the first skip
        lock.unlock();
        std::string error;
        bool started = true;
        if (change == Change::stop && device) {
            close_device();
        } else if (change == Change::start && !device) {
            started = start_device(error);
            if (started) ++restart_count;
        }
        lock.lock();
        if (!started) lose_device(error);
        if (wanted == change) wanted = Change::none;
        changing.store(false, std::memory_order_release);
    }
}

void WindowAudio::stop_keeper() {
    if (!keeper.joinable()) return;
    {
        const std::lock_guard lock(keeper_mutex);
        wanted = Change::quit;
    }
    keeper_wake.notify_one();
    keeper.join();
}

void WindowAudio::callback(void* self, Uint8* bytes, int length) {
    auto* audio = static_cast<WindowAudio*>(self);
    audio->fill({reinterpret_cast<std::int16_t*>(bytes),
                 static_cast<std::size_t>(length) / sizeof(std::int16_t)});
}

void WindowAudio::fill(std::span<std::int16_t> out) {
    const std::int64_t now = now_ns();
    taken.clear();
    sound::Event event{};
    while (pop_sound_event(machine, event)) taken.push_back(event);
    // Every event is stamped when it is queued, before now: one stamped
    // far later was scribbled over and is dropped, rather than hold back
    // those after it.
    for (const sound::Event& e : taken) {
        if (e.time_ns > now + max_lead_ns) continue;
        keep_state(e);
        stream.keep_from(sound::sample_at(e.time_ns));
        renderer->push(e);
    }
    stream.fill(out, sound::sample_at(std::max<std::int64_t>(now - margin_ns, 0)));
    rest_samples = renderer->at_rest() ? rest_samples + static_cast<std::int64_t>(out.size()) : 0;
    // By then everything still queued for the device was rendered at rest.
    if (rest_samples >= rest_after_samples) rested.store(true, std::memory_order_relaxed);
}

std::int64_t WindowAudio::latency_ns() const {
    const std::int64_t queued =
        stream.target_queue_samples() + device_buffer_samples - device_samples;
    return margin_ns + queued * sound::ns_per_second / sound::rate_hz;
}

void WindowAudio::finish() {
    stop_keeper();
    if (!device) return;
    // Everything sounded before now is heard once the lag has passed.
    std::this_thread::sleep_for(std::chrono::nanoseconds(latency_ns()));
    SDL_CloseAudioDevice(device);
    device = 0;
}

} // namespace vpc::window
