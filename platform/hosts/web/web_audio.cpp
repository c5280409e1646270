// Handing the machine's sound events to the page's audio worklet.
#include "platform/hosts/web/web_audio.h"
#include "platform/host.h"
#include "platform/hosts/web/web_audio_events.h"
#include "platform/hosts/web/web_host.h"

#include <algorithm>
#include <array>
#include <optional>

namespace vpc::web {

WebAudio::WebAudio(MachineState& machine) : m(machine), fm_card(machine_has_fm(machine)) {}

bool WebAudio::collect() {
    sound::Event event{};
    const std::size_t before = events.size();
    while (pop_sound_event(m, event)) events.push_back(event);
    const bool any = events.size() != before;
    if (events.size() > keep_events) fold();
    return any;
}

void WebAudio::post(std::int64_t page_ns) {
    if (events.empty()) return;
    const double page_ms = static_cast<double>(page_ns) / 1e6;
    std::size_t sent = 0;
    while (sent < events.size()) {
        const int count =
            static_cast<int>(std::min<std::size_t>(events.size() - sent, events_per_post));
        if (!web_audio_post(events.data() + sent, count, page_ms, fresh ? 1 : 0, fm_card ? 1 : 0))
            break; // the page cannot play yet: they wait
        fresh = false;
        sent += static_cast<std::size_t>(count);
    }
    events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(sent));
}

// Nothing has sounded yet, so only the state the events leave matters: the
// last value of each chip register (written in register order, the key-on
// registers after their frequencies) and the speaker's last change, all at
// the time of the last event.
void WebAudio::fold() {
    std::array<std::optional<std::uint8_t>, 256> registers;
    std::optional<sound::Event> speaker;
    for (const sound::Event& e : events) {
        if (e.kind == sound::EventKind::opl_write && e.reg < registers.size())
            registers[e.reg] = e.value;
        else if (e.kind != sound::EventKind::opl_write)
            speaker = e;
    }
    const std::int64_t at = events.back().time_ns;
    events.clear();
    for (std::size_t reg = 0; reg < registers.size(); ++reg)
        if (registers[reg])
            events.push_back({at, sound::EventKind::opl_write, static_cast<std::uint16_t>(reg),
                              *registers[reg]});
    if (speaker) {
        speaker->time_ns = at;
        events.push_back(*speaker);
    }
}

} // namespace vpc::web
