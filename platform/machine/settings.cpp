// Reading the machine's settings from the environment, once.
#include "platform/settings.h"

#include "platform/time_base.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace vpc {
namespace {

constexpr std::int64_t headless_default_limit_ms = 3600 * 1000; // one hour of machine time

[[noreturn]] void refuse() {
    std::_Exit(2);
}

std::int64_t env_number(const char* name, std::int64_t fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    std::int64_t value = 0;
    auto end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, value);
    if (ec == std::errc::result_out_of_range) {
        std::fprintf(stderr, "vpc: %s=%s is out of range\n", name, text);
        refuse();
    }
    if (ec != std::errc() || ptr != end) {
        std::fprintf(stderr, "vpc: %s=%s is not a number\n", name, text);
        refuse();
    }
    return value;
}

bool env_is(const char* name, const char* value) {
    const char* text = std::getenv(name);
    return text && std::strcmp(text, value) == 0;
}

std::string env_text(const char* name) {
    const char* text = std::getenv(name);
    return text ? text : "";
}

} // namespace

Settings read_settings() {
    Settings s;
    const char* host_name = std::getenv("VPC_HOST");
    if (host_name && *host_name && std::strcmp(host_name, "headless") != 0 &&
        std::strcmp(host_name, "window") != 0) {
        std::fprintf(stderr, "vpc: VPC_HOST=%s: the hosts are headless and window\n", host_name);
        refuse();
    }
    s.host = env_is("VPC_HOST", "headless") ? HostKind::headless : HostKind::window;
    const char* fm_name = std::getenv("VPC_FM");
    if (fm_name && *fm_name && std::strcmp(fm_name, "none") != 0 &&
        std::strcmp(fm_name, "card") != 0) {
        std::fprintf(stderr, "vpc: VPC_FM=%s: the settings are card and none\n", fm_name);
        refuse();
    }
    s.fm = !env_is("VPC_FM", "none");
    s.epoch_seconds = env_number("VPC_EPOCH", static_cast<std::int64_t>(std::time(nullptr)));
    const std::int64_t default_limit_ms =
        s.host == HostKind::headless ? headless_default_limit_ms : 0;
    s.limit_ms = env_number("VPC_LIMIT_MS", default_limit_ms);
    if (s.limit_ms < 0 || s.limit_ms > max_machine_ms) {
        std::fprintf(stderr,
                     "vpc: VPC_LIMIT_MS=%s: from 0 (no limit) to %lld ms, the clock's range\n",
                     std::getenv("VPC_LIMIT_MS"), static_cast<long long>(max_machine_ms));
        refuse();
    }
    if (const char* script = std::getenv("VPC_SCRIPT")) {
        s.has_script = true;
        s.script = script;
    }
    s.shot_path = env_text("VPC_SHOT");
    s.wav_path = env_text("VPC_WAV");
    return s;
}

} // namespace vpc
