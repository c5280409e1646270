// The programs' data files. Opening never waits, so nothing can hold a
// program outside the machine; a read that waits for a pipe or a device
// keeps making machine calls, so the clock, the time limit and the window's
// close still reach the program.
#include "platform/machine.h"
#include "platform/vpc.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vpc {
namespace {

// How long one look at a silent pipe waits before the machine has its turn.
constexpr int wait_slice_ms = 10;

// A pipe's first byte, read at the open to learn that a writer is there.
std::map<int, std::uint8_t> first_bytes;

ssize_t read_some(int fd, void* dest, std::size_t bytes) {
    ssize_t n;
    do n = read(fd, dest, bytes);
    while (n < 0 && errno == EINTR);
    return n;
}

// Nothing to read yet: wait a little for it, then let the machine run. A
// wait that has gone on for the stall time moves headless time to the
// limit, as for a program stuck outside the machine.
void wait_for_data(int fd, std::chrono::steady_clock::time_point waiting_since) {
    pollfd look{fd, POLLIN, 0};
    (void)poll(&look, 1, wait_slice_ms);
    if (std::chrono::steady_clock::now() - waiting_since >= detail::stall_time)
        detail::host().child_stalled();
    detail::machine_call();
}

} // namespace

int file_open(const char* name) {
    detail::machine_call();
    const int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return fd;
    // A pipe that nobody writes reads as ended at once; one whose writer has
    // nothing yet says so (EAGAIN). Only the first is refused: reading it
    // would give an empty file, and opening it the ordinary way waits for
    // ever.
    std::uint8_t byte = 0;
    const ssize_t n = read_some(fd, &byte, 1);
    if (n == 1) {
        first_bytes[fd] = byte;
        return fd;
    }
    if (n < 0 && errno == EAGAIN) return fd;
    const int reason = n == 0 ? ENXIO : errno;
    close(fd);
    errno = reason;
    return -1;
}

std::ptrdiff_t file_read(int handle, void* dest, std::size_t bytes) {
    detail::machine_call();
    auto* out = static_cast<std::uint8_t*>(dest);
    std::size_t got = 0;
    if (auto first = first_bytes.find(handle); first != first_bytes.end() && bytes > 0) {
        out[got++] = first->second;
        first_bytes.erase(first);
    }
    auto waiting_since = std::chrono::steady_clock::now();
    bool waiting = false;
    while (got < bytes) {
        const ssize_t n = read_some(handle, out + got, bytes - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
            waiting = false;
            continue;
        }
        if (n == 0) break;
        if (errno != EAGAIN) return -1;
        if (!waiting) waiting_since = std::chrono::steady_clock::now();
        waiting = true;
        wait_for_data(handle, waiting_since);
    }
    return static_cast<std::ptrdiff_t>(got);
}

std::int64_t file_seek(int handle, std::int64_t offset, SeekFrom from) {
    detail::machine_call();
    return lseek(handle, offset, from == SeekFrom::start ? SEEK_SET : SEEK_END);
}

void file_close(int handle) {
    first_bytes.erase(handle);
    close(handle);
}

} // namespace vpc
