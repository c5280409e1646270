// Inside the platform: the machine's settings, environment variables read
// once, when the first program powers the machine on. The programs it starts
// take the machine as it is and read none of them. The README's table of
// settings is their user's documentation.
#pragma once

#include "platform/machine_state.h"

#include <cstdint>
#include <string>

namespace vpc {

struct Settings {
    HostKind host = HostKind::window; // VPC_HOST: headless or window (the default)
    bool has_script = false;          // VPC_SCRIPT: a timeline of keys, pauses and shots
    std::string script;
    std::string shot_path;          // VPC_SHOT: the screen as the program ends ("": none)
    std::string wav_path;           // VPC_WAV: headless, everything sounded ("": none)
    std::int64_t epoch_seconds = 0; // VPC_EPOCH: the calendar at start (default: now)
    std::int64_t limit_ms = 0;      // VPC_LIMIT_MS: 0 none (headless default: an hour)
    bool fm = true;                 // VPC_FM=none: a machine without an FM card
};

// Every setting's variable starts with this; a program that starts another
// on a fresh machine clears them all.
constexpr const char* setting_prefix = "VPC_";

// How a started program finds the machine of its parent (not a setting: the
// machine sets it for its children).
constexpr const char* machine_fd_variable = "VPC_MACHINE_FD";

// Reads and checks the settings; a bad one ends the program with a line on
// standard error and code 2.
Settings read_settings();

} // namespace vpc
