// The music's start and playback calls: the FM card is looked for once at
// start-up; while it is missing every call returns at once and the game runs
// with its speaker sounds alone.
#include "game/music/music.h"

#include "game/music/fm/fm.h"
#include "game/music/instrument_bank.h"
#include "game/music/score.h"
#include "game/shutdown.h"

#include <cstdio>
#include <cstdlib>

std::int16_t music_on = 0;
std::uint8_t* score_buffer = nullptr;

namespace {

constexpr std::uint16_t card_base_port = 0x220;
constexpr std::uint16_t detect_chip_bit = 0x0002;

} // namespace

std::int16_t music_init() {
    score_buffer = static_cast<std::uint8_t*>(std::malloc(score_bytes));
    if (score_buffer == nullptr) {
        std::printf("play : Memory error dude, program aborted\n");
        shutdown(1);
    }
    fm_base_port = card_base_port;
    if ((fm_detect() & detect_chip_bit) == 0) {
        std::free(score_buffer);
        score_buffer = nullptr;
        return 0;
    }
    fm_init();
    fm_set_instruments(instrument_bank);
    return 1;
}

void music_service() {
    if (!music_on) return;
    sequencer_step(score_buffer);
}

void music_rewind() {
    if (!music_on) return;
    sequencer_rewind();
}

void music_stop() {
    if (!music_on) return;
    fm_reset();
    fm_init();
    fm_set_instruments(instrument_bank);
}

void music_reset() {
    if (!music_on) return;
    fm_reset();
}

void compile_score(const char* path) {
    if (!music_on) return;
    const ScoreResult result =
        compile_score_file(path, std::span<std::uint8_t, score_bytes>(score_buffer, score_bytes));
    if (result.error == ScoreError::none) return;
    if (result.error == ScoreError::cannot_open) {
        std::fflush(stdout);
        std::perror("Error");
    } else {
        std::printf(score_error_format(result.error), path, result.line);
    }
    shutdown(1);
}
