// The resting FM core's view of the emulator's insides: the fade-out test
// and the run-through, held against the core's own stepping. A core whose
// free-running state changes shape fails here first.
#include "platform/sound/fm_core_rest.h"

extern "C" {
#include <adplug/nukedopl.h>
}

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using vpc::sound::core_all_faded;
using vpc::sound::core_run_through;

constexpr int chip_rate_hz = 49716;

void generate(opl3_chip& chip, std::int64_t samples) {
    Bit16s stereo[2];
    for (std::int64_t i = 0; i < samples; ++i) OPL3_Generate(&chip, stereo);
}

// A core after a note with deep tremolo and vibrato on voice 0, keyed off
// and faded out: every free-running part has moved and the operators' phases
// are not at zero.
std::unique_ptr<opl3_chip> faded_core() {
    auto chip = std::make_unique<opl3_chip>();
    OPL3_Reset(chip.get(), chip_rate_hz);
    for (auto [reg, value] : {std::pair{0xBD, 0xC0},
                              {0x20, 0xE1},
                              {0x23, 0xE1},
                              {0x40, 0x10},
                              {0x43, 0x00},
                              {0x60, 0xF0},
                              {0x63, 0xF0},
                              {0x80, 0x0F},
                              {0x83, 0x0F},
                              {0xA0, 0x50},
                              {0xC0, 0x0E},
                              {0xB0, 0x2A}})
        OPL3_WriteReg(chip.get(), static_cast<Bit16u>(reg), static_cast<Bit8u>(value));
    generate(*chip, 2000);
    EXPECT_FALSE(core_all_faded(*chip)) << "a note keyed on sounds";
    OPL3_WriteReg(chip.get(), 0xB0, 0x0A); // key off
    generate(*chip, 1);
    EXPECT_FALSE(core_all_faded(*chip)) << "a note released is still fading";
    for (int i = 0; i < chip_rate_hz && !core_all_faded(*chip); ++i) generate(*chip, 1);
    EXPECT_TRUE(core_all_faded(*chip)) << "the release ends";
    return chip;
}

TEST(FmCoreRest, RunThroughLeavesTheFreeRunningStateAsGeneratingDoes) {
    // Across each step of the tremolo (64), the vibrato (1024), the sample
    // counter's wrap (65536) and many noise steps.
    for (std::int64_t samples : {1, 63, 64, 1023, 1024, 65535, 65536, 70001, 300000}) {
        SCOPED_TRACE(testing::Message() << samples << " samples");
        auto ran = faded_core();
        auto rested = std::make_unique<opl3_chip>();
        std::memcpy(rested.get(), ran.get(), sizeof(opl3_chip));
        generate(*ran, samples);
        core_run_through(*rested, samples);
        EXPECT_EQ(rested->timer, ran->timer);
        EXPECT_EQ(rested->tremolopos, ran->tremolopos);
        EXPECT_EQ(rested->tremolo, ran->tremolo);
        EXPECT_EQ(rested->vibpos, ran->vibpos);
        EXPECT_EQ(rested->noise, ran->noise);
        // What the run-through leaves alone, the run leaves alone too.
        EXPECT_EQ(rested->tremoloshift, ran->tremoloshift);
        EXPECT_EQ(rested->vibshift, ran->vibshift);
        EXPECT_TRUE(core_all_faded(*ran));
        for (std::size_t i = 0; i < std::size(ran->slot); ++i) {
            EXPECT_EQ(rested->slot[i].eg_rout, ran->slot[i].eg_rout) << "slot " << i;
            EXPECT_EQ(rested->slot[i].eg_gen, ran->slot[i].eg_gen) << "slot " << i;
        }
    }
}

} // namespace
