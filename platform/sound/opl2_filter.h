// The OPL2 (YM3812) held inside an OPL3 core: only the first register bank
// is ever written, and the waveform registers act only while register 01h
// enables them. The filter keeps what was written to them and hands the core
// what an OPL2 would use.
#pragma once

#include <array>
#include <cstdint>

namespace vpc::sound {

class Opl2Filter {
  public:
    // Passes a write on to the core as write_core(reg, value) calls: one
    // for most registers, the whole waveform set when 01h switches them.
    template <class WriteCore>
    void write(std::uint8_t reg, std::uint8_t value, WriteCore&& write_core) {
        if (reg == test_reg) {
            const bool enabled = (value & waveform_enable_bit) != 0;
            write_core(reg, value);
            if (enabled != waveforms_enabled) {
                waveforms_enabled = enabled;
                for (std::size_t i = 0; i < waveforms.size(); ++i)
                    write_core(static_cast<std::uint8_t>(first_waveform_reg + i),
                               waveforms_enabled ? waveforms[i] : std::uint8_t{0});
            }
            return;
        }
        if (reg >= first_waveform_reg && reg <= last_waveform_reg) {
            // The chip keeps what was written; it takes effect once enabled.
            waveforms[reg - first_waveform_reg] = value;
            write_core(reg, waveforms_enabled ? value : std::uint8_t{0});
            return;
        }
        write_core(reg, value);
    }

  private:
    static constexpr std::uint8_t test_reg = 0x01;
    static constexpr std::uint8_t waveform_enable_bit = 0x20;
    static constexpr std::uint8_t first_waveform_reg = 0xE0, last_waveform_reg = 0xF5;
    std::array<std::uint8_t, last_waveform_reg - first_waveform_reg + 1> waveforms{};
    bool waveforms_enabled = false; // register 01h bit 5
};

} // namespace vpc::sound
