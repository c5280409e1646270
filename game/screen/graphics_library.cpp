// The graphics library: it runs the machine's VGA in its 256-colour mode and
// draws its text from the machine's ROM font, horizontally at size 1.
#include "game/screen/graphics_library.h"

#include "game/screen/screen.h"

#include <array>

namespace graphics_library {
namespace {

constexpr int font_side = 8;
constexpr std::uint8_t solid_fill = 1;

// The adapter's 16 hardware colours as 6-bit levels (the EGA/VGA defaults).
constexpr std::array<std::array<std::uint8_t, 3>, 16> hardware_colours = {{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};

bool driver_linked = false;
std::int16_t last_result = result_ok;
std::int16_t fill_pattern = solid_fill;
std::uint8_t fill_colour = 15;
std::uint8_t draw_colour = 15;

} // namespace

void register_driver() {
    driver_linked = true;
}

void initialise(const char* driver_path) {
    // Without the linked-in driver the library would look for a driver file
    // in driver_path; this library ships none.
    (void)driver_path;
    if (!driver_linked) {
        last_result = result_no_driver;
        return;
    }
    vpc::set_mode(vpc::mode_graphics);
    last_result = result_ok;
    fill_pattern = solid_fill;
    fill_colour = 15;
    draw_colour = 15;
}

std::int16_t result() {
    const std::int16_t r = last_result;
    last_result = result_ok;
    return r;
}

const char* error_message(std::int16_t code) {
    switch (code) {
    case result_ok:
        return "No error";
    case result_no_driver:
        return "Device driver file not found";
    default:
        return "Graphics error";
    }
}

void close() {
    // The library holds nothing of its own to release.
}

void set_fill_style(std::int16_t pattern, std::uint8_t colour) {
    fill_pattern = pattern;
    fill_colour = colour;
}

void set_palette(std::uint8_t entry, std::uint8_t hardware_colour) {
    vpc::set_colour_registers(entry, 1, hardware_colours[hardware_colour & 15].data());
}

void set_rgb_palette(std::uint8_t entry, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const std::uint8_t rgb[3] = {red, green, blue};
    vpc::set_colour_registers(entry, 1, rgb);
}

void set_colour(std::uint8_t colour) {
    draw_colour = colour;
}

void set_text_style(std::int16_t, std::int16_t, std::int16_t) {}

void bar(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom) {
    // Only the solid pattern is ever asked for; an empty pattern fills with 0.
    const std::uint8_t colour = fill_pattern == 0 ? 0 : fill_colour;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            screen[static_cast<std::uint16_t>(y * vpc::screen_width + x)] = colour;
}

void out_text_at(std::int16_t x, std::int16_t y, const char* text) {
    const std::uint8_t* font = vpc::rom_font_8x8();
    for (; *text != '\0'; ++text, x = static_cast<std::int16_t>(x + font_side)) {
        const std::uint8_t* rows = font + static_cast<std::uint8_t>(*text) * font_side;
        for (int r = 0; r < font_side; ++r)
            for (int k = 0; k < font_side; ++k)
                if (rows[r] & (0x80 >> k))
                    screen[static_cast<std::uint16_t>((y + r) * vpc::screen_width + x + k)] =
                        draw_colour;
    }
}

std::uint8_t get_pixel(std::int16_t x, std::int16_t y) {
    return screen[static_cast<std::uint16_t>(y * vpc::screen_width + x)];
}

} // namespace graphics_library
