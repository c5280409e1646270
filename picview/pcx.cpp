// The viewer's reading of a PCX file: every file is decoded as 320x200
// pixels of one byte, one plane, through the one 20000-byte buffer.
#include "picview/pcx.h"

#include <algorithm>
#include <cstdio>

bool read_pcx_header(int file, PcxBuffer& buffer) {
    const std::ptrdiff_t n = vpc::file_read(file, buffer.data(), pcx_header_bytes);
    return n >= 0 && pcx_header_ok(std::span(buffer).first(static_cast<std::size_t>(n)));
}

void decode_pcx_pixels(int file, PcxBuffer& buffer, vpc::VideoWindow window) {
    const std::span<std::uint8_t, pcx_window_bytes> pixels(window.base, pcx_window_bytes);
    PcxDecoder decoder;
    while (!decoder.done()) {
        const std::ptrdiff_t n = vpc::file_read(file, buffer.data(), buffer.size());
        if (n <= 0) return;
        decoder.feed(std::span(buffer).first(static_cast<std::size_t>(n)), pixels);
    }
}

bool read_pcx_palette(int file, PcxPalette& dac) {
    std::array<std::uint8_t, pcx_palette_bytes + 1> tail{};
    const std::int64_t end = vpc::file_seek(file, 0, vpc::SeekFrom::end);
    if (end < pcx_header_bytes + static_cast<std::int64_t>(tail.size())) return false;
    if (vpc::file_seek(file, end - static_cast<std::int64_t>(tail.size()), vpc::SeekFrom::start) <
        0)
        return false;
    if (vpc::file_read(file, tail.data(), tail.size()) != static_cast<std::ptrdiff_t>(tail.size()))
        return false;
    return pcx_palette_levels(tail, dac);
}

bool read_pcx_rest(int file, std::vector<std::uint8_t>& rest) {
    // One byte past the bound tells a longer file from one that ends there.
    rest.resize(pcx_max_file_bytes - pcx_header_bytes + 1);
    const std::ptrdiff_t n = vpc::file_read(file, rest.data(), rest.size());
    rest.resize(static_cast<std::size_t>(std::max<std::ptrdiff_t>(n, 0)));
    if (rest.size() <= pcx_max_file_bytes - pcx_header_bytes) return true;
    rest.pop_back();
    return false;
}

bool decode_pcx_rest(std::span<const std::uint8_t> rest, bool whole, vpc::VideoWindow window,
                     PcxPalette& dac) {
    const std::span<std::uint8_t, pcx_window_bytes> pixels(window.base, pcx_window_bytes);
    PcxDecoder decoder;
    for (std::size_t at = 0; at < rest.size() && !decoder.done(); at += pcx_buffer_bytes)
        decoder.feed(rest.subspan(at, std::min<std::size_t>(pcx_buffer_bytes, rest.size() - at)),
                     pixels);
    constexpr std::size_t tail_bytes = pcx_palette_bytes + 1;
    if (!whole || rest.size() < tail_bytes) return false;
    return pcx_palette_levels(rest.last<tail_bytes>(), dac);
}

int show_pcx(const char* path) {
    static PcxBuffer buffer; // 20000 bytes: kept off the stack
    const int file = vpc::file_open(path);
    if (file < 0 || !read_pcx_header(file, buffer)) {
        if (file >= 0) vpc::file_close(file);
        std::printf("Error: incorrect PCX header format\n");
        return 0;
    }
    // The mode switch clears video memory, so whatever the file does not
    // cover stays colour 0.
    vpc::set_mode(vpc::mode_graphics);
    PcxPalette dac{};
    bool have_palette = false;
    if (vpc::file_seek(file, pcx_header_bytes, vpc::SeekFrom::start) == pcx_header_bytes) {
        decode_pcx_pixels(file, buffer, vpc::video_window());
        have_palette = read_pcx_palette(file, dac);
    } else {
        // A pipe: its palette is at an end that can only be read to.
        std::vector<std::uint8_t> rest;
        const bool whole = read_pcx_rest(file, rest);
        have_palette = decode_pcx_rest(rest, whole, vpc::video_window(), dac);
    }
    if (have_palette) vpc::set_colour_registers(0, 256, dac.data());
    vpc::file_close(file);
    return 1;
}
