// The PCX reader's pure part: the header test, the run-length decoder and the
// closing palette.
#include "formats/pcx.h"

namespace {

constexpr int dac_shift = 2; // 8-bit levels to the DAC's 6 bits

} // namespace

bool pcx_header_ok(std::span<const std::uint8_t> header) {
    return header.size() == pcx_header_bytes && header[0] == pcx_manufacturer;
}

bool PcxDecoder::feed(std::span<const std::uint8_t> block,
                      std::span<std::uint8_t, pcx_window_bytes> window) {
    std::size_t at = 0;
    while (!done() && at < block.size()) {
        const std::uint8_t byte = block[at++];
        int count = 1;
        std::uint8_t value = byte;
        if (pending_count_ >= 0) {
            count = pending_count_;
            pending_count_ = -1;
        } else if ((byte & pcx_run_flag) == pcx_run_flag) {
            if (at == block.size()) { // its value comes with the next block
                pending_count_ = byte & pcx_run_count_mask;
                break;
            }
            count = byte & pcx_run_count_mask;
            value = block[at++];
        }
        for (; count > 0; --count) window[offset_++] = value;
    }
    return done();
}

bool pcx_palette_levels(std::span<const std::uint8_t, pcx_palette_bytes + 1> tail,
                        PcxPalette& levels) {
    if (tail[0] != pcx_palette_marker) return false;
    for (std::size_t i = 0; i < levels.size(); ++i)
        levels[i] = static_cast<std::uint8_t>(tail[i + 1] >> dac_shift);
    return true;
}
