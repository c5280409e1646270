// A gamepad's buttons and stick as PC keys in the window.
#include "platform/hosts/window/window_gamepad.h"

#include <gtest/gtest.h>

namespace {

using vpc::window::PadKey;
using vpc::window::StickKeys;

TEST(WindowGamepad, ButtonsGiveTheKeysAChildNeeds) {
    const struct {
        int button;
        std::uint8_t scan;
    } cases[] = {{SDL_CONTROLLER_BUTTON_DPAD_UP, 0x48},   {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0x50},
                 {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0x4B}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0x4D},
                 {SDL_CONTROLLER_BUTTON_A, 0x39},         {SDL_CONTROLLER_BUTTON_START, 0x1C},
                 {SDL_CONTROLLER_BUTTON_BACK, 0x01},      {SDL_CONTROLLER_BUTTON_B, 0},
                 {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0}, {SDL_CONTROLLER_BUTTON_GUIDE, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(vpc::window::pad_button_scan(c.button), c.scan) << c.button;
}

TEST(WindowGamepad, StickHalvesAreArrowsWithoutChatter) {
    StickKeys stick;
    using Keys = std::vector<PadKey>;
    EXPECT_EQ(stick.move(SDL_CONTROLLER_AXIS_LEFTX, 10000), Keys{}); // not far enough yet
    EXPECT_EQ(stick.move(SDL_CONTROLLER_AXIS_LEFTX, 20000), (Keys{{0x4D, true}}));
    EXPECT_EQ(stick.move(SDL_CONTROLLER_AXIS_LEFTX, 12000), Keys{}); // still held near the line
    EXPECT_EQ(stick.move(SDL_CONTROLLER_AXIS_LEFTX, -32768), (Keys{{0x4D, false}, {0x4B, true}}));
    EXPECT_EQ(stick.move(SDL_CONTROLLER_AXIS_LEFTY, 32767), (Keys{{0x50, true}})); // both at once
    EXPECT_EQ(stick.move(SDL_CONTROLLER_AXIS_LEFTX, 0), (Keys{{0x4B, false}}));
    EXPECT_EQ(stick.move(SDL_CONTROLLER_AXIS_LEFTY, -20000), (Keys{{0x50, false}, {0x48, true}}));
    EXPECT_EQ(stick.move(SDL_CONTROLLER_AXIS_RIGHTX, 32767),
              Keys{}); // the other stick does nothing
}

} // namespace
