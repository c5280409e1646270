// The idle poll: a key test that finds nothing typed lets the host idle to
// the next event, but only once the program has had a look with nothing new
// since its previous empty test. On a PC a polling loop runs many times
// between two ticks, so whatever a tick, a key, a port write or a drawing
// starts is followed up within the same tick; idling at the first empty test
// would put that follow-up a tick late.
#include "platform/machine.h"
#include "platform/same_bytes.h"

#include <algorithm>
#include <array>

namespace vpc::detail {
namespace {

bool happened = true; // a tick, a key read or a port write since the last empty test

// The screen as the previous empty test saw it.
struct ScreenSeen {
    std::uint8_t mode = 0;
    std::array<std::uint8_t, 65536> video{};
    std::array<std::uint8_t, 768> palette{};
    std::array<std::uint8_t, text_columns * text_rows * 2> text{};
} seen;

// Whether the screen differs from what the previous empty test saw; the
// copy is brought up to date either way.
bool screen_changed(const MachineState& m) {
    const bool same = seen.mode == m.mode && same_bytes(seen.video, m.video) &&
                      same_bytes(seen.palette, m.palette) && same_bytes(seen.text, m.text);
    if (same) return false;
    seen.mode = m.mode;
    seen.video = m.video;
    seen.palette = m.palette;
    seen.text = m.text;
    return true;
}

} // namespace

void note_happening() {
    happened = true;
}

bool empty_poll_may_idle() {
    // Both are looked at, so the screen copy is fresh for the next test.
    const bool changed = screen_changed(machine());
    const bool fresh = happened || changed;
    happened = false;
    return !fresh;
}

} // namespace vpc::detail
