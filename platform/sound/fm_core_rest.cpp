#include "platform/sound/fm_core_rest.h"

// The core is C; its header does not say so.
extern "C" {
#include <adplug/nukedopl.h>
}

#include <array>

namespace vpc::sound {
namespace {

constexpr Bit16s fully_faded = 0x1FF; // the envelope's greatest attenuation
// The core's free-running state, which a resting chip must still move on:
// its sample counter (16 bits), the tremolo step every 64 samples through
// 210 positions, the vibrato step every 1024 samples through 8, and the
// noise generator, a 23-bit shift register of period 2^23 - 1.
constexpr std::int64_t tremolo_step_samples = 64, tremolo_positions = 210;
constexpr std::int64_t tremolo_half = tremolo_positions / 2;
constexpr std::int64_t vibrato_step_samples = 1024, vibrato_positions = 8;
constexpr std::int64_t noise_period = (1 << 23) - 1;

// The noise register is linear over GF(2): k steps of it are a 23x23 bit
// matrix, kept as its columns (the image of each single bit). The powers
// 2^i of the one-step matrix let a wake-up move it on in 23 products
// instead of up to 2^23 steps.
constexpr int noise_bits = 23;
using NoiseMatrix = std::array<std::uint32_t, noise_bits>;

std::uint32_t noise_step(std::uint32_t x) {
    if (x & 1) x ^= 0x800302; // the register's feedback taps
    return x >> 1;
}

std::uint32_t times(const NoiseMatrix& m, std::uint32_t x) {
    std::uint32_t r = 0;
    for (int j = 0; j < noise_bits; ++j)
        if ((x >> j) & 1) r ^= m[static_cast<std::size_t>(j)];
    return r;
}

std::array<NoiseMatrix, noise_bits> make_noise_powers() {
    std::array<NoiseMatrix, noise_bits> powers{};
    for (int j = 0; j < noise_bits; ++j)
        powers[0][static_cast<std::size_t>(j)] = noise_step(1u << j);
    for (std::size_t i = 1; i < powers.size(); ++i)
        for (std::size_t j = 0; j < static_cast<std::size_t>(noise_bits); ++j)
            powers[i][j] = times(powers[i - 1], powers[i - 1][j]);
    return powers;
}

// The noise register moved on by `steps` (below 2^23).
std::uint32_t noise_after(std::uint32_t x, std::int64_t steps) {
    static const std::array<NoiseMatrix, noise_bits> powers = make_noise_powers();
    for (std::size_t i = 0; i < powers.size(); ++i)
        if ((steps >> i) & 1) x = times(powers[i], x);
    return x;
}

} // namespace

bool core_all_faded(const opl3_chip& chip) {
    for (const opl3_slot& slot : chip.slot)
        if (slot.key != 0 || slot.eg_rout != fully_faded) return false;
    return true;
}

void core_run_through(opl3_chip& c, std::int64_t samples) {
    const std::int64_t t = c.timer;
    const std::int64_t tremolo_steps =
        (t + samples) / tremolo_step_samples - t / tremolo_step_samples;
    const std::int64_t vibrato_steps =
        (t + samples) / vibrato_step_samples - t / vibrato_step_samples;
    c.timer = static_cast<Bit16u>((t + samples) & 0xFFFF);
    c.tremolopos = static_cast<Bit8u>((c.tremolopos + tremolo_steps) % tremolo_positions);
    c.tremolo = static_cast<Bit8u>(
        (c.tremolopos < tremolo_half ? c.tremolopos : tremolo_positions - c.tremolopos) >>
        c.tremoloshift);
    c.vibpos = static_cast<Bit8u>((c.vibpos + vibrato_steps) % vibrato_positions);
    c.noise = noise_after(c.noise, samples % noise_period);
}

} // namespace vpc::sound
