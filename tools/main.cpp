// kitty-datac DATA_DIR RUN_DIR SHEET_PNG ICON_DIR: compiles the game's data.
#include "tools/datac/compiler.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: kitty-datac DATA_DIR RUN_DIR SHEET_PNG ICON_DIR\n");
        return 2;
    }
    const datac::CompilerReport report = datac::compile_data({argv[1], argv[2], argv[3], argv[4]});
    for (const auto& warning : report.warnings)
        std::fprintf(stderr, "warning: %s\n", warning.c_str());
    for (const auto& error : report.errors) std::fprintf(stderr, "error: %s\n", error.c_str());
    return report.ok() ? 0 : 1;
}
