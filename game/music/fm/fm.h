// The FM music driver: an OPL2 played with MIDI channel voice messages.
#pragma once

#include <array>
#include <cstdint>
#include <span>

// One FM instrument as the driver loads it into a voice: the register bytes
// of its two operators, the modulator's before the carrier's, then the
// voice's feedback and connection.
struct Instrument {
    // 20h: tremolo (7), vibrato (6), sustained envelope (5), key-scale rate (4), multiple (3-0)
    std::uint8_t modulator_character, carrier_character;
    // 40h: key-scale level (7-6), total level (5-0, steps of 0.75 dB of attenuation);
    // the carrier's is scaled by the velocity at every note on
    std::uint8_t modulator_level, carrier_level;
    std::uint8_t modulator_attack_decay, carrier_attack_decay;       // 60h: rates (7-4), (3-0)
    std::uint8_t modulator_sustain_release, carrier_sustain_release; // 80h: level (7-4), rate (3-0)
    std::uint8_t modulator_waveform, carrier_waveform;               // E0h (1-0)
    std::uint8_t feedback_connection;     // C0h: feedback (3-1), additive (0)
    std::array<std::uint8_t, 5> reserved; // not loaded
};
static_assert(sizeof(Instrument) == 16, "an instrument record is 16 bytes");

// The card's I/O base; the chip is at base + 8 (index/status) and base + 9 (data).
extern std::uint16_t fm_base_port;

// Bit 2 set when the chip passes the timer test.
std::uint16_t fm_detect();
std::uint16_t fm_init();
// Points the driver at a table of instruments, which must stay in place; a
// program number beyond the table's records wraps onto them.
std::uint16_t fm_set_instruments(std::span<const Instrument> table);
std::uint16_t fm_reset();
std::uint16_t fm_note_on(std::uint8_t channel, std::uint8_t note, std::uint8_t velocity);
std::uint16_t fm_note_off(std::uint8_t channel, std::uint8_t note, std::uint8_t velocity);
std::uint16_t fm_program_change(std::uint8_t channel, std::uint8_t program);
