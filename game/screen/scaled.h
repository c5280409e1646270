// Magnified drawing with the music service routine passed in, so that the
// number of service calls can be observed.
#pragma once

#include "game/shared.h"

#include <cstdint>

using ServiceRoutine = void (*)();

// draw_scaled with service as the routine called once per source pixel.
void draw_scaled_serviced(std::int16_t x, std::int16_t y, std::int16_t k, const Tile& picture,
                          std::int16_t service_music, ServiceRoutine service);
