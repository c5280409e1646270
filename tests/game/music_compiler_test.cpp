// The score compiler: compiled bytes, channel table and the instrument each
// channel plays for small scores, the error lines, and the buffer limits.
#include "formats/lines.h"
#include "music_score_fixture.h"

#include <cerrno>
#include <cstdio>

namespace {

using namespace std::string_literals;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t P = '%', C = 'C', I = 'I', T = 84, m = 109;

struct CompileCase {
    const char* name;
    std::string text;
    Bytes bytes;
    // An index into the compiled bytes, counted from the start of the score. The pairs begin 3
    // bytes into a channel, or 6 when an instrument marker follows the channel marker.
    std::vector<std::uint16_t> starts; // first pair of each channel
    // Indexed by the channel's place in the table, not by the number on its %C line: two %C1 lines
    // fill entries 0 and 1.
    std::vector<int> programs;         // the bank record each channel plays afterwards
};

class ScoreCompiler : public music_fixture::OnTheCard,
                      public ::testing::WithParamInterface<CompileCase> {};

TEST_P(ScoreCompiler, Compiles) {
    const CompileCase& c = GetParam();
    // Puts every channel on program 5 first, so that an expected 0 proves the compiler set it and
    // is not just left over from power-on.
    for (int k = 0; k < max_channels; ++k) fm_program_change(static_cast<std::uint8_t>(k), 5);
    const ScoreResult result = compile(c.text);
    ASSERT_EQ(result.error, ScoreError::none) << "line " << result.line;
    EXPECT_EQ(compiled(), c.bytes);
    // Has to stop the test on a mismatch, because the loop below indexes the table by the expected
    // count.
    ASSERT_EQ(channel_count, static_cast<std::int16_t>(c.starts.size()));
    for (std::size_t k = 0; k < c.starts.size(); ++k) {
        EXPECT_EQ(channel_table[k].start, c.starts[k]) << "channel " << k;
        // The play position stands at the first pair, with no time remaining and no note held, so
        // playing begins at the channel's start.
        EXPECT_EQ(channel_table[k].pos, c.starts[k]) << "channel " << k;
        EXPECT_EQ(channel_table[k].remaining, 0);
        EXPECT_EQ(channel_table[k].note, 0);
    }
    for (std::size_t k = 0; k < c.programs.size(); ++k)
        EXPECT_EQ(program_of(static_cast<int>(k)), c.programs[k]) << "channel " << k;
    EXPECT_EQ(last_countdown, 0);
    // score_end is one past the closing m, so this byte must still hold the value it had before
    // compiling.
    EXPECT_EQ(buffer[score_end], guard) << "nothing written behind the end mark";
}

// A note is 60 + 12 * octave + semitone: A#-1 gives 60 - 12 + 10 = 58, and B#0 runs over into 72.
// One character after the octave is skipped as separator, whatever it is, so C012 has duration 2.
// Numbers wrap at 16 bits before they are checked: 65736 becomes 200. Markers are also found in
// note data: in ChannelMarkerAcrossTwoPairs 37, 67, 1 sit at bytes 4 to 6, so a second channel
// starts at 7. The case names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    , ScoreCompiler,
    ::testing::Values(
        CompileCase{"Empty", "", {T, m}, {}, {}},
        CompileCase{
            "OnlyCommentsAndIgnoredLines", "/ a tune\n\n%c1\n%i2\n%x\n\r\n", {T, m}, {}, {}},
        CompileCase{"NoteNumbersAndRest",
                    "%C3\nC0 8\nG1 4\nA#-1 2\nR 4\nB#0 1\n",
                    {P, C, 3, 60, 8, 79, 4, 58, 2, 0, 4, 72, 1, T, m},
                    {3},
                    {0}},
        CompileCase{"LowerCaseFixedStepsAndTrailingText",
                    "%C0\nc0 8\nC012\nr 4 and more\nD0x9z\n",
                    {P, C, 0, 60, 8, 60, 2, 0, 4, 62, 9, T, m},
                    {3},
                    {0}},
        CompileCase{"CarriageReturnAndNulEndLines",
                    "%C0\r\nE0 3\r\n\r\n%C1\0F0 5"s,
                    {P, C, 0, 64, 3, T, m, P, C, 1, 65, 5, T, m},
                    {3, 10},
                    {0, 0}},
        CompileCase{"NegativeOctaveToNoteZeroAndHighNoteLowByte",
                    "%C0\nC-5 10\nC9 1\n",
                    {P, C, 0, 0, 10, 168, 1, T, m},
                    {3},
                    {0}},
        CompileCase{"NumbersWrapBeforeTheRangeTest",
                    "%C65536\nC0 65736\n",
                    {P, C, 0, 60, 200, T, m},
                    {3},
                    {0}},
        CompileCase{"InstrumentsOnlyRightBehindTheirChannelLine",
                    "%I4\n%C1\n/ a comment\n\n%I3\n%I5\nE0 2\n%I6\n%C1\nF0 1\n",
                    {P, C, 1, P, I, 3, 64, 2, T, m, P, C, 1, 65, 1, T, m},
                    {6, 13},
                    {3, 0}},
        CompileCase{"TwoChannelLinesInARow",
                    "%C0\n%C5\nD0 3\n",
                    {P, C, 0, T, m, P, C, 5, 62, 3, T, m},
                    {3, 8},
                    {0, 0}},
        // A duration of 37 ("%") before a note 67 ("C") starts a channel.
        CompileCase{"ChannelMarkerAcrossTwoPairs",
                    "%C0\nC0 37\nG0 1\n",
                    {P, C, 0, 60, 37, 67, 1, T, m},
                    {3, 7},
                    {0, 0}},
        // A note 37 with duration 67 does the same, out of step.
        CompileCase{"ChannelMarkerInsideOnePair",
                    "%C0\nC#-2 67\nD0 1\n",
                    {P, C, 0, 37, 67, 62, 1, T, m},
                    {3, 6},
                    {0, 0}},
        // The second channel starts inside note data, where "%" "I" is
        // followed by 150: no bank record, so the channel plays record 0.
        CompileCase{"InstrumentMarkerInDataOutsideTheBank",
                    "%C0\nC#-2 67\nC0 37\nC#1 150\nC0 4\n",
                    {P, C, 0, 37, 67, 60, 37, 73, 150, 60, 4, T, m},
                    {3, 9},
                    {0, 0}},
        CompileCase{"LongLinesAreCut",
                    "%C0\n/" + std::string(150, 'x') + "\nC0 8" + std::string(200, ' ') + "9\n",
                    {P, C, 0, 60, 8, T, m},
                    {3},
                    {0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ErrorCase {
    const char* name;
    std::string text;
    ScoreError error;
    // Counted from 1, with comments and blank lines included.
    int line;
};

class ScoreErrors : public music_fixture::OnTheCard,
                    public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ScoreErrors, NamesTheOffendingLine) {
    const ErrorCase& c = GetParam();
    // A program other than 0 makes a reset visible: a refused score must leave both channels on 5.
    fm_program_change(0, 5);
    fm_program_change(1, 5);
    const ScoreResult result = compile(c.text);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.line, c.line);
    // Holds even when the error comes after a complete channel, as in ChannelWrapsNegative.
    EXPECT_EQ(channel_count, 0);
    EXPECT_EQ(program_of(0), 5) << "no program change for a refused score";
    EXPECT_EQ(program_of(1), 5);
}

std::string repeated(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += line;
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    , ScoreErrors,
    ::testing::Values(
        ErrorCase{"NoteBeforeAnyChannel", "/ x\nC0 8\n%C0\n", ScoreError::missing_channel, 2},
        ErrorCase{"UnknownNoteLetter", "/ c\n\n%C0\nH0 8\n", ScoreError::note_name, 4},
        ErrorCase{"BlankFirstCharacter", "%C0\n C0 8\n", ScoreError::note_name, 2},
        ErrorCase{"RestWithoutSeparator", "%C0\nR4\n", ScoreError::duration, 2},
        ErrorCase{"DurationZero", "%C0\nC0 0\n", ScoreError::duration, 2},
        ErrorCase{"DurationAbove200", "%C0\nC0 201\n", ScoreError::duration, 2},
        ErrorCase{"NoDigits", "%C0\nC0 x\n", ScoreError::duration, 2},
        ErrorCase{"LineEndsBeforeSeparator", "%C0\nC0\n", ScoreError::duration, 2},
        ErrorCase{"LineEndsBeforeOctave", "%C0\nC#-\n", ScoreError::duration, 2},
        ErrorCase{"LoneRest", "%C0\nR\n", ScoreError::duration, 2},
        ErrorCase{"ChannelAbove11", "%C12\n", ScoreError::channel_number, 1},
        ErrorCase{"ChannelWrapsNegative", "%C0\nC0 1\n%C32768\n", ScoreError::channel_number, 3},
        ErrorCase{"InstrumentAbove9", "%C0\n%I10\n", ScoreError::instrument_number, 2},
        ErrorCase{"MisplacedInstrumentStillChecked", "%I12\n", ScoreError::instrument_number, 1},
        ErrorCase{"TwelveChannelLines", repeated("%C0\nC0 1\n", 12), ScoreError::too_many_channels,
                  23},
        // One channel line and eleven more "%" "C" inside the note data.
        ErrorCase{"TwelveChannelsWithMarkersInData", "%C0\n" + repeated("C0 37\nG0 1\n", 11),
                  ScoreError::too_many_channels, 23},
        // Empty lines without end, as from /dev/zero: refused at the bound.
        ErrorCase{"EndlessEmptyLines", std::string(max_text_file_bytes + 1, '\0'),
                  ScoreError::score_too_long, static_cast<int>(max_text_file_bytes) + 1},
        // 3 bytes of marker, 2 per note, 2 kept for the final end mark.
        ErrorCase{"ScoreLongerThanTheBuffer", "%C0\n" + repeated("C0 1\n", 10000),
                  ScoreError::score_too_long, 9999}),
    [](const auto& info) { return std::string(info.param.name); });

class ScoreLimits : public music_fixture::OnTheCard {};

TEST_F(ScoreLimits, ScoreFillingTheBufferExactlyCompiles) {
    // 3 + 2 * 9997 + 2 = 19999 bytes; one more note would leave no room.
    std::string text = "%C0\n" + repeated("D0 1\n", 9997);
    ASSERT_EQ(compile(text).error, ScoreError::none);
    EXPECT_EQ(score_end, 19999);
    EXPECT_EQ(buffer[score_end - 2], T);
    EXPECT_EQ(buffer[score_end - 1], m);
    // The first byte past the score area must be untouched even by a score of the greatest length.
    EXPECT_EQ(buffer[score_bytes], guard);
}

// Eleven is the most the table takes; TwelveChannelLines covers the refusal of one more.
TEST_F(ScoreLimits, ElevenChannelsFillTheTable) {
    ASSERT_EQ(compile(repeated("%C0\n%I2\nC0 1\n", 11)).error, ScoreError::none);
    EXPECT_EQ(channel_count, 11);
    // Each block compiles to % C 0 % I 2 60 1 T m, so the last one begins at byte 100 and its pair
    // lies 6 further on.
    EXPECT_EQ(channel_table[10].start, 10 * 10 + 6); // 10 bytes a channel
    // All eleven lines say %C0, yet the last plays on channel 10, since channels are numbered by
    // table order.
    EXPECT_EQ(program_of(10), 2);
}

TEST_F(ScoreLimits, MissingFileReportsTheSystemReason) {
    // The fixed-size span below requires exactly score_bytes elements to exist behind the pointer.
    buffer.assign(score_bytes, 0);
    // Cleared so that ENOENT can only come from this call.
    errno = 0;
    const ScoreResult result = compile_score_file(
        "no_such_score.txt", std::span<std::uint8_t, score_bytes>(buffer.data(), score_bytes));
    EXPECT_EQ(result.error, ScoreError::cannot_open);
    EXPECT_EQ(errno, ENOENT);
}

TEST(ScoreMessages, TextsTakeFileAndLine) {
    const std::vector<std::pair<ScoreError, std::string>> texts = {
        {ScoreError::missing_channel,
         "Channel Number : Missing in music file a.txt line 7, aborted\n"},
        {ScoreError::note_name, "Note name : Error in music file a.txt line 7, aborted\n"},
        {ScoreError::duration, "Duration : Error in music file a.txt line 7, aborted\n"},
        {ScoreError::channel_number,
         "Invalid Channel number : Error in music file a.txt line 7, aborted\n"},
        {ScoreError::instrument_number,
         "Invalid Instrument number : Error in music file a.txt line 7, aborted\n"},
        {ScoreError::too_many_channels,
         "Too many channels : Error in music file a.txt line 7, aborted\n"},
        {ScoreError::score_too_long,
         "Score too long : Error in music file a.txt line 7, aborted\n"},
    };
    for (const auto& [error, text] : texts) {
        char out[200];
        // The format is chosen at run time, so each text must take a string and then an int, in
        // that order.
        std::snprintf(out, sizeof out, score_error_format(error), "a.txt", 7);
        EXPECT_EQ(out, text);
    }
}

} // namespace
