// The sequencer on the card: which notes go on and off at which call, with
// the machine's clock run to the tick count of each call.
#include "music_score_fixture.h"

namespace {

using Trace = std::vector<std::string>;

class Sequencer : public music_fixture::OnTheCard {
  protected:
    // Compiles text, and the tick count starts again from 0.
    void load(const std::string& text) {
        ASSERT_EQ(compile(text).error, ScoreError::none);
        remove_tick();
        install_tick();
        notes.take();
    }
    // One call per entry of ticks, made once the game's tick count is there;
    // every note the card starts or stops is stamped "tick:".
    Trace play(const std::vector<std::uint32_t>& ticks) {
        Trace trace;
        for (std::uint32_t t : ticks) {
            wait_for_tick(t);
            sequencer_step(buffer.data());
            for (const std::string& c : notes.take()) trace.push_back(std::to_string(t) + ":" + c);
        }
        return trace;
    }
    // Two calls in each of the ticks first..last.
    static std::vector<std::uint32_t> twice_per_tick(std::uint32_t first, std::uint32_t last) {
        std::vector<std::uint32_t> ticks;
        for (std::uint32_t t = first; t <= last; ++t) ticks.insert(ticks.end(), {t, t});
        return ticks;
    }
};

TEST_F(Sequencer, CountsDownOncePerTickAndFetchesOnTheNextCall) {
    load("%C0\nC0 2\nR 1\nD0 1\nD0 1\n");
    // The first call counts down at once; a rest turns the note before it
    // off; two equal notes are struck twice; the end mark turns the last
    // note off, and the tick after it the score starts over.
    EXPECT_EQ(play(twice_per_tick(1, 7)), (Trace{"1:on 60", "2:off 60", "3:on 62", "4:off 62",
                                                 "4:on 62", "5:off 62", "6:on 60", "7:off 60"}));
}

TEST_F(Sequencer, SlowCallsCountDownOnceEach) {
    load("%C0\nC0 2\nD0 1\n");
    // Ticks 1, 4, 7, 10: each call counts once, so the music slows down.
    EXPECT_EQ(play({1, 4, 7, 10, 13}),
              (Trace{"1:on 60", "7:off 60", "7:on 62", "10:off 62", "13:on 60"}));
}

TEST_F(Sequencer, ShorterChannelsWaitForTheLongest) {
    // The third channel is empty: its first pair is its end mark. The first
    // pairs are counted down in the call that fetches them.
    load("%C0\nC0 1\nD0 1\nE0 1\n%C3\nG0 1\n%C1\n");
    EXPECT_EQ(play(twice_per_tick(1, 4)),
              (Trace{"1:on 60", "1:on 67", "1:off 60", "1:on 62", "1:off 67", "2:off 62", "2:on 64",
                     "3:off 64", "4:on 60", "4:on 67"}));
}

TEST_F(Sequencer, EndMarkPairAndNote84HeldAt109) {
    // C2 109 is the end mark: D0 behind it never plays.
    load("%C0\nC0 1\nC2 109\nD0 1\n");
    EXPECT_EQ(play(twice_per_tick(1, 3)),
              (Trace{"1:on 60", "1:off 60", "2:on 60", "3:off 60", "3:on 60"}));

    // C2 for 112 counts down to 109 in three ticks and counts as finished;
    // no note off is ever sent for it: it sounds on until the score starts
    // over and strikes it anew on the same voice.
    load("%C0\nC2 112\n%C1\nC0 5\n");
    const Trace trace = play(twice_per_tick(1, 8));
    EXPECT_EQ(trace, (Trace{"1:on 84", "1:on 60", "5:off 60", "6:off 84", "6:on 84", "6:on 60"}));
    EXPECT_EQ(channel_table[0].remaining, 109);
}

TEST_F(Sequencer, ChannelMissingItsEndMarkStopsAtTheScoresEnd) {
    // "%" "C" in the data (note 37, duration 67) starts channel 1 at offset 6,
    // out of step: it plays note 1 for 84 steps, then its next pair would lie
    // across the end of the score. The bytes behind the score are not read.
    load("%C0\nC#-2 67\nD0 1\n");
    ASSERT_EQ(channel_count, 2);
    buffer[score_end] = 5; // a note 109 of 5 steps, if it were read
    Trace trace = play(twice_per_tick(1, 85));
    EXPECT_EQ(trace.front(), "1:on 37");
    EXPECT_EQ(trace.at(1), "1:on 1");
    EXPECT_EQ(trace.back(), "85:on 1") << "restarts after channel 1's end";
    for (const std::string& t : trace) EXPECT_EQ(t.find(" 109"), std::string::npos) << t;
}

TEST_F(Sequencer, PairOfNoDurationIsFollowedAtTheNextCall) {
    // The compiler refuses duration 0; out-of-step data can hold one. Its
    // tick does not count it down through 65535: the next call, in the same
    // tick, goes on to the next pair.
    load("%C0\nC0 1\nD0 1\n");
    ASSERT_EQ(buffer[channel_table[0].start], 60);
    buffer[channel_table[0].start + 1u] = 0;
    EXPECT_EQ(play(twice_per_tick(1, 3)),
              (Trace{"1:on 60", "1:off 60", "1:on 62", "2:off 62", "3:on 60"}));
}

TEST_F(Sequencer, NoChannelsPlayNothing) {
    load("/ only a comment\n");
    EXPECT_TRUE(play(twice_per_tick(1, 4)).empty());
}

TEST_F(Sequencer, RewindSendsNothingAndRestartsEveryChannel) {
    load("%C0\nC0 2\nD0 2\n%C1\nE0 4\n");
    play(twice_per_tick(1, 3));
    ASSERT_EQ(channel_table[0].note, 62);
    notes.take();
    sequencer_rewind();
    EXPECT_TRUE(notes.take().empty());
    EXPECT_EQ(last_countdown, 0);
    // The next call fetches the first pairs and counts down at once, even
    // in the tick that was already counted. The notes that sounded at the
    // rewind sound on, so 64 and 62 are struck anew on their voices.
    EXPECT_EQ(play({3, 3, 4, 4}),
              (Trace{"3:on 60", "3:off 64", "3:on 64", "4:off 60", "4:off 62", "4:on 62"}));
}

} // namespace
