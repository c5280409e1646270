// Plays short speaker tones and writes, for each, the monotonic clock at the
// moment it started, so that a recording of what the sound device played can
// be set against it. First tones close together (the device keeps running),
// then tones after long silences (the device has stopped and starts again).
//   latency_probe TIMES_FILE
#include "platform/vpc.h"

#include <cstdio>
#include <ctime>

namespace {

long long monotonic_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1'000'000'000LL + ts.tv_nsec;
}

// Each line: when the tone started, when it was stopped (20 ms asked), kind.
// The screen changes with every tone, so a picture is being presented while
// the program waits: its wait must not be the longer for it.
void tone(std::FILE* times, const char* kind) {
    static std::uint8_t colour = 0;
    const vpc::VideoWindow screen = vpc::video_window();
    for (unsigned i = 0; i < 320 * 200; ++i) screen[static_cast<std::uint16_t>(i)] = colour;
    ++colour;
    const long long on = monotonic_ns();
    vpc::speaker_tone(1000);
    vpc::delay_ms(20);
    const long long off = monotonic_ns();
    vpc::speaker_off();
    std::fprintf(times, "%lld %lld %s\n", on, off, kind);
}

} // namespace

int main(int argc, char** argv) {
    vpc::power_on();
    if (argc != 2) {
        std::fputs("usage: latency_probe TIMES_FILE\n", stderr);
        return 2;
    }
    std::FILE* times = std::fopen(argv[1], "w");
    if (!times) {
        std::perror(argv[1]);
        return 1;
    }
    vpc::set_mode(vpc::mode_graphics);
    vpc::delay_ms(1500);
    for (int i = 0; i < 12; ++i) {
        tone(times, "running");
        vpc::delay_ms(230 + 7 * i); // not in step with any block size
    }
    for (int i = 0; i < 6; ++i) {
        vpc::delay_ms(2500 + 13 * i); // long enough for the device to stop
        tone(times, "restarted");
    }
    vpc::delay_ms(500);
    std::fclose(times);
    return 0;
}
