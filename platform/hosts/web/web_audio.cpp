// Streaming the machine's sound to the page's Web Audio output.
#include "platform/hosts/web/web_audio.h"
#include "platform/host.h"
#include "platform/hosts/web/web_host.h"

#include <algorithm>

namespace vpc::web {

WebAudio::WebAudio(MachineState& machine)
    : m(machine), renderer(machine_has_fm(machine)),
      stream(block_samples, [this](std::span<std::int16_t> out) { renderer.render(out); }) {}

void WebAudio::service(std::int64_t now_ns) {
    bool sounded = false;
    sound::Event event{};
    while (pop_sound_event(m, event)) {
        if (!streaming) stream.keep_from(sound::sample_at(event.time_ns));
        renderer.push(event);
        sounded = true;
    }
    const std::int64_t ready = sound::sample_at(std::max<std::int64_t>(now_ns - margin_ns, 0));
    if (!streaming) {
        if (!sounded || web_audio_wanted(ahead_samples) < 0) {
            stream.skip_ahead(ready);
            return;
        }
        // A sound after silence (or the first one the page may play): a
        // fresh stretch at the same lag as always.
        stream.restart();
        web_audio_restart(ahead_samples);
        streaming = true;
        rest_samples = 0;
    }
    const int wanted = web_audio_wanted(ahead_samples);
    if (wanted < 0) { // the page lost its sound (it was closed or suspended)
        streaming = false;
        return;
    }
    if (wanted == 0) return;
    block.resize(static_cast<std::size_t>(wanted));
    stream.fill(block, ready);
    // The stream's lag was "ready" minus the first sample it handed over now
    // (give or take a correction), so this is the last one.
    const std::int64_t last = ready - stream.lag_samples() + wanted - 1;
    web_audio_post(block.data(), wanted, static_cast<double>(last) * 1000.0 / sound::rate_hz);
    rest_samples = renderer.at_rest() ? rest_samples + wanted : 0;
    // Everything handed over was rendered at rest by now: the page plays out
    // what it holds and then silence.
    if (rest_samples >= rest_after_samples) streaming = false;
}

} // namespace vpc::web
