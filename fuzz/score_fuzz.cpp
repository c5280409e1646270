// The score compiler on any text, then the sequencer playing what it made
// for a few thousand steps through the real FM driver on the machine's FM
// card. The buffer past the compiled score is poisoned, so a channel that
// reads beyond its score's end is reported, and the game's instruments are
// handed to the driver from the end of a page with a locked page behind it,
// so a program number past the bank is reported however far it reaches.
#include "fuzz/fuzz_machine.h"
#include "game/clock/clock.h"
#include "game/music/fm/fm.h"
#include "game/music/instrument_bank.h"
#include "game/music/score.h"
#include "platform/vpc.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

namespace {

constexpr int steps = 4000;
constexpr int steps_per_tick = 3; // the game services the music a few times a tick
constexpr std::uint16_t card_base_port = 0x220;

int score_file = -1;
std::string score_path;
std::uint8_t* buffer = nullptr;
std::span<const Instrument> instruments;

// The instrument bank's records, ending where an unreadable page begins.
std::span<const Instrument> fenced_instruments() {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* pages =
        mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) std::abort();
    auto* fence = static_cast<std::uint8_t*>(pages) + page;
    if (mprotect(fence, page, PROT_NONE) != 0) std::abort();
    auto* copy = reinterpret_cast<Instrument*>(fence - sizeof instrument_bank);
    std::copy(instrument_bank.begin(), instrument_bank.end(), copy);
    return {copy, instrument_bank.size()};
}

void game_instruments() {
    fm_reset();
    fm_init();
    fm_set_instruments(instruments);
}

void load(const std::uint8_t* data, std::size_t size) {
    if (ftruncate(score_file, 0) != 0 || lseek(score_file, 0, SEEK_SET) != 0) std::abort();
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = write(score_file, data + done, size - done);
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // With its FM card: no setting takes it out.
    fuzz::power_on_headless({"VPC_FM"});

    fm_base_port = card_base_port;
    if ((fm_detect() & 0x0002) == 0) {
        std::fputs("fuzz_score: no FM chip on the machine\n", stderr);
        std::abort();
    }
    instruments = fenced_instruments();
    game_instruments();

    score_file = memfd_create("score", 0);
    if (score_file < 0) std::abort();
    score_path = "/proc/self/fd/" + std::to_string(score_file);
    buffer = static_cast<std::uint8_t*>(std::malloc(score_bytes));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    load(data, size);
    const ScoreResult result = compile_score_file(
        score_path.c_str(), std::span<std::uint8_t, score_bytes>(buffer, score_bytes));
    if (result.error == ScoreError::none) {
        if (score_end > score_bytes) std::abort();
        ASAN_POISON_MEMORY_REGION(buffer + score_end, score_bytes - score_end);
        sequencer_rewind();
        for (int step = 0; step < steps; ++step) {
            sequencer_step(buffer);
            if (step % steps_per_tick == 0) tick_handler();
        }
        ASAN_UNPOISON_MEMORY_REGION(buffer, score_bytes);
    } else if (score_error_format(result.error) == nullptr) {
        std::abort(); // every refusal has its message, and the file always opens
    }
    // Silence and the game's instruments again, as the game does between tunes.
    game_instruments();
    return 0;
}
