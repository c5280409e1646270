// What the FM driver needs of the machine: the card's two ports and the user
// timer tick.
#pragma once

#include "platform/vpc.h"

#include <cstdint>

// Writes value into chip register reg through the index and data ports.
void fm_write(std::uint8_t reg, std::uint8_t value);
// Reads the chip's status register.
std::uint8_t fm_status();

// Holds the user timer tick for the driver while it lives: the program's
// tick routine is swapped out for one that only counts the ticks in
// driver_ticks, and put back at the end, so the program's count stands still.
class FmTickHold {
  public:
    FmTickHold();
    ~FmTickHold();
    FmTickHold(const FmTickHold&) = delete;
    FmTickHold& operator=(const FmTickHold&) = delete;
    // Ticks that came while held.
    static std::uint32_t ticks();

  private:
    vpc::TickHandler saved;
};
