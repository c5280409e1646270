// The headless machine inside a fuzzer's process, powered on once from its
// initialiser, with no time limit (the fuzzer makes billions of machine
// calls) and none of the caller's settings that would steer it. The machine
// puts its console in place of standard output and error; the fuzzer's own
// reports go to the terminal as before.
#pragma once

#include "platform/vpc.h"

#include <unistd.h>

#include <cstdlib>
#include <initializer_list>

namespace fuzz {

inline void power_on_headless(std::initializer_list<const char*> also_unset = {}) {
    setenv("VPC_HOST", "headless", 1);
    setenv("VPC_LIMIT_MS", "0", 1);
    for (const char* name : {"VPC_MACHINE_FD", "VPC_SCRIPT", "VPC_SHOT", "VPC_WAV"}) unsetenv(name);
    for (const char* name : also_unset) unsetenv(name);
    const int out = dup(STDOUT_FILENO), err = dup(STDERR_FILENO);
    vpc::power_on();
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    close(out);
    close(err);
}

} // namespace fuzz
