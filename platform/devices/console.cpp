// The console: standard output and error of the program come through one
// pipe (so their order is kept) and go to the terminal that started the
// machine and onto the machine's screen, as the BIOS teletype writes them.
#include "platform/machine.h"
#include "platform/vpc.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <span>
#include <unistd.h>

// Present when a sanitizer is linked in: where its reports go.
extern "C" void __sanitizer_set_report_fd(void* fd) __attribute__((weak));

namespace vpc::detail {
namespace {

constexpr int pipe_bytes = 1 << 20; // a program may print this much between machine calls
// One drain takes at most what the pipe holds: a program's own output
// between two idle points comes out whole, and a child that prints for ever
// cannot keep the drain from returning to the machine's clock, its limit
// and the window's close.
constexpr std::size_t drain_bytes = pipe_bytes;

int console_read_fd = -1;
// The terminal, as the first program found it; read from the machine once.
int terminal_out = -1, terminal_err = STDERR_FILENO;

void write_all(int fd, const char* data, std::size_t size) {
    while (fd >= 0 && size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// Reads what the pipe holds, up to drain_bytes, into buffer; each block read
// goes on to the terminal, and to the screen unless to_screen is false.
std::size_t drain(std::span<char> buffer, bool to_screen) {
    std::size_t total = 0;
    while (console_read_fd >= 0 && total < buffer.size()) {
        const ssize_t n = read(console_read_fd, buffer.data() + total, buffer.size() - total);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        write_all(terminal_out, buffer.data() + total, static_cast<std::size_t>(n));
        total += static_cast<std::size_t>(n);
    }
    if (to_screen && total > 0) console_write({buffer.data(), total});
    return total;
}

// A program that dies of a signal still shows what it printed last (an
// assertion, say): drain the pipe, then die as it would have.
void drain_and_die(int signal_number) {
    console_drain();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

// After a sanitizer's report only the terminal is written: the screen's
// code may be what the report is about, and running it again would report
// again.
void drain_to_terminal() {
    static char buffer[64 * 1024];
    for (std::size_t left = drain_bytes; left > 0;) {
        const std::size_t n = drain({buffer, std::min(left, sizeof buffer)}, false);
        if (n == 0) return;
        left -= n;
    }
}

// What the program printed before a sanitizer's report must not be lost:
// the sanitizer ends the process without running exit handlers, so the pipe
// is drained on its death hook. Each sanitizer runtime loaded keeps its own
// hooks (GCC's ASan and UBSan are two libraries), so every loaded object that
// has one is told. A report that goes to standard error (UBSan's: it sets
// its descriptor when it first reports, closing any given before) is in the
// pipe by then and is drained with the rest.
void drain_at_sanitizer_death() {
    const auto visit = [](dl_phdr_info* info, std::size_t, void*) -> int {
        const char* name = info->dlpi_name && *info->dlpi_name ? info->dlpi_name : nullptr;
        void* object = dlopen(name, RTLD_LAZY | RTLD_NOLOAD);
        if (!object) return 0;
        using SetDeathCallback = void (*)(void (*)());
        if (auto set_death =
                reinterpret_cast<SetDeathCallback>(dlsym(object, "__sanitizer_set_death_callback")))
            set_death(drain_to_terminal);
        dlclose(object);
        return 0;
    };
    dl_iterate_phdr(visit, nullptr);
}

void keep_last_words() {
    for (int signal_number : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
        struct sigaction old {};
        // Leave a handler someone else installed (a sanitizer's) alone.
        if (sigaction(signal_number, nullptr, &old) == 0 && old.sa_handler == SIG_DFL)
            std::signal(signal_number, drain_and_die);
    }
    // ASan's reports (and LeakSanitizer's, which may be long) go straight to
    // the terminal; it reads its settings at start, so the descriptor holds.
    if (__sanitizer_set_report_fd)
        __sanitizer_set_report_fd(
            reinterpret_cast<void*>(static_cast<std::intptr_t>(terminal_err)));
    drain_at_sanitizer_death();
}

} // namespace

void console_start() {
    MachineState& m = machine();
    if (first_program()) {
        // Kept open for every program of the machine, so all of them reach
        // the terminal that started it.
        m.terminal_out_fd = dup(STDOUT_FILENO);
        m.terminal_err_fd = dup(STDERR_FILENO);
    }
    terminal_out = read_once(m.terminal_out_fd);
    terminal_err = read_once(m.terminal_err_fd);
    if (terminal_err < 0) terminal_err = STDERR_FILENO;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return; // console stays on the terminal only
    fcntl(ends[0], F_SETPIPE_SZ, pipe_bytes);
    fcntl(ends[0], F_SETFL, O_NONBLOCK);
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(ends[1], STDOUT_FILENO); // dup2 clears CLOEXEC: children print here too
    dup2(ends[1], STDERR_FILENO);
    close(ends[1]);
    console_read_fd = ends[0];
    std::setvbuf(stdout, nullptr, _IONBF, 0); // printf and perror reach the pipe in order
    keep_last_words();
}

void console_drain() {
    // Static storage that is never destroyed: the exit handlers drain too.
    static char buffer[drain_bytes];
    drain(buffer, true);
}

void console_close() {
    if (console_read_fd < 0) return;
    console_drain();
    std::fflush(nullptr);
    // Without a terminal, output goes nowhere rather than into a closed pipe.
    const int nowhere = terminal_out < 0 ? open("/dev/null", O_WRONLY | O_CLOEXEC) : -1;
    dup2(terminal_out >= 0 ? terminal_out : nowhere, STDOUT_FILENO);
    dup2(terminal_err, STDERR_FILENO);
    if (nowhere >= 0) close(nowhere);
    close(console_read_fd);
    console_read_fd = -1;
}

void terminal_error(std::string_view line) {
    write_all(terminal_err, line.data(), line.size());
}

} // namespace vpc::detail
