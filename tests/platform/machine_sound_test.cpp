// The machine's sound as a run records it: the WAV holds every sound of the
// parent and of the programs it starts, each at its machine time; and the FM
// card answers the detection test only when the machine has one.
#include "run_program.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using kitty_test::run_program;

struct Wav {
    int rate_hz = 0, channels = 0, bits = 0;
    std::vector<std::int16_t> samples;
};

// Reads a PCM WAV file chunk by chunk.
Wav read_wav(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    Wav wav;
    auto u32 = [&bytes](std::size_t at) {
        std::uint32_t v;
        std::memcpy(&v, &bytes[at], 4);
        return v;
    };
    auto u16 = [&bytes](std::size_t at) {
        std::uint16_t v;
        std::memcpy(&v, &bytes[at], 2);
        return v;
    };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return wav;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        std::string id = bytes.substr(at, 4);
        std::uint32_t size = u32(at + 4);
        if (id == "fmt ") {
            wav.channels = u16(at + 10);
            wav.rate_hz = static_cast<int>(u32(at + 12));
            wav.bits = u16(at + 22);
        } else if (id == "data") {
            wav.samples.resize(std::min<std::size_t>(size, bytes.size() - at - 8) / 2);
            std::memcpy(wav.samples.data(), &bytes[at + 8], wav.samples.size() * 2);
        }
        at += 8 + size + (size & 1);
    }
    return wav;
}

int sign_changes(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    int changes = 0;
    for (std::size_t i = from + 1; i < to; ++i) changes += (s[i - 1] < 0) != (s[i] < 0);
    return changes;
}

TEST(MachineSound, WavHoldsParentAndChildSoundsAtTheirMachineTimes) {
    // Of this process alone: other runs of the tests share the temporary folder.
    fs::path dir = fs::path(testing::TempDir()) / ("vpc_wav_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path wav_path = dir / "run.wav";
    fs::remove(wav_path);
    // 1000 Hz over 100..150 ms, silence, then the child's 500 Hz over 200..220 ms.
    auto run = run_program(std::string(VPC_PROBE) +
                               " wait:100 tone:1000,50 wait:50 run:'vpc_probe tone:500,20'",
                           {{"VPC_HOST", "headless"}, {"VPC_WAV", wav_path.string()}});
    ASSERT_EQ(run.exit_code, 0);
    Wav wav = read_wav(wav_path);
    EXPECT_EQ(wav.rate_hz, 48000);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.bits, 16);
    // The run lasted 220 ms of machine time and a few machine calls.
    ASSERT_GE(wav.samples.size(), 220u * 48);
    EXPECT_LT(wav.samples.size(), 221u * 48);
    for (std::size_t i = 0; i < 4790; ++i) ASSERT_EQ(wav.samples[i], 0) << "sample " << i;
    EXPECT_NEAR(sign_changes(wav.samples, 4850, 7150), 2 * 2300 / 48, 3); // 2 per ms at 1000 Hz
    EXPECT_EQ(sign_changes(wav.samples, 7300, 9550), 0);
    EXPECT_NEAR(sign_changes(wav.samples, 9650, 10500), 850 / 48, 2); // 1 per ms at 500 Hz
}

TEST(MachineSound, FmCardDetectionFollowsTheMachineSetting) {
    // A misspelt setting is refused rather than taken as a card.
    const struct {
        const char* fm;
        int exit_code;
        const char* output;
        const char* errors;
    } cases[] = {{"", 0, "fm 1\n", ""},
                 {"card", 0, "fm 1\n", ""},
                 {"none", 0, "fm 0\n", ""},
                 {"nnone", 2, "", "vpc: VPC_FM=nnone: the settings are card and none\n"}};
    for (const auto& [fm, exit_code, output, errors] : cases) {
        kitty_test::Settings settings{{"VPC_HOST", "headless"}};
        if (*fm) settings.emplace_back("VPC_FM", fm);
        auto run = run_program(std::string(VPC_PROBE) + " fmdetect", settings);
        EXPECT_EQ(run.exit_code, exit_code) << "VPC_FM=" << fm;
        EXPECT_EQ(run.output, output) << "VPC_FM=" << fm;
        EXPECT_EQ(run.errors, errors) << "VPC_FM=" << fm;
    }
}

} // namespace
