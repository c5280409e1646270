// The FM chip's rate conversion: the chip's own 49716 Hz brought to rate_hz
// by windowed-sinc interpolation at an exact rational step, so the pitch is
// true to the F-number and nothing above 21.6 kHz folds back. Chip samples
// are taken only as far as the kernel needs for the output reached so far,
// so a register write between blocks lands at the same chip sample whatever
// the block sizes.
#pragma once

#include "platform/sound/sound.h"

#include <array>
#include <cstdint>
#include <span>

namespace vpc::sound {

constexpr int chip_rate_hz = 49716; // the chip's 14.31818 MHz clock / 288

class FmResampler {
  public:
    // Builds the shared kernel table now rather than at the first sample,
    // which is rendered in the sound thread.
    FmResampler();

    // Fills out, taking each chip sample the kernel needs from next_chip()
    // (a double); true when every output sample is zero.
    template <class NextChip> bool render(std::span<std::int16_t> out, NextChip&& next_chip) {
        bool all_zero = true;
        for (std::int16_t& sample : out) {
            while (generated <= at + half_width) push(next_chip());
            sample =
                zero_run >= history_size ? std::int16_t{0} : interpolate(); // every tap sees zero
            all_zero = all_zero && sample == 0;
            for (phase += chip_rate_hz; phase >= rate_hz; phase -= rate_hz) ++at;
        }
        return all_zero;
    }

    // Whether every chip sample in the kernel's reach is zero.
    bool silent() const { return zero_run >= history_size; }
    // While silent and every chip sample to come is zero: out_samples zero
    // samples, the positions moved exactly as render would move them.
    // Returns the chip samples passed over.
    std::int64_t skip_silence(std::size_t out_samples);

    static constexpr int half_width = 8; // chip samples either side

  private:
    std::int16_t interpolate() const;
    void push(double v) {
        history[static_cast<std::size_t>(generated) & (history_size - 1)] = v;
        zero_run = v == 0 ? zero_run + 1 : 0;
        ++generated;
    }

    // The next output sample sits at chip sample `at` plus phase / rate_hz;
    // the last history_size chip samples are kept.
    static constexpr int history_size = 2 * half_width; // a power of two
    std::array<double, history_size> history{};
    std::int64_t at = 0;
    std::int64_t generated = 0; // chip samples taken so far
    int phase = 0;
    // Chip samples in a row that were zero: the kernel's whole span of
    // zeros gives a zero output without the sums.
    std::int64_t zero_run = 0;
};

} // namespace vpc::sound
