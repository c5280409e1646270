// The BIOS teletype: what the programs print appears on the machine's screen
// as text cells in mode 3, or in 8x8 characters over the picture in mode 13h.
#include "platform/machine.h"
#include "platform/vpc.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vpc::detail {
namespace {

constexpr int tab_stop = 8;
constexpr int cell_pixels = 8;              // mode 13h characters are 8x8
constexpr std::uint8_t ink = 15, paper = 0; // the teletype's colours in mode 13h

int columns(const MachineState& m) {
    return m.mode == mode_graphics ? screen_width / cell_pixels : text_columns;
}

void scroll_up(MachineState& m) {
    if (m.mode == mode_graphics) {
        constexpr std::size_t line_bytes = screen_width * cell_pixels;
        constexpr std::size_t screen_bytes = screen_width * screen_height;
        std::memmove(m.video.data(), m.video.data() + line_bytes, screen_bytes - line_bytes);
        std::memset(m.video.data() + screen_bytes - line_bytes, paper, line_bytes);
    } else {
        constexpr std::size_t row_bytes = text_columns * 2;
        std::memmove(m.text.data(), m.text.data() + row_bytes, m.text.size() - row_bytes);
        for (std::size_t i = m.text.size() - row_bytes; i < m.text.size(); i += 2) {
            m.text[i] = ' ';
            m.text[i + 1] = text_attribute;
        }
    }
}

// Another program of the machine may print at the same time and move the
// shared cursor under us, so the cell is worked out once, from copies
// brought onto the screen, and never read twice.
void put_cell(MachineState& m, std::uint8_t code) {
    const int row = std::clamp(m.cursor_row, 0, text_rows - 1);
    const int column = std::clamp(m.cursor_column, 0, columns(m) - 1);
    if (m.mode == mode_graphics) {
        const std::uint8_t* glyph = rom_font_8x8() + code * 8;
        int x0 = column * cell_pixels, y0 = row * cell_pixels;
        for (int y = 0; y < cell_pixels; ++y)
            for (int x = 0; x < cell_pixels; ++x)
                m.video[(y0 + y) * screen_width + x0 + x] = (glyph[y] & (0x80 >> x)) ? ink : paper;
    } else {
        m.text[(row * text_columns + std::min(column, text_columns - 1)) * 2] = code;
    }
}

// The row is stored only once it is on the screen again, so a program
// printing beside us never sees it one row past the bottom.
void line_feed(MachineState& m) {
    const int next = m.cursor_row + 1;
    if (next >= text_rows) {
        scroll_up(m);
        m.cursor_row = text_rows - 1;
    } else {
        m.cursor_row = next;
    }
}

// The cursor lives in memory any program of the machine can write: it is
// brought onto the screen before a character goes there.
void keep_cursor_on_screen(MachineState& m) {
    if (m.cursor_column < 0 || m.cursor_column >= columns(m)) m.cursor_column = 0;
    if (m.cursor_row < 0 || m.cursor_row >= text_rows) m.cursor_row = text_rows - 1;
}

void teletype(MachineState& m, std::uint8_t code) {
    keep_cursor_on_screen(m);
    switch (code) {
    case '\r':
        m.cursor_column = 0;
        return;
    case '\n': // programs here end lines with LF alone; the screen needs CR LF
        m.cursor_column = 0;
        line_feed(m);
        return;
    case '\b':
        if (m.cursor_column > 0) --m.cursor_column;
        return;
    case '\a':
        return;
    case '\t':
        do teletype(m, ' ');
        while (m.cursor_column % tab_stop != 0);
        return;
    default:
        break;
    }
    put_cell(m, code);
    if (++m.cursor_column >= columns(m)) {
        m.cursor_column = 0;
        line_feed(m);
    }
}

} // namespace

void console_write(std::string_view bytes) {
    MachineState& m = machine();
    for (char c : bytes) teletype(m, static_cast<std::uint8_t>(c));
}

} // namespace vpc::detail
