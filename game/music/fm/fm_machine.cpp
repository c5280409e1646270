// The driver's way to the card and the timer tick.
#include "game/music/fm/fm_machine.h"

#include "game/music/fm/fm.h"

namespace {

constexpr std::uint16_t index_offset = 8; // register index on write, status on read
constexpr std::uint16_t data_offset = 9;

std::uint32_t driver_ticks = 0;

void count_driver_tick() {
    ++driver_ticks;
}

} // namespace

void fm_write(std::uint8_t reg, std::uint8_t value) {
    vpc::port_out(static_cast<std::uint16_t>(fm_base_port + index_offset), reg);
    vpc::port_out(static_cast<std::uint16_t>(fm_base_port + data_offset), value);
}

std::uint8_t fm_status() {
    return vpc::port_in(static_cast<std::uint16_t>(fm_base_port + index_offset));
}

FmTickHold::FmTickHold() : saved(vpc::get_tick_handler()) {
    driver_ticks = 0;
    vpc::set_tick_handler(count_driver_tick);
}

FmTickHold::~FmTickHold() {
    vpc::set_tick_handler(saved);
}

std::uint32_t FmTickHold::ticks() {
    return driver_ticks;
}
