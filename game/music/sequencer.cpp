// The polled sequencer: every call fetches the pairs of the channels whose
// countdown has run out; once per timer tick it counts every channel down.
#include "game/music/score.h"

#include "game/clock/clock.h"
#include "game/music/fm/fm.h"

namespace {

std::uint32_t game_ticks() {
    std::uint32_t now = 0;
    read_ticks(&now);
    return now;
}

bool at_end_mark(const Channel& channel) {
    return channel.note == end_mark_note && channel.remaining == end_mark_duration;
}

// The pair at the channel's place; past the end of the compiled score the
// channel reads an end mark, so a channel that misses its own stops there.
void fetch(Channel& channel, const std::uint8_t* buffer) {
    if (channel.pos + 2 > score_end) {
        channel.note = end_mark_note;
        channel.remaining = end_mark_duration;
        return;
    }
    channel.note = buffer[channel.pos];
    channel.remaining = buffer[channel.pos + 1];
    channel.pos = static_cast<std::uint16_t>(channel.pos + 2);
}

} // namespace

void sequencer_rewind() {
    last_countdown = 0;
    for (int k = 0; k < channel_count; ++k) {
        Channel& channel = channel_table[static_cast<std::size_t>(k)];
        channel.remaining = 0;
        channel.note = 0;
        channel.pos = channel.start;
    }
}

void sequencer_step(const std::uint8_t* buffer) {
    for (int k = 0; k < channel_count; ++k) {
        Channel& channel = channel_table[static_cast<std::size_t>(k)];
        if (channel.remaining != 0) continue;
        const auto midi_channel = static_cast<std::uint8_t>(k);
        if (channel.note != 0)
            fm_note_off(midi_channel, static_cast<std::uint8_t>(channel.note), music_velocity);
        fetch(channel, buffer);
        if (channel.note != 0 && !at_end_mark(channel))
            fm_note_on(midi_channel, static_cast<std::uint8_t>(channel.note), music_velocity);
    }

    const auto now = static_cast<std::int32_t>(game_ticks());
    if (now <= last_countdown) return;
    last_countdown = now;
    bool all_finished = true;
    for (int k = 0; k < channel_count; ++k) {
        Channel& channel = channel_table[static_cast<std::size_t>(k)];
        if (at_end_mark(channel)) continue;
        all_finished = false;
        // A pair of duration 0 (only out-of-step data hold one) is fetched
        // again at the next call instead of counting down through 65535.
        if (channel.remaining > 0) --channel.remaining;
    }
    if (all_finished) sequencer_rewind();
}
