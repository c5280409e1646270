// Kitty's speech, the score line and the reward scenes' screens, drawn on a
// video window and banks of our own with the game's glyphs; keys come from
// the in-process machine's keyboard buffer.
#include "game/data/data.h"
#include "game/music/music.h"
#include "game/scenes/scenes.h"
#include "game/screen/screen.h"
#include "game/shared.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "scenes_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using scenes_fixture::Canvas;

constexpr std::uint8_t key_space = 0x39; // scan code

class RewardScreens : public scenes_fixture::OwnScreen {
  protected:
    void SetUp() override {
        OwnScreen::SetUp();
        saved_mistakes = mistake_count;
        ASSERT_EQ(music_on, 0);
    }
    void TearDown() override {
        mistake_count = saved_mistakes;
        OwnScreen::TearDown();
    }
    static void type_keys(int n) {
        for (int i = 0; i < n; ++i)
            vpc::push_key(vpc::detail::machine(), static_cast<std::uint16_t>(key_space << 8 | ' '));
    }
    std::string differs(const Canvas& want) const {
        return scenes_fixture::difference(window, want);
    }

    std::int16_t saved_mistakes = 0;
};

// Every character but the blank is spoken with three random draws; the
// letters stay, blanks and codes without a glyph leave their cells empty,
// and the closing frame is left beside them.
TEST_F(RewardScreens, SpeechDrawsThreeRandomsPerSpokenCharacter) {
    struct Case {
        const char* text;
        const char* drawn; // what stands at (100, 120) afterwards
        int spoken;
    };
    const Case cases[] = {{"", "", 0},       {"   ", "", 0},       {"Hi", "Hi", 2},
                          {"a b", "a b", 2}, {"x\x01y", "x y", 3}, {" !", " !", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "\"" << c.text << "\"");
        std::fill(window.begin(), window.end(), 0);
        seed_random(77);
        kitty_speaks(c.text);
        const std::int16_t next = random_value();
        seed_random(77);
        for (int i = 0; i < 3 * c.spoken; ++i) random_value();
        EXPECT_EQ(next, random_value()) << "random draws taken";
        EXPECT_EQ(differs(Canvas{}
                              .picture(20, 100, 64, scenes_fixture::scene_colour(0))
                              .text(100, 120, c.drawn)),
                  "");
    }
}

TEST_F(RewardScreens, ScoreLineShowsTheCountOrPraise) {
    // 12: two digits from x 190, the word still at 214; 0 and below: praise.
    for (int count : {0, 1, 2, 12, 123, -1}) {
        SCOPED_TRACE(::testing::Message() << "mistake_count " << count);
        std::fill(window.begin(), window.end(), 0);
        mistake_count = static_cast<std::int16_t>(count);
        score_line();
        EXPECT_EQ(differs(Canvas{}.score(count)), "");
    }
}

// With keys already waiting the scenes draw no frame: the corner stays
// cleared, and every key is taken.
TEST_F(RewardScreens, KeysAlreadyWaitingEndTheSceneBeforeAnyFrame) {
    struct Scene {
        void (*run)();
        const char* name;
    };
    const Scene scenes_run[] = {
        {kitty_happy, "happy"}, {kitty_had_fun, "had fun"}, {kitty_goodnight, "goodnight"}};
    for (const Scene& scene : scenes_run) {
        for (int keys : {1, 3}) {
            SCOPED_TRACE(::testing::Message() << scene.name << ", " << keys << " keys");
            std::fill(window.begin(), window.end(), 0xEE); // the scene clears it first
            mistake_count = 2;
            type_keys(keys);
            scene.run();
            EXPECT_FALSE(vpc::key_waiting());
            Canvas want;
            want.score(2);
            if (scene.run == kitty_goodnight) {
                want.shadowed(110, 20, "Goodnight Kitty...");
            } else {
                want.text(110, 20, scene.run == kitty_happy ? "Kitty is happy!" : "Kitty had fun!");
                want.shadowed(110, 70, "Thank you");
            }
            EXPECT_EQ(differs(want), "");
        }
    }
}

} // namespace
