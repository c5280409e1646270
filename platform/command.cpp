// The command interpreter: runs a command line on this same machine.
#include "platform/machine.h"
#include "platform/vpc.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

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

[[noreturn]] void exec_interpreter(const char* command_line, const std::string& directory) {
    // Our programs come first, so "picview" is the viewer built with us and
    // never one elsewhere on the search path or in the data directory.
    std::string path = directory;
    if (const char* old = std::getenv("PATH"); old && *old) path += std::string(":") + old;
    setenv("PATH", path.c_str(), 1);
    int fd = detail::machine_fd();
    fcntl(fd, F_SETFD, 0); // the child joins through this descriptor
    setenv("VPC_MACHINE_FD", std::to_string(fd).c_str(), 1);
    const char* comspec = std::getenv("COMSPEC");
    const char* shell = comspec && *comspec ? comspec : "/bin/sh";
    execl(shell, shell, "-c", command_line, static_cast<char*>(nullptr));
    _exit(127);
}

} // namespace

// Every program started here is a process of its own and ends as one.
void detail::end_inner_program(int) {}

int run_command(const char* command_line) {
    detail::machine_call();
    detail::console_drain(); // what we printed comes before what the child prints
    std::fflush(nullptr);
    std::string directory = own_directory();
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) exec_interpreter(command_line, directory);

    int status = 0;
    for (;;) {
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (done < 0 && errno != EINTR) return -1;
        // The child moves the machine now; the script and our ticks wait
        // until it is done, so the two never service the machine at once.
        detail::console_drain();
        detail::host().child_running();
    }
    detail::console_drain();
    detail::machine_call(); // catch up on the ticks the child's run took
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return -1;
}

} // namespace vpc
