// A small graphics library of the kind a compiler ships: a linked-in display
// driver, initialisation with a result code, fills, text in its built-in 8x8
// font and pixel reads. The game uses it only to capture its glyphs.
#pragma once

#include <cstdint>

namespace graphics_library {

constexpr std::int16_t result_ok = 0;
constexpr std::int16_t result_no_driver = -3;

// Links the display driver in, so that no driver file is needed at run time.
void register_driver();
// Detects the adapter and starts the library in the mode it chooses;
// driver_path is where a driver file would be looked for ("" = here).
void initialise(const char* driver_path);
// The result of the last operation, reset to result_ok by reading it.
std::int16_t result();
// The library's text for a result code.
const char* error_message(std::int16_t code);
// Stops the library.
void close();

void set_fill_style(std::int16_t pattern, std::uint8_t colour);
// Shows palette entry as the adapter's hardware colour hardware_colour.
void set_palette(std::uint8_t entry, std::uint8_t hardware_colour);
// Gives palette entry the 6-bit levels red, green, blue.
void set_rgb_palette(std::uint8_t entry, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
void set_colour(std::uint8_t colour);
// Only the built-in font, drawn horizontally at size 1, is ever asked for
// and drawn, so the style is taken and not kept.
void set_text_style(std::int16_t font, std::int16_t direction, std::int16_t size);
// Fills the rectangle from (left, top) to (right, bottom), both included.
void bar(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom);
// Draws text with its top-left at (x, y) in the drawing colour.
void out_text_at(std::int16_t x, std::int16_t y, const char* text);
std::uint8_t get_pixel(std::int16_t x, std::int16_t y);

} // namespace graphics_library
