// The headless typist: a timeline of keys, pauses and screenshots.
#include "platform/machine.h"
#include "platform/time_base.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace vpc::detail {

std::optional<NextScriptEvent> next_script_event(const MachineState& m) {
    const std::int32_t count = std::clamp(read_once(m.script_count), 0, script_max_events);
    const std::int32_t next = read_once(m.script_next);
    if (next < 0 || next >= count) return std::nullopt; // the timeline is over
    NextScriptEvent found{next, {}};
    std::memcpy(&found.event, &m.script[static_cast<std::size_t>(next)], sizeof found.event);
    return found;
}

void script_event_done(MachineState& m, std::int32_t index) {
    write_once(m.script_next, index + 1);
}

std::string script_shot_name(const MachineState& m, const ScriptEvent& event) {
    const std::size_t at = std::clamp(event.name_offset, 0, script_names_bytes - 1);
    // Copied once, then cut at its end: the table may change meanwhile.
    std::string name(script_names_bytes - at, '\0');
    std::memcpy(name.data(), &m.script_names[at], name.size());
    name.resize(std::min(name.find('\0'), name.size()));
    return name;
}

bool parse_script(MachineState& m, std::string_view text, std::string& error) {
    std::int64_t time_ns = 0;
    std::int32_t names_used = 0;
    m.script_count = 0;
    m.script_next = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n') {
            ++pos;
            continue;
        }
        std::size_t end = text.find_first_of(" \t\n", pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view token = text.substr(pos, end - pos);
        pos = end;

        if (token.size() > 1 && token[0] == '+') {
            std::int64_t ms = 0;
            auto [ptr, ec] = std::from_chars(token.data() + 1, token.data() + token.size(), ms);
            if (ec == std::errc::result_out_of_range ||
                (ec == std::errc() && ms > max_machine_ms) ||
                (ec == std::errc() && ms >= 0 && time_ns / ns_per_ms + ms > max_machine_ms)) {
                error = "pause '" + std::string(token) + "' goes past the clock's " +
                        std::to_string(max_machine_ms) + " ms";
                return false;
            }
            if (ec != std::errc() || ptr != token.data() + token.size() || ms < 0) {
                error = "bad pause '" + std::string(token) + "'";
                return false;
            }
            time_ns += ms * ns_per_ms;
            continue;
        }
        if (m.script_count == script_max_events) {
            error = "more than " + std::to_string(script_max_events) + " events";
            return false;
        }
        ScriptEvent& event = m.script[m.script_count];
        event.time_ns = time_ns;
        if (token.starts_with("shot:")) {
            std::string_view file = token.substr(5);
            if (file.empty() || names_used + file.size() + 1 > script_names_bytes) {
                error = "bad or too long shot '" + std::string(token) + "'";
                return false;
            }
            event.kind = ScriptKind::shot;
            event.name_offset = names_used;
            std::memcpy(&m.script_names[names_used], file.data(), file.size());
            m.script_names[names_used + file.size()] = '\0';
            names_used += static_cast<std::int32_t>(file.size() + 1);
        } else {
            std::uint16_t word = key_word_for_name(token);
            if (!word) {
                error = "unknown key '" + std::string(token) + "'";
                return false;
            }
            event.kind = ScriptKind::key;
            event.key_word = word;
        }
        ++m.script_count;
    }
    return true;
}

} // namespace vpc::detail
