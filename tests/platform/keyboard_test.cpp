// The keyboard: the US layout's key words, the script's key names and the
// 15-key BIOS buffer.
#include "platform/host.h"
#include "platform/machine.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

struct KeyCase {
    std::uint8_t scan;
    bool shift, caps;
    std::uint16_t word;
};

TEST(Keyboard, KeyWordsOfTheUsLayout) {
    const KeyCase cases[] = {
        {0x10, false, false, 0x1071}, // q
        {0x10, true, false, 0x1051},  // Q
        {0x10, false, true, 0x1051},  // caps lock turns letters
        {0x10, true, true, 0x1071},   // and shift turns them back
        {0x02, false, true, 0x0231},  // but not digits
        {0x02, true, true, 0x0221},   // !
        {0x0C, true, false, 0x0C5F},  // _
        {0x28, true, false, 0x2822},  // "
        {0x29, false, false, 0x2960}, // `
        {0x2B, false, false, 0x2B5C}, // backslash
        {0x35, true, false, 0x353F},  // ?
        {0x1C, false, false, 0x1C0D}, // Enter
        {0x01, false, false, 0x011B}, // Esc
        {0x39, true, false, 0x3920},  // Space
        {0x0E, false, false, 0x0E08}, // Backspace
        {0x0F, false, false, 0x0F09}, // Tab
        {0x0F, true, false, 0x0F00},  // shift+Tab gives no character
        {0x48, false, false, 0x4800}, // arrows have character 0, shifted or not
        {0x50, true, false, 0x5000},  {0x4B, false, true, 0x4B00},
        {0x4D, false, false, 0x4D00}, {0x3B, false, false, 0x3B00}, // F1
        {0x44, false, false, 0x4400},                               // F10
        {0x3B, true, false, 0x5400},                                // shift+F1
        {0x1D, false, false, 0x0000},                               // Ctrl alone types nothing
        {0x2A, true, false, 0x0000},                                // nor does Shift
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(vpc::key_word_for(c.scan, c.shift, c.caps), c.word)
            << std::hex << "scan " << int{c.scan} << " shift " << c.shift << " caps " << c.caps;
}

TEST(Keyboard, ScriptKeyNames) {
    const std::pair<const char*, std::uint16_t> cases[] = {
        {"Enter", 0x1C0D}, {"Esc", 0x011B},  {"Space", 0x3920}, {"Up", 0x4800},
        {"Down", 0x5000},  {"Left", 0x4B00}, {"Right", 0x4D00}, {"Backspace", 0x0E08},
        {"Tab", 0x0F09},   {"F1", 0x3B00},   {"F10", 0x4400},   {"q", 0x1071},
        {"Q", 0x1051},     {"x", 0x2D78},    {"!", 0x0221},     {"5", 0x0635},
        {"~", 0x297E},     {"F11", 0},       {"F0", 0},         {"enter", 0},
        {"qq", 0},         {"Fx", 0},
    };
    for (const auto& [name, word] : cases)
        EXPECT_EQ(vpc::detail::key_word_for_name(name), word) << name;
}

TEST(Keyboard, BufferHoldsFifteenKeysAndDropsTheRest) {
    // 20 keys typed at once, read only after they all arrived.
    kitty_test::ProgramRun run = kitty_test::run_program(
        VPC_PROBE " wait:10 keys:2 waiting",
        {{"VPC_HOST", "headless"}, {"VPC_SCRIPT", "a b c d e f g h i j k l m n o p q r s t"}});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, "key 1E61\nkey 3062\nwaiting 13\n");
}

TEST(Keyboard, KeysArriveAtTheirScriptTimes) {
    // A program polling the keyboard sees each key no earlier than its time.
    kitty_test::ProgramRun run = kitty_test::run_program(
        VPC_PROBE " poll:1 clock poll:2 clock",
        {{"VPC_HOST", "headless"}, {"VPC_EPOCH", "1000"}, {"VPC_SCRIPT", "+1500 Up +2000 Esc F1"}});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, "key 4800\nclock 1001\nkey 011B\nkey 3B00\nclock 1003\n");
}

TEST(Keyboard, EmptyPollIdlesOnlyWhenNothingHappenedSinceTheLastOne) {
    // Over 5 ticks: after each tick one poll comes round at once and the next
    // idles to the following tick. A port write or a changed screen between
    // polls keeps every poll from idling (a 1 us machine call each).
    struct SpinCase {
        const char* what;
        long fewest, most;
    };
    const SpinCase cases[] = {
        {"none", 10, 10},
        {"same", 10, 11}, // the first write changes the screen, later ones do not
        {"port", 100000, 300000},
        {"new", 100000, 300000},
    };
    for (const SpinCase& c : cases) {
        kitty_test::ProgramRun run = kitty_test::run_program(
            std::string(VPC_PROBE " spin:5,") + c.what, {{"VPC_HOST", "headless"}});
        EXPECT_EQ(run.exit_code, 0) << c.what;
        long polls = -1;
        std::sscanf(run.output.c_str(), "polls %ld", &polls);
        EXPECT_GE(polls, c.fewest) << c.what;
        EXPECT_LE(polls, c.most) << c.what;
    }
}

} // namespace
