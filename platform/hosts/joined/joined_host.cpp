// The host of a program started by a program in a window: it only writes the
// shared machine, so it needs no window library of its own.
#include "platform/host.h"
#include "platform/hosts/shared/host_time.h"
#include "platform/machine.h"
#include "platform/machine_state.h"
#include "platform/vpc.h"

#include <algorithm>
#include <cerrno>
#include <csignal>

namespace vpc {
namespace {

using hosts::machine_call_ns;
using hosts::monotonic_ns;
using hosts::sleep_until_monotonic;

// A program started by a program in the window: it draws into the shared
// machine, and the parent's host shows it, plays its sound and pumps its keys.
// When the window is closed the first program ends, and so does this one.
class JoinedWindowHost final : public Host {
  public:
    // The clock's origin and the first program are read from the shared
    // block once: another program could write them later.
    explicit JoinedWindowHost(MachineState& machine_state)
        : m(machine_state), origin_ns(read_once(m.real_clock_origin_ns)),
          owner_pid(read_once(m.owner_pid)) {}

    std::int64_t now_ns() override { return monotonic_ns() - origin_ns; }

    void on_call() override {
        std::int64_t now = now_ns();
        while (now < last_call_ns + machine_call_ns) now = now_ns();
        last_call_ns = now;
        if (now >= next_owner_check_ns) check_owner(now);
    }

    void idle_until(std::int64_t deadline_ns) override {
        // The parent puts keys into the shared buffer; look every millisecond.
        for (;;) {
            const std::int64_t now = now_ns();
            if (now >= next_owner_check_ns) check_owner(now);
            if (now >= deadline_ns || m.key_head != m.key_tail) return;
            sleep_until_monotonic(std::min(deadline_ns, now + ns_per_ms) + origin_ns);
        }
    }

    void close(int) override {}

  private:
    static constexpr std::int64_t owner_check_period_ns = 10'000'000; // 10 ms

    void check_owner(std::int64_t now) {
        next_owner_check_ns = now + owner_check_period_ns;
        if (kill(owner_pid, 0) != 0 && errno == ESRCH) exit_program(detail::close_code());
    }

    MachineState& m;
    const std::int64_t origin_ns;
    const pid_t owner_pid;
    std::int64_t last_call_ns = 0, next_owner_check_ns = 0;
};

} // namespace

std::unique_ptr<Host> make_window_joined_host(MachineState& machine) {
    return std::make_unique<JoinedWindowHost>(machine);
}

} // namespace vpc
