// The score compiler's pure part: text into compiled bytes, and the channel
// starts found in them.
#include "formats/score_text.h"

#include "formats/lines.h"

namespace {

constexpr std::size_t max_line_chars = 99; // a line is held with its NUL in 100 bytes
constexpr std::uint8_t marker = '%';
constexpr std::uint8_t channel_letter = 'C';
constexpr std::uint8_t instrument_letter = 'I';
constexpr std::int16_t top_channel_number = 11;
constexpr std::int16_t top_duration = 200;
constexpr std::int16_t middle_c = 60;
constexpr std::int16_t semitones_per_octave = 12;
constexpr int end_mark_bytes = 2;

using Line = LineReader<max_line_chars>;

// A run of decimal digits from position at, built in 16 bits with
// wrap-around; no digit gives 0.
std::int16_t number_at(const Line& line, int at) {
    std::uint16_t value = 0;
    for (; line[at] >= '0' && line[at] <= '9'; ++at)
        value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(line[at] - '0'));
    return static_cast<std::int16_t>(value);
}

int semitone_of(char letter) {
    switch (letter) {
    case 'C':
        return 0;
    case 'D':
        return 2;
    case 'E':
        return 4;
    case 'F':
        return 5;
    case 'G':
        return 7;
    case 'A':
        return 9;
    case 'B':
        return 11;
    default:
        return -1;
    }
}

struct Note {
    ScoreError error = ScoreError::none;
    std::uint8_t number = 0;
    std::uint8_t duration = 0;
};

Note parse_note(const Line& line) {
    const int length = line.length();
    Note note;
    char letter = static_cast<char>(line[0]);
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    const int semitone = semitone_of(letter);
    if (letter != 'R' && semitone < 0) return {ScoreError::note_name};
    int at = 1;
    std::int16_t value = 0;
    if (letter != 'R') {
        std::int16_t sign = 1;
        std::int16_t step = static_cast<std::int16_t>(semitone);
        if (at < length && line[at] == '#') ++step, ++at;
        if (at < length && line[at] == '-') sign = -1, ++at;
        if (at >= length) return {ScoreError::duration}; // no octave
        const std::int16_t octave = static_cast<std::int16_t>(line[at] - '0');
        ++at;
        value = static_cast<std::int16_t>(sign * octave * semitones_per_octave + step + middle_c);
    }
    if (at >= length) return {ScoreError::duration}; // no separator
    ++at;
    const std::int16_t duration = number_at(line, at);
    if (duration < 1 || duration > top_duration) return {ScoreError::duration};
    note.number = static_cast<std::uint8_t>(value & 0xFF);
    note.duration = static_cast<std::uint8_t>(duration);
    return note;
}

// Writes elements into the score and counts the channel starts, "%" "C" at
// any offset, as soon as both of their bytes are written.
class ScoreWriter {
  public:
    ScoreWriter(std::span<std::uint8_t, score_bytes> buffer, std::vector<ScoreElement>* listing)
        : buffer(buffer), listing(listing) {}

    // Room for bytes more and still the final end mark.
    bool fits(int bytes) const { return offset + bytes + end_mark_bytes <= score_bytes; }
    void put(std::uint8_t value) {
        buffer[offset++] = value;
        if (offset >= 2 && buffer[offset - 2] == marker && buffer[offset - 1] == channel_letter)
            ++starts;
    }
    void put_end_mark() {
        put(end_mark_note);
        put(end_mark_duration);
    }
    // Lists the element about to be written from here.
    void begin(ScoreElementKind kind, int line) {
        if (listing) listing->push_back({kind, offset, line});
    }
    std::uint16_t size() const { return offset; }
    int channel_starts() const { return starts; }

  private:
    std::span<std::uint8_t, score_bytes> buffer;
    std::vector<ScoreElement>* listing;
    std::uint16_t offset = 0;
    int starts = 0;
};

ScoreResult compile_lines(std::span<const std::uint8_t> text, ScoreWriter& out) {
    Line line(text);
    bool channel_seen = false;
    int after_channel_marker = -1; // offset right behind the last channel marker
    while (line.next()) {
        const int line_number = line.number();
        const std::uint8_t first = line[0];
        const bool marker_line = first == marker;
        if (first == 0 || first == '\r' || first == '/' ||
            (marker_line && line[1] != channel_letter && line[1] != instrument_letter)) {
            // blank, comment or ignored
        } else if (marker_line && line[1] == channel_letter) {
            const std::int16_t number = number_at(line, 2);
            if (number < 0 || number > top_channel_number)
                return {ScoreError::channel_number, line_number};
            const int bytes = (out.size() != 0 ? end_mark_bytes : 0) + 3;
            if (!out.fits(bytes)) return {ScoreError::score_too_long, line_number};
            if (out.size() != 0) {
                out.begin(ScoreElementKind::end_mark, line_number);
                out.put_end_mark();
            }
            out.begin(ScoreElementKind::channel, line_number);
            out.put(marker);
            out.put(channel_letter);
            out.put(static_cast<std::uint8_t>(number & 0xFF));
            after_channel_marker = out.size();
            channel_seen = true;
        } else if (marker_line) {
            const std::int16_t number = number_at(line, 2);
            if (number < 0 || number > top_instrument)
                return {ScoreError::instrument_number, line_number};
            // Only an instrument line right behind its channel line has a
            // channel to set; elsewhere its marker would put the pairs out of step.
            if (out.size() == after_channel_marker) {
                if (!out.fits(3)) return {ScoreError::score_too_long, line_number};
                out.begin(ScoreElementKind::instrument, line_number);
                out.put(marker);
                out.put(instrument_letter);
                out.put(static_cast<std::uint8_t>(number));
            }
        } else {
            if (!channel_seen) return {ScoreError::missing_channel, line_number};
            const Note note = parse_note(line);
            if (note.error != ScoreError::none) return {note.error, line_number};
            if (!out.fits(2)) return {ScoreError::score_too_long, line_number};
            out.begin(ScoreElementKind::pair, line_number);
            out.put(note.number);
            out.put(note.duration);
        }
        if (out.channel_starts() > max_channels)
            return {ScoreError::too_many_channels, line_number};
    }
    out.begin(ScoreElementKind::end_mark, 0);
    out.put_end_mark(); // fits() always kept room for it
    return {ScoreError::none, 0, out.size()};
}

} // namespace

ScoreResult parse_score(std::span<const std::uint8_t> text,
                        std::span<std::uint8_t, score_bytes> compiled,
                        std::vector<ScoreElement>* listing) {
    ScoreWriter out(compiled, listing);
    if (text.size() <= max_text_file_bytes) return compile_lines(text, out);
    // A fault inside the part read says more than the length does.
    const ScoreResult result = compile_lines(text.first(max_text_file_bytes), out);
    if (result.error != ScoreError::none) return result;
    return {ScoreError::score_too_long, line_at(text, max_text_file_bytes)};
}

ChannelStarts find_channels(std::span<const std::uint8_t> compiled) {
    ChannelStarts found;
    const std::size_t end = compiled.size();
    for (std::size_t p = 0; p + 1 < end && found.count < max_channels; ++p) {
        if (compiled[p] != marker || compiled[p + 1] != channel_letter) continue;
        ChannelStart& start = found.starts[static_cast<std::size_t>(found.count++)];
        std::size_t first_pair = p + 3;
        if (p + 5 < end && compiled[p + 3] == marker && compiled[p + 4] == instrument_letter) {
            // A marker found inside note data can hold any byte; only a
            // bank record's number chooses an instrument.
            if (compiled[p + 5] <= top_instrument) start.instrument = compiled[p + 5];
            first_pair = p + 6;
        }
        // A start past the end plays as its end mark.
        start.first_pair = static_cast<std::uint16_t>(first_pair > end ? end : first_pair);
    }
    return found;
}

const char* score_error_format(ScoreError error) {
    switch (error) {
    case ScoreError::missing_channel:
        return "Channel Number : Missing in music file %s line %d, aborted\n";
    case ScoreError::note_name:
        return "Note name : Error in music file %s line %d, aborted\n";
    case ScoreError::duration:
        return "Duration : Error in music file %s line %d, aborted\n";
    case ScoreError::channel_number:
        return "Invalid Channel number : Error in music file %s line %d, aborted\n";
    case ScoreError::instrument_number:
        return "Invalid Instrument number : Error in music file %s line %d, aborted\n";
    case ScoreError::too_many_channels:
        return "Too many channels : Error in music file %s line %d, aborted\n";
    case ScoreError::score_too_long:
        return "Score too long : Error in music file %s line %d, aborted\n";
    case ScoreError::none:
    case ScoreError::cannot_open:
        break;
    }
    return nullptr;
}
