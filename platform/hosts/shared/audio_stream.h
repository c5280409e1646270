// The sound device's side of the window's sound, without the device: samples
// rendered up to "now" wait in a short queue and are handed to the device at a
// constant lag behind machine time. The device's clock never runs exactly at
// the machine's, so the lag is held by dropping or repeating silent samples
// (inside runs of silence, so every sound stays sample for sample as
// rendered); only if sound never pauses and the lag drifts far are single
// samples dropped or repeated in the middle of it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <vector>

namespace vpc::hosts {

class AudioStream {
  public:
    // Renders the next out.size() samples of the machine's sound.
    using RenderFn = std::function<void(std::span<std::int16_t>)>;

    // block_samples: what the device asks for at a time; buffer_samples:
    // what it takes at once when it starts (its whole buffer: 0 for two
    // blocks, as most devices fill one block ahead of the one playing).
    AudioStream(int block_samples, RenderFn render, int buffer_samples = 0);

    // Fills out with the next samples. ready_sample: the sample up to which
    // the machine's sound is known (its events are all in), now.
    void fill(std::span<std::int16_t> out, std::int64_t ready_sample);

    // The device was stopped and starts again: the next fill jumps to the
    // target lag, rendering (and dropping) the stretch between.
    void restart() {
        started = false;
        keep_from_sample = no_sample;
    }
    // The renderer behind the stream was replaced by one that starts at
    // sample: the stream restarts from there, rendering nothing before it.
    void restart_at(std::int64_t sample) {
        restart();
        queue.clear();
        rendered = sample;
    }
    // While the device is stopped: renders (and drops) the rest up to where
    // a restart at ready_sample would start, so that the restart itself has
    // little to catch up on, however long the device was stopped.
    void skip_ahead(std::int64_t ready_sample) {
        if (!started) skip_to(ready_sample - target_queue);
    }
    // While restarting: an event at sample came while the device was
    // stopped, so the stream starts no later than it (up to a bound) rather
    // than skip its sound; the extra lag goes in the next silence.
    void keep_from(std::int64_t sample) {
        if (!started) keep_from_sample = std::min(keep_from_sample, sample);
    }

    // How one block of n samples holds the lag, given the queue's smoothed
    // error (queued minus target, in samples): drift within soft_samples is
    // left alone; beyond it up to a quarter of the block goes or comes inside
    // silence; beyond the hard bound a few samples more, evenly spread, go or
    // come inside sound too (at most one in 32: a pitch bend of 3 %).
    struct Plan {
        bool drop = false;             // too much waits: samples go; else they are repeated
        int silent = 0;                // at most this many inside runs of silence
        int sound = 0;                 // and this many inside sound
        std::int64_t sound_stride = 0; // output samples between two inside sound
        bool operator==(const Plan&) const = default;
    };
    static Plan plan(double error, std::int64_t n);

    // The device's buffer, when it is known only once the device is chosen
    // (before the first fill); as buffer_samples above.
    void set_device_buffer(int buffer_samples) {
        start_extra = std::max(buffer_samples, 2 * block) - block;
        resync = resync_for(block, buffer_samples);
    }

    // The samples queued between the device and "ready" that the stream aims at.
    int target_queue_samples() const { return target_queue; }
    // ready_sample minus the sample handed to the device next, at the last fill.
    std::int64_t lag_samples() const { return lag; }
    // Samples dropped or repeated to hold the lag, inside silence and not.
    std::int64_t silent_corrections() const { return silent_fixes; }
    std::int64_t sound_corrections() const { return sound_fixes; }
    // Samples the device took before "ready" reached them (rendered ahead).
    std::int64_t early_samples() const { return early; }

    // Drift within this many samples of the target is left alone (device
    // callbacks come with a jitter of about a millisecond).
    static constexpr int soft_samples = 48;
    // Room above one block in the queue, for callbacks that come early.
    static constexpr int headroom_samples = 192;
    // Beyond this many, samples are dropped or repeated even inside sound:
    // too much queued costs latency, too little would starve the device.
    static constexpr int hard_long_samples = 192;
    static constexpr int hard_short_samples = headroom_samples / 2;
    // Silence runs at least this long are where samples may go or come.
    static constexpr int quiet_run_samples = 8;
    // A lag this far off (a stalled device or process) is reset at once.
    static constexpr int resync_samples = 960;

  private:
    void render_to(std::int64_t sample);
    void skip_to(std::int64_t sample); // renders up to sample, keeping none of it
    void drop_start_surplus();

    static int resync_for(int block_samples, int buffer_samples);

    int block;
    int target_queue;
    RenderFn render;
    std::deque<std::int16_t> queue;
    std::vector<std::int16_t> fresh;
    static constexpr std::int64_t no_sample = INT64_MAX;
    std::int64_t keep_from_sample = no_sample;
    std::int64_t rendered = 0; // samples taken from the renderer
    bool started = false;
    double error_filtered = 0; // queue size minus target, smoothed over a few blocks
    int start_extra; // queued beyond the target at a start: the device's buffer less a block
    // resync_samples for this device: never less than twice its start
    // surplus, so a start is not taken for a stall.
    int resync;
    std::int64_t start_surplus = 0; // what of start_extra the device has not yet taken at once
    std::int64_t last_ready = 0;    // ready_sample at the last fill
    std::int64_t last_taken = 0;    // samples the last fill handed out
    int zero_run = 0;               // zero samples last handed out in a row
    std::int64_t lag = 0;
    std::int64_t silent_fixes = 0, sound_fixes = 0, early = 0;
};

} // namespace vpc::hosts
