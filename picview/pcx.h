// The PCX picture viewer's file side: the header read, the pixel data read
// block by block through one buffer into video memory, and the closing
// palette; the format itself is formats/pcx.h.
#pragma once

#include "formats/pcx.h"
#include "platform/vpc.h"

#include <array>
#include <cstdint>

constexpr int pcx_buffer_bytes = 20000; // the read buffer, refilled block by block

using PcxBuffer = std::array<std::uint8_t, pcx_buffer_bytes>;

// Reads the 128-byte header from fd into buffer; true when all of it came
// and it starts with the manufacturer byte 0Ah.
bool read_pcx_header(int fd, PcxBuffer& buffer);

// Decodes the run-length coded pixels that follow the header into window
// from offset 0 until 64000 bytes are written or the file ends.
void decode_pcx_pixels(int fd, PcxBuffer& buffer, vpc::VideoWindow window);

// Reads the palette that ends a 256-colour file (marker 0Ch, then 768 bytes)
// as 6-bit levels into dac; false when the file has none.
bool read_pcx_palette(int fd, PcxPalette& dac);

// Shows the picture in mode 13h: 1 when drawn, 0 after the header message.
int show_pcx(const char* path);
