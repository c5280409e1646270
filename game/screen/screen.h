// The game's screen: mode 13h set-up, the palette, 8x8 text, 32x32 tiles and
// sprites, magnified pictures and Kitty's message bubble. Everything is drawn
// straight into video memory; nothing clips.
#pragma once

#include "game/shared.h"
#include "platform/vpc.h"

#include <array>
#include <cstdint>
#include <span>

// The mode 13h frame buffer: pixel (x, y) at offset y * 320 + x.
extern vpc::VideoWindow screen;
// 128 glyphs of 8x8 bytes, non-zero = ink; codes 32..127 filled by init_graphics.
extern std::array<std::uint8_t, 128 * 64> glyph_table;
// 256 entries of R, G, B, 6-bit levels, as read from the palette file.
extern std::array<std::uint8_t, 768> game_palette;
// The screen area under the walking Kitty.
extern Tile save_under;

// ---- display, palette, text ----
// Captures the glyphs, switches to mode 13h and loads the palette (entry 1 black).
void init_graphics();
// Shuts the graphics library stand-in down; nothing if it was never started.
void close_graphics();
// Loads all 256 colour registers from game_palette.
void load_dac();
// Zeroes the whole 64 KiB video window.
void clear_screen();
// Draws the ink of the glyph of code with its top-left at (x, y); codes < 32 or > 127 draw nothing.
void draw_char(std::int16_t x, std::int16_t y, std::uint8_t code, std::uint8_t colour);
// Draws text from (x, y), 8 pixels a character; control codes take a cell and draw nothing.
void draw_text(std::int16_t x, std::int16_t y, const char* text, std::uint8_t colour);

// ---- tiles, sprites, magnified pictures ----
void save_tile(std::int16_t x, std::int16_t y, Tile& buffer);
void restore_tile(std::int16_t x, std::int16_t y, const Tile& buffer);
// Draws picture with colour 0 transparent.
void draw_tile(std::int16_t x, std::int16_t y, const Tile& picture);
// Clears the screen and draws the 10x6 maze grid (cell (c, r) at c * 6 + r).
void draw_grid(std::span<const std::uint8_t, maze_cells> grid);
void restore_under(std::int16_t x, std::int16_t y);
void save_and_draw(std::int16_t x, std::int16_t y, const Tile& picture);
// Draws picture magnified k times centred on (160, 100), every pixel written.
void zoom_centred(std::int16_t k, const Tile& picture);
// Draws picture magnified k times at (x, y); one music_service per source pixel when service_music
// > 0.
void draw_scaled(std::int16_t x, std::int16_t y, std::int16_t k, const Tile& picture,
                 std::int16_t service_music);

// ---- message bubble ----
// Shows text and picture in the bubble, waits for a key with a character and
// restores the screen exactly; services the music when service is not 0.
void show_bubble(const char* text, const Tile& picture, std::int16_t service);
