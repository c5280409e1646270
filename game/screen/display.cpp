// The display: the glyph capture through the graphics library, the switch to
// mode 13h, the game palette and the clear.
#include "game/screen/graphics_library.h"
#include "game/screen/screen.h"
#include "game/shutdown.h"

#include <cstdio>
#include <cstring>

vpc::VideoWindow screen{nullptr};
std::array<std::uint8_t, 768> game_palette{};

namespace {

constexpr std::uint8_t first_captured = 32;
constexpr std::uint8_t last_captured = 127;
constexpr int glyph_side = 8;
constexpr std::int16_t capture_box = 10; // the area cleared before each character
constexpr std::uint8_t ink_colour = 15;

// Lets the library draw each printable character once and reads its pixels
// back into glyph_table. Entry 15 is shown as black on black meanwhile, so
// nothing of it is seen.
void capture_glyphs() {
    namespace lib = graphics_library;
    lib::set_fill_style(1, 0);
    lib::set_palette(ink_colour, 0);
    lib::set_rgb_palette(0, 0, 0, 0);
    lib::set_colour(ink_colour);
    for (int c = first_captured; c <= last_captured; ++c) {
        lib::bar(0, 0, capture_box, capture_box);
        const char one[2] = {static_cast<char>(c), '\0'};
        lib::out_text_at(0, 0, one);
        for (int k = 0; k < glyph_side; ++k)
            for (int r = 0; r < glyph_side; ++r)
                glyph_table[c * 64 + r * glyph_side + k] =
                    lib::get_pixel(static_cast<std::int16_t>(k), static_cast<std::int16_t>(r));
    }
}

} // namespace

void init_graphics() {
    namespace lib = graphics_library;
    lib::register_driver();
    lib::initialise("");
    const std::int16_t result = lib::result();
    if (result != lib::result_ok) {
        std::printf("Graphics error: %s\n", lib::error_message(result));
        shutdown(1);
    }
    capture_glyphs();
    clear_screen();
    // The mode switch clears video memory and loads the default colours,
    // which load_dac then replaces.
    vpc::set_mode(vpc::mode_graphics);
    game_palette[3] = game_palette[4] = game_palette[5] = 0; // colour 1 is always black
    load_dac();
    lib::set_text_style(0, 0, 1);
}

void close_graphics() {
    graphics_library::close();
}

void load_dac() {
    vpc::set_colour_registers(0, 256, game_palette.data());
}

void clear_screen() {
    std::memset(screen.base, 0, vpc::video_window_bytes);
}
