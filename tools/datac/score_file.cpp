#include "tools/datac/score_file.h"

#include "formats/score_text.h"
#include "tools/datac/source_error.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <vector>

namespace datac {

namespace {

struct Channel {
    int line = 0;   // its channel line
    long steps = 0; // the durations of its pairs, added up
};

// The sense of a score that compiled: every channel ends only at its end
// mark, no pair's bytes start a channel of their own, and all channels last
// as long as the longest (the score starts over only when the last of them
// has ended, so a shorter one would fall silent until then).
void check_channels(std::span<const std::uint8_t> compiled,
                    const std::vector<ScoreElement>& listing, const std::string& file_name) {
    std::vector<Channel> channels;
    std::vector<std::uint16_t> marker_offsets;
    for (std::size_t i = 0; i < listing.size(); ++i) {
        const ScoreElement& element = listing[i];
        if (element.kind == ScoreElementKind::channel) {
            channels.push_back({element.line, 0});
            marker_offsets.push_back(element.offset);
        }
        if (element.kind != ScoreElementKind::pair) continue;
        const std::uint8_t note = compiled[element.offset];
        const std::uint8_t duration = compiled[element.offset + 1];
        if (note == end_mark_note && duration == end_mark_duration)
            throw SourceError(file_name, element.line,
                              "this note compiles to the end mark (note 84 for 109 steps), so "
                              "its channel would end here; give it another duration");
        channels.back().steps += duration;
    }
    for (std::size_t p = 0; p + 1 < compiled.size(); ++p) {
        if (compiled[p] != '%' || compiled[p + 1] != 'C') continue;
        if (std::find(marker_offsets.begin(), marker_offsets.end(), p) != marker_offsets.end())
            continue;
        // The pair that holds the "%": the last element starting at or before it.
        auto holder = std::find_if(listing.rbegin(), listing.rend(),
                                   [p](const ScoreElement& e) { return e.offset <= p; });
        const bool within = p == holder->offset; // note 37 for 67 steps
        throw SourceError(file_name, holder->line,
                          std::string(within ? "this note compiles to the bytes 37, 67"
                                             : "this note's duration 37 and the next note, G0 "
                                               "(67), compile to the bytes") +
                              " of a channel marker (\"%C\"), which the game would take for "
                              "the start of another channel");
    }
    if (channels.empty()) return;
    const auto longest = static_cast<std::size_t>(
        std::max_element(channels.begin(), channels.end(),
                         [](const Channel& a, const Channel& b) { return a.steps < b.steps; }) -
        channels.begin());
    for (std::size_t k = 0; k < channels.size(); ++k)
        if (channels[k].steps < channels[longest].steps)
            throw SourceError(file_name, channels[k].line,
                              "channel " + std::to_string(k) + " lasts " +
                                  std::to_string(channels[k].steps) + " steps, channel " +
                                  std::to_string(longest) + " (line " +
                                  std::to_string(channels[longest].line) + ") " +
                                  std::to_string(channels[longest].steps) +
                                  ": the channels start over together when the longest ends, "
                                  "so a shorter one falls silent until then");
}

} // namespace

void check_score_file(const std::string& text, const std::string& file_name,
                      const std::string& game_name) {
    std::array<std::uint8_t, score_bytes> compiled{};
    std::vector<ScoreElement> listing;
    const ScoreResult result =
        parse_score(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                    compiled, &listing);
    if (result.error == ScoreError::none) {
        check_channels(std::span(compiled).first(result.end), listing, file_name);
        return;
    }
    char message[200];
    std::snprintf(message, sizeof message, score_error_format(result.error), game_name.c_str(),
                  result.line);
    std::string said(message);
    if (!said.empty() && said.back() == '\n') said.pop_back();
    throw SourceError(file_name, result.line, said);
}

} // namespace datac
