// The one exit path after start-up: undoes it in a fixed order.
#include "game/shutdown.h"
#include "game/clock/clock.h"
#include "game/music/music.h"
#include "game/screen/screen.h"
#include "game/shared.h"
#include "platform/vpc.h"

#include <cstdio>
#include <cstdlib>

void shutdown(std::int16_t code) {
    // A fatal message printed just before stays readable until a key.
    if (code != 0) {
        vpc::set_close_code(code); // closing the window instead ends the same way
        vpc::read_key();
    }
    std::free(tile_bank.data());
    tile_bank = {};
    std::free(scene_bank.data());
    scene_bank = {};
    if (music_on) {
        std::free(score_buffer);
        score_buffer = nullptr;
        music_stop();
    }
    remove_tick();
    close_graphics();
    std::fflush(stdout);
    vpc::set_mode(vpc::mode_text); // also clears the screen
    vpc::exit_program(code);
}
