// The constant-lag sample queue between the renderer and the sound device.
#include "platform/hosts/shared/audio_stream.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vpc::hosts {
namespace {

constexpr double error_smoothing =
    1.0 / 4; // one-pole filter over about 4 blocks: jitter out, drift followed

} // namespace

AudioStream::AudioStream(int block_samples, RenderFn render_fn, int buffer_samples)
    : block(block_samples), target_queue(block_samples + headroom_samples),
      render(std::move(render_fn)),
      start_extra(std::max(buffer_samples, 2 * block_samples) - block_samples),
      resync(resync_for(block_samples, buffer_samples)) {}

int AudioStream::resync_for(int block_samples, int buffer_samples) {
    const int extra = std::max(buffer_samples, 2 * block_samples) - block_samples;
    return std::max(resync_samples, 2 * extra);
}

void AudioStream::render_to(std::int64_t sample) {
    if (sample <= rendered) return;
    fresh.resize(static_cast<std::size_t>(sample - rendered)); // kept: no allocation per block
    render(fresh);
    queue.insert(queue.end(), fresh.begin(), fresh.end());
    rendered = sample;
}

void AudioStream::skip_to(std::int64_t sample) {
    queue.clear();
    // In pieces: after the device has been stopped for minutes the stretch
    // is long, and the renderer is quick through its silence.
    constexpr std::int64_t piece = 4800;
    while (rendered < sample) {
        render_to(std::min(sample, rendered + piece));
        queue.clear();
    }
}

void AudioStream::drop_start_surplus() {
    // The first fill after a start that the device did not ask for at once:
    // what it did not take of the extra start blocks waits in the queue as
    // surplus lag. It goes now, from the silence at the head of the queue (a
    // restart begins with silence before the sound that woke the device);
    // what cannot go here is left to the usual corrections.
    const std::int64_t excess = std::min<std::int64_t>(
        start_surplus, static_cast<std::int64_t>(queue.size()) - target_queue);
    start_surplus = 0;
    if (excess <= 0 || zero_run < quiet_run_samples) return;
    std::int64_t zeros = 0;
    while (zeros < excess && queue[static_cast<std::size_t>(zeros)] == 0) ++zeros;
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(zeros));
    silent_fixes += zeros;
}

AudioStream::Plan AudioStream::plan(double error, std::int64_t n) {
    Plan p;
    // Positive: too much waits (the device is slow), drop; negative: repeat.
    const double size = std::abs(error);
    p.drop = error > 0;
    p.silent = size > soft_samples
                   ? static_cast<int>(std::min<double>(size, static_cast<double>(n / 4)))
                   : 0;
    const int hard = p.drop ? hard_long_samples : hard_short_samples;
    p.sound = size > hard
                  ? std::min<int>(1 + static_cast<int>((size - hard) / 8), static_cast<int>(n / 32))
                  : 0;
    p.sound_stride = n / (p.sound + 1);
    return p;
}

void AudioStream::fill(std::span<std::int16_t> out, std::int64_t ready_sample) {
    const auto n = static_cast<std::int64_t>(out.size());
    const std::int64_t position = rendered - static_cast<std::int64_t>(queue.size());
    const std::int64_t error_now = ready_sample - position - target_queue;

    bool starting = false;
    if (!started || std::llabs(error_now) > resync) {
        // Start, or catch up after the device stalled or ran dry: jump to the
        // target at once (one break in the sound rather than a long stretch
        // of bent pitch). What is skipped is still rendered, so its events
        // apply. A device that has just started, or ran dry, fills its own
        // buffer first, asking for its further blocks at once: they wait
        // for it, at the lag the stream keeps afterwards.
        start_surplus = start_extra;
        starting = true;
        started = true;
        error_filtered = 0;
        // Far enough from the next fill's resync bound that it is not
        // undone at once.
        const std::int64_t start =
            std::max(std::min(ready_sample - target_queue - start_surplus, keep_from_sample),
                     ready_sample - target_queue - resync / 2);
        if (start >= rendered) {
            skip_to(start);
        } else if (start >= position) {
            queue.erase(queue.begin(),
                        queue.begin() + static_cast<std::ptrdiff_t>(start - position));
        } else {
            queue.insert(queue.begin(), static_cast<std::size_t>(position - start), 0);
        }
    }
    render_to(ready_sample);
    if (!starting && start_surplus > 0) {
        // Asked again at once (machine time has not moved half a block):
        // the device took one more of the start blocks; else it has what it
        // takes, and the rest of the surplus goes.
        if (ready_sample - last_ready < block / 2)
            start_surplus = std::max<std::int64_t>(start_surplus - last_taken, 0);
        else
            drop_start_surplus();
    }
    last_ready = ready_sample;
    last_taken = n;
    const auto queued = static_cast<std::int64_t>(queue.size());
    lag = queued;
    // While the device may still take the surplus at once, it is no error.
    const std::int64_t expected = target_queue + start_surplus;
    error_filtered += (static_cast<double>(queued - expected) - error_filtered) * error_smoothing;

    const Plan corrections = plan(error_filtered, n);
    const bool drop = corrections.drop;
    int silent_left = corrections.silent;
    int sound_left = corrections.sound;
    const std::int64_t sound_stride = corrections.sound_stride;
    std::int64_t next_sound_fix = sound_stride;

    std::size_t src = 0;
    std::int64_t silent_done = 0, sound_done = 0;
    for (std::int64_t i = 0; i < n;) {
        if (src >= queue.size()) {
            // The device asks twice in a row (a sound server catching up):
            // render ahead of "ready" rather than leave a gap; an event in
            // those samples then sounds as soon as it comes, a little late.
            const std::int64_t ahead = n - i;
            render_to(rendered + ahead);
            early += ahead;
            continue;
        }
        const std::int16_t s = queue[src];
        if (drop && silent_left > 0 && s == 0 && zero_run >= quiet_run_samples) {
            ++src, --silent_left, ++silent_done;
            continue;
        }
        if (drop && sound_left > 0 && i >= next_sound_fix) {
            ++src, --sound_left, ++sound_done;
            next_sound_fix += sound_stride;
            continue;
        }
        out[static_cast<std::size_t>(i++)] = s;
        ++src;
        zero_run = s == 0 ? zero_run + 1 : 0;
        if (drop || i >= n) continue;
        if (silent_left > 0 && zero_run >= quiet_run_samples) {
            out[static_cast<std::size_t>(i++)] = 0;
            --silent_left, ++silent_done, ++zero_run;
        } else if (sound_left > 0 && i >= next_sound_fix) {
            out[static_cast<std::size_t>(i++)] = s;
            --sound_left, ++sound_done;
            next_sound_fix += sound_stride;
        }
    }
    queue.erase(queue.begin(),
                queue.begin() + static_cast<std::ptrdiff_t>(std::min(src, queue.size())));
    const auto fixed = static_cast<double>(silent_done + sound_done);
    error_filtered += drop ? -fixed : fixed;
    silent_fixes += silent_done;
    sound_fixes += sound_done;
}

} // namespace vpc::hosts
