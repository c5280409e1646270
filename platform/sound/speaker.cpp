#include "platform/sound/speaker.h"

#include "platform/sound/kaiser.h"
#include "platform/sound/sound.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vpc::sound {
namespace {

constexpr int table_steps_per_sample = 512; // resolution of the step table
constexpr int table_size = 2 * step_half_width * table_steps_per_sample + 1;
constexpr double cutoff = 0.45;     // of the sample rate: passes up to 21.6 kHz
constexpr double kaiser_beta = 8.0; // about 80 dB of stop band
// One-pole DC blocker: pole at 0.998 puts the corner near 15 Hz, below the
// lowest tone the timer makes (18.2 Hz), so start and stop settle without a
// thump and the tone's shape is kept.
constexpr double dc_pole = 0.998;
constexpr double settled_level = 1e-12; // far below one output step (1 / amplitude)

// The integral of a Kaiser-windowed sinc from -half_width to x, tabulated
// over [-half_width, half_width] and normalised to end at exactly 1.
std::vector<double> make_step_table() {
    std::vector<double> impulse(table_size);
    for (int i = 0; i < table_size; ++i) {
        double x = static_cast<double>(i) / table_steps_per_sample - step_half_width;
        impulse[i] = kaiser_sinc(x, step_half_width, cutoff, kaiser_beta);
    }
    std::vector<double> table(table_size);
    double sum = 0;
    for (int i = 1; i < table_size; ++i) {
        sum += (impulse[i - 1] + impulse[i]) / 2;
        table[i] = sum;
    }
    for (double& v : table) v /= sum;
    return table;
}

const std::vector<double>& step_table() {
    static const std::vector<double> table = make_step_table();
    return table;
}

// The band-limited unit step at x samples from its centre.
double step_at(double x) {
    double pos = (x + step_half_width) * table_steps_per_sample;
    if (pos <= 0) return 0;
    if (pos >= table_size - 1) return 1;
    auto i = static_cast<int>(pos);
    double f = pos - i;
    const auto& t = step_table();
    return t[i] + (t[i + 1] - t[i]) * f;
}

bool before(SampleTime a, SampleTime b) {
    return a.whole < b.whole || (a.whole == b.whole && a.frac < b.frac);
}

} // namespace

SampleTime sample_time_of(std::int64_t t_ns) {
    // Whole seconds apart, so no run the clock serves overflows.
    const std::int64_t t = std::max<std::int64_t>(t_ns, 0);
    const std::int64_t scaled = t % ns_per_second * rate_hz; // the second's part, in 1e-9 samples
    return {t / ns_per_second * rate_hz + scaled / ns_per_second,
            static_cast<double>(scaled % ns_per_second) / ns_per_second};
}

Speaker::Speaker() {
    step_table();
}

SampleTime Speaker::edge_time() const {
    double rel = origin.frac + static_cast<double>(next_edge) * half_period_samples;
    double whole = std::floor(rel);
    return {origin.whole + static_cast<std::int64_t>(whole), rel - whole};
}

void Speaker::edges_before(SampleTime t) {
    while (edges) {
        SampleTime e = edge_time();
        if (!before(e, t)) return;
        step(e, -wave);
        ++next_edge;
    }
}

void Speaker::step(SampleTime t, double to) {
    double delta = to - wave;
    wave = to;
    if (delta == 0) return;
    level += delta;
    // Sample t.whole + j sits at j - frac from the edge, which the kernel
    // sees step_delay_samples later.
    for (int j = 0; j <= 2 * step_half_width; ++j) {
        double x = j - t.frac - step_delay_samples;
        pending[(t.whole + j) & (ring_size - 1)] += delta * (step_at(x) - 1);
    }
    pending_end = std::max(pending_end, t.whole + 2 * step_half_width + 1);
}

void Speaker::tone(SampleTime t, std::uint16_t new_divisor) {
    if (new_divisor == 0) {
        off(t);
        return;
    }
    if (new_divisor == divisor) return; // the same tone goes on unbroken
    edges_before(t);
    divisor = new_divisor;
    half_period_samples = static_cast<double>(divisor) * rate_hz / (2.0 * pit_hz);
    origin = t;
    next_edge = 1;
    // Above half the sample rate every harmonic is out of band: what is left
    // of the wave is its mean, silence.
    edges = half_period_samples >= 1;
    if (!edges)
        step(t, 0);
    else if (wave == 0)
        step(t, 1);
}

void Speaker::off(SampleTime t) {
    edges_before(t);
    edges = false;
    divisor = 0;
    step(t, 0);
}

bool Speaker::render(std::int64_t first_sample, std::span<float> out) {
    // Silent and settled: no edges to come, no step still ringing, and the
    // DC blocker at rest on the level, so each sample would come out an
    // exact zero and leave the state as it is.
    if (settled(first_sample)) {
        std::fill(out.begin(), out.end(), 0.0f);
        return true;
    }
    bool all_zero = true;
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::int64_t n = first_sample + static_cast<std::int64_t>(i);
        edges_before({n + 1, 0});
        double& p = pending[n & (ring_size - 1)];
        double x = level + p;
        p = 0;
        dc_out = x - dc_in + dc_pole * dc_out;
        if (std::abs(dc_out) < settled_level) dc_out = 0; // no long crawl through denormals
        dc_in = x;
        out[i] = static_cast<float>(dc_out);
        all_zero = all_zero && out[i] == 0;
    }
    return all_zero;
}

} // namespace vpc::sound
