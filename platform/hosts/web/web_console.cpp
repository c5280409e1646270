// The console in the browser: the page collects every byte the programs
// write to standard output and error, in the order written; at each idle
// point they go onto the machine's screen as the BIOS teletype writes them,
// and to the browser's own console.
#include "platform/hosts/web/web_host.h"
#include "platform/machine.h"

#include <array>
#include <cstdio>
#include <string>

namespace vpc::detail {

void console_start() {
    // Unbuffered, so printf and perror reach the page in order.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
}

void console_drain() {
    std::array<char, 4096> buffer;
    for (;;) {
        const int n = web_console_take(buffer.data(), static_cast<int>(buffer.size()));
        if (n <= 0) return;
        console_write(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
}

// One page, one program at a time: nothing can print after the end.
void console_close() {
    console_drain();
}

void terminal_error(std::string_view line) {
    const std::string text(line);
    web_log(text.c_str());
}

// Shots are pictures of the headless host's runs; a page shows its screen
// itself (and hands it to its tests as indexed pixels, see web_host.cpp).
bool write_shot(const MachineState&, const std::string& path) {
    output_failed("cannot write shot " + path, "the page takes no shots");
    return false;
}

} // namespace vpc::detail
