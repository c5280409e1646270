// One level of play: Kitty walks the maze cell by cell under the arrow keys,
// refuses edges and walls, refuses wrong objects and wins at the wanted one.
#include "game/maze/maze.h"

#include "game/clock/clock.h"
#include "game/data/data.h"
#include "game/music/music.h"
#include "game/screen/screen.h"

#include <array>

namespace {

constexpr int columns = 10, rows = 6;
constexpr std::int16_t start_col = 0, start_row = 5; // the bottom-left cell
constexpr int steps_per_move = 8;                    // 8 steps of 4 pixels make one cell
constexpr int step_pixels = tile_size / steps_per_move;
constexpr int frames_per_direction = 4;
constexpr std::uint8_t wall_above = 8; // cell values above this are walls
constexpr std::uint8_t last_item = 4;  // values 1..4 are objects
constexpr std::int16_t esc_character = 27;

constexpr int refusal_slot = 11;
constexpr int warning_slot = 12; // also the picture that grows on a win
constexpr int thanks_slot = 13;  // also the last, largest picture of a win
constexpr int facing_right_slot = 18;

constexpr int win_zoom_max = 5;
constexpr unsigned win_pause_ms = 200;
constexpr unsigned win_hold_ms = 1000;

const char* const edge_warning = "You can\nnot go\noff the\nscreen";
const char* const wall_warning = "You can\nnot go\nthrough\nwalls";

struct Direction {
    std::int16_t scan;       // BIOS scan code of the arrow key
    std::int16_t frame_base; // first tile_bank slot of its walking frames
    std::int16_t dcol, drow;
};

constexpr std::array<Direction, 4> directions = {{
    {0x48, 26, 0, -1}, // Up
    {0x50, 22, 0, 1},  // Down
    {0x4B, 14, -1, 0}, // Left
    {0x4D, 18, 1, 0},  // Right
}};

struct Cell {
    std::int16_t col, row;
    bool operator==(const Cell&) const = default;
};

struct Walk {
    Level& level;
    std::int16_t col = start_col, row = start_row;
    std::int16_t frame_base = facing_right_slot;
    bool edge_warned = false;
    bool wall_warned = false;
    Cell last_wrong_cell{start_col, start_row}; // the most recently counted wrong object
    bool done = false;

    std::uint8_t cell(int c, int r) const { return level.grid[c * rows + r]; }

    void move(const Direction& d) {
        frame_base = d.frame_base;
        const int c = col + d.dcol, r = row + d.drow;
        if (c < 0 || c >= columns || r < 0 || r >= rows) {
            if (!edge_warned) {
                show_bubble(edge_warning, slot(tile_bank, warning_slot), 1);
                edge_warned = true;
            }
            return;
        }
        if (cell(c, r) > wall_above) {
            if (!wall_warned) {
                show_bubble(wall_warning, slot(tile_bank, warning_slot), 1);
                wall_warned = true;
            }
            return;
        }
        const int px = col * tile_size, py = row * tile_size;
        const int dx = d.dcol * step_pixels, dy = d.drow * step_pixels;
        for (int s = 0; s < steps_per_move; ++s) {
            restore_under(static_cast<std::int16_t>(px + s * dx),
                          static_cast<std::int16_t>(py + s * dy));
            save_and_draw(static_cast<std::int16_t>(px + (s + 1) * dx),
                          static_cast<std::int16_t>(py + (s + 1) * dy),
                          slot(tile_bank, frame_base + (s + 1) % frames_per_direction));
            wait_ticks(1);
        }
        col = static_cast<std::int16_t>(c);
        row = static_cast<std::int16_t>(r);
    }

    void win() {
        if (music_on) music_stop();
        done = true;
        show_bubble(level.thanks_text, slot(tile_bank, thanks_slot), 0);
        for (std::int16_t k = 1; k <= win_zoom_max; ++k) {
            zoom_centred(k, slot(tile_bank, warning_slot));
            wait_ticks(0);
        }
        vpc::delay_ms(win_pause_ms);
        zoom_centred(win_zoom_max, slot(tile_bank, thanks_slot));
        vpc::delay_ms(win_hold_ms);
    }

    void check_object() {
        const std::uint8_t v = cell(col, row);
        if (v == 0 || v > last_item) return;
        if (v == level.target_slot) {
            win();
            return;
        }
        // A wrong object counts once until another wrong one has been counted.
        if (Cell{col, row} == last_wrong_cell) return;
        show_bubble(level.refusal_text, slot(tile_bank, refusal_slot), 1);
        ++mistake_count;
        last_wrong_cell = Cell{col, row};
    }
};

} // namespace

std::int16_t walk_maze(Level& level) {
    Walk walk{level};
    save_tile(0, start_row * tile_size, save_under);
    draw_tile(0, start_row * tile_size, slot(tile_bank, facing_right_slot));
    show_bubble(level.wish_text, slot(tile_bank, level.target_slot), 0);

    std::int16_t character = 0;
    while (!walk.done) {
        std::int16_t scan = 0;
        character = 0;
        // Only the last key read in a pass acts.
        while (vpc::key_waiting()) {
            const std::uint16_t key = vpc::read_key();
            scan = static_cast<std::int16_t>(key >> 8);
            character = static_cast<std::int16_t>(key & 0xFF);
            if (music_on) music_service();
        }
        if (music_on) music_service();
        for (const Direction& d : directions) {
            if (scan == d.scan) walk.move(d);
        }
        if (character == esc_character) walk.done = true;
        walk.check_object();
    }
    music_stop();
    return character == esc_character ? 1 : 0;
}
