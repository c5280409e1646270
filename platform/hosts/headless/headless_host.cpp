// The headless host: no window, no sound device, virtual machine time. Time
// moves by a small step on every machine call and jumps over idle waits, so
// a run is fast and the same inputs give the same run.
#include "platform/host.h"
#include "platform/hosts/shared/host_time.h"
#include "platform/machine.h"
#include "platform/machine_state.h"
#include "platform/settings.h"

#include "platform/recording/wav.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace vpc {
namespace {

// How long the parent sleeps (real time) between looks at its running child.
constexpr auto child_poll = std::chrono::microseconds(200);

// The recording is rendered and written in blocks of this many samples.
constexpr std::size_t block_samples = 4800; // 100 ms

class HeadlessHost final : public Host {
  public:
    HeadlessHost(MachineState& machine, bool owner) : m(machine), owner(owner) {
        if (const std::string& path = detail::settings().wav_path; owner && !path.empty()) {
            wav_name = "VPC_WAV=" + path;
            // A WAV's sizes are 32-bit: a run that may pass them is refused.
            constexpr std::int64_t wav_limit_ms = WavFile::max_samples * 1000 / sound::rate_hz;
            if (detail::limit_ns() == 0 || detail::limit_ns() / ns_per_ms > wav_limit_ms) {
                detail::terminal_error("vpc: " + wav_name + " holds at most " +
                                       std::to_string(wav_limit_ms) +
                                       " ms (12 h 25 min); set VPC_LIMIT_MS to that or less\n");
                std::_Exit(2);
            }
            std::string error;
            if (!wav.open(path, error)) {
                detail::terminal_error("vpc: " + wav_name + ": " + error + "\n");
                std::_Exit(2);
            }
            renderer = std::make_unique<sound::Renderer>(machine_has_fm(m));
        }
    }

    // Machine time lives in the shared block, where the programs of the
    // machine move it on together, and any other program of the user could
    // write it. It is read once; a time behind what this program saw, or
    // past the time limit (the clock's end without one), is taken as the
    // nearest valid one and put back, unless the clock moved meanwhile.
    std::int64_t now_ns() override {
        std::int64_t shared = m.clock_ns.load(std::memory_order_relaxed);
        const std::int64_t valid = std::clamp(shared, seen_ns, latest_ns);
        if (valid != shared) m.clock_ns.compare_exchange_strong(shared, valid);
        seen_ns = valid;
        return valid;
    }
    void on_call() override {
        m.clock_ns.fetch_add(hosts::machine_call_ns, std::memory_order_relaxed);
    }
    void idle_until(std::int64_t deadline_ns) override {
        if (deadline_ns > now_ns()) m.clock_ns.store(deadline_ns, std::memory_order_relaxed);
        if (owner) pump_sound();
    }
    void close(int) override {
        if (!owner) return;
        pump_sound();
        if (!renderer) return;
        std::string error;
        if (!wav.close(error)) detail::output_failed(wav_name, error);
        renderer.reset();
    }
    void child_running() override {
        if (owner) pump_sound(); // the child's sound events come to us
        std::this_thread::sleep_for(child_poll);
    }
    void child_stalled() override {
        if (detail::limit_ns() > now_ns())
            m.clock_ns.store(detail::limit_ns(), std::memory_order_relaxed);
    }
    void sound_backlog() override {
        if (owner) pump_sound();
    }

  private:
    // Moves the queued events into the renderer and renders up to now into
    // the file, so the WAV's sample n is machine time n / 48000 s.
    // An event stamped later than now (read after the events are taken, so
    // every event pushed so far is stamped at or before it) was scribbled
    // over: it is dropped, rather than holding back the ones after it.
    void pump_sound() {
        taken.clear();
        sound::Event event;
        while (pop_sound_event(m, event)) {
            if (renderer) taken.push_back(event);
        }
        if (!renderer) return;
        const std::int64_t now = now_ns();
        for (const sound::Event& e : taken)
            if (e.time_ns <= now) renderer->push(e);
        const std::int64_t end = sound::sample_at(now);
        while (renderer && renderer->samples_rendered() < end) {
            const auto n = static_cast<std::size_t>(
                std::min<std::int64_t>(end - renderer->samples_rendered(), block_samples));
            std::span<std::int16_t> out(block.data(), n);
            renderer->render(out);
            std::string error;
            if (!wav.append(out, error)) {
                // Said once; the run goes on, to end with a non-zero code.
                detail::output_failed(wav_name, error);
                renderer.reset();
            }
        }
    }

    MachineState& m;
    bool owner;
    std::int64_t seen_ns = 0; // the latest machine time this program saw
    const std::int64_t latest_ns = detail::limit_ns() > 0 ? detail::limit_ns()
                                                          : max_machine_ms* ns_per_ms;
    std::vector<sound::Event> taken;           // out of the queue, not yet rendered
    std::unique_ptr<sound::Renderer> renderer; // only while recording
    std::string wav_name;
    WavFile wav;
    std::array<std::int16_t, block_samples> block{};
};

} // namespace

std::unique_ptr<Host> make_headless_host(MachineState& machine) {
    return std::make_unique<HeadlessHost>(machine, true);
}

std::unique_ptr<Host> make_headless_joined_host(MachineState& machine) {
    return std::make_unique<HeadlessHost>(machine, false);
}

} // namespace vpc
