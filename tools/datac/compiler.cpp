#include "tools/datac/compiler.h"

#include "tools/datac/contact_sheet.h"
#include "tools/datac/icon.h"
#include "tools/datac/image.h"
#include "tools/datac/legend.h"
#include "tools/datac/manifest.h"
#include "tools/datac/maze_file.h"
#include "tools/datac/maze_rules.h"
#include "tools/datac/palette.h"
#include "tools/datac/pcx.h"
#include "tools/datac/score_file.h"
#include "tools/datac/source_error.h"
#include "tools/datac/tiles.h"
#include "tools/datac/titles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>

namespace datac {

namespace fs = std::filesystem;

namespace {

constexpr int icon_tile = 8; // gblock01 tile 8: Kitty at rest, facing right
const char* const title_names[] = {"cattitle", "catmenu"};

void write_bytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error(path.string() + ": cannot write the file");
}

// The game's files first, then any other folder of data/art/ in name order.
std::vector<PictureFile> picture_files(const fs::path& art_dir) {
    std::vector<PictureFile> files = game_picture_files();
    std::set<std::string> known;
    for (const auto& file : files) known.insert(file.name);
    std::vector<std::string> extra;
    if (fs::is_directory(art_dir))
        for (const auto& entry : fs::directory_iterator(art_dir))
            if (entry.is_directory() && !known.count(entry.path().filename().string()))
                extra.push_back(entry.path().filename().string());
    std::sort(extra.begin(), extra.end());
    for (const auto& name : extra) files.push_back({name, 1});
    return files;
}

} // namespace

const std::vector<std::string>& score_file_names() {
    static const std::vector<std::string> names = {"lumo.txt", "tessin.txt", "morvad.txt",
                                                   "masque.txt"};
    return names;
}

CompilerReport compile_data(const CompilerPaths& paths) {
    CompilerReport report;
    const fs::path data(paths.data_dir);
    const fs::path run(paths.run_dir);
    auto attempt = [&report](auto&& step) {
        try {
            step();
        } catch (const std::exception& fault) {
            report.errors.emplace_back(fault.what());
        }
    };

    Palette palette{};
    Legend legend{};
    attempt([&] { palette = read_gpl((data / "game.gpl").string()); });
    attempt([&] { legend = read_legend((data / "art" / "legend.txt").string()); });
    if (!report.ok()) return report;

    std::vector<ArtFile> art;
    for (const auto& file : picture_files(data / "art"))
        attempt([&] {
            art.push_back(compile_art_folder((data / "art" / file.name).string(), file.name,
                                             file.tiles, legend));
            for (const auto& warning : art.back().warnings) report.warnings.push_back(warning);
            if (file.name.rfind("backg", 0) == 0)
                for (const auto& warning : floor_warnings(art.back()))
                    report.warnings.push_back(warning);
        });

    std::string letters_text;
    Letters letters;
    std::vector<TitlePicture> titles;
    attempt([&] {
        const std::string path = (data / "titles" / "letters.txt").string();
        letters = parse_letters(read_text_file(path), path);
    });
    if (report.ok())
        for (const char* name : title_names)
            attempt([&] {
                const std::string path = (data / "titles" / (std::string(name) + ".txt")).string();
                titles.push_back(compose_title(read_text_file(path), path, palette, letters, art));
            });

    std::string maze_text;
    attempt([&] {
        const std::string path = (data / "maze.txt").string();
        maze_text = read_text_file(path);
        check_maze_rules(parse_maze_file(maze_text, path), maze_text, path);
    });
    std::vector<std::string> scores;
    for (const auto& name : score_file_names())
        attempt([&] {
            const std::string path = (data / "music" / name).string();
            scores.push_back(read_text_file(path));
            check_score_file(scores.back(), path, name);
        });
    if (!report.ok()) return report;

    attempt([&] {
        fs::create_directories(run);
        const auto dac = to_dac(palette);
        write_bytes(run / "game.pal", std::vector<std::uint8_t>(dac.begin(), dac.end()));
        for (const auto& file : art) write_bytes(run / (file.name + ".grp"), grp_bytes(file.tiles));
        for (std::size_t i = 0; i < titles.size(); ++i)
            write_bytes(run / (std::string(title_names[i]) + ".pcx"),
                        encode_pcx(titles[i].image, titles[i].palette));
        write_bytes(run / "maze.txt",
                    std::vector<std::uint8_t>(maze_text.begin(), maze_text.end()));
        for (std::size_t i = 0; i < scores.size(); ++i)
            write_bytes(run / score_file_names()[i],
                        std::vector<std::uint8_t>(scores[i].begin(), scores[i].end()));
        write_png(paths.sheet_png, contact_sheet(art, palette));
        write_icons(paths.icon_dir, art.front().tiles[icon_tile].pixels, palette);
    });
    return report;
}

} // namespace datac
