// The thinking scene that opens a stage: Kitty thinks, has an idea with a
// rising chirp, then speaks the stage title letter by letter with a random
// blip per letter. No music is serviced and no key is read here.
#include "game/data/data.h"
#include "game/scenes/scenes.h"
#include "game/screen/screen.h"
#include "game/shared.h"
#include "platform/vpc.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::int16_t magnify = 2;  // every picture of the scene is 64x64
constexpr std::int16_t no_music = 0; // service_music flag: the scene never services music
constexpr std::int16_t kitty_x = 20; // Kitty's picture covers x 20..83, y 100..163
constexpr std::int16_t kitty_y = 100;
constexpr std::int16_t idea_x = 20; // the idea picture, above Kitty
constexpr std::int16_t idea_y = 20;
constexpr std::int16_t text_x = 100; // every text of the scene starts right of Kitty
constexpr std::int16_t text_y = 120;
constexpr std::uint8_t ink = 15;
constexpr std::uint8_t background = 0;

// scene_bank slots
constexpr int speech_frame_1 = 0;
constexpr int speech_frame_2 = 1;
constexpr int thinking_frame = 2;
constexpr int idea_frame = 3;
constexpr int idea_picture = 4;
// tile_bank slot whose pixels are all colour 1 (always black)
constexpr int plain_tile = 30;

constexpr unsigned hold_ms = 2000; // each part of the scene is held this long
constexpr unsigned chirp_step_ms = 1;
constexpr int chirp_steps = 10; // 300, 500, ..., 2100 Hz
constexpr unsigned chirp_low_hz = 300;
constexpr unsigned chirp_step_hz = 200;
constexpr std::int32_t blip_low_hz = 1000; // blips lie in 1000..1699 Hz
constexpr std::int32_t blip_spread_hz = 700;
constexpr std::int32_t pause_low_ms = 100; // each pause lies in 100..149 ms
constexpr std::int32_t pause_spread_ms = 50;
constexpr std::int32_t rand_range = 32768; // random_value gives 0..32767

const char* const thinking_text = "Kitty is thinking";
const char* const idea_text = "Ahaaaa!  I know!";

void draw_kitty(Bank bank, int picture) {
    draw_scaled(kitty_x, kitty_y, magnify, slot(bank, picture), no_music);
}

void draw_idea(Bank bank, int picture) {
    draw_scaled(idea_x, idea_y, magnify, slot(bank, picture), no_music);
}

// low + r * spread / 32768 for a fresh r; the product needs 32 bits.
std::int32_t random_between(std::int32_t low, std::int32_t spread) {
    return low + static_cast<std::int32_t>(random_value()) * spread / rand_range;
}

} // namespace

void chirp() {
    for (int i = 0; i < chirp_steps; ++i) {
        vpc::speaker_tone(chirp_low_hz + chirp_step_hz * static_cast<unsigned>(i));
        vpc::delay_ms(chirp_step_ms);
    }
    vpc::speaker_off();
}

void kitty_thinks(const char* title) {
    clear_screen();
    draw_kitty(scene_bank, thinking_frame);
    draw_text(text_x, text_y, thinking_text, ink);
    vpc::delay_ms(hold_ms);

    draw_kitty(scene_bank, idea_frame);
    draw_idea(scene_bank, idea_picture);
    draw_text(text_x, text_y, thinking_text, background);
    draw_text(text_x, text_y, idea_text, ink);
    chirp();
    vpc::delay_ms(hold_ms);

    draw_idea(tile_bank, plain_tile);
    draw_text(text_x, text_y, idea_text, background);
    kitty_speaks(title);
}

void kitty_speaks(const char* text) {
    const auto n = static_cast<std::int16_t>(std::strlen(text));
    std::int16_t x = text_x;
    for (std::int16_t i = 0; i < n; ++i) {
        const auto code = static_cast<std::uint8_t>(text[i]);
        if (code != ' ') {
            draw_kitty(scene_bank, speech_frame_1);
            draw_char(x, text_y, code, ink);
            // Three draws per letter, in this order: tone, sounding pause, silent pause.
            const std::int32_t tone_hz = random_between(blip_low_hz, blip_spread_hz);
            vpc::speaker_tone(static_cast<unsigned>(tone_hz));
            vpc::delay_ms(static_cast<unsigned>(random_between(pause_low_ms, pause_spread_ms)));
            // The tone goes on while the second frame is drawn.
            draw_kitty(scene_bank, speech_frame_2);
            vpc::speaker_off();
            vpc::delay_ms(static_cast<unsigned>(random_between(pause_low_ms, pause_spread_ms)));
        }
        x = static_cast<std::int16_t>(x + 8);
    }
    vpc::speaker_off();
    draw_kitty(scene_bank, speech_frame_1);
    vpc::delay_ms(hold_ms);
}
