// For tests: a record of the sound events that this process puts in the
// machine's queue (FM register writes and speaker changes), in order and with
// their machine time, so that a test sees what the program told the devices.
#pragma once

#include "platform/sound/sound.h"

#include <vector>

namespace vpc::capture {

// Starts a new record; what was queued before is not in it.
void start();
// The events recorded since start.
const std::vector<sound::Event>& events();
// Ends the record and gives it.
std::vector<sound::Event> stop();

} // namespace vpc::capture
