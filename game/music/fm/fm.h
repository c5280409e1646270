// The FM music driver: an OPL2 played with MIDI channel voice messages.
#pragma once

#include <cstdint>
#include <span>

// The card's I/O base; the chip is at base + 8 (index/status) and base + 9 (data).
extern std::uint16_t fm_base_port;

// Bit 2 set when the chip passes the timer test.
std::uint16_t fm_detect();
std::uint16_t fm_init();
// Points the driver at a table of 16-byte instrument records; a program
// number beyond the table's records wraps onto them.
std::uint16_t fm_set_instruments(std::span<const std::uint8_t> table);
std::uint16_t fm_reset();
std::uint16_t fm_note_on(std::uint8_t channel, std::uint8_t note, std::uint8_t velocity);
std::uint16_t fm_note_off(std::uint8_t channel, std::uint8_t note, std::uint8_t velocity);
std::uint16_t fm_program_change(std::uint8_t channel, std::uint8_t program);
