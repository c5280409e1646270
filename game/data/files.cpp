// The palette and picture files: read whole or in part into a buffer, with
// a fatal report when a file cannot be opened.
#include "game/data/data.h"

#include "game/screen/screen.h"
#include "game/shared.h"
#include "game/shutdown.h"
#include "platform/vpc.h"

#include <cerrno>
#include <cstdio>

namespace {

constexpr int plain_slot = 30;           // tile_bank's all-black tile
constexpr std::uint8_t plain_colour = 1; // always black on the screen
constexpr int block1_first_slot = 10;
constexpr int block1_tiles = 20; // slots 10..29
constexpr int block2_tiles = 19; // scene_bank slots 0..18

// Prints the file's own message, then the error report with the system's
// reason (errno as the failed call left it), and ends the program.
[[noreturn]] void report_unread(const char* format, const char* name) {
    const int reason = errno;
    std::printf(format, name);
    std::fflush(stdout); // the name comes before the report on the screen too
    errno = reason;
    std::perror("Error ");
    shutdown(1);
}

// Reads up to dest.size() bytes; a shorter file fills only the front of dest.
// A file that opens but cannot be read (a directory) is as fatal as one that
// does not open: its slots would stay unloaded.
void read_into(const char* name, std::span<std::uint8_t> dest, const char* format) {
    const int file = vpc::file_open(name);
    if (file < 0) report_unread(format, name);
    const bool failed = vpc::file_read(file, dest.data(), dest.size()) < 0;
    const int reason = errno;
    vpc::file_close(file);
    if (failed) {
        errno = reason;
        report_unread(format, name);
    }
}

} // namespace

void load_file(const char* name, std::span<std::uint8_t> dest) {
    read_into(name, dest, "%s : ");
}

void load_palette(const char* name, std::span<std::uint8_t, 768> dest) {
    read_into(name, dest, "%s, ");
}

void load_game_art() {
    load_palette("game.pal", game_palette);
    slot(tile_bank, plain_slot).fill(plain_colour);
    load_file("gblock01.grp", tile_bytes_of(tile_bank.subspan(block1_first_slot, block1_tiles)));
    load_file("gblock02.grp", tile_bytes_of(scene_bank.first(block2_tiles)));
}
