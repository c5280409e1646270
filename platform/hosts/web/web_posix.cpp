// The two system calls of the machine's start-up that the browser's C
// library lacks. The page is one process: the machine's memory block is an
// unnamed file of its in-memory file system (mapping it gives the machine its
// block as anywhere else), and no program has a parent to outlive.
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

extern "C" int memfd_create(const char* name, unsigned) {
    static int count = 0;
    const std::string path =
        std::string("/tmp/") + (name ? name : "memory") + "." + std::to_string(++count);
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) unlink(path.c_str()); // gone with its last descriptor, as a memory file
    return fd;
}

// Only the parent-death signal is asked for, by a program that joined its
// parent's machine: in the page none ever does.
extern "C" int prctl(int option, ...) {
    if (option == PR_SET_PDEATHSIG) return 0;
    errno = EINVAL;
    return -1;
}
