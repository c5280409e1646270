// The window's keyboard: window keys to PC scan codes and key words.
#include "platform/host.h"
#include "platform/hosts/window/window_keys.h"

#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

namespace vpc::window {
namespace {

TEST(WindowKeys, ScanCodesOfAUsKeyboard) {
    struct Case {
        SDL_Scancode key;
        std::uint8_t scan;
    };
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x01},
        {SDL_SCANCODE_1, 0x02},
        {SDL_SCANCODE_0, 0x0B},
        {SDL_SCANCODE_MINUS, 0x0C},
        {SDL_SCANCODE_BACKSPACE, 0x0E},
        {SDL_SCANCODE_TAB, 0x0F},
        {SDL_SCANCODE_Q, 0x10},
        {SDL_SCANCODE_P, 0x19},
        {SDL_SCANCODE_RETURN, 0x1C},
        {SDL_SCANCODE_A, 0x1E},
        {SDL_SCANCODE_L, 0x26},
        {SDL_SCANCODE_GRAVE, 0x29},
        {SDL_SCANCODE_BACKSLASH, 0x2B},
        {SDL_SCANCODE_Z, 0x2C},
        {SDL_SCANCODE_M, 0x32},
        {SDL_SCANCODE_SLASH, 0x35},
        {SDL_SCANCODE_SPACE, 0x39},
        {SDL_SCANCODE_F1, 0x3B},
        {SDL_SCANCODE_F10, 0x44},
        {SDL_SCANCODE_UP, 0x48},
        {SDL_SCANCODE_DOWN, 0x50},
        {SDL_SCANCODE_LEFT, 0x4B},
        {SDL_SCANCODE_RIGHT, 0x4D},
        {SDL_SCANCODE_KP_8, 0x48},
        {SDL_SCANCODE_KP_2, 0x50},
        {SDL_SCANCODE_KP_4, 0x4B},
        {SDL_SCANCODE_KP_6, 0x4D},
        {SDL_SCANCODE_KP_ENTER, 0x1C},
        {SDL_SCANCODE_LSHIFT, 0x2A},
        {SDL_SCANCODE_DELETE, 0x53},
        // Keys the PC keyboard lacks give nothing.
        {SDL_SCANCODE_APPLICATION, 0},
        {SDL_SCANCODE_AUDIOPLAY, 0},
        {SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pc_scan_code(c.key), c.scan) << "SDL scancode " << static_cast<int>(c.key);
    EXPECT_EQ(pc_scan_code(-1), 0);
    EXPECT_EQ(pc_scan_code(SDL_NUM_SCANCODES), 0);
}

TEST(WindowKeys, KeyWordsReachTheProgramAsThePcGivesThem) {
    struct Case {
        SDL_Scancode key;
        bool shift, caps;
        std::uint16_t word;
    };
    const Case cases[] = {
        {SDL_SCANCODE_Q, false, false, 0x1071},      {SDL_SCANCODE_Q, true, false, 0x1051},
        {SDL_SCANCODE_Q, false, true, 0x1051},       {SDL_SCANCODE_RETURN, false, false, 0x1C0D},
        {SDL_SCANCODE_ESCAPE, false, false, 0x011B}, {SDL_SCANCODE_SPACE, false, false, 0x3920},
        {SDL_SCANCODE_UP, false, false, 0x4800},     {SDL_SCANCODE_KP_8, false, false, 0x4800},
        {SDL_SCANCODE_RIGHT, true, false, 0x4D00},   {SDL_SCANCODE_F1, false, false, 0x3B00},
        {SDL_SCANCODE_1, true, false, 0x0221},       {SDL_SCANCODE_LSHIFT, true, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(key_word_for(pc_scan_code(c.key), c.shift, c.caps), c.word)
            << "SDL scancode " << static_cast<int>(c.key) << " shift " << c.shift << " caps "
            << c.caps;
}

} // namespace
} // namespace vpc::window
