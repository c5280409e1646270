// Another program of the same user that writes nonsense into the indices of
// the machine it was started on: the keyboard ring, the script position,
// the cursor and the sound queue.
#include "platform/machine_state.h"

#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>

int main() {
    const char* fd = std::getenv("VPC_MACHINE_FD");
    if (!fd) return 3;
    void* p = mmap(nullptr, sizeof(vpc::MachineState), PROT_READ | PROT_WRITE, MAP_SHARED,
                   std::atoi(fd), 0);
    if (p == MAP_FAILED) return 4;
    auto& m = *static_cast<vpc::MachineState*>(p);
    m.key_head = 0x40000000;
    m.key_tail = 0x7FFFFFF3;
    m.script_next = -5;
    m.script_count = 0x7FFFFFFF;
    m.cursor_column = -100000;
    m.cursor_row = 0x40000000;
    m.sound_head = 0xFFFFFFFFFFFF0000;
    m.sound_tail = 12;
    std::puts("scribbled");
    return 0;
}
