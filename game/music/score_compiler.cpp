// The score compiler: a text score, one line at a time, into note pairs,
// channel and instrument markers and end marks; then the channel table.
#include "game/music/score.h"

#include <cstdio>

std::int16_t channel_count = 0;
std::array<Channel, max_channels> channel_table{};
std::int32_t last_countdown = 0;
std::uint16_t score_end = 0;

namespace {

constexpr int max_line_chars = line_bytes - 1;
constexpr std::uint8_t marker = '%';
constexpr std::uint8_t channel_letter = 'C';
constexpr std::uint8_t instrument_letter = 'I';
constexpr std::int16_t top_channel_number = 11;
constexpr std::int16_t top_instrument_number = 9;
constexpr std::int16_t top_duration = 200;
constexpr std::int16_t middle_c = 60;
constexpr std::int16_t semitones_per_octave = 12;
constexpr int end_mark_bytes = 2;

// Reads one line into line (at most 99 characters kept, the rest of a longer
// line dropped) and NUL-terminates it; a line ends at LF, NUL or the file's end.
int read_line(std::FILE* file, char (&line)[line_bytes]) {
    int length = 0;
    for (int c = std::fgetc(file); c != EOF && c != '\n' && c != 0; c = std::fgetc(file))
        if (length < max_line_chars) line[length++] = static_cast<char>(c);
    line[length] = 0;
    return length;
}

// A run of decimal digits, built in 16 bits with wrap-around; no digit gives 0.
std::int16_t number_at(const char* text) {
    std::uint16_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(*text - '0'));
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

Note parse_note(const char* line, int length) {
    Note note;
    char letter = line[0];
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
    const std::int16_t duration = number_at(line + at);
    if (duration < 1 || duration > top_duration) return {ScoreError::duration};
    note.number = static_cast<std::uint8_t>(value & 0xFF);
    note.duration = static_cast<std::uint8_t>(duration);
    return note;
}

// Writes elements into the score and counts the channel starts, "%" "C" at
// any offset, as soon as both of their bytes are written.
class ScoreWriter {
  public:
    explicit ScoreWriter(std::uint8_t* buffer) : buffer(buffer) {}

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
    std::uint16_t size() const { return offset; }
    int channel_starts() const { return starts; }

  private:
    std::uint8_t* buffer;
    std::uint16_t offset = 0;
    int starts = 0;
};

ScoreResult first_pass(std::FILE* file, ScoreWriter& out) {
    char line[line_bytes] = {};
    int line_number = 1;
    bool channel_seen = false;
    int after_channel_marker = -1; // offset right behind the last channel marker
    while (!std::feof(file)) {
        const int length = read_line(file, line);
        const char first = line[0];
        const bool marker_line = first == marker;
        if (first == 0 || first == '\r' || first == '/' ||
            (marker_line && line[1] != channel_letter && line[1] != instrument_letter)) {
            // blank, comment or ignored
        } else if (marker_line && line[1] == channel_letter) {
            const std::int16_t number = number_at(line + 2);
            if (number < 0 || number > top_channel_number)
                return {ScoreError::channel_number, line_number};
            const int bytes = (out.size() != 0 ? end_mark_bytes : 0) + 3;
            if (!out.fits(bytes)) return {ScoreError::score_too_long, line_number};
            if (out.size() != 0) out.put_end_mark();
            out.put(marker);
            out.put(channel_letter);
            out.put(static_cast<std::uint8_t>(number & 0xFF));
            after_channel_marker = out.size();
            channel_seen = true;
        } else if (marker_line) {
            const std::int16_t number = number_at(line + 2);
            if (number < 0 || number > top_instrument_number)
                return {ScoreError::instrument_number, line_number};
            // Only an instrument line right behind its channel line has a
            // channel to set; elsewhere its marker would put the pairs out of step.
            if (out.size() == after_channel_marker) {
                if (!out.fits(3)) return {ScoreError::score_too_long, line_number};
                out.put(marker);
                out.put(instrument_letter);
                out.put(static_cast<std::uint8_t>(number));
            }
        } else {
            if (!channel_seen) return {ScoreError::missing_channel, line_number};
            const Note note = parse_note(line, length);
            if (note.error != ScoreError::none) return {note.error, line_number};
            if (!out.fits(2)) return {ScoreError::score_too_long, line_number};
            out.put(note.number);
            out.put(note.duration);
        }
        if (out.channel_starts() > max_channels)
            return {ScoreError::too_many_channels, line_number};
        ++line_number;
    }
    out.put_end_mark(); // fits() always kept room for it
    return {};
}

// Every "%" "C" in the compiled score starts a channel, in the order found.
void build_channel_table(const std::uint8_t* buffer) {
    const int end = score_end;
    for (int p = 0; p + 1 < end && channel_count < max_channels; ++p) {
        if (buffer[p] != marker || buffer[p + 1] != channel_letter) continue;
        std::uint8_t instrument = 0;
        int first_pair = p + 3;
        if (p + 5 < end && buffer[p + 3] == marker && buffer[p + 4] == instrument_letter) {
            // A marker found inside note data can hold any byte; only a
            // bank record's number chooses an instrument.
            if (buffer[p + 5] <= top_instrument_number) instrument = buffer[p + 5];
            first_pair = p + 6;
        }
        if (first_pair > end) first_pair = end; // a start past the end plays as its end mark
        music_driver.program_change(static_cast<std::uint8_t>(channel_count), instrument);
        Channel& channel = channel_table[static_cast<std::size_t>(channel_count)];
        channel.start = channel.pos = static_cast<std::uint16_t>(first_pair);
        ++channel_count;
    }
    for (int k = 0; k < channel_count; ++k) {
        channel_table[static_cast<std::size_t>(k)].remaining = 0;
        channel_table[static_cast<std::size_t>(k)].note = 0;
    }
}

} // namespace

ScoreResult compile_score_file(const char* path, std::uint8_t* buffer) {
    channel_count = 0;
    score_end = 0;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return {ScoreError::cannot_open, 0};
    ScoreWriter out(buffer);
    const ScoreResult result = first_pass(file, out);
    std::fclose(file);
    if (result.error != ScoreError::none) return result;
    score_end = out.size();
    last_countdown = 0;
    build_channel_table(buffer);
    return result;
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
