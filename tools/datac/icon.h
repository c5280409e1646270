// The desktop icons: Kitty at rest, her tile's pixels repeated (nearest
// neighbour) at the sizes desktops ask for, and the same pixels as an SVG.
#pragma once

#include "tools/datac/image.h"
#include "tools/datac/palette.h"
#include "tools/datac/tiles.h"

#include <array>
#include <string>

namespace datac {

inline constexpr std::array<int, 5> icon_sizes = {32, 48, 64, 128, 256};

// The tile at size x size pixels; colour 0 is transparent.
RgbaImage icon_image(const TilePixels& tile, const Palette& palette, int size);

// The tile as an SVG of 32x32 units: one path of unit squares per colour.
std::string icon_svg(const TilePixels& tile, const Palette& palette);

// Writes DIR/kitty-maze-SIZE.png for each size and DIR/kitty-maze.svg;
// throws std::runtime_error when a file cannot be written.
void write_icons(const std::string& dir, const TilePixels& tile, const Palette& palette);

} // namespace datac
