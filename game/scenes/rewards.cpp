// The reward scenes that close a stage: a title, the score line and Kitty
// animated in the top-left corner with the reward music, until a key.
#include "game/clock/clock.h"
#include "game/data/data.h"
#include "game/music/music.h"
#include "game/scenes/scenes.h"
#include "game/screen/screen.h"
#include "game/shared.h"
#include "platform/vpc.h"

#include <charconv>
#include <cstdint>

namespace {

constexpr std::int16_t frame_magnify = 3; // 96x96 frames at the top-left corner
constexpr std::int16_t text_x = 110;      // texts stand right of the animation
constexpr std::int16_t title_y = 20;
constexpr std::int16_t thank_you_y = 70;
constexpr std::uint8_t ink = 15;
constexpr std::uint8_t shadow = 7;
// A frame stays two timer ticks, about 110 ms, so the animation keeps a
// child's pace however quickly a frame is drawn.
constexpr std::uint32_t frame_hold_ticks = 2;

// The score block.
constexpr std::int16_t says_y = 150;
constexpr std::int16_t count_line_y = 176;
constexpr std::int16_t count_x = 190; // the number, whatever its digits
constexpr std::int16_t count_word_x = 214;
constexpr std::int16_t face_x = 16; // the 64x64 picture beside the block
constexpr std::int16_t face_y = 120;
constexpr std::int16_t face_magnify = 2;
constexpr int refusal_slot = 11; // tile_bank
constexpr int thanks_slot = 13;

// scene_bank slots of the animations
constexpr int happy_first = 5;     // 5, 6 alternating
constexpr int goodnight_first = 7; // 7..10 back and forth
constexpr int had_fun_first = 11;  // 11..14 back and forth
constexpr int swing_last = 3;      // frame index 0..3 of a swing

void draw_shadowed(std::int16_t x, std::int16_t y, const char* text) {
    draw_text(static_cast<std::int16_t>(x + 1), static_cast<std::int16_t>(y + 1), text, shadow);
    draw_text(x, y, text, ink);
}

std::uint32_t ticks_now() {
    std::uint32_t now = 0;
    read_ticks(&now);
    return now;
}

bool reached(std::uint32_t now, std::uint32_t due) {
    return static_cast<std::int32_t>(now - due) >= 0;
}

// The animation's clock: the tick at which the frame being drawn gives way.
// Each frame is due two ticks after the one before, counted from that due
// tick rather than from the drawing, so a key test before a frame that idles
// into the next tick takes nothing from the pace. The count starts at the
// first frame, and again after the animation fell behind by more than a tick.
struct FrameClock {
    bool started = false;
    std::uint32_t due = 0;

    std::uint32_t next() {
        const std::uint32_t now = ticks_now();
        if (!started || reached(now, due + 2)) due = now;
        started = true;
        due += frame_hold_ticks;
        return due;
    }
};

// Draws a frame and holds it until the due tick, servicing the music when the
// flag asks; a key ends the hold at once, so the scene still stops within one
// frame.
void show_frame(int picture, std::int16_t service_music, std::uint32_t due) {
    draw_scaled(0, 0, frame_magnify, slot(scene_bank, picture), service_music);
    while (!vpc::key_waiting()) {
        if (service_music > 0) music_service();
        if (reached(ticks_now(), due)) break;
    }
}

// Steps 1 to 4 of every reward scene; gives the service_music flag.
std::int16_t open_scene(const char* title, bool title_shadow, bool thank_you) {
    clear_screen();
    std::int16_t service_music = 0;
    if (music_on) {
        music_rewind();
        service_music = 1;
    }
    if (title_shadow)
        draw_shadowed(text_x, title_y, title);
    else
        draw_text(text_x, title_y, title, ink);
    if (thank_you) draw_shadowed(text_x, thank_you_y, "Thank you");
    score_line();
    return service_music;
}

// Steps 6 and 7: the music stops and every waiting key is thrown away.
void close_scene() {
    if (music_on) music_stop();
    while (vpc::key_waiting()) vpc::read_key();
}

// Frames first .. first + 3 and back, the end frames once per swing; the key
// test comes before every frame.
void swing(int first, std::int16_t service_music) {
    int f = 0;
    int d = 1;
    FrameClock clock;
    while (!vpc::key_waiting()) {
        show_frame(first + f, service_music, clock.next());
        f += d;
        if (f >= swing_last)
            d = -1;
        else if (f <= 0)
            d = 1;
    }
}

} // namespace

void kitty_happy() {
    const std::int16_t service_music = open_scene("Kitty is happy!", false, true);
    // The key test comes before each pair, so the scene always ends on slot 6.
    FrameClock clock;
    while (!vpc::key_waiting()) {
        show_frame(happy_first, service_music, clock.next());
        show_frame(happy_first + 1, service_music, clock.next());
    }
    close_scene();
}

void kitty_had_fun() {
    swing(had_fun_first, open_scene("Kitty had fun!", false, true));
    close_scene();
}

void kitty_goodnight() {
    swing(goodnight_first, open_scene("Goodnight Kitty...", true, false));
    close_scene();
}

void score_line() {
    draw_shadowed(text_x, says_y, "Kitty says :");
    if (mistake_count > 0) {
        draw_scaled(face_x, face_y, face_magnify, slot(tile_bank, refusal_slot), 0);
        draw_text(text_x, count_line_y, "You made ", ink);
        char digits[10] = {};
        std::to_chars(digits, digits + sizeof digits - 1, mistake_count);
        draw_text(count_x, count_line_y, digits, ink);
        draw_text(count_word_x, count_line_y, mistake_count > 1 ? "mistakes" : "mistake", ink);
    } else {
        draw_scaled(face_x, face_y, face_magnify, slot(tile_bank, thanks_slot), 0);
        draw_text(text_x, count_line_y, "Well done ! ", ink);
    }
}
