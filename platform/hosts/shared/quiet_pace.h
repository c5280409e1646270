// The pace of a machine whose host may sleep through a quiet stretch.
#pragma once

#include "platform/time_base.h"

#include <algorithm>
#include <cstdint>

namespace vpc::hosts {

// A host that can show nothing new and play no sound need not wake for every
// tick of a program that only waits. Once the machine has been quiet for a
// while (nothing shown, sounded or typed), the host may sleep a nap through
// several waits; on waking it runs the waits it slept through one after
// another, each ending at its own machine time, until the machine is back at
// the host's clock. The program sees every tick when it would have seen it;
// only what it does after such a stretch comes up to a nap late.
class QuietPace {
  public:
    static constexpr std::int64_t quiet_ns = ns_per_second; // nothing new for this long
    static constexpr std::int64_t nap_ns = 250 * ns_per_ms; // lets the host sleep this long

    // Something was shown, sounded or typed at machine time t_ns.
    void activity(std::int64_t t_ns) { last_activity_ns = t_ns; }

    // When the host wakes from a wait that ends at wake_ns (machine time,
    // now_ns being the host's clock): then, or after a nap when the machine
    // has been quiet and the host may nap.
    std::int64_t wake_at(std::int64_t now_ns, std::int64_t wake_ns, bool may_nap) const {
        if (!may_nap || now_ns - last_activity_ns < quiet_ns) return wake_ns;
        return std::max(wake_ns, now_ns + nap_ns);
    }

    // The host woke from a nap at host_ns, the program's wait having ended
    // at deadline_ns: true if it slept past it, so the machine is behind.
    bool woke(std::int64_t host_ns, std::int64_t deadline_ns) {
        behind_ = host_ns > deadline_ns;
        return behind_;
    }

    // Whether the machine still runs behind the host's clock.
    bool behind() const { return behind_; }

    // While behind, a wait that ends at deadline_ns: true if it ended before
    // host_ns, so it is over at once; false when the machine has caught up
    // and waits as usual from here.
    bool passes(std::int64_t deadline_ns, std::int64_t host_ns) {
        behind_ = deadline_ns < host_ns;
        return behind_;
    }

    // Back to the host's clock at once (a program turned busy).
    void rejoin() { behind_ = false; }

  private:
    std::int64_t last_activity_ns = 0;
    bool behind_ = false;
};

} // namespace vpc::hosts
