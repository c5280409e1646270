// The machine's sound: one renderer for both hosts. Events stamped with the
// machine time go in; 48000 Hz mono 16-bit samples come out, each event taking
// effect at its own sample. The output does not depend on how it is cut into
// blocks.
#pragma once

#include "platform/time_base.h"

#include <cstdint>
#include <memory>
#include <span>

namespace vpc::sound {

constexpr int rate_hz = 48000; // 1 ms is exactly 48 samples
using vpc::ns_per_second;
using vpc::pit_hz;

// The sample at which machine time t_ns falls (rounded down); whole seconds
// first, so no run the clock serves overflows.
constexpr std::int64_t sample_at(std::int64_t t_ns) {
    return t_ns / ns_per_second * rate_hz + t_ns % ns_per_second * rate_hz / ns_per_second;
}

// The FM chip's output is raised by this factor in the mix with the speaker
// (renderer.cpp says why).
constexpr double fm_gain = 2.6;

enum class EventKind : std::uint8_t {
    opl_write,    // reg = OPL register 0x00..0xFF, value = data byte
    speaker_tone, // reg = timer divisor (1..65535), value unused
    speaker_off,
};

struct Event {
    std::int64_t time_ns; // machine time at which the event takes effect
    EventKind kind;
    std::uint16_t reg;
    std::uint8_t value;
};

// Renders the machine's sound: the emulated OPL2 (when the machine has an FM
// card) mixed with the band-limited speaker square wave.
class Renderer {
  public:
    explicit Renderer(bool fm_card);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Queues an event; events must come in non-decreasing time order.
    void push(const Event& event);

    // Renders the next out.size() samples, applying queued events at their
    // samples. Events later than the end of the block stay queued.
    void render(std::span<std::int16_t> out);

    // Samples rendered so far (the sample index of the next one).
    std::int64_t samples_rendered() const;
    // Goes on from sample without rendering up to it (for a renderer that
    // takes over a stream late); queued events before it take effect there.
    void skip_to(std::int64_t sample);

    // True when nothing can sound until the next event: none is queued, the
    // FM chip (if any) is resting and the speaker is off and settled. A
    // player may then stop its device until an event comes.
    bool at_rest() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// The program side of the FM card: the index latch, the status register and
// the chip's two timers, modelled from the machine clock. The register writes
// themselves go to the renderer as events.
class OplPorts {
  public:
    // The register index written at base + 8.
    void write_index(std::uint8_t index);
    std::uint8_t index() const { return index_; }
    // A data byte written at base + 9 at machine time now_ns (timers see 02h, 03h, 04h).
    void write_data(std::uint8_t value, std::int64_t now_ns);
    // The status register read at base + 8 at machine time now_ns.
    std::uint8_t read_status(std::int64_t now_ns) const;
    // Brings every field into what a chip could hold at machine time now_ns
    // (each time from 0 to now plus a period), for a copy of ports another
    // program may have written.
    void keep_in_range(std::int64_t now_ns);

  private:
    // One of the chip's two 8-bit timers: it counts up from its preset in
    // steps of step_ns, overflows at 256 and reloads from the preset.
    struct Timer {
        std::uint8_t preset = 0;            // register 02h or 03h
        std::uint8_t running = 0;           // start bit in register 04h: 0 or 1
        std::int64_t first_overflow_ns = 0; // the next overflow after loading
        std::int64_t counted_from_ns = 0;   // overflows after this set the flag
    };
    // The flags with every overflow up to now_ns latched.
    std::uint8_t flags_at(std::int64_t now_ns) const;
    void latch(std::int64_t now_ns);

    std::uint8_t index_ = 0;
    std::uint8_t control = 0; // register 04h: masks and start bits
    std::uint8_t flags = 0;   // latched status bits (bit 6 timer 1, bit 5 timer 2)
    Timer timers[2];
};

} // namespace vpc::sound
