#include "tools/datac/pcx.h"

namespace datac {

namespace {

void put16(std::vector<std::uint8_t>& out, std::size_t at, int value) {
    out[at] = static_cast<std::uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

} // namespace

std::vector<std::uint8_t> encode_pcx(const IndexedImage& image, const Palette& palette) {
    std::vector<std::uint8_t> out(pcx_header_bytes, 0);
    out[0] = pcx_manufacturer;
    out[1] = 5; // version: 256-colour palette at the end
    out[2] = 1; // run-length encoding
    out[3] = 8; // bits per pixel
    put16(out, 4, 0);
    put16(out, 6, 0);
    put16(out, 8, image.width - 1);
    put16(out, 10, image.height - 1);
    put16(out, 12, 320); // resolution fields: the screen's size
    put16(out, 14, 200);
    for (int i = 0; i < 16; ++i) { // the 16-colour header palette: the first entries
        out[16 + i * 3 + 0] = palette[i].r;
        out[16 + i * 3 + 1] = palette[i].g;
        out[16 + i * 3 + 2] = palette[i].b;
    }
    out[65] = 1;                 // one plane
    put16(out, 66, image.width); // bytes per line (even for 320)
    put16(out, 68, 1);           // colour palette
    put16(out, 70, image.width);
    put16(out, 72, image.height);

    // Rows are coded one by one so that no run crosses a row's end.
    for (int y = 0; y < image.height; ++y) {
        int x = 0;
        while (x < image.width) {
            const std::uint8_t value = image.at(x, y);
            int run = 1;
            while (x + run < image.width && run < pcx_max_run && image.at(x + run, y) == value)
                ++run;
            if (run > 1 || value >= pcx_run_flag) {
                out.push_back(static_cast<std::uint8_t>(pcx_run_flag | run));
            }
            out.push_back(value);
            x += run;
        }
    }
    out.push_back(pcx_palette_marker);
    for (const auto& c : palette) {
        out.push_back(c.r);
        out.push_back(c.g);
        out.push_back(c.b);
    }
    return out;
}

} // namespace datac
