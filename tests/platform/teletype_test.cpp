// The teletype on a machine in this process: a long stretch printed at once
// (of which only the end stays on the screen, so only that is drawn) leaves
// the screen and the cursor exactly as printing it byte by byte does.
#include "platform/machine.h"
#include "platform/vpc.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vpc::MachineState;

MachineState& powered_machine() {
    kitty_test::power_on_headless_once();
    return vpc::detail::machine();
}

struct Screen {
    std::uint8_t mode;
    std::array<std::uint8_t, 65536> video;
    std::array<std::uint8_t, vpc::text_columns * vpc::text_rows * 2> text;
    std::int32_t row, column;
    bool operator==(const Screen&) const = default;
};

Screen screen_of(const MachineState& m) {
    return {m.mode, m.video, m.text, m.cursor_row, m.cursor_column};
}

void restore(MachineState& m, const Screen& s) {
    m.mode = s.mode;
    m.video = s.video;
    m.text = s.text;
    m.cursor_row = s.row;
    m.cursor_column = s.column;
}

std::string repeat(const std::string& piece, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += piece + std::to_string(i % 7);
    return all;
}

TEST(Teletype, ALongStretchLeavesTheScreenAsByteByByte) {
    struct Case {
        const char* what;
        std::uint8_t mode;
        int row, column; // the cursor before
        std::string bytes;
    };
    std::string mixed;
    for (int i = 0; i < 300; ++i)
        mixed += std::string(static_cast<std::size_t>(i % 93), 'a' + i % 26) + (i % 3 ? "\t" : "") +
                 (i % 5 ? "\n" : "\r\b\bx\n") + (i % 11 ? "" : "\a");
    const Case cases[] = {
        {"short lines", vpc::mode_text, 0, 0, repeat("y\n", 3000)},
        {"short lines over a picture", vpc::mode_graphics, 0, 0, repeat("y\n", 3000)},
        {"no line ends: every line fills up", vpc::mode_text, 0, 0, std::string(9000, 'z')},
        {"the same over a picture", vpc::mode_graphics, 0, 0, std::string(9000, 'z')},
        {"tabs, returns, backspaces and bells", vpc::mode_text, 3, 17, mixed},
        {"the same over a picture", vpc::mode_graphics, 3, 17, mixed},
        // Around the fewest line feeds with which anything is left out.
        {"48 lines from the top", vpc::mode_graphics, 0, 5, repeat("\n", 48)},
        {"49 lines from the top", vpc::mode_graphics, 0, 5, repeat("\n", 49)},
        {"50 lines from the top", vpc::mode_graphics, 0, 5, repeat("\n", 50)},
    };
    MachineState& m = powered_machine();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vpc::set_mode(c.mode);
        for (std::size_t i = 0; i < m.video.size(); ++i) m.video[i] = static_cast<std::uint8_t>(i);
        for (std::size_t i = 0; i < m.text.size(); ++i) m.text[i] = static_cast<std::uint8_t>(i);
        m.cursor_row = c.row;
        m.cursor_column = c.column;
        const Screen before = screen_of(m);
        vpc::detail::console_write(c.bytes);
        const Screen at_once = screen_of(m);
        restore(m, before);
        for (char byte : c.bytes) vpc::detail::console_write(std::string_view(&byte, 1));
        EXPECT_TRUE(at_once == screen_of(m));
        EXPECT_EQ(at_once.row, m.cursor_row);
        EXPECT_EQ(at_once.column, m.cursor_column);
    }
}

} // namespace
