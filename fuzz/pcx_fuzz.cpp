// The viewer's reader on any file: the header test, the run-length decoder
// into a window of exactly the video segment's size (so a run past its end
// is reported), and the closing palette; and the same file read whole, as
// from a pipe, which must give the same picture and palette.
#include "fuzz/fuzz_machine.h"
#include "picview/pcx.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The decoder reads through a file descriptor: one in-memory file, refilled
// with each input.
int input_file() {
    static const int fd = memfd_create("pcx", 0);
    if (fd < 0) std::abort();
    return fd;
}

void load(int fd, const std::uint8_t* data, std::size_t size) {
    if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) std::abort();
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
    if (lseek(fd, 0, SEEK_SET) != 0) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The viewer reads through the machine's file calls.
    fuzz::power_on_headless();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = input_file();
    load(fd, data, size);
    static PcxBuffer buffer;
    if (!read_pcx_header(fd, buffer)) return 0;
    const auto window = std::make_unique<std::uint8_t[]>(vpc::video_window_bytes);
    decode_pcx_pixels(fd, buffer, vpc::VideoWindow{window.get()});

    // The same pixels fed to the decoder in small blocks, so that runs split
    // across blocks are tried too (the viewer's 20000-byte blocks rarely split
    // a small file): the picture must not depend on where blocks end. The
    // block size comes from a header byte the reader never looks at.
    const std::size_t block = data[1] % 64 + 1;
    const auto again = std::make_unique<std::uint8_t[]>(pcx_window_bytes);
    const std::span<std::uint8_t, pcx_window_bytes> pixels(again.get(), pcx_window_bytes);
    PcxDecoder decoder;
    for (std::size_t at = pcx_header_bytes; at < size && !decoder.done(); at += block)
        decoder.feed({data + at, std::min(block, size - at)}, pixels);
    if (!std::equal(again.get(), again.get() + pcx_window_bytes, window.get())) std::abort();
    PcxPalette dac{};
    const bool palette = read_pcx_palette(fd, dac);
    if (palette)
        for (const std::uint8_t level : dac)
            if (level > 63) std::abort(); // the DAC takes 6 bits

    const std::vector<std::uint8_t> rest(data + pcx_header_bytes, data + size);
    const auto whole = std::make_unique<std::uint8_t[]>(vpc::video_window_bytes);
    PcxPalette whole_dac{};
    if (decode_pcx_rest(rest, true, vpc::VideoWindow{whole.get()}, whole_dac) != palette ||
        (palette && whole_dac != dac) ||
        !std::equal(whole.get(), whole.get() + pcx_window_bytes, window.get()))
        std::abort();
    return 0;
}
