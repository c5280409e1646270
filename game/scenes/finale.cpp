// The finale after the third stage: the book grows in the middle of the
// screen, four closing pictures follow, and the closing music plays until a key.
#include "game/data/data.h"
#include "game/music/music.h"
#include "game/scenes/scenes.h"
#include "game/screen/screen.h"
#include "game/shared.h"
#include "platform/vpc.h"

#include <cstdint>

namespace {

constexpr int book_slot = 1;      // tile_bank; level set-up fills it again
constexpr int closing_first = 15; // scene_bank 15..18
constexpr int closing_count = 4;
constexpr std::int16_t zoom_max = 5; // 160x160 at (80, 20)
constexpr unsigned step_ms = 200;    // after every picture
constexpr unsigned pause_ms = 400;   // between the book and the closing pictures

} // namespace

void finale() {
    clear_screen();
    if (music_on) compile_score("masque.txt");
    load_file("book.grp", slot(tile_bank, book_slot));
    for (std::int16_t k = 1; k <= zoom_max; ++k) {
        zoom_centred(k, slot(tile_bank, book_slot));
        vpc::delay_ms(step_ms);
    }
    vpc::delay_ms(pause_ms);
    for (int i = 0; i < closing_count; ++i) {
        zoom_centred(zoom_max, slot(scene_bank, closing_first + i));
        vpc::delay_ms(step_ms);
    }
    // The service returns at once while music is off, so it is called regardless.
    while (!vpc::key_waiting()) music_service();
    if (music_on) music_stop();
    vpc::read_key(); // only the key that ended the wait; later ones stay for the menu
}
