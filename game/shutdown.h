// The game's one exit path after start-up.
#pragma once

#include <cstdint>

// Undoes the start-up in its fixed order and ends the program with code;
// a non-zero code first waits for a key so that the message stays readable.
[[noreturn]] void shutdown(std::int16_t code);
