// A WAV file is a RIFF header, a "fmt " chunk and a "data" chunk, all
// little-endian.
#include "platform/recording/wav.h"

#include "platform/sound/sound.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace vpc {
namespace {

constexpr std::uint16_t pcm_format = 1;
constexpr std::uint16_t channels = 1;
constexpr std::uint16_t bits_per_sample = 16;
constexpr std::uint32_t bytes_per_frame = channels * bits_per_sample / 8;
constexpr std::uint32_t fmt_chunk_bytes = 16;
constexpr std::uint32_t header_bytes = 44; // RIFF + fmt + data headers
constexpr long riff_size_at = 4, data_size_at = 40;
constexpr std::uint32_t unknown_size = 0xFFFFFFFF; // what streaming writers put in

void put16(std::vector<char>& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void put32(std::vector<char>& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

void put_tag(std::vector<char>& out, const char (&tag)[5]) {
    out.insert(out.end(), tag, tag + 4);
}

std::vector<char> header(std::uint32_t riff_bytes, std::uint32_t data_bytes) {
    std::vector<char> out;
    put_tag(out, "RIFF");
    put32(out, riff_bytes);
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put32(out, fmt_chunk_bytes);
    put16(out, pcm_format);
    put16(out, channels);
    put32(out, sound::rate_hz);
    put32(out, sound::rate_hz * bytes_per_frame);
    put16(out, bytes_per_frame);
    put16(out, bits_per_sample);
    put_tag(out, "data");
    put32(out, data_bytes);
    return out;
}

bool write_size(std::FILE* file, long at, std::uint32_t value) {
    std::vector<char> bytes;
    put32(bytes, value);
    return std::fseek(file, at, SEEK_SET) == 0 && std::fwrite(bytes.data(), 1, 4, file) == 4;
}

} // namespace

WavFile::~WavFile() {
    if (file) std::fclose(file);
}

bool WavFile::fail(std::string& error, const std::string& why) {
    error = why;
    if (file) std::fclose(file);
    file = nullptr;
    return false;
}

bool WavFile::open(const std::string& path, std::string& error) {
    file = std::fopen(path.c_str(), "wb");
    if (!file) return fail(error, std::strerror(errno));
    const std::vector<char> h = header(unknown_size, unknown_size);
    if (std::fwrite(h.data(), 1, h.size(), file) != h.size())
        return fail(error, std::strerror(errno));
    written = 0;
    return true;
}

bool WavFile::append(std::span<const std::int16_t> samples, std::string& error) {
    if (!file) return fail(error, "not open");
    if (written + static_cast<std::int64_t>(samples.size()) > max_samples)
        return fail(error, "longer than a WAV file holds (12 h 25 min)");
    std::array<char, 8192> bytes;
    while (!samples.empty()) {
        const std::size_t n = std::min(samples.size(), bytes.size() / 2);
        for (std::size_t i = 0; i < n; ++i) {
            const auto s = static_cast<std::uint16_t>(samples[i]);
            bytes[2 * i] = static_cast<char>(s & 0xFF);
            bytes[2 * i + 1] = static_cast<char>(s >> 8);
        }
        if (std::fwrite(bytes.data(), 2, n, file) != n) return fail(error, std::strerror(errno));
        samples = samples.subspan(n);
        written += static_cast<std::int64_t>(n);
    }
    return true;
}

bool WavFile::close(std::string& error) {
    if (!file) return fail(error, "not open");
    const auto data_bytes = static_cast<std::uint32_t>(written * bytes_per_frame);
    if (std::fflush(file) != 0) return fail(error, std::strerror(errno));
    // A pipe cannot seek: its reader takes the unknown sizes as "to the end".
    if (std::fseek(file, 0, SEEK_CUR) == 0 &&
        !(write_size(file, riff_size_at, header_bytes - 8 + data_bytes) &&
          write_size(file, data_size_at, data_bytes)))
        return fail(error, std::strerror(errno));
    std::FILE* f = file;
    file = nullptr;
    if (std::fclose(f) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

bool write_wav(const std::string& path, std::span<const std::int16_t> samples, std::string& error) {
    WavFile wav;
    return wav.open(path, error) && wav.append(samples, error) && wav.close(error);
}

} // namespace vpc
