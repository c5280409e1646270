// The BIOS keyboard: the US layout's key words and the 15-key buffer.
#include "platform/machine.h"
#include "platform/vpc.h"

#include <array>

namespace vpc {
namespace {

// Character codes of the main keys by set-1 scan code: unshifted, shifted.
// Zero means the key gives no character (its key word is scan << 8).
struct KeyChars {
    char plain, shifted;
};
constexpr std::array<KeyChars, 0x54> us_layout = [] {
    std::array<KeyChars, 0x54> t{};
    auto row = [&t](std::uint8_t first, const char* plain, const char* shifted) {
        for (int i = 0; plain[i]; ++i) t[first + i] = {plain[i], shifted[i]};
    };
    t[0x01] = {0x1B, 0x1B}; // Esc
    row(0x02, "1234567890-=", "!@#$%^&*()_+");
    t[0x0E] = {0x08, 0x08}; // Backspace
    t[0x0F] = {0x09, 0};    // Tab; shift+Tab gives 0F00h
    row(0x10, "qwertyuiop[]", "QWERTYUIOP{}");
    t[0x1C] = {0x0D, 0x0D}; // Enter
    row(0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~");
    row(0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?");
    t[0x37] = {'*', '*'}; // keypad
    t[0x39] = {' ', ' '};
    t[0x4A] = {'-', '-'}; // keypad
    t[0x4E] = {'+', '+'}; // keypad
    return t;
}();

constexpr std::uint8_t scan_f1 = 0x3B, scan_f10 = 0x44;

// The ring's indices live in memory that any program of the machine can
// write: each is reduced to the ring before use.
std::uint32_t slot(std::uint32_t index) {
    return index % key_ring_slots;
}

bool ring_empty(const MachineState& m) {
    return slot(m.key_head.load()) == slot(m.key_tail.load());
}
constexpr std::uint8_t shifted_f1 = 0x54; // shift+F1..F10 report 54h..5Dh

bool is_letter(char c) {
    return c >= 'a' && c <= 'z';
}

} // namespace

std::uint16_t key_word_for(std::uint8_t scan, bool shift, bool caps_lock) {
    if (scan >= scan_f1 && scan <= scan_f10)
        return static_cast<std::uint16_t>((shift ? scan - scan_f1 + shifted_f1 : scan) << 8);
    switch (scan) {
    case 0x47:
    case 0x48:
    case 0x49:
    case 0x4B:
    case 0x4D: // Home, arrows, PgUp
    case 0x4F:
    case 0x50:
    case 0x51:
    case 0x52:
    case 0x53: // End, PgDn, Ins, Del
        return static_cast<std::uint16_t>(scan << 8);
    default:
        break;
    }
    if (scan >= us_layout.size()) return 0;
    KeyChars k = us_layout[scan];
    if (!k.plain) return 0;
    bool upper = shift;
    if (caps_lock && is_letter(k.plain)) upper = !upper; // caps lock only turns letters
    char c = upper ? k.shifted : k.plain;
    return static_cast<std::uint16_t>(scan << 8 | static_cast<std::uint8_t>(c));
}

void push_key(MachineState& machine, std::uint16_t key_word) {
    std::uint32_t tail = slot(machine.key_tail.load());
    std::uint32_t next = slot(tail + 1);
    if (next == slot(machine.key_head.load())) return; // full: the BIOS drops the key
    machine.keys[tail] = key_word;
    machine.key_tail.store(next); // the key is in its slot before the reader can see it
}

bool key_waiting() {
    detail::machine_call();
    MachineState& m = detail::machine();
    if (!ring_empty(m)) return true;
    // Nothing typed and nothing new since the last look: nothing can change
    // before the next event, so idle to it.
    if (!detail::empty_poll_may_idle()) return false;
    detail::idle_until(detail::next_event_ns());
    return !ring_empty(m);
}

std::uint16_t read_key() {
    detail::machine_call();
    MachineState& m = detail::machine();
    for (;;) {
        // The head is read once: the key taken is the one in the slot looked at.
        const std::uint32_t head = slot(m.key_head.load());
        if (head != slot(m.key_tail.load())) {
            const std::uint16_t word = m.keys[head];
            m.key_head.store(slot(head + 1));
            detail::note_happening();
            return word;
        }
        detail::idle_until(detail::next_event_ns());
    }
}

} // namespace vpc

namespace vpc::detail {

std::uint16_t key_word_for_name(std::string_view name) {
    struct Named {
        std::string_view name;
        std::uint8_t scan;
    };
    static constexpr std::array<Named, 9> names{{{"Enter", 0x1C},
                                                 {"Esc", 0x01},
                                                 {"Space", 0x39},
                                                 {"Up", 0x48},
                                                 {"Down", 0x50},
                                                 {"Left", 0x4B},
                                                 {"Right", 0x4D},
                                                 {"Backspace", 0x0E},
                                                 {"Tab", 0x0F}}};
    for (const Named& n : names)
        if (n.name == name) return key_word_for(n.scan, false, false);
    if (name.size() >= 2 && name[0] == 'F') {
        int number = 0;
        for (char c : name.substr(1)) {
            if (c < '0' || c > '9') return 0;
            number = number * 10 + (c - '0');
        }
        if (number >= 1 && number <= 10) return key_word_for(scan_f1 + number - 1, false, false);
        return 0;
    }
    if (name.size() != 1) return 0;
    // One printable character: the key (and shift state) that types it.
    for (std::uint8_t scan = 1; scan < us_layout.size(); ++scan)
        for (bool shift : {false, true}) {
            std::uint16_t word = key_word_for(scan, shift, false);
            if (word && static_cast<char>(word & 0xFF) == name[0] && name[0] > ' ') return word;
        }
    return 0;
}

} // namespace vpc::detail
