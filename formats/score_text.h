// The score files: a text score, one line at a time, into the compiled score
// of note pairs, channel and instrument markers and end marks; and the
// channels that the compiled bytes start.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

constexpr std::uint16_t score_bytes = 20000; // the compiled score's buffer
constexpr int max_channels = 11;
constexpr std::uint8_t end_mark_note = 84;      // "T"
constexpr std::uint8_t end_mark_duration = 109; // "m"
constexpr std::uint8_t top_instrument = 9;      // the bank's records are 0..9

enum class ScoreError {
    none,
    cannot_open,       // the file could not be read: errno tells why (never from the parse)
    missing_channel,   // a note line before any channel line
    note_name,         // first character not A-G or R
    duration,          // below 1, above 200, or the line ends before it
    channel_number,    // channel line number outside 0..11
    instrument_number, // instrument line number outside 0..9
    too_many_channels, // a twelfth channel would start
    score_too_long,    // the compiled score would not fit its buffer, or the file is too long
};

struct ScoreResult {
    ScoreError error = ScoreError::none;
    int line = 0;          // the offending line, counted from 1
    std::uint16_t end = 0; // offset just past the final end mark; 0 on an error
};

// One element of the compiled score and the line that wrote it, for the
// data compiler's checks of what a score means (the game needs none of it).
enum class ScoreElementKind : std::uint8_t { pair, channel, instrument, end_mark };
struct ScoreElement {
    ScoreElementKind kind = ScoreElementKind::pair;
    std::uint16_t offset = 0; // of its first byte in the compiled score
    int line = 0;             // the note, channel or instrument line; an end mark's channel
                              // line, or 0 for the final end mark
};

// Compiles the score text into compiled (score_bytes long). A text longer
// than max_text_file_bytes is read up to there and refused. With a listing,
// every element written is added to it in order.
ScoreResult parse_score(std::span<const std::uint8_t> text,
                        std::span<std::uint8_t, score_bytes> compiled,
                        std::vector<ScoreElement>* listing = nullptr);

// Where a channel starts in the compiled score, and its instrument.
struct ChannelStart {
    std::uint16_t first_pair = 0;
    std::uint8_t instrument = 0; // a bank record 0..9
};
struct ChannelStarts {
    std::array<ChannelStart, max_channels> starts{};
    int count = 0;
};

// Every "%" "C" of the compiled score (its first end bytes) starts a channel,
// in the order found, at any offset, up to max_channels. A start that has
// "%" "I" right behind its marker takes the byte after as its instrument
// when that is a bank record, else record 0.
ChannelStarts find_channels(std::span<const std::uint8_t> compiled);

// The game's printf format of an error's message (file name, then line
// number); nullptr for none and cannot_open.
const char* score_error_format(ScoreError error);
