// The window's game controllers, for a child without a keyboard: SDL's game
// controller layout names the buttons alike on every pad, and a few of them
// (and the left stick) become PC keys, held and repeated as the keys are.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace vpc::window {

// The PC key (set-1 scan code) of a controller button: the d-pad the arrows,
// A Space, Start Enter, Back Esc; 0 for the others.
std::uint8_t pad_button_scan(int sdl_button);

// A key going down or coming up.
struct PadKey {
    std::uint8_t scan;
    bool down;
    bool operator==(const PadKey&) const = default;
};

// The left stick as arrow keys: each half of an axis is a key that goes down
// past press_level and comes up below release_level, so a stick held near
// the threshold does not chatter.
class StickKeys {
  public:
    static constexpr int press_level = 16384, release_level = 8192;
    // The axis (SDL_CONTROLLER_AXIS_LEFTX or _LEFTY) moved to value: the
    // keys that change, in order (an up before a down).
    std::vector<PadKey> move(int axis, int value);

  private:
    std::array<int, 2> held{}; // per axis: -1, 0 or +1
};

// The controllers plugged in, opened as SDL reports them.
class GamePads {
  public:
    GamePads() = default;
    GamePads(const GamePads&) = delete;
    GamePads& operator=(const GamePads&) = delete;
    ~GamePads() { close(); }

    // Starts SDL's controller support; without it there are just no pads.
    void open();
    // Closes every pad (before SDL itself is shut down).
    void close();
    // The keys a controller event gives; other events give none.
    std::vector<PadKey> handle(const SDL_Event& event);

  private:
    std::map<SDL_JoystickID, SDL_GameController*> pads;
    std::map<SDL_JoystickID, StickKeys> sticks;
    bool started = false;
};

} // namespace vpc::window
