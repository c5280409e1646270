// Test helpers for running real programs on the headless machine.
//
//   ProgramRun run = run_program(KITTY_RUN_DIR "/game",
//                                {{"VPC_HOST", "headless"}, {"VPC_SCRIPT", "+500 Enter"}},
//                                data_dir);
//   EXPECT_EQ(run.exit_code, 0);
//   EXPECT_THAT(run.output, HasSubstr("..."));
//
// run_program runs a command line through /bin/sh with the given settings
// added to the environment (a fresh machine: the test's own machine settings
// are not inherited), in directory cwd when given, and collects standard
// output and standard error. Programs of the machine print both streams
// through their console, in order, onto standard output.
//
// power_on_headless_once powers a headless machine on inside the test
// program, for tests of routines that make machine calls themselves.
//
// read_shot reads an indexed PNG shot back: its palette indices and palette.
// shot_text reads the characters of a text-mode shot (640x400, 8x16 cells)
// back by matching each cell against the machine's font.
#pragma once

#include "platform/settings.h"
#include "platform/vpc.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <png.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kitty_test {

struct ProgramRun {
    int exit_code = -1; // -1: did not end normally
    std::string output; // standard output
    std::string errors; // standard error
};

using Settings = std::vector<std::pair<std::string, std::string>>;

// Clears every machine setting (all VPC_ variables) and COMSPEC from this
// process's environment, so the next program powered on makes a fresh
// machine of its own, driven only by what is set after.
inline void clear_machine_settings() {
    std::vector<std::string> names;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view variable(*entry);
        if (variable.starts_with(vpc::setting_prefix))
            names.emplace_back(variable.substr(0, variable.find('=')));
    }
    for (const std::string& name : names) unsetenv(name.c_str());
    unsetenv("COMSPEC");
}

// Powers the headless machine on inside this test program itself, once per
// process: no machine setting but the host and those in settings (which the
// first call alone sets). For routines that use the machine's calls directly.
inline void power_on_headless_once(const Settings& settings = {}) {
    static bool powered = false;
    if (powered) return;
    clear_machine_settings();
    setenv("VPC_HOST", "headless", 1);
    for (const auto& [name, value] : settings) setenv(name.c_str(), value.c_str(), 1);
    vpc::power_on();
    powered = true;
}

inline ProgramRun run_program(const std::string& command_line, const Settings& settings = {},
                              const std::string& cwd = "") {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return {};
    pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        close(err[0]);
        close(err[1]);
        clear_machine_settings();
        for (const auto& [name, value] : settings) setenv(name.c_str(), value.c_str(), 1);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        execl("/bin/sh", "sh", "-c", command_line.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    ProgramRun run;
    std::array<pollfd, 2> fds{{{out[0], POLLIN, 0}, {err[0], POLLIN, 0}}};
    std::array<std::string*, 2> into{&run.output, &run.errors};
    int open_streams = 2;
    while (open_streams > 0) {
        if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                into[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_streams;
            }
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    return run;
}

struct Shot {
    int width = 0, height = 0;
    bool indexed = false;              // 8-bit palette image
    std::vector<std::uint8_t> pixels;  // palette indices, row by row
    std::vector<std::uint8_t> palette; // R, G, B per entry
    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Decodes an open PNG file into shot; false if it is not a readable PNG.
inline bool decode_shot(std::FILE* file, Shot& shot) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    shot.width = static_cast<int>(png_get_image_width(png, info));
    shot.height = static_cast<int>(png_get_image_height(png, info));
    shot.indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE &&
                   png_get_bit_depth(png, info) == 8;
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colours, &count))
        for (int i = 0; i < count; ++i)
            shot.palette.insert(shot.palette.end(),
                                {colours[i].red, colours[i].green, colours[i].blue});
    std::size_t row_bytes = png_get_rowbytes(png, info);
    shot.pixels.resize(row_bytes * static_cast<std::size_t>(shot.height));
    for (int y = 0; y < shot.height; ++y)
        png_read_row(png, &shot.pixels[static_cast<std::size_t>(y) * row_bytes], nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Reads an 8-bit palette PNG without expanding it; width 0 if unreadable.
inline Shot read_shot(const std::string& path) {
    Shot shot;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return shot;
    bool ok = decode_shot(file, shot);
    std::fclose(file);
    return ok ? shot : Shot{};
}

// The character in the 8x8 cell at pixel (x0, y0) drawn rows_per_line times
// each, ink being any pixel other than paper; '?' when no glyph matches.
inline char cell_char(const Shot& shot, int x0, int y0, int rows_per_line, std::uint8_t paper) {
    const std::uint8_t* font = vpc::rom_font_8x8();
    for (int code = 32; code < 127; ++code) {
        bool same = true;
        for (int y = 0; y < 8 * rows_per_line && same; ++y)
            for (int x = 0; x < 8 && same; ++x) {
                bool ink = shot.at(x0 + x, y0 + y) != paper;
                bool glyph_ink = font[code * 8 + y / rows_per_line] & (0x80 >> x);
                same = ink == glyph_ink;
            }
        if (same) return static_cast<char>(code);
    }
    return '?';
}

// The 25 lines of a text-mode shot, trailing blanks removed.
inline std::vector<std::string> shot_text(const Shot& shot) {
    std::vector<std::string> lines;
    for (int row = 0; row < 25; ++row) {
        std::string line;
        for (int column = 0; column < 80; ++column)
            line += cell_char(shot, column * 8, row * 16, 2, 0);
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back(line);
    }
    return lines;
}

} // namespace kitty_test
