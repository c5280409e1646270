// Pictures magnified k times: every pixel written, colour 0 included, source
// column by source column.
#include "game/screen/scaled.h"

#include "game/music/music.h"
#include "game/screen/screen.h"

namespace {

constexpr int row_bytes = 320;
constexpr int centre_x = 160;
constexpr int centre_y = 100;

void fill_block(int left, int top, int k, std::uint8_t colour) {
    for (int dx = 0; dx < k; ++dx)
        for (int dy = 0; dy < k; ++dy)
            screen[static_cast<std::uint16_t>((top + dy) * row_bytes + left + dx)] = colour;
}

} // namespace

void draw_scaled_serviced(std::int16_t x, std::int16_t y, std::int16_t k, const Tile& picture,
                          std::int16_t service_music, ServiceRoutine service) {
    for (int sx = 0; sx < tile_size; ++sx) {
        for (int sy = 0; sy < tile_size; ++sy) {
            if (service_music > 0) service();
            fill_block(x + sx * k, y + sy * k, k, picture[sy * tile_size + sx]);
        }
    }
}

void zoom_centred(std::int16_t k, const Tile& picture) {
    const int half = tile_size / 2 * k;
    draw_scaled_serviced(static_cast<std::int16_t>(centre_x - half),
                         static_cast<std::int16_t>(centre_y - half), k, picture, 0, nullptr);
}

void draw_scaled(std::int16_t x, std::int16_t y, std::int16_t k, const Tile& picture,
                 std::int16_t service_music) {
    draw_scaled_serviced(x, y, k, picture, service_music, music_service);
}
