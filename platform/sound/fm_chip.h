// The emulated OPL2 (YM3812): an OPL3 emulator core held to what the OPL2
// does (opl2_filter.h), brought to rate_hz (fm_resampler.h), and stopped
// while it can make no sound (fm_core_rest.h). Writes reach the core at once
// (not through its write queue), so each lands at its own sample.
#pragma once

#include "platform/sound/fm_resampler.h"
#include "platform/sound/opl2_filter.h"

#include <cstdint>
#include <memory>
#include <span>

struct _opl3_chip;

namespace vpc::sound {

class FmChip {
  public:
    FmChip();
    ~FmChip();
    FmChip(const FmChip&) = delete;
    FmChip& operator=(const FmChip&) = delete;

    void write(std::uint8_t reg, std::uint8_t value);
    // Renders the next out.size() samples at rate_hz; true when every one
    // of them is zero.
    bool render(std::span<std::int16_t> out);

    // True while the core is stopped: every operator had been keyed off and
    // fully faded for a long stretch with no register write since, so it
    // stands for zeros until the next write wakes it.
    bool resting() const { return rest; }

  private:
    double next_chip_sample();

    std::unique_ptr<_opl3_chip> chip;
    Opl2Filter filter;
    FmResampler resampler;
    std::int64_t chip_samples = 0; // chip samples made so far, run or rested
    // Resting: chip samples since the last write, counted while every
    // operator is faded out; once it passes rest_after_samples the core stops.
    std::int64_t faded_run = 0;
    bool rest = false;
    std::int64_t rested = 0; // chip samples the core has not run while resting
};

} // namespace vpc::sound
