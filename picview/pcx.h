// The PCX picture viewer's file side: the header read, the pixel data read
// block by block through one buffer into video memory, and the closing
// palette; the format itself is formats/pcx.h. A file that cannot seek (a
// pipe) is read whole instead, so that its closing palette is found too.
#pragma once

#include "formats/pcx.h"
#include "platform/vpc.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

constexpr int pcx_buffer_bytes = 20000; // the read buffer, refilled block by block
// The most of a pipe the viewer takes: any 320x200 picture with its palette
// is far smaller (at most 128 + 128000 + 769 bytes).
constexpr std::size_t pcx_max_file_bytes = 1 << 20;

using PcxBuffer = std::array<std::uint8_t, pcx_buffer_bytes>;

// Reads the 128-byte header from file (a vpc file handle) into buffer; true
// when all of it came and it starts with the manufacturer byte 0Ah.
bool read_pcx_header(int file, PcxBuffer& buffer);

// Decodes the run-length coded pixels that follow the header into window
// from offset 0 until 64000 bytes are written or the file ends.
void decode_pcx_pixels(int file, PcxBuffer& buffer, vpc::VideoWindow window);

// Reads the palette that ends a 256-colour file (marker 0Ch, then 768 bytes)
// as 6-bit levels into dac, seeking to the file's end; false when it has none.
bool read_pcx_palette(int file, PcxPalette& dac);

// Reads everything after the header into rest, up to pcx_max_file_bytes in
// all; true when that was the whole file.
bool read_pcx_rest(int file, std::vector<std::uint8_t>& rest);

// The pixels and closing palette of what follows the header, read whole:
// decodes it into window as the blocks of a file would be, and puts the
// palette into dac if it ends the file (whole: the end was read).
bool decode_pcx_rest(std::span<const std::uint8_t> rest, bool whole, vpc::VideoWindow window,
                     PcxPalette& dac);

// Shows the picture in mode 13h: 1 when drawn, 0 after the header message.
int show_pcx(const char* path);
