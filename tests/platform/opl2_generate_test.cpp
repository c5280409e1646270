// The browser build's OPL2 generate (the core's first register bank alone)
// against the core's full generate: the same sample every time, whatever an
// OPL2 program writes, rhythm mode and waveforms included.
#include "tests/platform/vendored/opl_core_renamed.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>

namespace {

struct Chips {
    std::unique_ptr<opl3_chip> full = std::make_unique<opl3_chip>();
    std::unique_ptr<opl3_chip> opl2 = std::make_unique<opl3_chip>();
    Chips() {
        vendored_OPL3_Reset(full.get(), 49716);
        vendored_OPL3_Reset(opl2.get(), 49716);
    }
    void write(std::uint16_t reg, std::uint8_t value) {
        vendored_OPL3_WriteReg(full.get(), reg, value);
        vendored_OPL3_WriteReg(opl2.get(), reg, value);
    }
};

// Registers an OPL2 program writes, weighted towards notes starting and
// stopping so that envelopes, feedback and rhythm all run.
std::uint16_t random_register(std::mt19937& rng) {
    static constexpr std::uint16_t groups[] = {0x20, 0x40, 0x60, 0x80, 0xE0, 0xA0, 0xB0,
                                               0xB0, 0xB0, 0xC0, 0xBD, 0x08, 0x01};
    const std::uint16_t base = groups[rng() % std::size(groups)];
    if (base == 0xBD || base == 0x08 || base == 0x01) return base;
    const bool per_channel = base >= 0xA0 && base <= 0xC0;
    return static_cast<std::uint16_t>(base + rng() % (per_channel ? 9 : 0x16));
}

TEST(Opl2Generate, GivesTheFullCoresLeftSampleForEveryOpl2Write) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 rng(seed);
        Chips chips;
        chips.write(0x01, 0x20); // waveforms on
        int loud = 0;
        for (int sample = 0; sample < 400000; ++sample) {
            if (rng() % 64 == 0) {
                const std::uint16_t reg = random_register(rng);
                chips.write(reg, static_cast<std::uint8_t>(rng()));
            }
            Bit16s stereo[2] = {};
            Bit16s mono = 0;
            vendored_OPL3_Generate(chips.full.get(), stereo);
            OPL2_Generate(chips.opl2.get(), &mono);
            ASSERT_EQ(mono, stereo[0]) << "seed " << seed << ", sample " << sample;
            loud += mono != 0;
        }
        // The writes made sound for most of the run, so the check had something to compare.
        EXPECT_GT(loud, 200000) << "seed " << seed;
    }
}

} // namespace
