// The test record of queued sound events; off unless a test starts it.
#include "platform/capture.h"

#include "platform/machine.h"

#include <utility>

namespace vpc::capture {
namespace {

bool recording = false;
std::vector<sound::Event> recorded;

} // namespace

void start() {
    recorded.clear();
    recording = true;
}

const std::vector<sound::Event>& events() {
    return recorded;
}

std::vector<sound::Event> stop() {
    recording = false;
    return std::exchange(recorded, {});
}

} // namespace vpc::capture

namespace vpc::detail {

void capture_sound_event(const sound::Event& event) {
    if (capture::recording) capture::recorded.push_back(event);
}

} // namespace vpc::detail
