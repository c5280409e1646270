// The data compiler: every source in data/ to every file the game reads.
#pragma once

#include <string>
#include <vector>

namespace datac {

struct CompilerPaths {
    std::string data_dir;  // the sources: game.gpl, art/, titles/, maze.txt, music/
    std::string run_dir;   // where the game's files go
    std::string sheet_png; // the review contact sheet
    std::string icon_dir;  // the desktop icons (kitty-maze-SIZE.png, kitty-maze.svg)
};

struct CompilerReport {
    std::vector<std::string> errors;   // "file:line: message"; any error fails the build
    std::vector<std::string> warnings; // missing art, padded with placeholders
    bool ok() const { return errors.empty(); }
};

// Compiles everything. Output files are written only when no source has a fault.
CompilerReport compile_data(const CompilerPaths& paths);

// The score files the game plays, checked with the game's own compiler and
// copied as they stand.
const std::vector<std::string>& score_file_names();

} // namespace datac
