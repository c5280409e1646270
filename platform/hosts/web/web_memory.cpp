// The machine's memory block in the browser. The page has no anonymous
// memory files; an unnamed file of its in-memory file system stands for one,
// and mapping it gives the machine its block as anywhere else.
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

extern "C" int memfd_create(const char* name, unsigned) {
    static int count = 0;
    const std::string path =
        std::string("/tmp/") + (name ? name : "memory") + "." + std::to_string(++count);
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) unlink(path.c_str()); // gone with its last descriptor, as a memory file
    return fd;
}
