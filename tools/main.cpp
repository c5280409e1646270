// kitty-datac DATA_DIR RUN_DIR SHEET_PNG ICON_DIR: compiles the game's data.
// kitty-datac --one-maze N MAZE_FILE OUT_FILE: writes a maze file whose
// played mazes are all maze N of MAZE_FILE, so that every level shows it.
#include "tools/datac/compiler.h"
#include "tools/datac/maze_file.h"
#include "tools/datac/maze_rules.h"
#include "tools/datac/source_error.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

namespace {

int one_maze(const std::string& number, const std::string& maze_path, const std::string& out) {
    try {
        const datac::MazeFile file =
            datac::parse_maze_file(datac::read_text_file(maze_path), maze_path);
        const bool digits = !number.empty() && number.size() <= 2 &&
                            number.find_first_not_of("0123456789") == std::string::npos;
        const int n = digits ? std::stoi(number) : -1;
        if (n < 0 || n >= static_cast<int>(file.mazes.size())) {
            std::fprintf(stderr, "error: %s has mazes 0 to %zu; there is no maze %s\n",
                         maze_path.c_str(), file.mazes.size() - 1, number.c_str());
            return 1;
        }
        std::ofstream written(out, std::ios::binary | std::ios::trunc);
        written << datac::played_everywhere(file.mazes[static_cast<std::size_t>(n)]);
        if (written.flush()) return 0;
        std::fprintf(stderr, "error: %s: cannot write the file\n", out.c_str());
        return 1;
    } catch (const std::exception& fault) {
        std::fprintf(stderr, "error: %s\n", fault.what());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--one-maze")
        return one_maze(argv[2], argv[3], argv[4]);
    if (argc != 5) {
        std::fprintf(stderr, "usage: kitty-datac DATA_DIR RUN_DIR SHEET_PNG ICON_DIR\n"
                             "       kitty-datac --one-maze N MAZE_FILE OUT_FILE\n");
        return 2;
    }
    const datac::CompilerReport report = datac::compile_data({argv[1], argv[2], argv[3], argv[4]});
    for (const auto& warning : report.warnings)
        std::fprintf(stderr, "warning: %s\n", warning.c_str());
    for (const auto& error : report.errors) std::fprintf(stderr, "error: %s\n", error.c_str());
    return report.ok() ? 0 : 1;
}
