// The score compiler's game side: the score file read into memory and
// compiled (formats/score_text.h), then the channel table filled and each
// channel's program change sent to the driver.
#include "game/data/data.h"
#include "game/music/fm/fm.h"
#include "game/music/score.h"

#include <vector>

std::int16_t channel_count = 0;
std::array<Channel, max_channels> channel_table{};
std::int32_t last_countdown = 0;
std::uint16_t score_end = 0;

namespace {

void build_channel_table(std::span<const std::uint8_t> compiled) {
    const ChannelStarts found = find_channels(compiled);
    for (int k = 0; k < found.count; ++k) {
        const ChannelStart& start = found.starts[static_cast<std::size_t>(k)];
        fm_program_change(static_cast<std::uint8_t>(k), start.instrument);
        Channel& channel = channel_table[static_cast<std::size_t>(k)];
        channel.start = channel.pos = start.first_pair;
        channel.remaining = 0;
        channel.note = 0;
    }
    channel_count = static_cast<std::int16_t>(found.count);
}

} // namespace

ScoreResult compile_score_file(const char* path, std::span<std::uint8_t, score_bytes> buffer) {
    channel_count = 0;
    score_end = 0;
    std::vector<std::uint8_t> text;
    if (!read_text_file(path, text)) return {ScoreError::cannot_open, 0};
    const ScoreResult result = parse_score(text, buffer);
    if (result.error != ScoreError::none) return result;
    score_end = result.end;
    last_countdown = 0;
    build_channel_table(std::span(buffer).first(score_end));
    return result;
}
