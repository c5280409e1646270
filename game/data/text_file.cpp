// Text files read whole into memory for the pure readers, with a bound: a
// device or a pipe that never ends gives a block more than the readers take,
// which they refuse.
#include "formats/lines.h"
#include "game/data/data.h"
#include "platform/vpc.h"

#include <cerrno>

bool read_text_file(const char* name, std::vector<std::uint8_t>& text) {
    text.clear();
    const int file = vpc::file_open(name);
    if (file < 0) return false;
    constexpr std::size_t block_bytes = 4096;
    std::uint8_t block[block_bytes];
    std::ptrdiff_t n = 0;
    while (text.size() <= max_text_file_bytes) {
        n = vpc::file_read(file, block, block_bytes);
        if (n <= 0) break;
        text.insert(text.end(), block, block + n);
        if (static_cast<std::size_t>(n) < block_bytes) break;
    }
    const int reason = errno;
    vpc::file_close(file);
    if (n >= 0) return true;
    errno = reason;
    return false;
}
