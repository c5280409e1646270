// The WAV writer: a header players accept and the samples as given.
#include "platform/recording/wav.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> read_all(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::uint32_t le(const std::vector<unsigned char>& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + static_cast<std::size_t>(i)];
    return v;
}

TEST(SoundWav, HeaderAndSamples) {
    const std::vector<std::int16_t> samples = {0, 1, -1, 32767, -32768, 0x1234, -0x1234};
    const std::string path = std::string(KITTY_TEST_BINARY_DIR) + "/sound_wav_test.wav";
    std::string error;
    ASSERT_TRUE(vpc::write_wav(path, samples, error)) << error;
    std::vector<unsigned char> b = read_all(path);
    ASSERT_EQ(b.size(), 44 + 2 * samples.size());
    EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
    EXPECT_EQ(le(b, 4, 4), b.size() - 8);
    EXPECT_EQ(std::memcmp(b.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(le(b, 16, 4), 16u);    // fmt chunk size
    EXPECT_EQ(le(b, 20, 2), 1u);     // PCM
    EXPECT_EQ(le(b, 22, 2), 1u);     // mono
    EXPECT_EQ(le(b, 24, 4), 48000u); // rate
    EXPECT_EQ(le(b, 28, 4), 96000u); // bytes per second
    EXPECT_EQ(le(b, 32, 2), 2u);     // bytes per frame
    EXPECT_EQ(le(b, 34, 2), 16u);    // bits
    EXPECT_EQ(std::memcmp(b.data() + 36, "data", 4), 0);
    EXPECT_EQ(le(b, 40, 4), 2 * samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(static_cast<std::int16_t>(le(b, 44 + 2 * i, 2)), samples[i]) << i;
}

TEST(SoundWav, StreamedInPiecesIsTheSameFile) {
    std::vector<std::int16_t> samples(10000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(i * 7919);
    const std::string whole = std::string(KITTY_TEST_BINARY_DIR) + "/sound_wav_whole.wav";
    const std::string pieces = std::string(KITTY_TEST_BINARY_DIR) + "/sound_wav_pieces.wav";
    std::string error;
    ASSERT_TRUE(vpc::write_wav(whole, samples, error)) << error;
    vpc::WavFile wav;
    ASSERT_TRUE(wav.open(pieces, error)) << error;
    std::span<const std::int16_t> rest(samples);
    for (std::size_t n : {0u, 1u, 4095u, 4096u, 4097u})
        if (n <= rest.size()) {
            ASSERT_TRUE(wav.append(rest.first(n), error)) << error;
            rest = rest.subspan(n);
        }
    ASSERT_TRUE(wav.append(rest, error)) << error;
    ASSERT_TRUE(wav.close(error)) << error;
    EXPECT_EQ(read_all(pieces), read_all(whole));
}

TEST(SoundWav, FailuresSayWhy) {
    const std::vector<std::int16_t> two = {1, 2};
    struct FailCase {
        const char* path;
        const char* reason;
    };
    const FailCase cases[] = {
        {"/nonexistent-dir/x.wav", "No such file or directory"},
        {"/", "Is a directory"},
        {"/dev/full", "No space left on device"}, // opens; the write fails at the close
    };
    for (const FailCase& c : cases) {
        std::string error;
        EXPECT_FALSE(vpc::write_wav(c.path, two, error)) << c.path;
        EXPECT_EQ(error, c.reason) << c.path;
    }
}

} // namespace
