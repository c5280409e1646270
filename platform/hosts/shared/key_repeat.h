// The PC keyboard's typematic repeat of a held key, for every host that
// takes keys from a device that reports presses and releases.
#pragma once

#include <cstdint>
#include <optional>

namespace vpc::hosts {

// The PC keyboard repeats the key pressed last while it is held: first after
// the typematic delay, then at the typematic rate. Releasing it stops the
// repeat, even if an earlier key is still down.
class KeyRepeat {
  public:
    static constexpr std::int64_t delay_ns = 500'000'000;  // the PC's default 500 ms
    static constexpr std::int64_t period_ns = 100'000'000; // about 10 repeats a second

    // A key went down (its first press, already delivered) at now_ns.
    void press(std::uint8_t scan, std::int64_t now_ns);
    // A key came up.
    void release(std::uint8_t scan);
    // Forgets the held key (the window lost the focus).
    void clear() { held.reset(); }

    // The time of the next repeat, if a key is held.
    std::optional<std::int64_t> next_repeat_ns() const;
    // Takes one repeat that is due at now_ns: the scan code of the held key,
    // or 0 when none is due. Call until it gives 0; a late caller gets every
    // repeat it missed, as a key buffer fed by the keyboard would.
    std::uint8_t take_due(std::int64_t now_ns);

  private:
    struct Held {
        std::uint8_t scan;
        std::int64_t next_ns;
    };
    std::optional<Held> held;
};

} // namespace vpc::hosts
