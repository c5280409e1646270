// The typematic repeat.
#include "platform/hosts/shared/key_repeat.h"

namespace vpc::hosts {

void KeyRepeat::press(std::uint8_t scan, std::int64_t now_ns) {
    held = Held{scan, now_ns + delay_ns};
}

void KeyRepeat::release(std::uint8_t scan) {
    // The release of an earlier key leaves the newer one repeating.
    if (held && held->scan == scan) held.reset();
}

std::optional<std::int64_t> KeyRepeat::next_repeat_ns() const {
    if (!held) return std::nullopt;
    return held->next_ns;
}

std::uint8_t KeyRepeat::take_due(std::int64_t now_ns) {
    if (!held || now_ns < held->next_ns) return 0;
    // Steps from the due time, not from now_ns: a key pressed at 0 and first asked about at 700 ms
    // still gives its repeats for 500, 600 and 700.
    held->next_ns += period_ns;
    return held->scan;
}

} // namespace vpc::hosts
