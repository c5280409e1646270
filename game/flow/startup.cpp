// The start-up and the menu loop: everything the game needs from the start is
// allocated and read here, then the menu plays one game per Enter.
#include "game/clock/clock.h"
#include "game/data/data.h"
#include "game/flow/flow.h"
#include "game/music/music.h"
#include "game/scenes/scenes.h"
#include "game/screen/screen.h"
#include "game/shutdown.h"
#include "platform/vpc.h"

#include <cstdio>
#include <cstdlib>

Bank tile_bank;
Bank scene_bank;

namespace {

constexpr std::uint8_t key_quit = 'q';
constexpr std::uint8_t key_quit_capital = 'Q';
constexpr std::uint8_t key_enter = 0x0D; // carriage return

// A bank starts zeroed, so a slot that nothing loads draws nothing; empty
// when there is no memory for it.
Bank allocate_bank() {
    void* block = std::calloc(bank_bytes, 1);
    if (block == nullptr) return {};
    return {static_cast<Tile*>(block), bank_slots};
}

// The two allocations come before anything else is set up, so their failure
// ends the program at once, without the exit path and its key wait.
[[noreturn]] void memory_error() {
    std::fflush(stdout);
    std::perror("Memory Error");
    vpc::exit_program(1);
}

// The character code of the key the menu acts on: q, Q or Enter. Every other
// key is read and has no effect.
std::uint8_t wait_menu_key() {
    std::uint8_t key = 0;
    while (key != key_quit && key != key_quit_capital && key != key_enter) {
        if (music_on) music_service();
        if (vpc::key_waiting()) key = static_cast<std::uint8_t>(vpc::read_key() & 0xFF);
    }
    return key;
}

} // namespace

void start_up() {
    screen = vpc::video_window();
    tile_bank = allocate_bank();
    if (tile_bank.empty()) memory_error();
    scene_bank = allocate_bank();
    if (scene_bank.empty()) {
        std::free(tile_bank.data());
        tile_bank = {};
        memory_error();
    }
    install_tick();
    seed_random(static_cast<std::uint32_t>(vpc::calendar_seconds()) & 0xFFFF);
    load_mazes();
    load_game_art();
    music_on = music_init();

    // The viewer's result is not looked at: a picture that cannot be shown
    // leaves its complaint on the screen, and the game goes on.
    vpc::run_command("picview cattitle.pcx");
    while (!vpc::key_waiting()) {
    }
    vpc::read_key(); // the title's key never reaches the menu
}

void menu_loop() {
    for (;;) {
        vpc::run_command("picview catmenu.pcx");
        if (music_on) compile_score("lumo.txt");
        const std::uint8_t key = wait_menu_key();
        if (music_on) music_stop();
        if (key == key_quit || key == key_quit_capital) shutdown(0);

        // The viewer has changed the mode and the colours since the last game.
        init_graphics();
        play_stages();
        finale();
        if (music_on) music_reset();
    }
}
