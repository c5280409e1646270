#include "platform/sound/fm_resampler.h"

#include "platform/sound/kaiser.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace vpc::sound {
namespace {

// The interpolating low pass, in cycles per chip sample: 21.6 kHz, inside
// the output's 24 kHz, with the Kaiser window's 80 dB of stop band.
constexpr double resample_cutoff = 21600.0 / chip_rate_hz;
constexpr double resample_beta = 8.0;
constexpr int kernel_steps = 256; // table entries per chip sample

// The kernel tabulated over [-half_width, half_width].
std::vector<double> make_kernel_table(int half_width) {
    std::vector<double> t(static_cast<std::size_t>(2 * half_width * kernel_steps + 2));
    for (std::size_t i = 0; i < t.size(); ++i) {
        double x = static_cast<double>(i) / kernel_steps - half_width;
        t[i] = kaiser_sinc(x, half_width, resample_cutoff, resample_beta);
    }
    return t;
}

// The kernel's taps for an output that falls `r / kernel_steps` of a chip
// sample past chip sample `at`: row r holds the kernel at r / kernel_steps - k
// for k = 1 - half_width .. half_width, so the taps of any phase are a blend
// of two neighbouring rows read in order (32 KiB, which stays in the cache
// between the sound device's blocks).
constexpr int taps = 2 * FmResampler::half_width;
using TapRows = std::vector<std::array<double, taps>>;

TapRows make_tap_rows() {
    const std::vector<double> kernel = make_kernel_table(FmResampler::half_width);
    TapRows rows(kernel_steps + 1);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (int k = 1 - FmResampler::half_width; k <= FmResampler::half_width; ++k)
            rows[r][static_cast<std::size_t>(k + FmResampler::half_width - 1)] =
                kernel[r + static_cast<std::size_t>((FmResampler::half_width - k) * kernel_steps)];
    return rows;
}

const TapRows& tap_rows() {
    static const TapRows rows = make_tap_rows();
    return rows;
}

} // namespace

FmResampler::FmResampler() {
    tap_rows();
}

std::int16_t FmResampler::interpolate() const {
    const TapRows& rows = tap_rows();
    constexpr std::size_t mask = history_size - 1;
    const double pos = static_cast<double>(phase) / rate_hz * kernel_steps;
    const auto r = static_cast<std::size_t>(pos);
    const double f = pos - static_cast<double>(r);
    const std::array<double, taps>& a = rows[r];
    const std::array<double, taps>& b = rows[r + 1];
    double sum = 0, weight = 0;
    for (std::size_t j = 0; j < taps; ++j) {
        const double w = a[j] + (b[j] - a[j]) * f;
        sum +=
            w * history[static_cast<std::size_t>(at + 1 - half_width + static_cast<int>(j)) & mask];
        weight += w;
    }
    // Dividing by the weights keeps a constant level exact at every phase.
    double v = std::nearbyint(sum / weight);
    v = std::clamp(v, double{std::numeric_limits<std::int16_t>::min()},
                   double{std::numeric_limits<std::int16_t>::max()});
    return static_cast<std::int16_t>(v);
}

std::int64_t FmResampler::skip_silence(std::size_t out_samples) {
    if (out_samples == 0) return 0;
    std::int64_t steps = phase + static_cast<std::int64_t>(out_samples - 1) * chip_rate_hz;
    const std::int64_t last_at = at + steps / rate_hz;
    const std::int64_t last_generated = std::max(generated, last_at + half_width + 1);
    const std::int64_t passed = last_generated - generated;
    zero_run += passed;
    generated = last_generated;
    steps += chip_rate_hz;
    at += steps / rate_hz;
    phase = static_cast<int>(steps % rate_hz);
    return passed;
}

} // namespace vpc::sound
