// The program's one random generator: a linear congruential generator whose
// upper bits give 15-bit values, seeded once at start-up.
#include "game/shared.h"

namespace {

std::uint32_t random_state = 1;

constexpr std::uint32_t lcg_multiplier = 1103515245; // the classic C library pair
constexpr std::uint32_t lcg_increment = 12345;

} // namespace

void seed_random(std::uint32_t seed) {
    random_state = seed;
}

std::int16_t random_value() {
    random_state = random_state * lcg_multiplier + lcg_increment;
    // The low bits of an LCG repeat quickly; bits 16..30 do not.
    return static_cast<std::int16_t>((random_state >> 16) & 0x7FFF);
}
