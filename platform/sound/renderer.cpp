// The renderer: runs the FM chip and the speaker between events and applies
// each event at its own sample, so the output is a function of the events
// alone, whatever the block sizes.
#include "platform/sound/fm_chip.h"
#include "platform/sound/sound.h"
#include "platform/sound/speaker.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <vector>

namespace vpc::sound {
namespace {

// The mix of the two sources, at the game's note velocity 200. The speaker's
// square wave swings +-speaker_amplitude: a blip of Kitty's speech measures
// about -22.7 dBFS RMS. The FM chip's output is raised by fm_gain (8.3 dB):
// the game's tunes with their own instruments measure -32 to -35 dBFS straight
// from the emulator, the maze tune with every channel on the bank's loudest
// record (as it plays after the first level of a stage) -27 dBFS; raised,
// they lie within about 3.5 dB either side of the blips, and the loudest
// moment of a whole game peaks near -7 dBFS, so nothing clips.
constexpr double speaker_amplitude = 2500;
constexpr std::size_t mix_chunk_samples = 512;

std::int16_t saturate(double v) {
    double r = std::nearbyint(v);
    r = std::clamp(r, double{std::numeric_limits<std::int16_t>::min()},
                   double{std::numeric_limits<std::int16_t>::max()});
    return static_cast<std::int16_t>(r);
}

} // namespace

struct Renderer::Impl {
    std::unique_ptr<FmChip> fm; // null without an FM card
    Speaker speaker;
    std::deque<Event> queue;
    std::int64_t position = 0; // the next sample to render
    std::vector<std::int16_t> fm_samples = std::vector<std::int16_t>(mix_chunk_samples);
    std::vector<float> speaker_samples = std::vector<float>(mix_chunk_samples);

    void apply(const Event& event) {
        SampleTime t = sample_time_of(event.time_ns);
        if (t.whole < position) t = {position, 0}; // late: as soon as possible
        switch (event.kind) {
        case EventKind::opl_write:
            if (fm && event.reg <= 0xFF)
                fm->write(static_cast<std::uint8_t>(event.reg), event.value);
            break;
        case EventKind::speaker_tone:
            speaker.tone(t, event.reg);
            break;
        case EventKind::speaker_off:
            speaker.off(t);
            break;
        }
    }

    // Renders a stretch with no event inside it.
    void render_plain(std::span<std::int16_t> out) {
        while (!out.empty()) {
            std::size_t n = std::min(out.size(), mix_chunk_samples);
            std::span<std::int16_t> fm_part(fm_samples.data(), n);
            const bool fm_silent = fm ? fm->render(fm_part) : true;
            const bool speaker_silent =
                speaker.render(position, std::span<float>(speaker_samples.data(), n));
            if (fm_silent && speaker_silent)
                std::fill_n(out.begin(), n, 0);
            else if (speaker_silent)
                for (std::size_t i = 0; i < n; ++i) out[i] = saturate(fm_gain * fm_part[i]);
            else if (fm_silent)
                for (std::size_t i = 0; i < n; ++i)
                    out[i] = saturate(speaker_amplitude * speaker_samples[i]);
            else
                for (std::size_t i = 0; i < n; ++i)
                    out[i] =
                        saturate(fm_gain * fm_part[i] + speaker_amplitude * speaker_samples[i]);
            position += static_cast<std::int64_t>(n);
            out = out.subspan(n);
        }
    }
};

Renderer::Renderer(bool fm_card) : impl(std::make_unique<Impl>()) {
    if (fm_card) impl->fm = std::make_unique<FmChip>();
}

Renderer::~Renderer() = default;

void Renderer::push(const Event& event) {
    impl->queue.push_back(event);
}

void Renderer::render(std::span<std::int16_t> out) {
    Impl& r = *impl;
    while (!out.empty()) {
        while (!r.queue.empty() && sample_at(r.queue.front().time_ns) <= r.position) {
            r.apply(r.queue.front());
            r.queue.pop_front();
        }
        std::size_t n = out.size();
        if (!r.queue.empty()) {
            auto until = static_cast<std::size_t>(sample_at(r.queue.front().time_ns) - r.position);
            n = std::min(n, until);
        }
        r.render_plain(out.first(n));
        out = out.subspan(n);
    }
}

std::int64_t Renderer::samples_rendered() const {
    return impl->position;
}

void Renderer::skip_to(std::int64_t sample) {
    impl->position = std::max(impl->position, sample);
}

bool Renderer::at_rest() const {
    const Impl& r = *impl;
    return r.queue.empty() && (!r.fm || r.fm->resting()) && r.speaker.settled(r.position);
}

} // namespace vpc::sound
