#include "platform/sound/fm_resampler.h"

#include "platform/sound/kaiser.h"

#include <algorithm>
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

double kernel_at(const std::vector<double>& table, double x, int half_width) {
    double pos = (x + half_width) * kernel_steps;
    if (pos <= 0 || pos >= static_cast<double>(table.size() - 1)) return 0;
    auto i = static_cast<std::size_t>(pos);
    double f = pos - static_cast<double>(i);
    return table[i] + (table[i + 1] - table[i]) * f;
}

} // namespace

std::int16_t FmResampler::interpolate() const {
    static const std::vector<double> kernel = make_kernel_table(half_width);
    constexpr std::size_t mask = history_size - 1;
    double frac = static_cast<double>(phase) / rate_hz;
    double sum = 0, weight = 0;
    for (int k = 1 - half_width; k <= half_width; ++k) {
        double w = kernel_at(kernel, frac - k, half_width);
        sum += w * history[static_cast<std::size_t>(at + k) & mask];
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
