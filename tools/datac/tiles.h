// Tiles from text pixel art, and the picture files (.grp) they make up.
#pragma once

#include "formats/tile.h"
#include "tools/datac/legend.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace datac {

using TilePixels = std::array<std::uint8_t, tile_bytes>;

struct Tile {
    std::string name;         // from its "tile NAME" line, or "missing" for a placeholder
    std::string origin;       // "file:line" of the tile line, empty for a placeholder
    bool placeholder = false; // true when the source does not draw this tile yet
    TilePixels pixels{};
};

// Parses one art file: comments ("--"), blank lines and tiles ("tile NAME"
// then exactly 32 rows of 32 legend characters). Throws SourceError.
std::vector<Tile> parse_tile_file(const std::string& text, const std::string& file_name,
                                  const Legend& legend);

// A tile that stands in for one not drawn yet: a loud checkerboard.
Tile placeholder_tile();

// The art of one picture file: the tiles of every *.txt in the folder, in
// file-name order. More tiles than wanted is a SourceError; fewer are padded
// with placeholders and a warning is added.
struct ArtFile {
    std::string name;        // picture file name without ".grp"
    std::vector<Tile> tiles; // exactly the wanted count
    std::vector<std::string> warnings;
};
ArtFile compile_art_folder(const std::string& folder, const std::string& name, int wanted_tiles,
                           const Legend& legend);

// Floors are drawn without transparency, so colour 0 in one shows as a
// black hole: a warning naming the tile, or none.
std::vector<std::string> floor_warnings(const ArtFile& floor);

// The .grp bytes: the tiles one after the other, nothing else.
std::vector<std::uint8_t> grp_bytes(const std::vector<Tile>& tiles);

} // namespace datac
