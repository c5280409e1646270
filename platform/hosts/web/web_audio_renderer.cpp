// The sound renderer as the page's audio worklet runs it: the same renderer
// as every host's (the FM chip, its OPL2 filter and rate conversion, the
// speaker), built alone into a small WebAssembly module of its own with a C
// face. The worklet writes the machine's sound events into the event buffer
// as the program module laid them out, pushes them, and renders each quantum.
#include "platform/hosts/web/web_audio_events.h"
#include "platform/sound/sound.h"

#include <array>
#include <cstdint>
#include <memory>

namespace {

std::unique_ptr<vpc::sound::Renderer> renderer;
std::array<vpc::sound::Event, vpc::web::events_per_post> events;
std::array<std::int16_t, 4096> samples; // the most one render call gives

} // namespace

extern "C" {

// A fresh renderer at sample 0, with or without the FM card.
__attribute__((export_name("sound_reset"))) void sound_reset(int fm_card) {
    renderer = std::make_unique<vpc::sound::Renderer>(fm_card != 0);
}

// Where the worklet writes the events it is given, at most events_per_post.
__attribute__((export_name("sound_events"))) vpc::sound::Event* sound_events() {
    return events.data();
}
__attribute__((export_name("sound_events_capacity"))) int sound_events_capacity() {
    return static_cast<int>(events.size());
}

// Queues the first count events of the buffer (in time order).
__attribute__((export_name("sound_push"))) void sound_push(int count) {
    for (int i = 0; i < count && i < static_cast<int>(events.size()); ++i)
        renderer->push(events[static_cast<std::size_t>(i)]);
}

// Renders the next count samples (at most samples_capacity) and gives
// where they are.
__attribute__((export_name("sound_render"))) const std::int16_t* sound_render(int count) {
    if (count > static_cast<int>(samples.size())) count = static_cast<int>(samples.size());
    renderer->render(std::span<std::int16_t>(samples.data(), static_cast<std::size_t>(count)));
    return samples.data();
}
__attribute__((export_name("sound_samples_capacity"))) int sound_samples_capacity() {
    return static_cast<int>(samples.size());
}

// Nothing can sound until the next event.
__attribute__((export_name("sound_at_rest"))) int sound_at_rest() {
    return renderer->at_rest() ? 1 : 0;
}

} // extern "C"
