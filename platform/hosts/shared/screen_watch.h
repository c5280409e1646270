// Whether the screen a monitor would show has changed since the last look: a
// look at the machine's screen memory is far cheaper than composing a frame
// (drawing text cells, turning indices into colours), so a host composes and
// presents only when this says so.
#pragma once

#include "platform/machine_state.h"
#include "platform/vpc.h"

#include <array>
#include <cstdint>

namespace vpc::hosts {

// The text cursor as a host draws it; a host that draws none passes the
// default, so cursor moves alone never count as a change.
struct ShownCursor {
    bool on = false; // in its visible blink phase
    std::int32_t column = 0, row = 0;
    bool operator==(const ShownCursor&) const = default;
};

class ScreenWatch {
  public:
    // True, remembering what it saw, when the mode, the colour registers, the
    // picture (in graphics) or the text and cursor (in text mode) differ from
    // the last look; true at the first look.
    bool changed(const MachineState& m, ShownCursor cursor = {});

    // The cursor as it was at the last change.
    const ShownCursor& cursor() const { return seen_cursor; }

  private:
    bool seen_once = false;
    std::uint8_t mode = 0;
    decltype(MachineState::palette) palette{};
    std::array<std::uint8_t, screen_width * screen_height> video{};
    decltype(MachineState::text) text{};
    ShownCursor seen_cursor;
};

} // namespace vpc::hosts
