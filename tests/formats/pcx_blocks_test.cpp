// The PCX decoder fed in blocks: the same pixels whatever the blocks' sizes,
// a count byte at a block's end taking its value from the next block, and
// nothing written past the last run once the picture is whole.
#include "formats/pcx.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t untouched = 0xEE;

// Pixel data (no header) of runs and single bytes, some of them high bytes
// that must be coded as runs of one, ending in a run that passes 64000.
Bytes pixel_data() {
    Bytes data;
    int written = 0;
    for (int i = 0; written < 64000; ++i) {
        const auto value = static_cast<std::uint8_t>(i * 37 % 256);
        const int count = i % 5 == 0 ? 1 + i % 63 : 1;
        if (count > 1 || value >= pcx_run_flag) {
            data.push_back(static_cast<std::uint8_t>(pcx_run_flag | count));
        }
        data.push_back(value);
        written += count;
    }
    data.insert(data.end(), {0xC5, 0x11}); // after the picture: never read
    return data;
}

Bytes decode_in_blocks(const Bytes& data, std::size_t block) {
    Bytes window(pcx_window_bytes, untouched);
    const std::span<std::uint8_t, pcx_window_bytes> out(window.data(), pcx_window_bytes);
    PcxDecoder decoder;
    for (std::size_t at = 0; at < data.size() && !decoder.done(); at += block)
        decoder.feed(std::span(data).subspan(at, std::min(block, data.size() - at)), out);
    EXPECT_TRUE(decoder.done());
    return window;
}

TEST(PcxBlocks, TheBlocksSizesDoNotChangeThePicture) {
    const Bytes data = pixel_data();
    const Bytes whole = decode_in_blocks(data, data.size());
    EXPECT_NE(whole[63999], untouched);
    EXPECT_EQ(whole[65535], untouched) << "the last run stops short of the window's end";
    for (const std::size_t block : {1u, 2u, 3u, 7u, 128u, 20000u}) {
        SCOPED_TRACE(block);
        EXPECT_EQ(decode_in_blocks(data, block), whole);
    }
}

TEST(PcxBlocks, ACountByteWaitsForItsValueInTheNextBlock) {
    Bytes window(pcx_window_bytes, untouched);
    const std::span<std::uint8_t, pcx_window_bytes> out(window.data(), pcx_window_bytes);
    PcxDecoder decoder;
    const Bytes first = {0x07, 0xC3};
    const Bytes second = {0x09, 0x05};
    EXPECT_FALSE(decoder.feed(first, out));
    EXPECT_EQ(window[1], untouched) << "no value yet";
    EXPECT_FALSE(decoder.feed(second, out));
    EXPECT_EQ(Bytes(window.begin(), window.begin() + 6),
              (Bytes{0x07, 0x09, 0x09, 0x09, 0x05, untouched}));
}

} // namespace
