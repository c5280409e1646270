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

// The screen and cursor one console write works on. Another program of the
// machine may print at the same time and move the shared cursor, or switch
// the mode, under us: the mode and the cursor are read once, the cursor is
// brought onto the screen, and the shared one is stored once at the end.
struct Page {
    MachineState& m;
    bool graphics;
    int columns;
    int row, column;
};

void scroll_up(const Page& p) {
    MachineState& m = p.m;
    if (p.graphics) {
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

void put_cell(const Page& p, std::uint8_t code) {
    if (p.graphics) {
        const std::uint8_t* glyph = rom_font_8x8() + code * 8;
        const int x0 = p.column * cell_pixels, y0 = p.row * cell_pixels;
        for (int y = 0; y < cell_pixels; ++y)
            for (int x = 0; x < cell_pixels; ++x)
                p.m.video[(y0 + y) * screen_width + x0 + x] =
                    (glyph[y] & (0x80 >> x)) ? ink : paper;
    } else {
        p.m.text[(p.row * text_columns + p.column) * 2] = code;
    }
}

void line_feed(Page& p) {
    if (p.row + 1 >= text_rows)
        scroll_up(p);
    else
        ++p.row;
}

// What a byte does to the column, without drawing; true when a line feed
// follows (the end of a line, or a line filled to its last column).
bool advance(std::uint8_t code, int& column, int columns) {
    switch (code) {
    case '\r':
        column = 0;
        return false;
    case '\n':
        column = 0;
        return true;
    case '\b':
        if (column > 0) --column;
        return false;
    case '\a':
        return false;
    case '\t':
        // Blanks to the next stop; the columns are a whole number of stops,
        // so a tab that fills the line ends at its start.
        do {
            if (++column >= columns) {
                column = 0;
                return true;
            }
        } while (column % tab_stop != 0);
        return false;
    default:
        if (++column < columns) return false;
        column = 0;
        return true;
    }
}

void teletype(Page& p, std::uint8_t code) {
    if (code == '\t') {
        do teletype(p, ' ');
        while (p.column % tab_stop != 0);
        return;
    }
    const bool draws = code != '\r' && code != '\n' && code != '\b' && code != '\a';
    if (draws) put_cell(p, code);
    if (advance(code, p.column, p.columns)) line_feed(p);
}

// Where a long stretch may start being drawn with the same result as
// drawing all of it: just after a line feed that has at least text_rows
// more after it, so everything before has scrolled off the screen (the
// picture under it too); and with text_rows - 1 before it, so the cursor is
// on the bottom row there whatever row it started on. 0 when there is none.
std::size_t first_visible(std::string_view bytes, int start_column, int columns) {
    std::size_t feeds = 0;
    int column = start_column;
    for (char c : bytes) feeds += advance(static_cast<std::uint8_t>(c), column, columns);
    if (feeds < 2 * text_rows - 1) return 0;
    const std::size_t skipped_feeds = feeds - text_rows;
    column = start_column;
    std::size_t seen = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (advance(static_cast<std::uint8_t>(bytes[i]), column, columns) &&
            ++seen == skipped_feeds)
            return i + 1;
    return 0;
}

} // namespace

void console_write(std::string_view bytes) {
    MachineState& m = machine();
    const bool graphics = read_once(m.mode) == mode_graphics;
    const int columns = graphics ? screen_width / cell_pixels : text_columns;
    Page p{m, graphics, columns, std::clamp(read_once(m.cursor_row), 0, text_rows - 1),
           std::clamp(read_once(m.cursor_column), 0, columns - 1)};
    // A child that prints for ever sends more than the screen can show:
    // only what stays on it is drawn.
    if (const std::size_t skip = first_visible(bytes, p.column, columns); skip > 0) {
        bytes.remove_prefix(skip);
        p.row = text_rows - 1;
        p.column = 0;
    }
    for (char c : bytes) teletype(p, static_cast<std::uint8_t>(c));
    write_once(m.cursor_row, p.row);
    write_once(m.cursor_column, p.column);
}

} // namespace vpc::detail
