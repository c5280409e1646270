#include "tools/datac/contact_sheet.h"

#include "tools/datac/label_font.h"
#include "tools/datac/manifest.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace datac {

namespace {

constexpr Rgb sheet_grey{128, 128, 128};
constexpr Rgb label_ink{16, 16, 16};
constexpr Rgb missing_ink{200, 0, 0};
constexpr int margin = 12;
constexpr int tile_scale = 4;
constexpr int cell_tile = tile_size * tile_scale; // 128 pixels
constexpr int cell_width = cell_tile + 12;
constexpr int cell_height = cell_tile + 36; // room for two label lines
constexpr int columns = 8;
constexpr int floor_scale = 2;
constexpr int floor_cell = tile_size * floor_scale + 4;
constexpr int floor_label_width = 64;
constexpr int kitty_rest_tiles[] = {8, 4, 12, 16}; // rest frames: right, left, down, up

// Files of one kind share rows: "backg3" goes with "backg0".
std::string group_of(const ArtFile& file) {
    if (file.tiles.size() > 1) return file.name;
    std::string group = file.name;
    while (!group.empty() && std::isdigit(static_cast<unsigned char>(group.back())))
        group.pop_back();
    if (group == "backg" || group == "wall") return group;
    return "items";
}

const ArtFile* find_file(const std::vector<ArtFile>& files, const std::string& name) {
    for (const auto& file : files)
        if (file.name == name) return &file;
    return nullptr;
}

struct Placement {
    const ArtFile* file;
    int slot;
    int column, row;
};

} // namespace

RgbaImage contact_sheet(const std::vector<ArtFile>& files, const Palette& palette) {
    std::vector<Placement> placements;
    int column = 0, row = 0;
    std::string group;
    for (const auto& file : files) {
        if (group_of(file) != group && column != 0) {
            column = 0;
            ++row;
        }
        group = group_of(file);
        for (int slot = 0; slot < static_cast<int>(file.tiles.size()); ++slot) {
            placements.push_back({&file, slot, column, row});
            if (++column == columns) {
                column = 0;
                ++row;
            }
        }
    }
    const int tile_rows = row + (column != 0 ? 1 : 0);

    const ArtFile* kitty = find_file(files, "gblock01");
    const int floor_columns =
        1 + static_cast<int>(std::size(kitty_rest_tiles)) + static_cast<int>(item_names().size());
    const int width =
        std::max(columns * cell_width, floor_label_width + floor_columns * floor_cell) + 2 * margin;
    const int floors_top = margin + tile_rows * cell_height + margin;
    const int height = floors_top + art_sets * floor_cell + margin;
    RgbaImage sheet(width, height, sheet_grey);

    for (const auto& p : placements) {
        const Tile& tile = p.file->tiles[p.slot];
        const int x = margin + p.column * cell_width;
        const int y = margin + p.row * cell_height;
        draw_tile(sheet, tile.pixels, palette, x, y, tile_scale, true);
        draw_label(sheet, p.file->name + " " + std::to_string(p.slot), x, y + cell_tile + 4, 2,
                   label_ink);
        draw_label(sheet, tile.placeholder ? std::string("missing") : tile.name, x,
                   y + cell_tile + 22, 1, tile.placeholder ? missing_ink : label_ink);
    }

    // Each floor under the things that stand on it, as the maze shows them.
    for (int set = 0; set < art_sets; ++set) {
        const int y = floors_top + set * floor_cell;
        draw_label(sheet, "set " + std::to_string(set), margin, y + 26, 2, label_ink);
        const ArtFile* floor = find_file(files, "backg" + std::to_string(set));
        std::vector<const TilePixels*> standing;
        if (const ArtFile* wall = find_file(files, "wall" + std::to_string(set)))
            standing.push_back(&wall->tiles[0].pixels);
        if (kitty)
            for (int t : kitty_rest_tiles) standing.push_back(&kitty->tiles[t].pixels);
        for (const auto& item : item_names())
            if (const ArtFile* file = find_file(files, item))
                standing.push_back(&file->tiles[0].pixels);
        for (std::size_t i = 0; i < standing.size(); ++i) {
            const int x = margin + floor_label_width + static_cast<int>(i) * floor_cell;
            if (floor) draw_tile(sheet, floor->tiles[0].pixels, palette, x, y, floor_scale, false);
            draw_tile(sheet, *standing[i], palette, x, y, floor_scale, true);
        }
    }
    return sheet;
}

} // namespace datac
