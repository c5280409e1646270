// The PC speaker: a square wave from the interval timer, band-limited by
// placing an integrated windowed-sinc step at the exact time of every edge.
// The kernel is centred step_delay_samples after each edge, so an edge only
// touches samples at or after its own: the output never needs events that
// have not yet come, and rendering in blocks of any size gives the same
// result.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace vpc::sound {

// A moment in samples: a whole sample index and the fraction [0, 1) after it.
struct SampleTime {
    std::int64_t whole;
    double frac;
};

// The exact sample time of machine time t_ns (48 samples per millisecond).
SampleTime sample_time_of(std::int64_t t_ns);

constexpr int step_half_width = 16; // kernel half-width in samples
constexpr int step_delay_samples = step_half_width;

class Speaker {
  public:
    // Builds the shared step table now, on the thread that makes the
    // speaker, rather than at the first tone inside the sound thread (where
    // building it takes the time of several sound blocks).
    Speaker();

    // Starts a tone of pit_hz / divisor Hz at t, or changes the running one
    // (the wave keeps its current level and the new period starts at t).
    void tone(SampleTime t, std::uint16_t divisor);
    void off(SampleTime t);

    // Renders samples first_sample .. first_sample + out.size() - 1 as levels
    // in -1..1 (before the amplitude); true when every one of them is zero.
    bool render(std::int64_t first_sample, std::span<float> out);
    // True when every sample from next_sample on is zero until the next
    // tone: no edges to come, no step still ringing, the DC blocker at rest.
    bool settled(std::int64_t next_sample) const {
        return !edges && next_sample >= pending_end && dc_out == 0 && dc_in == level;
    }

  private:
    void edges_before(SampleTime t);    // the tone's edges earlier than t
    void step(SampleTime t, double to); // a band-limited step to level `to`
    SampleTime edge_time() const;       // time of the tone's next edge

    static constexpr int ring_size = 64;     // > 2 * step_half_width + 1, a power of two
    std::array<double, ring_size> pending{}; // corrections to level, by sample
    double level = 0;                        // where the output settles once every step is done
    double wave = 0;                         // the ideal wave's level now: -1, 0 or +1
    bool edges = false;                      // a tone is sounding with edges to place
    SampleTime origin{0, 0};
    double half_period_samples = 0;
    std::int64_t next_edge = 1;   // edge k is at origin + k * half_period_samples
    std::uint16_t divisor = 0;    // 0: off
    double dc_in = 0, dc_out = 0; // the DC blocker's memory
    std::int64_t pending_end = 0; // one past the last sample with a correction
};

} // namespace vpc::sound
