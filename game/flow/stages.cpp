// The stage script: three stages of three levels, each level set up from the
// level table with a random item placement, a random maze and the next art set.
#include "game/data/data.h"
#include "game/flow/flow.h"
#include "game/flow/level_setup.h"
#include "game/maze/maze.h"
#include "game/music/music.h"
#include "game/scenes/scenes.h"
#include "game/screen/screen.h"
#include "game/shutdown.h"

#include <algorithm>
#include <array>
#include <cstring>

std::int16_t mistake_count = 0;

namespace {

constexpr int stage_count = 3;
constexpr int levels_per_stage = 3;

// A stage title field: at most 24 characters.
using TitleText = std::array<char, 25>;

struct LevelRow {
    std::int16_t wanted; // index into item_files
    const char* wish;
    const char* thanks;
    const char* refusal;
};

// The nine levels in playing order: stage by stage, three levels each.
constexpr std::array<LevelRow, stage_count* levels_per_stage> level_table = {{
    {5, "Kitty\nwould\nlike the\nmilk", "Slurp!\nThanks", "NO!\nI want\nthe milk"},
    {3, "Kitty\nwould\nlike the\nfish", "Munch!\nThanks\nfriend", "NO!\nI want\nthe fish"},
    {2, "Kitty\nwants a\nbowl of\nwater", "Glug!\nGlug!\nThanks",
     "NO!\nI want\nthe bowl\nof water"},
    {6, "Kitty\nwould\nlike the\nmouse", "WEEEEE!\nThis is\nfun!\nThanks",
     "NO!\nI want\nthe\nmouse"},
    {9, "Kitty\nwould\nlike the\nstring", "Yahooo!\nThanks\nfriend", "NO!\nI want\nthe\nstring"},
    {0, "Kitty\nwants\nthe\nblocks", "Kazooo!\nWhat fun", "NO!\nI want\nthe\nblocks"},
    {10, "Kitty\nwants\nhis\nteddy", "Haaaaa..\nThanks", "NO!\nI want\nTEDDY!"},
    {1, "Kitty\nwould\nlike the\nbook", "Yawn!\nThanks\nbuddy", "NO!\nI want\nthe\nbook"},
    {8, "Kitty\nwants\nthe\npillow", "Now I\ncan\nSleep", "NO!\nI want\nthe\npillow"},
}};

// Every text fits its fixed field of the Level record with its terminating
// zero, and the bubble's room of 4 lines of at most 8 characters, so the
// copies below never cut one.
constexpr bool fits(const char* text, std::size_t field) {
    std::size_t length = 0, lines = 1, column = 0;
    for (; text[length] != '\0'; ++length) {
        column = text[length] == '\n' ? 0 : column + 1;
        lines += text[length] == '\n';
        if (column > 8) return false;
    }
    return length < field && lines <= 4;
}
static_assert(std::all_of(level_table.begin(), level_table.end(), [](const LevelRow& row) {
    return fits(row.wish, sizeof Level::wish_text) && fits(row.thanks, sizeof Level::thanks_text) &&
           fits(row.refusal, sizeof Level::refusal_text);
}));

std::array<TitleText, stage_count> stage_titles{};
std::int16_t art_set = 0;
Level level{};

// Copies text into a fixed field; every script text fits, the cut only guards.
template <std::size_t N> void copy_text(char (&field)[N], const char* text) {
    std::strncpy(field, text, N - 1);
    field[N - 1] = '\0';
}

void play_level(const LevelRow& row) {
    copy_text(level.refusal_text, row.refusal);
    copy_text(level.thanks_text, row.thanks);
    copy_text(level.wish_text, row.wish);
    place_items(level, row.wanted);
    choose_level_art(level, art_set);
    art_set = static_cast<std::int16_t>((art_set + 1) % art_set_count);
    if (music_on) music_rewind(); // the stage music starts afresh in every level
    draw_grid(level.grid);
    if (walk_maze(level) != 0) shutdown(0); // Esc leaves the whole program
}

void reward_scene(int stage) {
    switch (stage) {
    case 0:
        kitty_happy();
        break;
    case 1:
        kitty_had_fun();
        break;
    default:
        kitty_goodnight();
        break;
    }
}

} // namespace

void play_stages() {
    constexpr std::array<const char*, stage_count> titles = {
        "Kitty is Hungry!", "Kitty wants to Play!", "Kitty is Sleepy!"};
    for (int s = 0; s < stage_count; ++s) {
        std::strncpy(stage_titles[s].data(), titles[s], stage_titles[s].size() - 1);
        stage_titles[s].back() = '\0';
    }
    art_set = choice_from(random_value(), art_set_count);

    for (int s = 0; s < stage_count; ++s) {
        kitty_thinks(stage_titles[s].data());
        clear_screen();
        mistake_count = 0;
        if (music_on) compile_score("tessin.txt");
        for (int l = 0; l < levels_per_stage; ++l)
            play_level(level_table[s * levels_per_stage + l]);
        if (music_on) compile_score("morvad.txt");
        reward_scene(s);
    }
}

void place_items(Level& lvl, std::int16_t wanted) {
    place_items_from(lvl, wanted, random_value, load_file);
}

void choose_level_art(Level& lvl, std::int16_t set) {
    choose_level_art_from(lvl, set, random_value, load_file);
}
