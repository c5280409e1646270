// Text files read whole into memory for the pure readers, with a bound: a
// device or a pipe that never ends gives a block more than the readers take,
// which they refuse.
#include "formats/lines.h"
#include "game/data/data.h"

#include <cerrno>
#include <cstdio>

bool read_text_file(const char* name, std::vector<std::uint8_t>& text) {
    text.clear();
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr) return false;
    constexpr std::size_t block_bytes = 4096;
    std::uint8_t block[block_bytes];
    while (text.size() <= max_text_file_bytes) {
        const std::size_t n = std::fread(block, 1, block_bytes, file);
        text.insert(text.end(), block, block + n);
        if (n < block_bytes) break;
    }
    const bool failed = std::ferror(file) != 0;
    const int reason = errno;
    std::fclose(file);
    if (!failed) return true;
    errno = reason;
    return false;
}
