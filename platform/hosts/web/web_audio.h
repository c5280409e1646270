// The page's sound: the machine's sound events, each with its machine time,
// handed to the page's audio worklet, which runs the same renderer in a
// module of its own and renders each quantum itself (see web/audio.js). The
// program hands over what it queued at the end of each stretch it runs,
// before it yields to the page, so the page's thread wakes only for ticks,
// keys and frames. Until the page can play (no gesture yet, or no Web
// Audio), the events are kept, the oldest folded into the state they leave
// behind, and handed over once it can.
#pragma once

#include "platform/machine_state.h"
#include "platform/sound/sound.h"

#include <cstdint>
#include <vector>

namespace vpc::web {

class WebAudio {
  public:
    explicit WebAudio(MachineState& machine);

    // Takes the events the machine queued since the last call; true if any.
    bool collect();
    // Hands what was collected to the page; page_ns is the page's clock
    // since power on (machine time never runs behind it).
    void post(std::int64_t page_ns);
    // Whether events wait for a hand-over.
    bool waiting() const { return !events.empty(); }

    // Kept for a page that cannot play yet: beyond this many events, the
    // oldest are folded into the chip's register state.
    static constexpr std::size_t keep_events = 4096;

  private:
    void fold();

    MachineState& m;
    bool fm_card;
    bool fresh = true; // the page has not yet had this machine's first events
    std::vector<sound::Event> events;
};

} // namespace vpc::web
