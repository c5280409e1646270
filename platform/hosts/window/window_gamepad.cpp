// Game controllers as PC keys in the window.
#include "platform/hosts/window/window_gamepad.h"

namespace vpc::window {
namespace {

constexpr std::uint8_t scan_up = 0x48, scan_down = 0x50, scan_left = 0x4B, scan_right = 0x4D;
constexpr std::uint8_t scan_space = 0x39, scan_enter = 0x1C, scan_esc = 0x01;

} // namespace

std::uint8_t pad_button_scan(int sdl_button) {
    switch (sdl_button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return scan_up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return scan_down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return scan_left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return scan_right;
    case SDL_CONTROLLER_BUTTON_A:
        return scan_space;
    case SDL_CONTROLLER_BUTTON_START:
        return scan_enter;
    case SDL_CONTROLLER_BUTTON_BACK:
        return scan_esc;
    default:
        return 0;
    }
}

std::vector<PadKey> StickKeys::move(int axis, int value) {
    if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY) return {};
    const bool x = axis == SDL_CONTROLLER_AXIS_LEFTX;
    int& side = held[x ? 0 : 1];
    int now = side;
    if (value >= press_level)
        now = 1;
    else if (value <= -press_level)
        now = -1;
    else if (value > -release_level && value < release_level)
        now = 0;
    if (now == side) return {};
    auto scan = [x](int s) {
        return x ? (s < 0 ? scan_left : scan_right) : (s < 0 ? scan_up : scan_down);
    };
    std::vector<PadKey> changes;
    if (side != 0) changes.push_back({scan(side), false});
    if (now != 0) changes.push_back({scan(now), true});
    side = now;
    return changes;
}

void GamePads::open() {
    started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    // The pads already there come as "added" events at the first pump.
}

void GamePads::close() {
    for (auto& [id, pad] : pads) SDL_GameControllerClose(pad);
    pads.clear();
    sticks.clear();
    if (started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started = false;
}

std::vector<PadKey> GamePads::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which))
            pads[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
        return {};
    case SDL_CONTROLLERDEVICEREMOVED:
        if (auto it = pads.find(event.cdevice.which); it != pads.end()) {
            SDL_GameControllerClose(it->second);
            pads.erase(it);
            sticks.erase(event.cdevice.which);
        }
        return {};
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (std::uint8_t scan = pad_button_scan(event.cbutton.button))
            return {{scan, event.type == SDL_CONTROLLERBUTTONDOWN}};
        return {};
    case SDL_CONTROLLERAXISMOTION:
        return sticks[event.caxis.which].move(event.caxis.axis, event.caxis.value);
    default:
        return {};
    }
}

} // namespace vpc::window
