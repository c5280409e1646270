// The window's keyboard: which PC key a window key is. Pure logic, so it is
// tested without a window (the repeat of a held key is hosts/shared/key_repeat.h).
#pragma once

#include <cstdint>

namespace vpc::window {

// The set-1 scan code of the PC key at SDL scancode sdl_scancode (a US
// keyboard; keypad keys give the codes they have with Num Lock off, so the
// keypad arrows are the arrows); 0 for keys the PC keyboard lacks.
std::uint8_t pc_scan_code(int sdl_scancode);

} // namespace vpc::window
