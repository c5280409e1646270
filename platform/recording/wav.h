// Recording the machine's sound into a WAV file, streamed as it is rendered.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace vpc {

// A mono 16-bit PCM WAV at 48000 Hz, written as its samples come. Every
// operation that fails leaves the reason in error and the file closed.
class WavFile {
  public:
    // The most samples a WAV holds: its RIFF sizes are 32-bit (12 h 25 min).
    static constexpr std::int64_t max_samples = (0xFFFFFFFFLL - 36) / 2;

    WavFile() = default;
    ~WavFile();
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;

    // Creates (or empties) path and writes the header of a recording of
    // unknown length, as a stream to a pipe can stay.
    bool open(const std::string& path, std::string& error);
    // Adds samples; refuses any past max_samples.
    bool append(std::span<const std::int16_t> samples, std::string& error);
    // Puts the sizes into the header (when the file can seek) and closes it.
    bool close(std::string& error);

  private:
    bool fail(std::string& error, const std::string& why);
    std::FILE* file = nullptr;
    std::int64_t written = 0;
};

// Writes samples as one whole WAV file; false with the reason in error.
bool write_wav(const std::string& path, std::span<const std::int16_t> samples, std::string& error);

} // namespace vpc
