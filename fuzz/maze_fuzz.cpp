// The maze reader on any text: it must stay inside the text and the table,
// and what it reports must agree with what it stored.
#include "formats/maze_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

constexpr std::size_t table_bytes = maze_table_cells;
constexpr std::uint8_t unwritten = 0xEE;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Copies of exact size: a read or write past either end is reported.
    const auto text = std::make_unique<std::uint8_t[]>(size);
    std::copy(data, data + size, text.get());
    const auto table = std::make_unique<std::uint8_t[]>(table_bytes);
    std::fill(table.get(), table.get() + table_bytes, unwritten);

    const MazeReadResult result = read_mazes(
        {text.get(), size}, std::span<std::uint8_t, maze_table_cells>(table.get(), table_bytes));

    if (result.maze_count < 0 || result.maze_count > max_mazes) std::abort();
    if ((result.fault == MazeFault::none) != (result.line == 0)) std::abort();
    // Every stored maze holds digits only.
    const std::size_t stored = static_cast<std::size_t>(result.maze_count) * maze_cells;
    if (std::any_of(table.get(), table.get() + stored, [](std::uint8_t v) { return v > 9; }))
        std::abort();
    return 0;
}
