// The 32x32 block routines, the maze drawing and the walking sprite. Offsets
// into the video window are 16-bit and wrap modulo 65536, as on the PC.
#include "game/screen/screen.h"

#include "game/shared.h"

#include <cstring>

Tile save_under{};

namespace {

constexpr std::uint32_t row_bytes = 320; // the mode 13h line length
constexpr int grid_columns = 10;
constexpr int grid_rows = 6;
constexpr std::uint16_t grid_clear_bytes = 65535; // every byte but the window's last
constexpr std::uint8_t first_unloaded_slot = 5;
constexpr std::uint8_t last_unloaded_slot = 8;

std::uint16_t start_offset(std::int16_t x, std::int16_t y) {
    return static_cast<std::uint16_t>(y * static_cast<int>(row_bytes) + x);
}

// A row that does not reach past the window's end is reached through one
// pointer (and saved or restored as 16 words); one that wraps (only a block
// placed off the screen does) goes byte by byte through 16-bit offsets.
bool row_fits(std::uint16_t row) {
    return row <= vpc::video_window_bytes - tile_size;
}

void copy_words(std::uint8_t* dest, const std::uint8_t* src) {
    for (int w = 0; w < tile_size / 2; ++w) {
        std::uint16_t word;
        std::memcpy(&word, src + 2 * w, 2);
        std::memcpy(dest + 2 * w, &word, 2);
    }
}

} // namespace

void save_tile(std::int16_t x, std::int16_t y, Tile& tile) {
    std::uint16_t row = start_offset(x, y);
    std::uint8_t* buffer = tile.data();
    for (int r = 0; r < tile_size; ++r, buffer += tile_size, row += row_bytes) {
        if (row_fits(row)) {
            copy_words(buffer, screen.base + row);
        } else {
            for (int i = 0; i < tile_size; ++i)
                buffer[i] = screen[static_cast<std::uint16_t>(row + i)];
        }
    }
}

void restore_tile(std::int16_t x, std::int16_t y, const Tile& tile) {
    std::uint16_t row = start_offset(x, y);
    const std::uint8_t* buffer = tile.data();
    for (int r = 0; r < tile_size; ++r, buffer += tile_size, row += row_bytes) {
        if (row_fits(row)) {
            copy_words(screen.base + row, buffer);
        } else {
            for (int i = 0; i < tile_size; ++i)
                screen[static_cast<std::uint16_t>(row + i)] = buffer[i];
        }
    }
}

void draw_tile(std::int16_t x, std::int16_t y, const Tile& tile) {
    std::uint16_t row = start_offset(x, y);
    const std::uint8_t* picture = tile.data();
    for (int r = 0; r < tile_size; ++r, picture += tile_size, row += row_bytes) {
        if (row_fits(row)) {
            std::uint8_t* line = screen.base + row;
            for (int i = 0; i < tile_size; ++i)
                if (picture[i] != 0) line[i] = picture[i];
        } else {
            for (int i = 0; i < tile_size; ++i)
                if (picture[i] != 0) screen[static_cast<std::uint16_t>(row + i)] = picture[i];
        }
    }
}

void draw_grid(std::span<const std::uint8_t, maze_cells> grid) {
    std::memset(screen.base, 0, grid_clear_bytes);
    for (int col = 0; col < grid_columns; ++col)
        for (int row = 0; row < grid_rows; ++row)
            draw_tile(static_cast<std::int16_t>(col * tile_size),
                      static_cast<std::int16_t>(row * tile_size), slot(tile_bank, 0));
    for (int col = 0; col < grid_columns; ++col) {
        for (int row = 0; row < grid_rows; ++row) {
            const std::uint8_t v = grid[col * grid_rows + row];
            // Slots 5..8 are never loaded, so those cells show the floor alone.
            if (v != 0 && (v < first_unloaded_slot || v > last_unloaded_slot))
                draw_tile(static_cast<std::int16_t>(col * tile_size),
                          static_cast<std::int16_t>(row * tile_size), slot(tile_bank, v));
        }
    }
}

void restore_under(std::int16_t x, std::int16_t y) {
    restore_tile(x, y, save_under);
}

void save_and_draw(std::int16_t x, std::int16_t y, const Tile& picture) {
    save_tile(x, y, save_under);
    draw_tile(x, y, picture);
}
