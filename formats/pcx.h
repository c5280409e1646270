// PCX pictures of 320x200 pixels, one byte each, one plane: a 128-byte header
// starting with the manufacturer byte 0Ah, run-length coded pixels, and a
// 256-colour palette of 8-bit levels after a 0Ch marker at the file's end.
// The header's fields after the manufacturer byte are not looked at.
#pragma once

#include <array>
#include <cstdint>
#include <span>

constexpr int pcx_header_bytes = 128;
constexpr std::uint8_t pcx_manufacturer = 0x0A;
constexpr std::uint8_t pcx_run_flag = 0xC0;       // the two top bits mark a count byte
constexpr std::uint8_t pcx_run_count_mask = 0x3F; // a run of 0..63 pixels
constexpr int pcx_max_run = pcx_run_count_mask;
constexpr std::uint8_t pcx_palette_marker = 0x0C; // before the 768 bytes that end the file
constexpr int pcx_palette_bytes = 768;            // 256 x (R, G, B), 8 bits each
constexpr int pcx_screen_bytes = 64000;           // 320 x 200, one byte per pixel
constexpr int pcx_window_bytes = 65536;           // a last run may reach past the picture

using PcxPalette = std::array<std::uint8_t, pcx_palette_bytes>;

// True when header is a whole header that starts with the manufacturer byte.
bool pcx_header_ok(std::span<const std::uint8_t> header);

// The run-length decoder, fed the pixel data that follows the header block by
// block. A run is written whole, so the last one may reach into the unseen
// end of the window; no run leaves the window (63999 + 63 < 65536).
class PcxDecoder {
  public:
    // Decodes block into window from where the last block stopped; true once
    // the 64000 pixels are written (the rest of the block is not looked at).
    bool feed(std::span<const std::uint8_t> block,
              std::span<std::uint8_t, pcx_window_bytes> window);
    bool done() const { return offset_ >= pcx_screen_bytes; }

  private:
    std::uint32_t offset_ = 0;
    int pending_count_ = -1; // a count byte whose value is in the next block
};

// The palette that ends a 256-colour file, from the file's last 769 bytes
// (marker 0Ch, then 768 bytes), as the DAC's 6-bit levels; false when the
// marker is not there.
bool pcx_palette_levels(std::span<const std::uint8_t, pcx_palette_bytes + 1> tail,
                        PcxPalette& levels);
