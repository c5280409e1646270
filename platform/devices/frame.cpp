// What the monitor shows: the machine screen as indexed pixels and a palette.
#include "platform/host.h"
#include "platform/machine_state.h"
#include "platform/vpc.h"

namespace vpc {
namespace {

constexpr int cell_width = 8, cell_height = 16; // text cells: the 8x8 font, each row twice
constexpr int cursor_first_line = 13, cursor_last_line = 14; // the VGA's mode 3 cursor lines

// The 16 text colours (as the colour attribute's low nibble), 8-bit levels.
constexpr std::uint8_t cga_colours[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};

// A 6-bit DAC level on 8 bits: 0 -> 0, 63 -> 255, the top bits repeated below.
std::uint8_t level_8bit(std::uint8_t level6) {
    level6 &= 0x3F;
    return static_cast<std::uint8_t>(level6 << 2 | level6 >> 4);
}

void compose_graphics(const MachineState& m, Frame& frame) {
    frame.width = screen_width;
    frame.height = screen_height;
    frame.pixels.assign(m.video.begin(), m.video.begin() + screen_width * screen_height);
    frame.palette.resize(768);
    for (int i = 0; i < 768; ++i) frame.palette[i] = level_8bit(m.palette[i]);
}

// The cursor is read once: a program of the machine may move it meanwhile.
void draw_cursor(const MachineState& m, Frame& frame) {
    const int row = read_once(m.cursor_row), column = read_once(m.cursor_column);
    if (column < 0 || column >= text_columns || row < 0 || row >= text_rows) return;
    const std::size_t cell = (row * text_columns + column) * 2;
    const std::uint8_t fg = m.text[cell + 1] & 0x0F;
    for (int y = cursor_first_line; y <= cursor_last_line; ++y) {
        std::uint8_t* out =
            &frame.pixels[(row * cell_height + y) * frame.width + column * cell_width];
        for (int x = 0; x < cell_width; ++x) out[x] = fg;
    }
}

void compose_text(const MachineState& m, Frame& frame) {
    frame.width = text_columns * cell_width;
    frame.height = text_rows * cell_height;
    frame.pixels.assign(static_cast<std::size_t>(frame.width) * frame.height, 0);
    frame.palette.assign(768, 0);
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 3; ++c) frame.palette[i * 3 + c] = cga_colours[i][c];
    const std::uint8_t* font = rom_font_8x8();
    for (int row = 0; row < text_rows; ++row)
        for (int column = 0; column < text_columns; ++column) {
            std::size_t cell = (row * text_columns + column) * 2;
            std::uint8_t code = m.text[cell], attribute = m.text[cell + 1];
            std::uint8_t fg = attribute & 0x0F, bg = (attribute >> 4) & 0x07; // bit 7 blinks
            for (int y = 0; y < cell_height; ++y) {
                std::uint8_t bits = font[code * 8 + y / 2];
                std::uint8_t* out =
                    &frame.pixels[(row * cell_height + y) * frame.width + column * cell_width];
                for (int x = 0; x < cell_width; ++x) out[x] = (bits & (0x80 >> x)) ? fg : bg;
            }
        }
}

} // namespace

void compose_frame(const MachineState& machine, Frame& frame, bool show_cursor) {
    if (machine.mode == mode_graphics) {
        compose_graphics(machine, frame);
        return;
    }
    compose_text(machine, frame);
    if (show_cursor) draw_cursor(machine, frame);
}

} // namespace vpc
