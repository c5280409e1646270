// The machine's sound events as they travel from the program's module to the
// audio worklet's renderer module: the bytes of sound::Event, copied as they
// lie in memory. Both modules are built by the same compiler for the same
// 32-bit WebAssembly, and these checks keep the layout the worklet's copy
// relies on.
#pragma once

#include "platform/sound/sound.h"

#include <cstddef>

namespace vpc::web {

// The most events one hand-over carries; more go in further hand-overs.
constexpr int events_per_post = 1024;

static_assert(sizeof(sound::Event) == 16);
static_assert(offsetof(sound::Event, time_ns) == 0);
static_assert(offsetof(sound::Event, kind) == 8);
static_assert(offsetof(sound::Event, reg) == 10);
static_assert(offsetof(sound::Event, value) == 12);

} // namespace vpc::web
