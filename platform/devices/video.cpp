// The VGA: the video window, the colour registers and the mode set.
#include "platform/machine.h"
#include "platform/vpc.h"

#include <algorithm>
#include <array>

namespace vpc {
namespace {

// The VGA's default 256-colour palette: the 16 text colours, 16 greys, then
// a wheel of 24 hues at three saturations in each of three intensities,
// then 8 blacks.
constexpr std::array<std::uint8_t, 768> default_palette = [] {
    std::array<std::uint8_t, 768> p{};
    constexpr std::uint8_t ega[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                         {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                         {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                         {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    constexpr std::uint8_t greys[16] = {0,  5,  8,  11, 14, 17, 20, 24,
                                        28, 32, 36, 40, 45, 50, 56, 63};
    // Levels from none to full of one saturation and intensity.
    constexpr std::uint8_t levels[9][5] = {
        {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
        {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
        {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
    int n = 0;
    auto put = [&p, &n](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        p[n * 3] = r;
        p[n * 3 + 1] = g;
        p[n * 3 + 2] = b;
        ++n;
    };
    for (auto& c : ega) put(c[0], c[1], c[2]);
    for (std::uint8_t g : greys) put(g, g, g);
    for (auto& l : levels) {
        // blue -> magenta -> red -> yellow -> green -> cyan -> blue, 4 steps each
        for (int i = 0; i < 4; ++i) put(l[i], l[0], l[4]);
        for (int i = 4; i > 0; --i) put(l[4], l[0], l[i]);
        for (int i = 0; i < 4; ++i) put(l[4], l[i], l[0]);
        for (int i = 4; i > 0; --i) put(l[i], l[4], l[0]);
        for (int i = 0; i < 4; ++i) put(l[0], l[4], l[i]);
        for (int i = 4; i > 0; --i) put(l[0], l[i], l[4]);
    }
    return p; // entries 248..255 stay black
}();

void clear_text(MachineState& m) {
    for (std::size_t i = 0; i < m.text.size(); i += 2) {
        m.text[i] = ' ';
        m.text[i + 1] = text_attribute;
    }
}

} // namespace

VideoWindow video_window() {
    detail::machine_call();
    return VideoWindow{detail::machine().video.data()};
}

void set_mode(std::uint8_t mode) {
    detail::machine_call();
    detail::console_drain(); // text printed before the switch belongs to the old screen
    MachineState& m = detail::machine();
    m.mode = mode;
    m.cursor_column = 0;
    m.cursor_row = 0;
    m.palette = default_palette;
    if (mode == mode_graphics)
        m.video.fill(0);
    else
        clear_text(m);
}

void set_colour_registers(int first, int count, const std::uint8_t* rgb) {
    detail::machine_call();
    MachineState& m = detail::machine();
    for (int i = 0; i < count; ++i) {
        int reg = (first + i) & 0xFF; // the register index wraps, as the DAC's does
        for (int c = 0; c < 3; ++c) m.palette[reg * 3 + c] = rgb[i * 3 + c] & 0x3F;
    }
}

} // namespace vpc

namespace vpc::detail {

void reset_video(MachineState& m) {
    m.mode = mode_text;
    m.palette = default_palette;
    m.video.fill(0);
    clear_text(m);
    m.cursor_column = 0;
    m.cursor_row = 0;
}

} // namespace vpc::detail
