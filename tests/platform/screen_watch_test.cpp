// The hosts' screen-change check: every part of the machine that the monitor
// shows counts, in its mode, and nothing else does.
#include "platform/hosts/shared/screen_watch.h"
#include "platform/machine_state.h"
#include "platform/vpc.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vpc::hosts {
namespace {

using Cursor = ShownCursor;

struct Case {
    const char* what;
    std::uint8_t mode;
    std::function<void(MachineState&)> change;
    Cursor cursor; // the cursor passed at the second look (the first passes {})
    bool changed;
};

TEST(ScreenWatch, SeesWhatTheMonitorShowsInEachMode) {
    const auto same = [](MachineState&) {};
    const Case cases[] = {
        {"nothing", mode_graphics, same, {}, false},
        {"one pixel",
         mode_graphics,
         [](MachineState& m) { m.video[320 * 199 + 319] ^= 1; },
         {},
         true},
        {"one colour level", mode_graphics, [](MachineState& m) { m.palette[767] ^= 1; }, {}, true},
        {"the mode", mode_graphics, [](MachineState& m) { m.mode = mode_text; }, {}, true},
        {"text behind the picture",
         mode_graphics,
         [](MachineState& m) { m.text[0] ^= 1; },
         {},
         false},
        {"a cursor the picture hides", mode_graphics, same, {true, 3, 4}, false},
        {"memory past the picture",
         mode_graphics,
         [](MachineState& m) { m.video[64000] ^= 1; },
         {},
         false},
        {"one character", mode_text, [](MachineState& m) { m.text[3998] ^= 1; }, {}, true},
        {"one attribute", mode_text, [](MachineState& m) { m.text[3999] ^= 1; }, {}, true},
        {"one colour level in text",
         mode_text,
         [](MachineState& m) { m.palette[0] ^= 1; },
         {},
         true},
        {"graphics memory behind the text",
         mode_text,
         [](MachineState& m) { m.video[0] ^= 1; },
         {},
         false},
        {"the cursor's blink", mode_text, same, {true, 0, 0}, true},
        {"the cursor's column", mode_text, same, {false, 1, 0}, true},
        {"the cursor's row", mode_text, same, {false, 0, 1}, true},
    };
    for (const Case& c : cases) {
        auto m = std::make_unique<MachineState>();
        m->mode = c.mode;
        ScreenWatch watch;
        EXPECT_TRUE(watch.changed(*m)) << "the first look, before " << c.what;
        EXPECT_FALSE(watch.changed(*m)) << "a second look, before " << c.what;
        c.change(*m);
        EXPECT_EQ(watch.changed(*m, c.cursor), c.changed) << c.what;
        EXPECT_FALSE(watch.changed(*m, c.cursor)) << "a look after " << c.what;
        if (c.mode == mode_text) {
            EXPECT_EQ(watch.cursor(), c.cursor) << c.what;
        }
    }
}

} // namespace
} // namespace vpc::hosts
