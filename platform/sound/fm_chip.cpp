#include "platform/sound/fm_chip.h"

#include "platform/sound/fm_core_rest.h"

// The core is C; its header does not say so.
extern "C" {
#include <adplug/nukedopl.h>
#ifdef KITTY_OPL2_GENERATE
// The browser build's core steps the OPL2's own register bank alone.
void OPL2_Generate(opl3_chip* chip, Bit16s* out);
#endif
}

namespace vpc::sound {
namespace {

// The core stops after a second of chip samples with every operator faded
// out and no write: long enough that a pause between notes keeps it running.
constexpr std::int64_t rest_after_samples = chip_rate_hz;
// How often, in chip samples, the operators are looked at for the fade-out.
constexpr std::int64_t fade_check_samples = 64; // a power of two

} // namespace

FmChip::FmChip() : chip(std::make_unique<opl3_chip>()) {
    OPL3_Reset(chip.get(), chip_rate_hz);
}

FmChip::~FmChip() = default;

void FmChip::write(std::uint8_t reg, std::uint8_t value) {
    if (rest) {
        // What follows a wake-up is what it would have been had it run.
        core_run_through(*chip, rested);
        rested = 0;
    }
    faded_run = 0;
    rest = false;
    filter.write(reg, value,
                 [this](std::uint8_t r, std::uint8_t v) { OPL3_WriteReg(chip.get(), r, v); });
}

double FmChip::next_chip_sample() {
    double v = 0;
    if (!rest) {
#ifdef KITTY_OPL2_GENERATE
        Bit16s mono = 0;
        OPL2_Generate(chip.get(), &mono);
        v = mono;
#else
        Bit16s stereo[2];
        OPL3_Generate(chip.get(), stereo);
        v = stereo[0]; // both sides agree
#endif
        // Counted in chip samples from the last write alone, so the core
        // stops at the same sample whatever the block sizes.
        if (faded_run > 0 ||
            ((chip_samples & (fade_check_samples - 1)) == 0 && core_all_faded(*chip)))
            faded_run += 1;
        if (faded_run >= rest_after_samples) rest = true;
    } else {
        ++rested;
    }
    ++chip_samples;
    return v;
}

bool FmChip::render(std::span<std::int16_t> out) {
    if (out.empty()) return true;
    if (rest && resampler.silent()) {
        // Zeros in and zeros out until the next write: only the positions move.
        std::fill(out.begin(), out.end(), 0);
        const std::int64_t passed = resampler.skip_silence(out.size());
        rested += passed;
        chip_samples += passed;
        return true;
    }
    return resampler.render(out, [this] { return next_chip_sample(); });
}

} // namespace vpc::sound
