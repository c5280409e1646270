// Kitty's message bubble: a grey box over the middle of the screen with a
// picture and up to four lines of text. It saves what lies under it and puts
// that back exactly, so the maze and Kitty need no redrawing.
#include "game/music/music.h"
#include "game/screen/screen.h"

#include <array>

namespace {

constexpr int left = 100, right = 219; // the saved rectangle, 120 x 48
constexpr int top = 76, bottom = 123;
constexpr int height = bottom - top + 1;
constexpr int width = right - left + 1;
constexpr int box_left = 108, box_right = 139; // the 32 x 32 picture box
constexpr int box_top = 84, box_bottom = 115;
constexpr int text_x = 148, text_y = 84;
constexpr int cell = 8; // one character cell, one text line
constexpr std::uint8_t box_colour = 7;
constexpr std::uint8_t border_colour = 0;
constexpr std::uint8_t text_colour = 14;

std::uint8_t& pixel(int x, int y) {
    return screen[static_cast<std::uint16_t>(y * 320 + x)];
}

} // namespace

void show_bubble(const char* text, const Tile& picture, std::int16_t service) {
    const auto serve = [service] {
        if (music_on && service != 0) music_service();
    };

    // Column by column, so that the music is serviced once per column.
    std::array<std::uint8_t, width * height> saved;
    std::size_t next = 0;
    for (int x = left; x <= right; ++x) {
        serve();
        for (int y = top; y <= bottom; ++y) {
            saved[next++] = pixel(x, y);
            pixel(x, y) = box_colour;
        }
    }

    // A key typed before the bubble appeared cannot close it.
    while (vpc::key_waiting()) {
        vpc::read_key();
        serve();
    }

    for (int x = left; x <= right; ++x) {
        pixel(x, top) = border_colour;
        pixel(x, bottom) = border_colour;
    }
    serve();
    for (int y = top; y <= bottom; ++y) {
        pixel(left, y) = border_colour;
        pixel(right, y) = border_colour;
    }

    int pen_x = text_x, pen_y = text_y;
    for (const char* c = text;; ++c) {
        serve();
        if (*c == '\0') break;
        if (*c == '\n') {
            pen_x = text_x;
            pen_y += cell;
        } else {
            draw_char(static_cast<std::int16_t>(pen_x), static_cast<std::int16_t>(pen_y),
                      static_cast<std::uint8_t>(*c), text_colour);
            pen_x += cell;
        }
    }

    for (int x = box_left; x <= box_right; ++x) {
        serve();
        for (int y = box_top; y <= box_bottom; ++y) pixel(x, y) = 0;
    }
    draw_tile(box_left, box_top, picture);

    // Extended keys (arrows, function keys) carry character code 0 and are ignored.
    std::uint8_t character = 0;
    do {
        if (vpc::key_waiting()) character = static_cast<std::uint8_t>(vpc::read_key() & 0xFF);
        serve();
    } while (character == 0);

    next = 0;
    for (int x = left; x <= right; ++x) {
        serve();
        for (int y = top; y <= bottom; ++y) pixel(x, y) = saved[next++];
    }
}
