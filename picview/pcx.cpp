// The viewer's reading of a PCX file: every file is decoded as 320x200
// pixels of one byte, one plane, through the one 20000-byte buffer.
#include "picview/pcx.h"

#include <cstdio>
#include <fcntl.h>
#include <span>
#include <unistd.h>

bool read_pcx_header(int fd, PcxBuffer& buffer) {
    const ssize_t n = read(fd, buffer.data(), pcx_header_bytes);
    return n >= 0 && pcx_header_ok(std::span(buffer).first(static_cast<std::size_t>(n)));
}

void decode_pcx_pixels(int fd, PcxBuffer& buffer, vpc::VideoWindow window) {
    const std::span<std::uint8_t, pcx_window_bytes> pixels(window.base, pcx_window_bytes);
    PcxDecoder decoder;
    while (!decoder.done()) {
        const ssize_t n = read(fd, buffer.data(), buffer.size());
        if (n <= 0) return;
        decoder.feed(std::span(buffer).first(static_cast<std::size_t>(n)), pixels);
    }
}

bool read_pcx_palette(int fd, PcxPalette& dac) {
    const off_t end = lseek(fd, 0, SEEK_END);
    if (end < pcx_header_bytes + 1 + pcx_palette_bytes) return false;
    std::array<std::uint8_t, pcx_palette_bytes + 1> tail{};
    if (lseek(fd, end - pcx_palette_bytes - 1, SEEK_SET) < 0) return false;
    if (read(fd, tail.data(), tail.size()) != static_cast<ssize_t>(tail.size())) return false;
    return pcx_palette_levels(tail, dac);
}

int show_pcx(const char* path) {
    static PcxBuffer buffer; // 20000 bytes: kept off the stack
    const int fd = open(path, O_RDONLY);
    if (fd < 0 || !read_pcx_header(fd, buffer)) {
        if (fd >= 0) close(fd);
        std::printf("Error: incorrect PCX header format\n");
        return 0;
    }
    // The mode switch clears video memory, so whatever the file does not
    // cover stays colour 0.
    vpc::set_mode(vpc::mode_graphics);
    decode_pcx_pixels(fd, buffer, vpc::video_window());
    PcxPalette dac{};
    if (read_pcx_palette(fd, dac)) vpc::set_colour_registers(0, 256, dac.data());
    close(fd);
    return 1;
}
