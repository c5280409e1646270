// The picture files (.grp): whole Tiles back to back with nothing before,
// between or after them; a Tile is 32 rows of 32 palette indices, top to
// bottom, left to right.
#pragma once

constexpr int tile_size = 32;                     // a Tile is 32x32 pixels
constexpr int tile_bytes = tile_size * tile_size; // one palette index per pixel, row by row
