// The level set-up's random draws, given as a script of raw random values.
#include "game/data/data.h"
#include "game/flow/level_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Load {
    std::string name;
    int slot;
    std::uint16_t count;
};

struct DrawScript {
    std::vector<std::int16_t> values;
    std::size_t next = 0;
    std::vector<Load> loads;
    std::vector<Tile> bank = std::vector<Tile>(bank_slots);

    DrawScript() { tile_bank = bank; }
    ~DrawScript() { tile_bank = {}; }

    auto random() {
        return [this] {
            EXPECT_LT(next, values.size()) << "more random draws than expected";
            return next < values.size() ? values[next++] : std::int16_t{0};
        };
    }
    auto loader() {
        return [this](const char* name, std::span<std::uint8_t> dest) {
            const auto offset = dest.data() - tile_bank.front().data();
            loads.push_back({name, static_cast<int>(offset / tile_bytes),
                             static_cast<std::uint16_t>(dest.size())});
            EXPECT_EQ(offset % tile_bytes, 0);
        };
    }
};

TEST(ChoiceFrom, StaysInRangeAtBothEnds) {
    EXPECT_EQ(choice_from(0, 4), 0);
    EXPECT_EQ(choice_from(32767, 4), 3);
    EXPECT_EQ(choice_from(32767, 12), 11); // 32767 * 12 needs more than 16 bits
    EXPECT_EQ(choice_from(32767, 7), 6);
    EXPECT_EQ(choice_from(16384, 7), 3);
    EXPECT_EQ(choice_from(4681, 7), 0); // 4681 * 7 = 32767
    EXPECT_EQ(choice_from(4682, 7), 1);
}

TEST(PlaceItems, DrawsTargetThenDecoysInRisingSlotOrder) {
    struct Case {
        const char* what;
        std::int16_t wanted;
        std::vector<std::int16_t> values;
        std::int16_t target;
        std::vector<Load> loads;
    };
    const std::vector<Case> cases = {
        {"all draws at 0: slot 1, decoys Blocks",
         5,
         {0, 0, 0, 0},
         1,
         {{"milk.grp", 1, 1024},
          {"Blocks.grp", 2, 1024},
          {"Blocks.grp", 3, 1024},
          {"Blocks.grp", 4, 1024}}},
        {"all draws at 32767: slot 4, decoys umbrella",
         5,
         {32767, 32767, 32767, 32767},
         4,
         {{"milk.grp", 4, 1024},
          {"umbrella.grp", 1, 1024},
          {"umbrella.grp", 2, 1024},
          {"umbrella.grp", 3, 1024}}},
        // Wanted item 0 drawn as a decoy twice for slot 1, once for slot 4.
        {"the wanted item is drawn again",
         0,
         {8192, 0, 0, 2731, 21846, 0, 5462},
         2,
         {{"Blocks.grp", 2, 1024},
          {"book.grp", 1, 1024},
          {"pillow.grp", 3, 1024},
          {"bowl.grp", 4, 1024}}},
        {"wanted 11 at 32767 is rejected",
         11,
         {16384, 32767, 0, 32767, 2800, 32767, 2800},
         3,
         {{"umbrella.grp", 3, 1024},
          {"Blocks.grp", 1, 1024},
          {"book.grp", 2, 1024},
          {"book.grp", 4, 1024}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawScript setup;
        setup.values = c.values;
        Level level{};
        place_items_from(level, c.wanted, setup.random(), setup.loader());
        EXPECT_EQ(level.target_slot, c.target);
        EXPECT_EQ(setup.next, c.values.size());
        ASSERT_EQ(setup.loads.size(), c.loads.size());
        for (std::size_t i = 0; i < c.loads.size(); ++i) {
            EXPECT_EQ(setup.loads[i].name, c.loads[i].name) << "load " << i;
            EXPECT_EQ(setup.loads[i].slot, c.loads[i].slot) << "load " << i;
            EXPECT_EQ(setup.loads[i].count, c.loads[i].count) << "load " << i;
        }
    }
}

TEST(PlaceItems, TheWantedItemIsNeverADecoy) {
    // Every raw value in turn: whatever the draws, only the target slot holds it.
    for (std::int16_t wanted = 0; wanted < item_count; ++wanted) {
        for (int start = 0; start < 32768; start += 97) {
            DrawScript setup;
            for (int i = 0; i < 64; ++i)
                setup.values.push_back(static_cast<std::int16_t>((start + i * 2731) % 32768));
            Level level{};
            place_items_from(level, wanted, setup.random(), setup.loader());
            ASSERT_GE(level.target_slot, 1);
            ASSERT_LE(level.target_slot, 4);
            ASSERT_EQ(setup.loads.size(), 4u);
            for (const Load& l : setup.loads)
                ASSERT_EQ(l.name == item_files[wanted].data(), l.slot == level.target_slot)
                    << l.name << " in slot " << l.slot;
        }
    }
}

TEST(ChooseLevelArt, CopiesTheDrawnMazeAndLoadsTheSetsTiles) {
    for (int m = 0; m < max_mazes; ++m)
        for (int i = 0; i < maze_cells; ++i)
            maze_table[m * maze_cells + i] = static_cast<std::uint8_t>((m * 3 + i) % 10);
    struct Case {
        std::int16_t r, set;
        int maze;
        const char *wall, *background;
    };
    for (const Case c :
         {Case{0, 0, 0, "wall0.grp", "backg0.grp"}, Case{32767, 6, 6, "wall6.grp", "backg6.grp"},
          Case{14043, 3, 2, "wall3.grp", "backg3.grp"},
          Case{14044, 2, 3, "wall2.grp", "backg2.grp"}}) {
        DrawScript setup;
        setup.values = {c.r};
        Level level{};
        choose_level_art_from(level, c.set, setup.random(), setup.loader());
        EXPECT_EQ(setup.next, 1u);
        EXPECT_TRUE(std::equal(level.grid, level.grid + maze_cells,
                               maze_table.begin() + c.maze * maze_cells))
            << "maze " << c.maze;
        ASSERT_EQ(setup.loads.size(), 2u);
        EXPECT_EQ(setup.loads[0].name, c.wall);
        EXPECT_EQ(setup.loads[0].slot, 9);
        EXPECT_EQ(setup.loads[1].name, c.background);
        EXPECT_EQ(setup.loads[1].slot, 0);
    }
    maze_table.fill(0);
}

} // namespace
