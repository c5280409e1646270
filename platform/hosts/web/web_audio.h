// The page's sound: the machine's renderer streamed to Web Audio at a
// constant lag behind machine time. The page plays each sample at a fixed
// place on its audio clock (see web/audio.js), so however unevenly the
// program hands samples over, every one plays the same time after it was
// made; the hosts' constant-lag queue holds the lag behind
// machine time. Until the first gesture allows sound, and during long rests,
// nothing is handed over and the renderer is only kept up with the machine.
#pragma once

#include "platform/hosts/shared/audio_stream.h"
#include "platform/machine_state.h"
#include "platform/sound/sound.h"

#include <cstdint>
#include <vector>

namespace vpc::web {

class WebAudio {
  public:
    explicit WebAudio(MachineState& machine);

    // Takes the machine's sound events and tops the page's output up; now_ns
    // is machine time.
    void service(std::int64_t now_ns);
    // Whether sound is being handed over: then service is wanted at least
    // every service_period_ns.
    bool playing() const { return streaming; }

    // What the page holds ahead of its play position (12 ms): more than the
    // longest gap between two services while the page is in front.
    static constexpr int ahead_samples = 576;
    static constexpr std::int64_t service_period_ns = 4'000'000;
    // Events stamped within this much of now may still be on their way.
    static constexpr std::int64_t margin_ns = 1'000'000;
    // The fill size the lag queue is tuned for: one service period.
    static constexpr int block_samples = 96;
    // A second of rest and the page is left to play silence by itself.
    static constexpr std::int64_t rest_after_samples = sound::rate_hz;

    // The lag from machine time to the page's output, without the
    // browser's own output latency.
    static constexpr std::int64_t latency_ns() {
        return margin_ns +
               std::int64_t{ahead_samples + block_samples + hosts::AudioStream::headroom_samples} *
                   sound::ns_per_second / sound::rate_hz;
    }

  private:
    MachineState& m;
    sound::Renderer renderer;
    hosts::AudioStream stream;
    std::vector<std::int16_t> block;
    bool streaming = false;
    std::int64_t rest_samples = 0;
};

} // namespace vpc::web
