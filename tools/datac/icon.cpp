#include "tools/datac/icon.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

namespace datac {

RgbaImage icon_image(const TilePixels& tile, const Palette& palette, int size) {
    RgbaImage image(size, size, Rgb{});
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const std::uint8_t colour =
                tile[(y * tile_size / size) * tile_size + x * tile_size / size];
            image.set(x, y, palette[colour], colour ? 255 : 0);
        }
    return image;
}

std::string icon_svg(const TilePixels& tile, const Palette& palette) {
    // Each row's runs of one colour, as "move, across, down one, back".
    std::map<std::uint8_t, std::string> paths;
    for (int y = 0; y < tile_size; ++y)
        for (int x = 0; x < tile_size;) {
            const std::uint8_t colour = tile[y * tile_size + x];
            int run = 1;
            while (x + run < tile_size && tile[y * tile_size + x + run] == colour) ++run;
            if (colour) {
                char part[48];
                std::snprintf(part, sizeof part, "M%d %dh%dv1h-%dz", x, y, run, run);
                paths[colour] += part;
            }
            x += run;
        }
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
                      "viewBox=\"0 0 32 32\" shape-rendering=\"crispEdges\">\n";
    for (const auto& [colour, d] : paths) {
        char fill[8];
        std::snprintf(fill, sizeof fill, "#%02x%02x%02x", palette[colour].r, palette[colour].g,
                      palette[colour].b);
        svg += "<path fill=\"" + std::string(fill) + "\" d=\"" + d + "\"/>\n";
    }
    return svg + "</svg>\n";
}

void write_icons(const std::string& dir, const TilePixels& tile, const Palette& palette) {
    const std::filesystem::path base(dir);
    std::filesystem::create_directories(base);
    for (int size : icon_sizes)
        write_png((base / ("kitty-maze-" + std::to_string(size) + ".png")).string(),
                  icon_image(tile, palette, size));
    const auto svg_path = base / "kitty-maze.svg";
    std::ofstream out(svg_path, std::ios::trunc);
    out << icon_svg(tile, palette);
    if (!out) throw std::runtime_error(svg_path.string() + ": cannot write the file");
}

} // namespace datac
