#include "tools/datac/tiles.h"

#include "tools/datac/source_error.h"

#include <algorithm>
#include <filesystem>

namespace datac {

namespace fs = std::filesystem;

namespace {

constexpr std::uint8_t placeholder_ink = 13;  // light magenta: no art uses it
constexpr std::uint8_t placeholder_paper = 1; // black
constexpr int placeholder_check = 4;          // pixels per checker square

std::string where(const std::string& file, int line) {
    return file + ":" + std::to_string(line);
}

} // namespace

std::vector<Tile> parse_tile_file(const std::string& text, const std::string& file_name,
                                  const Legend& legend) {
    std::vector<Tile> tiles;
    const auto lines = split_lines(text);
    std::size_t i = 0;
    while (i < lines.size()) {
        const std::string& line = lines[i];
        const int line_no = static_cast<int>(i) + 1;
        ++i;
        if (line.empty() || line.rfind("--", 0) == 0) continue;
        if (line.rfind("tile ", 0) != 0 || line.size() <= 5)
            throw SourceError(file_name, line_no,
                              "expected \"tile NAME\", a comment (\"--\") or a blank line");
        Tile tile;
        tile.name = line.substr(5);
        tile.origin = where(file_name, line_no);
        // The rows follow at once: a row may start with "--" (orange), so no
        // comment or blank line is looked for among them.
        for (int y = 0; y < tile_size; ++y, ++i) {
            if (i >= lines.size())
                throw SourceError(file_name, line_no,
                                  "tile \"" + tile.name + "\" has " + std::to_string(y) +
                                      " rows, expected 32");
            const std::string& row = lines[i];
            const int row_no = static_cast<int>(i) + 1;
            for (std::size_t x = 0; x < row.size() && x < tile_size; ++x) {
                const auto ch = static_cast<unsigned char>(row[x]);
                if (legend[ch] < 0)
                    throw SourceError(file_name, row_no,
                                      std::string("unknown character '") + row[x] + "' in column " +
                                          std::to_string(x + 1));
                tile.pixels[y * tile_size + x] = static_cast<std::uint8_t>(legend[ch]);
            }
            if (row.size() != tile_size)
                throw SourceError(file_name, row_no,
                                  "row has " + std::to_string(row.size()) +
                                      " characters, expected 32");
        }
        tiles.push_back(std::move(tile));
    }
    return tiles;
}

Tile placeholder_tile() {
    Tile tile;
    tile.name = "missing";
    tile.placeholder = true;
    for (int y = 0; y < tile_size; ++y)
        for (int x = 0; x < tile_size; ++x) {
            const bool ink = ((x / placeholder_check) + (y / placeholder_check)) % 2 == 0;
            tile.pixels[y * tile_size + x] = ink ? placeholder_ink : placeholder_paper;
        }
    return tile;
}

ArtFile compile_art_folder(const std::string& folder, const std::string& name, int wanted_tiles,
                           const Legend& legend) {
    ArtFile art;
    art.name = name;
    std::vector<fs::path> files;
    if (fs::is_directory(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().extension() == ".txt")
                files.push_back(entry.path());
    std::sort(files.begin(), files.end());

    for (const auto& file : files) {
        const std::string path = file.string();
        auto tiles = parse_tile_file(read_text_file(path), path, legend);
        for (auto& tile : tiles) {
            if (static_cast<int>(art.tiles.size()) == wanted_tiles) {
                const auto colon = tile.origin.rfind(':');
                throw SourceError(path, std::stoi(tile.origin.substr(colon + 1)),
                                  "tile \"" + tile.name + "\" is one too many: " + name +
                                      ".grp holds " + std::to_string(wanted_tiles) +
                                      (wanted_tiles == 1 ? " tile" : " tiles"));
            }
            art.tiles.push_back(std::move(tile));
        }
    }
    const int drawn = static_cast<int>(art.tiles.size());
    if (drawn < wanted_tiles) {
        const int missing = wanted_tiles - drawn;
        const std::string slots = missing == 1 ? "a placeholder in slot " + std::to_string(drawn)
                                               : "placeholders in slots " + std::to_string(drawn) +
                                                     "-" + std::to_string(wanted_tiles - 1);
        art.warnings.push_back(folder + ": " + std::to_string(drawn) + " of " +
                               std::to_string(wanted_tiles) + " tiles drawn; " + name +
                               ".grp gets " + slots);
        while (static_cast<int>(art.tiles.size()) < wanted_tiles)
            art.tiles.push_back(placeholder_tile());
    }
    return art;
}

std::vector<std::string> floor_warnings(const ArtFile& floor) {
    std::vector<std::string> warnings;
    for (const auto& tile : floor.tiles) {
        const auto holes = std::count(tile.pixels.begin(), tile.pixels.end(), 0);
        if (!tile.placeholder && holes > 0)
            warnings.push_back(tile.origin + ": floor tile \"" + tile.name + "\" has " +
                               std::to_string(holes) + " pixels of colour 0 ('.'), shown black");
    }
    return warnings;
}

std::vector<std::uint8_t> grp_bytes(const std::vector<Tile>& tiles) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(tiles.size() * tile_bytes);
    for (const auto& tile : tiles)
        bytes.insert(bytes.end(), tile.pixels.begin(), tile.pixels.end());
    return bytes;
}

} // namespace datac
