// The command interpreter: runs a command line on this same machine.
#include "platform/machine.h"
#include "platform/settings.h"
#include "platform/vpc.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vpc {
namespace {

// The directory this program was started from, where the programs built
// with it live.
std::string own_directory() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    std::string exe(path, static_cast<std::size_t>(n));
    return exe.substr(0, exe.find_last_of('/'));
}

// A child past the time limit gets this long to stop by itself at its next
// machine call before it is ended.
constexpr auto limit_grace = std::chrono::seconds(1);

// The interpreter's start, all made before the fork: the child of a process
// with other threads (sound, video) may only make async-signal-safe calls
// until it execs. An allocator lock another thread held at the fork stays
// held in the child, so a setenv or a string there could hang it for good
// (in the sanitizer build about one start in two did).
struct Launch {
    std::string shell;
    std::vector<std::string> environment; // NAME=value, as the interpreter gets them
    std::vector<char*> envp;
    std::string failure; // what the child says if the shell cannot start
    int machine_fd = -1;
};

Launch prepare_launch(const std::string& directory) {
    Launch l;
    const char* comspec = std::getenv("COMSPEC");
    l.shell = comspec && *comspec ? comspec : "/bin/sh";
    // Our programs come first, so "picview" is the viewer built with us and
    // never one elsewhere on the search path or in the data directory.
    std::string path = directory;
    if (const char* old = std::getenv("PATH"); old && *old) path += std::string(":") + old;
    l.machine_fd = detail::machine_fd();
    const std::string fd_name = std::string(machine_fd_variable) + "=";
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view variable(*entry);
        if (!variable.starts_with("PATH=") && !variable.starts_with(fd_name))
            l.environment.emplace_back(variable);
    }
    l.environment.push_back("PATH=" + path);
    l.environment.push_back(fd_name + std::to_string(l.machine_fd)); // the child joins through it
    for (std::string& variable : l.environment) l.envp.push_back(variable.data());
    l.envp.push_back(nullptr);
    // As a shell says of a program it cannot find, so a broken COMSPEC does
    // not leave a silent black screen.
    l.failure = "vpc: " + l.shell + ": ";
    return l;
}

[[noreturn]] void exec_interpreter(const Launch& l, const char* command_line) {
    // The interpreter dies with us, and through it the programs it started.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    fcntl(l.machine_fd, F_SETFD, 0);
    const char* argv[] = {l.shell.c_str(), "-c", command_line, nullptr};
    execve(l.shell.c_str(), const_cast<char* const*>(argv), l.envp.data());
    detail::terminal_error(l.failure);
    detail::terminal_error(std::strerror(errno));
    detail::terminal_error("\n");
    _exit(127);
}

} // namespace

// Every program started here is a process of its own and ends as one.
void detail::end_inner_program(int) {}

int run_command(const char* command_line) {
    detail::machine_call();
    detail::console_drain(); // what we printed comes before what the child prints
    std::fflush(nullptr);
    const Launch launch = prepare_launch(own_directory());
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) exec_interpreter(launch, command_line);

    int status = 0;
    const auto real_now = [] { return std::chrono::steady_clock::now(); };
    std::int64_t seen_clock = detail::host().now_ns();
    auto seen_at = real_now();
    std::optional<std::chrono::steady_clock::time_point> limit_seen;
    const std::int64_t limit_ns = detail::limit_ns();
    for (;;) {
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (done < 0 && errno != EINTR) return -1;
        // The child moves the machine now; the script and our ticks wait
        // until it is done, so the two never service the machine at once.
        detail::console_drain();
        detail::host().child_running();
        bool stalled = false;
        if (const std::int64_t now = detail::host().now_ns(); now != seen_clock) {
            seen_clock = now;
            seen_at = real_now();
        } else if (real_now() - seen_at >= detail::stall_time) {
            detail::host().child_stalled();
            stalled = true;
        }
        if (limit_ns <= 0 || detail::host().now_ns() < limit_ns) continue;
        if (!limit_seen) limit_seen = real_now();
        if (!stalled && real_now() - *limit_seen < limit_grace) continue;
        kill(child, SIGKILL);
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        detail::stop_at_limit();
    }
    detail::console_drain();
    detail::machine_call(); // catch up on the ticks the child's run took
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return -1;
}

} // namespace vpc
