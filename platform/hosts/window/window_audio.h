// The window's sound: the machine's renderer streamed to the sound device at
// a constant lag behind machine time, from SDL's audio thread. A sound
// server wakes that thread hundreds of times a second even for silence, so
// once the machine's sound has been at rest for a while the device is
// stopped, and it is started again as soon as the next sound event comes.
// A device that goes away (the sound server ended) is closed, so nothing is
// rendered for nobody, and opened again every few seconds; once it is back
// the sound goes on from the chip's registers as they stand, at the same lag.
#pragma once

#include "platform/host.h"
#include "platform/hosts/shared/audio_stream.h"

#include <SDL.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vpc::window {

class WindowAudio {
  public:
    // now_ns: machine time, callable from the audio thread.
    WindowAudio(MachineState& machine, std::function<std::int64_t()> now_ns);
    ~WindowAudio();

    // Opens the default sound device and starts it; false and SDL's reason
    // in error when there is none (the machine then runs silently).
    bool open(std::string& error);
    // What service has to tell the host, once each time it happens.
    enum class News { none, lost, back };
    // Called often from the host's thread: asks for the device to be stopped
    // once the sound has rested for rest_after_samples, and started again
    // when an event waits in the machine's queue. The device is stopped and
    // started on a thread of its own, so the program never waits for it.
    // While the device is lost, takes the machine's sound events, keeping
    // only the state they leave. News::lost (error says why) when the device
    // went away or could not be started again, News::back when it is open
    // again.
    News service(std::string& error);
    // Lets what was sounded until now play out, then stops the device.
    void finish();

    // Whether the device is stopped during rests: yes for a sound server or
    // card, no for SDL's disk and dummy drivers (the disk driver would start
    // its file afresh and lose what it holds).
    bool stops_in_rest() const { return stop_in_rest; }
    void set_stops_in_rest(bool on) { stop_in_rest = on; }

    // Whether the device is playing now; times it was started again.
    bool running() const { return device_running.load(); }
    int restarts() const { return restart_count.load(); }

    // The lag of the sound behind machine time: the queue between "ready"
    // and the device, the safety margin and the device's own buffer.
    std::int64_t latency_ns() const;

    // Samples the device asks for at a time: 4 ms.
    static constexpr int block_samples = 192;
    // What a PulseAudio server is asked to buffer for us: 16 ms. SDL asks
    // for one block, and the server then runs its sink 2 ms ahead and wakes
    // itself and our audio thread about a thousand times a second; with a
    // buffer of 16 ms it wakes half as often, and short blocks of ours keep
    // the lag end to end at about 21 ms all the same (our 9 ms: a block, its
    // headroom and 1 ms for events on their way; the server's 12).
    static constexpr int server_buffer_ms = 16;
    // Asks the sound server for that buffer (libpulse's PULSE_LATENCY_MSEC,
    // unless the user set it): before any thread starts, as it changes the
    // environment.
    static void ask_server_buffer();
    // Events stamped within this much of now may still be on their way
    // into the queue, so rendering stays this far behind.
    static constexpr std::int64_t margin_ns = 1'000'000;
    // Rest this long (1 s) before the device stops: short pauses in music
    // keep it running.
    static constexpr std::int64_t rest_after_samples = sound::rate_hz;
    // An event stamped further ahead of machine time than this is dropped.
    static constexpr std::int64_t max_lead_ns = 1'000'000'000;
    // How often a device that went away is looked for again.
    static constexpr auto retry_period = std::chrono::seconds(3);
    // How often the open device is asked whether it is still there.
    static constexpr auto watch_period = std::chrono::milliseconds(250);

  private:
    enum class Change { none, stop, start, quit };

    static void callback(void* self, Uint8* stream, int bytes);
    void fill(std::span<std::int16_t> out);
    bool start_device(std::string& error);
    // The state the machine's sound events have left: the chip's registers
    // and the speaker, kept while the device plays and while it is lost.
    void keep_state(const sound::Event& event);
    // On the keeper's thread, the device closed or gone: the sound server is
    // looked for afresh and the device opened; on success a new renderer
    // starts from the kept state at the current lag.
    bool reopen(std::string& error);
    void lose_device(const std::string& why); // keeper's thread, lock held
    void close_device();                      // keeper's thread
    void keeper_loop();
    void ask(Change change);
    void stop_keeper();

    MachineState& machine;
    std::function<std::int64_t()> now_ns;
    std::unique_ptr<sound::Renderer> renderer;
    hosts::AudioStream stream;
    std::array<std::uint8_t, 256> registers{}; // the chip's, as the events left them
    std::uint16_t speaker_divisor = 0;         // 0: off
    SDL_AudioDeviceID device = 0;              // changed only while no callback can run
    int device_samples = block_samples;
    int device_buffer_samples = 2 * block_samples; // what the device holds of ours

    std::int64_t rest_samples = 0;           // audio thread: samples rendered at rest in a row
    std::atomic<bool> rested{false};         // set by the audio thread, cleared on stop
    std::atomic<bool> device_running{false}; // the device is open and playing
    std::atomic<bool> changing{false};       // a change was asked for and is not done
    std::atomic<int> restart_count{0};
    bool stop_in_rest = true; // host thread only
    std::mutex keeper_mutex;
    std::condition_variable keeper_wake;
    Change wanted = Change::none; // under keeper_mutex
    std::string lost_reason;      // under keeper_mutex: why the device went
    bool lost = false;            // under keeper_mutex: no device, looking for one
    News news = News::none;       // under keeper_mutex: not yet told
    std::chrono::steady_clock::time_point next_retry; // keeper's thread
    int rest_wakes = 0;                               // keeper's thread
    std::vector<sound::Event> taken;                  // audio thread: events out of the queue
    std::thread keeper;
};

} // namespace vpc::window
