// The monitor's picture of the text screen: the cursor is an underline in its
// cell's colour on lines 13 and 14 of the 16, drawn only when asked for.
#include "platform/host.h"
#include "platform/machine_state.h"
#include "platform/vpc.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

std::unique_ptr<vpc::MachineState> text_machine() {
    auto m = std::make_unique<vpc::MachineState>();
    m->mode = vpc::mode_text;
    for (std::size_t i = 0; i < m->text.size(); i += 2) {
        m->text[i] = 'A';
        m->text[i + 1] = 0x1E; // yellow on blue
    }
    return m;
}

TEST(Frame, TheCursorUnderlinesItsCellOnlyWhenShown) {
    auto m = text_machine();
    m->cursor_column = 5;
    m->cursor_row = 3;
    vpc::Frame plain, with_cursor;
    vpc::compose_frame(*m, plain);
    vpc::compose_frame(*m, with_cursor, true);
    ASSERT_EQ(plain.width, 640);
    ASSERT_EQ(plain.height, 400);
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * plain.width + x;
            const bool under = x / 8 == 5 && y / 16 == 3 && (y % 16 == 13 || y % 16 == 14);
            if (under)
                ASSERT_EQ(with_cursor.pixels[at], 0x0E) << x << "," << y;
            else
                ASSERT_EQ(with_cursor.pixels[at], plain.pixels[at]) << x << "," << y;
        }
}

TEST(Frame, NoCursorOutsideTheTextScreenOrInGraphics) {
    auto m = text_machine();
    m->cursor_column = vpc::text_columns; // past the last column
    m->cursor_row = 0;
    vpc::Frame plain, with_cursor;
    vpc::compose_frame(*m, plain);
    vpc::compose_frame(*m, with_cursor, true);
    EXPECT_EQ(with_cursor.pixels, plain.pixels);

    m->mode = vpc::mode_graphics;
    m->cursor_column = 0;
    m->video[0] = 9;
    vpc::compose_frame(*m, plain);
    vpc::compose_frame(*m, with_cursor, true);
    EXPECT_EQ(with_cursor.pixels, plain.pixels);
    EXPECT_EQ(with_cursor.pixels[0], 9);
}

// The cursor in each corner cell of the screen is drawn; one a cell past
// any edge is not.
TEST(Frame, TheCursorReachesEveryEdgeCell) {
    struct Case {
        int column, row;
        bool drawn;
    };
    const Case cases[] = {{0, 0, true},   {79, 0, true},  {0, 24, true},  {79, 24, true},
                          {-1, 0, false}, {0, -1, false}, {80, 0, false}, {0, 25, false}};
    auto m = text_machine();
    vpc::Frame plain;
    vpc::compose_frame(*m, plain);
    for (const Case& c : cases) {
        m->cursor_column = c.column;
        m->cursor_row = c.row;
        vpc::Frame with_cursor;
        vpc::compose_frame(*m, with_cursor, true);
        std::size_t changed = 0;
        for (std::size_t i = 0; i < plain.pixels.size(); ++i)
            changed += with_cursor.pixels[i] != plain.pixels[i];
        // Two lines of the cell's 8 pixels, where the 'A' leaves paper.
        std::size_t under = 0;
        if (c.drawn) {
            for (int y : {13, 14})
                for (int x = 0; x < 8; ++x) {
                    const std::size_t at =
                        static_cast<std::size_t>(c.row * 16 + y) * plain.width + c.column * 8 + x;
                    under += plain.pixels[at] != 0x0E;
                }
        }
        EXPECT_EQ(changed, under) << c.column << "," << c.row;
        if (c.drawn) {
            EXPECT_GT(changed, 0u) << c.column << "," << c.row;
        }
    }
}

// The font the text screen is drawn in keeps its glyphs whole to their
// edges: the first and last row and column of the cell.
TEST(RomFont, GlyphsKeepTheirEdgeRowsAndColumns) {
    struct Case {
        char code;
        int row;
        std::uint8_t bits;
    };
    const Case cases[] = {
        {'!', 0, 0x18}, // ...##...
        {'#', 2, 0xFE}, // #######.
        {'*', 3, 0xFF}, // ########
        {'_', 7, 0xFF}, // ########
    };
    const std::uint8_t* font = vpc::rom_font_8x8();
    for (const Case& c : cases)
        EXPECT_EQ(font[static_cast<std::uint8_t>(c.code) * 8 + c.row], c.bits)
            << c.code << " row " << c.row;
}

} // namespace
