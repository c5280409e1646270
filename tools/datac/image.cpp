#include "tools/datac/image.h"

#include <png.h>
#include <stdexcept>

namespace datac {

namespace {

// Visits every pixel of a tile magnified scale times at (x, y), skipping
// colour 0 when transparent; put(x, y, colour) writes one image pixel.
template <typename Put>
void for_each_tile_pixel(const TilePixels& tile, int x, int y, int scale, bool transparent,
                         Put put) {
    for (int ty = 0; ty < tile_size; ++ty)
        for (int tx = 0; tx < tile_size; ++tx) {
            const std::uint8_t colour = tile[ty * tile_size + tx];
            if (transparent && colour == 0) continue;
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                    put(x + tx * scale + dx, y + ty * scale + dy, colour);
        }
}

} // namespace

void draw_tile(IndexedImage& image, const TilePixels& tile, int x, int y, int scale,
               bool transparent) {
    for_each_tile_pixel(tile, x, y, scale, transparent,
                        [&](int px, int py, std::uint8_t colour) { image.set(px, py, colour); });
}

void draw_tile(RgbaImage& image, const TilePixels& tile, const Palette& palette, int x, int y,
               int scale, bool transparent) {
    for_each_tile_pixel(tile, x, y, scale, transparent, [&](int px, int py, std::uint8_t colour) {
        image.set(px, py, palette[colour]);
    });
}

void write_png(const std::string& path, const RgbaImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 0, nullptr))
        throw std::runtime_error(path + ": cannot write PNG: " + png.message);
}

} // namespace datac
